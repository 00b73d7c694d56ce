#ifndef KAVO_PLATFORM_TESTING_H
#define KAVO_PLATFORM_TESTING_H

// Controls for tests and hosts: backends, the clock, the virtual desktop, simulated system events and
// input, and inspection of the window manager. Platform state is process-global, like the real one;
// window and message state belongs to the host thread.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kavo_platform::test {

// Returns every subsystem to its start-up state: no windows, classes or messages; real clock; headless
// video on a 1920x1080 X8R8G8B8 desktop; cursor at (0, 0) and shown; keys up; logs cleared; every
// library and export present; pulled audio with every voice stopped, no FMOD sample, the mixer present
// at 65535 (audio objects a caller still holds stay valid).
KAVO_PLATFORM_API void reset_all();

// Video backend. Chosen at the first window-manager use from KAVO_PLATFORM_VIDEO=headless|sdl, else sdl
// when $DISPLAY or $WAYLAND_DISPLAY is set and SDL video starts, else headless (any other value of the
// variable is reported on stderr and counts as unset). set_video_backend
// succeeds only while no window exists; asking for sdl where SDL video cannot start, or would fall back
// on its own to a driver that shows nothing, leaves headless (both return false).
enum class Video_Backend { headless, sdl };
KAVO_PLATFORM_API bool set_video_backend(Video_Backend backend);
KAVO_PLATFORM_API Video_Backend video_backend();

// Clock. The manual clock moves only by advance_ms, Sleep (which adds its argument) and the auto-step,
// added after each GetTickCount read so that busy waits end. tick_count reads without stepping.
// use_manual_clock leaves the auto-step as it was, 0 unless set_auto_step changed it, and at 0 a busy
// wait on GetTickCount never ends. A frame loop's pacing is one (a frame starts at least a millisecond
// after the last): on the manual clock, a host calls set_auto_step(1) or more, or advance_ms before each
// frame.
KAVO_PLATFORM_API void use_manual_clock(uint32_t start_ms);
KAVO_PLATFORM_API void use_real_clock();
KAVO_PLATFORM_API void advance_ms(uint32_t milliseconds);
KAVO_PLATFORM_API void set_auto_step(uint32_t ms_per_read);
KAVO_PLATFORM_API uint32_t tick_count();

// Built-in libraries: hide (or show again) a library from LoadLibraryA or one export from GetProcAddress.
KAVO_PLATFORM_API void set_library_present(const char* library, bool present);
KAVO_PLATFORM_API void set_export_present(const char* library, const char* name, bool present);

// Headless virtual desktop (screen pixels; the format is a D3DFORMAT value).
KAVO_PLATFORM_API void set_screen_size(int width, int height);
KAVO_PLATFORM_API void set_desktop_format(uint32_t format);
KAVO_PLATFORM_API void set_cursor_pos(int x, int y);

// System events, delivered as sent messages before the call returns.
// Gaining focus deactivates the previously focused window first.
KAVO_PLATFORM_API void simulate_focus(HWND hwnd, bool focused);
// Moves the window's top-left corner to (x, y), screen pixels.
KAVO_PLATFORM_API void simulate_move(HWND hwnd, int x, int y);
// User sizing to an outer size of width x height, limited by the window's WM_GETMINMAXINFO answer.
KAVO_PLATFORM_API void simulate_resize(HWND hwnd, int width, int height);
KAVO_PLATFORM_API void simulate_minimize(HWND hwnd);
KAVO_PLATFORM_API void simulate_restore(HWND hwnd);
// New desktop size; every top-level window receives WM_DISPLAYCHANGE.
KAVO_PLATFORM_API void simulate_display_change(int width, int height);

// Input, delivered as posted messages. Mouse points are client coordinates of hwnd; each mouse message
// is preceded by a sent WM_SETCURSOR(HTCLIENT) and moves the simulated cursor to the point. Keys go to
// the focused window (nowhere without one); Alt held, VK_MENU itself and VK_F10 give WM_SYSKEY*.
KAVO_PLATFORM_API void simulate_close(HWND hwnd);
KAVO_PLATFORM_API void simulate_mouse_move(HWND hwnd, int x, int y);
KAVO_PLATFORM_API void simulate_mouse_button(HWND hwnd, int x, int y, bool down);
KAVO_PLATFORM_API void simulate_key(int vk, bool down, bool alt);

struct Window_Info {
    RECT rect;
    DWORD style;
    DWORD ex_style;
    bool visible;
    std::string class_name;
    std::string title;
    bool topmost;
    bool minimized;
};
KAVO_PLATFORM_API bool window_info(HWND hwnd, Window_Info* info);
KAVO_PLATFORM_API bool class_registered(const char* name);
KAVO_PLATFORM_API HCURSOR current_cursor();
KAVO_PLATFORM_API bool cursor_hidden();
// Message ids that reached DefWindowProcA, in order.
KAVO_PLATFORM_API std::vector<UINT> defwindowproc_log();
KAVO_PLATFORM_API void clear_defwindowproc_log();
// Times the default procedure would have entered the modal window-menu loop.
KAVO_PLATFORM_API int menu_loop_entries();
KAVO_PLATFORM_API HWND focused_window();
KAVO_PLATFORM_API int window_count();
// Top-level windows front to back: the topmost band first, then the rest.
KAVO_PLATFORM_API std::vector<HWND> z_order();

}

#include <kavo_platform/testing_audio.h>
#include <kavo_platform/testing_d3d.h>

#endif
