/*
 * Opens SDL's default audio device with a callback that mixes into the device's stream, and
 * unpauses it. On failure, the reason goes into failure and the audio subsystem is released.
 */
#include "audio/sdl_audio_backend.h"

#include <SDL.h>

#include "audio/audio_core.h"
#include "core/sdl_subsystem.h"

namespace kavo_platform::audio {

namespace {

constexpr Uint16 DEVICE_FRAMES = 1024;

void SDLCALL pull(void*, Uint8* stream, int length)
{
    // A stereo s16 frame is 4 bytes, so 4096 bytes become 1024 frames.
    mix(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(length) / 4);
}

}

std::unique_ptr<Sdl_Audio_Backend> Sdl_Audio_Backend::create(std::string& failure)
{
    if (core::start_sdl_subsystem(SDL_INIT_AUDIO) != 0) {
        failure = std::string("SDL audio unavailable (") + SDL_GetError() + ")";
        return nullptr;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(OUTPUT_RATE);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = DEVICE_FRAMES;
    wanted.callback = &pull;
    SDL_AudioSpec obtained{};
    // No allowed changes: SDL converts to whatever the device wants.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        failure = std::string("no audio device opens (") + SDL_GetError() + ")";
        // Pairs with the start above; the destructor likewise closes the device before quitting
        // the subsystem.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // Unpausing starts the callback pulling frames straight away.
    SDL_PauseAudioDevice(device, 0);
    return std::unique_ptr<Sdl_Audio_Backend>(new Sdl_Audio_Backend(device));
}

Sdl_Audio_Backend::~Sdl_Audio_Backend()
{
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}
