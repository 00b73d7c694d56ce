/*
 * Mixes the registered voices in chunks into a float stereo accumulator, then converts the sum
 * once to saturated s16. For each voice, kernel_for picks a template instance by channel count and
 * bit depth. mix_voice moves the voice's 32.32 position along three paths: a plain copy when the
 * step is exactly one frame and the position sits on a frame, linear interpolation while a next
 * frame exists, and a one-frame step at the last frame. skip moves positions arithmetically
 * without reading any samples. Voices are held as raw pointers, and remove does not keep their
 * order.
 */
#include "audio/mixer.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

namespace kavo_platform::audio {

namespace {

constexpr size_t VOICE_RESERVE = 128;
// Turns the low 32 bits of a position into an interpolation weight in [0, 1): 0x80000000 gives
// 0.5.
constexpr float FRACTION_SCALE = 1.0f / 4294967296.0f;

template <int Bits>
struct Reader;

template <>
struct Reader<16> {
    explicit Reader(const Sample_Data& data) : samples(data.samples16()) {}
    float operator()(size_t index) const { return samples[index]; }
    const int16_t* samples;
};

template <>
struct Reader<8> {
    explicit Reader(const Sample_Data& data) : samples(data.bytes()) {}
    // Centres unsigned 8-bit samples on 128 and scales them to the 16-bit range: 0 gives -32768
    // and 255 gives 32512.
    float operator()(size_t index) const { return (float(samples[index]) - 128.0f) * 256.0f; }
    const uint8_t* samples;
};

// Adds `count` output frames of source frames first, first + 1, ... (a voice at the output rate).
template <int Channels, typename Read>
void add_whole_frames(const Read& read, size_t first, float gain_left, float gain_right, float* out, uint32_t count)
{
    for (uint32_t k = 0; k < count; ++k) {
        // Mono reads one sample per frame and feeds it to both sides.
        const size_t at = (first + k) * Channels;
        const float left = read(at);
        const float right = Channels == 2 ? read(at + 1) : left;
        out[2 * k] += left * gain_left;
        out[2 * k + 1] += right * gain_right;
    }
}

// Adds `count` output frames interpolated between each frame and the next, stepping from `position`.
// Every frame read lies before the data's last frame.
template <int Channels, typename Read>
uint64_t add_interpolated(const Read& read, uint64_t position, uint64_t step, float gain_left, float gain_right,
                          float* out, uint32_t count)
{
    for (uint32_t k = 0; k < count; ++k, position += step) {
        // The integer half of the position is the frame, and the fractional half is the weight
        // between it and the next frame.
        const size_t at = size_t(position >> 32) * Channels;
        const float t = float(uint32_t(position)) * FRACTION_SCALE;
        const float left0 = read(at);
        const float left = left0 + (read(at + Channels) - left0) * t;
        float right = left;
        if (Channels == 2) {
            const float right0 = read(at + 1);
            // For stereo, at + 3 is the next frame's right sample.
            right = right0 + (read(at + 3) - right0) * t;
        }
        out[2 * k] += left * gain_left;
        out[2 * k + 1] += right * gain_right;
    }
    return position;
}

// One output frame from the data's last frame: towards the first frame when looping, else held.
template <int Channels, typename Read>
void add_last_frame(const Read& read, const Voice& voice, uint32_t frames, float* out)
{
    const size_t last = size_t(frames - 1) * Channels;
    const float t = float(uint32_t(voice.position)) * FRACTION_SCALE;
    float value[2] = {};
    for (int c = 0; c < Channels; ++c) {
        const float from = read(last + c);
        // A looping voice blends from the last frame towards frame 0; otherwise to equals from, so
        // the last sample is held.
        const float to = voice.looping ? read(c) : from;
        value[c] = from + (to - from) * t;
    }
    out[0] += value[0] * voice.gain_left;
    // For mono, value[Channels - 1] is value[0].
    out[1] += value[Channels - 1] * voice.gain_right;
}

template <int Channels, int Bits>
void mix_voice(Voice& voice, float* out, uint32_t count)
{
    const Sample_Data& data = *voice.data;
    const uint32_t frames = data.frames();
    // Empty data ends the voice at once, so frames - 1 below cannot wrap around.
    if (frames == 0) {
        voice.finish();
        return;
    }
    const Reader<Bits> read(data);
    // Both limits are in 32.32 form: 10 frames give end = 10 << 32 and last = 9 << 32.
    const uint64_t end = uint64_t(frames) << 32;
    const uint64_t last = uint64_t(frames - 1) << 32;
    const uint64_t step = voice.step;
    uint32_t done = 0;
    while (done < count) {
        if (voice.position >= end) {
            if (!voice.looping) {
                voice.finish();
                return;
            }
            // Wrapping keeps the fraction: 10.25 frames into 10-frame data becomes 0.25.
            voice.position %= end;
        }
        const uint32_t left = count - done;
        float* at = out + 2 * done;
        // Takes whole frames up to the data's end: at frame 7 of 10 with 256 frames left, n = 3.
        if (step == FRACTION_ONE && uint32_t(voice.position) == 0) {
            const uint32_t n = uint32_t(std::min<uint64_t>(left, (end - voice.position) >> 32));
            add_whole_frames<Channels>(read, voice.frame(), voice.gain_left, voice.gain_right, at, n);
            voice.position += uint64_t(n) << 32;
            done += n;
        } else if (voice.position < last) {
            // Takes as many outputs as start before last, rounded up: with last 9.0, position 8.5
            // and step 0.25, n = 2 (8.5 and 8.75).
            const uint32_t n = uint32_t(std::min<uint64_t>(left, (last - voice.position + step - 1) / step));
            voice.position = add_interpolated<Channels>(read, voice.position, step, voice.gain_left,
                                                        voice.gain_right, at, n);
            done += n;
        } else {
            // Between last and end the next frame is either frame 0 or a held sample, so this path
            // goes one frame at a time.
            add_last_frame<Channels>(read, voice, frames, at);
            voice.position += step;
            ++done;
        }
    }
    // Settles a voice that reached its end on the chunk's final frame now, so playing already
    // reads false after this call.
    if (voice.position >= end) {
        if (voice.looping)
            voice.position %= end;
        else
            voice.finish();
    }
}

// Pieces of at most 2^28 frames: with a step below 2^35 (MAX_RATE), a piece moves a voice by less than 2^63.
constexpr uint64_t SKIP_PIECE = uint64_t(1) << 28;

// Every output frame moves a voice by its step, as in mix_voice; a non-looping voice stops on reaching
// its end, a looping one wraps.
void skip_voice(Voice& voice, uint64_t frames)
{
    const uint64_t end = uint64_t(voice.data->frames()) << 32;
    while (frames > 0) {
        const uint64_t piece = std::min(frames, SKIP_PIECE);
        frames -= piece;
        // The whole piece's movement is computed in one multiplication rather than frame by frame.
        const uint64_t move = piece * voice.step;
        if (voice.position < end && move < end - voice.position) {
            voice.position += move;
            continue;
        }
        // end == 0 is checked before the modulo so that empty looping data ends the voice instead
        // of dividing by zero.
        if (!voice.looping || end == 0) {
            voice.finish();
            return;
        }
        // (position + move) % end, without overflowing.
        const uint64_t at = voice.position % end;
        const uint64_t ahead = move % end;
        // The wrapped sum is computed without overflow. With end 10, at 8 and ahead 5: 8 >= 5, so
        // the new position is 3.
        voice.position = at >= end - ahead ? at - (end - ahead) : at + ahead;
    }
}

using Kernel = void (*)(Voice&, float*, uint32_t);

Kernel kernel_for(const Sample_Data& data)
{
    // Any bit depth other than 16 takes the 8-bit reader.
    if (data.channels() == 2)
        return data.bits() == 16 ? &mix_voice<2, 16> : &mix_voice<2, 8>;
    return data.bits() == 16 ? &mix_voice<1, 16> : &mix_voice<1, 8>;
}

// The one saturation: scaled, clamped to the 16-bit range, rounded to nearest.
void write_output(const float* in, int16_t* out, uint32_t count, float gain)
{
    uint32_t i = 0;
    const __m128 scale = _mm_set1_ps(gain);
    const __m128 low = _mm_set1_ps(-32768.0f);
    const __m128 high = _mm_set1_ps(32767.0f);
    // Eight samples per pass. _mm_load_ps needs 16-byte alignment, which the aligned accumulator
    // and i stepping by 8 provide. The pack saturates a second time.
    for (; i + 8 <= count; i += 8) {
        const __m128 a = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_load_ps(in + i), scale), low), high);
        const __m128 b = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_load_ps(in + i + 4), scale), low), high);
        const __m128i packed = _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
    }
    // Samples left over after the last group of eight are converted one at a time.
    for (; i < count; ++i)
        out[i] = static_cast<int16_t>(std::lrint(std::clamp(in[i] * gain, -32768.0f, 32767.0f)));
}

}

Mixer::Mixer()
{
    // Holds room for 128 pointers; past that, add may reallocate.
    voices_.reserve(VOICE_RESERVE);
}

void Mixer::add(Voice* voice)
{
    // A linear search keeps each pointer registered only once.
    if (std::find(voices_.begin(), voices_.end(), voice) == voices_.end())
        voices_.push_back(voice);
}

void Mixer::remove(Voice* voice)
{
    const auto found = std::find(voices_.begin(), voices_.end(), voice);
    if (found == voices_.end())
        return;
    *found = voices_.back();
    voices_.pop_back();
}

void Mixer::mix(int16_t* out, uint32_t frames)
{
    while (frames > 0) {
        // Fixed-size chunks keep the mix within accumulator_: 600 frames go as 256, 256 and 88.
        const uint32_t n = std::min(frames, CHUNK_FRAMES);
        std::fill(accumulator_, accumulator_ + 2 * n, 0.0f);
        for (Voice* voice : voices_)
            if (voice->playing && !voice->paused && voice->data)
                kernel_for(*voice->data)(*voice, accumulator_, n);
        // Master gain is applied once to the sum of all voices in the chunk.
        write_output(accumulator_, out, 2 * n, master_gain_);
        out += 2 * n;
        frames -= n;
    }
}

void Mixer::skip(uint64_t frames)
{
    // With zero frames there is nothing to move.
    if (frames == 0)
        return;
    for (Voice* voice : voices_)
        if (voice->playing && !voice->paused && voice->data)
            skip_voice(*voice, frames);
}

}
