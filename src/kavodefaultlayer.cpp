/*
 * A layer of type "Default_Layer" that adds nothing to Layer's behaviour.
 */
#include <kavo/kavodefaultlayer.h>

namespace kavo {

Default_Layer::Default_Layer(const std::string& name, Scene* creator) : Layer(name, "Default_Layer", creator) {}

Default_Layer::~Default_Layer() {}

}
