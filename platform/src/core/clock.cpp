/*
 * Provides a millisecond clock that is either real, counted from its first read, or manual for
 * tests, and implements GetTickCount and Sleep on top of it. In manual mode, Sleep advances the
 * manual time instead of blocking, and each GetTickCount read advances it by auto_step, while
 * clock_ms reads it without moving it. reset, run through the reset registry, returns to real
 * time.
 */
#include "core/clock.h"

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <sched.h>

#include "core/reset_registry.h"
#include "kavo_platform/testing.h"

namespace kavo_platform::core {

namespace {

std::atomic<bool> manual{false};
std::atomic<uint32_t> manual_ms{0};
std::atomic<uint32_t> auto_step{0};

uint64_t monotonic_ms()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

uint32_t real_ms()
{
    // The origin is fixed on the first call. The uint32_t result wraps after 2^32 ms, about 49.7
    // days.
    static const uint64_t origin = monotonic_ms();
    return static_cast<uint32_t>(monotonic_ms() - origin);
}

void real_sleep(DWORD milliseconds)
{
    // A zero sleep only yields the processor.
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    timespec left{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // nanosleep writes the unslept remainder back into left, so an interrupted sleep resumes with
    // just what is left.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void reset()
{
    manual = false;
    manual_ms = 0;
    auto_step = 0;
}

const Reset_Registration registration{&reset};

}

uint32_t clock_ms()
{
    return manual ? manual_ms.load() : real_ms();
}

}

namespace kavo_platform::test {

using namespace kavo_platform::core;

void use_manual_clock(uint32_t start_ms)
{
    // The time is set before manual mode is switched on, so a reader never sees manual mode with
    // the old value.
    manual_ms = start_ms;
    manual = true;
}

void use_real_clock()
{
    manual = false;
    auto_step = 0;
}

void advance_ms(uint32_t milliseconds)
{
    manual_ms += milliseconds;
}

void set_auto_step(uint32_t ms_per_read)
{
    auto_step = ms_per_read;
}

uint32_t tick_count()
{
    return clock_ms();
}

}

extern "C" {

DWORD GetTickCount(void)
{
    using namespace kavo_platform::core;
    if (!manual)
        return real_ms();
    // fetch_add returns the previous value: at 100 ms with a step of 10, successive reads give
    // 100, then 110.
    return manual_ms.fetch_add(auto_step);
}

void Sleep(DWORD milliseconds)
{
    using namespace kavo_platform::core;
    if (manual)
        manual_ms += milliseconds;
    else
        real_sleep(milliseconds);
}

}
