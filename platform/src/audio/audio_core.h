#ifndef KAVO_PLATFORM_AUDIO_AUDIO_CORE_H
#define KAVO_PLATFORM_AUDIO_AUDIO_CORE_H

#include <kavo_platform/testing_audio.h>

#include <cstdint>
#include <mutex>

#include "audio/mixer.h"

// The process's one audio core: the mixer with its voices, the lock that guards them against the SDL
// callback thread, and the output backend. DirectSound, FMOD and the wave-out mixer all play through it.
namespace kavo_platform::audio {

// Every audio entry point holds this while it touches a voice or the mixer; taking it first lets the
// backend catch the voices up with the clock.
std::unique_lock<std::mutex> lock();
// The caller holds the lock.
Mixer& mixer();

// Mixes under the lock (the backends' way in).
void mix(int16_t* out, uint32_t frames);

// Backend, host thread only and never under the lock. The first audio use chooses it:
// KAVO_PLATFORM_AUDIO=pulled, else sdl where a device opens, else silent (said once on stderr).
void ensure_backend();
bool select_backend(test::Audio_Backend kind);
test::Audio_Backend backend_kind();
// Mixes for the caller on the pulled backend; false on the others.
bool render(int16_t* out, uint32_t frames);

}

#endif
