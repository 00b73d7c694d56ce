/*
 * Reads the pointer position straight from the X server, over the display connection that SDL
 * holds for the window.
 */
#include "win32/x11_pointer.h"

#include <SDL_syswm.h>

namespace kavo_platform::win32 {

bool x11_pointer(SDL_Window* window, int* x, int* y)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    ::Window root = 0;
    ::Window child = 0;
    int window_x = 0;
    int window_y = 0;
    unsigned int buttons = 0;
    // The query is made against the default root window, and the child, window-relative and button
    // outputs are thrown away.
    return XQueryPointer(display, DefaultRootWindow(display), &root, &child, x, y, &window_x, &window_y, &buttons);
}

}
