#ifndef KAVO_PLATFORM_AUDIO_MIXER_H
#define KAVO_PLATFORM_AUDIO_MIXER_H

#include <cstdint>
#include <vector>

#include "audio/voice.h"

namespace kavo_platform::audio {

// Mixes every registered, playing, unpaused voice into 44,100 Hz stereo s16: linear resampling, the
// voice's left and right gains, the master gain on the sum, one saturation at the end. No locking
// here (the core serialises); mix allocates nothing.
class Mixer {
public:
    Mixer();

    // Registering reserves room in advance; a voice is registered at most once.
    void add(Voice* voice);
    void remove(Voice* voice);
    const std::vector<Voice*>& voices() const { return voices_; }

    void set_master_gain(float gain) { master_gain_ = gain; }
    float master_gain() const { return master_gain_; }

    // Writes 2 * frames interleaved samples and advances the voices; a non-looping voice that reaches its
    // end stops (rewound) and a looping one wraps.
    void mix(int16_t* out, uint32_t frames);
    // Advances the voices as mix(frames) would, without mixing: the same positions, ends and wraps, in time
    // that does not grow with `frames`.
    void skip(uint64_t frames);

    static constexpr uint32_t CHUNK_FRAMES = 256;

private:
    std::vector<Voice*> voices_;
    float master_gain_ = 1.0f;
    alignas(16) float accumulator_[2 * CHUNK_FRAMES];
};

}

#endif
