/*
 * Tests Pool_Judge, which decides from the run and wait times of a pool's threads, and from the
 * count of threads ready to run, whether the pool is kept and when it may be tried again. The
 * fixture routes the judge's figures to Reading's static fields, and each parameterised case walks
 * the judge through a series of timed keep_pool or try_pool questions, each with its expected
 * answer. A last test reads the kernel's scheduler statistics for a real thread.
 */
#include "d3d9/pool_judge.h"

#include <kavo_platform/testing.h>

#include <gtest/gtest.h>

#include <time.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace kavo_platform::tests {
namespace {

using d3d9::Pool_Judge;
using d3d9::Run_Times;

// The pool's threads' totals, in milliseconds, and the threads ready to run, as the judge reads them.
struct Reading {
    // Scales the millisecond totals by a million into the units Run_Times holds; returning
    // readable as false stands for figures that can't be read.
    static bool read(Run_Times& times)
    {
        times = {running_ms * 1'000'000, waiting_ms * 1'000'000};
        return readable;
    }

    static bool read_runnable(int& count)
    {
        count = runnable;
        return readable;
    }

    // Static, so the plain function pointers given to the judge can reach the values each case and
    // step set.
    static inline uint64_t running_ms = 0;
    static inline uint64_t waiting_ms = 0;
    static inline int runnable = 1;
    static inline bool readable = true;
};

enum class Ask { keep_pool, try_pool };

// One question put to the judge at at_ms, with the totals the source returns at that moment and
// the expected answer.
struct Step {
    Ask ask;
    uint32_t at_ms;
    uint64_t running_ms;  // the totals read then
    uint64_t waiting_ms;
    bool answer;
};

struct Judge_Case {
    const char* name;
    bool readable;
    std::vector<Step> steps;
    int runnable;  // threads ready to run on the machine, the caller among them
};

class Pool_Judge_Verdicts : public ::testing::TestWithParam<Judge_Case> {
protected:
    // Resets the test hooks and then installs the fake sources, so every judge built in a test
    // reads Reading.
    void SetUp() override
    {
        test::reset_all();
        d3d9::set_run_times_source(&Reading::read);
        d3d9::set_runnable_source(&Reading::read_runnable);
    }
    void TearDown() override { test::reset_all(); }
};

// A pool of 4 threads on 4 cores has 3 of its own, judged on 15 ms of their time at least.
TEST_P(Pool_Judge_Verdicts, answer_at_every_step)
{
    const Judge_Case& c = GetParam();
    Reading::readable = c.readable;
    Reading::runnable = c.runnable;
    // All steps of a case go to one judge, so each answer depends on the steps before it.
    Pool_Judge judge(4, 4);
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        SCOPED_TRACE(::testing::Message() << "step " << i << " at " << step.at_ms << " ms");
        Reading::running_ms = step.running_ms;
        Reading::waiting_ms = step.waiting_ms;
        if (step.ask == Ask::keep_pool)
            EXPECT_EQ(step.answer, judge.keep_pool(step.at_ms));
        else
            EXPECT_EQ(step.answer, judge.try_pool(step.at_ms));
    }
}

// Short names keep the case tables below readable.
constexpr Ask KEEP = Ask::keep_pool;
constexpr Ask TRY = Ask::try_pool;

// Example from the backoff case: after the loss at 10 ms the pool is refused for 1 s, so it is
// tried at 1010; each further loss in a row doubles the wait, giving tries at 3020, 7030 and
// 15040, and the 8 s cap makes the last try 23050. In the first case, at 20 ms, 30 ms running beat
// 28 waiting. A runnable count of 4 on 4 cores holds off every try; with 3, the try at 1010
// succeeds.
INSTANTIATE_TEST_SUITE_P(
    Cases, Pool_Judge_Verdicts,
    ::testing::Values(
        Judge_Case{"threads_that_run_more_than_they_wait_keep_it",
                   true,
                   {{KEEP, 0, 0, 0, true},
                    {KEEP, 20, 30, 28, true},
                    {KEEP, 40, 31, 28, true},
                    {KEEP, 60, 90, 50, true}},
                   1},
        Judge_Case{"threads_that_waited_longer_give_it_up_for_a_second",
                   true,
                   {{KEEP, 0, 0, 0, true},
                    {KEEP, 20, 7, 9, false},
                    {TRY, 1019, 0, 0, false},
                    {TRY, 1020, 0, 0, true}},
                   1},
        Judge_Case{"too_little_time_is_no_verdict",
                   true,
                   {{KEEP, 0, 0, 0, true},
                    {KEEP, 20, 1, 13, true},
                    {KEEP, 40, 2, 14, false}},
                   1},
        Judge_Case{"figures_are_read_every_10_ms",
                   true,
                   {{KEEP, 0, 0, 0, true}, {KEEP, 9, 0, 500, true}, {KEEP, 10, 0, 500, false}},
                   1},
        Judge_Case{"figures_that_went_back_start_the_stretch_again",
                   true,
                   {{KEEP, 0, 100, 100, true},
                    {KEEP, 20, 50, 150, true},
                    {KEEP, 40, 50, 149, true},
                    {KEEP, 60, 55, 170, false}},
                   1},
        Judge_Case{"without_figures_the_pool_is_kept", false, {{KEEP, 0, 0, 0, true}, {KEEP, 20, 0, 500, true}},
                   1},
        Judge_Case{"each_loss_in_a_row_doubles_the_time_alone_up_to_8_s",
                   true,
                   {{KEEP, 0, 0, 0, true},
                    {KEEP, 10, 0, 20, false},
                    {TRY, 1010, 0, 20, true},
                    {KEEP, 1020, 0, 40, false},
                    {TRY, 3019, 0, 40, false},
                    {TRY, 3020, 0, 40, true},
                    {KEEP, 3030, 0, 60, false},
                    {TRY, 7030, 0, 60, true},
                    {KEEP, 7040, 0, 80, false},
                    {TRY, 15039, 0, 80, false},
                    {TRY, 15040, 0, 80, true},
                    {KEEP, 15050, 0, 100, false},
                    {TRY, 23049, 0, 100, false},
                    {TRY, 23050, 0, 100, true}},
                   1},
        Judge_Case{"a_pool_that_pays_again_is_next_given_up_for_a_second",
                   true,
                   {{KEEP, 0, 0, 0, true},
                    {KEEP, 10, 0, 20, false},
                    {TRY, 1010, 0, 20, true},
                    {KEEP, 1020, 0, 40, false},
                    {TRY, 3020, 0, 40, true},
                    {KEEP, 3030, 40, 40, true},
                    {KEEP, 3040, 40, 40, true},
                    {KEEP, 3050, 40, 60, false},
                    {TRY, 4049, 40, 60, false},
                    {TRY, 4050, 40, 60, true}},
                   1},
        Judge_Case{"other_programs_ready_on_every_other_core_put_the_try_off",
                   true,
                   {{KEEP, 0, 0, 0, true},
                    {KEEP, 10, 0, 20, false},
                    {TRY, 500, 0, 20, false},
                    {TRY, 1010, 0, 20, false},
                    {TRY, 2009, 0, 20, false},
                    {TRY, 2010, 0, 20, false}},
                   4},
        Judge_Case{"a_free_core_beside_other_programs_lets_the_pool_be_tried",
                   true,
                   {{KEEP, 0, 0, 0, true}, {KEEP, 10, 0, 20, false}, {TRY, 500, 0, 20, false}, {TRY, 1010, 0, 20, true}},
                   3}),
    [](const auto& info) { return std::string(info.param.name); });

// CPU time used by the calling thread, in milliseconds.
double thread_cpu_ms()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The kernel's own figures: a thread that has spun for 30 ms of its own time shows time on a core.
TEST(Pool_Judge_Kernel, reads_the_time_a_watched_thread_ran)
{
    // The kernel test needs per-thread scheduler statistics and is skipped without them.
    if (access("/proc/thread-self/schedstat", R_OK) != 0)
        GTEST_SKIP() << "no scheduler statistics on this kernel";
    test::reset_all();
    Pool_Judge judge(2, 2);
    Run_Times times;
    // Before any thread is registered, read has no figures and returns false.
    EXPECT_FALSE(judge.read(times)) << "no thread is watched yet";
    std::atomic<bool> spun{false}, done{false};
    std::thread thread([&] {
        judge.watch_current_thread(1);
        // Spins on the thread's own CPU clock, so it really runs for 30 ms whatever the load.
        const double start = thread_cpu_ms();
        while (thread_cpu_ms() - start < 30) {
        }
        spun = true;
        // The thread stays alive, and so still watched, until the main thread has taken its
        // reading.
        while (!done)
            std::this_thread::yield();
    });
    while (!spun)
        std::this_thread::yield();
    // The figures are read before done is set, while the watched thread still exists.
    const bool read = judge.read(times);
    done = true;
    thread.join();
    ASSERT_TRUE(read);
    EXPECT_GT(times.running, 0u);
}

}
}
