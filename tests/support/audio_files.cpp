/*
 * Builds in-memory PCM WAV files and sine sample data for the sound tests.
 */
#include "support/audio_files.h"

#include <cmath>

namespace kavo_test {

namespace {

// Appends the low `size` bytes of value, least significant first, because WAV fields are
// little-endian.
void put(std::vector<unsigned char>& bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

}

std::vector<unsigned char> wav_file(const std::vector<int16_t>& samples, int channels, uint32_t rate)
{
    const uint32_t data_bytes = uint32_t(samples.size() * 2);
    std::vector<unsigned char> bytes;
    const char* riff = "RIFF";
    bytes.insert(bytes.end(), riff, riff + 4);
    // The RIFF size counts everything after this field: the 36 header bytes that follow plus the
    // samples. For 4410 mono samples that is 36 + 8820 = 8856.
    put(bytes, 36 + data_bytes, 4);
    const char* wave = "WAVEfmt ";
    bytes.insert(bytes.end(), wave, wave + 8);
    put(bytes, 16, 4);
    put(bytes, 1, 2);
    put(bytes, uint32_t(channels), 2);
    put(bytes, rate, 4);
    // Byte rate, then block align, with two bytes per sample for each channel.
    put(bytes, rate * uint32_t(channels) * 2, 4);
    put(bytes, uint32_t(channels) * 2, 2);
    put(bytes, 16, 2);
    const char* data = "data";
    bytes.insert(bytes.end(), data, data + 4);
    put(bytes, data_bytes, 4);
    for (int16_t sample : samples)
        put(bytes, uint16_t(sample), 2);
    return bytes;
}

std::vector<int16_t> sine(size_t frames, int amplitude, double period)
{
    std::vector<int16_t> samples(frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * double(i) / period)));
    return samples;
}

}
