/*
 * Render_System_D3d9 draws through Direct3D 9 one primitive at a time. initialise creates the
 * interface, the window and the buffers, then sets the default matrices and device states; device_
 * must be set by the time create_render_window returns, since initialise_buffer uses it. Each draw
 * writes its vertices at the start of one vertex buffer and draws them with a fixed index pattern.
 * A lost device is found by end_scene and recovered by begin_scene, which returns false until
 * reset succeeds and the buffers are rebuilt. set_blend and set_texture skip calls that would
 * repeat the current state, and begin_scene resets that cache.
 */
#include "rendermodules/kavorendersystemd3d9.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include <windows.h>

#include <kavo/kavoerror.h>

#include "rendermodules/kavorendertextured3d9.h"
#include "rendermodules/kavorenderwindowd3d9.h"

namespace kavo {

namespace {

// Position, diffuse colour and one texture coordinate; Render_Vertex must have this layout for
// VERTEX_STRIDE to match.
const DWORD VERTEX_FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
const UINT VERTEX_STRIDE = sizeof(Render_Vertex);
const UINT MAX_VERTICES = 4000;
// 4000 quads give 24000 16-bit indices, the largest being 15999, which fits in 16 bits.
const UINT MAX_QUADS = 4000;
const UINT INDICES_PER_QUAD = 6;
const DWORD LOST_DEVICE_WAIT_MS = 50;
// tan 15 degrees and pi / 6 as the nearest floats: half and whole of the default vertical field of view.
const float TAN_HALF_FOV = 0.2679492f;
const float FOV = 0.5235988f;

// sscanf leaves 0 when the text does not start with a number, e.g. "" or "abc" give 0 and
// "800x600" gives 800.
int option_int(const std::string& text)
{
    int value = 0;
    std::sscanf(text.c_str(), "%d", &value);
    return value;
}

// Distance from the default eye to the plane z = 0, at which one unit is almost exactly one pixel.
float default_eye_distance(float aspect, float cx)
{
    // cx / aspect equals half the height, so at 800 by 600 this is 300 / 0.2679492 + 1, about
    // 1120.6.
    return static_cast<float>(double(cx) / (double(aspect) * double(TAN_HALF_FOV)) + 1.0);
}

[[noreturn]] void refuse_before_initialise()
{
    throw render_error("render system needs the render window: call initialise first", __LINE__, __FILE__);
}

}

Render_System_D3d9::Render_System_D3d9()
    : d3d_(nullptr),
      device_(nullptr),
      vertex_buffer_(nullptr),
      index_buffer_(nullptr),
      world_matrix_(),
      view_matrix_(),
      projection_matrix_(),
      current_blend_(blend_alpha),
      current_texture_(nullptr),
      current_texture_known_(true),
      device_lost_(false),
      window_(nullptr),
      zbuffer_(false),
      texture_filter_(false)
{
}

Render_System_D3d9::~Render_System_D3d9() { shutdown(); }

// Order matters: the window must exist before the buffers and before the default matrices, which
// read its size.
Render_Window* Render_System_D3d9::initialise(const std::string& title)
{
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d_)
        throw render_error("Can't create D3D interface", __LINE__, __FILE__);
    try {
        create_render_window(title);
        initialise_buffer();
    } catch (...) {
        // Back to the state before initialise, with neither device nor window. Nobody would own the window
        // otherwise: the caller only receives it on success.
        shutdown();
        delete window_;
        window_ = nullptr;
        throw;
    }
    // A null matrix selects the default that maps the window's pixels onto the plane z = 0.
    set_world_matrix(nullptr);
    set_view_matrix(nullptr);
    set_projection_matrix(nullptr);
    set_default_render_states();
    set_default_texture_stage_states();
    set_default_sampler_states();
    set_texture_filter(texture_filter_);
    return window_;
}

void Render_System_D3d9::create_render_window(const std::string& title)
{
    const int width = option_int(option_value("Width"));
    const int height = option_int(option_value("Height"));
    // Any text but exactly "false" asks for full screen.
    const bool fullscreen = option_value("FullScreen") != "false";
    // Held by unique_ptr so a throw from create deletes the window; window_ is set only on
    // success.
    auto window = std::make_unique<Render_Window_D3d9>(GetModuleHandleA(nullptr), this);
    window->create(title, static_cast<unsigned>(width), static_cast<unsigned>(height), fullscreen);
    window_ = window.release();
}

void Render_System_D3d9::initialise_buffer()
{
    // The vertex buffer is in the managed pool and the index buffer in the default pool;
    // restore_lost_device releases both before Reset and finish_restore builds them again.
    if (FAILED(device_->CreateVertexBuffer(MAX_VERTICES * VERTEX_STRIDE, 0, 0, D3DPOOL_MANAGED, &vertex_buffer_,
                                           nullptr)))
        throw render_error("Render_System_D3d9::initialise_buffer() -- CreateVertexBuffer failure ", __LINE__,
                           __FILE__);
    if (FAILED(device_->CreateIndexBuffer(MAX_QUADS * INDICES_PER_QUAD * sizeof(uint16_t), D3DUSAGE_WRITEONLY,
                                          D3DFMT_INDEX16, D3DPOOL_DEFAULT, &index_buffer_, nullptr)))
        throw render_error("Render_System_D3d9::initialise_buffer() -- CreateIndexBuffer failure ", __LINE__,
                           __FILE__);

    void* data = nullptr;
    // Size 0 locks the whole buffer.
    if (FAILED(index_buffer_->Lock(0, 0, &data, 0)) || !data)
        throw render_error("Render_System_D3d9::initialise_buffer() -- Lock IndexBuffer failure ", __LINE__,
                           __FILE__);
    uint16_t* index = static_cast<uint16_t*>(data);
    // Quad n uses corners 4n to 4n + 3 as two triangles 0-1-2 and 2-3-0, e.g. quad 1 gives 4, 5,
    // 6, 6, 7, 4.
    for (UINT quad = 0; quad < MAX_QUADS; ++quad) {
        const uint16_t base = static_cast<uint16_t>(quad * 4);
        const uint16_t pattern[INDICES_PER_QUAD] = {base, uint16_t(base + 1), uint16_t(base + 2),
                                                    uint16_t(base + 2), uint16_t(base + 3), base};
        index = std::copy(pattern, pattern + INDICES_PER_QUAD, index);
    }
    index_buffer_->Unlock();
    bind_buffers();
}

void Render_System_D3d9::bind_buffers()
{
    device_->SetFVF(VERTEX_FVF);
    device_->SetStreamSource(0, vertex_buffer_, 0, VERTEX_STRIDE);
    device_->SetIndices(index_buffer_);
}

// Each buffer is unbound from the device before its release, and a null buffer is skipped.
void Render_System_D3d9::release_buffers()
{
    if (index_buffer_) {
        device_->SetIndices(nullptr);
        index_buffer_->Release();
        index_buffer_ = nullptr;
    }
    if (vertex_buffer_) {
        device_->SetStreamSource(0, nullptr, 0, VERTEX_STRIDE);
        vertex_buffer_->Release();
        vertex_buffer_ = nullptr;
    }
}

void Render_System_D3d9::require_device() const
{
    if (!device_)
        refuse_before_initialise();
}

Size Render_System_D3d9::window_size() const
{
    if (!window_)
        refuse_before_initialise();
    return window_->size();
}

// Each pointer is nulled after its release, so a second call, from the destructor after a failed
// initialise, does nothing.
void Render_System_D3d9::shutdown()
{
    release_buffers();
    if (device_) {
        device_->Release();
        device_ = nullptr;
    }
    if (d3d_) {
        d3d_->Release();
        d3d_ = nullptr;
    }
}

bool Render_System_D3d9::zbuffer() { return zbuffer_; }

void Render_System_D3d9::set_zbuffer(bool enable) { zbuffer_ = enable; }

bool Render_System_D3d9::texture_filter() { return texture_filter_; }

// The choice is stored even without a device and applied during initialise.
void Render_System_D3d9::set_texture_filter(bool linear)
{
    texture_filter_ = linear;
    if (!device_)
        return;
    const DWORD filter = linear ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
}

void Render_System_D3d9::set_world_matrix(const D3DXMATRIX* matrix)
{
    if (matrix)
        world_matrix_ = *matrix;
    else
        D3DXMatrixIdentity(&world_matrix_);
}

void Render_System_D3d9::set_view_matrix(const D3DXMATRIX* matrix)
{
    if (matrix) {
        view_matrix_ = *matrix;
        return;
    }
    // The eye sits over the window's centre looking toward +z with -y up, so y grows downward as
    // on screen; at 800 by 600 the eye is at 400, 300, about -1120.6.
    const Size size = window_size();
    const float aspect = size.width / size.height;
    const float cx = size.width * 0.5f;
    const float cy = size.height * 0.5f;
    const float d = default_eye_distance(aspect, cx);
    const D3DXVECTOR3 eye(cx, cy, -d);
    const D3DXVECTOR3 at(cx, cy, 1.0f);
    const D3DXVECTOR3 up(0.0f, -1.0f, 0.0f);
    D3DXMatrixLookAtRH(&view_matrix_, &eye, &at, &up);
}

void Render_System_D3d9::set_projection_matrix(const D3DXMATRIX* matrix)
{
    if (matrix) {
        projection_matrix_ = *matrix;
        return;
    }
    const Size size = window_size();
    const float aspect = size.width / size.height;
    const float d = default_eye_distance(aspect, size.width * 0.5f);
    // Near at d / 2 and far at 2d keep the plane z = 0, at distance d from the eye, inside the
    // view.
    D3DXMatrixPerspectiveFovRH(&projection_matrix_, FOV, aspect, d * 0.5f, d * 2.0f);
}

void Render_System_D3d9::apply_world_matrix() { device_->SetTransform(D3DTS_WORLD, &world_matrix_); }

void Render_System_D3d9::apply_view_matrix() { device_->SetTransform(D3DTS_VIEW, &view_matrix_); }

void Render_System_D3d9::apply_projection_matrix() { device_->SetTransform(D3DTS_PROJECTION, &projection_matrix_); }

void Render_System_D3d9::set_default_render_states()
{
    // No culling, lighting off, source-alpha blending, and the alpha test drops every pixel whose
    // alpha is 0.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device_->SetRenderState(D3DRS_ALPHAREF, 1);
    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
}

void Render_System_D3d9::set_default_texture_stage_states()
{
    // Both colour and alpha are the texture's multiplied by the vertex colour.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

void Render_System_D3d9::set_default_sampler_states()
{
    device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    set_texture_filter(texture_filter_);
}

bool Render_System_D3d9::begin_scene()
{
    require_device();
    // While lost: not yet reset means reset now, cooperative means rebuild what is missing, still
    // lost means wait 50 ms and skip this frame, anything else throws.
    if (device_lost_) {
        const HRESULT result = device_->TestCooperativeLevel();
        if (result == D3DERR_DEVICENOTRESET)
            restore_lost_device();
        else if (SUCCEEDED(result))
            finish_restore();
        else if (result != D3DERR_DEVICELOST)
            throw render_error("Render_System_D3d9::begin_scene -- Reset error", __LINE__, __FILE__);
        if (device_lost_) {
            Sleep(LOST_DEVICE_WAIT_MS);
            return false;
        }
    }
    // All matrices and states are applied again every frame so a reset device is fully set up;
    // current_blend_ is set to alpha to match the default render states just applied.
    apply_world_matrix();
    apply_view_matrix();
    apply_projection_matrix();
    set_default_render_states();
    set_default_texture_stage_states();
    set_default_sampler_states();
    set_texture_filter(texture_filter_);
    current_blend_ = blend_alpha;
    bind_buffers();
    device_->BeginScene();
    return true;
}

void Render_System_D3d9::end_scene()
{
    require_device();
    device_->EndScene();
    const HRESULT result = device_->Present(nullptr, nullptr, nullptr, nullptr);
    // A lost device only marks the flag; the next begin_scene recovers it.
    if (result == D3DERR_DEVICELOST)
        mark_device_lost();
    else if (FAILED(result))
        throw render_error("Render_System_D3d9::end_scene -- Error Presenting surfaces", __LINE__, __FILE__);
}

void Render_System_D3d9::restore_lost_device()
{
    release_buffers();
    const HRESULT result = device_->Reset(window_->presentation_parameters());
    // Still lost: device_lost_ stays set with the buffers released, so begin_scene waits and tries
    // again.
    if (result == D3DERR_DEVICELOST)
        return;
    if (FAILED(result))
        throw render_error("Render_System_D3d9::restore_lost_device -- Reset error", __LINE__, __FILE__);
    // A reset leaves no texture bound.
    current_texture_ = nullptr;
    current_texture_known_ = true;
    finish_restore();
}

void Render_System_D3d9::finish_restore()
{
    // The buffers are built only when missing; a failure releases any half-built buffer so the
    // next attempt starts clean, and the device stays marked lost.
    if (!vertex_buffer_) {
        try {
            initialise_buffer();
        } catch (...) {
            release_buffers();
            throw;
        }
    }
    device_lost_ = false;
}

void Render_System_D3d9::clear(uint32_t color)
{
    require_device();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.0f, 0);
}

void Render_System_D3d9::set_blend(Render_Blend blend)
{
    // The cached value is updated before the range check, so an out-of-range blend changes no
    // state and a repeat of it is skipped too.
    if (blend == current_blend_)
        return;
    current_blend_ = blend;
    if (blend < blend_additive || blend > blend_alpha_color_add)
        return;
    // The bit of value 2 selects inverse source alpha as destination blend instead of one, and the
    // bit of value 1 adds the texture colour instead of multiplying.
    const bool inverse_alpha = (blend & 2) != 0;
    const bool color_add = (blend & 1) != 0;
    device_->SetRenderState(D3DRS_DESTBLEND, inverse_alpha ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, color_add ? D3DTOP_ADD : D3DTOP_MODULATE);
}

void Render_System_D3d9::set_texture(Render_Texture* texture)
{
    // After forget_bound_texture the cache is unknown, so the next call binds even the same
    // pointer or null.
    if (current_texture_known_ && texture == current_texture_)
        return;
    IDirect3DTexture9* native = nullptr;
    if (texture) {
        // A failed decode throws here and leaves the cache as it was, so the next draw tries again.
        texture->ckeck_loaded();
        native = static_cast<Render_Texture_D3d9*>(texture)->get_direct_d3d9_texture();
    }
    // On failure the cache keeps its previous texture, so the next call tries again.
    if (FAILED(device_->SetTexture(0, native)))
        return;
    current_texture_ = texture;
    current_texture_known_ = true;
}

void Render_System_D3d9::forget_bound_texture()
{
    current_texture_ = nullptr;
    current_texture_known_ = false;
}

// False when the buffers are gone after a reset attempt; throws when called before initialise.
bool Render_System_D3d9::has_vertex_buffer() const
{
    if (vertex_buffer_)
        return true;
    require_device();
    return false;
}

// Copies bytes to the start of the buffer, which must not exceed its 4000 vertices; false when the
// lock fails or yields no pointer.
bool Render_System_D3d9::write_vertices(const Render_Vertex* vertices, size_t bytes)
{
    void* data = nullptr;
    if (FAILED(vertex_buffer_->Lock(0, 0, &data, 0)))
        return false;
    if (data)
        std::memcpy(data, vertices, bytes);
    vertex_buffer_->Unlock();
    return data != nullptr;
}

void Render_System_D3d9::draw_quad(const Render_Quad* quad)
{
    if (!has_vertex_buffer())
        return;
    set_texture(quad->texture);
    set_blend(quad->blend);
    if (write_vertices(quad->vertices, sizeof(quad->vertices)))
        device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
}

void Render_System_D3d9::draw_line(const Render_Line* line)
{
    if (!has_vertex_buffer())
        return;
    set_texture(nullptr);
    set_blend(line->blend);
    if (write_vertices(line->vertices, sizeof(line->vertices)))
        device_->DrawPrimitive(D3DPT_LINELIST, 0, 1);
}

void Render_System_D3d9::draw_reserved(void*) {}

// Each texture is recorded in textures_ so destroy_texture and destroy_all_textures can find and
// delete it.
Render_Texture* Render_System_D3d9::create_texture(const std::string& filename, const std::string& resource_group)
{
    auto texture = std::make_unique<Render_Texture_D3d9>(*this, filename, resource_group);
    textures_.push_back(texture.get());
    return texture.release();
}

Render_Texture* Render_System_D3d9::create_texture()
{
    auto texture = std::make_unique<Render_Texture_D3d9>(*this);
    textures_.push_back(texture.get());
    return texture.release();
}

void Render_System_D3d9::destroy_texture(Render_Texture* texture)
{
    // A pointer not in the list, including one already destroyed, is ignored; a bound texture is
    // forgotten before its deletion.
    auto found = std::find(textures_.begin(), textures_.end(), texture);
    if (found == textures_.end())
        return;
    textures_.erase(found);
    if (texture == current_texture_)
        forget_bound_texture();
    delete texture;
}

void Render_System_D3d9::destroy_all_textures()
{
    // Each destroy erases the front entry, so the loop ends when the list is empty.
    while (!textures_.empty())
        destroy_texture(textures_.front());
}

void* Render_System_D3d9::get_device() { return device_; }

IDirect3D9* Render_System_D3d9::get_direct_d3d9() { return d3d_; }

IDirect3DDevice9* Render_System_D3d9::get_direct_d3d9_device() { return device_; }

// Stores the pointer as given; shutdown later calls Release on it.
void Render_System_D3d9::set_direct_d3d9_device(IDirect3DDevice9* device) { device_ = device; }

bool Render_System_D3d9::device_lost() { return device_lost_; }

void Render_System_D3d9::mark_device_lost() { device_lost_ = true; }

}
