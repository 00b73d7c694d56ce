#include <gtest/gtest.h>

#include <fmod.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/sound_codec.h"
#include "audio_fixture.h"

namespace kavo_platform::tests {
namespace {

// The silent backend on the manual clock: the mix plays into nothing as the clock moves.
class Silent_Audio : public Audio_Test {
protected:
    void SetUp() override
    {
        Audio_Test::SetUp();
        test::use_manual_clock(5000);
        ASSERT_TRUE(test::set_audio_backend(test::Audio_Backend::silent));
        ASSERT_EQ(test::audio_backend(), test::Audio_Backend::silent);
        ds = direct_sound();
        ASSERT_NE(ds, nullptr);
    }

    // Moves the clock by `total` ms in steps of at most `step` ms, asking the buffer's status after each.
    static void advance(IDirectSoundBuffer* buffer, uint32_t total, uint32_t step)
    {
        for (uint32_t done = 0; done < total;) {
            const uint32_t n = std::min(step, total - done);
            test::advance_ms(n);
            done += n;
            if (done < total) {
                EXPECT_EQ(status(buffer), DSBSTATUS_PLAYING) << "at " << done << " ms";
            }
        }
    }

    IDirectSound* ds = nullptr;
};

struct Length_Case {
    const char* name;
    uint32_t rate;
    uint16_t channels;
    uint16_t bits;
    uint32_t step_ms;  // how far the clock moves between two status reads
};

class Silent_Length : public Silent_Audio, public ::testing::WithParamInterface<Length_Case> {};

// 100 ms of sound in each format: playing at 99 ms of clock time, stopped and rewound at 100.
TEST_P(Silent_Length, a_one_shot_buffer_plays_for_its_length_of_clock_time)
{
    const Length_Case& c = GetParam();
    const size_t frames = c.rate / 10;
    const std::vector<uint8_t> bytes(frames * c.channels * c.bits / 8, c.bits == 8 ? 0x90 : 0x10);
    IDirectSoundBuffer* buffer = buffer_of(ds, bytes.data(), bytes.size(), c.rate, c.channels, c.bits);
    ASSERT_NE(buffer, nullptr);
    test::advance_ms(500);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    advance(buffer, 99, c.step_ms);
    EXPECT_EQ(status(buffer), DSBSTATUS_PLAYING);
    // 99 ms are 4365.9 frames of the mix.
    EXPECT_EQ(play_cursor(buffer), 4365 * c.rate / 44100 * c.channels * c.bits / 8);
    test::advance_ms(1);
    EXPECT_EQ(status(buffer), 0u);
    EXPECT_EQ(play_cursor(buffer), 0u);
    EXPECT_EQ(test::playing_voice_count(), 0);
}

const Length_Case LENGTH_CASES[] = {
    {"mono16_44100_read_every_frame", 44100, 1, 16, 16},
    {"mono16_44100_read_once", 44100, 1, 16, 99},
    {"stereo16_22050_read_every_ms", 22050, 2, 16, 1},
    {"mono8_22050_read_every_7ms", 22050, 1, 8, 7},
    {"stereo8_44100_read_every_frame", 44100, 2, 8, 16},
};

INSTANTIATE_TEST_SUITE_P(Formats, Silent_Length, ::testing::ValuesIn(LENGTH_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Silent_Audio, a_looping_buffer_goes_round_and_a_stopped_one_waits)
{
    IDirectSoundBuffer* looping = buffer_of(ds, constant(4410, 1), 44100, 1);
    ASSERT_NE(looping, nullptr);
    ASSERT_EQ(looping->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    test::advance_ms(250);
    EXPECT_EQ(status(looping), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_EQ(play_cursor(looping), 2205u * 2);
    // Asked again at the same time, it has not moved.
    EXPECT_EQ(play_cursor(looping), 2205u * 2);

    ASSERT_EQ(looping->Stop(), DS_OK);
    test::advance_ms(30);
    EXPECT_EQ(play_cursor(looping), 2205u * 2);
    // Restarted, it goes on from where it stopped, not from where the clock would have taken it.
    ASSERT_EQ(looping->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    test::advance_ms(10);
    EXPECT_EQ(play_cursor(looping), (2205u + 441) * 2);
}

TEST_F(Silent_Audio, a_clock_jump_moves_by_all_of_it_and_a_clock_set_back_moves_nothing)
{
    IDirectSoundBuffer* once = buffer_of(ds, constant(441000, 1), 44100, 1);
    IDirectSoundBuffer* looping = buffer_of(ds, constant(4410, 1), 44100, 1);
    ASSERT_TRUE(once && looping);
    ASSERT_EQ(once->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(looping->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // An hour and 1 ms: 158,760,044.1 frames, 44 past a whole number of turns of the loop.
    test::advance_ms(3600001);
    EXPECT_EQ(status(once), 0u);
    EXPECT_EQ(play_cursor(looping), 44u * 2);

    ASSERT_EQ(looping->SetCurrentPosition(0), DS_OK);
    test::use_manual_clock(1000);
    EXPECT_EQ(play_cursor(looping), 0u);
    test::advance_ms(10);
    EXPECT_EQ(play_cursor(looping), 441u * 2);

    // Half the clock's range, less 1 ms: 94,704,028,832.7 frames, 2072 past a whole number of turns.
    test::advance_ms(0x7FFFFFFF);
    EXPECT_EQ(status(looping), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_EQ(play_cursor(looping), (441u + 2072) * 2);
}

TEST_F(Silent_Audio, an_fmod_channel_played_once_ends_after_its_length)
{
    const std::vector<int16_t> pcm(4410 * 2, 100);
    const std::vector<uint8_t> wav = sound::encode_wav(pcm.data(), pcm.size() * 2, 44100, 2, 16);
    ASSERT_TRUE(FSOUND_Init(44100, 32, 0));
    FSOUND_SAMPLE* sample = FSOUND_Sample_Load(3, reinterpret_cast<const char*>(wav.data()), FSOUND_LOADMEMORY, 0,
                                               static_cast<int>(wav.size()));
    ASSERT_NE(sample, nullptr);
    ASSERT_EQ(FSOUND_PlaySound(3, sample), 3);
    test::advance_ms(99);
    EXPECT_TRUE(FSOUND_IsPlaying(3));
    EXPECT_EQ(FSOUND_GetCurrentPosition(3), 4365u);
    test::advance_ms(1);
    EXPECT_FALSE(FSOUND_IsPlaying(3));
    FSOUND_Close();
}

}
}
