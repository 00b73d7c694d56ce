#ifndef KAVO_PLATFORM_WIN32_SDL_BACKEND_H
#define KAVO_PLATFORM_WIN32_SDL_BACKEND_H

#include <map>
#include <memory>

#include "win32/display_backend.h"

struct SDL_Window;
union SDL_Event;
struct SDL_WindowEvent;

namespace kavo_platform::win32 {

class Window_Manager;

// Mirrors every window in an SDL window of its client size (borderless for WS_POPUP; put back at that size
// when resized from outside, unless it has a sizing border), shows presented frames in it, and turns SDL
// events into the messages Windows would deliver.
class Sdl_Backend : public Display_Backend {
public:
    // Null, after saying why once on stderr, when SDL video cannot start, or when SDL fell back on its
    // own to a driver that shows nothing (offscreen, dummy): one named in SDL_VIDEODRIVER is kept.
    static std::unique_ptr<Sdl_Backend> create(Window_Manager& manager);
    ~Sdl_Backend() override;
    Sdl_Backend(const Sdl_Backend&) = delete;
    Sdl_Backend& operator=(const Sdl_Backend&) = delete;

    void window_created(const Window& window) override;
    void window_changed(const Window& window) override;
    void window_destroyed(const Window& window) override;
    void pump() override;

    void screen_size(int* width, int* height) const override;
    uint32_t desktop_format() const override;
    POINT cursor_pos() const override;
    void show_cursor(bool shown) override;
    void present(const Window& window, const uint32_t* pixels, int width, int height, int pitch_pixels) override;

private:
    explicit Sdl_Backend(Window_Manager& manager);

    SDL_Window* sdl_window(HWND hwnd) const;
    HWND window_of(uint32_t sdl_id) const;
    void handle(const SDL_Event& event);
    void handle_window_event(const SDL_WindowEvent& event);

    Window_Manager& manager_;
    std::map<HWND, SDL_Window*> windows_;
};

}

#endif
