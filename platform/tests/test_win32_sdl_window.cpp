#include <SDL.h>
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
#include "core/video_bridge.h"
#include "win32_fixture.h"

// Last: Xlib's macros (Bool, None, Status) would otherwise rename what the headers above declare.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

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

// The SDL window of a platform window as the X server sees it, driven through a connection of the
// test's own, as another program would (xdotool, a window manager).
class Win32_Sdl_Window : public Win32_Test {
protected:
    void SetUp() override
    {
        if (!display_tests_enabled())
            GTEST_SKIP() << "set KAVO_PLATFORM_TEST_SDL=1 on a display to run";
        Win32_Test::SetUp();
        ASSERT_TRUE(test::set_video_backend(test::Video_Backend::sdl));
        ASSERT_TRUE(SDL_GetCurrentVideoDriver() && std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
            << "needs an X server";
        x_ = XOpenDisplay(nullptr);
        ASSERT_NE(x_, nullptr);
    }

    void TearDown() override
    {
        if (x_)
            XCloseDisplay(x_);
        Win32_Test::TearDown();
    }

    // Lets the X server and SDL answer, pumping as the frame loop would.
    void settle()
    {
        XSync(x_, False);
        for (int round = 0; round < 10; ++round) {
            SDL_Delay(20);
            pump();
        }
    }

    static ::Window x_window_of(const char* title)
    {
        for (Uint32 id = 1; id < 256; ++id) {
            SDL_Window* window = SDL_GetWindowFromID(id);
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            if (window && std::strcmp(SDL_GetWindowTitle(window), title) == 0 && SDL_GetWindowWMInfo(window, &info))
                return info.info.x11.window;
        }
        return 0;
    }

    POINT size_of(::Window window)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(x_, window, &attributes);
        return POINT{attributes.width, attributes.height};
    }

    POINT screen_point(::Window window, int x, int y)
    {
        int screen_x = 0;
        int screen_y = 0;
        ::Window child = 0;
        XTranslateCoordinates(x_, window, DefaultRootWindow(x_), x, y, &screen_x, &screen_y, &child);
        return POINT{screen_x, screen_y};
    }

    // What the X server shows at (x, y) of the window.
    uint32_t shown_at(::Window window, int x, int y)
    {
        XImage* image = XGetImage(x_, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0xFFFFFFFFu;
        const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
        XDestroyImage(image);
        return pixel;
    }

    // A frame whose every pixel holds its own position: x in the top 12 bits of 24, y in the bottom 12.
    static std::vector<uint32_t> position_frame(int width, int height)
    {
        std::vector<uint32_t> frame(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                frame[static_cast<size_t>(y) * width + x] = (static_cast<uint32_t>(x) << 12) | static_cast<uint32_t>(y);
        return frame;
    }

    static POINT frame_position(uint32_t pixel) { return POINT{static_cast<LONG>(pixel >> 12), static_cast<LONG>(pixel & 0xFFF)}; }

    const Received* first(UINT message) const
    {
        for (const Received& received_message : received())
            if (received_message.message == message)
                return &received_message;
        return nullptr;
    }

    Display* x_ = nullptr;
};

// A window without a sizing border that another program resizes (no window manager, or a tiling one)
// keeps its size, so that a click lands where the player sees it: the frame's pixel under the pointer
// is the one at the click's position.
TEST_F(Win32_Sdl_Window, KeepsItsSizeWhenResizedFromOutside)
{
    constexpr int WIDTH = 400;
    constexpr int HEIGHT = 300;
    const HWND hwnd = create(POPUP_STYLE, 100, 80, WIDTH, HEIGHT);
    ASSERT_NE(hwnd, nullptr);
    // SDL may make its window anew for the first frame (for a renderer of its own): the X window is
    // looked up after it.
    const std::vector<uint32_t> frame = position_frame(WIDTH, HEIGHT);
    video::present(hwnd, frame.data(), WIDTH, HEIGHT, WIDTH);
    settle();
    const ::Window window = x_window_of("kavo test");
    ASSERT_NE(window, 0u);
    ASSERT_EQ(size_of(window).x, WIDTH);

    received().clear();
    XResizeWindow(x_, window, 500, 350);
    settle();
    EXPECT_EQ(size_of(window).x, WIDTH);
    EXPECT_EQ(size_of(window).y, HEIGHT);
    EXPECT_EQ(first(WM_SIZE), nullptr);

    video::present(hwnd, frame.data(), WIDTH, HEIGHT, WIDTH);
    XSync(x_, False);
    const POINT seen = frame_position(shown_at(window, 250, 175));
    EXPECT_EQ(seen.x, 250);
    EXPECT_EQ(seen.y, 175);

    received().clear();
    const POINT pointer = screen_point(window, 250, 175);
    XTestFakeMotionEvent(x_, -1, pointer.x, pointer.y, 0);
    XTestFakeButtonEvent(x_, 1, True, 0);
    XTestFakeButtonEvent(x_, 1, False, 0);
    settle();
    const Received* press = first(WM_LBUTTONDOWN);
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->lparam, MAKELPARAM(seen.x, seen.y));
}

// With a sizing border the user may resize it: the window follows, and the host hears of it.
TEST_F(Win32_Sdl_Window, FollowsAResizeFromOutsideWithASizingBorder)
{
    const HWND hwnd = create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80, 400, 300);
    ASSERT_NE(hwnd, nullptr);
    const std::vector<uint32_t> frame = position_frame(2, 2);
    video::present(hwnd, frame.data(), 2, 2, 2);
    settle();
    const ::Window window = x_window_of("kavo test");
    ASSERT_NE(window, 0u);

    received().clear();
    XResizeWindow(x_, window, 500, 350);
    settle();
    EXPECT_EQ(size_of(window).x, 500);
    EXPECT_EQ(size_of(window).y, 350);
    const Received* size = first(WM_SIZE);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->lparam, MAKELPARAM(500, 350));
}

}

}
