/*
 * Checks that a steady frame loop of music updates, channel updates and mix pulls makes no heap
 * allocations once the group is loaded, measured through the allocations counter.
 */
#include "allocation_counter.h"

#include <vector>

#include <gtest/gtest.h>

#include <kavo/kavofmodmusicmanager.h>

#include "soundmodules/kavodsoundinstance.h"
#include "soundmodules/kavofmodmusic.h"
#include "sound/sound_fixture.h"

namespace pt = kavo_platform::test;

namespace {

class Sound_Allocation : public kavo_test::Sound_Fixture {};

// What a host does every frame: step the music, look after its channels, pull the mix.
TEST_F(Sound_Allocation, FramesOfFadingMusicAndPlayingChannelsAllocateNothing)
{
    add_tone();
    // 4410 frames of a sine with a 100-frame period at 44100 Hz, which is a tenth of a second at
    // 441 Hz.
    write_file("tune.wav", kavo_test::wav_file(kavo_test::sine(4410, 8000, 100), 1, 44100));
    write_music("tune.music", "Tune", "tune.wav");
    initialise_group();
    load_group();
    open_window();
    kavo::Fmod_Music* tune = track("Tune");
    tune->set_volume(0.0);
    tune->fade_in(0, 0.01, true);
    kavo::DSound_Instance* effect = channel("Tone");
    effect->play(true, true);
    // The mix buffer is made before the count is taken, so its allocation is not charged to the
    // loop. Each pull fills 735 stereo frames.
    std::vector<int16_t> mix(2 * 735);

    const long before = allocations;
    for (int frame = 0; frame < 200; ++frame) {
        music()->update();
        effect->update();
        effect->set_volume(frame / 200.0);
        effect->is_playing();
        pt::audio_render_to(mix.data(), 735);
        if (frame == 100)
            tune->fade_out(true, 0.02);
    }
    EXPECT_EQ(allocations - before, 0);
    EXPECT_FALSE(tune->is_playing());
}

}
