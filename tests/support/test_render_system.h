/*
 * Declares test doubles for the renderer: a window that opens a real Win32 popup, and a render
 * system that logs the engine's scene, clear and draw calls in order while drawing nothing. Tests
 * read calls and quads after driving the engine. Texture creation answers nullptr and the matrix
 * setters do nothing. The z-buffer and filter settings are stored so they read back as set.
 */
#ifndef KAVO_TESTS_SUPPORT_TEST_RENDER_SYSTEM_H
#define KAVO_TESTS_SUPPORT_TEST_RENDER_SYSTEM_H

#include <string>
#include <vector>

#include <windows.h>

#include <kavo/kavorendersystem.h>
#include <kavo/kavorenderwindow.h>

namespace kavo_test {

// A real borderless Win32 window on the platform, registered with the engine's window procedure.
class Test_Render_Window : public kavo::Render_Window {
public:
    ~Test_Render_Window() override;

    uint32_t window_handle() const override;
    void create(const std::string& title, unsigned width, unsigned height, bool fullscreen) override;
    void destroy() override;
    // Only counts the notifications, for tests to read back through moved_or_resized_calls.
    void window_moved_or_resized() override { ++moved_or_resized_calls; }

    HWND hwnd() const { return hwnd_; }

    int moved_or_resized_calls = 0;

private:
    // Null until create, and null again after destroy.
    HWND hwnd_ = nullptr;
};

// Records what the engine hands to the renderer; draws nothing.
class Test_Render_System : public kavo::Render_System {
public:
    kavo::Render_Window* initialise(const std::string& title) override;
    void shutdown() override {}
    bool zbuffer() override { return zbuffer_; }
    void set_zbuffer(bool enable) override { zbuffer_ = enable; }
    bool texture_filter() override { return texture_filter_; }
    void set_texture_filter(bool linear) override { texture_filter_ = linear; }
    void set_world_matrix(const D3DXMATRIX*) override {}
    void set_view_matrix(const D3DXMATRIX*) override {}
    void set_projection_matrix(const D3DXMATRIX*) override {}
    bool begin_scene() override;
    void end_scene() override { calls.push_back("end_scene"); }
    void clear(uint32_t color) override;
    void draw_line(const kavo::Render_Line*) override { calls.push_back("draw_line"); }
    void draw_reserved(void*) override {}
    void draw_quad(const kavo::Render_Quad* quad) override;
    kavo::Render_Texture* create_texture(const std::string&, const std::string&) override { return nullptr; }
    kavo::Render_Texture* create_texture() override { return nullptr; }
    void destroy_texture(kavo::Render_Texture*) override {}
    void destroy_all_textures() override {}
    void* get_device() override { return nullptr; }

    // begin_scene answers this value and logs a failure entry when it is false.
    bool begin_result = true;
    // Entries such as "clear 255" or "draw_quad", in call order.
    std::vector<std::string> calls;
    // A copy of each quad drawn, matching the draw_quad entries in calls.
    std::vector<kavo::Render_Quad> quads;

private:
    bool zbuffer_ = false;
    bool texture_filter_ = false;
};

}

#endif
