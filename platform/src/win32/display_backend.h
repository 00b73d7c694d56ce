#ifndef KAVO_PLATFORM_WIN32_DISPLAY_BACKEND_H
#define KAVO_PLATFORM_WIN32_DISPLAY_BACKEND_H

#include <windows.h>

#include <cstdint>

namespace kavo_platform::win32 {

struct Window;

// What the window manager shows on, and reads the desktop from. The window manager's state is
// authoritative; a backend mirrors it and turns its own events into window-manager calls.
class Display_Backend {
public:
    virtual ~Display_Backend() = default;

    virtual void window_created(const Window& window) = 0;
    // Rectangle, style, visibility, z band or minimised state changed.
    virtual void window_changed(const Window& window) = 0;
    virtual void window_destroyed(const Window& window) = 0;
    // Delivers pending backend events as messages; called by PeekMessageA.
    virtual void pump() = 0;

    virtual void screen_size(int* width, int* height) const = 0;
    virtual uint32_t desktop_format() const = 0;
    virtual POINT cursor_pos() const = 0;
    virtual void show_cursor(bool shown) = 0;
    virtual void present(const Window& window, const uint32_t* pixels, int width, int height, int pitch_pixels) = 0;
};

}

#endif
