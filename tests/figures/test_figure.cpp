/*
 * Tests Animation and Figure objects built in code, without files or a manager. An animation keeps
 * its key frames sorted by time and finds them by index or by exact time. A figure holds named
 * plates and owns its animations, keeping a replaced animation alive until the figure is
 * destroyed.
 */
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include <kavo/kavoanimation.h>
#include <kavo/kavoerror.h>
#include <kavo/kavofigure.h>

#include "figures/figures_fixture.h"

namespace kavo_test {
namespace {

using kavo::Animation;
using kavo::Figure;

static_assert(!std::is_copy_constructible<Figure>::value && !std::is_copy_assignable<Figure>::value,
              "a copy would share the animations that both delete");
static_assert(!std::is_copy_constructible<Animation>::value && !std::is_copy_assignable<Animation>::value,
              "a copy's key frames would name the original");

TEST(Animation, holds_its_frames_in_time_order_and_finds_them_by_exact_time_and_index)
{
    Animation walk("walk", 1.5f, 7);
    // Frames are defined out of order to show that the index follows time, not the order of
    // insertion.
    walk.define_frame(0.5f, "c");
    walk.define_frame(0.0f, "a");
    walk.define_frame(0.25f, "b");

    ASSERT_EQ(3, walk.get_frame_count());
    std::vector<std::string> order;
    for (int i = 0; i < 3; ++i)
        order.push_back(walk.get_frame(i).get_value());
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), order);
    EXPECT_EQ(&walk, walk.get_frame(1).get_animation());
    EXPECT_EQ(0.25f, walk.get_frame(1).get_time());
    EXPECT_EQ("b", walk.get_frame(0.25f).get_value());
    EXPECT_TRUE(walk.is_frame_defined(0.25f));
    // Time lookup has no tolerance: the next float above 0.25 finds no frame.
    EXPECT_FALSE(walk.is_frame_defined(std::nextafter(0.25f, 1.0f)));

    EXPECT_EQ("walk key frame not exisit", error_text([&] { walk.get_frame(std::nextafter(0.25f, 1.0f)); }));
    // Indices 3 and -1 both fall outside three frames and fail with the same text.
    EXPECT_EQ("walkout of bounds!", error_text([&] { walk.get_frame(3); }));
    EXPECT_EQ("walkout of bounds!", error_text([&] { walk.get_frame(-1); }));
}

TEST(Animation, a_second_frame_at_the_same_time_fails_and_keeps_the_first)
{
    Animation walk("walk", 1, 0);
    walk.define_frame(0.5f, "first");
    EXPECT_EQ("walk define_frame is defined ", error_text([&] { walk.define_frame(0.5f, "second"); }));
    EXPECT_EQ(1, walk.get_frame_count());
    EXPECT_EQ("first", walk.get_frame(0.5f).get_value());

    // Undefining a time with no frame passes without an error; only the frame at 0.5 was there.
    walk.undefine_frame(0.25f);
    walk.undefine_frame(0.5f);
    EXPECT_EQ(0, walk.get_frame_count());
}

TEST(Figure, plates_are_usable_in_every_load_state_and_their_errors_name_the_plate)
{
    Figure hero("hero", 33, 20);
    EXPECT_EQ("hero", hero.get_name());
    // A figure made in code starts unloaded with size 0, yet its plates can be defined and read
    // before load and after unload.
    EXPECT_EQ(0u, hero.get_size());
    EXPECT_EQ(33, hero.get_figure_size().width);
    EXPECT_EQ(20, hero.get_figure_size().height);
    hero.define_plate("stand", "set:hero image:stand");
    EXPECT_FALSE(hero.is_loaded());
    EXPECT_EQ("set:hero image:stand", hero.get_plate("stand"));
    hero.load();
    EXPECT_TRUE(hero.is_loaded());
    hero.unload();
    EXPECT_EQ(kavo::Resource::unloaded, hero.get_load_state());

    // A duplicate plate fails with the plate's name in the text and keeps the first value.
    EXPECT_EQ("stand plate is defined ", error_text([&] { hero.define_plate("stand", "other"); }));
    EXPECT_EQ("set:hero image:stand", hero.get_plate("stand"));
    EXPECT_EQ("run plate not exisit", error_text([&] { hero.get_plate("run"); }));
}

TEST(Figure, an_animation_replaced_under_its_name_lives_on_until_the_figure_goes)
{
    Figure hero("hero", 10, 10);
    Animation* first = hero.create_animation("walk", 1, 4);
    first->define_frame(0, "a");
    // Reusing the name returns a new animation and takes the first out of the table without
    // deleting it.
    Animation* second = hero.create_animation("walk", 2, 4);

    EXPECT_NE(first, second);
    EXPECT_EQ(second, hero.get_animation("walk"));
    EXPECT_EQ(1, hero.get_animation_count());
    // An instance still playing the first one reads it safely.
    EXPECT_EQ("a", first->get_frame(0).get_value());
    EXPECT_EQ(1.0f, first->get_duration());

    // Destroying the table entry still leaves the first animation readable.
    hero.destroy_animation("walk");
    EXPECT_FALSE(hero.has_animation("walk"));
    EXPECT_EQ("a", first->get_frame(0).get_value());
}

TEST(Figure, missing_animations_fail_with_two_different_texts)
{
    Figure hero("hero", 10, 10);
    hero.create_animation("walk", 1, 0);
    hero.create_animation("run", 1, 0);
    EXPECT_EQ("jump animation not exisit", error_text([&] { hero.get_animation("jump"); }));
    // The same missing name fails with different texts in get_animation and destroy_animation.
    EXPECT_EQ("jump animation not exists.", error_text([&] { hero.destroy_animation("jump"); }));
    hero.destroy_all_animations();
    EXPECT_EQ(0, hero.get_animation_count());
}

}
}
