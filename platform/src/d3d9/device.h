#ifndef KAVO_PLATFORM_D3D9_DEVICE_H
#define KAVO_PLATFORM_D3D9_DEVICE_H

#include "d3d9/rasteriser.h"
#include "d3d9/resource.h"
#include "d3d9/tile_scheduler.h"

#include <kavo_platform/testing_d3d.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace kavo_platform::d3d9 {

class Direct3D;
class Texture;
class Vertex_Buffer;
class Index_Buffer;

constexpr int RENDER_STATE_COUNT = 256;
constexpr int STAGE_COUNT = 8;
constexpr int STAGE_STATE_COUNT = 33;
constexpr int SAMPLER_COUNT = 16;
constexpr int SAMPLER_STATE_COUNT = 14;
// The largest side of a back buffer or texture, as on Direct3D 9 hardware; larger ones are refused
// before anything is allocated.
constexpr UINT MAX_SURFACE_SIZE = 8192;

// The device: state machine, resources and a software back buffer the rasteriser draws into.
class Device final : public IDirect3DDevice9 {
public:
    enum class Status { ok, lost, not_reset };

    Device(Direct3D& owner, HWND focus_window);
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Applies the parameters as creation and Reset do; on failure nothing has changed.
    HRESULT configure(const D3DPRESENT_PARAMETERS& parameters);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND dest_window, const RGNDATA* dirty) override;
    HRESULT GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, void** shared_handle) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                               void** shared_handle) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** buffer, void** shared_handle) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int base_vertex, UINT min_vertex, UINT vertex_count,
                                 UINT start_index, UINT primitive_count) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;

    // Any texture format: the loader's entry for formats CreateTexture does not offer (texels are
    // always stored as A8R8G8B8).
    HRESULT create_texture(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, Texture** texture);

    void resource_created(Resource_Base* resource);
    void resource_destroyed(Resource_Base* resource);

    template <class... Args>
    void record(const char* call, Args... args)
    {
        if (journal_on_)
            append_journal(call, {static_cast<uint64_t>(args)...});
    }
    // Out of line, so that a call records at the cost of one test while the journal is off.
    void append_journal(const char* call, std::initializer_list<uint64_t> args);
    static uint64_t bits(float f)
    {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    }
    static uint64_t address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

    // Test controls
    void lose();
    void make_resettable();
    struct Override {
        HRESULT result = D3D_OK;
        int remaining = 0;
        bool take(HRESULT* hr);
    };
    Override& cooperative_override() { return cooperative_override_; }
    Override& present_override() { return present_override_; }
    Override& reset_override() { return reset_override_; }
    test::Frame back_buffer();
    const test::Frame& presented() const { return presented_; }
    int present_count() const { return present_count_; }
    void enable_journal(bool on) { journal_on_ = on; }
    const std::vector<test::Journal_Entry>& journal() const { return journal_; }
    void clear_journal() { journal_.clear(); }

    // Draws and clears what the device has deferred: before anything reads the back buffer, or changes
    // or frees what the deferred draws read (a texture).
    void finish_draws() { scheduler_.flush(); }
    const Tile_Scheduler& scheduler() const { return scheduler_; }

    // The back buffer as the surface sees it.
    uint32_t* back_buffer_pixels()
    {
        finish_draws();
        restore_back_buffer();
        return colour_.data();
    }
    UINT back_buffer_width() const { return width_; }
    UINT back_buffer_height() const { return height_; }

private:
    ~Device();

    void poll_focus();
    void restore_back_buffer();
    void set_default_states();
    // Stores a state found by state_slot; a null slot is an invalid call.
    HRESULT write_state(DWORD* slot, DWORD value);
    void unbind_all();
    void destroy_if_unused();
    bool default_pool_resources_alive() const;
    // Resolves the pipeline state for a draw; false when the states ask for something not drawable.
    bool resolve_pipeline();
    const D3DMATRIX& combined_transform();
    HRESULT transform_vertices(int base_vertex, UINT min_vertex, UINT vertex_count);
    template <class Indices>
    HRESULT draw(D3DPRIMITIVETYPE type, int base_vertex, UINT min_vertex, UINT vertex_count, Indices indices,
                 UINT primitive_count);
    HRESULT check_draw(D3DPRIMITIVETYPE type, UINT primitive_count) const;

    Direct3D& owner_;
    ULONG refs_ = 1;
    std::vector<Resource_Base*> resources_;
    HWND focus_window_;
    D3DPRESENT_PARAMETERS parameters_{};
    Status status_ = Status::ok;
    bool lost_by_focus_ = false;
    bool in_scene_ = false;

    DWORD render_states_[RENDER_STATE_COUNT];
    DWORD stage_states_[STAGE_COUNT][STAGE_STATE_COUNT];
    DWORD sampler_states_[SAMPLER_COUNT][SAMPLER_STATE_COUNT];
    D3DMATRIX world_;
    D3DMATRIX view_;
    D3DMATRIX projection_;
    D3DMATRIX combined_;
    bool combined_dirty_ = true;
    bool pipeline_dirty_ = true;
    bool pipeline_drawable_ = false;
    D3DVIEWPORT9 viewport_{};

    Texture* textures_[STAGE_COUNT] = {};
    Vertex_Buffer* stream_ = nullptr;
    UINT stream_offset_ = 0;
    UINT stream_stride_ = 0;
    Index_Buffer* indices_ = nullptr;
    DWORD fvf_ = 0;

    UINT width_ = 0;
    UINT height_ = 0;
    bool has_depth_ = false;
    std::vector<uint32_t> colour_;
    std::vector<float> depth_;

    test::Frame presented_;
    // Present hands the back buffer's pixels to presented_ rather than copying them; until something
    // reads, draws or partly clears the back buffer, they stay there (the swap effect keeps them).
    bool back_buffer_presented_ = false;
    int present_count_ = 0;
    Override cooperative_override_;
    Override present_override_;
    Override reset_override_;
    bool journal_on_ = false;
    std::vector<test::Journal_Entry> journal_;

    Pipeline_State pipeline_;
    Render_Target target_;
    Tile_Scheduler scheduler_;
    std::vector<Clear_Rect> clear_rects_;
};

}

#endif
