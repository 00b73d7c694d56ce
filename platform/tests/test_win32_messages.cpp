/*
 * Checks how the platform's Win32 layer orders and routes window messages. It covers which
 * messages window creation and destruction send, what simulated input posts, how PeekMessageA
 * filters and orders the queue, and what GetAsyncKeyState reports. The tests create windows
 * through the Win32_Test fixture, then compare ids() and received(), the messages the window
 * procedure saw, and sometimes test::defwindowproc_log(), against expected lists. handlers()
 * replaces the procedure's answer for one message id, and pump() dispatches queued messages and
 * returns how many it took. Table-driven tests call SetUp() again for each row so every row starts
 * over.
 */
#include "win32_fixture.h"

#include <string>
#include <tuple>
#include <vector>

namespace kavo_platform::tests {

namespace {

// Message id the tests send and post themselves, answered only by handlers they install.
constexpr UINT WM_APP_TEST = 0x8001;

using Win32_Messages = Win32_Test;

TEST_F(Win32_Messages, CreationSendsTheSystemMessagesInOrderAndPostsNothing)
{
    // The window is placed partly off screen at (-80, -60), so the WM_MOVE check below also covers
    // negative coordinates packed into an LPARAM.
    const HWND hwnd = create(POPUP_STYLE, -80, -60, 800, 600);
    ASSERT_NE(hwnd, nullptr);
    const std::vector<UINT> expected{WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE, WM_SHOWWINDOW,
                                     WM_ACTIVATE,      WM_SIZE,     WM_MOVE};
    EXPECT_EQ(ids(), expected);
    // Every creation message must also have reached the default procedure, in the same order.
    EXPECT_EQ(test::defwindowproc_log(), expected);
    EXPECT_EQ(received()[4].wparam, static_cast<WPARAM>(WA_ACTIVE));
    EXPECT_EQ(received()[5].lparam, MAKELPARAM(800, 600));
    // MAKELPARAM keeps only the low 16 bits of each value, so -80 and -60 travel as their
    // two's-complement words.
    EXPECT_EQ(received()[6].lparam, MAKELPARAM(-80, -60));
    EXPECT_EQ(test::focused_window(), hwnd);
    // Creation only sends messages, so the queue is empty: pump dispatches nothing and the list
    // does not grow.
    EXPECT_EQ(pump(), 0);
    EXPECT_EQ(ids().size(), expected.size());
}

TEST_F(Win32_Messages, HiddenWindowIsNeitherShownNorActivated)
{
    const HWND hwnd = create(0x02000000u);
    ASSERT_NE(hwnd, nullptr);
    // Unlike a visible window, WM_SHOWWINDOW and WM_ACTIVATE are missing, and nothing takes the
    // focus.
    EXPECT_EQ(ids(), (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
    EXPECT_EQ(test::focused_window(), nullptr);
}

TEST_F(Win32_Messages, CreationFailsWhenTheWindowRefuses)
{
    struct Case {
        UINT message;
        LRESULT answer;
        std::vector<UINT> tail;
    };
    const Case cases[] = {
        {WM_NCCREATE, FALSE, {WM_NCCREATE, WM_NCDESTROY}},
        {WM_CREATE, -1, {WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
    };
    for (const Case& c : cases) {
        // Resets the fixture before each row, so no handler or log from the previous row carries
        // over.
        SetUp();
        // Captures the row by reference; the rows array outlives the loop, so the handler's answer
        // stays valid.
        handlers()[c.message] = [&c](HWND, WPARAM, LPARAM) { return c.answer; };
        EXPECT_EQ(create(), nullptr) << c.message;
        const std::vector<UINT> all = ids();
        // Compares only the last tail.size() ids. For the WM_CREATE row, the log must end with
        // WM_CREATE, WM_DESTROY, WM_NCDESTROY: a refused WM_CREATE still tears the window down,
        // while a refused WM_NCCREATE skips WM_DESTROY.
        EXPECT_EQ(std::vector<UINT>(all.end() - c.tail.size(), all.end()), c.tail) << c.message;
        EXPECT_EQ(test::window_count(), 0);
        EXPECT_EQ(test::focused_window(), nullptr);
    }
}

TEST_F(Win32_Messages, SentMessagesRunAtOnceAndOnlyPostedOnesAreQueued)
{
    const HWND hwnd = create();
    received().clear();
    handlers()[WM_APP_TEST] = [](HWND, WPARAM wparam, LPARAM) { return static_cast<LRESULT>(wparam * 2); };
    // The handler doubles wparam, so 21 comes back as 42 at once, with nothing queued.
    EXPECT_EQ(SendMessageA(hwnd, WM_APP_TEST, 21, 0), 42);
    ASSERT_EQ(received().size(), 1u);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));

    ASSERT_TRUE(PostMessageA(hwnd, WM_APP_TEST, 5, 6));
    // Posting does not call the procedure; the message waits until it is peeked and dispatched.
    EXPECT_EQ(received().size(), 1u);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, hwnd);
    EXPECT_EQ(msg.message, WM_APP_TEST);
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_EQ(msg.lParam, 6);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // msg still holds the message removed above, so dispatching it runs the handler with wparam 5
    // and returns 10.
    EXPECT_EQ(DispatchMessageA(&msg), 10);
    EXPECT_EQ(received().size(), 2u);

    // This handle is expected to name no window, so posting fails and sets the last error.
    EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFFFFF0)), WM_APP_TEST, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Win32_Messages, PeekFiltersByWindowAndRangeAndQuitComesLast)
{
    const HWND first = create();
    const HWND second = create();
    PostQuitMessage(3);
    PostMessageA(first, WM_APP_TEST, 1, 0);
    PostMessageA(second, WM_CLOSE, 2, 0);
    PostMessageA(nullptr, WM_APP_TEST, 3, 0);

    MSG msg;
    // Filtering by the second window skips the earlier messages for first and the quit message.
    ASSERT_TRUE(PeekMessageA(&msg, second, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    // A window filter of -1 selects messages posted with no window, here the one with wparam 3.
    ASSERT_TRUE(PeekMessageA(&msg, reinterpret_cast<HWND>(static_cast<intptr_t>(-1)), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    // The window filter and range together match nothing: first's remaining WM_APP_TEST lies
    // outside the range.
    EXPECT_FALSE(PeekMessageA(&msg, first, WM_QUIT, WM_CLOSE, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    // Although PostQuitMessage ran before any post, an unfiltered peek returns first's message
    // ahead of WM_QUIT.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.wParam, 3u);
    received().clear();
    // WM_QUIT carries no window, so dispatching it reaches no procedure and returns 0.
    EXPECT_EQ(DispatchMessageA(&msg), 0);
    EXPECT_TRUE(received().empty());
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Win32_Messages, TranslateMessagePostsCharactersBeforeTheNextKey)
{
    struct Case {
        int vk;
        bool alt;
        bool shift;
        std::vector<UINT> messages;
        WPARAM character;
    };
    const Case cases[] = {
        {'A', false, false, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}, 'a'},
        {'A', false, true, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}, 'A'},
        {'7', false, false, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}, '7'},
        {VK_LEFT, false, false, {WM_KEYDOWN, WM_KEYUP}, 0},
        {VK_SPACE, true, false, {WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP}, ' '},
        {'X', true, false, {WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP}, 'x'},
    };
    for (const Case& c : cases) {
        SetUp();
        create();
        // Key messages reach the window but the test keeps the default procedure out of the way.
        for (UINT id : {WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR})
            handlers()[id] = [](HWND, WPARAM, LPARAM) { return LRESULT{0}; };
        // Shift is pressed and never released, so the following letter comes out upper case;
        // received() is cleared afterwards so Shift's own messages do not count.
        if (c.shift) {
            test::simulate_key(VK_SHIFT, true, false);
            pump();
        }
        received().clear();
        test::simulate_key(c.vk, true, c.alt);
        test::simulate_key(c.vk, false, c.alt);
        // The character message is posted when the key-down is translated, so it sits in the queue
        // ahead of the key-up. 'A' yields three messages, while VK_LEFT has no character and
        // yields two.
        EXPECT_EQ(pump(), static_cast<int>(c.messages.size())) << c.vk;
        EXPECT_EQ(ids(), c.messages) << c.vk;
        // A row character of 0 marks a key without a character message; otherwise the character
        // message is the second one received.
        if (c.character) {
            EXPECT_EQ(received()[1].wparam, c.character) << c.vk;
        }
    }
}

TEST_F(Win32_Messages, AltF4ClosesThroughTheDefaultProcedure)
{
    const HWND hwnd = create();
    test::clear_defwindowproc_log();
    test::simulate_key(VK_F4, true, true);
    // Only WM_SYSKEYDOWN is queued. The default procedure turns it into WM_SYSCOMMAND, then
    // WM_CLOSE and the destruction messages, all sent within that one dispatch.
    EXPECT_EQ(pump(), 1);
    EXPECT_EQ(test::defwindowproc_log(),
              (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_EQ(test::window_count(), 0);
    // The handle died during the pump, so querying it fails.
    EXPECT_FALSE(GetWindowRect(hwnd, nullptr));
}

TEST_F(Win32_Messages, CloseRequestIsPostedAndTheDefaultDestroys)
{
    const HWND hwnd = create();
    received().clear();
    test::simulate_close(hwnd);
    // The close request is queued rather than sent, so the procedure hears nothing until the pump.
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(pump(), 1);
    EXPECT_EQ(ids(), (std::vector<UINT>{WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_EQ(test::window_count(), 0);
}

TEST_F(Win32_Messages, MenuLoopOnlyWhereTheEngineProcedureLetsKeysThrough)
{
    struct Keys {
        const char* name;
        std::vector<std::pair<int, bool>> strokes;
        bool alt;
        int with_default;
        int with_engine;
    };
    // with_default and with_engine count menu-loop entries. Bare Alt and F10 enter the loop only
    // through the default procedure, while Alt+Space enters it either way.
    const Keys cases[] = {
        {"Alt", {{VK_MENU, true}, {VK_MENU, false}}, false, 1, 0},
        {"F10", {{VK_F10, true}, {VK_F10, false}}, false, 1, 0},
        {"Alt+Space", {{VK_SPACE, true}, {VK_SPACE, false}}, true, 1, 1},
    };
    for (const Keys& keys : cases) {
        for (const bool engine : {false, true}) {
            SetUp();
            create();
            if (engine) {
                // The engine-like handlers swallow VK_SHIFT through VK_MENU, F10 on key-up, and
                // every system character except space, passing everything else to DefWindowProcA.
                handlers()[WM_SYSKEYDOWN] = [](HWND h, WPARAM w, LPARAM l) {
                    return w >= VK_SHIFT && w <= VK_MENU ? 0 : DefWindowProcA(h, WM_SYSKEYDOWN, w, l);
                };
                handlers()[WM_SYSKEYUP] = [](HWND h, WPARAM w, LPARAM l) {
                    return (w >= VK_SHIFT && w <= VK_MENU) || w == VK_F10 ? 0 : DefWindowProcA(h, WM_SYSKEYUP, w, l);
                };
                handlers()[WM_SYSCHAR] = [](HWND h, WPARAM w, LPARAM l) {
                    return w != ' ' ? 0 : DefWindowProcA(h, WM_SYSCHAR, w, l);
                };
            }
            for (const auto& stroke : keys.strokes)
                test::simulate_key(stroke.first, stroke.second, keys.alt);
            pump();
            EXPECT_EQ(test::menu_loop_entries(), engine ? keys.with_engine : keys.with_default)
                << keys.name << (engine ? " engine" : " default");
        }
    }
}

TEST_F(Win32_Messages, MouseInputSendsSetCursorThenPostsClientCoordinates)
{
    // The window's client area starts at (100, 50) on the screen.
    const HWND hwnd = create(POPUP_STYLE, 100, 50, 640, 480);
    received().clear();
    test::simulate_mouse_button(hwnd, 10, 5, true);
    ASSERT_EQ(ids(), std::vector<UINT>{WM_SETCURSOR});
    // The low word is the hit-test code and the high word is the mouse message that triggered
    // WM_SETCURSOR.
    EXPECT_EQ(received()[0].lparam, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    POINT cursor{};
    GetCursorPos(&cursor);
    // The screen position is the window origin plus the client point: 100 + 10 = 110 and 50 + 5 =
    // 55.
    EXPECT_EQ(cursor.x, 110);
    EXPECT_EQ(cursor.y, 55);
    // The high bit of GetAsyncKeyState means "down now".
    EXPECT_NE(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0);
    // WM_SETCURSOR was sent during the press itself; only WM_LBUTTONDOWN waits in the queue.
    EXPECT_EQ(pump(), 1);
    EXPECT_EQ(received()[1].message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(received()[1].lparam, MAKELPARAM(10, 5));
    EXPECT_EQ(received()[1].wparam, static_cast<WPARAM>(MK_LBUTTON));
    test::simulate_mouse_button(hwnd, 10, 5, false);
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);
    EXPECT_EQ(pump(), 1);
}

// A key or the left button pressed, released and read through GetAsyncKeyState, in turn; read_other
// reads another key, pump runs the engine's message pump.
enum class Stroke { down, up, read, read_other, pump };
// One step of an async-key scenario; answer is checked only for read and read_other.
struct Async_Step {
    Stroke stroke;
    int answer = 0;  // what a read gives, as 16 bits
};
struct Async_Case {
    const char* name;
    std::vector<Async_Step> steps;
};
struct Async_Source {
    const char* name;
    int vk;
};

// gtest prints parameters through these overloads, so failure messages show the row names.
void PrintTo(const Async_Source& source, std::ostream* out) { *out << source.name; }
void PrintTo(const Async_Case& c, std::ostream* out) { *out << c.name; }

// Parameterised over every combination of input source and scenario.
class Win32_Async_Keys : public Win32_Test,
                         public ::testing::WithParamInterface<std::tuple<Async_Source, Async_Case>> {};

// The 0x8000 bit reports that the key is down now, and the 0x0001 bit that it was pressed since
// the previous read of the same key. A read clears only that key's bit.
TEST_P(Win32_Async_Keys, ReadsDownNowAndPressedSinceTheLastRead)
{
    const auto& [source, c] = GetParam();
    const HWND hwnd = create();
    const auto press = [&](bool down) {
        if (source.vk == VK_LBUTTON)
            test::simulate_mouse_button(hwnd, 10, 10, down);
        else
            test::simulate_key(source.vk, down, false);
    };
    // A key different from the source, used to show that reading it leaves the source's pressed
    // bit alone.
    const int other = source.vk == VK_LBUTTON ? VK_RBUTTON : 'B';
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Async_Step& step = c.steps[i];
        if (step.stroke == Stroke::down || step.stroke == Stroke::up)
            press(step.stroke == Stroke::down);
        else if (step.stroke == Stroke::pump)
            pump();
        else
            EXPECT_EQ(GetAsyncKeyState(step.stroke == Stroke::read ? source.vk : other) & 0xFFFF, step.answer)
                << "step " << i;
    }
}

const Async_Source ASYNC_SOURCES[] = {{"key", 'A'}, {"shift", VK_SHIFT}, {"left_button", VK_LBUTTON}};

// For example, two_taps_one_bit: two presses before a read still give 1 just once, and the next
// read gives 0.
const Async_Case ASYNC_CASES[] = {
    {"untouched", {{Stroke::read, 0}}},
    {"tap_between_reads", {{Stroke::down}, {Stroke::up}, {Stroke::read, 0x0001}, {Stroke::read, 0}}},
    {"held", {{Stroke::down}, {Stroke::read, 0x8001}, {Stroke::read, 0x8000}, {Stroke::up}, {Stroke::read, 0}}},
    {"released_and_pressed_again",
     {{Stroke::down}, {Stroke::read, 0x8001}, {Stroke::up}, {Stroke::down}, {Stroke::read, 0x8001}}},
    {"two_taps_one_bit",
     {{Stroke::down}, {Stroke::up}, {Stroke::down}, {Stroke::up}, {Stroke::read, 1}, {Stroke::read, 0}}},
    {"a_second_down_is_no_press", {{Stroke::down}, {Stroke::read, 0x8001}, {Stroke::down}, {Stroke::read, 0x8000}}},
    {"another_read_leaves_the_bit", {{Stroke::down}, {Stroke::up}, {Stroke::read_other, 0}, {Stroke::read, 1}}},
    {"the_message_pump_leaves_the_bit", {{Stroke::down}, {Stroke::up}, {Stroke::pump}, {Stroke::read, 1}}},
};

// Three sources times eight scenarios give 24 tests, named like shift_held or
// left_button_untouched.
INSTANTIATE_TEST_SUITE_P(Cases, Win32_Async_Keys,
                         ::testing::Combine(::testing::ValuesIn(ASYNC_SOURCES), ::testing::ValuesIn(ASYNC_CASES)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

TEST_F(Win32_Messages, DefaultSetCursorShowsTheClassCursorOverTheClient)
{
    const HWND hwnd = create();
    // SetCursor returns the previous cursor, here the arrow, and a null cursor hides the pointer.
    EXPECT_EQ(SetCursor(nullptr), LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_TRUE(test::cursor_hidden());
    // Outside the client area the default handling returns FALSE and leaves the pointer hidden.
    EXPECT_EQ(SendMessageA(hwnd, WM_SETCURSOR, 0, MAKELPARAM(HTCAPTION, WM_MOUSEMOVE)), FALSE);
    EXPECT_TRUE(test::cursor_hidden());
    // Over the client area the default handling shows the arrow and returns TRUE.
    EXPECT_EQ(SendMessageA(hwnd, WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
    EXPECT_EQ(test::current_cursor(), LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_FALSE(test::cursor_hidden());
}

TEST_F(Win32_Messages, DestroyWindowPurgesItsMessagesAndDropsTheFocus)
{
    // The visible window takes the focus, while the window created with the other style does not,
    // so the simulated key below is addressed to the window that gets destroyed.
    const HWND doomed = create();
    const HWND other = create(0x02000000u);
    PostMessageA(doomed, WM_APP_TEST, 0, 0);
    test::simulate_key('A', true, false);
    PostMessageA(other, WM_APP_TEST, 0, 0);
    received().clear();
    EXPECT_TRUE(DestroyWindow(doomed));
    // DestroyWindow sends the destruction messages directly instead of queuing them.
    EXPECT_EQ(ids(), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    EXPECT_EQ(test::focused_window(), nullptr);
    MSG msg;
    // Both messages for the destroyed window, the posted one and the key, were purged, leaving
    // only the other window's.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, other);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // The handle is gone, so a second destroy fails with the invalid-handle error.
    EXPECT_FALSE(DestroyWindow(doomed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

}

}
