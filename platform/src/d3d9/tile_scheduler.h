#ifndef KAVO_PLATFORM_D3D9_TILE_SCHEDULER_H
#define KAVO_PLATFORM_D3D9_TILE_SCHEDULER_H

#include "d3d9/pool_judge.h"
#include "d3d9/rasteriser.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kavo_platform::d3d9 {

// The largest number of threads a device draws with.
constexpr int MAX_RENDER_THREADS = 64;
// Targets are at most 8192 rows high, in bands of at least 16 rows.
constexpr int MAX_BANDS = 512;

// The threads a device created now draws with: the test control's count, else
// KAVO_PLATFORM_RENDER_THREADS, else the hardware threads.
int render_threads();
// Whether that count is the most a device draws with, so that it may draw alone on a busy machine; the
// test control's count is drawn with whatever the load.
bool render_threads_judged();
// 0 goes back to the environment and the hardware.
void set_render_threads(int count);

// Columns [x1, x2) of rows [y1, y2) of a target, for a clear to fill.
struct Clear_Rect {
    int x1, y1, x2, y2;
};

// What a clear writes into a target of `height` rows of `width` pixels: `pixel` into colour, `z` into
// depth, each left alone where null.
struct Clear_Fill {
    uint32_t* colour;
    float* depth;
    int width;
    int height;
    uint32_t pixel;
    float z;
};

// Draws a device's primitives and clears. Alone (one thread) each is drawn when it comes. With more, they
// are recorded and drawn at flush() in bands of whole rows, each band by one thread of a pool (the
// caller's among them), which draws every primitive that can reach the band in the order they came. A
// pixel thus sees the same operations in the same order as when drawn at once, and spans are never cut,
// so the frame is bit-identical. Recording keeps the caller's transformed vertices where it wrote them
// and files each primitive under the bands its rows cross, so that a band sees only its own. A long
// frame is given to the pool in parts while it is recorded. The recording buffers grow to the largest
// part and are reused. A judged pool draws alone while its threads wait for cores more than they run
// (see Pool_Judge), and is tried again a while later; it changes over only at a flush.
class Tile_Scheduler {
public:
    Tile_Scheduler(int threads, bool judged);
    Tile_Scheduler(const Tile_Scheduler&) = delete;
    Tile_Scheduler& operator=(const Tile_Scheduler&) = delete;
    ~Tile_Scheduler();

    int threads() const { return threads_; }
    // Whether primitives are drawn as they come, on the calling thread.
    bool alone() const { return alone_; }

    // The states of the primitives that follow; both must stay unchanged until the next begin.
    void begin(const Pipeline_State& state, const Render_Target& target);
    // Room for the `count` vertices of a draw, filled by the caller before its first primitive; the
    // primitives that follow name their corners by place in it, until the next call.
    Clip_Vertex* vertices(uint32_t count);
    void triangle(uint32_t a, uint32_t b, uint32_t c);
    // Triangles (a, b, c) and (c, d, a).
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    void line(uint32_t a, uint32_t b);
    // Fills the rectangles, in order with the primitives.
    void clear(const Clear_Fill& fill, const Clear_Rect* rects, int count);

    // Draws everything recorded; returns once the target holds it. The pool may then be given up or
    // taken back.
    void flush();
    // Forgets what was recorded, for a target that is going away.
    void discard();

private:
    enum class Kind : uint32_t { line, triangle, quad, clear };
    struct Recorded_State {
        Pipeline_State pipeline;
        Render_Target target;
    };
    struct Recorded_Clear {
        Clear_Fill fill;
        uint32_t first_rect;
        uint32_t rect_count;
    };
    struct Primitive {
        Kind kind;
        uint32_t state;      // a clear's index in clears
        uint32_t vertex[4];  // places in the vertices
    };
    // What is recorded, and the part of the frame the pool draws from. When the pool has drawn one
    // part, a long enough recording becomes the next, so that drawing goes on with recording; the
    // parts are drawn in order, so every band still sees its primitives in the order they came.
    struct Recording {
        // Grown without initialising, since callers fill what they ask for.
        std::unique_ptr<Clip_Vertex[]> vertices;
        uint32_t vertex_count = 0;
        uint32_t vertex_capacity = 0;
        std::vector<Recorded_State> states;
        std::vector<Primitive> primitives;
        // The rows the primitives reach, summed.
        uint64_t rows = 0;
        std::vector<Recorded_Clear> clears;
        std::vector<Clear_Rect> clear_rects;
        // Per band, the primitives that can reach it, in the order they came.
        std::vector<std::vector<uint32_t>> bands;
    };

    void draw_recorded();
    void judge_pool();
    void layout_for(int height);
    void record(Kind kind, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    void file(uint32_t index, int first_row, int last_row);
    void lay_out_bands(int height);
    // Gives the pool the recording to draw; it must have drawn the part before.
    void hand_over();
    // Returns once the pool has drawn its part, drawing with it.
    void finish_drawing();
    // Forgets what was recorded.
    void restart();
    bool claim(int band, uint32_t generation);
    // Draws the bands of the part given with `generation`, as the pool's thread `thread`.
    void draw_bands(const Recording& part, uint32_t generation, int thread, Render_Target& band_target,
                    Rasteriser& rasteriser);
    void draw_band(const Recording& part, int band, Render_Target& band_target, Rasteriser& rasteriser);
    // Marks the recording's progress every few primitives, and wakes the pool's sleeping threads, so that
    // they are up by the time there is something to draw.
    void note_recorded(uint32_t index);
    // The next flush after `seen`'s, looked for a while, then slept for; 0 once the pool stops.
    uint64_t next_flush(uint32_t seen);
    void work(int thread);
    void start_workers();

    int threads_;
    bool alone_;
    // Null for a pool drawn with whatever the load.
    std::unique_ptr<Pool_Judge> judge_;
    Rasteriser immediate_;
    // Whether immediate_ has the current states: the caller's share of the bands draws with it too.
    bool immediate_begun_ = false;
    const Pipeline_State* state_ = nullptr;
    const Render_Target* target_ = nullptr;
    bool state_recorded_ = false;
    // The target's guard band and rows, as the rasteriser clips with them.
    float guard_x_ = 1.0f;
    float guard_y_ = 1.0f;

    Recording parts_[2];
    // The part being recorded, and the one the pool was given last.
    Recording* recording_ = &parts_[0];
    Recording* drawing_ = &parts_[0];
    // The current draw's vertices: the immediate draws' own, or the block at `first_vertex_` of the
    // recording's.
    uint32_t first_vertex_ = 0;
    std::vector<uint16_t> band_of_row_;
    int band_rows_ = 1;
    int layout_height_ = 0;

    std::vector<std::thread> workers_;
    // A new generation for every flush; only the recording thread changes it.
    uint32_t generation_ = 0;
    // What the threads of the pool watch, on a line of its own: the part to draw (its generation in the
    // high half, its place in parts_ in bit 16, its band count below), and how far the recording has
    // come, which keeps them looking a while longer before they sleep.
    struct alignas(64) Published {
        std::atomic<uint64_t> flush{0};
        std::atomic<uint32_t> recorded{0};
        std::atomic<bool> stop{false};
    };
    Published published_;
    // Threads of the pool asleep on start_, and the wakes that are not a flush (guarded by mutex_).
    alignas(64) std::atomic<int> sleepers_{0};
    uint32_t rousals_ = 0;
    std::mutex mutex_;
    std::condition_variable start_;
    std::condition_variable done_;
    // Per band, the generation of the part that last claimed it. A part is given once the one before is
    // drawn, so a thread that wakes late, with an earlier generation, claims nothing.
    std::atomic<uint32_t> claims_[MAX_BANDS];
    std::atomic<int> bands_left_{0};
};

// Fills the rectangle's rows from first_row to last_row.
void fill_rows(const Clear_Fill& fill, const Clear_Rect& rect, int first_row, int last_row);

}

#endif
