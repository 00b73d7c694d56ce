// The stand-in device's rasteriser against SDL2's software renderer: the same quads (4 vertices,
// triangles 0-1-2 / 2-3-0), textures, vertex colours and alpha blending into an 800x600 target.

#include <d3dx9.h>
#include <kavo_platform/testing.h>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// These set the target size on both sides, which is also the full-screen quad's width and height.
constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
// Every vertex gets this colour; Sdl_Target::draw takes the top byte as alpha and the lower three
// as red, green and blue.
constexpr uint32_t TINT = 0xF0FFD0A0u;

// The field order and size match the FVF XYZ | DIFFUSE | TEX1 set in Kavo_Target: position, colour
// and one texture coordinate pair, 24 bytes in all.
struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

struct Quad {
    // A square's top-left corner and side; the full-screen case uses size 0 and passes its width
    // and height to draw instead.
    float left, top, size;
};

// Sprite-like ARGB texels: a disc of varying alpha on transparent black.
std::vector<uint32_t> sprite_texels(int n)
{
    std::vector<uint32_t> texels(size_t(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            int dx = 2 * x - n + 1, dy = 2 * y - n + 1;
            int d2 = dx * dx + dy * dy;
            uint32_t a = d2 >= n * n ? 0 : 255 - uint32_t(255 * d2 / (n * n));
            texels[size_t(y) * n + x] = a << 24 | uint32_t(x * 255 / n) << 16 | uint32_t(y * 255 / n) << 8 | 0x80;
        }
    return texels;
}

// Both sides use the same fixed-seed generator, so both draw the same quads in the same order;
// taking it modulo WIDTH - size and HEIGHT - size keeps each quad inside the target.
std::vector<Quad> layout(int count, float size)
{
    std::vector<Quad> quads;
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
    for (int i = 0; i < count; ++i)
        quads.push_back({float(next() % int(WIDTH - size)), float(next() % int(HEIGHT - size)), size});
    return quads;
}

class Kavo_Target {
public:
    // Builds an 800 x 600 device with a 16-bit depth buffer, fills the index buffer once, sets all
    // the state that draw leaves alone, and clears once.
    Kavo_Target()
    {
        kavo_platform::test::reset_all();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "KAVOBENCH";
        RegisterClassA(&wc);
        window_ = CreateWindowExA(0, "KAVOBENCH", "bench", 0x920A0000u, 0, 0, WIDTH, HEIGHT, nullptr, nullptr,
                                  nullptr, nullptr);
        d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = WIDTH;
        pp.BackBufferHeight = HEIGHT;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_COPY;
        pp.hDeviceWindow = window_;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D16;
        d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device_);
        // 96,000 bytes is room for 4,000 Vertex records; draw rewrites only the first four for
        // each quad.
        device_->CreateVertexBuffer(96000, 0, 0, D3DPOOL_MANAGED, &vertex_buffer_, nullptr);
        device_->CreateIndexBuffer(48000, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &index_buffer_, nullptr);
        void* p = nullptr;
        index_buffer_->Lock(0, 0, &p, 0);
        auto* indices = static_cast<uint16_t*>(p);
        // 4,000 quads of six 16-bit indices fill the 48,000 bytes exactly, each quad's indices
        // offset by b.
        for (uint16_t b = 0; b < 16000; b += 4) {
            const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 3), b};
            std::memcpy(indices, quad, sizeof quad);
            indices += 6;
        }
        index_buffer_->Unlock();

        // Culling is off, so winding does not matter. Blending puts source alpha over inverse
        // source alpha, and the alpha test passes only alpha >= 1, so pixels whose modulated alpha
        // is 0 are skipped.
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        device_->SetRenderState(D3DRS_ALPHAREF, 1);
        device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        // Colour and alpha are both the texture times the diffuse colour, the same modulation by
        // vertex colour that SDL_RenderGeometry applies.
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        device_->SetStreamSource(0, vertex_buffer_, 0, sizeof(Vertex));
        device_->SetIndices(index_buffer_);

        // The eye sits d units in front of the centre of the plane z = 0, where every vertex lies,
        // with up along -y so that y grows downward as in SDL's coordinates. Near at d / 2 and far
        // at 2 d keep that plane inside the depth range.
        const float w = WIDTH, h = HEIGHT, aspect = w / h, cx = w * 0.5f, cy = h * 0.5f;
        const float d = static_cast<float>(cx / (static_cast<double>(aspect) * 0.2679492f) + 1.0);
        D3DXMATRIX world, view, projection;
        D3DXMatrixIdentity(&world);
        D3DXVECTOR3 eye(cx, cy, -d), at(cx, cy, 1.0f), up(0.0f, -1.0f, 0.0f);
        D3DXMatrixLookAtRH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovRH(&projection, 0.5235988f, aspect, d * 0.5f, d * 2.0f);
        device_->SetTransform(D3DTS_WORLD, &world);
        device_->SetTransform(D3DTS_VIEW, &view);
        device_->SetTransform(D3DTS_PROJECTION, &projection);
        // The target is cleared once here, not per frame, to the same colour Sdl_Target clears to.
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040u, 1.0f, 0);
    }

    ~Kavo_Target()
    {
        for (auto* t : textures_)
            t->Release();
        // The buffers are unbound from the device before their release, and the device is released
        // before the object that created it; the window goes last.
        device_->SetIndices(nullptr);
        device_->SetStreamSource(0, nullptr, 0, sizeof(Vertex));
        index_buffer_->Release();
        vertex_buffer_->Release();
        device_->Release();
        d3d_->Release();
        DestroyWindow(window_);
    }

    IDirect3DTexture9* texture(int n, const std::vector<uint32_t>& texels)
    {
        IDirect3DTexture9* t = nullptr;
        // The texture has one mip level in A8R8G8B8, the same byte layout as the texels and as
        // SDL's ARGB8888; textures_ keeps it for release in the destructor.
        device_->CreateTexture(n, n, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr);
        D3DLOCKED_RECT locked;
        t->LockRect(0, &locked, nullptr, 0);
        std::memcpy(locked.pBits, texels.data(), texels.size() * 4);
        t->UnlockRect(0);
        textures_.push_back(t);
        return t;
    }

    void draw(IDirect3DTexture9* texture, DWORD filter, const std::vector<Quad>& quads, float w, float h)
    {
        device_->SetTexture(0, texture);
        device_->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
        device_->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
        device_->BeginScene();
        for (const Quad& q : quads) {
            // A zero w or h means the quad's own size is used: a quad at (100, 50) of size 64
            // spans to (164, 114). The full-screen case passes 800 and 600 with a quad at the
            // origin.
            const float r = q.left + (w ? w : q.size), b = q.top + (h ? h : q.size);
            const Vertex v[4] = {{q.left, q.top, 0, TINT, 0, 0},
                                 {r, q.top, 0, TINT, 1, 0},
                                 {r, b, 0, TINT, 1, 1},
                                 {q.left, b, 0, TINT, 0, 1}};
            void* p = nullptr;
            // Each quad rewrites the first four vertices and draws two triangles from indices 0 to
            // 5, making one draw call per quad, as on the SDL side.
            vertex_buffer_->Lock(0, 0, &p, 0);
            std::memcpy(p, v, sizeof v);
            vertex_buffer_->Unlock();
            device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
        }
        device_->EndScene();
    }

private:
    HWND window_ = nullptr;
    IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    IDirect3DVertexBuffer9* vertex_buffer_ = nullptr;
    IDirect3DIndexBuffer9* index_buffer_ = nullptr;
    std::vector<IDirect3DTexture9*> textures_;
};

class Sdl_Target {
public:
    Sdl_Target()
    {
        // A software renderer draws into an 800 x 600 ARGB8888 surface in memory, cleared once to
        // the same colour as Kavo_Target.
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        SDL_SetRenderDrawColor(renderer_, 0x20, 0x30, 0x40, 0xFF);
        SDL_RenderClear(renderer_);
    }

    ~Sdl_Target()
    {
        for (auto* t : textures_)
            SDL_DestroyTexture(t);
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }

    SDL_Texture* texture(int n, const std::vector<uint32_t>& texels)
    {
        SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, n, n);
        SDL_UpdateTexture(t, nullptr, texels.data(), n * 4);
        // Blend mode blend gives source-alpha blending, matching the device's blend state.
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        textures_.push_back(t);
        return t;
    }

    void draw(SDL_Texture* texture, SDL_ScaleMode scale, const std::vector<Quad>& quads, float w, float h)
    {
        // Nearest or linear scaling is chosen to match the device's point or linear filter.
        SDL_SetTextureScaleMode(texture, scale);
        const SDL_Color tint = {Uint8(TINT >> 16), Uint8(TINT >> 8), Uint8(TINT), Uint8(TINT >> 24)};
        static const int indices[6] = {0, 1, 2, 2, 3, 0};
        for (const Quad& q : quads) {
            const float r = q.left + (w ? w : q.size), b = q.top + (h ? h : q.size);
            const SDL_Vertex v[4] = {{{q.left, q.top}, tint, {0, 0}},
                                     {{r, q.top}, tint, {1, 0}},
                                     {{r, b}, tint, {1, 1}},
                                     {{q.left, b}, tint, {0, 1}}};
            SDL_RenderGeometry(renderer_, texture, v, 4, indices, 6);
        }
        // SDL batches geometry; flushing makes the quads rasterise inside the timed iteration.
        SDL_RenderFlush(renderer_);
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::vector<SDL_Texture*> textures_;
};

// One benchmark case holds the texture side in texels, the number and side of quads, linear
// filtering, and whether one quad covers the whole target.
struct Case {
    int texture_size;
    int quad_count;
    float quad_size;
    bool linear;
    bool full_screen;
};

const Case SPRITES_64 = {64, 1000, 64, false, false};
// 4,000 quads of 8 pixels sample a 64-texel texture shrunk down; the full-screen case stretches a
// 256-texel texture over 800 x 600.
const Case QUADS_8 = {64, 4000, 8, false, false};
const Case FULL_SCREEN = {256, 1, 0, false, true};
const Case SPRITES_64_LINEAR = {64, 1000, 64, true, false};

void report(benchmark::State& state, const Case& c)
{
    // kIsIterationInvariantRate multiplies quad_count by the iterations and divides by time: 4,000
    // quads at 2 ms an iteration give 2,000,000 a second.
    state.counters["quads_per_s"] =
        benchmark::Counter(static_cast<double>(c.quad_count), benchmark::Counter::kIsIterationInvariantRate);
}

// Setup, texture upload and layout stay outside the loop; each iteration draws every quad once.
void kavo(benchmark::State& state, Case c)
{
    Kavo_Target target;
    IDirect3DTexture9* texture = target.texture(c.texture_size, sprite_texels(c.texture_size));
    std::vector<Quad> quads = c.full_screen ? std::vector<Quad>{{0, 0, 0}} : layout(c.quad_count, c.quad_size);
    float w = c.full_screen ? WIDTH : 0, h = c.full_screen ? HEIGHT : 0;
    for (auto _ : state)
        target.draw(texture, c.linear ? D3DTEXF_LINEAR : D3DTEXF_POINT, quads, w, h);
    report(state, c);
}

void sdl(benchmark::State& state, Case c)
{
    Sdl_Target target;
    SDL_Texture* texture = target.texture(c.texture_size, sprite_texels(c.texture_size));
    std::vector<Quad> quads = c.full_screen ? std::vector<Quad>{{0, 0, 0}} : layout(c.quad_count, c.quad_size);
    float w = c.full_screen ? WIDTH : 0, h = c.full_screen ? HEIGHT : 0;
    for (auto _ : state)
        target.draw(texture, c.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest, quads, w, h);
    report(state, c);
}

// Each case runs on both sides under the same name, kavo first.
BENCHMARK_CAPTURE(kavo, sprites_64_point, SPRITES_64)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sdl, sprites_64_point, SPRITES_64)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(kavo, quads_8, QUADS_8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sdl, quads_8, QUADS_8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(kavo, full_screen, FULL_SCREEN)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sdl, full_screen, FULL_SCREEN)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(kavo, sprites_64_linear, SPRITES_64_LINEAR)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sdl, sprites_64_linear, SPRITES_64_LINEAR)->Unit(benchmark::kMillisecond);

}
