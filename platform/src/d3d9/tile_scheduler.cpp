#include "d3d9/tile_scheduler.h"

#include "core/clock.h"
#include "core/environment.h"
#include "core/reset_registry.h"
#include "d3d9/raster_clip.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kavo_platform::d3d9 {

namespace {

// About this many bands per thread, so that a thread that finishes early takes another band; never
// fewer rows than this, so that a small primitive is set up for few bands.
constexpr int BANDS_PER_THREAD = 2;
constexpr int MIN_BAND_ROWS = 16;
// Vertices and primitives past the recorded ones whose lines are taken for writing ahead.
constexpr uint32_t WRITE_AHEAD = 16;
// The same for a band's list of primitives.
constexpr size_t FILED_AHEAD = 32;
// Primitives ahead of the one drawn whose corners a band loads early, and twice as far, their records.
constexpr size_t PREFETCH_AHEAD = 4;
// How long the flushing thread looks for the other threads' last bands to be done before it sleeps.
constexpr std::chrono::microseconds DONE_SPIN{500};
// How long a thread of the pool looks for the next flush, past the recording's last progress, before it
// sleeps: waking a sleeping thread costs far more, but an idle device must leave the cores alone.
constexpr std::chrono::microseconds FLUSH_SPIN{200};
// Primitives recorded before the pool is given them to draw while recording goes on, if it has drawn
// what it was given before: enough that the wait for a part's last band costs little beside drawing it.
// Only primitives of few rows on average: recording is then much of the frame's work, and drawing it
// meanwhile pays; larger ones are drawn at the flush at once.
constexpr size_t PART_PRIMITIVES = 1024;
constexpr uint64_t PART_ROWS = 32;
// Primitives recorded between two marks of the recording's progress.
constexpr uint32_t PROGRESS_EVERY = 64;
// Rows a primitive's drawn pixels may lie beyond its corners' rows: lines (rounding and line ends) and
// clipped triangles; an unclipped triangle's corners are rounded to 1/256 of a row, well within the
// other margin.
constexpr float ROW_MARGIN = 2.0f;
constexpr float CORNER_MARGIN = 1.0f / 16.0f;

int requested_threads = 0;

void reset()
{
    requested_threads = 0;
}

const core::Reset_Registration registration{&reset};

int hardware_threads()
{
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

struct Row_Range {
    int first;
    int last;
};

// The rows [low - margin, high + margin] holds on the target, from its corners' lowest and highest
// screen rows.
Row_Range rows_within(float low, float high, float margin, const Render_Target& target)
{
    const float last_row = static_cast<float>(target.height - 1);
    low = std::max(low - margin, 0.0f);
    high = std::min(high + margin, last_row);
    if (!(low <= high))
        return {0, -1};
    // Both lie in [0, last_row]: truncation is floor, and ceil one more where it cut.
    int first = static_cast<int>(low);
    first += static_cast<float>(first) < low;
    return {first, static_cast<int>(high)};
}

#if defined(__SSE2__)

// The rows of the target a primitive can draw in, from its four corners' screen rows (a triangle
// repeats a corner, a line two) and `margin`, or ROW_MARGIN when clipping changes the corners. Clipping
// keeps what is drawn within the corners' hull while every w is positive; otherwise every row. The
// clip tests are the rasteriser's.
Row_Range rows_of(const Clip_Vertex* vertices, const uint32_t* corner, const Render_Target& target, float guard_x,
                  float guard_y, float margin)
{
    __m128 x = _mm_loadu_ps(&vertices[corner[0]].x), y = _mm_loadu_ps(&vertices[corner[1]].x),
           z = _mm_loadu_ps(&vertices[corner[2]].x), w = _mm_loadu_ps(&vertices[corner[3]].x);
    _MM_TRANSPOSE4_PS(x, y, z, w);
    const __m128 zero = _mm_setzero_ps();
    const float half_h = static_cast<float>(target.viewport_height) * 0.5f;
    const __m128 row = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(_mm_set1_ps(1.0f), _mm_div_ps(y, w)), _mm_set1_ps(half_h)),
                                  _mm_set1_ps(static_cast<float>(target.viewport_y)));
    const __m128 finite_row =
        _mm_cmplt_ps(_mm_and_ps(row, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF))), _mm_set1_ps(HUGE_VALF));
    if (_mm_movemask_ps(_mm_and_ps(_mm_cmpgt_ps(w, zero), finite_row)) != 0xF)
        return {0, target.height - 1};
    const __m128 outside = outside_any_plane(x, y, z, w, guard_x, guard_y);
    __m128 low = _mm_min_ps(row, _mm_shuffle_ps(row, row, _MM_SHUFFLE(1, 0, 3, 2)));
    __m128 high = _mm_max_ps(row, _mm_shuffle_ps(row, row, _MM_SHUFFLE(1, 0, 3, 2)));
    low = _mm_min_ss(low, _mm_shuffle_ps(low, low, _MM_SHUFFLE(2, 3, 0, 1)));
    high = _mm_max_ss(high, _mm_shuffle_ps(high, high, _MM_SHUFFLE(2, 3, 0, 1)));
    return rows_within(_mm_cvtss_f32(low), _mm_cvtss_f32(high), _mm_movemask_ps(outside) ? ROW_MARGIN : margin,
                       target);
}

#else

Row_Range rows_of(const Clip_Vertex* vertices, const uint32_t* corner, const Render_Target& target, float guard_x,
                  float guard_y, float margin)
{
    const float half_h = static_cast<float>(target.viewport_height) * 0.5f;
    float low = INFINITY;
    float high = -INFINITY;
    unsigned clipped = 0;
    for (int i = 0; i < 4; ++i) {
        const Clip_Vertex& v = vertices[corner[i]];
        const float y = (1.0f - v.y / v.w) * half_h + static_cast<float>(target.viewport_y);
        if (!(v.w > 0.0f) || !std::isfinite(y))
            return {0, target.height - 1};
        clipped |= outcode(v, guard_x, guard_y);
        low = std::min(low, y);
        high = std::max(high, y);
    }
    return rows_within(low, high, clipped ? ROW_MARGIN : margin, target);
}

#endif
// The pool read the recording buffers the frame before: taking their lines for writing ahead of the
// recording thread spares it the wait for each.
void prefetch_for_writing(const void* p)
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p, 1);
#endif
}

void prefetch_for_writing(const void* from, const void* to)
{
    for (auto* p = static_cast<const char*>(from); p < static_cast<const char*>(to); p += 64)
        prefetch_for_writing(p);
}

void pause()
{
#if defined(__SSE2__)
    _mm_pause();
#endif
}

}

void fill_rows(const Clear_Fill& fill, const Clear_Rect& rect, int first_row, int last_row)
{
    const int last = std::min(rect.y2 - 1, last_row);
    for (int y = std::max(rect.y1, first_row); y <= last; ++y) {
        const size_t row = size_t(y) * size_t(fill.width);
        if (fill.colour)
            std::fill(fill.colour + row + rect.x1, fill.colour + row + rect.x2, fill.pixel);
        if (fill.depth)
            std::fill(fill.depth + row + rect.x1, fill.depth + row + rect.x2, fill.z);
    }
}

int render_threads()
{
    if (requested_threads > 0)
        return requested_threads;
    if (int count = core::environment_count("KAVO_PLATFORM_RENDER_THREADS", MAX_RENDER_THREADS))
        return count;
    return std::min(hardware_threads(), MAX_RENDER_THREADS);
}

bool render_threads_judged()
{
    return requested_threads == 0;
}

void set_render_threads(int count)
{
    requested_threads = std::clamp(count, 0, MAX_RENDER_THREADS);
}

Tile_Scheduler::Tile_Scheduler(int threads, bool judged)
    : threads_(std::clamp(threads, 1, MAX_RENDER_THREADS)), alone_(threads_ == 1),
      judge_(judged && threads_ > 1 ? new Pool_Judge(threads_, hardware_threads()) : nullptr)
{
    for (std::atomic<uint32_t>& claim : claims_)
        claim.store(0, std::memory_order_relaxed);
}

Tile_Scheduler::~Tile_Scheduler()
{
    // The part the pool was given may still be drawn into the target.
    finish_drawing();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        published_.stop.store(true);
    }
    start_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

void Tile_Scheduler::begin(const Pipeline_State& state, const Render_Target& target)
{
    state_ = &state;
    target_ = &target;
    state_recorded_ = false;
    guard_x_ = guard_factor(target.viewport_width);
    guard_y_ = guard_factor(target.viewport_height);
    immediate_begun_ = alone_;
    if (alone_)
        immediate_.begin(state, target);
}

Clip_Vertex* Tile_Scheduler::vertices(uint32_t count)
{
    if (alone_ && !immediate_begun_) {
        immediate_.begin(*state_, *target_);
        immediate_begun_ = true;
    }
    if (!alone_) {
        layout_for(target_->height);
        const size_t recorded = recording_->primitives.size();
        if (recorded >= PART_PRIMITIVES && recording_->rows <= PART_ROWS * recorded &&
            bands_left_.load(std::memory_order_acquire) == 0) {
            hand_over();
            recording_ = &parts_[recording_ == &parts_[0]];
            restart();
        }
        // Places stay within 32 bits.
        if (uint64_t(recording_->vertex_count) + count > UINT32_MAX)
            draw_recorded();
    }
    Recording& part = *recording_;
    first_vertex_ = alone_ ? 0 : part.vertex_count;
    const uint32_t needed = first_vertex_ + count;
    if (needed > part.vertex_capacity) {
        const uint32_t doubled = std::min<uint64_t>(2 * uint64_t(part.vertex_capacity), UINT32_MAX);
        const uint32_t capacity = std::max(needed, doubled);
        std::unique_ptr<Clip_Vertex[]> grown(new Clip_Vertex[capacity]);
        std::copy(part.vertices.get(), part.vertices.get() + first_vertex_, grown.get());
        part.vertices = std::move(grown);
        part.vertex_capacity = capacity;
    }
    part.vertex_count = needed;
    if (!alone_)
        prefetch_for_writing(&part.vertices[0] + std::min(first_vertex_ + WRITE_AHEAD, part.vertex_capacity),
                             &part.vertices[0] + std::min(needed + WRITE_AHEAD, part.vertex_capacity));
    return &part.vertices[first_vertex_];
}

void Tile_Scheduler::triangle(uint32_t a, uint32_t b, uint32_t c)
{
    if (alone_) {
        const Clip_Vertex* v = recording_->vertices.get();
        immediate_.triangle(v[a], v[b], v[c]);
        return;
    }
    record(Kind::triangle, a, b, c, a);
}

void Tile_Scheduler::quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    if (alone_) {
        const Clip_Vertex* v = recording_->vertices.get();
        immediate_.quad(v[a], v[b], v[c], v[d]);
        return;
    }
    record(Kind::quad, a, b, c, d);
}

void Tile_Scheduler::line(uint32_t a, uint32_t b)
{
    if (alone_) {
        const Clip_Vertex* v = recording_->vertices.get();
        immediate_.line(v[a], v[b]);
        return;
    }
    record(Kind::line, a, b, a, a);
}

void Tile_Scheduler::clear(const Clear_Fill& fill, const Clear_Rect* rects, int count)
{
    if (count == 0)
        return;
    if (alone_) {
        for (int i = 0; i < count; ++i)
            fill_rows(fill, rects[i], rects[i].y1, rects[i].y2 - 1);
        return;
    }
    layout_for(fill.height);
    Recording& part = *recording_;
    const auto index = static_cast<uint32_t>(part.primitives.size());
    note_recorded(index);
    part.primitives.push_back({Kind::clear, static_cast<uint32_t>(part.clears.size()), {}});
    part.clears.push_back({fill, static_cast<uint32_t>(part.clear_rects.size()), static_cast<uint32_t>(count)});
    part.clear_rects.insert(part.clear_rects.end(), rects, rects + count);
    int first_row = INT_MAX, last_row = -1;
    for (int i = 0; i < count; ++i) {
        first_row = std::min(first_row, rects[i].y1);
        last_row = std::max(last_row, rects[i].y2 - 1);
    }
    file(index, first_row, last_row);
}

// Bands follow the target's rows: a target of another height draws what came before first.
void Tile_Scheduler::layout_for(int height)
{
    if (height != layout_height_) {
        draw_recorded();
        lay_out_bands(height);
    }
}

void Tile_Scheduler::record(Kind kind, uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    Recording& part = *recording_;
    if (!state_recorded_) {
        part.states.push_back({*state_, *target_});
        state_recorded_ = true;
    }
    const uint32_t base = first_vertex_;
    const auto index = static_cast<uint32_t>(part.primitives.size());
    note_recorded(index);
    if (index + WRITE_AHEAD < part.primitives.capacity())
        prefetch_for_writing(part.primitives.data() + index + WRITE_AHEAD);
    const auto state = static_cast<uint32_t>(part.states.size() - 1);
    part.primitives.push_back({kind, state, {base + a, base + b, base + c, base + d}});
    const Row_Range rows = rows_of(part.vertices.get(), part.primitives.back().vertex, *target_, guard_x_, guard_y_,
                                   kind == Kind::line ? ROW_MARGIN : CORNER_MARGIN);
    if (rows.first <= rows.last) {
        part.rows += uint64_t(rows.last - rows.first + 1);
        file(index, rows.first, rows.last);
    }
}

void Tile_Scheduler::file(uint32_t index, int first_row, int last_row)
{
    const int last_band = band_of_row_[last_row];
    for (int band = band_of_row_[first_row]; band <= last_band; ++band) {
        std::vector<uint32_t>& filed = recording_->bands[band];
        if (filed.size() + FILED_AHEAD < filed.capacity())
            prefetch_for_writing(filed.data() + filed.size() + FILED_AHEAD);
        filed.push_back(index);
    }
}

void Tile_Scheduler::lay_out_bands(int height)
{
    layout_height_ = height;
    const int wanted = threads_ * BANDS_PER_THREAD;
    band_rows_ = std::max(MIN_BAND_ROWS, (height + wanted - 1) / wanted);
    for (Recording& part : parts_)
        part.bands.resize(static_cast<size_t>((height + band_rows_ - 1) / band_rows_));
    // Bands new to the layout were never claimed: a thread that wakes late must not take them.
    for (std::atomic<uint32_t>& claim : claims_)
        claim.store(generation_, std::memory_order_relaxed);
    band_of_row_.resize(static_cast<size_t>(height));
    for (int row = 0; row < height; ++row)
        band_of_row_[row] = static_cast<uint16_t>(row / band_rows_);
}

void Tile_Scheduler::flush()
{
    draw_recorded();
    judge_pool();
}

void Tile_Scheduler::draw_recorded()
{
    finish_drawing();
    if (recording_->primitives.empty()) {
        restart();
        return;
    }
    hand_over();
    finish_drawing();
    restart();
}

// Nothing is recorded: drawing alone from here on needs only the states for the caller's rasteriser,
// and drawing with the pool only an empty recording.
void Tile_Scheduler::judge_pool()
{
    if (!judge_)
        return;
    const uint32_t now = core::clock_ms();
    if (!alone_) {
        if (!workers_.empty() && !judge_->keep_pool(now)) {
            alone_ = true;
            immediate_begun_ = false;
        }
    } else if (judge_->try_pool(now)) {
        restart();
        alone_ = false;
    }
}

void Tile_Scheduler::discard()
{
    finish_drawing();
    restart();
}

void Tile_Scheduler::hand_over()
{
    if (workers_.empty())
        start_workers();
    drawing_ = recording_;
    const uint32_t generation = ++generation_;
    const size_t count = drawing_->bands.size();
    bands_left_.store(static_cast<int>(count), std::memory_order_relaxed);
    // A thread that goes to sleep counts itself before it looks at the flush: if it is not counted yet,
    // it will see this one.
    published_.flush.store(uint64_t(generation) << 32 | uint64_t(drawing_ - parts_) << 16 | count);
    if (sleepers_.exchange(0) > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        start_.notify_all();
    }
}

void Tile_Scheduler::finish_drawing()
{
    if (bands_left_.load(std::memory_order_acquire) == 0)
        return;
    Render_Target band_target;
    draw_bands(*drawing_, generation_, 0, band_target, immediate_);
    // Wait for the bands, not for the threads: one that has not woken yet will find nothing to claim.
    // The last bands are being drawn: looking for them a while costs less than being woken.
    const auto spin_end = std::chrono::steady_clock::now() + DONE_SPIN;
    for (int i = 0; bands_left_.load(std::memory_order_acquire) > 0; ++i) {
        if (i % 64 == 63 && std::chrono::steady_clock::now() > spin_end)
            break;
        pause();
    }
    if (bands_left_.load(std::memory_order_acquire) > 0) {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return bands_left_.load(std::memory_order_acquire) == 0; });
    }
}

void Tile_Scheduler::restart()
{
    Recording& part = *recording_;
    part.states.clear();
    part.vertex_count = 0;
    part.rows = 0;
    part.primitives.clear();
    part.clears.clear();
    part.clear_rects.clear();
    for (std::vector<uint32_t>& band : part.bands)
        band.clear();
    first_vertex_ = 0;
    state_recorded_ = false;
}

// Generations wrap around: a band claimed by an earlier one is free for this one.
bool Tile_Scheduler::claim(int band, uint32_t generation)
{
    uint32_t last = claims_[band].load(std::memory_order_relaxed);
    return static_cast<int32_t>(generation - last) > 0 &&
           claims_[band].compare_exchange_strong(last, generation, std::memory_order_acquire);
}

// Draws the generation's bands that no thread has claimed, the thread's own first: those a thread
// draws frame after frame stay in its cache.
void Tile_Scheduler::draw_bands(const Recording& part, uint32_t generation, int thread, Render_Target& band_target,
                                Rasteriser& rasteriser)
{
    const int count = static_cast<int>(part.bands.size());
    auto draw = [&](int band) {
        if (!claim(band, generation))
            return;
        draw_band(part, band, band_target, rasteriser);
        if (bands_left_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            std::lock_guard<std::mutex> lock(mutex_);
            done_.notify_one();
        }
    };
    for (int band = thread; band < count; band += threads_)
        draw(band);
    for (int band = 0; band < count; ++band)
        draw(band);
}

// Draws the primitives filed under the band, within its rows.
void Tile_Scheduler::draw_band(const Recording& part, int band, Render_Target& band_target, Rasteriser& rasteriser)
{
    const int first_row = band * band_rows_;
    const int last_row = std::min(first_row + band_rows_, layout_height_) - 1;
    const Clip_Vertex* v = part.vertices.get();
    const std::vector<uint32_t>& filed = part.bands[band];
    const size_t count = filed.size();
    uint32_t current = UINT32_MAX;
    for (size_t i = 0; i < count; ++i) {
        // Another thread recorded them: their lines come from its cache, well ahead of their turn.
        if (i + 2 * PREFETCH_AHEAD < count)
            __builtin_prefetch(&part.primitives[filed[i + 2 * PREFETCH_AHEAD]]);
        if (i + PREFETCH_AHEAD < count) {
            const Primitive& ahead = part.primitives[filed[i + PREFETCH_AHEAD]];
            for (uint32_t corner : ahead.vertex)
                __builtin_prefetch(&v[corner]);
        }
        const Primitive& p = part.primitives[filed[i]];
        if (p.kind == Kind::clear) {
            const Recorded_Clear& c = part.clears[p.state];
            for (uint32_t r = c.first_rect; r < c.first_rect + c.rect_count; ++r)
                fill_rows(c.fill, part.clear_rects[r], first_row, last_row);
            continue;
        }
        if (p.state != current) {
            current = p.state;
            band_target = part.states[current].target;
            band_target.first_row = first_row;
            band_target.last_row = last_row;
            rasteriser.begin(part.states[current].pipeline, band_target);
        }
        const uint32_t* corner = p.vertex;
        if (p.kind == Kind::line)
            rasteriser.line(v[corner[0]], v[corner[1]]);
        else if (p.kind == Kind::triangle)
            rasteriser.triangle(v[corner[0]], v[corner[1]], v[corner[2]]);
        else
            rasteriser.quad(v[corner[0]], v[corner[1]], v[corner[2]], v[corner[3]]);
    }
}

void Tile_Scheduler::start_workers()
{
    workers_.reserve(static_cast<size_t>(threads_ - 1));
    for (int i = 1; i < threads_; ++i)
        workers_.emplace_back([this, i] { work(i); });
}

void Tile_Scheduler::note_recorded(uint32_t index)
{
    if (index % PROGRESS_EVERY != 0)
        return;
    std::atomic<uint32_t>& recorded = published_.recorded;
    recorded.store(recorded.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (sleepers_.load(std::memory_order_relaxed) > 0 && sleepers_.exchange(0) > 0) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++rousals_;
        }
        start_.notify_all();
    }
}

uint64_t Tile_Scheduler::next_flush(uint32_t seen)
{
    auto fresh = [&](uint64_t flush) { return static_cast<uint32_t>(flush >> 32) != seen; };
    for (;;) {
        uint32_t recorded = published_.recorded.load(std::memory_order_relaxed);
        auto spin_end = std::chrono::steady_clock::now() + FLUSH_SPIN;
        for (int i = 1;; ++i) {
            const uint64_t flush = published_.flush.load(std::memory_order_acquire);
            if (published_.stop.load(std::memory_order_relaxed))
                return 0;
            if (fresh(flush))
                return flush;
            if (i % 64 == 0) {
                const auto now = std::chrono::steady_clock::now();
                const uint32_t progress = published_.recorded.load(std::memory_order_relaxed);
                if (progress != recorded) {
                    recorded = progress;
                    spin_end = now + FLUSH_SPIN;
                } else if (now > spin_end) {
                    break;
                }
            }
            pause();
        }
        std::unique_lock<std::mutex> lock(mutex_);
        sleepers_.fetch_add(1);
        const uint32_t rousals = rousals_;
        start_.wait(lock,
                    [&] { return published_.stop.load() || fresh(published_.flush.load()) || rousals_ != rousals; });
    }
}

void Tile_Scheduler::work(int thread)
{
    if (judge_)
        judge_->watch_current_thread(thread);
    Rasteriser rasteriser;
    Render_Target band_target;
    uint32_t seen = 0;
    while (const uint64_t flush = next_flush(seen)) {
        seen = static_cast<uint32_t>(flush >> 32);
        draw_bands(parts_[flush >> 16 & 1], seen, thread, band_target, rasteriser);
    }
}

}
