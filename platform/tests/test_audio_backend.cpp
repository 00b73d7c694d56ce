/*
 * Tests two things: how the audio backend is chosen, and how the audio output probe decides an
 * output exists. For the backend, each case runs in a death-test child. The child sets
 * KAVO_PLATFORM_AUDIO and SDL_AUDIODRIVER, asks test::audio_backend and exits with the backend's
 * enum value as its code. The parent checks that code and matches stderr against the expected
 * message. The probe tests build a fake root with device nodes, sockets or configuration files,
 * set or clear the variables the probe reads, and compare audio::output_present with the expected
 * answer.
 */
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "audio/output_probe.h"
#include "kavo_platform/testing.h"
#include "temp_file.h"

namespace kavo_platform::tests {
namespace {

// variable nullptr means the variable is unset. message is a regex searched for in the child's
// stderr, and "" matches any output.
struct Choice_Case {
    const char* name;
    const char* variable;
    const char* sdl_driver;
    test::Audio_Backend chosen;
    const char* message;
};

// The first audio use chooses the backend, so each case runs in a fresh process; it exits with the
// backend it got.
class Audio_Backend_Choice : public ::testing::TestWithParam<Choice_Case> {};

// The environment is set before the first audio_backend call, which makes the choice. _Exit skips
// atexit handlers and static destructors, so the exit code is exactly the backend value.
[[noreturn]] void choose_and_exit(const Choice_Case& c)
{
    if (c.variable)
        setenv("KAVO_PLATFORM_AUDIO", c.variable, 1);
    else
        unsetenv("KAVO_PLATFORM_AUDIO");
    setenv("SDL_AUDIODRIVER", c.sdl_driver, 1);
    std::_Exit(static_cast<int>(test::audio_backend()));
}

TEST_P(Audio_Backend_Choice, follows_the_environment_then_the_device)
{
    // The threadsafe style re-runs the test binary for each death test, so no backend has been
    // chosen yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Choice_Case& c = GetParam();
    EXPECT_EXIT(choose_and_exit(c), ::testing::ExitedWithCode(static_cast<int>(c.chosen)), c.message);
}

// Case unknown expects silent: an unknown value falls back to the default, and with the driver
// nosuchdriver that default finds no device.
const Choice_Case CHOICE_CASES[] = {
    {"pulled", "pulled", "dummy", test::Audio_Backend::pulled, ""},
    {"pulled_without_a_device", "pulled", "nosuchdriver", test::Audio_Backend::pulled, ""},
    {"sdl", "sdl", "dummy", test::Audio_Backend::sdl, ""},
    {"sdl_without_a_device", "sdl", "nosuchdriver", test::Audio_Backend::silent,
     "kavo_platform: .*, using the silent audio backend"},
    {"unset_with_a_device", nullptr, "dummy", test::Audio_Backend::sdl, ""},
    {"unset_without_a_device", nullptr, "nosuchdriver", test::Audio_Backend::silent,
     "kavo_platform: .*, using the silent audio backend"},
    {"unknown", "manual", "nosuchdriver", test::Audio_Backend::silent,
     "KAVO_PLATFORM_AUDIO=\"manual\" is not one of pulled, sdl; using the default"},
};

// Each instance is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(Cases, Audio_Backend_Choice, ::testing::ValuesIn(CHOICE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

[[noreturn]] void choose_unasked_and_exit()
{
    // With all three unset, the default choice is made without any driver asked for by the
    // environment.
    for (const char* variable : {"KAVO_PLATFORM_AUDIO", "SDL_AUDIODRIVER", "AUDIODEV"})
        unsetenv(variable);
    std::_Exit(static_cast<int>(test::audio_backend()));
}

// Where nothing can play, the default choice does not let SDL probe its drivers, whose ALSA one prints
// a screen of "cannot find card" lines before it fails: the one line on stderr is the fallback's.
TEST(Audio_Backend_Default, reports_only_the_fallback_where_nothing_can_play)
{
    // The check needs a machine where the probe finds nothing.
    if (audio::output_present())
        GTEST_SKIP() << "this machine has an audio output";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // StrEq demands that stderr is exactly this one line, so any driver output makes the test
    // fail.
    EXPECT_EXIT(choose_unasked_and_exit(), ::testing::ExitedWithCode(static_cast<int>(test::Audio_Backend::silent)),
                ::testing::StrEq("kavo_platform: no audio device or sound server found, using the silent audio "
                                 "backend\n"));
}

namespace fs = std::filesystem;

struct Probe_Case {
    const char* name;
    const char* file;      // created under the fake root, "" for none
    const char* variable;  // set to "x", nullptr for none
    bool present;
};

// SetUp saves these and TearDown restores them by index, so saved_ follows this order.
const char* const PROBE_VARIABLES[] = {"SDL_AUDIODRIVER", "AUDIODEV", "ALSA_CONFIG_PATH", "PULSE_SERVER",
                                       "PIPEWIRE_REMOTE", "XDG_RUNTIME_DIR", "HOME"};

// A fake root with run/ as the runtime directory and home/ as the home; the probe's variables are put
// back afterwards.
class Audio_Output_Probe : public ::testing::TestWithParam<Probe_Case> {
protected:
    void SetUp() override
    {
        // Each variable is saved before it is unset. A nullopt entry records that the variable was
        // unset, and TearDown unsets it again.
        for (const char* variable : PROBE_VARIABLES) {
            const char* value = std::getenv(variable);
            saved_.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(variable);
        }
        // Clears anything left from an earlier run at this path.
        fs::remove_all(root_);
        // dev/snd exists but is empty, so only a case's own file can add a device.
        fs::create_directories(root_ / "dev/snd");
        fs::create_directories(root_ / "run");
        fs::create_directories(root_ / "home");
        // The runtime directory and home point inside the root, so the machine's own sockets and
        // ~/.asoundrc stay out of view.
        setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
        setenv("HOME", (root_ / "home").c_str(), 1);
    }

    void TearDown() override
    {
        for (size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i])
                setenv(PROBE_VARIABLES[i], saved_[i]->c_str(), 1);
            else
                unsetenv(PROBE_VARIABLES[i]);
        }
        fs::remove_all(root_);
    }

    // Contains the process id, so parallel test processes do not share the root.
    const fs::path root_ = unique_temp_path("audio_probe_root");
    std::vector<std::optional<std::string>> saved_;
};

TEST_P(Audio_Output_Probe, finds_a_device_a_server_or_a_chosen_set_up)
{
    const Probe_Case& c = GetParam();
    // An empty file name adds nothing.
    if (*c.file) {
        fs::create_directories((root_ / c.file).parent_path());
        // The probe is only checked for whether the path exists; the content is one newline.
        std::ofstream(root_ / c.file).put('\n');
    }
    if (c.variable)
        setenv(c.variable, "x", 1);
    // The root ends in a slash, so the probe's relative paths join onto it.
    EXPECT_EQ(audio::output_present(root_.string() + "/"), c.present);
}

// A capture node (ending in c) or a control node alone gives false; a playback node (ending in p)
// gives true.
const Probe_Case PROBE_CASES[] = {
    {"nothing", "", nullptr, false},
    {"capture_device_only", "dev/snd/pcmC0D0c", nullptr, false},
    {"control_device_only", "dev/snd/controlC0", nullptr, false},
    {"playback_device", "dev/snd/pcmC0D0p", nullptr, true},
    {"pulse_socket", "run/pulse/native", nullptr, true},
    {"pipewire_socket", "run/pipewire-0", nullptr, true},
    {"alsa_configuration", "etc/asound.conf", nullptr, true},
    {"users_alsa_configuration", "home/.asoundrc", nullptr, true},
    {"sdl_driver_chosen", "", "SDL_AUDIODRIVER", true},
    {"pulse_server_named", "", "PULSE_SERVER", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, Audio_Output_Probe, ::testing::ValuesIn(PROBE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}
}
