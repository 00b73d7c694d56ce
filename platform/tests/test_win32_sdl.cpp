/*
 * Runs the platform's SDL video backend against a real display and checks that a platform window
 * is mirrored by an SDL window. It also checks that presented frames are scaled onto its surface,
 * that moves, cursor changes and SDL events become the expected window messages, and that
 * GetAsyncKeyState and GetCursorPos follow real pointer and key input from X_Input. The Win32_Sdl
 * fixture skips every test unless the environment opts in, then switches the fixture to the SDL
 * backend. Its helpers wait in short delays while pumping, because the display server answers
 * asynchronously.
 */
#include "win32_fixture.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "core/video_bridge.h"
#include "x_input.h"

namespace kavo_platform::tests {

namespace {

// Drives the SDL backend on a real display; run under `xvfb-run -a` with KAVO_PLATFORM_TEST_SDL=1.
class Win32_Sdl : public Win32_Test {
protected:
    void SetUp() override
    {
        // Without the variable set to exactly "1", the test is skipped before the fixture creates
        // anything.
        const char* enabled = std::getenv("KAVO_PLATFORM_TEST_SDL");
        if (!enabled || std::strcmp(enabled, "1") != 0)
            GTEST_SKIP() << "set KAVO_PLATFORM_TEST_SDL=1 on a display to run";
        Win32_Test::SetUp();
        ASSERT_TRUE(test::set_video_backend(test::Video_Backend::sdl));
    }

    // Lets the display server answer, pumping as the frame loop would; returns the posted messages seen.
    static int settle()
    {
        // Ten rounds of 20 ms give the display about 200 ms, summing what each pump dispatched.
        int posted = 0;
        for (int round = 0; round < 10; ++round) {
            SDL_Delay(20);
            posted += pump();
        }
        return posted;
    }

    // Moves the pointer into the window as a device does, and waits (a second at most) until the window
    // hears it: a new window is mapped on the display a little after it is created.
    static bool point_into(X_Input& input, int x, int y)
    {
        input.device_move_to(x, y);
        for (int round = 0; round < 50; ++round) {
            SDL_Delay(20);
            pump();
            // received() is not cleared here, so a WM_MOUSEMOVE heard before the move also counts.
            for (const Received& message : received())
                if (message.message == WM_MOUSEMOVE)
                    return true;
        }
        return false;
    }

    static SDL_Window* sdl_window_titled(const char* title)
    {
        // Scans SDL window ids 1 to 255 and returns the first window whose title matches, or null.
        for (Uint32 id = 1; id < 256; ++id) {
            SDL_Window* window = SDL_GetWindowFromID(id);
            if (window && std::strcmp(SDL_GetWindowTitle(window), title) == 0)
                return window;
        }
        return nullptr;
    }

    static uint32_t rgb_at(SDL_Surface* surface, int x, int y)
    {
        SDL_LockSurface(surface);
        const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
        Uint32 pixel = 0;
        // Copies just BytesPerPixel bytes of the pixel, whatever the surface format.
        std::memcpy(&pixel, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
        SDL_UnlockSurface(surface);
        Uint8 r = 0;
        Uint8 g = 0;
        Uint8 b = 0;
        SDL_GetRGB(pixel, surface->format, &r, &g, &b);
        // Packs the colour as 0xRRGGBB so it compares directly with the frame values.
        return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
    }

    static void push_window_event(SDL_Window* window, Uint8 kind)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(window);
        event.window.event = kind;
        SDL_PushEvent(&event);
    }
};

TEST_F(Win32_Sdl, MirrorsTheWindowPresentsFramesAndTurnsEventsIntoMessages)
{
    EXPECT_EQ(test::video_backend(), test::Video_Backend::sdl);
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    const HWND hwnd = create(POPUP_STYLE, 100, 80, 64, 48);
    ASSERT_NE(hwnd, nullptr);
    // Creation, mapping and the first answers from the display post no message.
    EXPECT_EQ(settle(), 0);

    SDL_Window* window = sdl_window_titled("kavo test");
    ASSERT_NE(window, nullptr);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_BORDERLESS, 0u);

    const uint32_t frame[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    // A 2x2 frame is stretched over the 64x48 window, so each source pixel covers one quadrant:
    // red at (0,0), green at (63,0), blue at (0,47) and white at (63,47).
    video::present(hwnd, frame, 2, 2, 2);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(rgb_at(surface, 0, 0), 0xFF0000u);
    EXPECT_EQ(rgb_at(surface, 63, 0), 0x00FF00u);
    EXPECT_EQ(rgb_at(surface, 0, 47), 0x0000FFu);
    EXPECT_EQ(rgb_at(surface, 63, 47), 0xFFFFFFu);

    received().clear();
    SetWindowPos(hwnd, nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(hwnd, nullptr, 0, 0, 80, 60, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(settle(), 0);
    // The move and the resize each send a single message, and neither posts anything.
    EXPECT_EQ(ids(), (std::vector<UINT>{WM_MOVE, WM_SIZE}));
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 150);

    SetCursor(nullptr);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    received().clear();
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(window);
    motion.motion.x = 5;
    motion.motion.y = 6;
    SDL_PushEvent(&motion);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_a;
    SDL_PushEvent(&key);
    // Three posted messages: the motion, the key-down and the character from translating it.
    // WM_SETCURSOR is sent, so it is seen but not counted.
    EXPECT_EQ(pump(), 3);
    EXPECT_EQ(ids(), (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEMOVE, WM_KEYDOWN, WM_CHAR}));
    EXPECT_EQ(received()[1].lparam, MAKELPARAM(5, 6));
    // SDLK_a arrives as the virtual key 'A', upper case as virtual keys are.
    EXPECT_EQ(received()[2].wparam, static_cast<WPARAM>('A'));

    received().clear();
    push_window_event(window, SDL_WINDOWEVENT_FOCUS_LOST);
    push_window_event(window, SDL_WINDOWEVENT_CLOSE);
    // Losing focus and closing reach the window as four messages, of which pump counts one posted.
    EXPECT_EQ(pump(), 1);
    EXPECT_EQ(ids(), (std::vector<UINT>{WM_ACTIVATE, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_EQ(test::window_count(), 0);
    EXPECT_EQ(sdl_window_titled("kavo test"), nullptr);
}

TEST_F(Win32_Sdl, AClickOrAKeyTapBetweenTwoReadsLeavesThePressedBit)
{
    const HWND hwnd = create(POPUP_STYLE, 100, 80, 200, 150);
    ASSERT_NE(hwnd, nullptr);
    X_Input input;
    ASSERT_TRUE(input.open());
    // Keys go where the pointer is while no window manager hands out the focus.
    ASSERT_TRUE(point_into(input, 200, 150));
    // Reading each key once first clears any pressed bit left over from earlier input.
    for (const int vk : {VK_LBUTTON, VK_RETURN})
        GetAsyncKeyState(vk);

    input.click();
    input.tap(XK_Return);
    settle();
    // The click ended before the read, so only the pressed bit is set, and reading again clears
    // it.
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0xFFFF, 0x0001);
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0xFFFF, 0);
    EXPECT_EQ(GetAsyncKeyState(VK_RETURN) & 0xFFFF, 0x0001);
    EXPECT_EQ(GetAsyncKeyState(VK_RETURN) & 0xFFFF, 0);
}

TEST_F(Win32_Sdl, GetCursorPosFollowsThePointerMovedEitherWay)
{
    const HWND hwnd = create(POPUP_STYLE, 100, 80, 200, 150);
    ASSERT_NE(hwnd, nullptr);
    X_Input input;
    ASSERT_TRUE(input.open());
    struct Move {
        const char* name;
        void (X_Input::*move)(int, int);
        int x, y;  // the argument
        POINT at;  // where the pointer is then
    };
    // Starts at a known point inside the window, so the relative step below has a defined origin.
    ASSERT_TRUE(point_into(input, 110, 90));
    // The device step goes on from the warp before it: (260, 200) moved by (7, 5) gives (267,
    // 205). Warping to (1500, 900) shows that the position is tracked outside the window too.
    const Move moves[] = {
        {"device to a point in the window", &X_Input::device_move_to, 150, 120, {150, 120}},
        {"warp in the window", &X_Input::warp_to, 260, 200, {260, 200}},
        {"device by a step", &X_Input::device_move_by, 7, 5, {267, 205}},
        {"warp out of the window", &X_Input::warp_to, 1500, 900, {1500, 900}},
        {"warp back into the window", &X_Input::warp_to, 120, 100, {120, 100}},
    };
    for (const Move& move : moves) {
        (input.*move.move)(move.x, move.y);
        settle();
        POINT cursor{};
        EXPECT_TRUE(GetCursorPos(&cursor));
        EXPECT_EQ(cursor.x, move.at.x) << move.name;
        EXPECT_EQ(cursor.y, move.at.y) << move.name;
    }
}

}

}
