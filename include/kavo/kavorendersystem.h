#ifndef KAVO_RENDER_SYSTEM_H
#define KAVO_RENDER_SYSTEM_H

#include <cstddef>
#include <string>

#include <kavo/kavoconfigoption.h>
#include <kavo/kavorect.h>

// The platform's 4 by 4 float matrix (row vectors); a null pointer selects the module's default.
struct D3DXMATRIX;

namespace kavo {

class Render_Texture;
class Render_Window;

// Bit 1: blend by inverse source alpha instead of adding; bit 0: add the vertex colour to the
// texture colour instead of multiplying.
enum Render_Blend : int32_t {
    blend_additive = 0,
    blend_additive_color_add = 1,
    blend_alpha = 2,
    blend_alpha_color_add = 3
};

// One vertex exactly as the device consumes it; copied byte for byte into the vertex buffer.
struct KAVO_API Render_Vertex {
    float x = 0;
    float y = 0;
    float z = 0;
    uint32_t color = 0xFFFFFFFF;
    float u = 0;
    float v = 0;
};

static_assert(sizeof(Render_Vertex) == 24, "Render_Vertex must be 24 bytes");
static_assert(offsetof(Render_Vertex, color) == 12 && offsetof(Render_Vertex, u) == 16 &&
                  offsetof(Render_Vertex, v) == 20,
              "Render_Vertex fields must have no padding");

// Corners 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left; drawn as 0-1-2 and 2-3-0.
struct KAVO_API Render_Quad {
    Render_Quad() : blend(blend_alpha), texture(nullptr) {}

    Render_Blend blend;
    Render_Vertex vertices[4];
    Render_Texture* texture;
};

struct KAVO_API Render_Line {
    Render_Blend blend;
    Render_Vertex vertices[2];
};

// The renderer: render options, window and device creation, frame bracketing, transforms, drawing
// and textures.
class KAVO_API Render_System {
public:
    Render_System();
    virtual ~Render_System();

    virtual Config_Option_Map& config_options();
    virtual void set_config_options(const std::string& name, const std::string& value);
    virtual Rect caption_rect();
    virtual void set_caption_rect(const Rect& rect);
    virtual bool hide_mouse() const;
    virtual void set_hide_mouse(bool hide);
    virtual bool deactivated_on_focus_change() const;
    virtual void set_deactivated_on_focus_change(bool deactivated);

    // Creates the window (owned by the caller) and the device from the options.
    virtual Render_Window* initialise(const std::string& title) = 0;
    virtual void shutdown() = 0;
    // (0, 0, Width, Height) from the options, not from the window.
    virtual Rect get_rect();
    virtual bool zbuffer() = 0;
    virtual void set_zbuffer(bool enable) = 0;
    virtual bool texture_filter() = 0;
    virtual void set_texture_filter(bool linear) = 0;
    virtual void set_world_matrix(const D3DXMATRIX* matrix) = 0;
    virtual void set_view_matrix(const D3DXMATRIX* matrix) = 0;
    virtual void set_projection_matrix(const D3DXMATRIX* matrix) = 0;
    // False: no frame can be drawn now; the caller draws nothing and does not call end_scene.
    virtual bool begin_scene() = 0;
    virtual void end_scene() = 0;
    virtual void clear(uint32_t color) = 0;
    virtual void draw_line(const Render_Line* line) = 0;
    virtual void draw_reserved(void* reserved) = 0;
    virtual void draw_quad(const Render_Quad* quad) = 0;
    virtual Render_Texture* create_texture(const std::string& filename, const std::string& resource_group) = 0;
    virtual Render_Texture* create_texture() = 0;
    virtual void destroy_texture(Render_Texture* texture) = 0;
    virtual void destroy_all_textures() = 0;
    virtual void* get_device() = 0;

protected:
    std::string option_value(const std::string& name) const;

    bool hide_mouse_;
    bool deactivated_on_focus_change_;
    Rect caption_rect_;
    Config_Option_Map options_;
};

}

#endif
