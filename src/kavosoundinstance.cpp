/*
 * Out-of-line empty destructor for the Sound_Instance base class.
 */
#include <kavo/kavosoundinstance.h>

namespace kavo {

Sound_Instance::~Sound_Instance() {}

}
