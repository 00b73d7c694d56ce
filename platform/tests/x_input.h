#ifndef KAVO_PLATFORM_TESTS_X_INPUT_H
#define KAVO_PLATFORM_TESTS_X_INPUT_H

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace kavo_platform::tests {

// Real input through the X server, as a player's devices or xdotool give it: XTest presses buttons and
// keys and moves the pointer as a device does; XWarpPointer puts the pointer at a point. The pointer
// goes back where it was, so that it lies over no later test's window.
class X_Input {
public:
    X_Input() : display_(XOpenDisplay(nullptr))
    {
        Window root = 0;
        Window child = 0;
        int window_x = 0;
        int window_y = 0;
        unsigned int buttons = 0;
        if (display_)
            XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &start_x_, &start_y_, &window_x,
                          &window_y, &buttons);
    }
    ~X_Input()
    {
        if (!display_)
            return;
        warp_to(start_x_, start_y_);
        XCloseDisplay(display_);
    }
    X_Input(const X_Input&) = delete;
    X_Input& operator=(const X_Input&) = delete;

    bool open() const { return display_ != nullptr; }
    void click()
    {
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XSync(display_, False);
    }
    void tap(KeySym key)
    {
        const KeyCode code = XKeysymToKeycode(display_, key);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XSync(display_, False);
    }
    void device_move_to(int x, int y)
    {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XSync(display_, False);
    }
    void device_move_by(int dx, int dy)
    {
        XTestFakeRelativeMotionEvent(display_, dx, dy, CurrentTime);
        XSync(display_, False);
    }
    void warp_to(int x, int y)
    {
        XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, x, y);
        XSync(display_, False);
    }

private:
    Display* display_;
    int start_x_ = 0;
    int start_y_ = 0;
};

}

#endif
