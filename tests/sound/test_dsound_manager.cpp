/*
 * Tests the DirectSound sound manager the way a host reaches it through the root. It covers
 * creation of both managers and the FMOD start-up arguments, group loading, the two config
 * options, the volume-to-decibel mapping, pan, and master volume through the test platform's
 * wave-out mixer. Each test gets a fresh root from Sound_Fixture, and the pt helpers set and
 * inspect the platform's device and mixer state. Parameterised suites push edge inputs through one
 * assertion each: zero, negative, NaN, infinity and values above full.
 */
#include <limits>
#include <string>

#include <gtest/gtest.h>

// The exported module classes as a host reaches them.
#include <kavo/kavo.h>

#include "sound/sound_fixture.h"

namespace pt = kavo_platform::test;
using namespace kavo;
using kavo_test::error_of;

namespace {

class Sound_Manager_Test : public kavo_test::Sound_Fixture {};

TEST_F(Sound_Manager_Test, RootMakesBothManagersAndTheDeviceAndInitialisesFmod)
{
    EXPECT_NE(dynamic_cast<DSound_Manager*>(root->sound_manager()), nullptr);
    EXPECT_NE(dynamic_cast<Fmod_Music_Manager*>(root->music_manager()), nullptr);
    EXPECT_NE(sounds()->get_direct_sound(), nullptr);
    // The device the manager holds is the one the test platform created most recently.
    EXPECT_EQ(sounds()->get_direct_sound(), pt::last_direct_sound());
    const pt::Fmod_Init_Args init = pt::fmod_init_args();
    // FMOD starts at 44,100 Hz with 32 channels and no flags.
    EXPECT_EQ(init.mix_rate, 44100);
    EXPECT_EQ(init.max_channels, 32);
    EXPECT_EQ(init.flags, 0u);
}

TEST_F(Sound_Manager_Test, GroupFilesReachBothManagersThroughTheGroupManager)
{
    add_tone();
    write_file("tune.wav", kavo_test::wav_file(kavo_test::sine(441, 1000, 100), 1, 44100));
    write_music("tune.music", "Tune", "tune.wav");
    // initialise_group registers both description files and load_group loads them; each manager
    // ends up holding only its own kind of resource.
    initialise_group();
    load_group();
    EXPECT_TRUE(sounds()->is_loaded_resource("Tone"));
    EXPECT_TRUE(music()->is_loaded_resource("Tune"));
}

// A host installs the stock provider again after the root's and sets the sound volume by option.
TEST_F(Sound_Manager_Test, AHostReachesTheStockProviderAndTheSoundManagersOptions)
{
    // The root's own provider is deleted first, so replacing it leaves no second provider behind;
    // the tone must still load through the new one.
    delete root->resource_provider();
    root->set_resource_provider(new Default_Resource_Provider);
    add_tone();
    initialise_group();
    load_group();
    EXPECT_TRUE(sounds()->is_loaded_resource("Tone"));

    // Reached through the singleton rather than the fixture helper, as a host would do it.
    DSound_Manager* manager = dynamic_cast<DSound_Manager*>(Root::singleton()->sound_manager());
    ASSERT_NE(manager, nullptr);
    manager->set_config_options("Value", "0.5");
    EXPECT_EQ(manager->config_options()["Value"].value, "0.5");
    EXPECT_EQ(manager->get_volume(), 0.5);
}

// name becomes the test-name suffix, volume is the input, and db is the expected result in
// hundredths of a decibel.
struct Db_Case {
    const char* name;
    double volume;
    int db;
};

class Volume_To_Db : public Sound_Manager_Test, public ::testing::WithParamInterface<Db_Case> {};

TEST_P(Volume_To_Db, HundredthsOfADecibelFromSilenceToFull)
{
    EXPECT_EQ(sounds()->volume_to_db(GetParam().volume), GetParam().db);
}

// Full volume maps to 0. The value 0.0432 is still audible at -2000, while 0.043 already drops to
// the -10000 floor. Zero, negatives, -1/9 and NaN all give the floor, and 2.0 and infinity clamp
// to 0.
INSTANTIATE_TEST_SUITE_P(
    Volumes, Volume_To_Db,
    ::testing::Values(Db_Case{"full", 1.0, 0}, Db_Case{"half", 0.5, -605}, Db_Case{"tenth", 0.1, -1682},
                      Db_Case{"twentieth", 0.05, -1956}, Db_Case{"last_audible", 0.0432, -2000},
                      Db_Case{"first_silent", 0.043, -10000}, Db_Case{"zero", 0.0, -10000},
                      Db_Case{"negative", -1.0, -10000}, Db_Case{"log_of_zero", -1.0 / 9, -10000},
                      Db_Case{"nan", std::numeric_limits<double>::quiet_NaN(), -10000},
                      Db_Case{"above_full", 2.0, 0},
                      Db_Case{"infinite", std::numeric_limits<double>::infinity(), 0}),
    [](const ::testing::TestParamInfo<Db_Case>& info) { return std::string(info.param.name); });

TEST_F(Sound_Manager_Test, OptionsHoldTheirDefaultsAndValueSetsTheVolume)
{
    Config_Option_Map& options = sounds()->config_options();
    // Exactly two options exist, so the indexing below only reads keys that are already present.
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options["Value"].value, "1.0");
    EXPECT_EQ(options["Enable"].value, "true");

    sounds()->set_config_options("Value", "0.25");
    EXPECT_EQ(sounds()->get_volume(), 0.25);
    // A value that does not parse is stored as text but leaves the volume at the last parsed 0.25.
    sounds()->set_config_options("Value", "loud");
    EXPECT_EQ(sounds()->get_volume(), 0.25);
    EXPECT_EQ(options["Value"].value, "loud");
    sounds()->set_config_options("Enable", "false");
    EXPECT_EQ(options["Enable"].value, "false");

    // An unknown name throws render_error with the message spelled as the code spells it, and it
    // adds no entry: the size stays 2.
    EXPECT_EQ(error_of([&] { sounds()->set_config_options("Volume", "1"); }), "set_config_option -- name not exsit");
    EXPECT_THROW(sounds()->set_config_options("Volume", "1"), render_error);
    EXPECT_EQ(options.size(), 2u);
}

TEST_F(Sound_Manager_Test, PanIsStoredAsAnIntAndAnsweredAsADouble)
{
    EXPECT_EQ(sounds()->get_pan(), 0.0);
    // The pan is kept as the integer given, with no range check, and read back widened to double.
    sounds()->set_pan(-300);
    EXPECT_EQ(sounds()->get_pan(), -300.0);
}

struct Master_Set_Case {
    const char* name;
    double volume;
    // The expected wave-out mixer value, from 0 to 65535.
    uint32_t value;
};

class Master_Volume_Set : public Sound_Manager_Test, public ::testing::WithParamInterface<Master_Set_Case> {};

TEST_P(Master_Volume_Set, WritesTheClampedWaveOutValueAndClosesTheMixer)
{
    // The mixer is preset to 1234, so a set that wrote nothing would show.
    pt::set_mixer_value(1234);
    sounds()->set_master_volume(GetParam().volume);
    EXPECT_EQ(pt::mixer_value(), GetParam().value);
    // Each set opens the mixer and closes it again; a count of zero means none was left open.
    EXPECT_EQ(pt::open_mixer_count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, Master_Volume_Set,
    ::testing::Values(Master_Set_Case{"half", 0.5, 32767}, Master_Set_Case{"full", 1.0, 65535},
                      Master_Set_Case{"silent", 0.0, 0}, Master_Set_Case{"negative", -0.5, 0},
                      Master_Set_Case{"above_full", 3.0, 65535},
                      Master_Set_Case{"nan", std::numeric_limits<double>::quiet_NaN(), 0}),
    [](const ::testing::TestParamInfo<Master_Set_Case>& info) { return std::string(info.param.name); });

TEST_F(Sound_Manager_Test, MasterVolumeReadsTheWaveOutValue)
{
    // A fresh mixer reads as full volume.
    EXPECT_EQ(sounds()->get_master_volume(), 1.0);
    pt::set_mixer_value(13107);
    // 13107 / 65535 = 0.2.
    EXPECT_DOUBLE_EQ(sounds()->get_master_volume(), 0.2);
    sounds()->set_master_volume(0.5);
    EXPECT_DOUBLE_EQ(sounds()->get_master_volume(), 32767 / 65535.0);
    EXPECT_EQ(pt::open_mixer_count(), 0);
}

struct Missing_Mixer_Case {
    const char* name;
    // remove(false) takes the part away and remove(true) puts it back.
    void (*remove)(bool present);
};

class Master_Volume_Missing : public Sound_Manager_Test,
                              public ::testing::WithParamInterface<Missing_Mixer_Case> {};

TEST_P(Master_Volume_Missing, ReadsSilenceWritesNothingAndLeavesNoMixerOpen)
{
    pt::set_mixer_value(40000);
    GetParam().remove(false);
    EXPECT_EQ(sounds()->get_master_volume(), 0.0);
    sounds()->set_master_volume(0.25);
    EXPECT_EQ(pt::open_mixer_count(), 0);
    // The part is restored so the stored value can be read; it is still 40000, which shows the set
    // wrote nothing.
    GetParam().remove(true);
    EXPECT_EQ(pt::mixer_value(), 40000u);
}

// Each of the three parts goes missing in turn: the mixer, the wave-out line and the volume
// control.
INSTANTIATE_TEST_SUITE_P(Parts, Master_Volume_Missing,
                         ::testing::Values(Missing_Mixer_Case{"mixer", pt::set_mixer_present},
                                           Missing_Mixer_Case{"waveout_line", pt::set_waveout_line_present},
                                           Missing_Mixer_Case{"volume_control", pt::set_volume_control_present}),
                         [](const ::testing::TestParamInfo<Missing_Mixer_Case>& info) {
                             return std::string(info.param.name);
                         });

}
