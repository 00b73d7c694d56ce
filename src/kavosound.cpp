/*
 * Out-of-line empty destructor for the Sound base class.
 */
#include <kavo/kavosound.h>

namespace kavo {

Sound::~Sound() {}

}
