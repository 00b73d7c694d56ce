#ifndef KAVO_PLATFORM_AUDIO_VOICE_H
#define KAVO_PLATFORM_AUDIO_VOICE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace kavo_platform::audio {

// The mix is 44,100 Hz, interleaved stereo, signed 16-bit.
constexpr uint32_t OUTPUT_RATE = 44100;
constexpr uint32_t MIN_RATE = 100;
constexpr uint32_t MAX_RATE = 200000;

// PCM samples shared by every voice that plays them: 8-bit unsigned or 16-bit signed little-endian,
// mono or interleaved stereo. The byte size is fixed at creation, so bytes() stays valid for the
// data's lifetime (DirectSound hands it out through Lock).
class Sample_Data {
public:
    // Zeroed storage of `size` bytes; throws std::bad_alloc.
    Sample_Data(uint32_t rate, uint16_t channels, uint16_t bits, size_t size);

    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(storage_.get()); }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(storage_.get()); }
    const int16_t* samples16() const { return storage_.get(); }
    size_t size() const { return size_; }
    uint32_t rate() const { return rate_; }
    uint16_t channels() const { return channels_; }
    uint16_t bits() const { return bits_; }
    uint32_t block_align() const { return channels_ * bits_ / 8u; }
    // Whole frames; a trailing partial frame is never played.
    uint32_t frames() const { return frames_; }

private:
    // 16-bit units so that 16-bit samples are read without aliasing byte storage.
    std::unique_ptr<int16_t[]> storage_;
    size_t size_;
    uint32_t rate_;
    uint16_t channels_;
    uint16_t bits_;
    uint32_t frames_;
};

// 32.32 fixed-point frame positions.
constexpr uint64_t FRACTION_ONE = uint64_t(1) << 32;

// Output frames advance a voice by rate / 44,100 source frames.
constexpr uint64_t step_for_rate(uint32_t rate)
{
    return (uint64_t(rate) << 32) / OUTPUT_RATE;
}

// One playing position over shared data. Owned by its DirectSound buffer or FMOD channel, mixed while
// registered with the core; every field is guarded by the core's lock.
struct Voice {
    std::shared_ptr<Sample_Data> data;
    uint64_t position = 0;
    uint64_t step = FRACTION_ONE;
    float gain_left = 1.0f;
    float gain_right = 1.0f;
    bool playing = false;
    bool looping = false;
    bool paused = false;

    void set_data(std::shared_ptr<Sample_Data> samples)
    {
        data = std::move(samples);
        step = data ? step_for_rate(data->rate()) : FRACTION_ONE;
        position = 0;
    }
    uint32_t frame() const { return static_cast<uint32_t>(position >> 32); }
    // Stopped at the end of non-looping data: rewound, as DirectSound reports it.
    void finish()
    {
        playing = false;
        position = 0;
    }
};

}

#endif
