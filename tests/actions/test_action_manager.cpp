#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include <kavo/kavoactioncomposites.h>
#include <kavo/kavoactioninstants.h>
#include <kavo/kavoactionintervals.h>
#include <kavo/kavoactionmanager.h>
#include <kavo/kavoerror.h>
#include <kavo/kavolabel.h>
#include <kavo/kavoscene.h>

#include "action_probes.h"

using namespace kavo;

static_assert(!std::is_copy_constructible<Action_Manager>::value && !std::is_copy_assignable<Action_Manager>::value,
              "a copy would share the actions both managers delete");

namespace {

// Runs a host callback when it starts (from add_action or a composite) and at every step.
class Hook : public Action_Interval {
public:
    Hook(float duration, std::function<void()> on_step, std::function<void()> on_start = nullptr)
        : Action_Interval(duration), on_step_(std::move(on_step)), on_start_(std::move(on_start))
    {
    }
    void start_with_target(Entity* target) override
    {
        Action_Interval::start_with_target(target);
        if (on_start_)
            on_start_();
    }
    void update(float) override { on_step_(); }

private:
    std::function<void()> on_step_;
    std::function<void()> on_start_;
};

class Manager_Test : public ::testing::Test {
protected:
    Probe* probe(const char* name, float duration) { return new Probe(name, duration, &log, &deleted); }
    unsigned int add(Action* a, Entity* target = nullptr, bool pause = false)
    {
        manager.add_action(a, target, pause);
        return a->get_tag();
    }
    // One frame; the log marks where it starts.
    void frame(float dt = 0.5f)
    {
        log += "| ";
        manager.update(dt);
    }

    std::string log;
    int deleted = 0;
    Test_Entity entity;
    Action_Manager manager;
};

}

// An action finishing in frame N is found done in N + 1 (still counted, no longer found by tag)
// and deleted at the start of N + 2, never stopped.
TEST_F(Manager_Test, a_finished_action_is_found_done_in_the_next_frame_and_deleted_in_the_one_after)
{
    unsigned int tag = add(probe("a", 1), &entity);
    EXPECT_EQ("a start; ", log);
    EXPECT_EQ(0, manager.number_of_actions(&entity));
    EXPECT_EQ(nullptr, manager.get_action(tag));

    frame();
    frame();
    EXPECT_EQ(1, manager.number_of_actions(&entity));
    EXPECT_NE(nullptr, manager.get_action(tag));
    frame();
    EXPECT_EQ(1, manager.number_of_actions(&entity));
    EXPECT_EQ(nullptr, manager.get_action(tag));
    EXPECT_EQ(0, deleted);
    frame();
    EXPECT_EQ(1, deleted);
    EXPECT_EQ(0, manager.number_of_actions(&entity));
    EXPECT_EQ("a start; | a 0.5; | a 1; | | ", log);
}

TEST_F(Manager_Test, tags_grow_by_one_across_managers)
{
    Action_Manager other;
    unsigned int first = add(probe("a", 1));
    other.add_action(probe("b", 1), nullptr, false);
    unsigned int third = add(probe("c", 1));
    EXPECT_GE(first, 1u);
    EXPECT_EQ(first + 2, third);
    other.update(0);
    EXPECT_NE(nullptr, other.get_action(first + 1));
    EXPECT_EQ(nullptr, manager.get_action(first + 1));
}

// Done once started, an action of 0 s gets its update(1) in add_action and is never stepped.
TEST_F(Manager_Test, an_action_of_zero_seconds_acts_in_add_action_and_is_never_stepped)
{
    entity.set_visible(false);
    int updated = 0;
    auto* show = new Action_Show;
    add(show, &entity);
    EXPECT_TRUE(entity.visible());
    add(new Hook(0, [&] { ++updated; }), &entity);
    add(new Action_Move_To(0, Point(50, 50)), &entity);
    EXPECT_EQ(1, updated);
    EXPECT_FLOAT_EQ(50, entity.position().x);
    frame();
    frame();
    EXPECT_EQ(1, updated);
    EXPECT_EQ(0, manager.number_of_actions(&entity));
}

TEST_F(Manager_Test, an_action_added_during_the_walk_starts_at_once_and_is_stepped_from_the_next_frame)
{
    bool added = false;
    add(new Hook(10, [&] {
        if (!added)
            add(probe("late", 1));
        added = true;
    }));
    frame();
    EXPECT_EQ("| late start; ", log);
    frame();
    EXPECT_EQ("| late start; | late 0.5; ", log);
}

// A removal reaches an action added since the last update: it is deleted at the next prepare
// without ever being stepped.
TEST_F(Manager_Test, removals_cover_actions_not_yet_in_the_table)
{
    unsigned int by_tag = add(probe("a", 1));
    add(probe("b", 1), &entity);
    Test_Entity other;
    add(probe("c", 1), &other);
    manager.remove_action(by_tag);
    manager.remove_all_action(&entity);
    frame();
    EXPECT_EQ(2, deleted);
    EXPECT_EQ("a start; b start; c start; | c 0.5; ", log);
}

TEST_F(Manager_Test, removing_twice_queues_and_deletes_once)
{
    unsigned int tag = add(probe("a", 5), &entity);
    frame();
    manager.remove_action(tag);
    manager.remove_action(tag);
    manager.remove_all_action(&entity);
    EXPECT_EQ(nullptr, manager.get_action(tag));
    EXPECT_EQ(1, manager.number_of_actions(&entity));
    frame();
    EXPECT_EQ(1, deleted);
    manager.remove_action(tag);
    frame();
    EXPECT_EQ(1, deleted);
}

// An action removed by one earlier in the walk is not stepped again.
TEST_F(Manager_Test, an_action_queued_for_removal_is_not_stepped_again_in_the_walk)
{
    unsigned int victim = 0;
    add(new Hook(5, [&] { manager.remove_action(victim); }));
    victim = add(probe("v", 5));
    frame();
    EXPECT_EQ("v start; | ", log);
    frame();
    EXPECT_EQ(1, deleted);
}

// b, of 0 s, takes its effect when it starts, paused or not.
TEST_F(Manager_Test, paused_actions_are_not_stepped_but_still_deleted_when_done)
{
    add(probe("a", 1), &entity, true);
    add(probe("b", 0), &entity, true);
    frame();
    manager.resume_targer(&entity);
    frame();
    manager.pause_target(&entity);
    frame();
    frame();
    EXPECT_EQ("a start; b start; b 1; | | a 0.5; | | ", log);
    EXPECT_EQ(1, deleted);
    Test_Entity idle;
    manager.pause_target(&idle);
    manager.remove_all_action(&idle);
    EXPECT_EQ(0, manager.number_of_actions(&idle));
    frame();
    EXPECT_EQ(1, manager.number_of_actions(&entity));
}

// The thrown error passes on and the manager, which owned the action from the call on, deletes it.
TEST_F(Manager_Test, a_callback_throwing_inside_add_action_does_not_leak_the_action)
{
    EXPECT_THROW(manager.add_action(new Hook(1, [] {}, [] { throw std::runtime_error("host"); }), &entity, false),
                 std::runtime_error);
    EXPECT_THROW(manager.add_action(new Action_Spawn(probe("a", 1), new Hook(1, [] {}, [] { throw 1; }), nullptr),
                                    &entity, false),
                 int);
    EXPECT_EQ(1, deleted);
    frame();
    EXPECT_EQ(0, manager.number_of_actions(&entity));
}

// Actions removed with their entity are deleted after it without touching it.
TEST_F(Manager_Test, actions_of_a_deleted_entity_are_deleted_without_touching_it)
{
    auto* doomed = new Test_Entity;
    add(new Action_Move_To(1, Point(5, 5)), doomed);
    frame();
    add(new Action_Repeat_Forever(new Action_Sequence(new Action_Fade_Out(1), new Action_Rorate_By(1, 1), nullptr)),
        doomed);
    manager.remove_all_action(doomed);
    delete doomed;
    frame();
    frame();
}

TEST_F(Manager_Test, the_destructor_deletes_actions_in_every_collection_once)
{
    {
        Action_Manager m;
        m.add_action(probe("found_done", 0), nullptr, false);
        m.add_action(probe("running", 5), nullptr, false);
        Probe* removed = probe("removed", 5);
        m.add_action(removed, nullptr, false);
        m.update(0.5f);
        m.remove_action(removed->get_tag());
        m.add_action(probe("added", 5), nullptr, false);
    }
    EXPECT_EQ(4, deleted);
}

namespace {

struct Teardown_Case {
    const char* name;
    std::function<void(Scene&, Entity*)> destroy;
};

class Scene_Teardowns : public ::testing::TestWithParam<Teardown_Case> {};

}

// Run since the last update, the actions still wait to enter the table; the teardown reaches them
// there, so the next update neither moves the deleted entity nor keeps the probe.
TEST_P(Scene_Teardowns, delete_the_actions_of_an_entity_run_since_the_last_update)
{
    Scene scene("s");
    Entity* entity = scene.create_label("moving", Size(1, 1));
    scene.update(0.5f);
    int deleted = 0;
    entity->run_action(new Action_Move_By(10, Point(100, 0)));
    entity->run_action(new Probe("p", 10, nullptr, &deleted));
    GetParam().destroy(scene, entity);
    EXPECT_FALSE(scene.has_entity("moving"));
    scene.update(0.5f);
    EXPECT_EQ(1, deleted);
    scene.update(0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Scene_Teardowns,
    ::testing::Values(Teardown_Case{"destroy_entity", [](Scene& s, Entity* e) { s.destroy_entity(e); }},
                      Teardown_Case{"destroy_all_entity", [](Scene& s, Entity*) { s.destroy_all_entity(); }},
                      Teardown_Case{"clear_scene", [](Scene& s, Entity*) { s.clear_scene(); }}),
    [](const ::testing::TestParamInfo<Teardown_Case>& info) { return std::string(info.param.name); });

namespace {

struct Twice_Case {
    const char* name;
    bool other_manager;
    bool other_entity;
    int frames_before;
};

class Run_Twice : public Manager_Test, public ::testing::WithParamInterface<Twice_Case> {
protected:
    Action_Manager other_manager;
    Test_Entity other_entity;
};

}

// The second run is refused before it touches the action: the first goes on with its tag, target
// and pause, is stepped once a frame and deleted once. A copy is another action and runs.
TEST_P(Run_Twice, is_refused_and_the_first_run_goes_on)
{
    const Twice_Case& c = GetParam();
    Probe* a = probe("a", 1);
    const unsigned int tag = add(a, &entity);
    for (int i = 0; i < c.frames_before; ++i)
        frame();
    Action_Manager& second = c.other_manager ? other_manager : manager;
    Entity* target = c.other_entity ? &other_entity : &entity;
    try {
        second.add_action(a, target, true);
        ADD_FAILURE() << "no error";
    } catch (const scene_error& e) {
        EXPECT_EQ("action " + std::to_string(tag) + " is already run by a manager !", std::string(e.what()));
    }
    EXPECT_EQ(tag, a->get_tag());
    EXPECT_EQ(&entity, a->target());
    EXPECT_FALSE(a->is_pause());
    EXPECT_NO_THROW(second.add_action(new Action_Interval(*a), target, false));

    for (int i = c.frames_before; i < 4; ++i)
        frame();
    EXPECT_EQ("a start; | a 0.5; | a 1; | | ", log);
    EXPECT_EQ(1, deleted);
}

INSTANTIATE_TEST_SUITE_P(Cases, Run_Twice,
                         ::testing::Values(Twice_Case{"one_entity", false, false, 0},
                                           Twice_Case{"one_entity_after_a_frame", false, false, 1},
                                           Twice_Case{"two_entities", false, true, 0},
                                           Twice_Case{"two_managers", true, true, 0},
                                           Twice_Case{"two_managers_after_a_frame", true, true, 1}),
                         [](const ::testing::TestParamInfo<Twice_Case>& info) { return std::string(info.param.name); });

struct Null_Case {
    const char* name;
    std::function<void(Action_Manager&, Entity*)> run;
};

class Null_Actions : public ::testing::TestWithParam<Null_Case> {};

TEST_P(Null_Actions, are_refused)
{
    Action_Manager manager;
    Test_Entity entity;
    try {
        GetParam().run(manager, &entity);
        ADD_FAILURE() << "no error";
    } catch (const scene_error& e) {
        EXPECT_STREQ("action is null !", e.what());
    }
    manager.update(1);
    EXPECT_EQ(0, manager.number_of_actions(&entity));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Null_Actions,
    ::testing::Values(Null_Case{"run", [](Action_Manager& m, Entity* e) { m.add_action(nullptr, e, false); }},
                      Null_Case{"repeated",
                                [](Action_Manager& m, Entity* e) {
                                    m.add_action(new Action_Repeat_Forever(nullptr), e, false);
                                }}),
    [](const ::testing::TestParamInfo<Null_Case>& info) { return std::string(info.param.name); });

namespace {

// Writes each call's value and where the entity stood then: "2 at 3,4 hidden; ".
class Recording_Callback : public tovu::function_base2<bool, Entity*, unsigned int> {
public:
    bool operator()(Entity* e, unsigned int data) override
    {
        log += std::to_string(data) + " at " + std::to_string(int(e->position().x)) + "," +
               std::to_string(int(e->position().y)) + (e->visible() ? "" : " hidden") + "; ";
        return true;
    }

    std::string log;
};

struct Zero_Case {
    const char* name;
    std::function<Action*(Recording_Callback*)> make;
    Point end;
    bool visible;
    std::string calls;
};

class Zero_Length : public Manager_Test, public ::testing::WithParamInterface<Zero_Case> {};

const unsigned int MANY = 10000;

// The functions from..to - 1 as a sequence of two halves, each one such a sequence in turn.
Action* functions(Recording_Callback* callback, unsigned int from, unsigned int to)
{
    if (to - from == 1)
        return new Action_Func(callback, from);
    const unsigned int half = from + (to - from) / 2;
    return new Action_Sequence(functions(callback, from, half), functions(callback, half, to), nullptr);
}

std::string many_calls()
{
    std::string calls;
    for (unsigned int i = 0; i < MANY; ++i)
        calls += std::to_string(i) + " at 0,0; ";
    return calls;
}

}

// Each child runs once, in order, inside add_action; the frames after change nothing.
TEST_P(Zero_Length, takes_its_whole_effect_once_when_it_starts)
{
    const Zero_Case& c = GetParam();
    Recording_Callback callback;
    add(c.make(&callback), &entity);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c.calls, callback.log);
        EXPECT_FLOAT_EQ(c.end.x, entity.position().x);
        EXPECT_FLOAT_EQ(c.end.y, entity.position().y);
        EXPECT_EQ(c.visible, entity.visible());
        frame();
    }
    EXPECT_EQ(0, manager.number_of_actions(&entity));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Zero_Length,
    ::testing::Values(
        Zero_Case{"sequence_of_instants",
                  [](Recording_Callback* f) {
                      return new Action_Sequence(new Action_Func(f, 0), new Action_Place(Point(3, 4)),
                                                 new Action_Func(f, 1), new Action_Hide, new Action_Func(f, 2),
                                                 nullptr);
                  },
                  Point(3, 4), false, "0 at 0,0; 1 at 3,4; 2 at 3,4 hidden; "},
        Zero_Case{"move_by", [](Recording_Callback*) { return new Action_Move_By(0, Point(100, 0)); },
                  Point(100, 0), true, ""},
        Zero_Case{"move_to_then_a_function",
                  [](Recording_Callback* f) {
                      return new Action_Sequence(new Action_Move_To(0, Point(50, 60)), new Action_Func(f, 0),
                                                 nullptr);
                  },
                  Point(50, 60), true, "0 at 50,60; "},
        Zero_Case{"spawn_of_a_move_and_a_hide",
                  [](Recording_Callback*) {
                      return new Action_Spawn(new Action_Move_By(0, Point(10, 0)), new Action_Hide, nullptr);
                  },
                  Point(10, 0), false, ""},
        Zero_Case{"ten_thousand_functions", [](Recording_Callback* f) { return functions(f, 0, MANY); },
                  Point(0, 0), true, many_calls()}),
    [](const ::testing::TestParamInfo<Zero_Case>& info) { return std::string(info.param.name); });

namespace {

// Runs a callback when deleted, as a host action that starts a follow-up on its way out.
class Chaining : public Action_Interval {
public:
    Chaining(float duration, std::function<void()> on_delete) : Action_Interval(duration), on_delete_(on_delete) {}
    ~Chaining() override { on_delete_(); }
    void update(float) override {}

private:
    std::function<void()> on_delete_;
};

struct Chain_Case {
    const char* name;
    float duration;
    bool removed_before_stepped;
    const char* log;
};

class Follow_Up : public Manager_Test, public ::testing::WithParamInterface<Chain_Case> {};

}

// A destructor run by the manager may run another action on it: the follow-up starts and is stepped
// like any other, whether the first was removed before its first step or deleted once done.
TEST_P(Follow_Up, run_from_a_deleted_actions_destructor_starts_and_is_stepped)
{
    const unsigned int tag = add(new Chaining(GetParam().duration, [this] { add(probe("next", 1), &entity); }));
    if (GetParam().removed_before_stepped)
        manager.remove_action(tag);
    for (int i = 0; i < 4; ++i)
        frame();
    EXPECT_EQ(GetParam().log, log);
    EXPECT_EQ(0, deleted);
}

INSTANTIATE_TEST_SUITE_P(Cases, Follow_Up,
                         ::testing::Values(Chain_Case{"removed_before_stepped", 5, true,
                                                      "| next start; | next 0.5; | next 1; | "},
                                           Chain_Case{"deleted_once_done", 0.5f, false,
                                                      "| | | next start; next 0.5; | next 1; "}),
                         [](const ::testing::TestParamInfo<Chain_Case>& info) { return std::string(info.param.name); });

// A destructor run by the manager may remove an action still in the table, listed before it: that
// one is deleted by the next update's start and no longer counted.
TEST_F(Manager_Test, a_removal_from_a_deleted_actions_destructor_is_carried_out)
{
    const unsigned int earlier = add(probe("earlier", 5), &entity);
    const unsigned int later = add(new Chaining(5, [this, earlier] { manager.remove_action(earlier); }), &entity);
    frame();
    manager.remove_action(later);
    frame();
    EXPECT_EQ(nullptr, manager.get_action(earlier));
    frame();
    EXPECT_EQ(1, deleted);
    EXPECT_EQ(0, manager.number_of_actions(&entity));
}

namespace {

// A host action that runs a follow-up on its target from its destructor and notes the target it found.
class Follow : public Action_Interval {
public:
    Follow(float duration, bool* deleted, Entity** found) : Action_Interval(duration), deleted_(deleted), found_(found)
    {
    }
    ~Follow() override
    {
        *deleted_ = true;
        *found_ = target();
        if (target())
            target()->run_action(new Action_Show);
    }

private:
    bool* deleted_;
    Entity** found_;
};

// A scene with the follow's target and another entity; the rows run the follow and make the target go.
struct Follow_World {
    Action_Interval* follow(float duration) { return new Follow(duration, &deleted, &found); }
    void frames(int n)
    {
        for (int i = 0; i < n && scene; ++i)
            scene->update(0.5f);
    }

    std::unique_ptr<Scene> scene{new Scene("s")};
    Entity* target = scene->create_label("target", Size(1, 1));
    Entity* other = scene->create_label("other", Size(1, 1));
    Destroying_Callback destroy_target{"target"};
    bool deleted = false;
    Entity* found = nullptr;
};

struct Gone_Case {
    const char* name;
    void (*run)(Follow_World&);
    bool target_lives;
};

class Target_In_Destructor : public ::testing::TestWithParam<Gone_Case> {};

}

// In an action's destructor, target() is the live target or null: a follow-up run on it from there
// reaches no freed entity however the target went, and still runs on a target that lives.
TEST_P(Target_In_Destructor, is_the_live_target_or_null)
{
    Follow_World w;
    w.target->set_visible(false);
    GetParam().run(w);
    w.frames(3);
    ASSERT_TRUE(w.deleted);
    if (GetParam().target_lives) {
        EXPECT_EQ(w.target, w.found);
        EXPECT_TRUE(w.target->visible());
    } else {
        EXPECT_EQ(nullptr, w.found);
        EXPECT_FALSE(w.scene && w.scene->has_entity("target"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Target_In_Destructor,
    ::testing::Values(
        Gone_Case{"destroy_entity",
                  [](Follow_World& w) {
                      w.target->run_action(w.follow(5));
                      w.frames(1);
                      w.scene->destroy_entity(w.target);
                  },
                  false},
        Gone_Case{"destroy_all_entity",
                  [](Follow_World& w) {
                      w.target->run_action(w.follow(5));
                      w.frames(1);
                      w.scene->destroy_all_entity();
                  },
                  false},
        Gone_Case{"scene_deleted_between_frames",
                  [](Follow_World& w) {
                      w.target->run_action(w.follow(5));
                      w.frames(1);
                      w.scene.reset();
                  },
                  false},
        Gone_Case{"another_entitys_function",
                  [](Follow_World& w) {
                      w.target->run_action(w.follow(5));
                      w.other->run_action(new Action_Sequence(new Action_Delay(0.25f),
                                                              new Action_Func(&w.destroy_target, 0), nullptr));
                  },
                  false},
        Gone_Case{"spawn_holding_it",
                  [](Follow_World& w) {
                      w.target->run_action(new Action_Spawn(
                          w.follow(5),
                          new Action_Sequence(new Action_Delay(0.25f), new Action_Func(&w.destroy_target, 0), nullptr),
                          nullptr));
                  },
                  false},
        Gone_Case{"spawn_holding_it_as_it_starts",
                  [](Follow_World& w) {
                      w.target->run_action(new Action_Spawn(w.follow(0), new Action_Func(&w.destroy_target, 0), nullptr));
                  },
                  false},
        // Both are deleted in one frame, the destroying one first.
        Gone_Case{"another_actions_destructor",
                  [](Follow_World& w) {
                      Scene* scene = w.scene.get();
                      w.other->run_action(new Chaining(0.5f, [scene] { scene->destroy_entity("target"); }));
                      w.target->run_action(w.follow(0.5f));
                  },
                  false},
        Gone_Case{"removed_while_the_target_lives",
                  [](Follow_World& w) {
                      w.target->run_action(w.follow(5));
                      w.frames(1);
                      w.target->remove_all_action();
                  },
                  true}),
    [](const ::testing::TestParamInfo<Gone_Case>& info) { return std::string(info.param.name); });
