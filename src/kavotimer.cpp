/*
 * Timer measures milliseconds since the last reset from the system tick count; the constructor
 * resets it.
 */
#include <kavo/kavotimer.h>

#include <windows.h>

namespace kavo {

namespace {

int32_t clock_reading() { return static_cast<int32_t>(GetTickCount()); }

}

Timer::Timer() { reset(); }

void Timer::reset() { start_ = clock_reading(); }

uint32_t Timer::get_milli_seconds() const
{
    // Unsigned subtraction keeps the difference right across one wrap of the tick count.
    return static_cast<uint32_t>(clock_reading()) - static_cast<uint32_t>(start_);
}

uint32_t Timer::get_micro_seconds() const
{
    return static_cast<uint32_t>(static_cast<uint64_t>(get_milli_seconds()) * 1000u);
}

}
