/*
 * Reads and writes RIFF/WAVE files of 8- or 16-bit PCM. `decode_wav` checks the RIFF header, uses
 * `find_chunks` to locate the first "fmt " and "data" chunks without reading past the RIFF size,
 * validates the format, and copies the samples trimmed to whole frames. `encode_wav` builds the
 * canonical 44-byte header followed by the samples, and `write_wav_file` writes the result to
 * disk.
 */
#include <cstdio>
#include <cstring>

#include "audio/sound_codec.h"
#include "core/little_endian.h"

namespace kavo_platform::sound {

namespace {

constexpr uint16_t FORMAT_PCM = 1;
constexpr uint32_t MIN_RATE = 100;
constexpr uint32_t MAX_RATE = 200000;

using core::read_u16;
using core::read_u32;

// Writes `bytes` little-endian bytes of v at p; returns the position after them.
uint8_t* put_le(uint8_t* p, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        *p++ = static_cast<uint8_t>(v >> (8 * i));
    return p;
}

uint8_t* put_tag(uint8_t* p, const char* tag)
{
    std::memcpy(p, tag, 4);
    return p + 4;
}

// A view into the input buffer. A null `data` means the chunk was not found.
struct Chunk {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// The first "fmt " and "data" chunks of the RIFF body. False when a chunk claims more bytes than are left.
bool find_chunks(const uint8_t* body, size_t left, Chunk* format, Chunk* samples)
{
    // Each chunk header is 8 bytes: a four-character tag followed by a 32-bit little-endian size.
    while (left >= 8) {
        const uint32_t size = read_u32(body + 4);
        const bool is_format = std::memcmp(body, "fmt ", 4) == 0;
        const bool is_data = std::memcmp(body, "data", 4) == 0;
        body += 8;
        left -= 8;
        if (size > left)
            return false;
        Chunk* target = is_format ? format : is_data ? samples : nullptr;
        // Only the first chunk of each kind is kept, and later duplicates are skipped.
        if (target && !target->data)
            *target = Chunk{body, size};
        // Odd sizes are padded; the last chunk's pad byte may be missing.
        const size_t padded = size_t(size) + (size & 1);
        // Reaching or passing the end here is normal and ends the walk without failing.
        if (padded >= left)
            break;
        body += padded;
        left -= padded;
    }
    return true;
}

}

Decode_Result decode_wav(const uint8_t* data, size_t size, Decoded_Sound* out)
{
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return Decode_Result::invalid_data;
    const uint32_t riff_size = read_u32(data + 4);
    // The earlier check that `size` is at least 12 keeps `size - 8` from underflowing. A RIFF size
    // of at least 4 covers the "WAVE" tag.
    if (riff_size < 4 || riff_size > size - 8)
        return Decode_Result::invalid_data;
    Chunk format;
    Chunk samples;
    if (!find_chunks(data + 12, riff_size - 4, &format, &samples) || !format.data || !samples.data ||
        format.size < 16)
        return Decode_Result::invalid_data;

    const uint16_t tag = read_u16(format.data);
    const uint16_t channels = read_u16(format.data + 2);
    const uint32_t rate = read_u32(format.data + 4);
    // The offsets are fixed: the rate is at offset 4 and the block align at offset 12, which skips
    // the byte rate stored at offset 8.
    const uint16_t block_align = read_u16(format.data + 12);
    const uint16_t bits = read_u16(format.data + 14);
    if (tag != FORMAT_PCM || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate < MIN_RATE ||
        rate > MAX_RATE)
        return Decode_Result::unsupported;
    // The block align must equal one frame. For example, stereo 16-bit gives 2 * 16 / 8 = 4.
    if (block_align != channels * bits / 8)
        return Decode_Result::invalid_data;
    // A trailing partial frame is dropped: 10 data bytes with a block align of 4 leave 8.
    const size_t bytes = samples.size - samples.size % block_align;
    if (bytes == 0)
        return Decode_Result::invalid_data;
    if (bytes > MAX_SOUND_BYTES)
        return Decode_Result::too_large;
    out->rate = rate;
    out->channels = channels;
    out->bits = bits;
    out->pcm.assign(samples.data, samples.data + bytes);
    return Decode_Result::ok;
}

// The byte count is stored in the header as 32 bits. An odd count gets a pad byte, which the
// vector's zero fill leaves as 0.
std::vector<uint8_t> encode_wav(const void* pcm, size_t bytes, uint32_t rate, uint16_t channels, uint16_t bits)
{
    const uint32_t block_align = channels * bits / 8u;
    const auto data_size = static_cast<uint32_t>(bytes);
    std::vector<uint8_t> file(44 + bytes + (data_size & 1));
    uint8_t* p = put_tag(file.data(), "RIFF");
    // The RIFF size counts everything after its own field: 4 for "WAVE", 24 for the format chunk,
    // and 8 for the data header, which makes 36, plus the samples and the pad byte.
    p = put_le(p, 36 + data_size + (data_size & 1), 4);
    p = put_tag(p, "WAVE");
    p = put_tag(p, "fmt ");
    p = put_le(p, 16, 4);
    p = put_le(p, FORMAT_PCM, 2);
    p = put_le(p, channels, 2);
    p = put_le(p, rate, 4);
    // The byte rate is the rate times the frame size. For example, 22050 Hz stereo 16-bit gives
    // 22050 * 4 = 88200.
    p = put_le(p, rate * block_align, 4);
    p = put_le(p, block_align, 2);
    p = put_le(p, bits, 2);
    p = put_tag(p, "data");
    p = put_le(p, data_size, 4);
    if (bytes != 0)
        std::memcpy(p, pcm, bytes);
    return file;
}

bool write_wav_file(const std::string& path, const std::vector<uint8_t>& file)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // A failing fclose can mean buffered bytes were never written, so success needs both the write
    // and the close to succeed.
    return std::fclose(f) == 0 && written;
}

}
