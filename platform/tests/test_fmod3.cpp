/*
 * Tests an FSOUND-style audio API through the Audio_Test fixture. SetUp initialises it at 44100 Hz
 * with 32 channels. Samples are built as in-memory WAVs or read as Ogg test data and loaded by
 * slot index, and render(n) mixes n frames and returns them as interleaved stereo values. Each
 * test plays samples on channels and checks one of these: rendered values, channel getters,
 * recorded init arguments, voice count, the call log, or that bad input is refused. The last test
 * mixes a DirectSound buffer with an FSOUND sample under the wave-out gain.
 */
#include <fmod.h>

#include <fstream>
#include <iterator>
#include <string>

#include "audio/sound_codec.h"
#include "audio_fixture.h"

namespace kavo_platform::tests {
namespace {

std::vector<char> wav_of(const Samples& samples, uint32_t rate, uint16_t channels)
{
    // The byte count handed to encode_wav is the sample count times two; the result is copied into
    // chars to match what FSOUND_Sample_Load takes.
    const std::vector<uint8_t> file =
        sound::encode_wav(samples.data(), samples.size() * sizeof(int16_t), rate, channels, 16);
    return std::vector<char>(file.begin(), file.end());
}

std::vector<char> read_data(const std::string& name)
{
    // An unopened file yields no bytes, so a missing data file shows up as a failed load rather
    // than an exception.
    std::ifstream in(std::string(KAVO_PLATFORM_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

class Fmod3 : public Audio_Test {
protected:
    void SetUp() override
    {
        Audio_Test::SetUp();
        // 32 channels makes 0 to 31 the valid channel numbers that later tests probe.
        FSOUND_Init(44100, 32, 0);
    }

    // Loaded as the engine loads a track: the caller's bytes are gone right after.
    static FSOUND_SAMPLE* load(int index, std::vector<char> bytes)
    {
        // bytes is taken by value and zeroed once the load returns, so a sample that kept pointing
        // into the caller's buffer would play silence and the exact-value checks would fail.
        FSOUND_SAMPLE* sample =
            FSOUND_Sample_Load(index, bytes.data(), FSOUND_LOADMEMORY, 0, static_cast<int>(bytes.size()));
        std::fill(bytes.begin(), bytes.end(), 0);
        return sample;
    }

    static FSOUND_SAMPLE* constant_sample(int index, size_t frames, int16_t value)
    {
        // Mono input comes out on both rendered channels, as the two equal values of each
        // render(1) in later tests show.
        return load(index, wav_of(constant(frames, value), 44100, 1));
    }
};

TEST_F(Fmod3, init_records_its_arguments_and_a_repeat_stops_every_channel)
{
    const test::Fmod_Init_Args args = test::fmod_init_args();
    EXPECT_EQ(args.mix_rate, 44100);
    EXPECT_EQ(args.max_channels, 32);
    EXPECT_EQ(args.flags, 0u);
    EXPECT_EQ(args.calls, 1);
    FSOUND_SAMPLE* sample = constant_sample(0, 100, 1);
    ASSERT_NE(sample, nullptr);
    ASSERT_EQ(FSOUND_PlaySound(7, sample), 7);
    // A second FSOUND_Init succeeds, stops channel 7 that was playing and raises the recorded call
    // count to 2.
    EXPECT_EQ(FSOUND_Init(44100, 32, 0), TRUE);
    EXPECT_EQ(FSOUND_IsPlaying(7), FALSE);
    EXPECT_EQ(test::fmod_init_args().calls, 2);
}

TEST_F(Fmod3, full_volume_plays_sample_exact)
{
    Samples stereo;
    // i times 331 mod 65536 minus 32768 spreads 400 distinct values across the int16 range, so any
    // scaling or rounding in the mixer would change some of them; 400 values are 200 stereo
    // frames, exactly what render(200) returns.
    for (int i = 0; i < 400; ++i)
        stereo.push_back(static_cast<int16_t>(i * 331 % 65536 - 32768));
    FSOUND_SAMPLE* sample = load(5, wav_of(stereo, 44100, 2));
    ASSERT_NE(sample, nullptr);
    ASSERT_EQ(FSOUND_PlaySound(5, sample), 5);
    EXPECT_EQ(render(200), stereo);
    // Once the last frame plays, the channel stops and no longer reports a current sample.
    EXPECT_EQ(FSOUND_IsPlaying(5), FALSE);
    EXPECT_EQ(FSOUND_GetCurrentSample(5), nullptr);
}

TEST_F(Fmod3, eight_bit_wav_and_ogg_files_load_from_memory)
{
    // Unsigned 8-bit PCM is centred on 128: 128 becomes 0 and 255 becomes (255 - 128) x 256 =
    // 32512. At 11025 Hz each source frame spans four 44100 Hz frames, and the left channel steps
    // linearly from the first value towards the second: 0, 8128, 16256, 24384.
    const uint8_t pcm[] = {128, 255, 0, 128};
    const std::vector<uint8_t> eight = sound::encode_wav(pcm, sizeof pcm, 11025, 1, 8);
    FSOUND_SAMPLE* wav = load(0, std::vector<char>(eight.begin(), eight.end()));
    ASSERT_NE(wav, nullptr);
    ASSERT_EQ(FSOUND_PlaySound(0, wav), 0);
    const Samples left = channel_of(render(4), 0);
    EXPECT_EQ(left, (Samples{0, 8128, 16256, 24384}));

    for (const char* name : {"tone_mono_22050.ogg", "tone_stereo_44100.ogg"}) {
        FSOUND_SAMPLE* ogg = load(1, read_data(name));
        ASSERT_NE(ogg, nullptr) << name;
        ASSERT_EQ(FSOUND_PlaySound(1, ogg), 1);
        // 4410 frames is a tenth of a second at 44100 Hz; the tone is still playing and its
        // position has moved past zero.
        render(4410);
        EXPECT_EQ(FSOUND_IsPlaying(1), TRUE) << name;
        EXPECT_GT(FSOUND_GetCurrentPosition(1), 0u) << name;
    }
}

TEST_F(Fmod3, malformed_or_unsupported_input_loads_no_sample)
{
    std::vector<char> good = wav_of(constant(8, 1), 44100, 1);
    const int size = static_cast<int>(good.size());
    // In turn these are refused: flags without FSOUND_LOADMEMORY, a negative index, no data, a
    // zero length, and a length one byte short of the file.
    EXPECT_EQ(FSOUND_Sample_Load(0, good.data(), 0, 0, size), nullptr);
    EXPECT_EQ(FSOUND_Sample_Load(-1, good.data(), FSOUND_LOADMEMORY, 0, size), nullptr);
    EXPECT_EQ(FSOUND_Sample_Load(0, nullptr, FSOUND_LOADMEMORY, 0, size), nullptr);
    EXPECT_EQ(FSOUND_Sample_Load(0, good.data(), FSOUND_LOADMEMORY, 0, 0), nullptr);
    EXPECT_EQ(FSOUND_Sample_Load(0, good.data(), FSOUND_LOADMEMORY, 0, size - 1), nullptr);
    // Overwriting byte 4 of an otherwise valid WAV makes it unloadable, as do 300 bytes of 'x' and
    // the first 100 bytes of an Ogg file.
    good[4] = 0x7F;
    EXPECT_EQ(FSOUND_Sample_Load(0, good.data(), FSOUND_LOADMEMORY, 0, size), nullptr);
    std::vector<char> noise(300, 'x');
    EXPECT_EQ(FSOUND_Sample_Load(0, noise.data(), FSOUND_LOADMEMORY, 0, 300), nullptr);
    std::vector<char> ogg = read_data("tone_mono_22050.ogg");
    EXPECT_EQ(FSOUND_Sample_Load(0, ogg.data(), FSOUND_LOADMEMORY, 0, 100), nullptr);
}

struct Volume_Case {
    // set is the value passed to FSOUND_SetVolume; stored is what FSOUND_GetVolume must report
    // afterwards.
    int set;
    int stored;
};

class Fmod3_Volume : public Fmod3, public ::testing::WithParamInterface<Volume_Case> {};

TEST_P(Fmod3_Volume, is_clamped_to_0_to_255_and_scales_linearly)
{
    const Volume_Case& c = GetParam();
    // 25500 is 255 x 100, so a volume v scaled linearly over 0..255 renders exactly v x 100: 128
    // gives 12800, a clamped 300 gives 25500 and a clamped -20 gives 0.
    FSOUND_SAMPLE* sample = constant_sample(2, 100, 25500);
    ASSERT_NE(sample, nullptr);
    ASSERT_EQ(FSOUND_PlaySound(2, sample), 2);
    EXPECT_EQ(FSOUND_SetVolume(2, c.set), TRUE);
    EXPECT_EQ(FSOUND_GetVolume(2), c.stored);
    EXPECT_EQ(render(1), (Samples{int16_t(c.stored * 100), int16_t(c.stored * 100)}));
}

INSTANTIATE_TEST_SUITE_P(Volumes, Fmod3_Volume,
                         ::testing::Values(Volume_Case{-20, 0}, Volume_Case{0, 0}, Volume_Case{128, 128},
                                           Volume_Case{255, 255}, Volume_Case{300, 255}),
                         [](const auto& info) {
                             // Test names may not contain '-', so -20 becomes "minus20".
                             const int v = info.param.set;
                             return (v < 0 ? "minus" : "") + std::to_string(v < 0 ? -v : v);
                         });

TEST_F(Fmod3, channels_outside_0_to_31_fail_every_call)
{
    // Sample slot 40 is accepted although channel 40 is not, so slots and channels are numbered
    // apart.
    FSOUND_SAMPLE* sample = constant_sample(40, 100, 1000);
    ASSERT_NE(sample, nullptr);
    for (int channel : {32, 33, 1000, -1}) {
        EXPECT_EQ(FSOUND_PlaySound(channel, sample), -1);
        EXPECT_EQ(FSOUND_SetVolume(channel, 100), FALSE);
        EXPECT_EQ(FSOUND_SetLoopMode(channel, FSOUND_LOOP_NORMAL), FALSE);
        EXPECT_EQ(FSOUND_SetPaused(channel, 1), FALSE);
        EXPECT_EQ(FSOUND_StopSound(channel), FALSE);
        EXPECT_EQ(FSOUND_IsPlaying(channel), FALSE);
    }
    // No voice started from any rejected channel; 31, the last valid channel, plays, and a null
    // sample is refused.
    EXPECT_EQ(test::playing_voice_count(), 0);
    EXPECT_EQ(FSOUND_PlaySound(31, sample), 31);
    EXPECT_EQ(FSOUND_PlaySound(3, nullptr), -1);
}

TEST_F(Fmod3, pause_holds_the_position_and_stop_ends_the_play)
{
    FSOUND_SAMPLE* sample = constant_sample(4, 1000, 500);
    ASSERT_NE(sample, nullptr);
    ASSERT_EQ(FSOUND_PlaySound(4, sample), 4);
    render(10);
    // Ten frames in, pausing yields 20 zero values for 10 stereo frames while the position stays
    // at 10 and the channel still counts as playing; unpausing resumes at full value, and stopping
    // silences the next frame.
    EXPECT_EQ(FSOUND_SetPaused(4, 1), TRUE);
    EXPECT_EQ(render(10), Samples(20, 0));
    EXPECT_EQ(FSOUND_GetCurrentPosition(4), 10u);
    EXPECT_EQ(FSOUND_IsPlaying(4), TRUE);
    EXPECT_EQ(FSOUND_GetPaused(4), TRUE);
    EXPECT_EQ(FSOUND_SetPaused(4, 0), TRUE);
    EXPECT_EQ(render(1), (Samples{500, 500}));
    EXPECT_EQ(FSOUND_StopSound(4), TRUE);
    EXPECT_EQ(FSOUND_IsPlaying(4), FALSE);
    EXPECT_EQ(render(1), (Samples{0, 0}));
}

TEST_F(Fmod3, loop_mode_acts_at_once_and_play_resets_the_channel_to_the_sample_defaults)
{
    FSOUND_SAMPLE* sample = constant_sample(6, 100, 1000);
    ASSERT_NE(sample, nullptr);
    ASSERT_EQ(FSOUND_PlaySound(6, sample), 6);
    EXPECT_EQ(FSOUND_SetLoopMode(6, FSOUND_LOOP_NORMAL), TRUE);
    // 4 is not a loop mode, so the call fails and FSOUND_LOOP_NORMAL stays in force.
    EXPECT_EQ(FSOUND_SetLoopMode(6, 4), FALSE);
    EXPECT_EQ(FSOUND_GetLoopMode(6), FSOUND_LOOP_NORMAL);
    EXPECT_EQ(FSOUND_SetVolume(6, 51), TRUE);
    // With looping on, 250 frames through a 100-frame sample leave the channel playing at position
    // 250 mod 100 = 50.
    render(250);
    EXPECT_EQ(FSOUND_IsPlaying(6), TRUE);
    EXPECT_EQ(FSOUND_GetCurrentPosition(6), 50u);

    // Playing again restores the sample's defaults: volume 255, looping off and position 0. The
    // next 100 frames therefore end it.
    ASSERT_EQ(FSOUND_PlaySound(6, sample), 6);
    EXPECT_EQ(FSOUND_GetVolume(6), 255);
    EXPECT_EQ(FSOUND_GetLoopMode(6), FSOUND_LOOP_OFF);
    EXPECT_EQ(FSOUND_GetCurrentPosition(6), 0u);
    EXPECT_EQ(FSOUND_GetCurrentSample(6), sample);
    render(100);
    EXPECT_EQ(FSOUND_IsPlaying(6), FALSE);
}

TEST_F(Fmod3, freeing_or_replacing_a_sample_stops_its_channels)
{
    // Both samples go into slot 9, so the second load replaces the first and stops the two
    // channels playing it.
    FSOUND_SAMPLE* first = constant_sample(9, 100, 1000);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(FSOUND_PlaySound(1, first), 1);
    ASSERT_EQ(FSOUND_PlaySound(2, first), 2);
    FSOUND_SAMPLE* second = constant_sample(9, 100, 2000);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(FSOUND_IsPlaying(1), FALSE);
    EXPECT_EQ(FSOUND_IsPlaying(2), FALSE);
    // The replaced sample is gone: its pointer names nothing.
    EXPECT_EQ(FSOUND_PlaySound(1, first), -1);
    // Freeing the replaced pointer is accepted, and the second sample still plays at its own
    // value.
    FSOUND_Sample_Free(first);

    ASSERT_EQ(FSOUND_PlaySound(3, second), 3);
    EXPECT_EQ(render(1), (Samples{2000, 2000}));
    // Freeing a playing sample stops its channel and leaves no voice; freeing null is accepted.
    FSOUND_Sample_Free(second);
    EXPECT_EQ(FSOUND_IsPlaying(3), FALSE);
    EXPECT_EQ(test::playing_voice_count(), 0);
    FSOUND_Sample_Free(nullptr);
}

TEST_F(Fmod3, the_call_log_records_calls_in_order_but_not_the_getters)
{
    FSOUND_SAMPLE* sample = constant_sample(12, 10, 1);
    ASSERT_NE(sample, nullptr);
    // The expected log shows three things. Samples are logged by their slot number and a freed
    // sample as -1. The volume appears as passed, not clamped to 255. FSOUND_IsPlaying is recorded
    // while FSOUND_GetVolume is not.
    test::fmod_log_enable(true);
    FSOUND_PlaySound(12, sample);
    FSOUND_SetVolume(12, 300);
    FSOUND_GetVolume(12);
    FSOUND_SetLoopMode(12, FSOUND_LOOP_NORMAL);
    FSOUND_IsPlaying(12);
    FSOUND_Sample_Free(sample);
    FSOUND_PlaySound(12, sample);
    const std::vector<std::string> expected = {
        "FSOUND_PlaySound(12, 12)", "FSOUND_SetVolume(12, 300)", "FSOUND_SetLoopMode(12, 2)",
        "FSOUND_IsPlaying(12)",     "FSOUND_Sample_Free(12)",    "FSOUND_PlaySound(12, -1)",
    };
    EXPECT_EQ(test::fmod_call_log(), expected);
    test::clear_fmod_call_log();
    EXPECT_TRUE(test::fmod_call_log().empty());
}

TEST_F(Fmod3, fmod_and_directsound_mix_together_under_the_wave_out_gain)
{
    IDirectSound* ds = direct_sound();
    ASSERT_NE(ds, nullptr);
    // A DirectSound buffer of 3000 and an FSOUND sample of 5000 sum to 8000; a wave-out gain of
    // 65535 / 2 + 1 = 32768 halves that to 4000 on each output channel.
    IDirectSoundBuffer* buffer = buffer_of(ds, constant(8, 3000), 44100, 1);
    ASSERT_NE(buffer, nullptr);
    FSOUND_SAMPLE* sample = constant_sample(0, 8, 5000);
    ASSERT_NE(sample, nullptr);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(FSOUND_PlaySound(0, sample), 0);
    test::set_mixer_value(65535 / 2 + 1);
    EXPECT_EQ(render(1), (Samples{4000, 4000}));
}

}
}
