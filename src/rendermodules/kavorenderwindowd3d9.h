#ifndef KAVO_RENDER_WINDOW_D3D9_H
#define KAVO_RENDER_WINDOW_D3D9_H

#include <string>

#include <d3d9.h>

#include <kavo/kavorenderwindow.h>

namespace kavo {

class Render_System_D3d9;

// The game window on Win32 with the presentation parameters of the device that draws into it.
class Render_Window_D3d9 : public Render_Window {
public:
    Render_Window_D3d9(HINSTANCE instance, Render_System_D3d9* render_system);
    ~Render_Window_D3d9() override;
    // Copies would share, and each destroy, the one native window.
    Render_Window_D3d9(const Render_Window_D3d9&) = delete;
    Render_Window_D3d9& operator=(const Render_Window_D3d9&) = delete;

    uint32_t window_handle() const override;
    void create(const std::string& title, unsigned width, unsigned height, bool fullscreen) override;
    void destroy() override;
    // True while the native window exists, whatever set_visible stored.
    bool visible() const override;
    // Takes effect on the device at its next reset.
    void set_fullscreen(bool fullscreen) override;
    Point position() override;
    // The first argument is the new top edge, the second the new left edge.
    void reposition(int top, int left) override;
    void window_moved_or_resized() override;

    D3DPRESENT_PARAMETERS* presentation_parameters();
    void create_d3d_resources();
    void destroy_d3d_resources();

private:
    void register_window_class();
    void destroy_native_window();

    HWND hwnd_;
    HINSTANCE hinstance_;
    Render_System_D3d9* render_system_;
    D3DPRESENT_PARAMETERS presentation_parameters_;
};

}

#endif
