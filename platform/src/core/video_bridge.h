#ifndef KAVO_PLATFORM_CORE_VIDEO_BRIDGE_H
#define KAVO_PLATFORM_CORE_VIDEO_BRIDGE_H

#include <windows.h>

// What the Direct3D device needs from the window manager; implemented by the win32 module.
namespace kavo_platform::video {

bool window_exists(HWND hwnd);
// True while hwnd is the window with the focus (the active window of the desktop).
bool window_has_focus(HWND hwnd);
// Client area size in pixels; 0 by 0 for an unknown window.
void client_size(HWND hwnd, int* width, int* height);
// Desktop pixel format (a D3DFORMAT value) and size, as the adapter's display mode reports them.
uint32_t desktop_format();
void desktop_size(int* width, int* height);
// Shows one X8R8G8B8 frame in the window (stretched to the client area by the SDL backend); rows of
// pitch_pixels 32-bit pixels.
void present(HWND hwnd, const uint32_t* pixels, int width, int height, int pitch_pixels);

}

#endif
