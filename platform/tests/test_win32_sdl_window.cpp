#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "child_process.h"

namespace kavo_platform::tests {

namespace {

using namespace std::chrono_literals;

bool display_tests_enabled()
{
    const char* enabled = std::getenv("KAVO_PLATFORM_TEST_SDL");
    return enabled && std::strcmp(enabled, "1") == 0;
}

// A display name that no X server serves here: no socket and no lock file.
std::string unserved_display()
{
    for (int number = 90; number < 200; ++number) {
        const std::string n = std::to_string(number);
        if (access(("/tmp/.X11-unix/X" + n).c_str(), F_OK) != 0 && access(("/tmp/.X" + n + "-lock").c_str(), F_OK) != 0)
            return ":" + n;
    }
    return std::string();
}

// Runs the test program of window_process/ on the display (KAVO_PLATFORM_TEST_SDL=1 under X).
template <typename Row>
class Sdl_Process : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override
    {
        if (!display_tests_enabled())
            GTEST_SKIP() << "set KAVO_PLATFORM_TEST_SDL=1 on a display to run";
    }
};

struct Signal_Case {
    const char* name;
    int signal;
    std::vector<std::string> environment;
    const char* backends;
};

using Sdl_Process_Signal = Sdl_Process<Signal_Case>;

TEST_P(Sdl_Process_Signal, EndsTheProcessAsItEndsAnyProgram)
{
    const Signal_Case& row = GetParam();
    Child_Process game(KAVO_PLATFORM_WINDOW_PROCESS, {}, row.environment);
    ASSERT_TRUE(game.started());
    ASSERT_EQ(game.read_line(10s), row.backends);
    ASSERT_EQ(kill(game.pid(), row.signal), 0);
    const std::optional<int> status = game.wait(1s);
    ASSERT_TRUE(status.has_value()) << "still running a second after the signal";
    ASSERT_TRUE(WIFSIGNALED(*status)) << "exit status " << WEXITSTATUS(*status);
    EXPECT_EQ(WTERMSIG(*status), row.signal);
}

const std::vector<std::string> SDL_VIDEO{"KAVO_PLATFORM_VIDEO=sdl", "KAVO_PLATFORM_AUDIO=pulled", "SDL_VIDEODRIVER"};
const std::vector<std::string> SDL_AUDIO{"KAVO_PLATFORM_VIDEO=headless", "KAVO_PLATFORM_AUDIO=sdl",
                                         "SDL_AUDIODRIVER=dummy"};

INSTANTIATE_TEST_SUITE_P(Rows, Sdl_Process_Signal,
                         ::testing::Values(Signal_Case{"sdl_video_sigint", SIGINT, SDL_VIDEO, "video sdl audio pulled"},
                                           Signal_Case{"sdl_video_sigterm", SIGTERM, SDL_VIDEO, "video sdl audio pulled"},
                                           Signal_Case{"sdl_audio_sigint", SIGINT, SDL_AUDIO, "video headless audio sdl"},
                                           Signal_Case{"sdl_audio_sigterm", SIGTERM, SDL_AUDIO, "video headless audio sdl"}),
                         [](const ::testing::TestParamInfo<Signal_Case>& info) { return info.param.name; });

struct Fallback_Case {
    const char* name;
    std::vector<std::string> environment;
    const char* backends;
    const char* report;  // the line on stderr, or "" for none from the platform
};

using Sdl_Process_Fallback = Sdl_Process<Fallback_Case>;

// SDL left to itself falls back to a driver that shows nothing where the display is not served; a
// driver named in SDL_VIDEODRIVER is the user's own choice.
TEST_P(Sdl_Process_Fallback, SaysWhenTheWindowWouldShowNothing)
{
    const Fallback_Case& row = GetParam();
    const std::string display = unserved_display();
    ASSERT_FALSE(display.empty());
    std::vector<std::string> environment = row.environment;
    environment.insert(environment.end(), {"DISPLAY=" + display, "WAYLAND_DISPLAY", "KAVO_PLATFORM_AUDIO=pulled"});
    Child_Process game(KAVO_PLATFORM_WINDOW_PROCESS, {"once"}, environment);
    ASSERT_TRUE(game.started());
    EXPECT_EQ(game.read_line(10s), row.backends);
    const std::optional<int> status = game.wait(10s);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    // Other libraries SDL tries may have their own say; what counts is the platform's.
    const std::string error_text = game.error_text();
    if (*row.report)
        EXPECT_NE(error_text.find(row.report), std::string::npos) << error_text;
    else
        EXPECT_EQ(error_text.find("kavo_platform:"), std::string::npos) << error_text;
}

const char* const NO_DISPLAY_REPORT =
    "kavo_platform: SDL video unavailable, using the headless video backend: no display reachable\n";

INSTANTIATE_TEST_SUITE_P(
    Rows, Sdl_Process_Fallback,
    ::testing::Values(
        Fallback_Case{"sdl_asked", {"KAVO_PLATFORM_VIDEO=sdl", "SDL_VIDEODRIVER"}, "video headless audio pulled",
                      NO_DISPLAY_REPORT},
        Fallback_Case{"sdl_by_display", {"KAVO_PLATFORM_VIDEO", "SDL_VIDEODRIVER"}, "video headless audio pulled",
                      NO_DISPLAY_REPORT},
        Fallback_Case{"offscreen_asked", {"KAVO_PLATFORM_VIDEO=sdl", "SDL_VIDEODRIVER=offscreen"},
                      "video sdl audio pulled", ""},
        Fallback_Case{"dummy_asked", {"KAVO_PLATFORM_VIDEO=sdl", "SDL_VIDEODRIVER=dummy"}, "video sdl audio pulled",
                      ""}),
    [](const ::testing::TestParamInfo<Fallback_Case>& info) { return info.param.name; });

}

}
