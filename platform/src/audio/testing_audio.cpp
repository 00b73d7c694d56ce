/*
 * Test hooks that forward to the audio core, plus rendering into caller memory and writing WAV
 * files.
 */
#include <kavo_platform/testing_audio.h>

#include <algorithm>

#include "audio/audio_core.h"
#include "audio/sound_codec.h"

namespace kavo_platform::test {

bool set_audio_backend(Audio_Backend backend)
{
    return audio::select_backend(backend);
}

Audio_Backend audio_backend()
{
    return audio::backend_kind();
}

std::vector<int16_t> audio_render(uint32_t frames)
{
    std::vector<int16_t> out(size_t(frames) * AUDIO_CHANNELS);
    if (!audio::render(out.data(), frames))
        out.clear();
    return out;
}

bool audio_render_to(int16_t* out, uint32_t frames)
{
    return out && audio::render(out, frames);
}

bool write_wav(const std::string& path, const std::vector<int16_t>& stereo)
{
    const std::vector<uint8_t> file =
        sound::encode_wav(stereo.data(), stereo.size() * sizeof(int16_t), AUDIO_RATE, AUDIO_CHANNELS, 16);
    return sound::write_wav_file(path, file);
}

int playing_voice_count()
{
    // Voices are guarded by the core's lock, so the count is taken while it is held.
    const auto guard = audio::lock();
    const auto& voices = audio::mixer().voices();
    return static_cast<int>(std::count_if(voices.begin(), voices.end(), [](const audio::Voice* voice) {
        // Paused voices count too, since only playing is tested.
        return voice->playing;
    }));
}

}
