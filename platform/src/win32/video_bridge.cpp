/*
 * Answers the video layer's questions about windows and the desktop from the window manager, and
 * hands frames to whichever backend the manager currently uses.
 */
#include "core/video_bridge.h"

#include "win32/window_manager.h"

namespace kavo_platform::video {

namespace {

win32::Window_Manager& manager()
{
    return win32::Window_Manager::singleton();
}

}

bool window_exists(HWND hwnd)
{
    return manager().find(hwnd) != nullptr;
}

bool window_has_focus(HWND hwnd)
{
    // A null hwnd never counts as focused, even when no window has focus.
    return hwnd && manager().focus() == hwnd;
}

void client_size(HWND hwnd, int* width, int* height)
{
    const win32::Window* window = manager().find(hwnd);
    // An unknown window reports a size of 0x0.
    const RECT client = window ? window->client_rect() : RECT{};
    *width = client.right - client.left;
    *height = client.bottom - client.top;
}

uint32_t desktop_format()
{
    return manager().backend().desktop_format();
}

void desktop_size(int* width, int* height)
{
    manager().backend().screen_size(width, height);
}

void present(HWND hwnd, const uint32_t* pixels, int width, int height, int pitch_pixels)
{
    const win32::Window* window = manager().find(hwnd);
    // Frames that are empty, have no pixels, or belong to a window that no longer exists are
    // dropped before they reach the backend.
    if (window && pixels && width > 0 && height > 0)
        manager().backend().present(*window, pixels, width, height, pitch_pixels);
}

}
