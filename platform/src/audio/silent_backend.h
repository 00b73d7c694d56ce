#ifndef KAVO_PLATFORM_AUDIO_SILENT_BACKEND_H
#define KAVO_PLATFORM_AUDIO_SILENT_BACKEND_H

#include <cstdint>

#include "audio/output_backend.h"

namespace kavo_platform::audio {

// No device: the mix plays into nothing in real time on the platform's clock (the manual one in tests).
// Nothing runs on its own: every audio entry point first moves the voices by the time since the last
// one, as a device would have moved them, so sounds end and their channels are reclaimed.
class Silent_Backend final : public Output_Backend {
public:
    Silent_Backend();

    test::Audio_Backend kind() const override { return test::Audio_Backend::silent; }
    bool render(int16_t*, uint32_t) override { return false; }
    void catch_up(Mixer& mixer) override;

private:
    uint32_t last_ms_;
    // Thousandths of a frame owed to the voices, less than one frame.
    uint64_t owed_ = 0;
};

}

#endif
