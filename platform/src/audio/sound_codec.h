#ifndef KAVO_PLATFORM_AUDIO_SOUND_CODEC_H
#define KAVO_PLATFORM_AUDIO_SOUND_CODEC_H

// Sound file decoding for FMOD's sample loader and WAV writing for captured audio. Kept free of the
// Win32 headers, like the image codecs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kavo_platform::sound {

enum class Decode_Result { ok, invalid_data, unsupported, too_large, out_of_memory };

// Largest decoded sample accepted, in bytes (DirectSound's buffer limit).
constexpr uint64_t MAX_SOUND_BYTES = 0x0FFFFFFF;

struct Decoded_Sound {
    uint32_t rate = 0;
    uint16_t channels = 0;
    // 8 (unsigned) or 16 (signed little-endian).
    uint16_t bits = 0;
    // Whole frames only, interleaved.
    std::vector<uint8_t> pcm;
};

// Decodes a RIFF/WAVE PCM file or an Ogg Vorbis stream held in memory into at least one frame, rates
// 100..200,000 Hz, mono or stereo. Never reads outside [data, data + size).
Decode_Result decode_sound(const void* data, size_t size, Decoded_Sound* out);
Decode_Result decode_wav(const uint8_t* data, size_t size, Decoded_Sound* out);
Decode_Result decode_ogg(const uint8_t* data, size_t size, Decoded_Sound* out);

// A canonical 44-byte-header PCM WAV file of the given interleaved samples.
std::vector<uint8_t> encode_wav(const void* pcm, size_t bytes, uint32_t rate, uint16_t channels, uint16_t bits);
bool write_wav_file(const std::string& path, const std::vector<uint8_t>& file);

}

#endif
