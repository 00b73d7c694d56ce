// The sound loader's WAV reader on arbitrary bytes.

#include <cstdlib>

#include "audio/sound_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kavo_platform::sound;
    Decoded_Sound sound;
    if (decode_wav(data, size, &sound) != Decode_Result::ok)
        return 0;
    const size_t block_align = size_t(sound.channels) * sound.bits / 8;
    const bool format_ok = (sound.channels == 1 || sound.channels == 2) && (sound.bits == 8 || sound.bits == 16) &&
                           sound.rate >= 100 && sound.rate <= 200000;
    // Whole frames, at least one, copied from inside the input.
    if (!format_ok || sound.pcm.empty() || sound.pcm.size() % block_align != 0 || sound.pcm.size() > size)
        std::abort();
    return 0;
}
