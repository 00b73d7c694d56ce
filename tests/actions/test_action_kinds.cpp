/*
 * Tests the concrete action kinds by the state they leave on a Test_Entity. Each table row builds
 * an action, writes a before state into the entity with apply, sets the speed, starts the action
 * and feeds the step deltas. It then compares the entity against an after state with expect_state.
 * States are derived from one default through with, so a row names only the fields it changes.
 * Separate tests cover a Move_By started twice, a rotation that crosses whole turns and the
 * callback of Action_Func.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <kavo/kavoactioninstants.h>
#include <kavo/kavoactionintervals.h>

#include "action_probes.h"

using namespace kavo;

namespace {

// What the kinds read and change on their target.
struct State {
    Point position;
    float rotation;
    Size scale;
    int alpha;
    bool visible;
};

// The base of every row: at the origin, unrotated, at unit scale, fully opaque and visible.
State default_state() { return State{Point(0, 0), 0, Size(1, 1), 255, true}; }

// Takes the state by value, so the shared origin is never changed and each row gets its own copy.
State with(State s, const std::function<void(State&)>& change)
{
    change(s);
    return s;
}

// Writes all five fields, so a row's before state fully replaces whatever the entity held. The
// colour channels 10, 20 and 30 are fixed so expect_state can check that only alpha moves.
void apply(Entity& e, const State& s)
{
    e.set_position(s.position);
    e.set_rotation(s.rotation);
    e.set_scale(s.scale);
    e.set_color(Color_Rect(Color(10, 20, 30, s.alpha)));
    e.set_visible(s.visible);
}

// Float fields compare within a few units in the last place, which the rotation rows need where
// the expected value is built from a rounded 2 pi.
void expect_state(const State& expected, const Entity& e)
{
    EXPECT_FLOAT_EQ(expected.position.x, e.position().x);
    EXPECT_FLOAT_EQ(expected.position.y, e.position().y);
    EXPECT_FLOAT_EQ(expected.rotation, e.rotation());
    EXPECT_FLOAT_EQ(expected.scale.width, e.scale().width);
    EXPECT_FLOAT_EQ(expected.scale.height, e.scale().height);
    EXPECT_EQ(expected.visible, e.visible());
    const Color_Rect c = e.color();
    // All four corners are checked, so an action that sets alpha on only some of them fails here.
    for (const Color& corner : {c.top_left, c.top_right, c.bottom_left, c.bottom_right}) {
        EXPECT_EQ(expected.alpha, corner.alpha());
        // Colour channels are never touched.
        EXPECT_EQ(10, corner.red());
        EXPECT_EQ(20, corner.green());
        EXPECT_EQ(30, corner.blue());
    }
}

}

// An empty steps list leaves the whole effect to start_with_target, as in the show, hide, toggle
// and place rows. make returns a fresh action for each run, owned by the test.
struct Kind_Case {
    const char* name;
    std::function<Action_Interval*()> make;
    State before;
    float speed;
    std::vector<float> steps;
    State after;
};

class Action_Kinds : public ::testing::TestWithParam<Kind_Case> {};

// The before state is applied and the speed set ahead of the start, since the kinds take their
// starting values from the target when they start.
TEST_P(Action_Kinds, change_their_target_from_its_state_at_the_start)
{
    const Kind_Case& c = GetParam();
    Test_Entity e;
    apply(e, c.before);
    std::unique_ptr<Action_Interval> a(c.make());
    a->set_speed(c.speed);
    a->start_with_target(&e);
    for (float dt : c.steps)
        a->step(dt);
    expect_state(c.after, e);
}

// Shared by the rows below as the base of their before and after states.
const State origin = default_state();

// Worked rows: move_to_quarter steps 0.5 of 2 s, so t = 0.25 and 10,20 goes a quarter of the way
// to 30,60, reaching 15,30. rotate_to_short_way_through_pi turns from 3 by half of -6 + 2 pi ≈
// 0.283, to about pi. fade_out_half_truncates gives 255 * 0.5 = 127.5, stored as 127.
// scale_by_adds ends at 1 + 2 = 3 on both axes. With speed -1, a step of 1 gives t = -1, and the
// fades then hold alpha at 255 or 0.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, Action_Kinds,
    ::testing::Values(
        Kind_Case{"move_to_quarter", [] { return new Action_Move_To(2, Point(30, 60)); },
                  with(origin, [](State& s) { s.position = Point(10, 20); }), 1, {0.5f},
                  with(origin, [](State& s) { s.position = Point(15, 30); })},
        Kind_Case{"move_to_end", [] { return new Action_Move_To(2, Point(30, 60)); },
                  with(origin, [](State& s) { s.position = Point(10, 20); }), 1, {0.5f, 0.5f, 0.5f, 0.5f},
                  with(origin, [](State& s) { s.position = Point(30, 60); })},
        Kind_Case{"move_by_from_where_it_stands", [] { return new Action_Move_By(1, Point(5, -5)); },
                  with(origin, [](State& s) { s.position = Point(100, 100); }), 1, {1},
                  with(origin, [](State& s) { s.position = Point(105, 95); })},
        Kind_Case{"rotate_to_half", [] { return new Action_Rorate_To(1, 2.0f); }, origin, 1, {0.5f},
                  with(origin, [](State& s) { s.rotation = 1.0f; })},
        Kind_Case{"rotate_to_two_ends_at_two", [] { return new Action_Rorate_To(1, 2.0f); }, origin, 1, {1},
                  with(origin, [](State& s) { s.rotation = 2.0f; })},
        // No jump at the start: 4.0 is turned back towards 1.0.
        Kind_Case{"rotate_to_one_from_four_half", [] { return new Action_Rorate_To(1, 1.0f); },
                  with(origin, [](State& s) { s.rotation = 4.0f; }), 1, {0.5f},
                  with(origin, [](State& s) { s.rotation = 2.5f; })},
        Kind_Case{"rotate_to_one_from_four_end", [] { return new Action_Rorate_To(1, 1.0f); },
                  with(origin, [](State& s) { s.rotation = 4.0f; }), 1, {1},
                  with(origin, [](State& s) { s.rotation = 1.0f; })},
        // From 3 to -3 the short way passes pi, not 0.
        Kind_Case{"rotate_to_short_way_through_pi", [] { return new Action_Rorate_To(1, -3.0f); },
                  with(origin, [](State& s) { s.rotation = 3.0f; }), 1, {0.5f},
                  with(origin, [](State& s) { s.rotation = 3.1415927f; })},
        // 7 folds to 7 - 2 pi.
        Kind_Case{"rotate_to_folds_a_full_turn", [] { return new Action_Rorate_To(1, 0.5f); },
                  with(origin, [](State& s) { s.rotation = 7.0f; }), 1, {0.5f},
                  with(origin, [](State& s) { s.rotation = (7.0f - 6.2831855f + 0.5f) / 2; })},
        Kind_Case{"rotate_by_keeps_a_start_inside_a_turn", [] { return new Action_Rorate_By(1, 1.0f); },
                  with(origin, [](State& s) { s.rotation = -4.0f; }), 1, {1},
                  with(origin, [](State& s) { s.rotation = -3.0f; })},
        Kind_Case{"rotate_by_folds_a_full_turn", [] { return new Action_Rorate_By(1, 1.0f); },
                  with(origin, [](State& s) { s.rotation = 8.0f; }), 1, {1},
                  with(origin, [](State& s) { s.rotation = 8.0f - 6.2831855f + 1.0f; })},
        Kind_Case{"scale_to_half", [] { return new Action_Scale_To(1, 2.0f); }, origin, 1, {0.5f},
                  with(origin, [](State& s) { s.scale = Size(1.5f, 1.5f); })},
        Kind_Case{"scale_to_two_factors", [] { return new Action_Scale_To(1, 3.0f, 0.5f); },
                  with(origin, [](State& s) { s.scale = Size(2, 2); }), 1, {1},
                  with(origin, [](State& s) { s.scale = Size(3, 0.5f); })},
        Kind_Case{"scale_by_adds", [] { return new Action_Scale_By(1, 2.0f, 2.0f); }, origin, 1, {1},
                  with(origin, [](State& s) { s.scale = Size(3, 3); })},
        Kind_Case{"fade_out_half_truncates", [] { return new Action_Fade_Out(1); }, origin, 1, {0.5f},
                  with(origin, [](State& s) { s.alpha = 127; })},
        Kind_Case{"fade_out_end", [] { return new Action_Fade_Out(1); }, origin, 1, {1},
                  with(origin, [](State& s) { s.alpha = 0; })},
        // Absolute alpha, whatever it was.
        Kind_Case{"fade_in_half", [] { return new Action_Fade_In(1); },
                  with(origin, [](State& s) { s.alpha = 200; }), 1, {0.5f},
                  with(origin, [](State& s) { s.alpha = 127; })},
        Kind_Case{"fade_in_end", [] { return new Action_Fade_In(1); },
                  with(origin, [](State& s) { s.alpha = 0; }), 1, {1},
                  with(origin, [](State& s) { s.alpha = 255; })},
        // A negative speed drives t below 0: the alpha stays in its byte.
        Kind_Case{"fade_out_clamps_above", [] { return new Action_Fade_Out(1); }, origin, -1, {1},
                  with(origin, [](State& s) { s.alpha = 255; })},
        Kind_Case{"fade_in_clamps_below", [] { return new Action_Fade_In(1); }, origin, -1, {1},
                  with(origin, [](State& s) { s.alpha = 0; })},
        Kind_Case{"delay_changes_nothing", [] { return new Action_Delay(1); },
                  with(origin, [](State& s) { s.position = Point(3, 4); }), 1, {0.5f, 0.5f},
                  with(origin, [](State& s) { s.position = Point(3, 4); })},
        Kind_Case{"show", [] { return new Action_Show; }, with(origin, [](State& s) { s.visible = false; }), 1,
                  {}, origin},
        Kind_Case{"hide", [] { return new Action_Hide; }, origin, 1, {}, with(origin, [](State& s) { s.visible = false; })},
        Kind_Case{"toggle_hidden", [] { return new Action_Toggle_Visibility; },
                  with(origin, [](State& s) { s.visible = false; }), 1, {}, origin},
        Kind_Case{"toggle_visible", [] { return new Action_Toggle_Visibility; }, origin, 1, {},
                  with(origin, [](State& s) { s.visible = false; })},
        Kind_Case{"place", [] { return new Action_Place(Point(0, 0)); },
                  with(origin, [](State& s) { s.position = Point(40, 50); }), 1, {}, origin},
        // Stepping an instant action changes nothing.
        Kind_Case{"instant_step_changes_nothing", [] { return new Action_Place(Point(1, 2)); }, origin, 1,
                  {0.5f, 3},
                  with(origin, [](State& s) { s.position = Point(1, 2); })}),
    [](const ::testing::TestParamInfo<Kind_Case>& info) { return std::string(info.param.name); });

// The second start reads the new position, so the offset is added to 0,0 rather than to 105,95,
// where the first run ended.
TEST(Action_Kinds_Restart, move_by_moves_by_the_same_offset_from_wherever_it_stands)
{
    Test_Entity e;
    e.set_position(Point(100, 100));
    Action_Move_By a(1, Point(5, -5));
    a.start_with_target(&e);
    a.step(1);
    e.set_position(Point(0, 0));
    a.start_with_target(&e);
    a.step(1);
    EXPECT_FLOAT_EQ(5, e.position().x);
    EXPECT_FLOAT_EQ(-5, e.position().y);
}

// 10 less two whole turns is about -2.566, so half way is about -1.283, which lies between -pi / 2
// and 0. The last step must still land on 10 itself, not on its folded value.
TEST(Action_Kinds_Rotation, ends_exactly_at_the_destination_even_across_turns)
{
    Test_Entity e;
    Action_Rorate_To a(1, 10.0f);
    a.start_with_target(&e);
    a.step(0.5f);
    // The short way to 10 (a turn and a half and more) is backwards from 0.
    EXPECT_LT(e.rotation(), 0);
    EXPECT_GT(e.rotation(), -3.1415927f / 2);
    a.step(0.5f);
    EXPECT_EQ(10.0f, e.rotation());
}

TEST(Action_Func, calls_back_with_the_target_and_the_data_at_its_start)
{
    Test_Entity e;
    Counting_Callback callback;
    // The data set after construction replaces the 7 given to the constructor. The callback
    // receives 9, once, at the start, and the later step does not call it again.
    Action_Func a(&callback, 7);
    a.set_data(9);
    a.start_with_target(&e);
    EXPECT_EQ(1, callback.calls);
    EXPECT_EQ(&e, callback.entity);
    EXPECT_EQ(9u, callback.value);
    EXPECT_TRUE(a.is_done());
    a.step(1);
    EXPECT_EQ(1, callback.calls);
}
