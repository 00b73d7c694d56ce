#include "d3d9/tile_scheduler.h"

#include "core/environment.h"
#include "core/reset_registry.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kavo_platform::d3d9 {

namespace {

// About this many bands per thread, so that a thread that finishes early takes another band; never
// fewer rows than this, so that a small primitive is set up for few bands.
constexpr int BANDS_PER_THREAD = 4;
constexpr int MIN_BAND_ROWS = 16;
// Rows a primitive's drawn pixels may lie beyond its vertices' rows (clipping, rounding, line ends).
constexpr float ROW_MARGIN = 2.0f;

int requested_threads = 0;

void reset()
{
    requested_threads = 0;
}

const core::Reset_Registration registration{&reset};

struct Row_Range {
    int first;
    int last;
};

// The rows of the target a primitive can draw in, from its vertices' screen rows. Clipping keeps
// what is drawn within the vertices' hull while every w is positive; otherwise every row.
Row_Range rows_of(const Clip_Vertex* v, int count, const Render_Target& target)
{
    const float last_row = static_cast<float>(target.height - 1);
    const float half_h = static_cast<float>(target.viewport_height) * 0.5f;
    float low = INFINITY;
    float high = -INFINITY;
    for (int i = 0; i < count; ++i) {
        float y = (1.0f - v[i].y / v[i].w) * half_h + static_cast<float>(target.viewport_y);
        if (!(v[i].w > 0.0f) || !std::isfinite(y))
            return {0, target.height - 1};
        low = std::min(low, y);
        high = std::max(high, y);
    }
    if (high < -ROW_MARGIN || low > last_row + ROW_MARGIN)
        return {0, -1};
    low = std::clamp(low - ROW_MARGIN, 0.0f, last_row);
    high = std::clamp(high + ROW_MARGIN, 0.0f, last_row);
    return {static_cast<int>(std::floor(low)), static_cast<int>(std::ceil(high))};
}

}

int render_threads()
{
    if (requested_threads > 0)
        return requested_threads;
    if (int count = core::environment_count("KAVO_PLATFORM_RENDER_THREADS", MAX_RENDER_THREADS))
        return count;
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, MAX_RENDER_THREADS);
}

void set_render_threads(int count)
{
    requested_threads = std::clamp(count, 0, MAX_RENDER_THREADS);
}

Tile_Scheduler::Tile_Scheduler(int threads) : threads_(std::clamp(threads, 1, MAX_RENDER_THREADS)) {}

Tile_Scheduler::~Tile_Scheduler()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    start_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

void Tile_Scheduler::begin(const Pipeline_State& state, const Render_Target& target)
{
    if (threads_ == 1) {
        immediate_.begin(state, target);
        return;
    }
    state_ = &state;
    target_ = &target;
    state_recorded_ = false;
}

void Tile_Scheduler::triangle(const Clip_Vertex& a, const Clip_Vertex& b, const Clip_Vertex& c)
{
    if (threads_ == 1) {
        immediate_.triangle(a, b, c);
        return;
    }
    const Clip_Vertex v[3] = {a, b, c};
    record(v, 3);
}

void Tile_Scheduler::quad(const Clip_Vertex& a, const Clip_Vertex& b, const Clip_Vertex& c, const Clip_Vertex& d)
{
    if (threads_ == 1) {
        immediate_.quad(a, b, c, d);
        return;
    }
    const Clip_Vertex v[4] = {a, b, c, d};
    record(v, 4);
}

void Tile_Scheduler::line(const Clip_Vertex& a, const Clip_Vertex& b)
{
    if (threads_ == 1) {
        immediate_.line(a, b);
        return;
    }
    const Clip_Vertex v[2] = {a, b};
    record(v, 2);
}

void Tile_Scheduler::record(const Clip_Vertex* vertices, int count)
{
    if (target_->height != layout_height_) {
        flush();
        lay_out_bands(target_->height);
    }
    if (!state_recorded_) {
        states_.push_back({*state_, *target_});
        state_recorded_ = true;
    }
    const auto index = static_cast<uint32_t>(primitives_.size());
    primitives_.push_back({static_cast<uint32_t>(states_.size() - 1), static_cast<uint32_t>(vertices_.size()),
                           static_cast<uint32_t>(count)});
    vertices_.insert(vertices_.end(), vertices, vertices + count);
    const Row_Range rows = rows_of(vertices, count, *target_);
    if (rows.first <= rows.last)
        for (int band = rows.first / band_rows_; band <= rows.last / band_rows_; ++band)
            bands_[band].push_back(index);
}

// Targets are at most 8192 rows high: at most 512 bands, within the claim counter's 16 bits.
void Tile_Scheduler::lay_out_bands(int height)
{
    layout_height_ = height;
    const int wanted = threads_ * BANDS_PER_THREAD;
    band_rows_ = std::max(MIN_BAND_ROWS, (height + wanted - 1) / wanted);
    bands_.resize(static_cast<size_t>((height + band_rows_ - 1) / band_rows_));
}

void Tile_Scheduler::flush()
{
    if (primitives_.empty())
        return;
    if (workers_.empty())
        start_workers();
    uint32_t generation;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        generation = ++generation_;
        bands_left_.store(static_cast<int>(bands_.size()), std::memory_order_relaxed);
        next_band_.store(uint64_t(generation) << 32 | uint64_t(bands_.size()) << 16, std::memory_order_relaxed);
    }
    start_.notify_all();
    Render_Target band_target;
    draw_bands(generation, band_target, immediate_);
    // Wait for the bands, not for the threads: one that has not woken yet will find nothing to claim.
    if (bands_left_.load(std::memory_order_acquire) > 0) {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return bands_left_.load(std::memory_order_acquire) == 0; });
    }
    discard();
}

void Tile_Scheduler::discard()
{
    states_.clear();
    vertices_.clear();
    primitives_.clear();
    for (std::vector<uint32_t>& band : bands_)
        band.clear();
    state_recorded_ = false;
}

// Claims the generation's bands until none is left and draws each with the primitives that cross it.
void Tile_Scheduler::draw_bands(uint32_t generation, Render_Target& band_target, Rasteriser& rasteriser)
{
    for (;;) {
        uint64_t claim = next_band_.load(std::memory_order_relaxed);
        do {
            if (claim >> 32 != generation || (claim & 0xFFFF) >= (claim >> 16 & 0xFFFF))
                return;
        } while (!next_band_.compare_exchange_weak(claim, claim + 1, std::memory_order_acquire));
        const int band = static_cast<int>(claim & 0xFFFF);
        const int first_row = band * band_rows_;
        const int last_row = std::min(first_row + band_rows_, layout_height_) - 1;
        uint32_t current = UINT32_MAX;
        for (uint32_t index : bands_[band]) {
            const Primitive& p = primitives_[index];
            if (p.state != current) {
                current = p.state;
                band_target = states_[current].target;
                band_target.first_row = first_row;
                band_target.last_row = last_row;
                rasteriser.begin(states_[current].pipeline, band_target);
            }
            const Clip_Vertex* v = &vertices_[p.first_vertex];
            if (p.vertex_count == 2)
                rasteriser.line(v[0], v[1]);
            else if (p.vertex_count == 3)
                rasteriser.triangle(v[0], v[1], v[2]);
            else
                rasteriser.quad(v[0], v[1], v[2], v[3]);
        }
        if (bands_left_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            std::lock_guard<std::mutex> lock(mutex_);
            done_.notify_one();
        }
    }
}

void Tile_Scheduler::start_workers()
{
    workers_.reserve(static_cast<size_t>(threads_ - 1));
    for (int i = 1; i < threads_; ++i)
        workers_.emplace_back([this] { work(); });
}

void Tile_Scheduler::work()
{
    Rasteriser rasteriser;
    Render_Target band_target;
    uint32_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            start_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_)
                return;
            seen = generation_;
        }
        draw_bands(seen, band_target, rasteriser);
    }
}

}
