/*
 * Drives a render window's Windows event handling through simulated platform messages. The checks
 * cover what Window_Event_Utilities reports to registered listeners, what message_pump returns,
 * and what it leaves to the default window procedure. The fixture registers a recording listener
 * in SetUp, and open() then clears the listener's records and the default-procedure log, so only
 * the test's own messages are counted. Config options set on the render system before open()
 * change the handling: deactivation on focus loss, hiding the cursor, and the caption drag area.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kavo/kavorendersystem.h>
#include <kavo/kavoroot.h>
#include <kavo/kavowindoweventutilities.h>

#include "support/root_fixture.h"

namespace pt = kavo_platform::test;
using kavo::Render_Window;
using kavo::Window_Event_Utilities;

namespace {

// Stores each callback's name and window argument at matching positions in two vectors, so tests
// can check the order of events and which window each one was reported for.
class Recording_Window_Listener : public kavo::Window_Event_Listener {
public:
    void on_window_moved(Render_Window* w) override { record("moved", w); }
    void on_window_focus_changed(Render_Window* w) override { record("focus", w); }
    void on_window_resized(Render_Window* w) override { record("resized", w); }
    void on_window_closed(Render_Window* w) override { record("closed", w); }

    std::vector<std::string> events;
    std::vector<Render_Window*> arguments;

private:
    void record(const char* what, Render_Window* w)
    {
        events.push_back(what);
        arguments.push_back(w);
    }
};

class Window_Events : public kavo_test::Root_Fixture {
protected:
    void SetUp() override
    {
        Root_Fixture::SetUp();
        Window_Event_Utilities::add_event_listener(&listener);
    }

    void open()
    {
        open_window();
        pt::clear_defwindowproc_log();
        listener.events.clear();
        listener.arguments.clear();
    }

    // True if the message reached the default window procedure at least once since open() cleared
    // its log.
    bool reached_default(UINT message) const
    {
        for (UINT m : pt::defwindowproc_log())
            if (m == message)
                return true;
        return false;
    }

    Recording_Window_Listener listener;
};

}

TEST_F(Window_Events, PumpReportsOnlyPostedMessages)
{
    open();
    EXPECT_FALSE(Window_Event_Utilities::message_pump()) << "window creation posts nothing";
    pt::simulate_move(hwnd(), 5, 5);
    // simulate_move delivers its message at once, so the listener already has "moved" even though
    // the pump found nothing posted.
    EXPECT_FALSE(Window_Event_Utilities::message_pump()) << "a move is sent, not posted";
    EXPECT_EQ((std::vector<std::string>{"moved"}), listener.events);
    PostQuitMessage(0);
    PostMessageA(hwnd(), WM_MOUSEMOVE, 0, 0);
    // With a quit and a mouse move posted, one pump returns true and the next returns false.
    EXPECT_TRUE(Window_Event_Utilities::message_pump());
    EXPECT_FALSE(Window_Event_Utilities::message_pump());
}

TEST_F(Window_Events, CloseTellsTheListenersAndKeepsTheWindow)
{
    open();
    pt::simulate_close(hwnd());
    EXPECT_TRUE(Window_Event_Utilities::message_pump());
    EXPECT_EQ((std::vector<std::string>{"closed"}), listener.events);
    EXPECT_EQ(window, listener.arguments[0]);
    pt::Window_Info info;
    EXPECT_TRUE(pt::window_info(hwnd(), &info));
    // The close never reaches the default procedure, and that procedure is what destroys a closed
    // window.
    EXPECT_FALSE(reached_default(WM_CLOSE));
}

TEST_F(Window_Events, FocusLossDeactivatesOnlyWhenAsked)
{
    for (const char* deactivated : {"false", "true"}) {
        SCOPED_TRACE(deactivated);
        // Each pass rebuilds the root, so the Deactivated option is set before the window opens.
        TearDown();
        SetUp();
        root->render_system()->set_config_options("Deactivated", deactivated);
        open();
        pt::simulate_focus(hwnd(), false);
        // Only "true" clears active when focus is lost, and the focus event carries a null window
        // in both cases.
        EXPECT_EQ(std::string(deactivated) == "false", window->active());
        EXPECT_EQ((std::vector<std::string>{"focus"}), listener.events);
        EXPECT_EQ(nullptr, listener.arguments[0]);
        pt::simulate_focus(hwnd(), true);
        EXPECT_TRUE(window->active());
    }
}

TEST_F(Window_Events, ResizeAndMinimise)
{
    open();
    pt::simulate_resize(hwnd(), 50, 20);
    kavo_platform::test::Window_Info info;
    ASSERT_TRUE(pt::window_info(hwnd(), &info));
    EXPECT_EQ(100, info.rect.right - info.rect.left) << "minimum tracking size";
    EXPECT_EQ(100, info.rect.bottom - info.rect.top);
    EXPECT_EQ(1, window->moved_or_resized_calls);
    EXPECT_EQ("resized", listener.events.back());

    listener.events.clear();
    pt::simulate_minimize(hwnd());
    // Minimising reports "resized" to listeners without another moved_or_resized call, while a
    // display change does make one.
    EXPECT_EQ(1, window->moved_or_resized_calls);
    EXPECT_EQ((std::vector<std::string>{"resized"}), listener.events);

    pt::simulate_display_change(1280, 1024);
    EXPECT_EQ(2, window->moved_or_resized_calls);
}

TEST_F(Window_Events, SystemMenuKeysDoNotEnterTheMenuLoopButAltSpaceDoes)
{
    open();
    pt::simulate_key(VK_MENU, true, true);
    pt::simulate_key(VK_MENU, false, true);
    pt::simulate_key(VK_F10, true, false);
    pt::simulate_key(VK_F10, false, false);
    pt::simulate_key('X', true, true);
    pt::simulate_key('X', false, true);
    // Pumping until it returns false handles every posted key message before the menu loop entries
    // are counted.
    while (Window_Event_Utilities::message_pump()) {
    }
    EXPECT_EQ(0, pt::menu_loop_entries());

    pt::simulate_key(VK_SPACE, true, true);
    while (Window_Event_Utilities::message_pump()) {
    }
    EXPECT_EQ(1, pt::menu_loop_entries());
}

TEST_F(Window_Events, UnregisteredWindowGetsOnlyTheDefaultProcedure)
{
    open();
    // Once remove_render_window(nullptr) has run, the window's messages reach only the default
    // procedure: the same Alt tap enters the menu loop, and the close reaches no listener and
    // destroys the window.
    Window_Event_Utilities::remove_render_window(nullptr);
    pt::simulate_key(VK_MENU, true, true);
    pt::simulate_key(VK_MENU, false, true);
    while (Window_Event_Utilities::message_pump()) {
    }
    EXPECT_EQ(1, pt::menu_loop_entries());
    pt::simulate_close(hwnd());
    Window_Event_Utilities::message_pump();
    EXPECT_TRUE(listener.events.empty());
    pt::Window_Info info;
    EXPECT_FALSE(pt::window_info(hwnd(), &info)) << "the default procedure destroys a closed window";
}

TEST_F(Window_Events, SetCursorHidesTheCursorOverTheActiveClientAreaWhenAsked)
{
    root->render_system()->set_config_options("Hidemouse", "true");
    open();
    const LPARAM client = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    const LPARAM frame = MAKELPARAM(HTCAPTION, WM_MOUSEMOVE);
    // With Hidemouse "true", the cursor is hidden only over the client area of an active window;
    // over the caption the arrow shows again.
    EXPECT_EQ(0, SendMessageA(hwnd(), WM_SETCURSOR, 0, client));
    EXPECT_TRUE(pt::cursor_hidden());
    SendMessageA(hwnd(), WM_SETCURSOR, 0, frame);
    EXPECT_FALSE(pt::cursor_hidden());
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), pt::current_cursor());
    window->set_active(false);
    SendMessageA(hwnd(), WM_SETCURSOR, 0, client);
    EXPECT_FALSE(pt::cursor_hidden());

    // The option matches case-sensitively in effect, so "True" leaves the cursor visible.
    root->render_system()->set_config_options("Hidemouse", "True");
    window->set_active(true);
    SendMessageA(hwnd(), WM_SETCURSOR, 0, client);
    EXPECT_FALSE(pt::cursor_hidden());
}

TEST_F(Window_Events, CaptionPressStartsADragThatTheLoopFollows)
{
    root->render_system()->set_config_options("Caption", "{0,0,0,30}");
    open();
    // The window now sits at screen (200, 100), so cursor (210, 130) is client (10, 30) and (210,
    // 105) is client (10, 5); y 30 is the caption's bottom edge, which lies outside it.
    SetWindowPos(hwnd(), nullptr, 200, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);

    // Below the caption's bottom edge: no drag.
    pt::set_cursor_pos(210, 130);
    pt::simulate_mouse_button(hwnd(), 10, 30, true);
    Window_Event_Utilities::message_pump();
    EXPECT_FALSE(window->drag_caption());

    pt::set_cursor_pos(210, 105);
    pt::simulate_mouse_button(hwnd(), 10, 5, true);
    Window_Event_Utilities::message_pump();
    ASSERT_TRUE(window->drag_caption());
    // The drag keeps the press's client offset of (10, 5), which the frame loop subtracts from the
    // cursor.
    EXPECT_FLOAT_EQ(10, Window_Event_Utilities::drag_caption_delta_.x);
    EXPECT_FLOAT_EQ(5, Window_Event_Utilities::drag_caption_delta_.y);

    class Mover : public kavo::Frame_Listener {
    public:
        bool frame_started(const kavo::Frame_Event&) override { return true; }
        bool frame_render_targets(const kavo::Frame_Event&) override { return true; }
        bool frame_ended(const kavo::Frame_Event&) override
        {
            // The cursor is at (310, 405), so after subtracting the offset the window's top-left
            // ends at (300, 400) and its 800 x 600 size is unchanged; returning false on the
            // second frame ends start_rendering.
            pt::set_cursor_pos(310, 405);
            return ++frames < 2;
        }
        int frames = 0;
    } mover;
    pt::set_auto_step(1);
    root->add_frame_listener(&mover);
    root->start_rendering();
    pt::Window_Info info;
    ASSERT_TRUE(pt::window_info(hwnd(), &info));
    EXPECT_EQ(300, info.rect.left);
    EXPECT_EQ(400, info.rect.top);
    EXPECT_EQ(800, info.rect.right - info.rect.left);
    EXPECT_EQ(600, info.rect.bottom - info.rect.top);

    pt::simulate_mouse_button(hwnd(), 10, 5, false);
    Window_Event_Utilities::message_pump();
    EXPECT_FALSE(window->drag_caption());
    root->remove_frame_listener(&mover);
}

TEST_F(Window_Events, ListenerRegistrationFollowsTheListContract)
{
    Recording_Window_Listener second;
    Window_Event_Utilities::add_event_listener(&second);
    // Adding the same listener twice keeps both entries, so one move is reported twice; each
    // remove takes out one entry, and removing a listener that is no longer there is allowed.
    Window_Event_Utilities::add_event_listener(&second);
    open();
    pt::simulate_move(hwnd(), 1, 1);
    EXPECT_EQ(2u, second.events.size());
    Window_Event_Utilities::remove_event_listener(&second);
    pt::simulate_move(hwnd(), 2, 2);
    EXPECT_EQ(3u, second.events.size());
    Window_Event_Utilities::remove_event_listener(&second);
    Window_Event_Utilities::remove_event_listener(&second);
}
