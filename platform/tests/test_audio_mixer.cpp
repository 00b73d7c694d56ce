/*
 * Tests for the software Mixer. Each test wraps PCM bytes in a Sample_Data, starts a Voice over
 * it, adds the voice to a Mixer by pointer, and mixes interleaved stereo int16 output. The checks
 * cover sample-exact copying, 8-bit widening, linear interpolation at lower rates, voice duration
 * at many rates, how voices end, rewind and loop, summing with one saturation and master gain, and
 * pause and stop. The last tests check that skip moves a voice exactly as mixing the same number
 * of frames does.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/mixer.h"

namespace kavo_platform::audio {
namespace {

using Samples = std::vector<int16_t>;

// Allocates a Sample_Data of exactly size bytes and copies the caller's bytes into it, so the
// source must hold at least size bytes.
std::shared_ptr<Sample_Data> data_of(const void* bytes, size_t size, uint32_t rate, uint16_t channels, uint16_t bits)
{
    auto data = std::make_shared<Sample_Data>(rate, channels, bits, size);
    std::memcpy(data->bytes(), bytes, size);
    return data;
}

std::shared_ptr<Sample_Data> data_of(const Samples& samples, uint32_t rate, uint16_t channels)
{
    // Two bytes per 16-bit sample, so five mono samples give 10 bytes.
    return data_of(samples.data(), samples.size() * 2, rate, channels, 16);
}

// The Voice is started on construction. The mixer only gets a pointer to it, so the Playing must
// stay alive for as long as it is mixed.
struct Playing {
    explicit Playing(std::shared_ptr<Sample_Data> data, bool looping = false)
    {
        voice.set_data(std::move(data));
        voice.playing = true;
        voice.looping = looping;
    }
    Voice voice;
};

Samples mix(Mixer& mixer, uint32_t frames)
{
    // The output is interleaved stereo with two samples per frame, so frames * 2 samples.
    Samples out(frames * 2);
    mixer.mix(out.data(), frames);
    return out;
}

// Takes every other sample starting at `which` (0 is left, 1 is right): {L0, R0, L1, R1} with 1
// gives {R0, R1}.
Samples side(const Samples& stereo, int which)
{
    Samples out;
    for (size_t i = size_t(which); i < stereo.size(); i += 2)
        out.push_back(stereo[i]);
    return out;
}

TEST(Audio_Mixer, unit_gain_at_the_output_rate_is_sample_exact)
{
    // Longer than one mixing chunk, with both extremes.
    Samples stereo;
    // i * 7919 % 65536 - 32768 scatters the values over the whole int16 range. The 1000 samples
    // make 500 stereo frames, and the largest product, 7,911,081, fits in an int.
    for (int i = 0; i < 1000; ++i)
        stereo.push_back(static_cast<int16_t>(i * 7919 % 65536 - 32768));
    stereo[0] = -32768;
    stereo[1] = 32767;
    Mixer mixer;
    Playing voice(data_of(stereo, OUTPUT_RATE, 2));
    mixer.add(&voice.voice);
    EXPECT_EQ(mix(mixer, 500), stereo);

    const Samples mono = {5, -5, 32767, -32768, 1234};
    Playing centre(data_of(mono, OUTPUT_RATE, 1));
    Mixer mono_mixer;
    mono_mixer.add(&centre.voice);
    const Samples out = mix(mono_mixer, 5);
    EXPECT_EQ(side(out, 0), mono);
    EXPECT_EQ(side(out, 1), mono);
}

TEST(Audio_Mixer, eight_bit_samples_are_unsigned_and_widened)
{
    const uint8_t bytes[] = {0, 128, 255, 1};
    Mixer mixer;
    Playing voice(data_of(bytes, sizeof bytes, OUTPUT_RATE, 1, 8));
    mixer.add(&voice.voice);
    // An unsigned byte b becomes (b - 128) * 256: 0 gives -32768, 128 gives 0, 255 gives 32512,
    // and 1 gives -32512.
    EXPECT_EQ(side(mix(mixer, 4), 0), (Samples{-32768, 0, 32512, -32512}));
}

TEST(Audio_Mixer, half_rate_mono_is_interpolated_between_frames)
{
    Mixer mixer;
    Playing voice(data_of(Samples{0, 1000, 2000, -3000}, 22050, 1));
    mixer.add(&voice.voice);
    // At 22050 Hz each source frame spans two output frames, and the odd frames are midpoints:
    // (2000 + -3000) / 2 = -500. Four source frames last eight output frames, then the output is
    // silent.
    const Samples out = mix(mixer, 10);
    // The last frame is held; then the voice has ended.
    const Samples expected = {0, 500, 1000, 1500, 2000, -500, -3000, -3000, 0, 0};
    EXPECT_EQ(side(out, 0), expected);
    EXPECT_EQ(side(out, 1), expected);
    EXPECT_FALSE(voice.voice.playing);
}

// Output frames a constant voice of `frames` source frames lasts at each rate: frames * 44100 / rate.
class Audio_Mixer_Rate : public ::testing::TestWithParam<uint32_t> {};

TEST_P(Audio_Mixer_Rate, a_voice_lasts_its_duration_at_the_output_rate)
{
    const uint32_t rate = GetParam();
    const uint32_t frames = 200;
    Mixer mixer;
    Playing voice(data_of(Samples(frames * 2, 1000), rate, 2));
    mixer.add(&voice.voice);
    // For example, at 8000 Hz this gives 200 * 44100 / 8000 = 1102.5 frames. The extra 16 frames
    // must then be silent.
    const double expected = double(frames) * OUTPUT_RATE / rate;
    const Samples out = mix(mixer, uint32_t(expected) + 16);
    const Samples left = side(out, 0);
    size_t played = 0;
    // The data is constant, so every interpolated frame is also 1000, and the first frame that
    // differs marks where the voice stopped.
    while (played < left.size() && left[played] == 1000)
        ++played;
    EXPECT_NEAR(double(played), expected, 1.0);
    for (size_t i = played; i < left.size(); ++i)
        ASSERT_EQ(left[i], 0) << "frame " << i;
    EXPECT_FALSE(voice.voice.playing);
}

// The rates run from far below to far above the output rate. At 200000 Hz the 200 frames last only
// 44.1 output frames.
INSTANTIATE_TEST_SUITE_P(Rates, Audio_Mixer_Rate, ::testing::Values(100u, 8000u, 11025u, 22050u, 48000u, 200000u),
                         [](const auto& info) { return std::to_string(info.param) + "Hz"; });

TEST(Audio_Mixer, a_finished_voice_is_rewound_and_a_looping_one_wraps)
{
    Mixer mixer;
    Playing once(data_of(Samples{1, 2, 3}, OUTPUT_RATE, 1));
    Playing looping(data_of(Samples{10, 20, 30}, OUTPUT_RATE, 1), true);
    mixer.add(&once.voice);
    mixer.add(&looping.voice);
    // Both voices sum for three frames (11, 22, 33). After that only the loop sounds, and after 7
    // frames it sits at 7 mod 3 = 1.
    EXPECT_EQ(side(mix(mixer, 7), 0), (Samples{11, 22, 33, 10, 20, 30, 10}));
    EXPECT_FALSE(once.voice.playing);
    EXPECT_EQ(once.voice.position, 0u);
    EXPECT_TRUE(looping.voice.playing);
    EXPECT_EQ(looping.voice.frame(), 1u);
}

TEST(Audio_Mixer, looping_at_half_rate_interpolates_across_the_seam)
{
    Mixer mixer;
    Playing voice(data_of(Samples{0, 1000}, 22050, 1), true);
    mixer.add(&voice.voice);
    // Unlike a one-shot voice, which holds its last frame, a looping voice interpolates from its
    // last frame back to frame 0, so 1000 is followed by 500 and then 0.
    EXPECT_EQ(side(mix(mixer, 6), 0), (Samples{0, 500, 1000, 500, 0, 500}));
}

TEST(Audio_Mixer, voices_sum_before_the_one_saturation_and_the_master_gain)
{
    Mixer mixer;
    Playing a(data_of(Samples(4, 30000), OUTPUT_RATE, 1));
    Playing b(data_of(Samples(4, 30000), OUTPUT_RATE, 1));
    Playing c(data_of(Samples(4, -30000), OUTPUT_RATE, 1));
    mixer.add(&a.voice);
    mixer.add(&b.voice);
    // 30000 + 30000 - 30000: nothing clips on the way.
    mixer.add(&c.voice);
    EXPECT_EQ(side(mix(mixer, 1), 0), Samples{30000});
    mixer.remove(&c.voice);
    // 30000 + 30000 = 60000 saturates to 32767.
    EXPECT_EQ(side(mix(mixer, 1), 0), Samples{32767});
    mixer.set_master_gain(0.5f);
    // 60000 * 0.5 gives 30000, so the gain is applied before the single saturation. Clipping first
    // would have given 16383.
    EXPECT_EQ(side(mix(mixer, 1), 0), Samples{30000});
    a.voice.gain_left = b.voice.gain_left = -1.0f;
    mixer.set_master_gain(1.0f);
    // With these gains the sum is -60000, which saturates at -32768.
    EXPECT_EQ(side(mix(mixer, 1), 0), Samples{-32768});
}

TEST(Audio_Mixer, paused_and_stopped_voices_hold_their_position)
{
    Mixer mixer;
    Playing voice(data_of(Samples(100, 7), OUTPUT_RATE, 1));
    mixer.add(&voice.voice);
    mix(mixer, 10);
    voice.voice.paused = true;
    // A paused voice adds silence to both sides and does not move.
    EXPECT_EQ(mix(mixer, 10), Samples(20, 0));
    EXPECT_EQ(voice.voice.frame(), 10u);
    voice.voice.paused = false;
    voice.voice.playing = false;
    mix(mixer, 10);
    // A voice that is not playing is not advanced either.
    EXPECT_EQ(voice.voice.frame(), 10u);
}

struct Skip_Case {
    const char* name;
    uint32_t rate;
    uint16_t channels;
    uint16_t bits;
    uint32_t frames;    // of the data
    bool looping;
    uint64_t position;  // 32.32, where the voice starts
    uint32_t moved;     // output frames mixed or skipped
};

// Skipping moves a voice exactly as mixing the same frames does: position, end and wrap.
class Audio_Mixer_Skip : public ::testing::TestWithParam<Skip_Case> {};

TEST_P(Audio_Mixer_Skip, moves_a_voice_as_mixing_does)
{
    const Skip_Case& c = GetParam();
    // The sample bytes are never written, because only playing and position are compared.
    const size_t size = size_t(c.frames) * c.channels * c.bits / 8;
    const auto data = std::make_shared<Sample_Data>(c.rate, c.channels, c.bits, size);
    Mixer mixing;
    Mixer skipping;
    Playing mixed(data, c.looping);
    Playing skipped(data, c.looping);
    // The start is set directly as a 32.32 fixed-point position, so cases can begin part way into
    // a frame.
    mixed.voice.position = skipped.voice.position = c.position;
    mixing.add(&mixed.voice);
    skipping.add(&skipped.voice);
    mix(mixing, c.moved);
    skipping.skip(c.moved);
    EXPECT_EQ(skipped.voice.playing, mixed.voice.playing);
    // Exact equality, fractional bits included.
    EXPECT_EQ(skipped.voice.position, mixed.voice.position);
}

// Half a source frame in position units.
constexpr uint64_t HALF = FRACTION_ONE / 2;

// Several cases sit on either side of a voice's end. For example, 1000 frames at 48000 Hz last
// 1000 * 44100 / 48000 = 918.75 output frames, so 918 and 919 straddle it, and 10 frames at 100 Hz
// last 4410, so 4409 stops one short.
const Skip_Case SKIP_CASES[] = {
    {"once_short_of_the_end", 44100, 1, 16, 1000, false, 0, 999},
    {"once_to_the_end", 44100, 1, 16, 1000, false, 0, 1000},
    {"once_past_the_end", 44100, 2, 16, 1000, false, 0, 5000},
    {"once_from_the_end", 44100, 1, 16, 1000, false, uint64_t(1000) << 32, 1},
    {"once_48000_to_its_last_frame", 48000, 1, 8, 1000, false, 0, 918},
    {"once_48000_past_its_end", 48000, 1, 8, 1000, false, 0, 919},
    {"once_200000_from_half_a_frame", 200000, 2, 8, 1000, false, HALF, 220},
    {"once_100_for_long", 100, 1, 16, 10, false, 0, 4409},
    {"looping_many_turns", 44100, 1, 16, 100, true, 0, 12345},
    {"looping_22050_from_half_a_frame", 22050, 2, 16, 300, true, HALF + (uint64_t(7) << 32), 9999},
    {"looping_48000_many_turns", 48000, 1, 16, 333, true, 0, 100000},
    {"looping_one_frame_at_200000", 200000, 1, 16, 1, true, 0, 777},
    {"looping_from_the_end", 44100, 1, 16, 100, true, uint64_t(100) << 32, 50},
    {"empty_data", 44100, 1, 16, 0, false, 0, 1},
    {"nothing_moved", 44100, 1, 16, 100, false, HALF, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, Audio_Mixer_Skip, ::testing::ValuesIn(SKIP_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Audio_Mixer, skip_leaves_paused_and_stopped_voices)
{
    Mixer mixer;
    Playing paused(data_of(Samples(100, 7), OUTPUT_RATE, 1));
    Playing stopped(data_of(Samples(100, 7), OUTPUT_RATE, 1));
    paused.voice.paused = true;
    stopped.voice.playing = false;
    mixer.add(&paused.voice);
    mixer.add(&stopped.voice);
    // Skip moves only voices that are playing and not paused. The paused voice stays at frame 0
    // and keeps playing set.
    mixer.skip(50);
    EXPECT_EQ(paused.voice.frame(), 0u);
    EXPECT_TRUE(paused.voice.playing);
    EXPECT_EQ(stopped.voice.frame(), 0u);
}

}
}
