// How the stand-in device's drawing scales with its render threads: the same frame of engine-style
// quads (Lock, copy, DrawIndexedPrimitive per quad, then Present) on devices of 1, 2, 4 and 8 threads and
// of the default count. Each iteration draws one frame on every device in turn, so that a busy machine
// slows them alike; the counters give each device's quads per second and its ratio to the one-thread
// device. The busy cases draw with one device, of one thread or of the default count, while every
// hardware thread has a process of other work spinning beside it, at the same priority: one device per
// run, as one game would draw, since the scheduler shares the cores between programs by their recent
// load, and a pool drawing beside a one-thread device would take the other's share.

#include <d3d9.h>
#include <kavo_platform/testing.h>
#include <kavo_platform/testing_d3d.h>

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
// 0: the default.
constexpr int QUIET_THREADS[] = {1, 2, 4, 8, 0};
constexpr uint32_t TINT = 0xF0FFD0A0u;
constexpr std::chrono::milliseconds BUSY_WARM_UP{500};

struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

struct Case {
    int texture_size;
    int quad_count;
    float quad_size;  // 0: the whole target
    bool busy;
    int busy_threads;  // the busy device's count, 0: the default
};

// One process of arithmetic per hardware thread while it lives, each in a session of its own as other
// programs run (a compiler, an encoder): the scheduler then shares the cores between programs before
// it shares them between threads, which spinning threads of this process would not show.
class Busy_Cores {
public:
    Busy_Cores()
    {
        const unsigned count = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid == 0)
                spin();
            if (pid > 0)
                children_.push_back(pid);
        }
    }
    Busy_Cores(const Busy_Cores&) = delete;
    Busy_Cores& operator=(const Busy_Cores&) = delete;

    ~Busy_Cores()
    {
        for (pid_t pid : children_)
            kill(pid, SIGKILL);
        for (pid_t pid : children_)
            waitpid(pid, nullptr, 0);
    }

private:
    [[noreturn]] static void spin()
    {
        setsid();
        // Ends with the benchmark, however the benchmark ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        uint64_t x = 1;
        for (;;)
            benchmark::DoNotOptimize(x = x * 6364136223846793005u + 1442695040888963407u);
    }

    std::vector<pid_t> children_;
};

// One device with the engine's buffers, states and a sprite texture; identity transforms, so that
// vertex positions are normalised device coordinates.
class Device_Target {
public:
    Device_Target(IDirect3D9* d3d, HWND window, int threads, int texture_size)
    {
        kavo_platform::test::set_render_threads(threads);
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = WIDTH;
        p.BackBufferHeight = HEIGHT;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = D3DSWAPEFFECT_COPY;
        p.hDeviceWindow = window;
        p.Windowed = TRUE;
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = D3DFMT_D16;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device_);
        device_->CreateVertexBuffer(96000, 0, 0, D3DPOOL_MANAGED, &vertices_, nullptr);
        device_->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices_, nullptr);
        void* data = nullptr;
        indices_->Lock(0, 0, &data, 0);
        const uint16_t quad[6] = {0, 1, 2, 2, 3, 0};
        std::memcpy(data, quad, sizeof quad);
        indices_->Unlock();
        device_->CreateTexture(UINT(texture_size), UINT(texture_size), 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                               &texture_, nullptr);
        fill_sprite(texture_size);
        device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        device_->SetStreamSource(0, vertices_, 0, sizeof(Vertex));
        device_->SetIndices(indices_);
        device_->SetTexture(0, texture_);
        const std::pair<D3DRENDERSTATETYPE, DWORD> states[] = {
            {D3DRS_CULLMODE, D3DCULL_NONE},   {D3DRS_LIGHTING, FALSE},        {D3DRS_ALPHABLENDENABLE, TRUE},
            {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}, {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}, {D3DRS_ALPHATESTENABLE, TRUE},
            {D3DRS_ALPHAREF, 1},              {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL}};
        for (const auto& [state, value] : states)
            device_->SetRenderState(state, value);
        device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }

    ~Device_Target()
    {
        device_->SetTexture(0, nullptr);
        device_->SetIndices(nullptr);
        device_->SetStreamSource(0, nullptr, 0, sizeof(Vertex));
        texture_->Release();
        indices_->Release();
        vertices_->Release();
        device_->Release();
    }

    void frame(const std::vector<Vertex>& quads)
    {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x203040, 1.0f, 0);
        device_->BeginScene();
        for (size_t i = 0; i < quads.size(); i += 4) {
            void* data = nullptr;
            vertices_->Lock(0, 0, &data, 0);
            std::memcpy(data, &quads[i], 4 * sizeof(Vertex));
            vertices_->Unlock();
            device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
        }
        device_->EndScene();
        device_->Present(nullptr, nullptr, nullptr, nullptr);
    }

private:
    // A disc of graded alpha on transparent black.
    void fill_sprite(int n)
    {
        D3DLOCKED_RECT locked;
        texture_->LockRect(0, &locked, nullptr, 0);
        auto* texels = static_cast<uint32_t*>(locked.pBits);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                int dx = 2 * x - n + 1, dy = 2 * y - n + 1;
                int d2 = dx * dx + dy * dy;
                uint32_t a = d2 >= n * n ? 0 : 255 - uint32_t(255 * d2 / (n * n));
                texels[y * n + x] = a << 24 | uint32_t(x * 255 / n) << 16 | uint32_t(y * 255 / n) << 8 | 0x80;
            }
        texture_->UnlockRect(0);
    }

    IDirect3DDevice9* device_ = nullptr;
    IDirect3DVertexBuffer9* vertices_ = nullptr;
    IDirect3DIndexBuffer9* indices_ = nullptr;
    IDirect3DTexture9* texture_ = nullptr;
};

// Quads as four vertices each, corners on pixel-exact positions of the 800x600 target.
std::vector<Vertex> layout(const Case& c)
{
    auto ndc_x = [](float x) { return x / (WIDTH / 2.0f) - 1.0f; };
    auto ndc_y = [](float y) { return 1.0f - y / (HEIGHT / 2.0f); };
    std::vector<Vertex> vertices;
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
    for (int i = 0; i < c.quad_count; ++i) {
        float left = 0, top = 0, right = WIDTH, bottom = HEIGHT;
        if (c.quad_size > 0) {
            left = float(next() % int(WIDTH - c.quad_size));
            top = float(next() % int(HEIGHT - c.quad_size));
            right = left + c.quad_size;
            bottom = top + c.quad_size;
        }
        const float corners[4][4] = {{left, top, 0, 0}, {right, top, 1, 0}, {right, bottom, 1, 1}, {left, bottom, 0, 1}};
        for (const auto& k : corners)
            vertices.push_back({ndc_x(k[0]), ndc_y(k[1]), 0.5f, TINT, k[2], k[3]});
    }
    return vertices;
}

void scaling(benchmark::State& state, Case c)
{
    kavo_platform::test::reset_all();
    kavo_platform::test::set_video_backend(kavo_platform::test::Video_Backend::headless);
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "KAVOBENCH";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "KAVOBENCH", "bench", 0x920A0000u, 0, 0, WIDTH, HEIGHT, nullptr, nullptr,
                                  nullptr, nullptr);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    const std::vector<Vertex> quads = layout(c);
    std::vector<int> counts(std::begin(QUIET_THREADS), std::end(QUIET_THREADS));
    if (c.busy)
        counts.assign(1, c.busy_threads);
    std::vector<std::unique_ptr<Device_Target>> targets;
    for (int threads : counts)
        targets.push_back(std::make_unique<Device_Target>(d3d, window, threads, c.texture_size));

    std::vector<double> seconds(targets.size(), 0.0);
    {
        std::unique_ptr<Busy_Cores> busy(c.busy ? new Busy_Cores : nullptr);
        // One frame each; on the busy machine, as long as a game drawing there for a while has had to
        // find how it draws best.
        const auto warm = std::chrono::steady_clock::now() + (c.busy ? BUSY_WARM_UP : std::chrono::seconds(0));
        do {
            for (auto& target : targets)
                target->frame(quads);
        } while (std::chrono::steady_clock::now() < warm);
        for (auto _ : state)
            for (size_t i = 0; i < targets.size(); ++i) {
                const auto start = std::chrono::steady_clock::now();
                targets[i]->frame(quads);
                seconds[i] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
    }
    const double drawn = double(state.iterations()) * double(c.quad_count);
    for (size_t i = 0; i < targets.size(); ++i) {
        const std::string threads = counts[i] ? std::to_string(counts[i]) : "default";
        state.counters["quads_per_s_" + threads] = drawn / seconds[i];
        if (i > 0 && counts[0] == 1)
            state.counters["ratio_" + threads] = seconds[0] / seconds[i];
    }
    targets.clear();
    d3d->Release();
    DestroyWindow(window);
    kavo_platform::test::reset_all();
}

BENCHMARK_CAPTURE(scaling, sprites_64, Case{64, 2000, 64, false, 0})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scaling, full_screen_256, Case{256, 20, 0, false, 0})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scaling, full_screen_64, Case{64, 20, 0, false, 0})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scaling, quads_8, Case{64, 4000, 8, false, 0})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scaling, quads_8_many, Case{64, 20000, 8, false, 0})->Unit(benchmark::kMillisecond);
// Scheduling varies more on a busy machine: a longer run evens it out.
BENCHMARK_CAPTURE(scaling, busy_sprites_64_1, Case{64, 2000, 64, true, 1})->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(scaling, busy_sprites_64_default, Case{64, 2000, 64, true, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(scaling, busy_full_screen_64_1, Case{64, 20, 0, true, 1})->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(scaling, busy_full_screen_64_default, Case{64, 20, 0, true, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(scaling, busy_quads_8_1, Case{64, 4000, 8, true, 1})->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(scaling, busy_quads_8_default, Case{64, 4000, 8, true, 0})->Unit(benchmark::kMillisecond)->MinTime(2.0);

}
