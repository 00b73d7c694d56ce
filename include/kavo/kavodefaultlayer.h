#ifndef KAVO_DEFAULT_LAYER_H
#define KAVO_DEFAULT_LAYER_H

#include <kavo/kavolayer.h>

namespace kavo {

// The plain layer, made for the types "Default_Layer" and "Root_Layer".
class KAVO_API Default_Layer : public Layer {
public:
    Default_Layer(const std::string& name, Scene* creator);
    ~Default_Layer() override;
};

}

#endif
