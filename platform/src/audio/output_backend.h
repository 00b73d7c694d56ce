#ifndef KAVO_PLATFORM_AUDIO_OUTPUT_BACKEND_H
#define KAVO_PLATFORM_AUDIO_OUTPUT_BACKEND_H

#include <kavo_platform/testing_audio.h>

#include <cstdint>

namespace kavo_platform::audio {

class Mixer;

// Where the mix goes. The core's voices and mixer are authoritative; a backend only takes mixed frames
// (the SDL device pulls them from its own thread through audio::mix).
class Output_Backend {
public:
    virtual ~Output_Backend() = default;

    virtual test::Audio_Backend kind() const = 0;
    // Mixes `frames` frames into out for the caller; false where a device consumes the mix by itself.
    virtual bool render(int16_t* out, uint32_t frames) = 0;
    // Called under the core's lock as every audio entry point begins: a backend that keeps time without a
    // device moves the voices up to now.
    virtual void catch_up(Mixer&) {}
};

}

#endif
