#ifndef KAVO_PLATFORM_WIN32_HEADLESS_BACKEND_H
#define KAVO_PLATFORM_WIN32_HEADLESS_BACKEND_H

#include "win32/display_backend.h"

namespace kavo_platform::win32 {

// The virtual desktop tests configure; the defaults are a common desktop of today.
struct Virtual_Desktop {
    static constexpr int DEFAULT_WIDTH = 1920;
    static constexpr int DEFAULT_HEIGHT = 1080;
    static constexpr uint32_t FORMAT_X8R8G8B8 = 22;

    int width = DEFAULT_WIDTH;
    int height = DEFAULT_HEIGHT;
    uint32_t format = FORMAT_X8R8G8B8;
    POINT cursor{0, 0};
};

// Shows nothing and has no events of its own: everything comes from the test controls.
class Headless_Backend : public Display_Backend {
public:
    explicit Headless_Backend(const Virtual_Desktop& desktop);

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
    const Virtual_Desktop& desktop_;
};

}

#endif
