/*
 * Tests of core::environment_choice and win32::requested_video_backend. The fixture records a
 * variable's previous value the first time a test sets it, and restores it in TearDown. Choices
 * must match an allowed name exactly. An empty or unset variable silently gives the default, and
 * any other value is reported once per variable on stderr.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "core/environment.h"
#include "kavo_platform/testing.h"
#include "win32/window_manager.h"

namespace kavo_platform::tests {
namespace {

constexpr const char* VIDEO = "KAVO_PLATFORM_VIDEO";

// Sets or clears environment variables for one test and puts the previous values back.
class Environment_Test : public ::testing::Test {
protected:
    void SetUp() override { test::reset_all(); }

    void TearDown() override
    {
        // Puts back every value that was saved, unsetting the variables that had been absent.
        for (const auto& [name, value] : saved_)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        test::reset_all();
    }

    void set(const char* name, const char* value)
    {
        // Only the first set of a name records its old value, so setting it twice still restores
        // the value from before the test.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        value ? setenv(name, value, 1) : unsetenv(name);
    }

    const char* choose_video() { return core::environment_choice(VIDEO, {"headless", "sdl"}); }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

struct Choice_Case {
    const char* name;
    const char* value;  // null: unset
    const char* chosen;  // null: the default
    // Whether a warning line is expected on stderr.
    bool reported;
};

class Environment_Choice : public Environment_Test, public ::testing::WithParamInterface<Choice_Case> {};

TEST_P(Environment_Choice, accepts_only_the_exact_names_and_reports_anything_else)
{
    const Choice_Case& c = GetParam();
    set(VIDEO, c.value);
    ::testing::internal::CaptureStderr();
    const char* chosen = choose_video();
    const std::string err = ::testing::internal::GetCapturedStderr();
    // EXPECT_STREQ treats two null pointers as equal, so the default case compares as null against
    // null.
    EXPECT_STREQ(c.chosen, chosen);
    if (c.reported)
        EXPECT_EQ("kavo platform: KAVO_PLATFORM_VIDEO=\"" + std::string(c.value) +
                      "\" is not one of headless, sdl; using the default\n",
                  err);
    else
        EXPECT_EQ("", err);
}

// An empty string is taken like an unset variable: no report, default chosen. Case and a trailing
// blank both make a value invalid.
INSTANTIATE_TEST_SUITE_P(Values, Environment_Choice,
                         ::testing::Values(Choice_Case{"unset", nullptr, nullptr, false},
                                           Choice_Case{"empty", "", nullptr, false},
                                           Choice_Case{"sdl", "sdl", "sdl", false},
                                           Choice_Case{"headless", "headless", "headless", false},
                                           Choice_Case{"upper_case", "SDL", nullptr, true},
                                           Choice_Case{"trailing_blank", "sdl ", nullptr, true},
                                           Choice_Case{"bogus", "bogus", nullptr, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Environment_Test, an_unknown_value_is_reported_once_per_variable)
{
    set(VIDEO, "bogus");
    set("KAVO_PLATFORM_OTHER", "x");
    ::testing::internal::CaptureStderr();
    // The second call with the same bad value prints nothing, while the other variable still gets
    // its own line.
    choose_video();
    choose_video();
    core::environment_choice("KAVO_PLATFORM_OTHER", {"a", "b"});
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ("kavo platform: KAVO_PLATFORM_VIDEO=\"bogus\" is not one of headless, sdl; using the default\n"
              "kavo platform: KAVO_PLATFORM_OTHER=\"x\" is not one of a, b; using the default\n",
              err);
}

TEST_F(Environment_Test, an_unknown_video_backend_is_reported_and_the_display_decides)
{
    set(VIDEO, "bogus");
    set("WAYLAND_DISPLAY", nullptr);
    set("DISPLAY", nullptr);
    ::testing::internal::CaptureStderr();
    // With a bad value and neither display variable set, the result is headless. Setting DISPLAY
    // makes it sdl.
    const test::Video_Backend without_display = win32::requested_video_backend();
    set("DISPLAY", ":99");
    const test::Video_Backend with_display = win32::requested_video_backend();
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(test::Video_Backend::headless, without_display);
    EXPECT_EQ(test::Video_Backend::sdl, with_display);
    EXPECT_NE(std::string::npos, err.find("KAVO_PLATFORM_VIDEO=\"bogus\" is not one of headless, sdl"));

    set(VIDEO, "headless");
    // A valid value wins over the display: headless even though DISPLAY is set.
    EXPECT_EQ(test::Video_Backend::headless, win32::requested_video_backend());
}

}
}
