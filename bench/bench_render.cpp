// The same quads drawn two ways into an 800x600 target: through the engine's Direct3D 9 render system
// (Render_System_D3d9::draw_quad on the headless stand-in device, under the default 2D camera) and
// through SDL2's software renderer (SDL_RenderGeometry), with the same textures, vertex colours and
// alpha blending. Each iteration draws one frame on each side in turn, so that a busy machine slows
// both alike; the counters give each side's quads per second and their ratio.

#include <kavo/kavorendersystem.h>
#include <kavo/kavorendertexture.h>
#include <kavo/kavoroot.h>
#include <kavo_platform/testing.h>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rendermodules/kavorendersystemd3d9.h"
#include "support/image_files.h"

namespace {

// Both targets are 800 by 600, and layout keeps every quad's corners inside that area.
constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
// ARGB: Kavo_Target gives the packed value to each vertex, while Sdl_Target::frame splits it into
// red 0xFF, green 0xD0, blue 0xA0 and alpha 0xF0, so both sides blend the same tint.
constexpr uint32_t TINT = 0xF0FFD0A0u;
// Kavo_Target clears with the packed value; Sdl_Target splits it into red 0x20, green 0x30, blue
// 0x40 with alpha 0xFF.
constexpr uint32_t BACKGROUND = 0xFF203040u;

// Corners clockwise from the top left, with texture coordinates (0, 0), (1, 0), (1, 1), (0, 1).
struct Quad {
    float x[4];
    float y[4];
};

// An axis-aligned rectangle turned by `angle` radians about its centre.
Quad rectangle(float left, float top, float right, float bottom, float angle = 0.0f)
{
    const float cx = (left + right) / 2, cy = (top + bottom) / 2;
    // Each corner's offset from the centre is turned by the 2D rotation matrix. For example,
    // rectangle(0, 0, 10, 20, pi/2) has centre (5, 10), and corner 0 with offset (-5, -10) lands
    // at (15, 5).
    const float c = std::cos(angle), s = std::sin(angle);
    const float dx[4] = {left - cx, right - cx, right - cx, left - cx};
    const float dy[4] = {top - cy, top - cy, bottom - cy, bottom - cy};
    Quad q;
    for (int i = 0; i < 4; ++i) {
        // When the angle is 0, the corners are the centre plus the offsets, without the
        // multiplications.
        q.x[i] = angle == 0.0f ? cx + dx[i] : cx + dx[i] * c - dy[i] * s;
        q.y[i] = angle == 0.0f ? cy + dy[i] : cy + dx[i] * s + dy[i] * c;
    }
    return q;
}

// Sprite-like ARGB texels: a disc of varying alpha on transparent black.
std::vector<uint32_t> sprite_texels(int n)
{
    std::vector<uint32_t> texels(size_t(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // dx and dy are twice the texel centre's offset from the grid centre, so d2 is
            // compared with n*n, the squared doubled radius. With n = 64, texel (0, 0) has d2 =
            // 7938 and alpha 0, while texel (32, 32) has d2 = 2 and alpha 255.
            int dx = 2 * x - n + 1, dy = 2 * y - n + 1;
            int d2 = dx * dx + dy * dy;
            uint32_t a = d2 >= n * n ? 0 : 255 - uint32_t(255 * d2 / (n * n));
            // Red grows with x, green grows with y, and blue is fixed at 0x80.
            texels[size_t(y) * n + x] = a << 24 | uint32_t(x * 255 / n) << 16 | uint32_t(y * 255 / n) << 8 | 0x80;
        }
    return texels;
}

// Quads of `size` pixels at pseudo-random places (inset by `margin` when rotated), each turned by its
// own angle when `rotated`.
std::vector<Quad> layout(int count, float size, bool rotated)
{
    // A square turned about its centre reaches at most half its diagonal, about 0.707 size, from
    // the centre. That is about 0.207 size past its unturned edge, so an inset of 0.21 size keeps
    // a turned quad on the target.
    const float margin = rotated ? size * 0.21f : 0.0f;
    std::vector<Quad> quads;
    uint32_t seed = 12345;
    // A linear congruential step that wraps modulo 2^32 and returns bits 8 to 23 (0 to 65535). The
    // fixed seed gives the same layout on every run.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
    for (int i = 0; i < count; ++i) {
        // For SPRITES_64, left falls in 0..735, so right is at most 799. When rotated, margin is
        // 13.44 and left falls in 13.44..721.44.
        float left = margin + float(next() % int(WIDTH - size - 2 * margin));
        float top = margin + float(next() % int(HEIGHT - size - 2 * margin));
        // Angles run from 0 to 6.282 radians in steps of 0.001.
        float angle = rotated ? float(next() % 6283) / 1000.0f : 0.0f;
        quads.push_back(rectangle(left, top, left + size, top + size, angle));
    }
    return quads;
}

// A root object whose Direct3D 9 render system has opened an 800x600 window on the headless backend.
class Kavo_Target {
public:
    Kavo_Target()
    {
        // The platform state is reset and the headless backend chosen before the Root exists, and
        // the size options are set before initialise.
        kavo_platform::test::reset_all();
        kavo_platform::test::set_video_backend(kavo_platform::test::Video_Backend::headless);
        root_ = std::make_unique<kavo::Root>();
        render_ = static_cast<kavo::Render_System_D3d9*>(root_->render_system());
        render_->set_config_options("Width", std::to_string(WIDTH));
        render_->set_config_options("Height", std::to_string(HEIGHT));
        render_->set_config_options("FullScreen", "false");
        root_->initialise("bench");
        // One cleared frame paints the background once; no later frame clears it.
        render_->begin_scene();
        render_->clear(BACKGROUND);
        render_->end_scene();
    }

    ~Kavo_Target()
    {
        // Textures go first, while the root still exists. The final reset leaves the platform
        // state clean for the next case.
        render_->destroy_all_textures();
        root_.reset();
        kavo_platform::test::reset_all();
    }

    // The texels pass through an in-memory BMP file and load_from_memory. The class keeps no
    // pointer to the result; the destructor's destroy_all_textures is the only release here.
    kavo::Render_Texture* texture(int n, const std::vector<uint32_t>& texels)
    {
        kavo::Render_Texture* t = render_->create_texture();
        const std::vector<unsigned char> file = kavo_test::argb_bmp_file(n, n, texels);
        t->load_from_memory(file.data(), unsigned(file.size()));
        return t;
    }

    void prepare(kavo::Render_Texture* texture, bool linear, const std::vector<Quad>& quads)
    {
        // The filter is set on the render system, not on each quad, so it holds for every later
        // draw.
        render_->set_texture_filter(linear);
        quads_.clear();
        for (const Quad& q : quads) {
            kavo::Render_Quad quad;
            // Texture coordinates follow Quad's clockwise corner order.
            const float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
            for (int i = 0; i < 4; ++i)
                quad.vertices[i] = {q.x[i], q.y[i], 0.0f, TINT, u[i], v[i]};
            quad.texture = texture;
            quad.blend = kavo::blend_alpha;
            quads_.push_back(quad);
        }
    }

    // There is no clear between frames, so each frame blends over the last one, as on the SDL
    // side.
    void frame()
    {
        render_->begin_scene();
        for (const kavo::Render_Quad& quad : quads_)
            render_->draw_quad(&quad);
        render_->end_scene();
    }

private:
    std::unique_ptr<kavo::Root> root_;
    kavo::Render_System_D3d9* render_ = nullptr;
    std::vector<kavo::Render_Quad> quads_;
};

class Sdl_Target {
public:
    Sdl_Target()
    {
        // The software renderer draws into this in-memory ARGB8888 surface, which matches the
        // texel layout, so no window is needed.
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        SDL_SetRenderDrawColor(renderer_, Uint8(BACKGROUND >> 16), Uint8(BACKGROUND >> 8), Uint8(BACKGROUND), 0xFF);
        SDL_RenderClear(renderer_);
    }

    ~Sdl_Target()
    {
        // texture_ exists only after prepare.
        if (texture_)
            SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }

    void prepare(int n, const std::vector<uint32_t>& texels, bool linear, const std::vector<Quad>& quads)
    {
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, n, n);
        // The pitch is n * 4 bytes, one 32-bit texel per column.
        SDL_UpdateTexture(texture_, nullptr, texels.data(), n * 4);
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture_, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        quads_ = quads;
    }

    void frame()
    {
        // SDL_Color is ordered red, green, blue, alpha, so the bytes are picked out of the ARGB
        // value.
        const SDL_Color tint = {Uint8(TINT >> 16), Uint8(TINT >> 8), Uint8(TINT), Uint8(TINT >> 24)};
        // Two triangles, 0-1-2 and 2-3-0, cover the clockwise corners.
        static const int indices[6] = {0, 1, 2, 2, 3, 0};
        for (const Quad& q : quads_) {
            const SDL_Vertex v[4] = {{{q.x[0], q.y[0]}, tint, {0, 0}},
                                     {{q.x[1], q.y[1]}, tint, {1, 0}},
                                     {{q.x[2], q.y[2]}, tint, {1, 1}},
                                     {{q.x[3], q.y[3]}, tint, {0, 1}}};
            SDL_RenderGeometry(renderer_, texture_, v, 4, indices, 6);
        }
        // Flushing makes SDL carry out its queued geometry inside the timed frame.
        SDL_RenderFlush(renderer_);
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::vector<Quad> quads_;
};

// When full_screen is set, one quad covers the whole target, and quad_count and quad_size are not
// used.
struct Case {
    int texture_size;
    int quad_count;
    float quad_size;
    bool linear;
    bool full_screen;
    bool rotated;
};

const Case SPRITES_64 = {64, 1000, 64, false, false, false};
const Case QUADS_8 = {64, 4000, 8, false, false, false};
const Case FULL_SCREEN = {256, 1, 0, false, true, false};
// The same full-target quad as FULL_SCREEN, with a 64-texel texture stretched further.
const Case FULL_SCREEN_STRETCHED = {64, 1, 0, false, true, false};
const Case SPRITES_64_LINEAR = {64, 1000, 64, true, false, false};
const Case SPRITES_64_ROTATED = {64, 1000, 64, false, false, true};

template <class Target>
double seconds_for_frame(Target& target)
{
    const auto start = std::chrono::steady_clock::now();
    target.frame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void render(benchmark::State& state, Case c)
{
    const std::vector<uint32_t> texels = sprite_texels(c.texture_size);
    const std::vector<Quad> quads =
        c.full_screen ? std::vector<Quad>{rectangle(0, 0, WIDTH, HEIGHT)} : layout(c.quad_count, c.quad_size, c.rotated);
    Kavo_Target kavo;
    kavo.prepare(kavo.texture(c.texture_size, texels), c.linear, quads);
    Sdl_Target sdl;
    sdl.prepare(c.texture_size, texels, c.linear, quads);
    // One untimed frame on each side keeps first-draw costs out of the timing.
    kavo.frame();
    sdl.frame();

    double kavo_seconds = 0;
    double sdl_seconds = 0;
    for (auto _ : state) {
        kavo_seconds += seconds_for_frame(kavo);
        sdl_seconds += seconds_for_frame(sdl);
    }
    // A ratio above 1 means Kavo was faster. For example, SDL at 2 s and Kavo at 1 s gives 2.
    const double drawn = double(state.iterations()) * double(quads.size());
    state.counters["kavo_quads_per_s"] = drawn / kavo_seconds;
    state.counters["sdl_quads_per_s"] = drawn / sdl_seconds;
    state.counters["ratio"] = sdl_seconds / kavo_seconds;
}

BENCHMARK_CAPTURE(render, sprites_64_point, SPRITES_64)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, quads_8, QUADS_8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, full_screen, FULL_SCREEN)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, full_screen_stretched, FULL_SCREEN_STRETCHED)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, sprites_64_linear, SPRITES_64_LINEAR)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, sprites_64_rotated, SPRITES_64_ROTATED)->Unit(benchmark::kMillisecond);

}
