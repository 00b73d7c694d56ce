#ifndef KAVO_PLATFORM_TESTING_AUDIO_H
#define KAVO_PLATFORM_TESTING_AUDIO_H

// Test and host controls for the audio stand-ins: the output backend, pulled samples, the wave-out
// mixer's hooks and value, DirectSound and FMOD inspection. Injected DirectSound failures go through
// fail_next ("CreateSoundBuffer", "DuplicateSoundBuffer", "Lock", "Play").

#include <dsound.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kavo_platform::test {

// Output backend. Chosen at the first audio use from KAVO_PLATFORM_AUDIO=pulled|sdl, else sdl when an
// SDL audio device opens, else silent. On pulled nothing moves until audio_render is called. On silent
// the mix plays into nothing in real time on the platform's clock (the manual clock when it is on): every
// audio call first moves the voices by the time since the previous one. set_audio_backend(sdl) returns
// false (and leaves silent) when no device opens.
enum class Audio_Backend { pulled, sdl, silent };
KAVO_PLATFORM_API bool set_audio_backend(Audio_Backend backend);
KAVO_PLATFORM_API Audio_Backend audio_backend();

// Output format of the mix.
constexpr uint32_t AUDIO_RATE = 44100;
constexpr uint32_t AUDIO_CHANNELS = 2;

// Mixes the next `frames` frames and returns them interleaved (left, right) at 44,100 Hz, advancing
// every voice. Pulled backend only; empty on the others.
KAVO_PLATFORM_API std::vector<int16_t> audio_render(uint32_t frames);
// The same into 2 * frames values at out, allocating nothing; false (out untouched) on the others.
KAVO_PLATFORM_API bool audio_render_to(int16_t* out, uint32_t frames);
// Writes interleaved 16-bit stereo at 44,100 Hz as a PCM WAV file.
KAVO_PLATFORM_API bool write_wav(const std::string& path, const std::vector<int16_t>& stereo);
// Voices currently playing (DirectSound buffers and FMOD channels together), paused ones included.
KAVO_PLATFORM_API int playing_voice_count();

// The wave-out mixer: remove (or restore) the device, its wave-out line or the line's volume control;
// read or set the control's value (0..65535, initially 65535), the final gain value / 65535.
KAVO_PLATFORM_API void set_mixer_present(bool present);
KAVO_PLATFORM_API void set_waveout_line_present(bool present);
KAVO_PLATFORM_API void set_volume_control_present(bool present);
KAVO_PLATFORM_API uint32_t mixer_value();
KAVO_PLATFORM_API void set_mixer_value(uint32_t value);
// Mixer handles open now.
KAVO_PLATFORM_API int open_mixer_count();

// DirectSound objects that exist (not yet fully released).
KAVO_PLATFORM_API int live_sound_buffer_count();
KAVO_PLATFORM_API int live_direct_sound_count();
// Cooperative level of a DirectSound object: the window and level last set successfully (NULL, 0
// before), and how many SetCooperativeLevel calls it received, failed ones included.
struct Cooperative_Level {
    HWND hwnd = nullptr;
    DWORD level = 0;
    int calls = 0;
};
KAVO_PLATFORM_API Cooperative_Level cooperative_level(IDirectSound* direct_sound);
// The most recently created DirectSound object, or NULL once it is gone; no reference is added.
KAVO_PLATFORM_API IDirectSound* last_direct_sound();

// FMOD: the arguments of the last FSOUND_Init (all 0 and calls 0 before the first).
struct Fmod_Init_Args {
    int mix_rate = 0;
    int max_channels = 0;
    unsigned flags = 0;
    int calls = 0;
};
KAVO_PLATFORM_API Fmod_Init_Args fmod_init_args();
// The FMOD call log, off by default: every FSOUND_* call but the getters, in order, as
// "FSOUND_SetVolume(3, 128)", a sample written as its slot index (-1 for NULL or a freed sample).
KAVO_PLATFORM_API void fmod_log_enable(bool on);
KAVO_PLATFORM_API std::vector<std::string> fmod_call_log();
KAVO_PLATFORM_API void clear_fmod_call_log();

}

#endif
