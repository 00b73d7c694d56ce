#ifndef KAVO_PLATFORM_WIN32_WINDOW_MANAGER_H
#define KAVO_PLATFORM_WIN32_WINDOW_MANAGER_H

#include <windows.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kavo_platform/testing.h"
#include "win32/display_backend.h"
#include "win32/headless_backend.h"

namespace kavo_platform::win32 {

struct Window_Class {
    std::string name;
    ATOM atom;
    UINT style;
    WNDPROC procedure;
    HINSTANCE instance;
    HICON icon;
    HCURSOR cursor;
    HBRUSH background;
};

// Distance from each outer edge to the client area.
struct Frame {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct Window {
    HWND hwnd;
    const Window_Class* window_class;
    std::string title;
    DWORD style;
    DWORD ex_style;
    RECT rect;
    // Taken from the style at creation and at SWP_FRAMECHANGED, as Windows recomputes the frame.
    Frame frame;
    bool topmost = false;
    bool minimized = false;
    bool destroying = false;

    bool visible() const { return (style & WS_VISIBLE) != 0; }
    // Has a sizing border (WS_THICKFRAME): the user may resize it.
    bool sizable() const;
    // Client area in screen coordinates.
    RECT client_rect() const;
};

// Frame model: a window with a caption, border, dialog frame or sizing frame gets 8 pixels on every
// side, plus a 23-pixel caption on top when it has the full caption. Borderless windows (the
// engine's WS_POPUP and full-screen styles) have client = window rectangle.
Frame frame_for_style(DWORD style);

// The in-process window manager: classes, windows, focus, z order, cursor and key state. All calls
// come from the host thread. Each call that sends a message looks the window up again afterwards,
// since the window procedure may have destroyed it.
class Window_Manager {
public:
    static Window_Manager& singleton();

    ATOM register_class(const WNDCLASSA& wc);
    const Window_Class* find_class(LPCSTR name) const;
    HWND create_window(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width,
                       int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
    bool destroy_window(HWND hwnd);
    Window* find(HWND hwnd);
    int window_count() const { return static_cast<int>(windows_.size()); }
    std::vector<HWND> z_order() const { return z_order_; }

    LRESULT send(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    bool post(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    bool peek(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove);

    bool set_window_pos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags);
    LONG set_window_long(HWND hwnd, int index, LONG value);
    LONG window_long(HWND hwnd, int index);

    // System events: the messages are sent before these return.
    void activate(HWND hwnd);
    void deactivate(HWND hwnd);
    HWND focus() const { return focus_; }
    void system_move(HWND hwnd, int x, int y);
    void system_resize(HWND hwnd, int width, int height);
    void minimize(HWND hwnd);
    void restore(HWND hwnd);
    void display_changed(int width, int height);

    // Input: WM_SETCURSOR is sent, the input message posted.
    void mouse_input(HWND hwnd, UINT message, int client_x, int client_y);
    void key_input(int vk, bool down, bool alt, bool repeat);
    bool key_down(int vk) const;
    // GetAsyncKeyState: 0x8000 while the key or button is down, plus bit 0 when it went down since the
    // last read of this key, which clears that bit.
    SHORT read_async_key(int vk);

    HCURSOR set_cursor(HCURSOR cursor);
    HCURSOR cursor() const { return cursor_; }
    POINT cursor_pos();

    void log_default(UINT message) { default_log_.push_back(message); }
    const std::vector<UINT>& default_log() const { return default_log_; }
    void clear_default_log() { default_log_.clear(); }
    void enter_menu_loop() { ++menu_loop_entries_; }
    int menu_loop_entries() const { return menu_loop_entries_; }

    Display_Backend& backend();
    // Only while no window exists.
    bool choose_backend(test::Video_Backend kind);
    test::Video_Backend backend_kind();
    Virtual_Desktop& desktop() { return desktop_; }

    void reset();

private:
    Window_Manager();

    void choose_default_backend();
    void remove_window(HWND hwnd);
    void set_key(int vk, bool down);
    void place_in_z_order(Window& window, HWND insert_after);
    void send_size(HWND hwnd);
    void send_move(HWND hwnd);
    // Stores the rectangle and frame, then sends WM_SIZE and WM_MOVE for what changed of the client area.
    void apply_geometry(HWND hwnd, const RECT& rect, const Frame& frame);
    MINMAXINFO min_max_info(const Window& window);

    std::map<std::string, Window_Class> classes_;
    std::map<HWND, Window> windows_;
    std::vector<HWND> z_order_;
    HWND focus_ = nullptr;
    HCURSOR cursor_;
    std::array<bool, 256> keys_{};
    std::array<bool, 256> pressed_{};  // went down since the last read_async_key
    std::vector<UINT> default_log_;
    int menu_loop_entries_ = 0;
    Virtual_Desktop desktop_;
    std::unique_ptr<Display_Backend> backend_;
    test::Video_Backend backend_kind_ = test::Video_Backend::headless;
};

// The backend KAVO_PLATFORM_VIDEO names, else SDL when $DISPLAY or $WAYLAND_DISPLAY is set, else headless.
test::Video_Backend requested_video_backend();

// The one arrow cursor LoadCursorA(NULL, IDC_ARROW) hands out.
HCURSOR arrow_cursor();

}

#endif
