#ifndef KAVO_PLATFORM_AUDIO_PULLED_BACKEND_H
#define KAVO_PLATFORM_AUDIO_PULLED_BACKEND_H

#include "audio/output_backend.h"

namespace kavo_platform::audio {

// Nothing moves until the test or host pulls frames.
class Pulled_Backend final : public Output_Backend {
public:
    test::Audio_Backend kind() const override { return test::Audio_Backend::pulled; }
    bool render(int16_t* out, uint32_t frames) override;
};

}

#endif
