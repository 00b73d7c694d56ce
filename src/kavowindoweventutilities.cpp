/*
 * Window_Event_Utilities is a static hub between one registered render window, a list of listeners
 * and the window messages handled by _WndProc. While no window is registered, every message goes
 * straight to DefWindowProcA. Move, size, focus, display and close messages update the window and
 * notify the listeners through walk_listeners, which shares the listener_walks counter with
 * remove_listener. A left press inside the render system's caption rect starts a caption drag and
 * records the cursor's offset in drag_caption_delta_; the release ends it. message_pump drains the
 * thread's queue without waiting.
 */
#include <kavo/kavowindoweventutilities.h>

#include <windows.h>

#include <kavo/kavorendersystem.h>
#include <kavo/kavorenderwindow.h>
#include <kavo/kavoroot.h>

#include "kavolistenerwalk.h"

namespace kavo {

Render_Window* Window_Event_Utilities::render_window_ = nullptr;
std::vector<Window_Event_Listener*> Window_Event_Utilities::event_listeners_;
Point Window_Event_Utilities::drag_caption_delta_;

namespace {

// One member-function pointer type lets a single helper call any of the listener callbacks.
typedef void (Window_Event_Listener::*Listener_Call)(Render_Window*);

// Walks of the listener list in progress: a listener may pump messages, whose events walk it again.
unsigned listener_walks = 0;

void tell_listeners(Listener_Call call, Render_Window* argument)
{
    walk_listeners(Window_Event_Utilities::event_listeners_, listener_walks,
                   [call, argument](Window_Event_Listener* listener) { (listener->*call)(argument); });
}

Render_System* render_system() { return Root::singleton()->render_system(); }

// lparam carries the press in client coordinates; the stored delta is the cursor's offset from the
// window's top-left corner on screen, e.g. cursor 300, 200 with the window at 250, 180 gives 50,
// 20.
void start_caption_drag(Render_Window* window, LPARAM lparam)
{
    const Point press(static_cast<float>(LOWORD(lparam)), static_cast<float>(HIWORD(lparam)));
    if (!render_system()->caption_rect().pt_in_rect(press))
        return;
    POINT cursor;
    RECT rect;
    GetCursorPos(&cursor);
    GetWindowRect(reinterpret_cast<HWND>(static_cast<uintptr_t>(window->window_handle())), &rect);
    Window_Event_Utilities::drag_caption_delta_ =
        Point(static_cast<float>(cursor.x - rect.left), static_cast<float>(cursor.y - rect.top));
    window->set_drag_caption(true);
}

void set_cursor(Render_Window* window, LPARAM lparam)
{
    // The cursor is hidden only over the client area of an active window when the render system
    // asks for it; everywhere else the arrow is shown.
    if (window->active() && render_system()->hide_mouse() && LOWORD(lparam) == HTCLIENT)
        SetCursor(nullptr);
    else
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}

}

// No duplicate check: a listener added twice is told twice.
void Window_Event_Utilities::add_event_listener(Window_Event_Listener* listener)
{
    event_listeners_.push_back(listener);
}

void Window_Event_Utilities::remove_event_listener(Window_Event_Listener* listener)
{
    remove_listener(event_listeners_, listener_walks, listener);
}

// Only one window is kept: adding replaces it, and removing clears it whatever window is passed.
void Window_Event_Utilities::add_render_window(Render_Window* window) { render_window_ = window; }

void Window_Event_Utilities::remove_render_window(Render_Window*) { render_window_ = nullptr; }

// Returns true when at least one message was dispatched.
bool Window_Event_Utilities::message_pump()
{
    bool handled = false;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        handled = true;
    }
    return handled;
}

intptr_t Window_Event_Utilities::_WndProc(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    Render_Window* registered = render_window_;
    if (!registered)
        return DefWindowProcA(window, message, wparam, lparam);

    switch (message) {
    case WM_MOVE:
        tell_listeners(&Window_Event_Listener::on_window_moved, nullptr);
        break;
    case WM_SIZE:
        // A minimized window is not resized, but listeners still hear of the resize.
        if (wparam != SIZE_MINIMIZED)
            registered->window_moved_or_resized();
        tell_listeners(&Window_Event_Listener::on_window_resized, nullptr);
        break;
    case WM_ACTIVATE:
        // Activation always marks the window active; losing focus makes it inactive only when the
        // render system is set to deactivate on focus change.
        if (LOWORD(wparam) != WA_INACTIVE)
            registered->set_active(true);
        else if (render_system()->deactivated_on_focus_change())
            registered->set_active(false);
        tell_listeners(&Window_Event_Listener::on_window_focus_changed, nullptr);
        break;
    case WM_CLOSE:
        tell_listeners(&Window_Event_Listener::on_window_closed, registered);
        // Returning 0 keeps DefWindowProcA from destroying the window, so closing is left to the
        // listeners.
        return 0;
    case WM_ERASEBKGND:
        return 0;
    case WM_SETCURSOR:
        set_cursor(registered, lparam);
        return 0;
    case WM_GETMINMAXINFO:
        // Keeps the window from being dragged smaller than 100 by 100 pixels.
        reinterpret_cast<MINMAXINFO*>(lparam)->ptMinTrackSize = POINT{100, 100};
        break;
    case WM_DISPLAYCHANGE:
        registered->window_moved_or_resized();
        tell_listeners(&Window_Event_Listener::on_window_resized, nullptr);
        break;
    case WM_SYSKEYDOWN:
        // Lone Shift, Ctrl and Alt presses, their releases and the F10 release are swallowed;
        // every system character but space is swallowed too, so Alt+Space still reaches
        // DefWindowProcA.
        if (wparam == VK_SHIFT || wparam == VK_CONTROL || wparam == VK_MENU)
            return 0;
        break;
    case WM_SYSKEYUP:
        if (wparam == VK_SHIFT || wparam == VK_CONTROL || wparam == VK_MENU || wparam == VK_F10)
            return 0;
        break;
    case WM_SYSCHAR:
        if (wparam != VK_SPACE)
            return 0;
        break;
    case WM_LBUTTONDOWN:
        start_caption_drag(registered, lparam);
        return 0;
    case WM_LBUTTONUP:
        registered->set_drag_caption(false);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

}
