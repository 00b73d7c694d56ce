#ifndef KAVO_PLATFORM_WIN32_X11_POINTER_H
#define KAVO_PLATFORM_WIN32_X11_POINTER_H

struct SDL_Window;

namespace kavo_platform::win32 {

// Where the X server has the pointer, in root-window pixels, asked on the connection of the window's
// display. False when the window is not on X11 or the pointer is on another screen.
bool x11_pointer(SDL_Window* window, int* x, int* y);

}

#endif
