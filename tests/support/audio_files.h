#ifndef KAVO_TESTS_SUPPORT_AUDIO_FILES_H
#define KAVO_TESTS_SUPPORT_AUDIO_FILES_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kavo_test {

// A PCM WAV file of 16-bit samples (interleaved when stereo).
std::vector<unsigned char> wav_file(const std::vector<int16_t>& samples, int channels, uint32_t rate);
// A sine of the amplitude and period (in frames), as 16-bit samples.
std::vector<int16_t> sine(size_t frames, int amplitude, double period);

}

#endif
