#include "d3d9/pool_judge.h"

#include "core/reset_registry.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace kavo_platform::d3d9 {

namespace {

// The figures are read at most this often; each read costs under a microsecond per thread.
constexpr uint32_t READ_EVERY_MS = 10;
// A verdict weighs at least this much of each thread's time on a core or waiting for one: enough to
// even out the scheduler's slices, little enough that trying the pool on a busy machine costs a frame
// or two.
constexpr uint64_t JUDGED_NS_PER_THREAD = 5'000'000;
// How long a device draws alone before it tries the pool again, doubled while the pool keeps losing.
// The try is put off while the caller, drawing alone, waited more than a quarter of its time on at least
// this much of it.
constexpr uint32_t FIRST_ALONE_MS = 1000;
constexpr uint32_t LONGEST_ALONE_MS = 8000;
constexpr uint64_t CALLER_JUDGED_NS = 5'000'000;

Run_Times_Source source = nullptr;

void reset()
{
    source = nullptr;
}

const core::Reset_Registration registration{&reset};

}

void set_run_times_source(Run_Times_Source run_times)
{
    source = run_times;
}

Pool_Judge::Pool_Judge(int threads)
    : threads_(threads), files_(new std::atomic<int>[threads]), next_alone_ms_(FIRST_ALONE_MS)
{
    for (int i = 0; i < threads_; ++i)
        files_[i].store(-1, std::memory_order_relaxed);
}

Pool_Judge::~Pool_Judge()
{
    for (int i = 0; i < threads_; ++i)
        if (int file = files_[i].load(std::memory_order_relaxed); file >= 0)
            close(file);
}

void Pool_Judge::watch_current_thread(int thread)
{
    files_[thread].store(open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC), std::memory_order_release);
}

bool Pool_Judge::keep_pool(uint32_t now_ms)
{
    if (measuring_ && now_ms - last_read_ms_ < READ_EVERY_MS)
        return true;
    Run_Times times;
    if (!read(Whose::pool, times))
        return true;
    last_read_ms_ = now_ms;
    // A thread whose figures could not be read this time starts the stretch again.
    if (!measuring_ || times.running < start_.running || times.waiting < start_.waiting) {
        start_ = times;
        measuring_ = true;
        return true;
    }
    const uint64_t running = times.running - start_.running;
    const uint64_t waiting = times.waiting - start_.waiting;
    if (running + waiting < JUDGED_NS_PER_THREAD * uint64_t(threads_ - 1))
        return true;
    measuring_ = false;
    if (waiting <= running) {
        next_alone_ms_ = FIRST_ALONE_MS;
        return true;
    }
    alone_since_ms_ = now_ms;
    alone_ms_ = next_alone_ms_;
    next_alone_ms_ = std::min(2 * next_alone_ms_, LONGEST_ALONE_MS);
    if (files_[0].load(std::memory_order_relaxed) < 0)
        watch_current_thread(0);
    caller_start_ = {};
    caller_read_ = read(Whose::caller, caller_start_);
    return false;
}

bool Pool_Judge::try_pool(uint32_t now_ms)
{
    if (now_ms - alone_since_ms_ < alone_ms_)
        return false;
    Run_Times caller;
    if (caller_read_ && read(Whose::caller, caller) && caller.running >= caller_start_.running &&
        caller.waiting >= caller_start_.waiting) {
        const uint64_t running = caller.running - caller_start_.running;
        const uint64_t waiting = caller.waiting - caller_start_.waiting;
        if (running + waiting >= CALLER_JUDGED_NS && 3 * waiting > running) {
            alone_since_ms_ = now_ms;
            caller_start_ = caller;
            return false;
        }
    }
    // The pool's threads slept meanwhile: the next verdict can weigh the first flush drawn with them.
    Run_Times times;
    measuring_ = read(Whose::pool, times);
    start_ = times;
    last_read_ms_ = now_ms;
    return true;
}

// The sums over the threads: the first two figures of each one's statistics.
bool Pool_Judge::read(Whose whose, Run_Times& times) const
{
    if (source)
        return source(whose, times);
    bool any = false;
    const int first = whose == Whose::pool ? 1 : 0;
    const int end = whose == Whose::pool ? threads_ : 1;
    for (int i = first; i < end; ++i) {
        const int file = files_[i].load(std::memory_order_acquire);
        char text[96];
        const ssize_t length = file < 0 ? -1 : pread(file, text, sizeof text - 1, 0);
        if (length <= 0)
            continue;
        text[length] = '\0';
        unsigned long long running = 0, waiting = 0;
        if (std::sscanf(text, "%llu %llu", &running, &waiting) != 2)
            continue;
        times.running += running;
        times.waiting += waiting;
        any = true;
    }
    return any;
}

}
