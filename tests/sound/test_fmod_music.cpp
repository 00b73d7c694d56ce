/*
 * Tests FMOD-backed music tracks and their manager against the test platform's FMOD layer. It
 * checks playback rendered to samples, the exact FMOD call order taken from a call log, fades
 * stepped by the manager's update, master volume, options, module numbering while descriptions are
 * read, and teardown. Music_Test loads one stereo track and turns the call log on only after
 * loading; calls() drains the log, and tests also call it just to discard earlier calls. Device
 * volumes run from 0 to 255, and every expected value below is volume × 255 truncated.
 */
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include <kavo/kavoerror.h>
#include <kavo/kavofmodmusicmanager.h>
#include <kavo/kavoresourcegroupmanager.h>

#include "soundmodules/kavofmodmusic.h"
#include "soundmodules/kavofmodmusicxmlhandler.h"
#include "sound/sound_fixture.h"

namespace pt = kavo_platform::test;
using namespace kavo;
using kavo_test::error_of;
using kavo_test::Stereo;

namespace {

// Frames per channel; at 44,100 Hz this makes the track exactly 100 ms long.
const uint32_t TUNE_FRAMES = 4410;

// A copy would free the sample its original still plays, or delete the track it built twice.
static_assert(!std::is_copy_constructible<Fmod_Music>::value && !std::is_copy_assignable<Fmod_Music>::value &&
                  !std::is_copy_constructible<Fmod_Music_Xml_Handler>::value &&
                  !std::is_copy_assignable<Fmod_Music_Xml_Handler>::value,
              "tracks and their handler are not copyable");

// The track "Tune" (a 44,100 Hz stereo WAV of 4410 frames) loaded, and the FMOD call log on.
class Music_Test : public kavo_test::Sound_Fixture {
protected:
    void SetUp() override
    {
        Sound_Fixture::SetUp();
        // Twice the frame count because stereo samples are interleaved; the peak checks compare
        // against the amplitude 12000.
        tune = kavo_test::sine(TUNE_FRAMES * 2, 12000, 90);
        write_file("tune.wav", kavo_test::wav_file(tune, 2, 44100));
        write_music("tune.music", "Tune", "tune.wav");
        initialise_group();
        load_group();
        // Turned on after loading, so the setup's own FMOD calls are not logged.
        pt::fmod_log_enable(true);
    }

    void TearDown() override
    {
        // Turned off before the base tears the root down, so teardown calls are not logged.
        pt::fmod_log_enable(false);
        Sound_Fixture::TearDown();
    }

    Fmod_Music* tune_track() const { return track("Tune"); }
    // The FMOD channel the track plays on; FSOUND_GetVolume reads the test layer's state for that
    // channel.
    int module() const { return tune_track()->get_music_module(); }
    int device_volume() const { return FSOUND_GetVolume(module()); }

    // The log since the last call, then cleared.
    std::vector<std::string> calls()
    {
        std::vector<std::string> log = pt::fmod_call_log();
        pt::clear_fmod_call_log();
        return log;
    }

    // Formats an entry as the log records it, e.g. "FSOUND_SetVolume(3, 255)" for module 3.
    std::string call(const std::string& name, int argument) const
    {
        return name + "(" + std::to_string(module()) + ", " + std::to_string(argument) + ")";
    }

    std::vector<int16_t> tune;
};

TEST_F(Music_Test, FullVolumeTrackComesOutSampleExactAndEnds)
{
    tune_track()->play_music(0, false);
    EXPECT_TRUE(tune_track()->is_playing());
    const Stereo out = pt::audio_render(TUNE_FRAMES + 50);
    // At full volume the first tune.size() output samples equal the input exactly, and the 50
    // frames after it are silent.
    EXPECT_EQ(Stereo(out.begin(), out.begin() + tune.size()), tune);
    EXPECT_EQ(kavo_test::peak(Stereo(out.begin() + tune.size(), out.end())), 0);
    EXPECT_FALSE(tune_track()->is_playing());
}

TEST_F(Music_Test, PlayPauseResumeAndStop)
{
    tune_track()->play_music(0, true);
    // Play issues the start, then volume 255, then the loop mode, in that order.
    EXPECT_EQ(calls(), (std::vector<std::string>{call("FSOUND_PlaySound", module()), call("FSOUND_SetVolume", 255),
                                                 call("FSOUND_SetLoopMode", FSOUND_LOOP_NORMAL)}));
    // After three lengths of output the looping track still plays.
    pt::audio_render(TUNE_FRAMES * 3);
    EXPECT_TRUE(tune_track()->is_playing());

    tune_track()->pause_music();
    // While paused, the position does not move and the track still counts as playing.
    const unsigned position = FSOUND_GetCurrentPosition(module());
    EXPECT_EQ(kavo_test::peak(pt::audio_render(200)), 0);
    EXPECT_EQ(FSOUND_GetCurrentPosition(module()), position);
    EXPECT_TRUE(tune_track()->is_playing());

    tune_track()->resume_music();
    EXPECT_GT(kavo_test::peak(pt::audio_render(200)), 10000);
    tune_track()->stop_music();
    EXPECT_FALSE(tune_track()->is_playing());
    EXPECT_EQ(kavo_test::peak(pt::audio_render(200)), 0);
}

TEST_F(Music_Test, PlayStartsFromFullVolumeAndEndsAFade)
{
    tune_track()->play_music(0, false);
    // 0.3 × 255 = 76.5, which truncates to 76.
    tune_track()->set_volume(0.3);
    EXPECT_EQ(device_volume(), 76);
    tune_track()->fade_out(true, 0.1);
    // Playing again resets the volume to 1.0 and drops the pending fade, so the next update makes
    // no call.
    tune_track()->play_music(0, false);
    EXPECT_EQ(tune_track()->get_volume(), 1.0);
    EXPECT_EQ(device_volume(), 255);
    calls();
    music()->update();
    EXPECT_TRUE(calls().empty());
}

// Device volumes after each update; a fade ends on the step that passes its bound.
TEST_F(Music_Test, FadeOutWithStopStepsDownAndStopsOnTheStepPastSilence)
{
    tune_track()->play_music(0, true);
    tune_track()->fade_out(true, 0.25);
    // The volume falls from 1.0 by 0.25 per update: 0.75 gives 191, 0.5 gives 127, 0.25 gives 63
    // and 0 gives 0. The fifth update steps below zero, stops the track and stays at 0.
    const int expected[] = {191, 127, 63, 0, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(tune_track()->is_playing()) << i;
        music()->update();
        EXPECT_EQ(device_volume(), expected[i]) << i;
    }
    EXPECT_FALSE(tune_track()->is_playing());
    calls();
    music()->update();
    // Once the fade has ended, update issues no further FMOD calls.
    EXPECT_TRUE(calls().empty());
}

TEST_F(Music_Test, FadeOutWithoutStopThenFadeInRaisesItBack)
{
    tune_track()->play_music(0, true);
    tune_track()->fade_out(false, 0.5);
    music()->update();
    // 0.5 × 255 = 127.5, which truncates to 127.
    EXPECT_EQ(device_volume(), 127);
    // Half the amplitude reaches the output.
    EXPECT_NEAR(kavo_test::peak(pt::audio_render(200)), 12000 * 127 / 255, 50);
    music()->update();
    EXPECT_EQ(device_volume(), 0);
    // Without the stop flag the track keeps playing at volume 0.
    EXPECT_TRUE(tune_track()->is_playing());

    tune_track()->fade_in(0, 0.5, true);
    // The volume rises from 0 by 0.5 per update: 127, then 255. The third update steps past full
    // and ends the fade, with the volume still at 255.
    const int expected[] = {127, 255, 255};
    for (int volume : expected) {
        music()->update();
        EXPECT_EQ(device_volume(), volume);
    }
    EXPECT_EQ(tune_track()->get_volume(), 1.0);
    calls();
    music()->update();
    EXPECT_TRUE(calls().empty());
}

TEST_F(Music_Test, FadeInOnAFullTrackEndsAtTheNextUpdate)
{
    tune_track()->play_music(0, true);
    // The track is already at 1.0, so the first update steps past full and the fade ends there.
    tune_track()->fade_in(0, 0.1, true);
    music()->update();
    EXPECT_EQ(tune_track()->get_volume(), 1.0);
    calls();
    music()->update();
    EXPECT_TRUE(calls().empty());
}

// Starting a channel resets it to the sample's defaults, so a stopped track is started before its
// volume and loop mode are set: the fade rises from the track's volume and loops as asked.
TEST_F(Music_Test, FadeInStartsAStoppedTrackWithItsVolumeAndLoop)
{
    tune_track()->set_volume(0.2);
    calls();
    tune_track()->fade_in(0, 0.5, true);
    // fade_in first asks whether the channel is playing; it is stopped here, so fade_in starts it.
    const std::string playing_test = "FSOUND_IsPlaying(" + std::to_string(module()) + ")";
    EXPECT_EQ(calls(), (std::vector<std::string>{playing_test, call("FSOUND_PlaySound", module()),
                                                 call("FSOUND_SetVolume", 51),
                                                 call("FSOUND_SetLoopMode", FSOUND_LOOP_NORMAL)}));
    // 0.2 × 255 = 51. Adding 0.5 gives 0.7, which is 178; the next step passes 1.0 and is held at
    // 255.
    EXPECT_EQ(FSOUND_GetLoopMode(module()), FSOUND_LOOP_NORMAL);
    EXPECT_TRUE(tune_track()->is_playing());
    music()->update();
    EXPECT_EQ(device_volume(), 178);
    music()->update();
    EXPECT_EQ(device_volume(), 255);
    // fade_in's third argument asked for looping, so the track still plays after twice its length.
    pt::audio_render(TUNE_FRAMES * 2);
    EXPECT_TRUE(tune_track()->is_playing());
}

TEST_F(Music_Test, TrackThatIsNotLoadedThrowsOnPlayAndIgnoresTheRest)
{
    // Once the track is unloaded, only play and fade_in throw; every other call returns without
    // reaching FMOD, as the empty log confirms.
    tune_track()->unload();
    calls();
    EXPECT_EQ(error_of([&] { tune_track()->play_music(0, false); }), "Tune music not load yet.");
    EXPECT_EQ(error_of([&] { tune_track()->fade_in(0, 0.5, false); }), "Tune music not load yet.");
    EXPECT_THROW(tune_track()->play_music(0, false), sound_error);
    tune_track()->stop_music();
    tune_track()->pause_music();
    tune_track()->resume_music();
    tune_track()->set_volume(0.5);
    tune_track()->fade_out(true, 0.1);
    music()->update();
    EXPECT_FALSE(tune_track()->is_playing());
    EXPECT_EQ(tune_track()->get_volume(), 0.4);
    EXPECT_TRUE(calls().empty());
}

TEST_F(Music_Test, MasterVolumeScalesLoadedTracksAtOnce)
{
    write_file("quiet.wav", kavo_test::wav_file(tune, 2, 44100));
    write_music("quiet.music", "Quiet", "quiet.wav");
    write_music("later.music", "Later", "quiet.wav");
    // Destroying and re-initialising the group registers the new description files. The tune is
    // then reloaded, and "Later" is left unloaded.
    Resource_Group_Manager::singleton()->destroy_resource_group(GROUP);
    Resource_Group_Manager::singleton()->initialise_resource_group(GROUP);
    tune_track()->load();
    track("Quiet")->load();
    tune_track()->play_music(0, true);
    track("Quiet")->play_music(0, true);
    track("Quiet")->set_volume(0.5);
    calls();

    // The master applies to loaded tracks at once: the tune gives 1.0 × 0.5 → 127 and Quiet gives
    // 0.5 × 0.5 = 0.25 → 63.
    music()->set_master_volume(0.5);
    EXPECT_EQ(music()->get_master_volume(), 0.5);
    EXPECT_EQ(FSOUND_GetVolume(module()), 127);
    EXPECT_EQ(FSOUND_GetVolume(track("Quiet")->get_music_module()), 63);
    // The unloaded track gets no call.
    EXPECT_EQ(calls().size(), 2u);
    track("Later")->load();
    // A track loaded later picks up the master when it plays: 1.0 × 0.5 → 127.
    track("Later")->play_music(0, false);
    EXPECT_EQ(FSOUND_GetVolume(track("Later")->get_music_module()), 127);
}

TEST_F(Music_Test, StopAllStopsEveryLoadedTrack)
{
    // "Idle" is registered but never loaded, so only the tune receives a stop call.
    write_music("idle.music", "Idle", "tune.wav");
    Resource_Group_Manager::singleton()->destroy_resource_group(GROUP);
    Resource_Group_Manager::singleton()->initialise_resource_group(GROUP);
    tune_track()->load();
    tune_track()->play_music(0, true);
    calls();
    music()->stop_all_music();
    EXPECT_EQ(calls(), std::vector<std::string>{"FSOUND_StopSound(" + std::to_string(module()) + ")"});
    EXPECT_FALSE(tune_track()->is_playing());
}

TEST_F(Music_Test, OptionsValueSetsTheMasterWithoutApplyingIt)
{
    tune_track()->play_music(0, true);
    Config_Option_Map& options = music()->config_options();
    EXPECT_EQ(options["Value"].value, "1.0");
    EXPECT_EQ(options["Enable"].value, "true");
    // The Value option changes the master without touching the playing channel. The next
    // set_volume applies 1.0 × 0.5, which gives 127.
    music()->set_config_options("Value", "0.5");
    EXPECT_EQ(music()->get_master_volume(), 0.5);
    EXPECT_EQ(device_volume(), 255);
    tune_track()->set_volume(1.0);
    EXPECT_EQ(device_volume(), 127);
    music()->set_config_options("Enable", "false");
    EXPECT_EQ(options["Enable"].value, "false");
    EXPECT_EQ(error_of([&] { music()->set_config_options("Loud", "1"); }), "set_config_option -- name not exsit");
    EXPECT_THROW(music()->set_config_options("Loud", "1"), render_error);
    EXPECT_EQ(options.size(), 2u);
}

TEST_F(Music_Test, MaximumStaysAtTheFullDeviceVolume)
{
    // The maximum stays at 255 whatever value is passed.
    music()->set_max_volume(100);
    EXPECT_EQ(music()->get_max_volume(), 255);
}

TEST_F(Music_Test, UnknownTrackIsAResourceError)
{
    EXPECT_EQ(error_of([&] { music()->get_music("Nothing"); }), "Nothing resoucre is not exsit.");
    EXPECT_THROW(music()->get_music("Nothing"), resource_error);
}

TEST_F(Music_Test, OggVorbisTrackPlays)
{
    copy_data_file("tone_stereo.ogg");
    write_music("ogg.music", "Ogg", "tone_stereo.ogg");
    // A malformed WAV file: its load fails with the file name in the message and leaves the track
    // unloaded.
    write_file("bad.wav", std::string("RIFF\x10\0\0\0WAVEjunk", 16));
    write_music("bad.music", "Bad", "bad.wav");
    Resource_Group_Manager::singleton()->destroy_resource_group(GROUP);
    Resource_Group_Manager::singleton()->initialise_resource_group(GROUP);
    track("Ogg")->load();
    track("Ogg")->play_music(0, false);
    // A peak above 8000 shows the Ogg data was decoded and mixed.
    EXPECT_GT(kavo_test::peak(pt::audio_render(2000)), 8000);

    EXPECT_EQ(error_of([&] { track("Bad")->load(); }), "bad.wav music load failed");
    EXPECT_FALSE(track("Bad")->is_loaded());
}

TEST_F(Music_Test, DestroyingTheRootStopsEveryTrack)
{
    tune_track()->play_music(0, true);
    // The manager unloads its tracks when it goes but deletes none.
    Fmod_Music* tune_left = tune_track();
    delete root;
    // Cleared so the fixture's teardown does not delete the root a second time.
    root = nullptr;
    EXPECT_EQ(pt::playing_voice_count(), 0);
    EXPECT_EQ(kavo_test::peak(pt::audio_render(100)), 0);
    delete tune_left;
}

// Where no audio device opens the track plays into nothing on game time: played once it ends after its
// length; looping, it plays on past it while a fade in raises it over game frames, and a fade out stops it.
TEST_F(Music_Test, OnTheSilentFallbackATrackEndsAndFadesOnGameTime)
{
    const uint32_t frame_ms = 16;
    // From here on, playback is timed by the platform clock that advance_ms moves.
    use_the_fallback();
    tune_track()->play_music(0, false);
    // The track lasts 100 ms, so it is still playing at 99 ms and has ended at 100 ms.
    pt::advance_ms(99);
    EXPECT_TRUE(tune_track()->is_playing());
    pt::advance_ms(1);
    EXPECT_FALSE(tune_track()->is_playing());

    // Starting from zero, each 16 ms frame's update must raise the volume strictly, reaching 255
    // after 11 frames.
    tune_track()->set_volume(0);
    tune_track()->fade_in(0, 0.1, true);
    int volume = 0;
    for (int frame = 1; frame <= 11; ++frame) {
        pt::advance_ms(frame_ms);
        music()->update();
        EXPECT_TRUE(tune_track()->is_playing()) << frame;
        EXPECT_GT(device_volume(), volume) << frame;
        volume = device_volume();
    }
    EXPECT_EQ(volume, 255);
    // Fading out by 0.5 from full stops the track within three frames.
    tune_track()->fade_out(true, 0.5);
    for (int frame = 1; frame <= 3; ++frame) {
        EXPECT_TRUE(tune_track()->is_playing()) << frame;
        pt::advance_ms(frame_ms);
        music()->update();
    }
    EXPECT_FALSE(tune_track()->is_playing());
}

// Module numbers come from one counter of the process that every "Music" element read moves on.
class Music_Modules : public kavo_test::Sound_Fixture {
protected:
    int module_of(const std::string& name) const { return track(name)->get_music_module(); }
};

TEST_F(Music_Modules, EveryMusicElementReadTakesTheNextModule)
{
    write_music("a.music", "A", "a.wav");
    // "Lost" sits directly under Tracks and uses up first+1 but is never registered; "B", inside
    // Group, takes first+2.
    write_file("b.music", "<Tracks><Music Name=\"Lost\"/><Group><Music Name=\"B\"/></Group></Tracks>");
    // A Music element with no attributes takes first+3 and is registered under the empty name.
    write_file("c.music", "<Music/>");
    initialise_group();
    const int first = module_of("A");
    EXPECT_EQ(module_of("B"), first + 2);
    EXPECT_EQ(module_of(""), first + 3);
    EXPECT_EQ(error_of([&] { music()->get_music("Lost"); }), "Lost resoucre is not exsit.");
    // The nameless element has no file name, so its load fails on that.
    EXPECT_EQ(error_of([&] { track("")->load(); }), "File name supplied for data loading must be valid");

    // Reading the same files again keeps counting: A gets first+4, Lost uses first+5 and B gets
    // first+6.
    Resource_Group_Manager::singleton()->destroy_resource_group(GROUP);
    Resource_Group_Manager::singleton()->initialise_resource_group(GROUP);
    EXPECT_EQ(module_of("A"), first + 4);
    EXPECT_EQ(module_of("B"), first + 6);
}

TEST_F(Music_Modules, TrackPastTheLastChannelIsSilentAndFailsQuietly)
{
    std::string many = "<Tracks>";
    // Forty elements share one name. The one left under "Late" has a module at or beyond 32, the
    // channel count FMOD was started with.
    for (int i = 0; i < 40; ++i)
        many += "<Music Name=\"Late\" Musicfile=\"late.wav\"/>";
    write_file("many.music", many + "</Tracks>");
    write_file("late.wav", kavo_test::wav_file(kavo_test::sine(1000, 10000, 50), 1, 44100));
    initialise_group();
    load_group();
    Fmod_Music* late = track("Late");
    ASSERT_GE(late->get_music_module(), 32);
    late->play_music(0, true);
    late->fade_in(0, 0.5, true);
    music()->update();
    // Play and fade on that channel fail without an exception, and nothing reaches the output.
    EXPECT_FALSE(late->is_playing());
    EXPECT_EQ(kavo_test::peak(pt::audio_render(500)), 0);
}

TEST_F(Music_Modules, DescriptionWithoutMusicElementCreatesNothing)
{
    write_file("none.music", "<Tracks/>");
    // A description with no Music element makes group initialisation throw, naming both the file
    // and the group.
    EXPECT_EQ(error_of([&] { initialise_group(); }),
              std::string("none.music ") + GROUP + " create_resource_impl is file failed. ");
}

TEST(Music_Without_Root, LoadingThrowsSoundError)
{
    // Built with no root, so load throws sound_error.
    Fmod_Music orphan("Orphan", "orphan.wav", "", 0, nullptr);
    EXPECT_THROW(orphan.load(), sound_error);
    EXPECT_EQ(error_of([&] { orphan.load(); }), "root object has not been created!");
}

// Re-initialising the group replaces the track under its name: the old one is unloaded and retired, so
// nothing is left playing out of the manager's reach.
TEST_F(Music_Test, ATrackReplacedByReinitialisingItsGroupStopsPlaying)
{
    Fmod_Music* old = tune_track();
    old->play_music(0, true);
    // Re-initialising without destroying the group first.
    kavo::Resource_Group_Manager::singleton()->initialise_resource_group(GROUP);
    EXPECT_NE(tune_track(), old);
    EXPECT_FALSE(old->is_loaded());
    EXPECT_FALSE(old->is_playing());
    EXPECT_EQ(kavo_test::peak(pt::audio_render(100)), 0);
}

}
