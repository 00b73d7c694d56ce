#ifndef KAVO_WINDOW_EVENT_UTILITIES_H
#define KAVO_WINDOW_EVENT_UTILITIES_H

#include <vector>

#include <kavo/kavorect.h>

// The platform's window handle type, declared as the platform declares it.
struct HWND__;

namespace kavo {

class Render_Window;

// Implemented by the host.
class KAVO_API Window_Event_Listener {
public:
    virtual ~Window_Event_Listener() {}
    virtual void on_window_moved(Render_Window* window) = 0;
    virtual void on_window_focus_changed(Render_Window* window) = 0;
    virtual void on_window_resized(Render_Window* window) = 0;
    // The window stays; a host that wants to stop queues the end of rendering itself.
    virtual void on_window_closed(Render_Window* window) = 0;
};

// Connects the game window to the engine: its window procedure, the message pump and the host's
// window listeners.
class KAVO_API Window_Event_Utilities {
public:
    Window_Event_Utilities() = delete;

    static void add_event_listener(Window_Event_Listener* listener);
    static void remove_event_listener(Window_Event_Listener* listener);
    static void add_render_window(Render_Window* window);
    static void remove_render_window(Render_Window* window);
    // Dispatches every pending message; true when at least one was removed from the queue.
    static bool message_pump();
    static intptr_t _WndProc(HWND__* window, uint32_t message, uintptr_t wparam, intptr_t lparam);

    static Render_Window* render_window_;
    static std::vector<Window_Event_Listener*> event_listeners_;
    static Point drag_caption_delta_;
};

}

#endif
