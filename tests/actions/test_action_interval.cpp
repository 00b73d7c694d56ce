/*
 * Checks the timing of the base Action and of Action_Interval through a Probe, which writes its
 * name and each update value into a log string. The parameterised test runs a table of durations,
 * speeds and step deltas and compares the log and the done flag. The plain tests cover done at
 * zero duration, the interval's own speed field, and a stop followed by a new start.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <kavo/kavoaction.h>
#include <kavo/kavoactioninterval.h>

#include "action_probes.h"

using namespace kavo;

TEST(Action, base_is_done_at_once_and_start_stop_set_the_target)
{
    // A bare Action has tag 0, no pause and data 0, and counts as done before it starts; stop
    // drops the target back to null.
    Action a;
    Test_Entity e;
    EXPECT_EQ(0u, a.get_tag());
    EXPECT_FALSE(a.is_pause());
    EXPECT_EQ(0u, a.get_data());
    EXPECT_TRUE(a.is_done());
    a.start_with_target(&e);
    EXPECT_EQ(&e, a.target());
    a.stop();
    EXPECT_EQ(nullptr, a.target());
}

struct Timing_Case {
    const char* name;
    float duration;
    float speed;
    std::vector<float> steps;
    std::string log;
    bool done;
};

class Interval_Timing : public ::testing::TestWithParam<Timing_Case> {};

// Each step hands elapsed * speed / duration to update, at most 1; done once elapsed reaches the
// duration. A NaN ratio counts as 1 while a NaN comparison is not done.
TEST_P(Interval_Timing, hands_progress_to_update)
{
    const Timing_Case& c = GetParam();
    std::string log;
    Probe p("a", c.duration, &log);
    p.set_speed(c.speed);
    p.start_with_target(nullptr);
    // The start can write to the log as well, so the log is cleared here to compare only what the
    // steps hand to update.
    log.clear();
    for (float dt : c.steps)
        p.step(dt);
    EXPECT_EQ(c.log, log);
    EXPECT_EQ(c.done, p.is_done());
}

const float nan_f = std::numeric_limits<float>::quiet_NaN();
const float inf_f = std::numeric_limits<float>::infinity();

// Worked rows: speed_two gives 0.5 * 2 / 2 = 0.5 per step. overrun_clamps_to_one computes 3 / 1 =
// 3, hands on 1, then stays at 1. infinite_duration_stays_zero gives 1000 / inf = 0, so it never
// ends.
INSTANTIATE_TEST_SUITE_P(
    Steps, Interval_Timing,
    ::testing::Values(
        Timing_Case{"quarters_then_done", 2, 1, {0.5f, 0.5f, 0.5f, 0.5f}, "a 0.25; a 0.5; a 0.75; a 1; ", true},
        Timing_Case{"not_done_before_the_end", 2, 1, {0.5f, 0.5f, 0.5f}, "a 0.25; a 0.5; a 0.75; ", false},
        Timing_Case{"speed_two", 2, 2, {0.5f, 0.5f}, "a 0.5; a 1; ", true},
        Timing_Case{"overrun_clamps_to_one", 1, 1, {3, 1}, "a 1; a 1; ", true},
        Timing_Case{"zero_duration_is_one", 0, 1, {0.25f}, "a 1; ", true},
        Timing_Case{"zero_duration_zero_step_is_one", 0, 1, {0}, "a 1; ", true},
        Timing_Case{"negative_speed_goes_below_zero", 1, -1, {0.5f, 0.5f}, "a -0.5; a -1; ", false},
        Timing_Case{"negative_step_goes_below_zero", 1, 1, {-0.25f}, "a -0.25; ", false},
        Timing_Case{"nan_step_is_one_and_not_done", 1, 1, {nan_f}, "a 1; ", false},
        Timing_Case{"nan_duration_is_one_and_not_done", nan_f, 1, {0.5f}, "a 1; ", false},
        Timing_Case{"infinite_duration_stays_zero", inf_f, 1, {1000}, "a 0; ", false}),
    [](const ::testing::TestParamInfo<Timing_Case>& info) { return std::string(info.param.name); });

TEST(Interval, zero_duration_is_done_once_started_and_a_longer_one_only_when_run)
{
    // Zero length is done before any start, while two seconds is still not done right after its
    // start.
    Action_Interval zero(0), two(2);
    EXPECT_TRUE(zero.is_done());
    EXPECT_FALSE(two.is_done());
    two.start_with_target(nullptr);
    EXPECT_FALSE(two.is_done());
}

TEST(Interval, speed_is_its_own_and_get_speed_stays_one)
{
    Action_Interval a(1);
    a.set_speed(2);
    EXPECT_EQ(2.0f, a.speed());
    EXPECT_EQ(1.0f, a.get_speed());
}

TEST(Interval, stop_ends_it_early_and_a_new_start_runs_it_from_the_beginning)
{
    std::string log;
    Test_Entity e;
    Probe p("a", 2, &log);
    p.start_with_target(&e);
    p.step(1);
    p.stop();
    EXPECT_TRUE(p.is_done());
    EXPECT_EQ(nullptr, p.target());

    // The new start resets the elapsed time, so 0.5 s then gives 0.5 / 2 = 0.25, not 0.75.
    p.start_with_target(&e);
    EXPECT_FALSE(p.is_done());
    EXPECT_EQ(&e, p.target());
    log.clear();
    p.step(0.5f);
    EXPECT_EQ("a 0.25; ", log);
}
