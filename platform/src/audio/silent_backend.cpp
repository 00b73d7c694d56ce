#include "audio/silent_backend.h"

#include "audio/mixer.h"
#include "core/clock.h"

namespace kavo_platform::audio {

namespace {

// Elapsed times from here on are a clock set back (the manual clock restarted earlier), not time played.
constexpr uint32_t CLOCK_SET_BACK = 0x80000000u;

}

Silent_Backend::Silent_Backend() : last_ms_(core::clock_ms()) {}

void Silent_Backend::catch_up(Mixer& mixer)
{
    const uint32_t now = core::clock_ms();
    const uint32_t elapsed = now - last_ms_;
    if (elapsed == 0)
        return;
    last_ms_ = now;
    if (elapsed >= CLOCK_SET_BACK)
        return;
    owed_ += uint64_t(elapsed) * OUTPUT_RATE;
    mixer.skip(owed_ / 1000);
    owed_ %= 1000;
}

}
