/*
 * Out-of-line empty destructor for the Sound_Manager base class.
 */
#include <kavo/kavosoundmanager.h>

namespace kavo {

Sound_Manager::~Sound_Manager() {}

}
