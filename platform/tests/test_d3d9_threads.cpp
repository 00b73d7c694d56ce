#include "d3d9_fixture.h"

#include "d3d9/device.h"
#include "d3d9/tile_scheduler.h"

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

namespace kavo_platform::tests {
namespace {

constexpr uint32_t BACKGROUND = 0x00203040u;

// Sets KAVO_PLATFORM_RENDER_THREADS while it lives and puts the previous value back.
class Render_Threads_Variable {
public:
    static constexpr const char* VARIABLE = "KAVO_PLATFORM_RENDER_THREADS";

    Render_Threads_Variable()
    {
        if (const char* old = std::getenv(VARIABLE))
            saved_ = old;
    }
    Render_Threads_Variable(const Render_Threads_Variable&) = delete;
    Render_Threads_Variable& operator=(const Render_Threads_Variable&) = delete;
    ~Render_Threads_Variable() { saved_ ? setenv(VARIABLE, saved_->c_str(), 1) : unsetenv(VARIABLE); }

    static void set(const char* value) { value ? setenv(VARIABLE, value, 1) : unsetenv(VARIABLE); }

private:
    std::optional<std::string> saved_;
};

// Run times of the pool's threads that grow by `step` at every read, as theirs would, on a machine where
// only the caller is ready to run.
struct Fake_Run_Times {
    static bool read(d3d9::Run_Times& times)
    {
        total.running += step.running;
        total.waiting += step.waiting;
        times = total;
        return true;
    }

    static inline d3d9::Run_Times total;
    static inline d3d9::Run_Times step;

    static bool runnable(int& count)
    {
        count = 1;
        return true;
    }
};

constexpr uint64_t MS = 1'000'000;

// Frames drawn with one thread and with several must agree on every pixel, through device loss, Reset,
// a resize and everything that must see the deferred draws first.
class Threaded_Rendering : public D3d9_Test, public ::testing::WithParamInterface<int> {
protected:
    void TearDown() override
    {
        release_textures();
        D3d9_Test::TearDown();
    }

    void make_textures()
    {
        // Power-of-two with graded alpha (the fast kernels), odd-sized (the generic ones), no alpha.
        sprite = make_texture(64, 64, [](UINT x, UINT y) {
            UINT d = (x - 32) * (x - 32) + (y - 32) * (y - 32);
            return (d >= 1024 ? 0u : 255 - d / 4) << 24 | (x * 4) << 16 | (y * 4) << 8 | 0x80;
        });
        odd = make_texture(45, 23, [](UINT x, UINT y) { return (x * 5) << 24 | (x * 37 + y * 11) % 256 << 16 | y << 10; });
        opaque = make_texture(8, 8, [](UINT x, UINT y) { return (x ^ y) * 0x1F1F1F; }, D3DFMT_X8R8G8B8);
    }

    void release_textures()
    {
        if (device)
            device->SetTexture(0, nullptr);
        for (IDirect3DTexture9** t : {&sprite, &odd, &opaque})
            if (*t) {
                (*t)->Release();
                *t = nullptr;
            }
    }

    void set_view(UINT w, UINT h)
    {
        D3DXMATRIX world, view, projection;
        D3DXMatrixIdentity(&world);
        default_view(float(w), float(h), &view, &projection);
        device->SetTransform(D3DTS_WORLD, &world);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
    }

    // The default view shows the plane z = 0 scaled by cy / (cy + tan 15 degrees) about the centre row:
    // the world row it shows at screen row `y`.
    static float world_row(float y)
    {
        const float cy = HEIGHT * 0.5f;
        return cy + (y - cy) * ((cy + 0.2679492f) / cy);
    }

    HRESULT draw_line(float x0, float y0, float x1, float y1, uint32_t colour)
    {
        return D3d9_Test::draw_line({x0, y0, 0, colour, 0, 0}, {x1, y1, 0, colour, 0, 0});
    }

    // Sprites of every blend mode, filter and texture kind, overlapping and crossing many rows; turned and
    // perspective quads; alpha test and depth function changes; lines; quads clipped by the edges. Quads
    // are 8 to 8 + `spread` - 1 pixels wide.
    void draw_mixed(UINT w, UINT h, int count, uint32_t seed, int spread = 180)
    {
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
        IDirect3DTexture9* textures[] = {sprite, odd, opaque, nullptr, sprite};
        for (int i = 0; i < count; ++i) {
            set_blend(i % 4);
            set_filter(i % 3 == 0 ? D3DTEXF_LINEAR : D3DTEXF_POINT);
            device->SetTexture(0, textures[i % 5]);
            device->SetRenderState(D3DRS_ALPHAREF, i % 6 == 5 ? 128 : 1);
            device->SetRenderState(D3DRS_ZFUNC, i % 11 == 10 ? D3DCMP_LESS : D3DCMP_LESSEQUAL);
            const float size = float(8 + next() % spread);
            const float x = float(next() % (w + 60)) - 30.0f + (next() % 100) / 100.0f;
            const float y = float(next() % (h + 60)) - 30.0f + (next() % 100) / 100.0f;
            const uint32_t colour = (0x40 + next() % 0xC0) << 24 | (next() << 8 & 0xFFFF00) | (next() & 0xFF);
            const float z = i % 11 == 10 ? -20.0f : 0.0f;
            if (i % 7 == 3) {
                const float t = size * 0.3f;
                const Vertex turned[4] = {{x + t, y, z, colour, -0.2f, 0.1f},
                                          {x + size, y + t, z, colour, 1.3f, 0.1f},
                                          {x + size - t, y + size, z, colour, 1.3f, 1.7f},
                                          {x, y + size - t, z, colour, -0.2f, 1.7f}};
                draw_vertices(turned);
            } else if (i % 13 == 6) {
                // Turned about the y axis: w changes across the quad.
                D3DXMATRIX world;
                D3DXMatrixIdentity(&world);
                world._11 = world._33 = std::cos(0.6f);
                world._13 = -std::sin(0.6f);
                world._31 = std::sin(0.6f);
                world._41 = x;
                device->SetTransform(D3DTS_WORLD, &world);
                draw_quad(0, y, size, y + size, colour);
                D3DXMatrixIdentity(&world);
                device->SetTransform(D3DTS_WORLD, &world);
            } else {
                Vertex quad[4] = {{x, y, z, colour, 0, 0},
                                  {x + size, y, z, colour, 1, 0},
                                  {x + size, y + size, z, colour, 1, 1},
                                  {x, y + size, z, colour, 0, 1}};
                draw_vertices(quad);
            }
            if (i % 9 == 0)
                draw_line(float(next() % w), float(next() % h), float(next() % w), float(next() % h), colour);
        }
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        device->SetRenderState(D3DRS_ALPHAREF, 1);
        set_blend(0);
        device->SetTexture(0, sprite);
        draw_quad(-40, -40, float(w) + 40, float(h) + 40, 0x30FFFFFFu, 0.1f, 0.2f, 3.4f, 2.9f);
        draw_line(0, float(h) / 2 + 0.5f, float(w), float(h) / 2 + 0.5f, 0xFFFF0000u);
        draw_line(float(w) / 3, 0, float(w) / 3 + 1.5f, float(h), 0xFF00FF00u);
    }

    void engine_frame_setup(UINT w, UINT h)
    {
        make_buffers();
        set_engine_states();
        set_view(w, h);
    }

    void fresh_device(int threads)
    {
        release_textures();
        recreate_device(threads);
        make_textures();
        engine_frame_setup(WIDTH, HEIGHT);
    }

    void invert_sprite()
    {
        D3DLOCKED_RECT locked;
        EXPECT_EQ(sprite->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int i = 0; i < 64 * 64; ++i)
            static_cast<uint32_t*>(locked.pBits)[i] ^= 0x00FFFFFFu;
        sprite->UnlockRect(0);
    }

    void begin_frame(uint32_t background)
    {
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0);
    }

    void end_frame()
    {
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }

    // Lost halfway through a frame: the draws before the loss are in the back buffer.
    test::Frame frame_lost_halfway(int before, int after, uint32_t seed, int spread = 180)
    {
        begin_frame(0x00102030u);
        draw_mixed(WIDTH, HEIGHT, before, seed, spread);
        test::lose_device(device);
        draw_mixed(WIDTH, HEIGHT, after, seed + 1, spread);
        end_frame();
        return test::back_buffer(device);
    }

    // Every frame a device with `threads` threads shows along one scripted session.
    std::vector<test::Frame> session(int threads)
    {
        fresh_device(threads);
        std::vector<test::Frame> frames;

        begin_frame(BACKGROUND);
        draw_mixed(WIDTH, HEIGHT, 120, 1);
        end_frame();
        frames.push_back(test::last_presented_frame(device));

        frames.push_back(frame_lost_halfway(40, 40, 2));

        // Reset to another size.
        test::make_device_resettable(device);
        release_buffers();
        const UINT w = 517, h = 389;
        D3DPRESENT_PARAMETERS resized = engine_parameters(w, h, true);
        EXPECT_EQ(device->Reset(&resized), D3D_OK);
        engine_frame_setup(w, h);
        begin_frame(BACKGROUND);
        draw_mixed(w, h, 90, 4);
        end_frame();
        frames.push_back(test::last_presented_frame(device));

        // Back to the first size, with a clear, a back buffer lock, a texture lock and a texture release
        // in the middle of the frame.
        release_buffers();
        EXPECT_EQ(device->Reset(&parameters), D3D_OK);
        engine_frame_setup(WIDTH, HEIGHT);
        begin_frame(BACKGROUND);
        draw_mixed(WIDTH, HEIGHT, 50, 5);
        const D3DRECT band = {100, 150, 700, 170};
        device->Clear(1, &band, D3DCLEAR_TARGET, 0x00FF00FFu, 1.0f, 0);
        frames.push_back(locked_back_buffer());
        draw_mixed(WIDTH, HEIGHT, 30, 6);
        invert_sprite();
        IDirect3DTexture9* passing = make_texture(32, 32, [](UINT x, UINT y) { return 0xFF000000u | x << 19 | y << 3; });
        device->SetTexture(0, passing);
        draw_quad(300, 200, 500, 400);
        device->SetTexture(0, nullptr);
        passing->Release();
        draw_mixed(WIDTH, HEIGHT, 30, 7);
        end_frame();
        frames.push_back(test::last_presented_frame(device));
        return frames;
    }

    test::Frame locked_back_buffer()
    {
        IDirect3DSurface9* surface = nullptr;
        EXPECT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        const auto* pixels = static_cast<const uint32_t*>(locked.pBits);
        test::Frame copy{WIDTH, HEIGHT, std::vector<uint32_t>(pixels, pixels + WIDTH * HEIGHT)};
        surface->UnlockRect();
        surface->Release();
        return copy;
    }

    IDirect3DTexture9* sprite = nullptr;
    IDirect3DTexture9* odd = nullptr;
    IDirect3DTexture9* opaque = nullptr;
};

void expect_same_frames(const std::vector<test::Frame>& single, const std::vector<test::Frame>& threaded)
{
    ASSERT_EQ(single.size(), threaded.size());
    for (size_t f = 0; f < single.size(); ++f) {
        SCOPED_TRACE(::testing::Message() << "frame " << f);
        ASSERT_EQ(single[f].width, threaded[f].width);
        ASSERT_EQ(single[f].height, threaded[f].height);
        size_t differing = 0, drawn = 0;
        for (size_t i = 0; i < single[f].pixels.size(); ++i) {
            differing += single[f].pixels[i] != threaded[f].pixels[i];
            drawn += single[f].pixels[i] != (0xFF000000u | BACKGROUND);
        }
        EXPECT_EQ(differing, 0u);
        EXPECT_GT(drawn, single[f].pixels.size() / 2) << "the frame shows the draws";
    }
}

TEST_P(Threaded_Rendering, every_frame_equals_the_single_threaded_one)
{
    expect_same_frames(session(1), session(GetParam()));
}

// Long frames of small quads are drawn in parts while they are recorded: a texture lock, a back buffer read and a loss
// in the middle must still see every part before them drawn, in order.
TEST_P(Threaded_Rendering, long_frames_drawn_in_parts_equal_the_single_threaded_ones)
{
    auto frames = [&](int threads) {
        fresh_device(threads);
        std::vector<test::Frame> shown;
        begin_frame(BACKGROUND);
        draw_mixed(WIDTH, HEIGHT, 1300, 8, 4);
        invert_sprite();
        draw_mixed(WIDTH, HEIGHT, 1300, 9, 4);
        shown.push_back(locked_back_buffer());
        draw_mixed(WIDTH, HEIGHT, 500, 10);
        end_frame();
        shown.push_back(test::last_presented_frame(device));
        shown.push_back(frame_lost_halfway(1300, 300, 11, 4));
        return shown;
    };
    expect_same_frames(frames(1), frames(GetParam()));
}

// Primitives are drawn only in the bands their rows reach: quads one to three rows high and short
// turned ones (untextured or opaque, so that every row they cover shows), with top edges at every screen
// row on pixel centres and rows' middles, above and below them within the rasteriser's rounding to 1/256
// row (0.001) and just outside it (0.002), and clears of one row, must each reach every band they cover.
TEST_P(Threaded_Rendering, thin_primitives_at_every_row_reach_their_bands)
{
    auto frame = [&](int threads) {
        fresh_device(threads);
        begin_frame(BACKGROUND);
        const float offsets[] = {-0.002f, -0.001f, 0.0f, 0.001f, 0.002f, 0.498f, 0.499f, 0.5f, 0.501f, 0.502f};
        for (int row = 0; row < HEIGHT; ++row) {
            const float height = float(1 + row % 3);
            const uint32_t colour = 0xFF000000u | uint32_t(row) * 0x10101u;
            device->SetTexture(0, row % 2 ? opaque : nullptr);
            for (size_t k = 0; k < std::size(offsets); ++k) {
                const float top = world_row(float(row) + offsets[k]);
                const float bottom = world_row(float(row) + offsets[k] + height);
                const float left = float((row * 37 + int(k) * 79) % (WIDTH - 40));
                draw_quad(left, top, left + 30, bottom, colour ^ uint32_t(k) * 0x1F);
                const Vertex turned[4] = {{left + 32, top, 0, colour, 0, 0},
                                          {left + 40, top + 0.7f, 0, colour, 1, 0},
                                          {left + 39, bottom + 0.6f, 0, colour, 1, 1},
                                          {left + 31, bottom, 0, colour, 0, 1}};
                draw_vertices(turned);
            }
            if (row % 5 == 0) {
                const D3DRECT line = {LONG(row * 13 % 300), row, LONG(row * 13 % 300 + 200), row + 1};
                device->Clear(1, &line, D3DCLEAR_TARGET, 0x00FFFF00u, 1.0f, 0);
            }
        }
        end_frame();
        return test::last_presented_frame(device);
    };
    const test::Frame single = frame(1);
    const test::Frame threaded = frame(GetParam());
    size_t differing = 0;
    for (size_t i = 0; i < single.pixels.size(); ++i)
        differing += single.pixels[i] != threaded.pixels[i];
    EXPECT_EQ(differing, 0u);
}

// A pool given up at a flush in the middle of a frame draws on alone with the states it had, and takes
// the pool back a while later: every frame still equals the single-threaded one.
TEST_P(Threaded_Rendering, a_pool_given_up_and_taken_back_shows_the_same_frames)
{
    Render_Threads_Variable variable;
    Render_Threads_Variable::set(std::to_string(GetParam()).c_str());
    d3d9::set_run_times_source(&Fake_Run_Times::read);
    d3d9::set_runnable_source(&Fake_Run_Times::runnable);
    test::use_manual_clock(0);
    // The judged device's scheduler, whether it draws alone; the single-threaded one always does.
    auto alone = [&] { return static_cast<d3d9::Device*>(device)->scheduler().alone(); };
    auto frames = [&](int threads) {
        fresh_device(threads);
        const bool judged = threads == 0;
        Fake_Run_Times::step = {20 * MS, 60 * MS};
        std::vector<test::Frame> shown;
        begin_frame(BACKGROUND);
        draw_mixed(WIDTH, HEIGHT, 1300, 12, 4);
        invert_sprite();
        test::advance_ms(20);
        draw_mixed(WIDTH, HEIGHT, 200, 13);
        shown.push_back(locked_back_buffer());
        EXPECT_TRUE(alone()) << "its threads waited longer than they ran";
        for (int i = 0; i < 40; ++i)
            draw_quad(float(i * 19), float(i * 13), float(i * 19 + 90), float(i * 13 + 70), 0xC0FFFFFFu);
        end_frame();
        shown.push_back(test::last_presented_frame(device));

        begin_frame(BACKGROUND);
        draw_mixed(WIDTH, HEIGHT, 300, 14);
        test::advance_ms(1000);
        end_frame();
        shown.push_back(test::last_presented_frame(device));
        EXPECT_NE(judged, alone()) << "a second later the pool is tried again";

        Fake_Run_Times::step = {20 * MS, 1 * MS};
        begin_frame(BACKGROUND);
        draw_mixed(WIDTH, HEIGHT, 1300, 15, 4);
        end_frame();
        shown.push_back(test::last_presented_frame(device));
        EXPECT_NE(judged, alone());
        return shown;
    };
    const std::vector<test::Frame> single = frames(1);
    expect_same_frames(single, frames(0));
}

INSTANTIATE_TEST_SUITE_P(Threads, Threaded_Rendering, ::testing::Values(2, 3, 8),
                         [](const auto& info) { return std::to_string(info.param) + "_threads"; });

// Sets KAVO_PLATFORM_RENDER_THREADS for one test and puts the previous value back.
class Render_Threads_Option : public ::testing::Test {
protected:
    void SetUp() override { test::reset_all(); }
    void TearDown() override { test::reset_all(); }

    static void set(const char* value) { Render_Threads_Variable::set(value); }

    static int hardware() { return std::clamp(int(std::thread::hardware_concurrency()), 1, d3d9::MAX_RENDER_THREADS); }

private:
    Render_Threads_Variable variable_;
};

struct Option_Case {
    const char* name;
    const char* value;  // null: unset
    int threads;        // 0: the hardware threads
    bool reported;
};

class Render_Threads_Value : public Render_Threads_Option, public ::testing::WithParamInterface<Option_Case> {};

TEST_P(Render_Threads_Value, takes_a_count_from_1_to_64_and_reports_anything_else)
{
    const Option_Case& c = GetParam();
    set(c.value);
    ::testing::internal::CaptureStderr();
    const int threads = d3d9::render_threads();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.threads ? c.threads : hardware(), threads);
    if (c.reported)
        EXPECT_EQ("kavo platform: KAVO_PLATFORM_RENDER_THREADS=\"" + std::string(c.value) +
                      "\" is not a whole number from 1 to 64; using the default\n",
                  err);
    else
        EXPECT_EQ("", err);
}

INSTANTIATE_TEST_SUITE_P(Values, Render_Threads_Value,
                         ::testing::Values(Option_Case{"unset", nullptr, 0, false}, Option_Case{"empty", "", 0, false},
                                           Option_Case{"one", "1", 1, false}, Option_Case{"four", "4", 4, false},
                                           Option_Case{"largest", "64", 64, false},
                                           Option_Case{"zero", "0", 0, true}, Option_Case{"too_many", "65", 0, true},
                                           Option_Case{"huge", "99999999999999999999", 0, true},
                                           Option_Case{"negative", "-2", 0, true},
                                           Option_Case{"blank_before", " 4", 0, true},
                                           Option_Case{"word", "eight", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Render_Threads_Option, the_test_control_overrides_the_variable_until_reset)
{
    set("5");
    test::set_render_threads(3);
    EXPECT_EQ(3, d3d9::render_threads());
    test::set_render_threads(0);
    EXPECT_EQ(5, d3d9::render_threads());
    test::set_render_threads(2);
    test::reset_all();
    EXPECT_EQ(5, d3d9::render_threads());
}

}
}
