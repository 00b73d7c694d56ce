#ifndef KAVO_PLATFORM_AUDIO_SDL_AUDIO_BACKEND_H
#define KAVO_PLATFORM_AUDIO_SDL_AUDIO_BACKEND_H

#include <cstdint>
#include <memory>
#include <string>

#include "audio/output_backend.h"

namespace kavo_platform::audio {

// A real SDL2 audio device at 44,100 Hz stereo s16 whose callback thread pulls the mix. Create and
// destroy it without holding the core's lock: closing the device waits for the callback, which takes it.
class Sdl_Audio_Backend final : public Output_Backend {
public:
    // Null, with the reason in `failure`, when no device opens.
    static std::unique_ptr<Sdl_Audio_Backend> create(std::string& failure);
    ~Sdl_Audio_Backend() override;

    test::Audio_Backend kind() const override { return test::Audio_Backend::sdl; }
    bool render(int16_t*, uint32_t) override { return false; }

private:
    explicit Sdl_Audio_Backend(uint32_t device) : device_(device) {}

    uint32_t device_;
};

}

#endif
