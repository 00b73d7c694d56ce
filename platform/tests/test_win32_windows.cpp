/*
 * Tests the platform's Win32 window layer against the recording fixture: class registration,
 * creation, SetWindowPos moves, sizes and z-order, style changes, framed client areas, desktop
 * metrics, user sizing, focus and handle values. Each test creates windows through the fixture,
 * clears the recorded messages, acts through a Win32 call or a test:: simulation, then checks the
 * recorded message ids and parameters and the state read back. A pump() result of 0 shows that the
 * checked messages were sent straight to the procedure rather than posted.
 */
#include "win32_fixture.h"

#include "core/video_bridge.h"

namespace kavo_platform::tests {

namespace {

using Win32_Windows = Win32_Test;

// A second style that the style tests switch to; with it the client origin falls on the window's
// own top-left corner, as StyleChangesApplyAtFrameChangedWithoutMessages checks.
constexpr DWORD FULLSCREEN_STYLE = 0x12000000u;

// Field-by-field equality, since RECT has no operator==.
bool same_rect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A different procedure, so the refused registration below cannot be confused with the fixture's
// class.
LRESULT other_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

TEST_F(Win32_Windows, SecondRegistrationFailsAndTheFirstClassServes)
{
    register_test_class();
    WNDCLASSA again{};
    again.lpfnWndProc = &other_procedure;
    // Lower case against the fixture's "KAVOTEST": the refusal with ERROR_CLASS_ALREADY_EXISTS
    // shows that class names match without regard to case.
    again.lpszClassName = "kavotest";
    EXPECT_EQ(RegisterClassA(&again), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    EXPECT_TRUE(test::class_registered("KavoTest"));
    // The window still gets the fixture's procedure, which recorded its creation messages.
    const HWND hwnd = create();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_FALSE(received().empty());
    test::Window_Info info{};
    ASSERT_TRUE(test::window_info(hwnd, &info));
    EXPECT_EQ(info.class_name, CLASS_NAME);
    EXPECT_EQ(info.title, "kavo test");
    EXPECT_EQ(info.style, POPUP_STYLE);
    EXPECT_TRUE(info.visible);

    // An unknown class name gives a null window and sets ERROR_CANNOT_FIND_WND_CLASS.
    EXPECT_EQ(CreateWindowExA(0, "NOSUCHCLASS", "", POPUP_STYLE, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST_F(Win32_Windows, SetWindowPosSendsMoveAndSizeOnlyForWhatChanged)
{
    struct Case {
        const char* name;
        int x, y, cx, cy;
        UINT flags;
        RECT rect;
        std::vector<UINT> messages;
    };
    // Expected rects start from the default window at 560,240 sized 800x600; in "both" the right
    // edge is 1+3=4 and the bottom 2+4=6, and WM_SIZE is expected before WM_MOVE.
    const Case cases[] = {
        {"style refresh", 0, 0, 0, 0, 0x37, {560, 240, 1360, 840}, {}},
        {"reposition", 50, 100, 0, 0, 0x15, {50, 100, 850, 700}, {WM_MOVE}},
        {"same place", 560, 240, 0, 0, 0x15, {560, 240, 1360, 840}, {}},
        {"resize", 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE, {560, 240, 1200, 720}, {WM_SIZE}},
        {"both", 1, 2, 3, 4, SWP_NOZORDER | SWP_NOACTIVATE, {1, 2, 4, 6}, {WM_SIZE, WM_MOVE}},
    };
    for (const Case& c : cases) {
        // SetUp resets all platform state, so each case starts from a fresh window at the default
        // place.
        SetUp();
        const HWND hwnd = create();
        received().clear();
        EXPECT_TRUE(SetWindowPos(hwnd, nullptr, c.x, c.y, c.cx, c.cy, c.flags)) << c.name;
        RECT rect{};
        GetWindowRect(hwnd, &rect);
        EXPECT_TRUE(same_rect(rect, c.rect)) << c.name;
        // Only a changed position or size produces a message: moving to where the window already
        // is sends nothing.
        EXPECT_EQ(ids(), c.messages) << c.name;
        // Nothing was posted: WM_MOVE and WM_SIZE reach the procedure as sent messages.
        EXPECT_EQ(pump(), 0) << c.name;
    }
}

TEST_F(Win32_Windows, ZOrderFollowsInsertAfter)
{
    const HWND back = create();
    const HWND front = create();
    // z_order lists the frontmost window first, and a newly created window goes in front.
    EXPECT_EQ(test::z_order(), (std::vector<HWND>{front, back}));
    SetWindowPos(back, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(test::z_order(), (std::vector<HWND>{back, front}));
    test::Window_Info info{};
    test::window_info(back, &info);
    EXPECT_TRUE(info.topmost);
    // HWND_TOP does not lift a non-topmost window above a topmost one.
    SetWindowPos(front, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(test::z_order(), (std::vector<HWND>{back, front}));
    // The caption drag: a move that also puts the window above every non-topmost one.
    SetWindowPos(back, HWND_NOTOPMOST, 10, 20, 999, 999, SWP_NOSIZE);
    EXPECT_EQ(test::z_order(), (std::vector<HWND>{back, front}));
    test::window_info(back, &info);
    EXPECT_FALSE(info.topmost);
    // SWP_NOSIZE keeps the 800 width and ignores the 999 sizes, so the right edge is 10+800=810.
    EXPECT_EQ(info.rect.left, 10);
    EXPECT_EQ(info.rect.right, 810);
    // No SWP_NOACTIVATE here, so the move also activates the window.
    EXPECT_EQ(test::focused_window(), back);
}

TEST_F(Win32_Windows, StyleChangesApplyAtFrameChangedWithoutMessages)
{
    const HWND hwnd = create();
    received().clear();
    // SetWindowLongA returns the previous style; the new one is stored at once and sends no
    // message.
    EXPECT_EQ(SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(FULLSCREEN_STYLE)), static_cast<LONG>(POPUP_STYLE));
    // The popup style is negative as a LONG, so the returned value only matches through the same
    // signed cast.
    EXPECT_LT(static_cast<LONG>(POPUP_STYLE), 0);
    EXPECT_EQ(GetWindowLongA(hwnd, GWL_STYLE), static_cast<LONG>(FULLSCREEN_STYLE));
    // Applying the frame change with these flags records no message for this style switch.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, 0x37);
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(pump(), 0);
    POINT point{570, 250};
    ScreenToClient(hwnd, &point);
    // 570,250 maps to 10,10, so the client origin is now the window's own corner at 560,240.
    EXPECT_EQ(point.x, 10);
    EXPECT_EQ(point.y, 10);
}

TEST_F(Win32_Windows, FramedWindowsHaveASmallerClientArea)
{
    const HWND hwnd = create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 816, 639);
    // The sixth creation message is WM_SIZE with the client size: the frame takes 16 of the 816
    // width and 39 of the 639 height, leaving 800x600.
    EXPECT_EQ(received()[5].message, static_cast<UINT>(WM_SIZE));
    EXPECT_EQ(received()[5].lparam, MAKELPARAM(800, 600));
    POINT point{108, 131};
    // The client origin sits at 108,131, so the frame takes 8 pixels on the left and 31 on top.
    ScreenToClient(hwnd, &point);
    EXPECT_EQ(point.x, 0);
    EXPECT_EQ(point.y, 0);
    received().clear();
    // Changing the style alone sends nothing; the frame change below then reports the whole
    // 816x639 as client size, followed by WM_MOVE for the shifted client origin.
    SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(POPUP_STYLE));
    EXPECT_TRUE(received().empty());
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, 0x37);
    EXPECT_EQ(ids(), (std::vector<UINT>{WM_SIZE, WM_MOVE}));
    EXPECT_EQ(received()[0].lparam, MAKELPARAM(816, 639));
}

TEST_F(Win32_Windows, DesktopMetricsAndDisplayChange)
{
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    EXPECT_EQ(video::desktop_format(), 22u);
    // These setters change what GetSystemMetrics and video::desktop_format report until the next
    // reset.
    test::set_screen_size(1280, 1024);
    test::set_desktop_format(0);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(video::desktop_format(), 0u);
    test::set_desktop_format(22);
    create();
    received().clear();
    // The simulated change sends WM_DISPLAYCHANGE to the existing window with the new size packed
    // in lparam, and updates the metrics.
    test::simulate_display_change(640, 480);
    ASSERT_EQ(ids(), std::vector<UINT>{WM_DISPLAYCHANGE});
    EXPECT_EQ(received()[0].wparam, 32u);
    EXPECT_EQ(received()[0].lparam, MAKELPARAM(640, 480));
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    // reset_all restores the 1920x1080 defaults.
    test::reset_all();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
}

TEST_F(Win32_Windows, UserSizingHonoursTheMinimumTrackSize)
{
    const HWND hwnd = create();
    // The handler sets the minimum track size and then lets DefWindowProcA fill in the rest.
    handlers()[WM_GETMINMAXINFO] = [](HWND h, WPARAM w, LPARAM l) {
        reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = POINT{100, 100};
        return DefWindowProcA(h, WM_GETMINMAXINFO, w, l);
    };
    received().clear();
    // A width of 50 is below the 100 minimum, so WM_SIZE reports 100x300 and client_size agrees.
    test::simulate_resize(hwnd, 50, 300);
    EXPECT_EQ(ids(), (std::vector<UINT>{WM_GETMINMAXINFO, WM_SIZE}));
    EXPECT_EQ(received()[1].lparam, MAKELPARAM(100, 300));
    int width = 0;
    int height = 0;
    video::client_size(hwnd, &width, &height);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 300);

    received().clear();
    test::simulate_minimize(hwnd);
    test::simulate_restore(hwnd);
    test::simulate_move(hwnd, 7, 8);
    // Minimize and restore each send WM_SIZE, the restore reporting the earlier 100x300; the move
    // reports its coordinates in lparam.
    ASSERT_EQ(ids(), (std::vector<UINT>{WM_SIZE, WM_SIZE, WM_MOVE}));
    EXPECT_EQ(received()[0].wparam, static_cast<WPARAM>(SIZE_MINIMIZED));
    EXPECT_EQ(received()[1].wparam, static_cast<WPARAM>(SIZE_RESTORED));
    EXPECT_EQ(received()[1].lparam, MAKELPARAM(100, 300));
    EXPECT_EQ(received()[2].lparam, MAKELPARAM(7, 8));
    EXPECT_EQ(pump(), 0);
}

TEST_F(Win32_Windows, FocusMovesBetweenWindowsDeactivatingTheOldOneFirst)
{
    const HWND first = create();
    const HWND second = create();
    // The most recently created window holds the focus.
    EXPECT_EQ(test::focused_window(), second);
    received().clear();
    // The old window is deactivated before the new one is activated, both as sent messages.
    test::simulate_focus(first, true);
    ASSERT_EQ(received().size(), 2u);
    EXPECT_EQ(received()[0].hwnd, second);
    EXPECT_EQ(received()[0].wparam, static_cast<WPARAM>(WA_INACTIVE));
    EXPECT_EQ(received()[1].hwnd, first);
    EXPECT_EQ(received()[1].wparam, static_cast<WPARAM>(WA_ACTIVE));
    EXPECT_TRUE(video::window_has_focus(first));

    // Losing focus sends WA_INACTIVE and leaves no window focused.
    test::simulate_focus(first, false);
    EXPECT_EQ(received().back().wparam, static_cast<WPARAM>(WA_INACTIVE));
    EXPECT_EQ(test::focused_window(), nullptr);
    received().clear();
    // With no focused window the key posts no message, yet GetAsyncKeyState still sees it.
    test::simulate_key('A', true, false);
    EXPECT_EQ(pump(), 0);
    EXPECT_NE(GetAsyncKeyState('A'), 0);
}

TEST_F(Win32_Windows, HandlesAreSmallStableIntegers)
{
    const HWND hwnd = create();
    const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    const HGDIOBJ brush = GetStockObject(BLACK_BRUSH);
    // Window, cursor, brush and module handles are all nonzero and fit in 32 bits.
    for (const void* handle : {static_cast<const void*>(hwnd), static_cast<const void*>(arrow),
                               static_cast<const void*>(brush), static_cast<const void*>(GetModuleHandleA(nullptr))}) {
        const auto value = reinterpret_cast<uintptr_t>(handle);
        EXPECT_NE(value, 0u);
        EXPECT_LT(value, uintptr_t{1} << 32);
    }
    // Truncating the window handle to 32 bits and widening it back gives the same window.
    EXPECT_EQ(reinterpret_cast<HWND>(static_cast<uintptr_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd)))),
              hwnd);
    // Repeated lookups return the same handle, while a different stock index gives a different
    // object.
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
    EXPECT_EQ(GetStockObject(BLACK_BRUSH), brush);
    EXPECT_NE(GetStockObject(0), brush);
    // This icon lookup finds nothing and returns null.
    EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(32512)), nullptr);
    test::reset_all();
    // After a reset, the new window does not reuse the old handle.
    EXPECT_NE(create(), hwnd);
}

}

}
