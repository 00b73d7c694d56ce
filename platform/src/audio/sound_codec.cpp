/*
 * Picks the WAV or Ogg decoder from the first four bytes, turning allocation failure into
 * out_of_memory.
 */
#include "audio/sound_codec.h"

#include <cstring>
#include <new>

namespace kavo_platform::sound {

Decode_Result decode_sound(const void* data, size_t size, Decoded_Sound* out)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Fewer than four bytes cannot hold either signature.
    if (!bytes || size < 4)
        return Decode_Result::invalid_data;
    try {
        if (std::memcmp(bytes, "RIFF", 4) == 0)
            return decode_wav(bytes, size, out);
        if (std::memcmp(bytes, "OggS", 4) == 0)
            return decode_ogg(bytes, size, out);
    } catch (const std::bad_alloc&) {
        return Decode_Result::out_of_memory;
    }
    return Decode_Result::unsupported;
}

}
