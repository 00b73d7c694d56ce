/*
 * Tests how an animation instance turns elapsed time into the plates shown on a sprite, and how a
 * sprite plays, loops, restores and stops animations through its scene. Some tests build an
 * instance by hand, start it on the fixture's counting sprite and step it directly. The sprite's
 * shown list records every plate set, so it reveals repeats and restores as well as the final
 * plate. Tests of play_animation advance time only through frame(), so the action manager decides
 * when an action is first stepped and when it is deleted.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kavo/kavoanimation.h>
#include <kavo/kavoanimationinstance.h>
#include <kavo/kavoerror.h>
#include <kavo/kavofigure.h>

#include "figures/sprite_fixture.h"

namespace kavo_test {
namespace {

using kavo::Animation_Instance;
typedef std::vector<std::string> Plates;

struct Moment {
    const char* name;
    const char* animation;
    // 0 keeps the animation's own duration.
    float instance_duration;
    // Given to one step right after the start, so it is the whole time played.
    float elapsed;
    const char* plate;
};

class Instance_Moment : public Sprite_Fixture, public ::testing::WithParamInterface<Moment> {};

TEST_P(Instance_Moment, shows_the_key_frame_in_force)
{
    const Moment& m = GetParam();
    Animation_Instance instance(hero()->get_animation(m.animation), false);
    // A custom duration scales the key frame times: "abc" stretched to 3 s puts B at 1.0 s and C
    // at 2.0 s, so 0.9 s still shows A.
    if (m.instance_duration != 0)
        instance.set_duration(m.instance_duration);
    instance.start_with_target(sprite.get());
    instance.step(m.elapsed);
    EXPECT_EQ(m.plate, sprite->get_displayed_plate());
}

// "abc": 1.5 s, A at 0, B at 0.5, C at 1.0. "late": 1 s, B at 0.2, C at 0.6.
INSTANTIATE_TEST_SUITE_P(
    Moments, Instance_Moment,
    ::testing::Values(Moment{"start", "abc", 0, 0, "A"}, Moment{"exactly_on_a_frame", "abc", 0, 0.5f, "B"},
                      Moment{"between_frames", "abc", 0, 0.7f, "B"}, Moment{"the_end", "abc", 0, 1.5f, "C"},
                      Moment{"past_the_end", "abc", 0, 9, "C"},
                      Moment{"before_the_first_frame_shows_the_last", "late", 0, 0.1f, "C"},
                      Moment{"on_the_first_frame", "late", 0, 0.2f, "B"},
                      Moment{"slowed_down_not_yet", "abc", 3, 0.9f, "A"},
                      Moment{"slowed_down_twice", "abc", 3, 1.0f, "B"}),
    [](const ::testing::TestParamInfo<Moment>& info) { return std::string(info.param.name); });

TEST_F(Sprite_Fixture, an_instance_sets_each_plate_once_as_it_changes)
{
    Animation_Instance instance(hero()->get_animation("abc"), false);
    instance.start_with_target(sprite.get());
    // Twenty steps of 0.1 s reach 2.0 s, past the 1.5 s end, yet only three plates are recorded,
    // so a plate is set only when it changes.
    for (int i = 0; i < 20; ++i)
        instance.step(0.1f);
    EXPECT_EQ((Plates{"A", "B", "C"}), sprite->shown);
}

class Instance_Restore : public Sprite_Fixture, public ::testing::WithParamInterface<bool> {};

TEST_P(Instance_Restore, a_stop_by_the_host_puts_back_the_saved_plate_only_with_restore)
{
    sprite->set_displayed_plate("stand");
    Animation_Instance instance(hero()->get_animation("abc"), GetParam());
    instance.start_with_target(sprite.get());
    instance.step(0.6f);
    ASSERT_EQ("B", sprite->get_displayed_plate());
    instance.stop();
    EXPECT_EQ(GetParam() ? "stand" : "B", sprite->get_displayed_plate());
    EXPECT_TRUE(instance.is_done());
    EXPECT_EQ(nullptr, instance.target());
}

INSTANTIATE_TEST_SUITE_P(Restore, Instance_Restore, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "on" : "off"; });

TEST_F(Sprite_Fixture, a_restore_with_nothing_saved_or_never_started_changes_nothing)
{
    Animation_Instance unstarted(hero()->get_animation("abc"), true);
    // Stopping an instance that never started must not touch the sprite.
    unstarted.stop();
    EXPECT_TRUE(sprite->shown.empty());

    // The sprite showed no plate when the instance started.
    Animation_Instance instance(hero()->get_animation("abc"), true);
    instance.start_with_target(sprite.get());
    // At 0.6 s the plate is B; the sprite showed none before the start, so the stop has nothing to
    // put back and B stays the only recorded plate.
    instance.step(0.6f);
    EXPECT_NO_THROW(instance.stop());
    EXPECT_EQ((Plates{"B"}), sprite->shown);
}

TEST_F(Sprite_Fixture, a_restore_that_throws_still_stops_the_instance)
{
    sprite->set_displayed_plate("stand");
    Animation_Instance instance(hero()->get_animation("abc"), true);
    instance.start_with_target(sprite.get());
    instance.step(0.6f);
    // Removing the saved plate makes the restore inside stop() throw.
    hero()->undefine_plate("stand");
    EXPECT_EQ("stand plate not exisit", error_text([&] { instance.stop(); }));
    EXPECT_TRUE(instance.is_done());
    EXPECT_EQ(nullptr, instance.target());
    sprite->shown.clear();
    EXPECT_NO_THROW(instance.stop());
    EXPECT_TRUE(sprite->shown.empty());
}

TEST_F(Sprite_Fixture, an_instance_without_key_frames_or_on_another_entity_changes_nothing)
{
    Animation_Instance empty(hero()->get_animation("none"), true);
    empty.start_with_target(sprite.get());
    // Two half-second steps reach the 1 s duration of "none", which has no key frames, so it ends
    // having set nothing.
    empty.step(0.5f);
    empty.step(0.5f);
    EXPECT_TRUE(empty.is_done());
    empty.stop();
    EXPECT_TRUE(sprite->shown.empty());

    kavo::Entity label("label", "Label_Entity", scene.get());
    Animation_Instance elsewhere(hero()->get_animation("abc"), true);
    elsewhere.start_with_target(&label);
    elsewhere.step(0.6f);
    elsewhere.stop();
    EXPECT_EQ(nullptr, elsewhere.target());
}

// Played through the scene's action manager: an action added now is first stepped by the next
// update; one found done is deleted by the update after.
TEST_F(Sprite_Fixture, played_once_it_runs_its_duration_and_can_be_stopped_and_played_again)
{
    // Played once with restore asked for; the updates below step it to 0, 0.5 and 1.5 s, showing
    // A, B and C.
    sprite->play_animation("abc", true, false);
    EXPECT_TRUE(sprite->is_animation_played("abc"));
    frame(0);
    frame(0.5f);
    frame(1.0f);
    EXPECT_EQ((Plates{"A", "B", "C"}), sprite->shown);
    // The run ended at 1.5 s; two more short updates let the manager find it done and delete it.
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ(0, sprite->number_of_action());
    // Deleted without a stop, so nothing was restored, and the name stays.
    EXPECT_EQ("C", sprite->get_displayed_plate());
    EXPECT_EQ("abc", sprite->get_play_animation());

    sprite->stop_animation();
    EXPECT_EQ("", sprite->get_play_animation());
    // Played without restore, so the stop below leaves B in place and later updates step nothing.
    sprite->play_animation("late", false, false);
    frame(0.3f);
    EXPECT_EQ("B", sprite->get_displayed_plate());
    sprite->stop_animation();
    frame(0.5f);
    frame(0.5f);
    EXPECT_EQ("B", sprite->get_displayed_plate());
    EXPECT_EQ(0, sprite->number_of_action());
}

TEST_F(Sprite_Fixture, looping_with_restore_shows_the_saved_plate_in_the_frame_a_run_ends)
{
    sprite->set_displayed_plate("stand");
    sprite->shown.clear();
    // Each 0.75 s update moves the run on: 0.75 s shows B, 1.5 s ends it with C and then the saved
    // "stand", and the next run starts over at 0.75 s with B, so A is never shown and one action
    // serves both runs.
    sprite->play_animation("abc", true, true);
    for (int i = 0; i < 4; ++i)
        frame(0.75f);
    EXPECT_EQ((Plates{"B", "C", "stand", "B", "C", "stand"}), sprite->shown);
    EXPECT_EQ(1, sprite->number_of_action());
}

TEST_F(Sprite_Fixture, looping_with_restore_on_a_sprite_that_showed_no_plate_runs_without_error)
{
    // Nothing was saved at the start, so the end of each run has nothing to restore across twelve
    // 0.4 s updates.
    sprite->play_animation("abc", true, true);
    for (int i = 0; i < 12; ++i)
        EXPECT_NO_THROW(frame(0.4f)) << i;
    EXPECT_EQ(1, sprite->number_of_action());
}

TEST_F(Sprite_Fixture, a_second_play_in_the_same_frame_leaves_only_the_second_running)
{
    sprite->play_animation("abc", false, true);
    // The second play replaces the first before any update, so only "late" is stepped: B at 0.3 s
    // and C at 0.7 s.
    sprite->play_animation("late", false, true);
    frame(0.3f);
    frame(0.4f);
    EXPECT_EQ(1, sprite->number_of_action());
    EXPECT_EQ((Plates{"B", "C"}), sprite->shown);
    EXPECT_EQ("late", sprite->get_play_animation());
}

TEST_F(Sprite_Fixture, playing_the_animation_by_its_own_recorded_name_restarts_it)
{
    sprite->play_animation("abc", false, true);
    frame(0.6f);
    // Replaying "abc" under its own recorded name sends it back to time 0, so the next update
    // shows A after B, with still one action.
    sprite->play_animation(sprite->get_play_animation(), false, true);
    frame(0);
    EXPECT_EQ("abc", sprite->get_play_animation());
    EXPECT_EQ(1, sprite->number_of_action());
    EXPECT_EQ((Plates{"B", "A"}), sprite->shown);
}

TEST_F(Sprite_Fixture, a_missing_animation_is_recorded_without_an_action)
{
    sprite->play_animation("abc", false, true);
    // The failed play removes the running "abc" action but records the missing name, and
    // stop_animation then leaves that name in place.
    EXPECT_EQ("jump animation not exisit", error_text([this] { sprite->play_animation("jump", false, true); }));
    EXPECT_EQ("jump", sprite->get_play_animation());
    sprite->stop_animation();
    EXPECT_EQ("jump", sprite->get_play_animation());
    frame(0.6f);
    EXPECT_EQ(0, sprite->number_of_action());
    EXPECT_TRUE(sprite->shown.empty());
}

// The figure retires an animation that leaves its table, so an instance playing it plays on.
struct Figure_Change {
    const char* name;
    void (*act)(kavo::Figure* figure);
};

class Animation_Leaves_Figure : public Sprite_Fixture, public ::testing::WithParamInterface<Figure_Change> {};

TEST_P(Animation_Leaves_Figure, the_playing_instance_plays_on)
{
    sprite->play_animation("abc", false, true);
    frame(0.6f);
    GetParam().act(hero());
    // After the change the updates reach 1.2 s (C), then 1.8 s, which ends the run with C already
    // shown, then a new looping run at 0.6 s shows B again.
    for (int i = 0; i < 3; ++i)
        frame(0.6f);
    EXPECT_EQ((Plates{"B", "C", "B"}), sprite->shown);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, Animation_Leaves_Figure,
    ::testing::Values(
        // The new "abc" has no key frames; the playing one keeps its own.
        Figure_Change{"replaced", [](kavo::Figure* figure) { figure->create_animation("abc", 1, 0); }},
        Figure_Change{"destroyed", [](kavo::Figure* figure) { figure->destroy_animation("abc"); }},
        Figure_Change{"all_destroyed", [](kavo::Figure* figure) { figure->destroy_all_animations(); }}),
    [](const ::testing::TestParamInfo<Figure_Change>& info) { return std::string(info.param.name); });

TEST_F(Sprite_Fixture, an_animation_started_while_not_running_waits_paused)
{
    // Taken out of the running state first, so the new action is kept but waits paused and is not
    // stepped.
    sprite->exit();
    sprite->play_animation("abc", false, false);
    frame(0.6f);
    EXPECT_TRUE(sprite->shown.empty());
    EXPECT_EQ(1, sprite->number_of_action());
}

}
}
