/*
 * Storage is rounded up to whole 16-bit units: 5 bytes give 3 units.
 */
#include "audio/voice.h"

namespace kavo_platform::audio {

Sample_Data::Sample_Data(uint32_t rate, uint16_t channels, uint16_t bits, size_t size)
    : storage_(new int16_t[(size + 1) / 2]()), size_(size), rate_(rate), channels_(channels), bits_(bits),
      frames_(static_cast<uint32_t>(size / (channels * bits / 8u)))
{
}

}
