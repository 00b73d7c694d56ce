#ifndef KAVO_PLATFORM_D3D9_POOL_JUDGE_H
#define KAVO_PLATFORM_D3D9_POOL_JUDGE_H

#include <atomic>
#include <cstdint>
#include <memory>

namespace kavo_platform::d3d9 {

// Time threads spent on a core and ready to run but waiting for one, in nanoseconds.
struct Run_Times {
    uint64_t running = 0;
    uint64_t waiting = 0;
};

// Where a judge reads its pool's run times, and the number of threads ready to run on the machine (the
// caller's among them), for tests; null goes back to the kernel's figures.
using Run_Times_Source = bool (*)(Run_Times& times);
using Runnable_Source = bool (*)(int& runnable);
void set_run_times_source(Run_Times_Source source);
void set_runnable_source(Runnable_Source source);

// Whether a pool of drawing threads pays on this machine. A flush waits for every band, so a band held by
// a thread the scheduler took off its core stalls the frame: when other programs keep the cores, the pool
// draws no faster than one thread, and its hand-overs and waits make it slower. The judge reads what the
// kernel says of the pool's threads (their scheduler statistics) and gives up the pool when they waited
// to run longer than they ran. It tries the pool again a while later, unless other programs' threads have
// been ready to run on every other core meanwhile: the machine is then as busy as it was, and a try would
// only cost a frame. Without those figures it keeps the pool.
class Pool_Judge {
public:
    Pool_Judge(int threads, int cores);
    Pool_Judge(const Pool_Judge&) = delete;
    Pool_Judge& operator=(const Pool_Judge&) = delete;
    ~Pool_Judge();

    // Called by the pool's thread `thread` (from 1) as it starts, so that its figures can be read.
    void watch_current_thread(int thread);
    // After a flush drawn with the pool, at `now_ms` on the platform clock: false when it should draw alone.
    bool keep_pool(uint32_t now_ms);
    // After a flush drawn alone: true when the pool should be tried again.
    bool try_pool(uint32_t now_ms);
    // The totals of the pool's watched threads; false when none could be read.
    bool read(Run_Times& times) const;

private:
    bool read_runnable(int& runnable) const;

    int threads_;
    int cores_;
    // Per thread of the pool, its statistics file open for reading, or -1; and the machine's load.
    std::unique_ptr<std::atomic<int>[]> files_;
    int load_file_;
    bool measuring_ = false;
    Run_Times start_;
    uint32_t last_read_ms_ = 0;
    uint32_t alone_since_ms_ = 0;
    uint32_t alone_ms_ = 0;
    uint32_t next_alone_ms_ = 0;
    // The threads ready to run, summed over the reads since the pool was given up.
    uint64_t runnable_ = 0;
    uint32_t runnable_reads_ = 0;
};

}

#endif
