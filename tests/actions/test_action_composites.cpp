#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <kavo/kavoactioncomposites.h>
#include <kavo/kavoactioninstants.h>
#include <kavo/kavoactionintervals.h>
#include <kavo/kavoerror.h>
#include <kavo/kavolabel.h>
#include <kavo/kavolayer.h>
#include <kavo/kavoscene.h>

#include "action_probes.h"

using namespace kavo;

template <typename T>
constexpr bool copyable()
{
    return std::is_copy_constructible<T>::value || std::is_copy_assignable<T>::value;
}

// A copy would share the children that both copies delete.
static_assert(!copyable<Action_Sequence>() && !copyable<Action_Spawn>() && !copyable<Action_Repeat_Forever>(),
              "composites are not copyable");

struct Composite_Case {
    const char* name;
    std::function<Action*(std::string*)> make;
    std::vector<float> steps;
    std::string log;
    bool done;
};

class Composites : public ::testing::TestWithParam<Composite_Case> {};

// The log shows when each child is started, updated with which local time, and stopped.
TEST_P(Composites, drive_their_children)
{
    const Composite_Case& c = GetParam();
    std::string log;
    std::unique_ptr<Action> a(c.make(&log));
    a->start_with_target(nullptr);
    for (float dt : c.steps) {
        log += "| ";
        a->step(dt);
    }
    EXPECT_EQ(c.log, log);
    EXPECT_EQ(c.done, a->is_done());
}

INSTANTIATE_TEST_SUITE_P(
    Logs, Composites,
    ::testing::Values(
        // Each child starts only when reached and is finished with update(1) and stop when passed;
        // the last one is not stopped.
        Composite_Case{"sequence_of_two",
                       [](std::string* log) {
                           return new Action_Sequence(new Probe("a", 1, log), new Probe("b", 1, log), nullptr);
                       },
                       {0.5f, 1, 0.5f},
                       "| a start; a 0.5; | a 1; a stop; b start; b 0.5; | b 1; ",
                       true},
        Composite_Case{"sequence_of_three_splits_at_two_thirds_then_half",
                       [](std::string* log) {
                           return new Action_Sequence(new Probe("a", 1, log), new Probe("b", 1, log),
                                                      new Probe("c", 1, log), nullptr);
                       },
                       {0.5f, 1, 1},
                       "| a start; a 0.5; | a 1; a stop; b start; b 0.5; | b 1; a stop; b stop; c start; c 0.5; ",
                       false},
        Composite_Case{"sequence_passing_a_whole_child_in_one_step",
                       [](std::string* log) {
                           return new Action_Sequence(new Probe("a", 1, log), new Probe("b", 3, log), nullptr);
                       },
                       {2},
                       "| a start; a 1; a stop; b start; b 0.333; ",
                       false},
        Composite_Case{"sequence_with_an_instant_first",
                       [](std::string* log) {
                           return new Action_Sequence(new Probe("i", 0, log), new Probe("b", 2, log), nullptr);
                       },
                       {0.5f},
                       "| i start; i 1; i stop; b start; b 0.25; ",
                       false},
        // Split 0, not 0 / 0: the first runs through, then the second starts and ends.
        Composite_Case{"sequence_of_two_zero_second_children",
                       [](std::string* log) {
                           return new Action_Sequence(new Probe("a", 0, log), new Probe("b", 0, log), nullptr);
                       },
                       {0},
                       "| a start; a 1; a stop; b start; b 1; ",
                       true},
        Composite_Case{"sequence_of_one_is_that_action_at_its_own_speed",
                       [](std::string* log) {
                           auto* s = new Action_Sequence(new Probe("a", 2, log), nullptr);
                           s->set_speed(2);
                           return s;
                       },
                       {0.5f},
                       "a start; | a 0.5; ",
                       false},
        // The shorter child waits out a delay behind it; the children start with the spawn.
        Composite_Case{"spawn_pads_the_shorter_first",
                       [](std::string* log) {
                           return new Action_Spawn(new Probe("a", 1, log), new Probe("b", 3, log), nullptr);
                       },
                       {0.5f, 1.5f, 1},
                       "b start; | a start; a 0.5; b 0.167; | a 1; a stop; b 0.667; | b 1; ",
                       true},
        Composite_Case{"spawn_pads_the_shorter_second",
                       [](std::string* log) {
                           return new Action_Spawn(new Probe("a", 2, log), new Probe("b", 1, log), nullptr);
                       },
                       {0.5f, 1},
                       "a start; | a 0.25; b start; b 0.5; | a 0.75; b 1; b stop; ",
                       false},
        Composite_Case{"spawn_of_equal_lengths_is_not_padded",
                       [](std::string* log) {
                           return new Action_Spawn(new Probe("a", 1, log), new Probe("b", 1, log), nullptr);
                       },
                       {1},
                       "a start; b start; | a 1; b 1; ",
                       true},
        // Time past the child's end is dropped: the restarted child begins at 0.
        Composite_Case{"repeater_restarts_its_child",
                       [](std::string* log) { return new Action_Repeat_Forever(new Probe("a", 1, log)); },
                       {0.4f, 0.4f, 0.4f, 0.4f},
                       "a start; | a 0.4; | a 0.8; | a 1; a stop; a start; | a 0.4; ",
                       false},
        Composite_Case{"repeater_of_a_sequence_restarts_it_from_its_first_child",
                       [](std::string* log) {
                           return new Action_Repeat_Forever(
                               new Action_Sequence(new Probe("a", 1, log), new Probe("b", 1, log), nullptr));
                       },
                       {1, 1, 0.5f},
                       "| a start; a 1; a stop; b start; b 0; | b 1; a stop; b stop; | a start; a 0.5; ",
                       false},
        // A node passed once is not stopped again when the sequence moves past a later child; one
        // started again by the repeater is.
        Composite_Case{"repeater_of_a_sequence_built_one_action_at_a_time",
                       [](std::string* log) {
                           return new Action_Repeat_Forever(left_deep({new Probe("a", 1, log), new Probe("b", 1, log),
                                                                       new Probe("c", 1, log), new Probe("d", 1, log)}));
                       },
                       {0.5f, 1, 1, 1, 1, 0.5f, 1, 1},
                       "| a start; a 0.5; | a 1; a stop; b start; b 0.5; | b 1; a stop; b stop; c start; c 0.5; "
                       "| c 1; c stop; d start; d 0.5; | d 1; d stop; | a start; a 0.5; "
                       "| a 1; a stop; b start; b 0.5; | b 1; a stop; b stop; c start; c 0.5; ",
                       false}),
    [](const ::testing::TestParamInfo<Composite_Case>& info) { return std::string(info.param.name); });

namespace {

// Counts the stop() calls it receives in its slot.
class Stop_Counter : public Action_Interval {
public:
    Stop_Counter(float duration, int* stops) : Action_Interval(duration), stops_(stops) {}
    void stop() override
    {
        ++*stops_;
        Action_Interval::stop();
    }

private:
    int* stops_;
};

struct Chain_Case {
    const char* name;
    int children;
    float duration;
    float dt;
    int steps_per_run;
};

class Long_Chains : public ::testing::TestWithParam<Chain_Case> {};

}

// Run after run, each child of a long chain is stopped when the sequence moves past it and at most
// once more, however many children come after it: the work of a run grows with the chain's length.
TEST_P(Long_Chains, stop_each_child_a_bounded_number_of_times_per_run)
{
    const Chain_Case& c = GetParam();
    const int RUNS = 2;
    std::vector<int> stops(size_t(c.children), 0);
    std::vector<Action*> children;
    for (int& slot : stops)
        children.push_back(new Stop_Counter(c.duration, &slot));
    Test_Entity e;
    Action_Repeat_Forever repeater(left_deep(children));
    repeater.start_with_target(&e);
    for (int i = 0; i < RUNS * c.steps_per_run; ++i)
        repeater.step(c.dt);
    const auto fewest = std::min_element(stops.begin(), stops.end());
    const auto most = std::max_element(stops.begin(), stops.end());
    EXPECT_LE(RUNS, *fewest) << "child " << fewest - stops.begin();
    EXPECT_GE(2 * RUNS, *most) << "child " << most - stops.begin();
}

INSTANTIATE_TEST_SUITE_P(Cases, Long_Chains,
                         ::testing::Values(Chain_Case{"instants_all_in_one_step", 2000, 0, 0.1f, 1},
                                           Chain_Case{"quarter_second_moves_four_a_step", 1000, 0.25f, 1, 250}),
                         [](const ::testing::TestParamInfo<Chain_Case>& info) { return std::string(info.param.name); });

// Stepped again after a stop, the children run again, so a second stop reaches them again.
TEST(Composites_On_Entities, a_sequence_stepped_after_its_stop_stops_its_children_again)
{
    std::string log;
    Action_Sequence s(new Probe("a", 1, &log), new Probe("b", 1, &log), nullptr);
    s.start_with_target(nullptr);
    s.step(1.5f);
    s.stop();
    log += "| ";
    s.step(0.25f);
    s.stop();
    EXPECT_EQ("a start; a 1; a stop; b start; b 0.5; a stop; b stop; | b 0.75; a stop; b stop; ", log);
}

TEST(Composites_On_Entities, a_sequence_child_captures_its_start_when_it_is_reached)
{
    Test_Entity e;
    Action_Sequence s(new Action_Move_To(1, Point(10, 0)), new Action_Move_By(1, Point(0, 5)), nullptr);
    s.start_with_target(&e);
    s.step(1.5f);
    EXPECT_FLOAT_EQ(10, e.position().x);
    EXPECT_FLOAT_EQ(2.5f, e.position().y);
    s.step(0.5f);
    EXPECT_FLOAT_EQ(5, e.position().y);
}

TEST(Composites_On_Entities, a_spawn_of_instants_acts_at_its_start_and_an_instant_beside_a_longer_one_at_its_first_update)
{
    Test_Entity e;
    Action_Spawn instants(new Action_Hide, new Action_Place(Point(3, 4)), nullptr);
    instants.start_with_target(&e);
    EXPECT_FALSE(e.visible());
    EXPECT_FLOAT_EQ(3, e.position().x);
    EXPECT_TRUE(instants.is_done());

    Action_Spawn padded(new Action_Show, new Action_Delay(1), nullptr);
    padded.start_with_target(&e);
    EXPECT_FALSE(e.visible());
    padded.step(0.1f);
    EXPECT_TRUE(e.visible());
}

TEST(Composites_On_Entities, a_repeated_callback_runs_at_the_start_and_every_step_until_stopped_for_good)
{
    Test_Entity e;
    Counting_Callback callback;
    Action_Repeat_Forever r(new Action_Func(&callback, 3));
    r.start_with_target(&e);
    r.step(0.1f);
    r.step(0.1f);
    EXPECT_EQ(3, callback.calls);
    EXPECT_EQ(&e, callback.entity);
    EXPECT_FALSE(r.is_done());

    r.stop();
    EXPECT_TRUE(r.is_done());
    EXPECT_EQ(nullptr, r.target());
    r.start_with_target(&e);
    EXPECT_TRUE(r.is_done());
}

// The composite owns the list from the start: a refused one is deleted, so nothing leaks.
TEST(Composites_On_Entities, a_child_that_is_not_an_interval_action_is_refused)
{
    int deleted = 0;
    auto refused = [&](const std::function<void()>& build) {
        deleted = 0;
        try {
            build();
            ADD_FAILURE() << "no error";
        } catch (const scene_error& e) {
            EXPECT_STREQ("action is not an interval action !", e.what());
        }
    };
    refused([&] {
        Action_Sequence s(new Probe("a", 1, nullptr, &deleted), new Action_Repeat_Forever(new Action_Delay(1)),
                          new Probe("c", 1, nullptr, &deleted), nullptr);
    });
    EXPECT_EQ(2, deleted);
    refused([&] { Action_Spawn s(new Action, new Probe("b", 1, nullptr, &deleted), nullptr); });
    EXPECT_EQ(1, deleted);
    refused([&] { Action_Sequence s(nullptr); });
}

TEST(Composites_On_Entities, deleting_the_outermost_deletes_every_child_once)
{
    int deleted = 0;
    delete new Action_Repeat_Forever(new Action_Spawn(
        new Probe("a", 1, nullptr, &deleted),
        new Action_Sequence(new Probe("b", 2, nullptr, &deleted), new Probe("c", 1, nullptr, &deleted), nullptr),
        nullptr));
    EXPECT_EQ(3, deleted);
}

namespace {

// A label of a scene, attached to a layer below the root, that an action will destroy.
class Self_Destroying : public ::testing::Test {
protected:
    Self_Destroying() : scene("s"), layer(scene.create_default_layer("layer"))
    {
        scene.get_root_layer()->add_child(layer);
        doomed = scene.create_label("doomed", Size(1, 1));
        layer->attach_entity(doomed);
    }

    Scene scene;
    Layer* layer;
    Entity* doomed = nullptr;
    Destroying_Callback destroy;
};

struct Self_Destroy_Case {
    const char* name;
    std::function<Action*(Destroying_Callback*)> make;
    std::vector<float> frames;
};

class Self_Destroying_Actions : public Self_Destroying, public ::testing::WithParamInterface<Self_Destroy_Case> {};

// Once the function has destroyed the entity, nothing of the action touches it again: not the next
// child, not the other side of a spawn, not a restart; the action is deleted in the frames after.
TEST_P(Self_Destroying_Actions, touch_the_entity_no_more_once_it_is_destroyed)
{
    const Self_Destroy_Case& c = GetParam();
    doomed->run_action(c.make(&destroy));
    for (float dt : c.frames)
        scene.update(dt);
    EXPECT_EQ(1, destroy.calls);
    EXPECT_FALSE(scene.has_entity("doomed"));
    EXPECT_EQ(0u, layer->num_attached_entity());
    scene.update(1);
    scene.update(1);
    scene.draw();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Self_Destroying_Actions,
    ::testing::Values(
        Self_Destroy_Case{"sequence",
                          [](Destroying_Callback* d) {
                              return new Action_Sequence(new Action_Func(d, 0), new Action_Move_To(1, Point(9, 9)),
                                                         nullptr);
                          },
                          {0.1f}},
        Self_Destroy_Case{"sequence_in_the_middle",
                          [](Destroying_Callback* d) {
                              return new Action_Sequence(new Action_Move_To(1, Point(9, 9)), new Action_Func(d, 0),
                                                         new Action_Move_To(1, Point(0, 0)), nullptr);
                          },
                          {0.5f, 0.6f}},
        Self_Destroy_Case{"spawn",
                          [](Destroying_Callback* d) {
                              return new Action_Spawn(new Action_Func(d, 0), new Action_Move_To(1, Point(9, 9)),
                                                      nullptr);
                          },
                          {0.1f}},
        // Of 0 s, it runs in run_action, and the hide after the function never comes.
        Self_Destroy_Case{"sequence_of_instants_in_run_action",
                          [](Destroying_Callback* d) {
                              return new Action_Sequence(new Action_Func(d, 0), new Action_Hide, nullptr);
                          },
                          {}},
        Self_Destroy_Case{"spawn_of_instants_at_its_start",
                          [](Destroying_Callback* d) {
                              return new Action_Spawn(new Action_Func(d, 0), new Action_Hide, nullptr);
                          },
                          {}},
        // The spawn is done when the function runs; the repeater would restart the move on it.
        Self_Destroy_Case{"repeater_restarting_a_spawn",
                          [](Destroying_Callback* d) {
                              return new Action_Repeat_Forever(new Action_Spawn(
                                  new Action_Move_To(1, Point(9, 9)), new Action_Func(d, 0), nullptr));
                          },
                          {1}},
        Self_Destroy_Case{"repeater_of_the_function_alone",
                          [](Destroying_Callback* d) { return new Action_Repeat_Forever(new Action_Func(d, 0)); },
                          {0.1f}}),
    [](const ::testing::TestParamInfo<Self_Destroy_Case>& info) { return std::string(info.param.name); });

// The common idiom: move, then go. The other entity's actions run on. It guards the idiom only: the
// function is the last child, so nothing of the sequence would touch the entity after it anyway.
TEST_F(Self_Destroying, guards_the_idiom_of_an_entity_destroying_itself_at_the_end_of_its_sequence)
{
    Entity* other = scene.create_label("other", Size(1, 1));
    other->run_action(new Action_Move_To(2, Point(20, 0)));
    doomed->run_action(
        new Action_Sequence(new Action_Move_To(1, Point(10, 0)), new Action_Func(&destroy, 0), nullptr));
    scene.update(0.5f);
    EXPECT_FLOAT_EQ(5, doomed->position().x);
    scene.update(0.5f);
    EXPECT_EQ(1, destroy.calls);
    EXPECT_FALSE(scene.has_entity("doomed"));
    scene.update(0.5f);
    scene.update(0.5f);
    EXPECT_FLOAT_EQ(20, other->position().x);
}

}
