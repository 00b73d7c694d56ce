#include <climits>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <kavo/kavodsoundmanager.h>
#include <kavo/kavoerror.h>
#include <kavo/kavoresourcegroupmanager.h>

#include "soundmodules/kavodsound.h"
#include "soundmodules/kavodsoundinstance.h"
#include "sound/sound_fixture.h"

namespace pt = kavo_platform::test;
using namespace kavo;
using kavo_test::error_of;
using kavo_test::Stereo;

namespace {

const uint32_t TONE_FRAMES = 4410;
const int CHANNELS = 32;

// The sound "Tone" (4410 frames of a 44,100 Hz mono tone) loaded, and the window open.
class Channels : public kavo_test::Sound_Fixture {
protected:
    void SetUp() override
    {
        Sound_Fixture::SetUp();
        add_tone();
        initialise_group();
        load_group();
        open_window();
    }

    // The decoded samples of the sound's own buffer.
    std::vector<int16_t> tone_samples()
    {
        IDirectSoundBuffer* buffer = sound("Tone")->get_sound_buffer();
        void* data = nullptr;
        DWORD bytes = 0;
        EXPECT_EQ(buffer->Lock(0, sound("Tone")->get_size(), &data, &bytes, nullptr, nullptr, 0), DS_OK);
        const int16_t* samples = static_cast<const int16_t*>(data);
        std::vector<int16_t> copy(samples, samples + bytes / 2);
        buffer->Unlock(data, bytes, nullptr, 0);
        return copy;
    }

    // Every slot filled with a new, silent instance.
    std::vector<DSound_Instance*> fill_channels()
    {
        std::vector<DSound_Instance*> all;
        for (int i = 0; i < CHANNELS; ++i)
            all.push_back(channel("Tone"));
        return all;
    }

    LONG volume_of(DSound_Instance* instance)
    {
        LONG volume = 1;
        EXPECT_EQ(instance->get_sound_buffer()->GetVolume(&volume), DS_OK);
        return volume;
    }

    LONG pan_of(DSound_Instance* instance)
    {
        LONG pan = 1;
        EXPECT_EQ(instance->get_sound_buffer()->GetPan(&pan), DS_OK);
        return pan;
    }
};

TEST_F(Channels, FullVolumeCentredCopyComesOutSampleExactAndStopsAtItsEnd)
{
    const std::vector<int16_t> tone = tone_samples();
    DSound_Instance* copy = channel("Tone");
    copy->play(false, false);
    EXPECT_TRUE(copy->is_playing());
    const Stereo out = pt::audio_render(TONE_FRAMES + 100);
    const std::vector<int16_t> left = kavo_test::side(out, 0);
    EXPECT_EQ(left, kavo_test::side(out, 1));
    EXPECT_EQ(std::vector<int16_t>(left.begin(), left.begin() + TONE_FRAMES), tone);
    EXPECT_EQ(kavo_test::peak(std::vector<int16_t>(left.begin() + TONE_FRAMES, left.end())), 0);
    EXPECT_FALSE(copy->is_playing());
    // Finished without auto-release: the instance keeps its channel.
    EXPECT_FALSE(copy->update());
}

TEST_F(Channels, CopiesOfOneSoundPlayTogetherEachFromItsOwnPosition)
{
    const std::vector<int16_t> tone = tone_samples();
    channel("Tone")->play(false, false);
    pt::audio_render(1000);
    channel("Tone")->play(false, false);
    const std::vector<int16_t> left = kavo_test::side(pt::audio_render(100), 0);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(left[i], std::max(-32768, std::min(32767, tone[1000 + i] + tone[i]))) << i;
}

TEST_F(Channels, ThirtyThirdRequestFindsNoFreeChannelAndCreatesNothing)
{
    fill_channels();
    const int buffers = pt::live_sound_buffer_count();
    EXPECT_EQ(buffers, 1 + CHANNELS);
    EXPECT_EQ(error_of([&] { sounds()->sound_instance("Tone"); }), "no free channel");
    EXPECT_EQ(pt::live_sound_buffer_count(), buffers);
    EXPECT_THROW(sounds()->sound_instance("Nothing"), resource_error);
}

// What happens to the instance in slot 3 before the 33rd request, and whether its slot is reclaimed.
struct Reclaim_Case {
    const char* name;
    void (*act)(DSound_Instance*);
    bool reclaimed;
};

class Channel_Reclaim : public Channels, public ::testing::WithParamInterface<Reclaim_Case> {};

TEST_P(Channel_Reclaim, OnlyReleasedInstancesGiveTheirChannelBack)
{
    std::vector<DSound_Instance*> all = fill_channels();
    GetParam().act(all[3]);
    // Past the end of the tone, within the sweep interval.
    pt::audio_render(TONE_FRAMES + 10);
    if (GetParam().reclaimed) {
        DSound_Instance* fresh = channel("Tone");
        EXPECT_FALSE(fresh->is_playing());
        EXPECT_EQ(pt::live_sound_buffer_count(), 1 + CHANNELS);
    } else {
        EXPECT_EQ(error_of([&] { sounds()->sound_instance("Tone"); }), "no free channel");
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, Channel_Reclaim,
    ::testing::Values(
        Reclaim_Case{"finished_auto_release", [](DSound_Instance* c) { c->play(false, true); }, true},
        Reclaim_Case{"finished_without_auto_release", [](DSound_Instance* c) { c->play(false, false); }, false},
        Reclaim_Case{"looping_auto_release", [](DSound_Instance* c) { c->play(true, true); }, false},
        Reclaim_Case{"stopped_auto_release",
                     [](DSound_Instance* c) {
                         c->play(false, true);
                         c->stop();
                     },
                     false},
        Reclaim_Case{"never_played", [](DSound_Instance*) {}, false},
        Reclaim_Case{"released", [](DSound_Instance* c) { c->release(); }, true},
        Reclaim_Case{"released_then_played",
                     [](DSound_Instance* c) {
                         c->release();
                         c->play(true, false);
                     },
                     true}),
    [](const ::testing::TestParamInfo<Reclaim_Case>& info) { return std::string(info.param.name); });

TEST_F(Channels, AutoReleaseAnswersTrueOnlyOnceTheCopyHasEnded)
{
    DSound_Instance* copy = channel("Tone");
    copy->play(false, true);
    pt::audio_render(TONE_FRAMES / 2);
    EXPECT_FALSE(copy->update());
    pt::audio_render(TONE_FRAMES);
    EXPECT_TRUE(copy->update());
    EXPECT_TRUE(copy->update());
}

// Released instances are deleted by the request that reaches their slot, or all at once by a sweep,
// which runs when the last one is more than 1000 ms of tick count old.
TEST_F(Channels, SweepDeletesEveryReleasedInstanceAtMostOncePerSecond)
{
    pt::use_manual_clock(5000);
    std::vector<DSound_Instance*> all;
    for (int i = 0; i < 10; ++i)
        all.push_back(channel("Tone"));
    all[5]->release();
    all[9]->release();
    pt::advance_ms(1000);
    channel("Tone");
    // Slot 5 was reused; slot 9 waits.
    EXPECT_EQ(pt::live_sound_buffer_count(), 1 + 10);

    all[2]->release();
    pt::advance_ms(1);
    channel("Tone");
    // The sweep deleted slots 2 and 9; the request took slot 2.
    EXPECT_EQ(pt::live_sound_buffer_count(), 1 + 9);
}

TEST_F(Channels, SweepIntervalSurvivesTheTickCountWrapping)
{
    pt::use_manual_clock(0xFFFFFF00u);
    std::vector<DSound_Instance*> all = {channel("Tone"), channel("Tone"), channel("Tone")};
    all[0]->release();
    all[2]->release();
    // 768 ms across the wrap: no sweep, so slot 2 waits.
    pt::advance_ms(0x300);
    channel("Tone");
    EXPECT_EQ(pt::live_sound_buffer_count(), 1 + 3);
    all[1]->release();
    pt::advance_ms(0x200);
    channel("Tone");
    EXPECT_EQ(pt::live_sound_buffer_count(), 1 + 2);
}

TEST_F(Channels, FirstRequestSweepsUnlessTheSystemIsUpForASecondAtMost)
{
    pt::use_manual_clock(500);
    std::vector<DSound_Instance*> all = {channel("Tone"), channel("Tone"), channel("Tone")};
    all[1]->release();
    all[2]->release();
    pt::advance_ms(501);
    // 1001 ms since the start value 0: a sweep.
    channel("Tone");
    EXPECT_EQ(pt::live_sound_buffer_count(), 1 + 2);
}

TEST_F(Channels, ReleaseChannelsDeletesEveryInstancePlayingOrNot)
{
    channel("Tone")->play(true, false);
    channel("Tone");
    sounds()->release_channels();
    EXPECT_EQ(pt::live_sound_buffer_count(), 1);
    EXPECT_EQ(pt::playing_voice_count(), 0);
    EXPECT_EQ(kavo_test::peak(pt::audio_render(100)), 0);
    fill_channels();
}

// Manager, sound and instance volumes multiply; their pans add. The manager's volume reaches live
// channels at once; its pan and the sound's values only when a channel applies its own again.
struct Mix_Case {
    const char* name;
    double manager_volume, sound_volume, instance_volume;
    int manager_pan, sound_pan, instance_pan;
    LONG volume, pan;
};

class Channel_Mix : public Channels, public ::testing::WithParamInterface<Mix_Case> {};

TEST_P(Channel_Mix, VolumesMultiplyAndPansAdd)
{
    const Mix_Case& c = GetParam();
    sounds()->set_volume(c.manager_volume);
    sounds()->set_pan(c.manager_pan);
    sound("Tone")->set_volume(c.sound_volume);
    sound("Tone")->set_pan(c.sound_pan);
    DSound_Instance* copy = channel("Tone");
    copy->set_volume(c.instance_volume);
    copy->set_pan(c.instance_pan);
    EXPECT_EQ(volume_of(copy), c.volume);
    EXPECT_EQ(pan_of(copy), c.pan);
}

INSTANTIATE_TEST_SUITE_P(Products, Channel_Mix,
                         ::testing::Values(Mix_Case{"full", 1.0, 1.0, 1.0, 0, 0, 0, 0, 0},
                                           Mix_Case{"silent_instance", 1.0, 1.0, 0.0, 0, 0, 0, -10000, 0},
                                           Mix_Case{"halves", 0.5, 1.0, 1.0, 100, -50, 25, -605, 75},
                                           Mix_Case{"tenth", 0.5, 0.5, 0.4, -3000, -2000, 1000, -1682, -4000},
                                           Mix_Case{"right", 1.0, 0.05, 1.0, 2500, 2500, 5000, -1956, 10000}),
                         [](const ::testing::TestParamInfo<Mix_Case>& info) { return std::string(info.param.name); });

struct Pan_Case {
    const char* name;
    int manager_pan, sound_pan, instance_pan;
    LONG pan;
};

class Channel_Pan_Range : public Channels, public ::testing::WithParamInterface<Pan_Case> {};

// The three pans add without wrapping round, and a sum past the buffer's range is held at its end.
TEST_P(Channel_Pan_Range, SumsPastTheRangeAreHeldAtItsEnds)
{
    const Pan_Case& c = GetParam();
    sounds()->set_pan(c.manager_pan);
    sound("Tone")->set_pan(c.sound_pan);
    DSound_Instance* copy = channel("Tone");
    copy->set_pan(c.instance_pan);
    EXPECT_EQ(pan_of(copy), c.pan);
}

INSTANTIATE_TEST_SUITE_P(Sums, Channel_Pan_Range,
                         ::testing::Values(Pan_Case{"at_the_right_end", 5000, 3000, 2000, 10000},
                                           Pan_Case{"past_the_right_end", 4000, 4000, 4000, 10000},
                                           Pan_Case{"instance_past_int_max", 0, 1, INT_MAX, 10000},
                                           Pan_Case{"sound_past_int_min", 0, INT_MIN, -1, -10000},
                                           Pan_Case{"manager_past_int_min", INT_MIN, 0, -1, -10000}),
                         [](const ::testing::TestParamInfo<Pan_Case>& info) { return std::string(info.param.name); });

TEST_F(Channels, ManagerVolumeReachesLiveChannelsItsPanAndTheSoundsOnlyNewOnes)
{
    DSound_Instance* live = channel("Tone");
    sounds()->set_volume(0.5);
    EXPECT_EQ(volume_of(live), -605);
    sounds()->set_pan(100);
    sound("Tone")->set_volume(0.2);
    sound("Tone")->set_pan(-300);
    EXPECT_EQ(pan_of(live), 0);
    EXPECT_EQ(volume_of(live), -605);
    sounds()->set_config_options("Value", "0.1");
    EXPECT_EQ(sounds()->get_volume(), double(0.1f));
    EXPECT_EQ(volume_of(live), -605);

    DSound_Instance* fresh = channel("Tone");
    EXPECT_EQ(pan_of(fresh), -200);
    EXPECT_EQ(volume_of(fresh), sounds()->volume_to_db(double(0.1f) * 0.2));
    live->set_pan(0);
    EXPECT_EQ(pan_of(live), -200);
}

// Volume in hundredths of a decibel (amplitude 10^(cB / 2000)); a positive pan lowers the left side by
// pan / 100 dB.
TEST_F(Channels, VolumeAndPanShapeTheSamples)
{
    const std::vector<int16_t> tone = tone_samples();
    sounds()->set_volume(0.5);
    DSound_Instance* copy = channel("Tone");
    copy->set_pan(1000);
    copy->play(false, false);
    const Stereo out = pt::audio_render(TONE_FRAMES);
    const double right_gain = std::pow(10.0, -605 / 2000.0);
    const double left_gain = right_gain * std::pow(10.0, -1000 / 2000.0);
    for (uint32_t i = 0; i < TONE_FRAMES; ++i) {
        ASSERT_NEAR(out[2 * i], tone[i] * left_gain, 1.0) << i;
        ASSERT_NEAR(out[2 * i + 1], tone[i] * right_gain, 1.0) << i;
    }
}

TEST_F(Channels, PlayFailuresAndMissingBuffersAreSoundErrors)
{
    DSound_Instance* copy = channel("Tone");
    ASSERT_TRUE(pt::fail_next("Play", DSERR_INVALIDCALL));
    EXPECT_EQ(error_of([&] { copy->play(false, true); }), "sound buffer play is failure");

    ASSERT_TRUE(pt::fail_next("DuplicateSoundBuffer", DSERR_OUTOFMEMORY));
    EXPECT_EQ(error_of([&] { sounds()->sound_instance("Tone"); }), "DuplicateSoundBuffer is failed");
    sound("Tone")->unload();
    EXPECT_EQ(error_of([&] { sounds()->sound_instance("Tone"); }), "DuplicateSoundBuffer is failed");
    // No failed construction took a slot.
    sound("Tone")->load();
    for (int i = 1; i < CHANNELS; ++i)
        channel("Tone");
}

// A level change unloads, destroys or re-creates the sound under a channel that is still playing: the
// channel is silenced at once and stays behind as an inert object, no later call on it or on the
// manager reaches the sound, and its play counts as ended, so an auto-release channel is released.
struct Level_Change {
    const char* name;
    void (*act)(kavo::Resource_Group_Manager* groups, const char* group);
};

struct Orphan_Call {
    const char* name;
    void (*act)(Sound_Manager* manager, DSound_Instance* orphan);
};

class Orphaned_Channel : public Channels,
                         public ::testing::WithParamInterface<std::tuple<Level_Change, Orphan_Call>> {};

TEST_P(Orphaned_Channel, IsSilencedAndLaterCallsDoNothing)
{
    const Orphan_Call& call = std::get<1>(GetParam());
    DSound_Instance* orphan = channel("Tone");
    orphan->play(true, true);
    std::get<0>(GetParam()).act(kavo::Resource_Group_Manager::singleton(), GROUP);
    EXPECT_EQ(pt::playing_voice_count(), 0);
    EXPECT_EQ(pt::live_sound_buffer_count(), 0);
    EXPECT_EQ(error_of([&] { call.act(root->sound_manager(), orphan); }), "");
    EXPECT_FALSE(orphan->is_playing());
    EXPECT_TRUE(orphan->update());
    EXPECT_EQ(kavo_test::peak(pt::audio_render(100)), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, Orphaned_Channel,
    ::testing::Combine(
        ::testing::Values(Level_Change{"unloaded", [](kavo::Resource_Group_Manager* g,
                                                      const char* group) { g->unload_resource_group(group); }},
                          Level_Change{"destroyed", [](kavo::Resource_Group_Manager* g,
                                                       const char* group) { g->destroy_resource_group(group); }},
                          Level_Change{"reinitialised",
                                       [](kavo::Resource_Group_Manager* g, const char* group) {
                                           g->initialise_resource_group(group);
                                       }}),
        ::testing::Values(Orphan_Call{"manager_volume", [](Sound_Manager* m, DSound_Instance*) { m->set_volume(0.5); }},
                          Orphan_Call{"volume", [](Sound_Manager*, DSound_Instance* c) { c->set_volume(0.5); }},
                          Orphan_Call{"pan", [](Sound_Manager*, DSound_Instance* c) { c->set_pan(100); }},
                          Orphan_Call{"play", [](Sound_Manager*, DSound_Instance* c) { c->play(false, true); }})),
    [](const ::testing::TestParamInfo<std::tuple<Level_Change, Orphan_Call>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// An unloaded sound's channels give their slots back as finished plays do: an auto-release one at the
// next search, any other once the host releases it.
TEST_F(Channels, UnloadingASoundEndsThePlaysOfItsChannels)
{
    std::vector<DSound_Instance*> all = fill_channels();
    all[3]->play(false, true);
    all[4]->play(true, false);
    sound("Tone")->unload();
    sound("Tone")->load();
    channel("Tone");
    EXPECT_EQ(error_of([&] { sounds()->sound_instance("Tone"); }), "no free channel");
    all[4]->release();
    channel("Tone")->play(false, false);
    EXPECT_EQ(pt::live_sound_buffer_count(), 1 + 2);
    EXPECT_EQ(pt::playing_voice_count(), 1);
}

TEST_F(Channels, DestroyingTheRootSilencesAndFreesEveryChannel)
{
    channel("Tone")->play(true, false);
    channel("Tone")->play(false, true);
    // The manager unloads its sounds when it goes but deletes none.
    DSound* tone = sound("Tone");
    delete root;
    root = nullptr;
    EXPECT_EQ(pt::playing_voice_count(), 0);
    EXPECT_EQ(pt::live_sound_buffer_count(), 0);
    EXPECT_EQ(pt::live_direct_sound_count(), 0);
    EXPECT_EQ(kavo_test::peak(pt::audio_render(100)), 0);
    delete tone;
}

// A channel requested before the window sets no cooperative level, so it cannot play; the first
// request with the window sets the level on it, once.
class Channels_Before_Window : public kavo_test::Sound_Fixture {};

TEST_F(Channels_Before_Window, FirstRequestWithTheWindowSetsTheCooperativeLevelOnce)
{
    add_tone();
    initialise_group();
    load_group();
    IDirectSound* device = sounds()->get_direct_sound();
    DSound_Instance* early = channel("Tone");
    EXPECT_EQ(pt::cooperative_level(device).calls, 0);
    EXPECT_EQ(error_of([&] { early->play(false, false); }), "sound buffer play is failure");

    open_window();
    channel("Tone");
    channel("Tone");
    const pt::Cooperative_Level level = pt::cooperative_level(device);
    EXPECT_EQ(level.calls, 1);
    EXPECT_EQ(level.hwnd, hwnd());
    EXPECT_EQ(level.level, DWORD(DSSCL_NORMAL));
    early->play(false, false);
    EXPECT_TRUE(early->is_playing());
}

}
