/*
 * Stress test of the SDL backend. It starts a looping DirectSound buffer and loads an FMOD sample
 * from an in-memory WAV. The test thread then calls those entry points over and over while the
 * device's callback thread pulls the mix. The loop runs at least 5000 times and until the buffer's
 * play cursor has moved, bounded by a 10-second deadline.
 */
#include <fmod.h>

#include <chrono>
#include <cstdlib>

#include "audio/sound_codec.h"
#include "audio_fixture.h"

namespace kavo_platform::tests {
namespace {

// The SDL backend on SDL's dummy driver (a real callback thread, no sound card), unless the environment
// names another driver.
class Audio_Sdl : public Audio_Test {
protected:
    void SetUp() override
    {
        // The last argument of 0 keeps any SDL_AUDIODRIVER that is already set.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        Audio_Test::SetUp();
        if (!test::set_audio_backend(test::Audio_Backend::sdl))
            GTEST_SKIP() << "no SDL audio device opens";
    }
};

TEST_F(Audio_Sdl, the_device_pulls_the_mix_while_every_entry_point_is_called)
{
    EXPECT_EQ(test::audio_backend(), test::Audio_Backend::sdl);
    // Under this backend the test render calls give nothing: an empty vector and false.
    EXPECT_TRUE(test::audio_render(16).empty());
    int16_t out[2];
    EXPECT_FALSE(test::audio_render_to(out, 1));

    IDirectSound* ds = direct_sound();
    ASSERT_NE(ds, nullptr);
    IDirectSoundBuffer* buffer = buffer_of(ds, constant(44100, 1000), 44100, 1);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    const Samples tone = constant(4410, 2000);
    const std::vector<uint8_t> wav = sound::encode_wav(tone.data(), tone.size() * 2, 44100, 1, 16);
    FSOUND_Init(44100, 32, 0);
    FSOUND_SAMPLE* sample = FSOUND_Sample_Load(0, reinterpret_cast<const char*>(wav.data()), FSOUND_LOADMEMORY, 0,
                                               static_cast<int>(wav.size()));
    ASSERT_NE(sample, nullptr);

    // Calls race the callback thread until it has visibly mixed; the sanitizer builds watch the memory.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool moved = false;
    // This stops only once both 5000 iterations are done and a mix has been seen, or when the
    // deadline passes.
    for (int i = 0; (i < 5000 || !moved) && std::chrono::steady_clock::now() < deadline; ++i) {
        IDirectSoundBuffer* copy = nullptr;
        ASSERT_EQ(ds->DuplicateSoundBuffer(buffer, &copy), DS_OK);
        copy->Play(0, 0, 0);
        // Volume cycles through 0 to -9999, and pan through -10000 to 10000.
        copy->SetVolume(-(i % 10000));
        copy->SetPan(i % 20001 - 10000);
        copy->Release();
        FSOUND_PlaySound(i % 32, sample);
        FSOUND_SetVolume(i % 32, i % 256);
        FSOUND_SetPaused(i % 32, i % 2);
        FSOUND_IsPlaying(i % 32);
        test::set_mixer_value(uint32_t(i % 65536));
        moved = moved || play_cursor(buffer) != 0;
    }
    EXPECT_TRUE(moved);
    // After all the duplicates were started and released, the original buffer is still playing and
    // looping.
    EXPECT_EQ(status(buffer), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    FSOUND_Sample_Free(sample);
}

}
}
