/*
 * Builds WAV files byte by byte with little-endian writers. It checks that decode_sound and
 * decode_wav return the format and samples of good files and the expected Decode_Result for
 * malformed ones. For malformed files, every shorter prefix must also fail to decode. Ogg cases
 * read tone files from KAVO_PLATFORM_TEST_DATA_DIR. They check the decoded rate, channel count,
 * length and a peak that shows a tone. Cut and damaged copies must fail, or decode to no more than
 * the full length.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/sound_codec.h"

namespace kavo_platform::sound {
namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian, e.g. 22050 (0x5622) is written as 0x22, 0x56, 0x00, 0x00.
void put32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Only the low two bytes of v are written.
void put16(Bytes& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// A chunk whose size field says `size` (the body's size unless given), padded to even length.
Bytes chunk(const char* id, const Bytes& body, int64_t size = -1)
{
    // The four id characters, without a terminator.
    Bytes out(id, id + 4);
    // An explicit size lets a test write a size field that does not match the body.
    put32(out, static_cast<uint32_t>(size < 0 ? int64_t(body.size()) : size));
    out.insert(out.end(), body.begin(), body.end());
    // The pad byte is not counted in the size field. chunk("LIST", 5 bytes) is 4 + 4 + 5 + 1 = 14
    // bytes.
    if (body.size() % 2)
        out.push_back(0);
    return out;
}

Bytes fmt(uint16_t tag = 1, uint16_t channels = 2, uint32_t rate = 22050, uint16_t bits = 16, int align_error = 0,
          size_t size = 16)
{
    Bytes out;
    // align_error also feeds the byte rate. With the defaults, 2 channels of 16 bits give align 4
    // and a byte rate of 22050 * 4 = 88200.
    const uint32_t align = channels * bits / 8 + align_error;
    put16(out, tag);
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * align);
    put16(out, align);
    put16(out, bits);
    // A size of 14 cuts off the bits field; a larger size pads with zeros.
    out.resize(size);
    return chunk("fmt ", out);
}

// The RIFF size counts "WAVE" and all chunks; size_error makes it wrong by that many bytes.
Bytes riff(const std::vector<Bytes>& chunks, int size_error = 0)
{
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes out = {'R', 'I', 'F', 'F'};
    put32(out, static_cast<uint32_t>(body.size() + size_error));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Eight bytes: two stereo frames of 16-bit samples.
const Bytes PCM = {1, 2, 3, 4, 5, 6, 7, 8};

TEST(Sound_Codec_Wav, reads_the_format_and_samples_past_other_chunks)
{
    // An odd-sized chunk before the samples exercises the pad byte.
    const Bytes file = riff({chunk("LIST", Bytes(5, 'x')), fmt(1, 2, 22050, 16), chunk("data", PCM)});
    Decoded_Sound sound;
    // decode_sound, not decode_wav, so detection of the WAV format is tested too.
    ASSERT_EQ(decode_sound(file.data(), file.size(), &sound), Decode_Result::ok);
    EXPECT_EQ(sound.rate, 22050u);
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.bits, 16);
    EXPECT_EQ(sound.pcm, PCM);
}

TEST(Sound_Codec_Wav, written_files_read_back)
{
    const int16_t samples[] = {-32768, 32767, 0, 5, -5, 77};
    // A 44-byte header followed by the samples, as the next check asserts.
    const Bytes file = encode_wav(samples, sizeof samples, 44100, 2, 16);
    ASSERT_EQ(file.size(), 44 + sizeof samples);
    Decoded_Sound sound;
    ASSERT_EQ(decode_wav(file.data(), file.size(), &sound), Decode_Result::ok);
    EXPECT_EQ(sound.rate, 44100u);
    EXPECT_EQ(sound.pcm, Bytes(reinterpret_cast<const uint8_t*>(samples),
                               reinterpret_cast<const uint8_t*>(samples) + sizeof samples));
}

struct Bad_Wav {
    const char* name;
    Bytes file;
    Decode_Result expected;
};

class Sound_Codec_Bad_Wav : public ::testing::TestWithParam<Bad_Wav> {};

TEST_P(Sound_Codec_Bad_Wav, loads_no_sound)
{
    const Bad_Wav& c = GetParam();
    Decoded_Sound sound;
    // The complete file must give exactly the expected result.
    EXPECT_EQ(decode_sound(c.file.data(), c.file.size(), &sound), c.expected);
    // Every prefix too: no read past the end, whatever the cut.
    for (size_t cut = 0; cut < c.file.size(); ++cut)
        EXPECT_NE(decode_sound(c.file.data(), cut, &sound), Decode_Result::ok) << "cut at " << cut;
}

// The data size field says 9 while only the 8 bytes of PCM follow.
Bytes truncated_samples()
{
    Bytes file = riff({fmt(), chunk("data", PCM, 9)});
    return file;
}

// A file without "RIFF" is unsupported. A RIFF file with broken structure or sizes is
// invalid_data. A well-formed format that is not handled is unsupported.
const Bad_Wav BAD_WAVS[] = {
    {"empty", {}, Decode_Result::invalid_data},
    {"not_riff", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, Decode_Result::unsupported},
    {"not_wave", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, Decode_Result::invalid_data},
    {"riff_size_past_the_end", riff({fmt(), chunk("data", PCM)}, 1), Decode_Result::invalid_data},
    {"data_size_past_the_end", truncated_samples(), Decode_Result::invalid_data},
    {"chunk_size_past_the_end", riff({chunk("LIST", Bytes(4), 0xFFFFFFF0), fmt(), chunk("data", PCM)}),
     Decode_Result::invalid_data},
    {"no_format", riff({chunk("data", PCM)}), Decode_Result::invalid_data},
    {"no_samples", riff({fmt()}), Decode_Result::invalid_data},
    {"short_format", riff({fmt(1, 2, 22050, 16, 0, 14), chunk("data", PCM)}), Decode_Result::invalid_data},
    {"not_pcm", riff({fmt(3, 2, 22050, 32), chunk("data", PCM)}), Decode_Result::unsupported},
    {"three_channels", riff({fmt(1, 3, 22050, 16), chunk("data", PCM)}), Decode_Result::unsupported},
    {"bits_24", riff({fmt(1, 1, 22050, 24), chunk("data", PCM)}), Decode_Result::unsupported},
    {"rate_0", riff({fmt(1, 1, 0, 16), chunk("data", PCM)}), Decode_Result::unsupported},
    {"rate_above_200000", riff({fmt(1, 1, 200001, 16), chunk("data", PCM)}), Decode_Result::unsupported},
    {"block_align_wrong", riff({fmt(1, 2, 22050, 16, 2), chunk("data", PCM)}), Decode_Result::invalid_data},
    {"less_than_a_frame", riff({fmt(1, 2, 22050, 16), chunk("data", Bytes(3))}), Decode_Result::invalid_data},
};

INSTANTIATE_TEST_SUITE_P(Cases, Sound_Codec_Bad_Wav, ::testing::ValuesIn(BAD_WAVS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Sound_Codec_Wav, a_trailing_partial_frame_is_dropped)
{
    // 9 data bytes with a 4-byte frame: two whole frames (8 bytes) are kept and 1 byte is dropped.
    // chunk adds a pad byte after the odd body.
    const Bytes file = riff({fmt(1, 2, 8000, 16), chunk("data", Bytes(9, 1))});
    Decoded_Sound sound;
    ASSERT_EQ(decode_wav(file.data(), file.size(), &sound), Decode_Result::ok);
    EXPECT_EQ(sound.pcm.size(), 8u);
}

Bytes read_data(const std::string& name)
{
    // Read as binary. A missing file yields an empty vector, which the tests' ASSERT_FALSE
    // catches.
    std::ifstream in(std::string(KAVO_PLATFORM_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

struct Ogg_File {
    const char* name;
    uint32_t rate;
    uint16_t channels;
    // Frames per channel: 16-bit decoded output takes frames * channels * 2 bytes.
    size_t frames;
};

class Sound_Codec_Ogg : public ::testing::TestWithParam<Ogg_File> {};

TEST_P(Sound_Codec_Ogg, decodes_to_the_encoded_length)
{
    const Ogg_File& c = GetParam();
    const Bytes file = read_data(c.name);
    ASSERT_FALSE(file.empty());
    Decoded_Sound sound;
    ASSERT_EQ(decode_sound(file.data(), file.size(), &sound), Decode_Result::ok);
    EXPECT_EQ(sound.rate, c.rate);
    EXPECT_EQ(sound.channels, c.channels);
    EXPECT_EQ(sound.bits, 16);
    // For mono 5512 * 1 * 2 = 11024 bytes; for stereo 8820 * 2 * 2 = 35280.
    EXPECT_EQ(sound.pcm.size(), c.frames * c.channels * 2);
    // A tone, not silence.
    int peak = 0;
    // Each pair of bytes is one little-endian 16-bit sample, so the peak covers all channels.
    for (size_t i = 0; i + 1 < sound.pcm.size(); i += 2)
        peak = std::max(peak, std::abs(int(int16_t(sound.pcm[i] | sound.pcm[i + 1] << 8))));
    EXPECT_GT(peak, 8000);
}

TEST_P(Sound_Codec_Ogg, damaged_streams_fail_or_decode_within_bounds)
{
    const Bytes file = read_data(GetParam().name);
    ASSERT_FALSE(file.empty());
    Decoded_Sound sound;
    // A cut decode may fail, or succeed with a partial sound, but never longer than the full one.
    for (size_t cut : {size_t(4), size_t(30), size_t(200), file.size() / 2, file.size() - 1}) {
        const Decode_Result result = decode_sound(file.data(), cut, &sound);
        if (result == Decode_Result::ok) {
            EXPECT_LE(sound.pcm.size(), GetParam().frames * GetParam().channels * 2) << "cut at " << cut;
        }
    }
    // Every 97th byte from offset 28 is flipped. The result is not checked; the call only has to
    // return.
    Bytes flipped = file;
    for (size_t i = 28; i < flipped.size(); i += 97)
        flipped[i] ^= 0x5A;
    decode_sound(flipped.data(), flipped.size(), &sound);
    const Bytes header_only(file.begin(), file.begin() + 58);
    // The first 58 bytes alone must decode as invalid_data.
    EXPECT_EQ(decode_sound(header_only.data(), header_only.size(), &sound), Decode_Result::invalid_data);
}

const Ogg_File OGG_FILES[] = {
    {"tone_mono_22050.ogg", 22050, 1, 5512},
    {"tone_stereo_44100.ogg", 44100, 2, 8820},
};

// The extension is stripped, so the instances are named tone_mono_22050 and tone_stereo_44100.
INSTANTIATE_TEST_SUITE_P(Files, Sound_Codec_Ogg, ::testing::ValuesIn(OGG_FILES), [](const auto& info) {
    std::string name = info.param.name;
    return name.substr(0, name.find('.'));
});

}
}
