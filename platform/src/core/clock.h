#ifndef KAVO_PLATFORM_CORE_CLOCK_H
#define KAVO_PLATFORM_CORE_CLOCK_H

#include <cstdint>

namespace kavo_platform::core {

// The millisecond clock behind GetTickCount, read without the manual clock's auto-step (for message
// time stamps and other internal reads that must not move time).
uint32_t clock_ms();

}

#endif
