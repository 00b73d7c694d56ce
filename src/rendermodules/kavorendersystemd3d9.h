#ifndef KAVO_RENDER_SYSTEM_D3D9_H
#define KAVO_RENDER_SYSTEM_D3D9_H

#include <string>
#include <vector>

#include <d3d9.h>
#include <d3dx9.h>

#include <kavo/kavorendersystem.h>

namespace kavo {

class Render_Window_D3d9;

// The renderer on Direct3D 9: one vertex and one index buffer through which every quad and line is
// drawn at once, the four blend modes as device states, the default 2D camera, lost-device recovery
// and the textures of the imagesets.
class Render_System_D3d9 : public Render_System {
public:
    Render_System_D3d9();
    ~Render_System_D3d9() override;
    Render_System_D3d9(const Render_System_D3d9&) = delete;
    Render_System_D3d9& operator=(const Render_System_D3d9&) = delete;

    Render_Window* initialise(const std::string& title) override;
    void shutdown() override;
    bool zbuffer() override;
    void set_zbuffer(bool enable) override;
    bool texture_filter() override;
    void set_texture_filter(bool linear) override;
    void set_world_matrix(const D3DXMATRIX* matrix) override;
    void set_view_matrix(const D3DXMATRIX* matrix) override;
    void set_projection_matrix(const D3DXMATRIX* matrix) override;
    bool begin_scene() override;
    void end_scene() override;
    void clear(uint32_t color) override;
    void draw_line(const Render_Line* line) override;
    void draw_reserved(void* reserved) override;
    void draw_quad(const Render_Quad* quad) override;
    Render_Texture* create_texture(const std::string& filename, const std::string& resource_group) override;
    Render_Texture* create_texture() override;
    void destroy_texture(Render_Texture* texture) override;
    void destroy_all_textures() override;
    void* get_device() override;

    IDirect3D9* get_direct_d3d9();
    IDirect3DDevice9* get_direct_d3d9_device();
    void set_direct_d3d9_device(IDirect3DDevice9* device);
    bool device_lost();
    void mark_device_lost();
    // Throws render_error when there is no device: before initialise, after a failed one or after shutdown.
    void require_device() const;

private:
    void create_render_window(const std::string& title);
    void initialise_buffer();
    void restore_lost_device();
    // The device counts as restored only once its buffers exist. A rebuild that fails throws and leaves no
    // buffer, so that the next frame, finding the device healthy, tries again.
    void finish_restore();
    // The default view and projection read it: throws render_error before initialise.
    Size window_size() const;
    void set_blend(Render_Blend blend);
    void set_texture(Render_Texture* texture);
    void set_default_render_states();
    void set_default_texture_stage_states();
    void set_default_sampler_states();
    void apply_world_matrix();
    void apply_view_matrix();
    void apply_projection_matrix();
    void bind_buffers();
    void release_buffers();
    // False while the buffers are being rebuilt, when draws are skipped; throws render_error when there is no
    // device either.
    bool has_vertex_buffer() const;
    // Copies the vertices to the start of the vertex buffer; false when it cannot be locked.
    bool write_vertices(const Render_Vertex* vertices, size_t bytes);
    void forget_bound_texture();

    IDirect3D9* d3d_;
    IDirect3DDevice9* device_;
    IDirect3DVertexBuffer9* vertex_buffer_;
    IDirect3DIndexBuffer9* index_buffer_;
    D3DXMATRIX world_matrix_;
    D3DXMATRIX view_matrix_;
    D3DXMATRIX projection_matrix_;
    Render_Blend current_blend_;
    Render_Texture* current_texture_;
    // False once the bound texture is unknown (its object was destroyed): the next set_texture binds
    // whatever it is given, null included.
    bool current_texture_known_;
    std::vector<Render_Texture*> textures_;
    bool device_lost_;
    Render_Window_D3d9* window_;
    bool zbuffer_;
    bool texture_filter_;
};

}

#endif
