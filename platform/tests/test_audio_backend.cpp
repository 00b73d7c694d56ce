#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kavo_platform/testing.h"

namespace kavo_platform::tests {
namespace {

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
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Choice_Case& c = GetParam();
    EXPECT_EXIT(choose_and_exit(c), ::testing::ExitedWithCode(static_cast<int>(c.chosen)), c.message);
}

const Choice_Case CHOICE_CASES[] = {
    {"pulled", "pulled", "dummy", test::Audio_Backend::pulled, ""},
    {"sdl", "sdl", "dummy", test::Audio_Backend::sdl, ""},
    {"sdl_without_a_device", "sdl", "nosuchdriver", test::Audio_Backend::pulled, "using the pulled audio backend"},
    {"unset_with_a_device", nullptr, "dummy", test::Audio_Backend::sdl, ""},
    {"unset_without_a_device", nullptr, "nosuchdriver", test::Audio_Backend::pulled, ""},
    {"unknown", "manual", "nosuchdriver", test::Audio_Backend::pulled,
     "KAVO_PLATFORM_AUDIO=\"manual\" is not one of pulled, sdl; using the default"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Audio_Backend_Choice, ::testing::ValuesIn(CHOICE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}
}
