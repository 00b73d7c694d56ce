/*
 * Implements a software IDirect3DDevice9. It keeps render, stage and sampler state arrays, the
 * three transforms and the bound stream, index buffer and textures, and hands drawing to
 * scheduler_, which fills colour_ and depth_. Each draw checks its inputs and has resolve_pipeline
 * turn the states into a Pipeline_State; this happens only after a state change, and fails for
 * combinations the device cannot draw. The draw then transforms the reached vertices once into the
 * scheduler's vertex room and queues lines, triangles or quads by their place in that room.
 * Present swaps the back buffer into presented_, and the next draw or Clear copies it back. The
 * device is deleted only when both its own count and its resource list are empty.
 */
#include "d3d9/device.h"

#include "core/video_bridge.h"
#include "d3d9/buffers.h"
#include "d3d9/direct3d.h"
#include "d3d9/registry.h"
#include "d3d9/surface.h"
#include "d3d9/texture.h"
#include "d3d9/unknown.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>
#include <new>

namespace kavo_platform::d3d9 {

namespace {

// check_draw refuses any FVF bit outside these and requires D3DFVF_XYZ, so vertices are 12 to 24
// bytes.
constexpr DWORD SUPPORTED_FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

void set_identity(D3DMATRIX* m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m->m[r][c] = r == c ? 1.0f : 0.0f;
}

// Row r of a times column c of b. With row vectors, a vertex times world, view and projection
// multiplied in that order equals applying them one after another.
void multiply(const D3DMATRIX& a, const D3DMATRIX& b, D3DMATRIX* out)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out->m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] + a.m[r][3] * b.m[3][c];
}

UINT vertices_per_primitive(D3DPRIMITIVETYPE type)
{
    // Only triangle and line lists get past check_draw, so anything else here is a line list.
    return type == D3DPT_TRIANGLELIST ? 3 : 2;
}

bool valid_compare(DWORD func)
{
    // Accepts the comparison enumeration from D3DCMP_NEVER to D3DCMP_ALWAYS; 0 and higher values
    // make the pipeline undrawable.
    return func >= D3DCMP_NEVER && func <= D3DCMP_ALWAYS;
}

bool valid_blend(DWORD factor)
{
    // Only these four factors can be drawn; any other fails resolve_pipeline while blending is on.
    return factor == D3DBLEND_ZERO || factor == D3DBLEND_ONE || factor == D3DBLEND_SRCALPHA ||
           factor == D3DBLEND_INVSRCALPHA;
}

bool valid_filter(DWORD filter)
{
    return filter == D3DTEXF_POINT || filter == D3DTEXF_LINEAR;
}

bool valid_stage_op(DWORD op)
{
    // The operations that Stage_Op can express; DISABLE is handled before the mapping.
    switch (op) {
    case D3DTOP_DISABLE:
    case D3DTOP_SELECTARG1:
    case D3DTOP_SELECTARG2:
    case D3DTOP_MODULATE:
    case D3DTOP_MODULATE2X:
    case D3DTOP_ADD:
        return true;
    default:
        return false;
    }
}

bool valid_stage_arg(DWORD arg)
{
    return arg == D3DTA_DIFFUSE || arg == D3DTA_CURRENT || arg == D3DTA_TEXTURE;
}

bool reads_texture(DWORD op, DWORD arg1, DWORD arg2)
{
    // Whether the operation uses a TEXTURE argument: MODULATE with DIFFUSE and TEXTURE does, while
    // SELECTARG1 with the same arguments does not.
    switch (op) {
    case D3DTOP_DISABLE: return false;
    case D3DTOP_SELECTARG1: return arg1 == D3DTA_TEXTURE;
    case D3DTOP_SELECTARG2: return arg2 == D3DTA_TEXTURE;
    default: return arg1 == D3DTA_TEXTURE || arg2 == D3DTA_TEXTURE;
    }
}

Stage_Op stage_op(DWORD op)
{
    // Callers handle DISABLE before mapping, so the default stands for SELECTARG1.
    switch (op) {
    case D3DTOP_SELECTARG2: return Stage_Op::select_arg2;
    case D3DTOP_MODULATE: return Stage_Op::modulate;
    case D3DTOP_MODULATE2X: return Stage_Op::modulate_2x;
    case D3DTOP_ADD: return Stage_Op::add;
    default: return Stage_Op::select_arg1;
    }
}

// At stage 0, CURRENT is the diffuse colour.
Stage_Arg stage_arg(DWORD arg)
{
    return arg == D3DTA_TEXTURE ? Stage_Arg::texture : Stage_Arg::diffuse;
}

// Output equals the diffuse colour. Used when stage 0 or its alpha part is off, or when it reads a
// missing texture.
constexpr Stage_Setup SELECT_DIFFUSE{Stage_Op::select_arg1, Stage_Arg::diffuse, Stage_Arg::diffuse};

template <class T>
T read(const uint8_t* p)
{
    // Copied through memcpy because vertex and index data sit at any byte offset and stride,
    // without alignment.
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Where a draw's vertices come from: in order from the first, or through an index list.
struct In_Order {
    UINT first;
    // DrawPrimitive also passes first as min_vertex, so the place among the transformed vertices
    // is just i.
    uint32_t operator[](UINT i) const { return first + i; }
    // The caller's vertex range is exactly the sequence.
    bool within(UINT, UINT, UINT) const { return true; }
};

template <class Index>
struct From_Indices {
    const uint8_t* bytes;
    uint32_t operator[](UINT i) const { return read<Index>(bytes + size_t(i) * sizeof(Index)); }
    // True when the first `count` indices all lie in [min_vertex, min_vertex + vertex_count). In 64 bits
    // an index below min_vertex wraps to an offset past any count.
    bool within(UINT count, UINT min_vertex, UINT vertex_count) const
    {
        // For min_vertex 10 and vertex_count 4, indices 10 to 13 give at most 3 and pass, while
        // index 9 gives 2^64 - 1 and fails.
        uint64_t furthest = 0;
        for (UINT i = 0; i < count; ++i)
            furthest = std::max(furthest, uint64_t((*this)[i]) - min_vertex);
        return furthest < vertex_count;
    }
};

// Vertices of one layout (position, then diffuse and uv where present) into clip space. Each lane
// computes x * m._1c + y * m._2c + z * m._3c + m._4c in that order, as four scalar sums would.
template <bool DIFFUSE, bool UV>
void transform(const D3DMATRIX& m, uint32_t colour_mask, const uint8_t* p, size_t stride, UINT count,
               Clip_Vertex* out)
{
    // x, y, z, w and r, g, b, a must each be four adjacent floats for the 16-byte stores below.
    static_assert(offsetof(Clip_Vertex, w) == offsetof(Clip_Vertex, x) + 12 &&
                  offsetof(Clip_Vertex, a) == offsetof(Clip_Vertex, r) + 12);
    const __m128 r1 = _mm_loadu_ps(m.m[0]), r2 = _mm_loadu_ps(m.m[1]), r3 = _mm_loadu_ps(m.m[2]),
                 r4 = _mm_loadu_ps(m.m[3]);
    const __m128i zero = _mm_setzero_si128();
    // Position takes 12 bytes and a diffuse colour 4, so uv follows at 16 or 12.
    constexpr UINT UV_OFFSET = DIFFUSE ? 16 : 12;
    for (UINT i = 0; i < count; ++i, p += stride, ++out) {
        auto term = [p](UINT offset, __m128 row) { return _mm_mul_ps(_mm_set1_ps(read<float>(p + offset)), row); };
        // w is taken as 1, so the fourth row is added unscaled.
        _mm_storeu_ps(&out->x, _mm_add_ps(_mm_add_ps(_mm_add_ps(term(0, r1), term(4, r2)), term(8, r3)), r4));
        if (UV) {
            std::memcpy(&out->u, p + UV_OFFSET, 2 * sizeof(float));
        } else {
            out->u = 0.0f;
            out->v = 0.0f;
        }
        // Without a diffuse colour the vertex is opaque white. The mask then applies, so with
        // lighting on, 0x80FF0000 becomes 0x80000000.
        const uint32_t colour = (DIFFUSE ? read<uint32_t>(p + 12) : 0xFFFFFFFFu) & colour_mask;
        // Widens the four bytes, in memory order B, G, R, A, to four 32-bit lanes.
        const __m128i bgra = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(colour)), zero), zero);
        const __m128 channels = _mm_cvtepi32_ps(bgra);
        // The shuffle picks lanes 2, 1, 0, 3 to store R, G, B, A as floats from 0 to 255, not
        // scaled to 1.
        _mm_storeu_ps(&out->r, _mm_shuffle_ps(channels, channels, _MM_SHUFFLE(3, 0, 1, 2)));
    }
}

using Transform = void (*)(const D3DMATRIX&, uint32_t, const uint8_t*, size_t, UINT, Clip_Vertex*);

// By diffuse, then uv present.
constexpr Transform TRANSFORMS[2][2] = {{transform<false, false>, transform<false, true>},
                                        {transform<true, false>, transform<true, true>}};

// Where a state is kept; null for a type or unit out of range.
template <size_t TYPES>
DWORD* state_slot(DWORD (&states)[TYPES], DWORD type)
{
    // A null slot makes the Set and Get methods return D3DERR_INVALIDCALL.
    return type < TYPES ? &states[type] : nullptr;
}

template <size_t UNITS, size_t TYPES>
DWORD* state_slot(DWORD (&states)[UNITS][TYPES], DWORD unit, DWORD type)
{
    return unit < UNITS ? state_slot(states[unit], type) : nullptr;
}

HRESULT read_state(const DWORD* slot, DWORD* value)
{
    if (!slot || !value)
        return D3DERR_INVALIDCALL;
    *value = *slot;
    return D3D_OK;
}

}

Device::Device(Direct3D& owner, HWND focus_window)
    : owner_(owner), focus_window_(focus_window), scheduler_(render_threads(), render_threads_judged())
{
    owner_.device_created();
    count_device(1);
    // Runs here and again in configure, once has_depth_ is known.
    set_default_states();
}

Device::~Device()
{
    forget_device(this);
    count_device(-1);
    owner_.device_destroyed();
}

bool Device::Override::take(HRESULT* hr)
{
    // remaining 0 means no override, and a negative count never runs out. For 2, the next two
    // calls return result and the third goes on normally.
    if (remaining == 0)
        return false;
    if (remaining > 0)
        --remaining;
    *hr = result;
    return true;
}

HRESULT Device::configure(const D3DPRESENT_PARAMETERS& parameters)
{
    UINT width = parameters.BackBufferWidth;
    UINT height = parameters.BackBufferHeight;
    HWND window = parameters.hDeviceWindow ? parameters.hDeviceWindow : focus_window_;
    if (parameters.hDeviceWindow && !video::window_exists(parameters.hDeviceWindow))
        return D3DERR_INVALIDCALL;
    // A windowed device with a zero dimension takes it from the window's client area: 0 by 0 in an
    // 800 by 600 client gives 800 by 600, and an unknown window gives 0 and fails below.
    if (parameters.Windowed && (width == 0 || height == 0)) {
        int w = 0, h = 0;
        video::client_size(window, &w, &h);
        width = width ? width : static_cast<UINT>(std::max(w, 0));
        height = height ? height : static_cast<UINT>(std::max(h, 0));
    }
    if (width == 0 || height == 0 || width > MAX_SURFACE_SIZE || height > MAX_SURFACE_SIZE)
        return D3DERR_INVALIDCALL;
    if (!parameters.Windowed && parameters.BackBufferFormat == D3DFMT_UNKNOWN)
        return D3DERR_INVALIDCALL;
    if (parameters.EnableAutoDepthStencil && parameters.AutoDepthStencilFormat != D3DFMT_D16)
        return D3DERR_INVALIDCALL;
    // Allocation goes into locals, so running out of memory, like every check above, leaves the
    // device as it was.
    size_t pixels = size_t(width) * height;
    std::vector<uint32_t> colour;
    std::vector<float> depth;
    try {
        // Opaque black colour and depth 1.0, the far plane, everywhere.
        colour.assign(pixels, 0xFF000000u);
        depth.assign(parameters.EnableAutoDepthStencil ? pixels : 0, 1.0f);
        // Present trades the back buffer for the presented frame's buffer: room for a frame there
        // keeps later frames from allocating.
        presented_.pixels.reserve(pixels);
    } catch (const std::bad_alloc&) {
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    // Runs before the swap because the scheduler's target points into the current buffers, which
    // the swapped-out locals free on return.
    scheduler_.discard();
    colour_.swap(colour);
    back_buffer_presented_ = false;
    depth_.swap(depth);
    unbind_all();
    parameters_ = parameters;
    width_ = width;
    height_ = height;
    // Set before set_default_states, whose D3DRS_ZENABLE value follows it.
    has_depth_ = parameters.EnableAutoDepthStencil != FALSE;
    viewport_ = {0, 0, width, height, 0.0f, 1.0f};
    set_default_states();
    // A successful configure is what brings a lost or not-reset device back to ok.
    status_ = Status::ok;
    lost_by_focus_ = false;
    in_scene_ = false;
    return D3D_OK;
}

void Device::set_default_states()
{
    // Every slot starts at 0, then the listed states get their start-up values.
    std::fill(std::begin(render_states_), std::end(render_states_), 0);
    render_states_[D3DRS_ZENABLE] = has_depth_ ? D3DZB_TRUE : D3DZB_FALSE;
    render_states_[D3DRS_FILLMODE] = D3DFILL_SOLID;
    render_states_[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    render_states_[D3DRS_ZWRITEENABLE] = TRUE;
    render_states_[D3DRS_ALPHATESTENABLE] = FALSE;
    render_states_[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    render_states_[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    render_states_[D3DRS_CULLMODE] = D3DCULL_CCW;
    render_states_[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    render_states_[D3DRS_ALPHAREF] = 0;
    render_states_[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    render_states_[D3DRS_ALPHABLENDENABLE] = FALSE;
    // With lighting on by default, colour_mask keeps only vertex alpha until the application turns
    // lighting off.
    render_states_[D3DRS_LIGHTING] = TRUE;
    render_states_[D3DRS_COLORWRITEENABLE] = 0xF;
    render_states_[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        DWORD* s = stage_states_[stage];
        std::fill(s, s + STAGE_STATE_COUNT, 0);
        // Stage 0 starts as texture times diffuse colour with texture alpha; later stages start
        // off.
        s[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        s[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        s[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        s[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    }
    for (auto& sampler : sampler_states_) {
        std::fill(std::begin(sampler), std::end(sampler), 0);
        sampler[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    }
    set_identity(&world_);
    set_identity(&view_);
    set_identity(&projection_);
    combined_dirty_ = true;
    pipeline_dirty_ = true;
}

void Device::unbind_all()
{
    // Bindings are copied and cleared before any unbind runs, so whatever an unbind leads to, the
    // device no longer points at these resources.
    Texture* textures[STAGE_COUNT];
    std::copy(std::begin(textures_), std::end(textures_), textures);
    std::fill(std::begin(textures_), std::end(textures_), nullptr);
    Vertex_Buffer* stream = stream_;
    Index_Buffer* indices = indices_;
    stream_ = nullptr;
    indices_ = nullptr;
    fvf_ = 0;
    stream_offset_ = 0;
    stream_stride_ = 0;
    pipeline_dirty_ = true;
    for (Texture* t : textures)
        if (t)
            t->unbind();
    if (stream)
        stream->unbind();
    if (indices)
        indices->unbind();
}

void Device::resource_created(Resource_Base* resource)
{
    // Every live resource is listed, and the device outlives its last application reference until
    // this list is empty.
    resources_.push_back(resource);
}

void Device::resource_destroyed(Resource_Base* resource)
{
    // Removing the last resource may delete the device, so callers must not touch it afterwards.
    resources_.erase(std::remove(resources_.begin(), resources_.end(), resource), resources_.end());
    destroy_if_unused();
}

void Device::destroy_if_unused()
{
    if (refs_ == 0 && resources_.empty())
        delete this;
}

bool Device::default_pool_resources_alive() const
{
    // Such a resource makes Reset fail: a D3DPOOL_DEFAULT texture the application still holds
    // gives D3DERR_INVALIDCALL and leaves the device not reset.
    return std::any_of(resources_.begin(), resources_.end(), [](const Resource_Base* r) {
        return r->pool() == D3DPOOL_DEFAULT && r->application_refs() > 0;
    });
}

HRESULT Device::QueryInterface(REFIID riid, void** object)
{
    return query_unknown(this, riid, object);
}

ULONG Device::AddRef()
{
    return ++refs_;
}

ULONG Device::Release()
{
    // A release past zero changes nothing.
    if (refs_ == 0)
        return 0;
    if (--refs_ > 0)
        return refs_;
    // The device's own references go; resources the application still holds keep the device alive.
    ++refs_;
    // refs_ is raised again around the unbinds so that resource_destroyed, should an unbind end a
    // resource, cannot delete the device mid-call.
    unbind_all();
    --refs_;
    destroy_if_unused();
    return 0;
}

void Device::append_journal(const char* call, std::initializer_list<uint64_t> args)
{
    journal_.push_back({call, args});
}

void Device::poll_focus()
{
    // Only a full-screen device is lost through focus. Regaining focus moves it to not_reset, so
    // Reset must follow, and a loss set by lose() is not undone by focus.
    bool focused = video::window_has_focus(focus_window_);
    if (status_ == Status::ok && !parameters_.Windowed && !focused) {
        status_ = Status::lost;
        lost_by_focus_ = true;
    } else if (status_ == Status::lost && lost_by_focus_ && focused) {
        status_ = Status::not_reset;
        lost_by_focus_ = false;
    }
}

void Device::lose()
{
    status_ = Status::lost;
    lost_by_focus_ = false;
}

void Device::make_resettable()
{
    if (status_ == Status::lost)
        status_ = Status::not_reset;
}

HRESULT Device::TestCooperativeLevel()
{
    record("TestCooperativeLevel");
    HRESULT hr;
    // An override answers without polling focus.
    if (cooperative_override_.take(&hr))
        return hr;
    poll_focus();
    switch (status_) {
    case Status::ok: return D3D_OK;
    case Status::lost: return D3DERR_DEVICELOST;
    case Status::not_reset: return D3DERR_DEVICENOTRESET;
    }
    return D3D_OK;
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    record("Reset");
    HRESULT hr;
    if (reset_override_.take(&hr))
        return hr;
    // The checks run in this order: an override, a null pointer, a device still lost, then live
    // D3DPOOL_DEFAULT resources; only after all of them are the parameters applied.
    if (!parameters)
        return D3DERR_INVALIDCALL;
    poll_focus();
    if (status_ == Status::lost)
        return D3DERR_DEVICELOST;
    if (default_pool_resources_alive()) {
        status_ = Status::not_reset;
        return D3DERR_INVALIDCALL;
    }
    hr = configure(*parameters);
    // A failed configure keeps the old buffers, but the device then needs another Reset.
    if (FAILED(hr))
        status_ = Status::not_reset;
    return hr;
}

HRESULT Device::Present(const RECT* source, const RECT* dest, HWND dest_window, const RGNDATA* dirty)
{
    record("Present", address(source), address(dest), address(dest_window), address(dirty));
    HRESULT hr;
    if (present_override_.take(&hr))
        return hr;
    poll_focus();
    // Both lost and not_reset devices report D3DERR_DEVICELOST here.
    if (status_ != Status::ok)
        return D3DERR_DEVICELOST;
    // Partial presents are not offered.
    if (source || dest || dest_window || dirty)
        return D3DERR_INVALIDCALL;
    // Queued draws finish before their target is handed over.
    finish_draws();
    if (!back_buffer_presented_) {
        // colour_ takes presented_'s old buffer, whose contents are stale. back_buffer_presented_
        // marks that the back buffer's pixels now live in presented_, so a second Present without
        // drawing shows the same frame.
        presented_.pixels.swap(colour_);
        presented_.width = static_cast<int>(width_);
        presented_.height = static_cast<int>(height_);
        back_buffer_presented_ = true;
        // The draws' target moved with the pixels.
        pipeline_dirty_ = true;
    }
    ++present_count_;
    HWND window = parameters_.hDeviceWindow ? parameters_.hDeviceWindow : focus_window_;
    // Pitch equals width because presented rows are packed.
    video::present(window, presented_.pixels.data(), presented_.width, presented_.height, presented_.width);
    return D3D_OK;
}

void Device::restore_back_buffer()
{
    if (!back_buffer_presented_)
        return;
    // Draws after a Present start from the presented frame, as if the back buffer had kept its
    // pixels.
    colour_.assign(presented_.pixels.begin(), presented_.pixels.end());
    back_buffer_presented_ = false;
}

test::Frame Device::back_buffer()
{
    // Copies the pixels, taking them from presented_ while the back buffer sits there.
    finish_draws();
    return {static_cast<int>(width_), static_cast<int>(height_), back_buffer_presented_ ? presented_.pixels : colour_};
}

HRESULT Device::GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface)
{
    // Only the single mono back buffer of swap chain 0 exists, and each call makes a new surface
    // object.
    if (swap_chain != 0 || index != 0 || type != D3DBACKBUFFER_TYPE_MONO || !surface)
        return D3DERR_INVALIDCALL;
    *surface = new Back_Buffer_Surface(*this);
    return D3D_OK;
}

HRESULT Device::create_texture(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, Texture** texture)
{
    // An injected failure is taken before the arguments are checked.
    if (HRESULT hr = take_injected_failure("CreateTexture"); FAILED(hr))
        return hr;
    // Pools above D3DPOOL_SYSTEMMEM, such as D3DPOOL_SCRATCH, are refused.
    if (!texture || width == 0 || height == 0 || width > MAX_SURFACE_SIZE || height > MAX_SURFACE_SIZE ||
        pool > D3DPOOL_SYSTEMMEM)
        return D3DERR_INVALIDCALL;
    try {
        *texture = new Texture(*this, width, height, format, pool);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9** texture, void** shared_handle)
{
    if (!texture || levels != 1 || usage != 0 || shared_handle ||
        (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8)) {
        // An invalid call still uses up one injected CreateTexture failure, so every CreateTexture
        // call takes one, valid or not, yet it returns D3DERR_INVALIDCALL.
        take_injected_failure("CreateTexture");
        return D3DERR_INVALIDCALL;
    }
    Texture* created = nullptr;
    HRESULT hr = create_texture(width, height, format, pool, &created);
    // The output is written only on success.
    if (SUCCEEDED(hr))
        *texture = created;
    return hr;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD, DWORD, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                                   void** shared_handle)
{
    if (HRESULT hr = take_injected_failure("CreateVertexBuffer"); FAILED(hr))
        return hr;
    if (!buffer || length == 0 || shared_handle || pool > D3DPOOL_SYSTEMMEM)
        return D3DERR_INVALIDCALL;
    try {
        *buffer = new Vertex_Buffer(*this, length, pool);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** buffer,
                                  void** shared_handle)
{
    if (HRESULT hr = take_injected_failure("CreateIndexBuffer"); FAILED(hr))
        return hr;
    if (!buffer || length == 0 || shared_handle || pool > D3DPOOL_SYSTEMMEM ||
        (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    try {
        *buffer = new Index_Buffer(*this, length, format, pool);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

HRESULT Device::BeginScene()
{
    record("BeginScene");
    // On a device that is not ok, scene calls, clears and draws only record themselves and return
    // D3D_OK.
    if (status_ != Status::ok)
        return D3D_OK;
    if (in_scene_)
        return D3DERR_INVALIDCALL;
    in_scene_ = true;
    return D3D_OK;
}

HRESULT Device::EndScene()
{
    record("EndScene");
    if (status_ != Status::ok)
        return D3D_OK;
    if (!in_scene_)
        return D3DERR_INVALIDCALL;
    in_scene_ = false;
    return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil)
{
    record("Clear", count, address(rects), flags, colour, bits(z), stencil);
    if (status_ != Status::ok)
        return D3D_OK;
    // Only target and depth clears exist. A depth clear needs a depth buffer, and a nonzero count
    // needs rectangles.
    if ((flags & ~DWORD(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER)) || ((flags & D3DCLEAR_ZBUFFER) && !has_depth_) ||
        (count > 0 && !rects))
        return D3DERR_INVALIDCALL;
    // A clear of the whole target needs none of the presented pixels back.
    const bool whole_target = count == 0 && (flags & D3DCLEAR_TARGET) && viewport_.X == 0 && viewport_.Y == 0 &&
                              viewport_.Width == width_ && viewport_.Height == height_;
    // A whole-target clear overwrites every pixel, so the back buffer is only resized instead of
    // being copied back from presented_.
    if (whole_target && back_buffer_presented_) {
        colour_.resize(size_t(width_) * height_);
        back_buffer_presented_ = false;
    }
    restore_back_buffer();
    // Rectangles outside the viewport, or inverted, clear nothing.
    clear_rects_.clear();
    // Clamps each rectangle to the viewport. With viewport 0,0,640,480, (-10,470)-(50,500) becomes
    // (0,470)-(50,480) and (700,0)-(800,10) is dropped.
    auto add = [&](LONG x1, LONG y1, LONG x2, LONG y2) {
        x1 = std::max<LONG>(x1, viewport_.X);
        y1 = std::max<LONG>(y1, viewport_.Y);
        x2 = std::min<LONG>(x2, viewport_.X + viewport_.Width);
        y2 = std::min<LONG>(y2, viewport_.Y + viewport_.Height);
        if (x1 < x2 && y1 < y2)
            clear_rects_.push_back({int(x1), int(y1), int(x2), int(y2)});
    };
    if (count == 0)
        add(viewport_.X, viewport_.Y, viewport_.X + viewport_.Width, viewport_.Y + viewport_.Height);
    for (DWORD i = 0; i < count; ++i)
        add(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
    // The colour is forced opaque, and a null pointer skips that plane.
    const Clear_Fill fill = {flags & D3DCLEAR_TARGET ? colour_.data() : nullptr,
                             flags & D3DCLEAR_ZBUFFER ? depth_.data() : nullptr, static_cast<int>(width_),
                             static_cast<int>(height_), colour | 0xFF000000u, z};
    scheduler_.clear(fill, clear_rects_.data(), static_cast<int>(clear_rects_.size()));
    return D3D_OK;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    record("SetTransform", state);
    if (!matrix)
        return D3DERR_INVALIDCALL;
    switch (state) {
    case D3DTS_WORLD: world_ = *matrix; break;
    case D3DTS_VIEW: view_ = *matrix; break;
    case D3DTS_PROJECTION: projection_ = *matrix; break;
    default: return D3DERR_INVALIDCALL;
    }
    // Only the product goes stale; the pipeline states are untouched.
    combined_dirty_ = true;
    return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    switch (state) {
    case D3DTS_WORLD: *matrix = world_; break;
    case D3DTS_VIEW: *matrix = view_; break;
    case D3DTS_PROJECTION: *matrix = projection_; break;
    default: return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* viewport)
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = viewport_;
    return D3D_OK;
}

HRESULT Device::write_state(DWORD* slot, DWORD value)
{
    if (!slot)
        return D3DERR_INVALIDCALL;
    *slot = value;
    // Values are stored unchecked, and even an unchanged value marks the pipeline dirty;
    // resolve_pipeline judges them at the next draw.
    pipeline_dirty_ = true;
    return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    record("SetRenderState", state, value);
    return write_state(state_slot(render_states_, state), value);
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    return read_state(state_slot(render_states_, state), value);
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture)
{
    if (stage >= STAGE_COUNT || !texture)
        return D3DERR_INVALIDCALL;
    *texture = textures_[stage];
    // The caller receives its own reference.
    if (*texture)
        (*texture)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    record("SetTexture", stage, address(texture));
    if (stage >= STAGE_COUNT)
        return D3DERR_INVALIDCALL;
    // Every texture is this stand-in's Texture.
    auto* bound = static_cast<Texture*>(texture);
    // The new texture is bound before the old one is unbound, so setting the same texture again
    // never drops its binding in between.
    if (bound)
        bound->bind();
    Texture* previous = textures_[stage];
    textures_[stage] = bound;
    pipeline_dirty_ = true;
    if (previous)
        previous->unbind();
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    return read_state(state_slot(stage_states_, stage, type), value);
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    record("SetTextureStageState", stage, type, value);
    return write_state(state_slot(stage_states_, stage, type), value);
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    return read_state(state_slot(sampler_states_, sampler, type), value);
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    record("SetSamplerState", sampler, type, value);
    return write_state(state_slot(sampler_states_, sampler, type), value);
}

HRESULT Device::SetFVF(DWORD fvf)
{
    record("SetFVF", fvf);
    // Checked only at draw time, by check_draw.
    fvf_ = fvf;
    return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    record("SetStreamSource", stream, address(buffer), offset, stride);
    // Only stream 0 exists; offset and stride are checked at draw time.
    if (stream != 0)
        return D3DERR_INVALIDCALL;
    auto* bound = static_cast<Vertex_Buffer*>(buffer);
    if (bound)
        bound->bind();
    Vertex_Buffer* previous = stream_;
    stream_ = bound;
    stream_offset_ = offset;
    stream_stride_ = stride;
    if (previous)
        previous->unbind();
    return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer9* buffer)
{
    record("SetIndices", address(buffer));
    auto* bound = static_cast<Index_Buffer*>(buffer);
    if (bound)
        bound->bind();
    Index_Buffer* previous = indices_;
    indices_ = bound;
    if (previous)
        previous->unbind();
    return D3D_OK;
}

const D3DMATRIX& Device::combined_transform()
{
    // Cached until a transform changes.
    if (combined_dirty_) {
        D3DMATRIX world_view;
        multiply(world_, view_, &world_view);
        multiply(world_view, projection_, &combined_);
        combined_dirty_ = false;
    }
    return combined_;
}

bool Device::resolve_pipeline()
{
    // The last verdict holds until a state changes, so draws with undrawable states fail without
    // checking again.
    if (!pipeline_dirty_)
        return pipeline_drawable_;
    pipeline_dirty_ = false;
    pipeline_drawable_ = false;
    const DWORD* rs = render_states_;
    const DWORD* s0 = stage_states_[0];
    const DWORD* sampler = sampler_states_[0];
    // Wireframe, flat shading, partial colour writes and out-of-range compare or cull values
    // cannot be drawn.
    if (rs[D3DRS_FILLMODE] != D3DFILL_SOLID || rs[D3DRS_SHADEMODE] != D3DSHADE_GOURAUD ||
        rs[D3DRS_COLORWRITEENABLE] != 0xF || !valid_compare(rs[D3DRS_ZFUNC]) || !valid_compare(rs[D3DRS_ALPHAFUNC]) ||
        rs[D3DRS_CULLMODE] < D3DCULL_NONE || rs[D3DRS_CULLMODE] > D3DCULL_CCW)
        return false;
    if (rs[D3DRS_ALPHABLENDENABLE] && (!valid_blend(rs[D3DRS_SRCBLEND]) || !valid_blend(rs[D3DRS_DESTBLEND]) ||
                                       rs[D3DRS_BLENDOP] != D3DBLENDOP_ADD))
        return false;
    // Only stage 0 is drawn, so stage 1 must be off.
    if (stage_states_[1][D3DTSS_COLOROP] != D3DTOP_DISABLE)
        return false;
    DWORD colour_op = s0[D3DTSS_COLOROP];
    DWORD alpha_op = s0[D3DTSS_ALPHAOP];
    const DWORD args[4] = {s0[D3DTSS_COLORARG1], s0[D3DTSS_COLORARG2], s0[D3DTSS_ALPHAARG1], s0[D3DTSS_ALPHAARG2]};
    if (!valid_stage_op(colour_op) || !valid_stage_op(alpha_op) ||
        !std::all_of(std::begin(args), std::end(args), valid_stage_arg))
        return false;

    Pipeline_State& p = pipeline_;
    // Depth testing needs a depth buffer, whatever D3DRS_ZENABLE says.
    p.depth_test = has_depth_ && rs[D3DRS_ZENABLE] != D3DZB_FALSE;
    p.depth_write = rs[D3DRS_ZWRITEENABLE] != FALSE;
    p.depth_func = static_cast<Compare>(rs[D3DRS_ZFUNC]);
    p.alpha_test = rs[D3DRS_ALPHATESTENABLE] != FALSE;
    p.alpha_func = static_cast<Compare>(rs[D3DRS_ALPHAFUNC]);
    // Only the low byte of the reference is compared.
    p.alpha_ref = rs[D3DRS_ALPHAREF] & 0xFF;
    p.blend = rs[D3DRS_ALPHABLENDENABLE] != FALSE;
    // With blending off, source one and destination zero simply overwrite.
    p.src_blend = p.blend ? static_cast<Blend_Factor>(rs[D3DRS_SRCBLEND]) : Blend_Factor::one;
    p.dest_blend = p.blend ? static_cast<Blend_Factor>(rs[D3DRS_DESTBLEND]) : Blend_Factor::zero;
    p.cull = static_cast<Cull>(rs[D3DRS_CULLMODE]);

    Texture* texture = textures_[0];
    bool colour_reads = reads_texture(colour_op, args[0], args[1]);
    // Alpha reads only count while the colour part is enabled.
    bool alpha_reads = colour_op != D3DTOP_DISABLE && reads_texture(alpha_op, args[2], args[3]);
    // A stage that reads a missing texture is skipped with every later one: diffuse passes through.
    if (colour_op == D3DTOP_DISABLE || (!texture && (colour_reads || alpha_reads))) {
        p.colour = SELECT_DIFFUSE;
        p.alpha = SELECT_DIFFUSE;
    } else {
        p.colour = {stage_op(colour_op), stage_arg(args[0]), stage_arg(args[1])};
        p.alpha = alpha_op == D3DTOP_DISABLE ? SELECT_DIFFUSE
                                             : Stage_Setup{stage_op(alpha_op), stage_arg(args[2]), stage_arg(args[3])};
    }
    auto uses_texture = [](const Stage_Setup& s) {
        // Checked again on the mapped setups: SELECTARG1 with args DIFFUSE and TEXTURE reads no
        // texture, so that draw is untextured.
        bool first = s.arg1 == Stage_Arg::texture && s.op != Stage_Op::select_arg2;
        bool second = s.arg2 == Stage_Arg::texture && s.op != Stage_Op::select_arg1;
        return first || second;
    };
    p.textured = uses_texture(p.colour) || uses_texture(p.alpha);
    if (p.textured) {
        // A textured draw needs point or linear filters and wrap addressing at sampler 0.
        if (!valid_filter(sampler[D3DSAMP_MAGFILTER]) || !valid_filter(sampler[D3DSAMP_MINFILTER]) ||
            sampler[D3DSAMP_ADDRESSU] != D3DTADDRESS_WRAP || sampler[D3DSAMP_ADDRESSV] != D3DTADDRESS_WRAP)
            return false;
        // texture is non-null here, because the fallback above takes over whenever a setup would
        // read a missing texture.
        p.texture = texture->view();
        p.mag_filter = sampler[D3DSAMP_MAGFILTER] == D3DTEXF_LINEAR ? Filter::linear : Filter::point;
        p.min_filter = sampler[D3DSAMP_MINFILTER] == D3DTEXF_LINEAR ? Filter::linear : Filter::point;
    }
    // The back buffer and viewport change only with the states (configure resets them), so the
    // rasteriser keeps its kernels until the next change.
    target_ = {colour_.data(), has_depth_ ? depth_.data() : nullptr, static_cast<int>(width_),
               static_cast<int>(height_), static_cast<int>(viewport_.X), static_cast<int>(viewport_.Y),
               static_cast<int>(viewport_.Width), static_cast<int>(viewport_.Height), viewport_.MinZ, viewport_.MaxZ};
    // Reached only when the states resolve, so a failed resolve never calls begin.
    scheduler_.begin(pipeline_, target_);
    pipeline_drawable_ = true;
    return true;
}

HRESULT Device::check_draw(D3DPRIMITIVETYPE type, UINT primitive_count) const
{
    // A draw needs an open scene, a bound stream, a triangle or line list and a supported FVF with
    // position.
    if (!in_scene_ || primitive_count == 0 || (type != D3DPT_TRIANGLELIST && type != D3DPT_LINELIST) || !stream_ ||
        !(fvf_ & D3DFVF_XYZ) || (fvf_ & ~SUPPORTED_FVF))
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count)
{
    record("DrawPrimitive", type, start_vertex, primitive_count);
    if (status_ != Status::ok)
        return D3D_OK;
    if (HRESULT hr = check_draw(type, primitive_count); FAILED(hr))
        return hr;
    // Computed in 64 bits: 1,500,000,000 triangles make 4,500,000,000 vertices, past 32 bits, and
    // are refused.
    uint64_t count = uint64_t(primitive_count) * vertices_per_primitive(type);
    if (count > UINT32_MAX)
        return D3DERR_INVALIDCALL;
    // Base 0, with start_vertex as min_vertex and the vertex count as vertex_count, so exactly the
    // drawn vertices are transformed.
    return draw(type, 0, start_vertex, static_cast<UINT>(count), In_Order{start_vertex}, primitive_count);
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int base_vertex, UINT min_vertex, UINT vertex_count,
                                     UINT start_index, UINT primitive_count)
{
    record("DrawIndexedPrimitive", type, static_cast<uint32_t>(base_vertex), min_vertex, vertex_count, start_index,
           primitive_count);
    if (status_ != Status::ok)
        return D3D_OK;
    if (HRESULT hr = check_draw(type, primitive_count); FAILED(hr))
        return hr;
    if (!indices_)
        return D3DERR_INVALIDCALL;
    const Buffer_Memory& memory = indices_->memory();
    UINT size = indices_->index_size();
    // In bytes and 64 bits: 16-bit indices from start_index 6 for 2 triangles need bytes 12 to 23
    // in the buffer.
    uint64_t first = uint64_t(start_index) * size;
    uint64_t bytes = uint64_t(primitive_count) * vertices_per_primitive(type) * size;
    if (first + bytes > memory.length())
        return D3DERR_INVALIDCALL;
    const uint8_t* data = memory.data() + first;
    if (size == 2)
        return draw(type, base_vertex, min_vertex, vertex_count, From_Indices<uint16_t>{data}, primitive_count);
    return draw(type, base_vertex, min_vertex, vertex_count, From_Indices<uint32_t>{data}, primitive_count);
}

// Checks that vertices [base_vertex + min_vertex, + vertex_count) lie in the stream, then transforms them
// once into the scheduler's room for them.
inline HRESULT Device::transform_vertices(int base_vertex, UINT min_vertex, UINT vertex_count)
{
    const bool has_diffuse = fvf_ & D3DFVF_DIFFUSE;
    const bool has_uv = fvf_ & D3DFVF_TEX1;
    // XYZ | DIFFUSE | TEX1 gives 24 bytes; the stride may be larger.
    const UINT vertex_size = 12 + (has_diffuse ? 4 : 0) + (has_uv ? 8 : 0);
    const Buffer_Memory& vertices = stream_->memory();
    // Signed, since a negative base_vertex may move it below 0, which is refused.
    int64_t first_vertex = int64_t(base_vertex) + min_vertex;
    uint64_t stride = stream_stride_;
    uint64_t length = vertices.length();
    if (first_vertex < 0 || stride < vertex_size || vertex_count == 0 || stream_offset_ > length)
        return D3DERR_INVALIDCALL;
    // The last vertex must end inside the buffer: offset 0, stride 24 and vertices 0 to 3 need 3 *
    // 24 + 24 = 96 bytes.
    uint64_t last = uint64_t(first_vertex) + vertex_count - 1;
    uint64_t end = 0;
    if (__builtin_mul_overflow(last, stride, &end) || __builtin_add_overflow(end, stream_offset_ + vertex_size, &end) ||
        end > length)
        return D3DERR_INVALIDCALL;
    // Runs after the range checks and before resolving, because resolve_pipeline takes its target
    // from colour_.
    restore_back_buffer();
    // Undrawable states are reported only after the ranges check out.
    if (!resolve_pipeline())
        return D3DERR_INVALIDCALL;

    // Lighting without normals leaves only the diffuse alpha.
    const uint32_t colour_mask = render_states_[D3DRS_LIGHTING] != FALSE ? 0xFF000000u : 0xFFFFFFFFu;
    const uint8_t* p = vertices.data() + stream_offset_ + uint64_t(first_vertex) * stride;
    // Transformed vertex i is stream vertex first_vertex + i.
    TRANSFORMS[has_diffuse][has_uv](combined_transform(), colour_mask, p, stride, vertex_count,
                                    scheduler_.vertices(vertex_count));
    return D3D_OK;
}

// Validates the indices, transforms the vertices they reach, then rasterises the primitives.
template <class Indices>
HRESULT Device::draw(D3DPRIMITIVETYPE type, int base_vertex, UINT min_vertex, UINT vertex_count, Indices indices,
                     UINT primitive_count)
{
    // The count fits in 32 bits: DrawPrimitive checks it, and the index byte bound limits it for
    // indexed draws.
    if (!indices.within(primitive_count * vertices_per_primitive(type), min_vertex, vertex_count))
        return D3DERR_INVALIDCALL;
    if (HRESULT hr = transform_vertices(base_vertex, min_vertex, vertex_count); FAILED(hr))
        return hr;

    // Corners by place among the transformed vertices.
    auto vertex = [&](UINT i) { return indices[i] - min_vertex; };
    if (type != D3DPT_TRIANGLELIST) {
        // Each line takes the next two vertices.
        for (UINT prim = 0; prim < primitive_count; ++prim)
            scheduler_.line(vertex(2 * prim), vertex(2 * prim + 1));
        return D3D_OK;
    }
    for (UINT prim = 0; prim < primitive_count; ++prim) {
        const UINT i = prim * 3;
        // Triangles (a, b, c) and (c, d, a) make a quad, drawn as one.
        if (prim + 1 < primitive_count && indices[i + 3] == indices[i + 2] && indices[i + 5] == indices[i]) {
            // Indices 0, 1, 2 then 2, 3, 0 become quad(0, 1, 2, 3); the comparison uses raw
            // indices.
            scheduler_.quad(vertex(i), vertex(i + 1), vertex(i + 2), vertex(i + 4));
            // Skips the second triangle of the pair.
            ++prim;
            continue;
        }
        scheduler_.triangle(vertex(i), vertex(i + 1), vertex(i + 2));
    }
    return D3D_OK;
}

}
