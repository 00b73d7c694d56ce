/*
 * Implements the test controls on top of the window manager singleton. Setters write the manager's
 * Virtual_Desktop, which the headless backend reads on each query. The simulate functions feed the
 * same manager entry points that the SDL backend uses for real events, and the remaining functions
 * read manager state for assertions. Nothing here pumps messages: input and WM_CLOSE wait in the
 * thread queue until the next PeekMessageA, while focus, move, resize, minimise and display
 * changes call window procedures at once.
 */
#include "kavo_platform/testing.h"

#include "win32/window_manager.h"

namespace kavo_platform::test {

namespace {

win32::Window_Manager& manager()
{
    return win32::Window_Manager::singleton();
}

// Moves the virtual cursor to the client point first, so GetCursorPos agrees with the event. An
// unknown window is ignored and the cursor stays where it was.
void post_mouse(HWND hwnd, UINT message, int x, int y)
{
    const win32::Window* window = manager().find(hwnd);
    if (!window)
        return;
    const RECT client = window->client_rect();
    set_cursor_pos(client.left + x, client.top + y);
    manager().mouse_input(hwnd, message, x, y);
}

}

// False once any window exists, or when SDL is asked for but unavailable; in that case headless is
// in use afterwards.
bool set_video_backend(Video_Backend backend)
{
    return manager().choose_backend(backend);
}

Video_Backend video_backend()
{
    return manager().backend_kind();
}

// Only the headless backend reads the virtual desktop, and no WM_DISPLAYCHANGE is sent, unlike
// simulate_display_change.
void set_screen_size(int width, int height)
{
    manager().desktop().width = width;
    manager().desktop().height = height;
}

void set_desktop_format(uint32_t format)
{
    manager().desktop().format = format;
}

void set_cursor_pos(int x, int y)
{
    manager().desktop().cursor = POINT{x, y};
}

void simulate_focus(HWND hwnd, bool focused)
{
    if (focused)
        manager().activate(hwnd);
    else
        manager().deactivate(hwnd);
}

// x and y are the outer window origin; WM_SIZE and WM_MOVE go straight to the window procedure,
// not the queue.
void simulate_move(HWND hwnd, int x, int y)
{
    manager().system_move(hwnd, x, y);
}

void simulate_resize(HWND hwnd, int width, int height)
{
    manager().system_resize(hwnd, width, height);
}

void simulate_minimize(HWND hwnd)
{
    manager().minimize(hwnd);
}

void simulate_restore(HWND hwnd)
{
    manager().restore(hwnd);
}

// The desktop is updated before the notification, so a procedure that queries the screen during
// WM_DISPLAYCHANGE sees the new size.
void simulate_display_change(int width, int height)
{
    set_screen_size(width, height);
    manager().display_changed(width, height);
}

void simulate_close(HWND hwnd)
{
    // Posted, like the SDL close event, so it arrives only through the message loop.
    manager().post(hwnd, WM_CLOSE, 0, 0);
}

void simulate_mouse_move(HWND hwnd, int x, int y)
{
    post_mouse(hwnd, WM_MOUSEMOVE, x, y);
}

void simulate_mouse_button(HWND hwnd, int x, int y, bool down)
{
    post_mouse(hwnd, down ? WM_LBUTTONDOWN : WM_LBUTTONUP, x, y);
}

void simulate_key(int vk, bool down, bool alt)
{
    // Never flagged as a repeat; a second down without an up still carries the previous-state bit,
    // because key_input checks the tracked key state.
    manager().key_input(vk, down, alt, false);
}

bool window_info(HWND hwnd, Window_Info* info)
{
    const win32::Window* window = manager().find(hwnd);
    if (!window)
        return false;
    *info = Window_Info{window->rect,    window->style,  window->ex_style,  window->visible(),
                        window->window_class->name, window->title, window->topmost, window->minimized};
    return true;
}

bool class_registered(const char* name)
{
    return manager().find_class(name) != nullptr;
}

HCURSOR current_cursor()
{
    return manager().cursor();
}

bool cursor_hidden()
{
    // A null cursor counts as hidden, as set_cursor tells the backend.
    return manager().cursor() == nullptr;
}

std::vector<UINT> defwindowproc_log()
{
    return manager().default_log();
}

void clear_defwindowproc_log()
{
    manager().clear_default_log();
}

int menu_loop_entries()
{
    return manager().menu_loop_entries();
}

HWND focused_window()
{
    return manager().focus();
}

int window_count()
{
    return manager().window_count();
}

std::vector<HWND> z_order()
{
    return manager().z_order();
}

}
