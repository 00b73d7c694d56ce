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
constexpr uint32_t FIRST_ALONE_MS = 1000;
constexpr uint32_t LONGEST_ALONE_MS = 8000;

Run_Times_Source run_times_source = nullptr;
Runnable_Source runnable_source = nullptr;

void reset()
{
    run_times_source = nullptr;
    runnable_source = nullptr;
}

const core::Reset_Registration registration{&reset};

// The numbers at the start of a file's text.
template <class... Values>
bool read_numbers(int file, const char* format, Values*... values)
{
    char text[128];
    const ssize_t length = file < 0 ? -1 : pread(file, text, sizeof text - 1, 0);
    if (length <= 0)
        return false;
    text[length] = '\0';
    return std::sscanf(text, format, values...) == int(sizeof...(Values));
}

}

void set_run_times_source(Run_Times_Source source)
{
    run_times_source = source;
}

void set_runnable_source(Runnable_Source source)
{
    runnable_source = source;
}

Pool_Judge::Pool_Judge(int threads, int cores)
    : threads_(threads), cores_(cores), files_(new std::atomic<int>[threads]),
      load_file_(open("/proc/loadavg", O_RDONLY | O_CLOEXEC)), next_alone_ms_(FIRST_ALONE_MS)
{
    for (int i = 0; i < threads_; ++i)
        files_[i].store(-1, std::memory_order_relaxed);
}

Pool_Judge::~Pool_Judge()
{
    for (int i = 0; i < threads_; ++i)
        if (int file = files_[i].load(std::memory_order_relaxed); file >= 0)
            close(file);
    if (load_file_ >= 0)
        close(load_file_);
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
    if (!read(times))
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
    runnable_ = 0;
    runnable_reads_ = 0;
    return false;
}

bool Pool_Judge::try_pool(uint32_t now_ms)
{
    if (int runnable = 0; now_ms - last_read_ms_ >= READ_EVERY_MS && read_runnable(runnable)) {
        runnable_ += uint64_t(std::max(runnable, 0));
        ++runnable_reads_;
        last_read_ms_ = now_ms;
    }
    if (now_ms - alone_since_ms_ < alone_ms_)
        return false;
    // Other programs' threads, on average, have been ready to run on every core but the caller's.
    if (runnable_reads_ > 0 && runnable_ >= uint64_t(cores_) * runnable_reads_) {
        alone_since_ms_ = now_ms;
        runnable_ = 0;
        runnable_reads_ = 0;
        return false;
    }
    // The pool's threads slept meanwhile: the next verdict can weigh the first flush drawn with them.
    Run_Times times;
    measuring_ = read(times);
    start_ = times;
    last_read_ms_ = now_ms;
    return true;
}

// The sums over the pool's threads: the first two figures of each one's statistics.
bool Pool_Judge::read(Run_Times& times) const
{
    if (run_times_source)
        return run_times_source(times);
    bool any = false;
    for (int i = 1; i < threads_; ++i) {
        unsigned long long running = 0, waiting = 0;
        if (!read_numbers(files_[i].load(std::memory_order_acquire), "%llu %llu", &running, &waiting))
            continue;
        times.running += running;
        times.waiting += waiting;
        any = true;
    }
    return any;
}

// The fourth figure of the machine's load: threads ready to run, over threads.
bool Pool_Judge::read_runnable(int& runnable) const
{
    if (runnable_source)
        return runnable_source(runnable);
    return read_numbers(load_file_, "%*f %*f %*f %d/", &runnable);
}

}
