#ifndef KAVO_PLATFORM_D3D9_TILE_SCHEDULER_H
#define KAVO_PLATFORM_D3D9_TILE_SCHEDULER_H

#include "d3d9/rasteriser.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace kavo_platform::d3d9 {

// The largest number of threads a device draws with.
constexpr int MAX_RENDER_THREADS = 64;

// The threads a device created now draws with: the test control's count, else
// KAVO_PLATFORM_RENDER_THREADS, else the hardware threads.
int render_threads();
// 0 goes back to the environment and the hardware.
void set_render_threads(int count);

// Draws a device's primitives. With one thread each primitive is drawn when it comes. With more,
// primitives are recorded with a copy of their states and drawn at flush() in bands of whole rows,
// each band by one thread of a pool (the caller's among them), which draws every primitive crossing
// the band in the order they came. A pixel thus sees the same operations in the same order as when
// drawn at once, and spans are never cut, so the frame is bit-identical. The recording buffers grow to
// the largest frame and are reused.
class Tile_Scheduler {
public:
    explicit Tile_Scheduler(int threads);
    Tile_Scheduler(const Tile_Scheduler&) = delete;
    Tile_Scheduler& operator=(const Tile_Scheduler&) = delete;
    ~Tile_Scheduler();

    int threads() const { return threads_; }

    // The states of the primitives that follow; both must stay unchanged until the next begin.
    void begin(const Pipeline_State& state, const Render_Target& target);
    void triangle(const Clip_Vertex& a, const Clip_Vertex& b, const Clip_Vertex& c);
    // Triangles (a, b, c) and (c, d, a).
    void quad(const Clip_Vertex& a, const Clip_Vertex& b, const Clip_Vertex& c, const Clip_Vertex& d);
    void line(const Clip_Vertex& a, const Clip_Vertex& b);

    // Draws everything recorded; returns once the target holds it.
    void flush();
    // Forgets what was recorded, for a target that is going away.
    void discard();

private:
    struct Recorded_State {
        Pipeline_State pipeline;
        Render_Target target;
    };
    struct Primitive {
        uint32_t state;
        uint32_t first_vertex;
        uint32_t vertex_count;  // 2: a line, 3: a triangle, 4: a quad
    };

    void record(const Clip_Vertex* vertices, int count);
    void lay_out_bands(int height);
    void draw_bands(uint32_t generation, Render_Target& band_target, Rasteriser& rasteriser);
    void work();
    void start_workers();

    int threads_;
    Rasteriser immediate_;
    const Pipeline_State* state_ = nullptr;
    const Render_Target* target_ = nullptr;
    bool state_recorded_ = false;

    std::vector<Recorded_State> states_;
    std::vector<Clip_Vertex> vertices_;
    std::vector<Primitive> primitives_;
    // Per band, the primitives crossing it, in the order they came.
    std::vector<std::vector<uint32_t>> bands_;
    int band_rows_ = 1;
    int layout_height_ = 0;

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable start_;
    std::condition_variable done_;
    // Guarded by mutex_: a new generation for every flush.
    uint32_t generation_ = 0;
    bool stop_ = false;
    // The flush's generation (bits 32..63), its band count (16..31) and the next band to claim (0..15):
    // a thread that wakes late claims nothing of a later flush.
    std::atomic<uint64_t> next_band_{0};
    std::atomic<int> bands_left_{0};
};

}

#endif
