/*
 * Tests how the figure manager turns figure files in a resource group into filed figures. Each
 * test writes files into the fixture's directory and initialises the group, which parses them. A
 * figure is filed under the Name in its file, plates and animations go to the figure being read,
 * and key frames go to the animation being read. A malformed file makes initialisation fail and
 * leaves the group with no figures.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kavo/kavoanimation.h>
#include <kavo/kavoerror.h>
#include <kavo/kavofigure.h>
#include <kavo/kavofiguremanager.h>
#include <kavo/kavoresourcegroupmanager.h>

#include "figures/figures_fixture.h"

namespace kavo_test {
namespace {

using kavo::Animation;
using kavo::Figure;
using kavo::Figure_Manager;

Figure_Manager& manager() { return *Figure_Manager::singleton(); }

std::vector<std::string> frames(const Animation& animation)
{
    std::vector<std::string> values;
    for (const auto& frame : animation.get_frames())
        values.push_back(std::to_string(frame.first).substr(0, 4) + "=" + frame.second.get_value());
    return values;
}

using Figure_Files = Figures_Fixture;

TEST_F(Figure_Files, the_root_registers_the_figure_manager_for_figure_files)
{
    EXPECT_NE(nullptr, Figure_Manager::singleton());
    write_file("a.figure", "<Figure Name=\"a\"/>");
    write_file("b.imageset", "<Imageset Name=\"b\"/>");
    initialise_group();
    // Only the .figure file is counted; the imageset file adds nothing to this manager.
    EXPECT_EQ(1, manager().number_resource(GROUP));
}

TEST_F(Figure_Files, a_file_becomes_a_figure_with_plates_and_ordered_key_frames)
{
    write_file("hero_file.figure",
               "<Figure Name=\"hero\" Width=\"64\" Height=\"96\">"
               "  <Plate Name=\"stand\" Value=\"set:hero image:stand\"/>"
               "  <Plate Name=\"step\" Value=\"set:hero image:step\"/>"
               "  <Plate Name=\"empty\"/>"
               "  <Animation Name=\"walk\" Duration=\"1.5\" Count=\"4\">"
               "    <KeyFrame Value=\"step\" Time=\"0.75\"/>"
               "    <KeyFrame Value=\"stand\"/>"
               "    <KeyFrame Value=\"nowhere\" Time=\"1.25\"/>"
               "    <Other/>text"
               "    <KeyFrame Value=\"stand\" Time=\"0.5\"/>"
               "  </Animation>"
               "  <Animation Name=\"idle\"/>"
               "</Figure>");
    initialise_group();

    // The file name is no lookup key; the figure is filed only under its Name attribute.
    EXPECT_EQ("hero_file.figure resoucre is not exsit.", error_text([] { manager().get_figure("hero_file.figure"); }));
    Figure* hero = manager().get_figure("hero");
    EXPECT_EQ(64, hero->get_figure_size().width);
    EXPECT_EQ(96, hero->get_figure_size().height);
    // The plate element with no Value still counts, holding an empty string.
    EXPECT_EQ(3, hero->get_plate_count());
    EXPECT_EQ("set:hero image:step", hero->get_plate("step"));
    EXPECT_EQ("", hero->get_plate("empty"));
    ASSERT_EQ(2, hero->get_animation_count());
    const Animation* walk = hero->get_animation("walk");
    EXPECT_EQ(1.5f, walk->get_duration());
    // The key frame without Time lands at 0, frames come back sorted by time, a value naming no
    // plate is kept, and the Other element and stray text are skipped.
    EXPECT_EQ((std::vector<std::string>{"0.00=stand", "0.50=stand", "0.75=step", "1.25=nowhere"}), frames(*walk));
    // An animation with no Duration attribute gets duration 0 and no frames.
    EXPECT_EQ(0, hero->get_animation("idle")->get_frame_count());
    EXPECT_EQ(0, hero->get_animation("idle")->get_duration());

    kavo::Resource_Group_Manager::singleton()->load_resource_group(GROUP);
    EXPECT_TRUE(hero->is_loaded());
}

TEST_F(Figure_Files, a_repeated_animation_keeps_only_the_second_and_its_frames)
{
    write_file("a.figure",
               "<Figure Name=\"a\">"
               "<Animation Name=\"walk\"><KeyFrame Value=\"x\"/></Animation>"
               "<Animation Name=\"walk\" Duration=\"2\"><KeyFrame Value=\"y\" Time=\"1\"/></Animation>"
               "</Figure>");
    initialise_group();
    const Figure* a = manager().get_figure("a");
    // The second "walk" replaces the first, so the first's key frame "x" at 0 is gone.
    EXPECT_EQ(1, a->get_animation_count());
    EXPECT_EQ((std::vector<std::string>{"1.00=y"}), frames(*a->get_animation("walk")));
}

// The earlier figure of a file with two is not filed; its open animation still takes the key frames
// that follow, and it goes with the handler (the sanitizer run sees no leak).
TEST_F(Figure_Files, of_two_figures_in_one_file_only_the_last_is_filed)
{
    // The second Figure element sits inside the first's open Animation; the KeyFrame after it
    // still goes to that animation, and the Plate after the first figure closes goes to the
    // second.
    write_file("two.figure",
               "<Figures>"
               "<Figure Name=\"first\"><Animation Name=\"open\">"
               "<Figure Name=\"second\" Width=\"5\"/>"
               "<KeyFrame Value=\"into_first\"/></Animation></Figure>"
               "<Plate Name=\"p\" Value=\"v\"/>"
               "</Figures>");
    initialise_group();
    // Only one figure is filed, and "first" is not among the loaded ones.
    EXPECT_EQ(1, manager().number_resource(GROUP));
    EXPECT_FALSE(manager().is_loaded_resource("first"));
    const Figure* second = manager().get_figure("second");
    EXPECT_EQ(5, second->get_figure_size().width);
    EXPECT_TRUE(second->is_plate_defined("p"));
    EXPECT_EQ(0, second->get_animation_count());
}

struct Bad_File {
    const char* name;
    const char* contents;
    const char* error;
};

class Bad_Figure_File : public Figure_Files, public ::testing::WithParamInterface<Bad_File> {};

// Whatever the parse built before it failed goes with the handler.
TEST_P(Bad_Figure_File, fails_the_group_and_files_nothing)
{
    write_file("bad.figure", GetParam().contents);
    // initialise_error gives the text of the exception thrown while the group parses, so each
    // case's text is compared exactly.
    EXPECT_EQ(GetParam().error, initialise_error());
    // Nothing from the failed file stays filed, even a figure built before the error.
    EXPECT_EQ(0, manager().number_resource(GROUP));
}

// A Plate, Animation or KeyFrame with no open figure or animation fails with the null object text;
// key frames at "0.5" and "0.50" collide because times are compared as numbers; a file holding
// only a Sprite element fails with the create error.
INSTANTIATE_TEST_SUITE_P(
    Files, Bad_Figure_File,
    ::testing::Values(
        Bad_File{"plate_first", "<Plate Name=\"a\"/>", "Attempt to access null object."},
        Bad_File{"animation_first", "<Animation Name=\"a\"/>", "Attempt to access null object."},
        Bad_File{"key_frame_outside_an_animation",
                 "<Figure Name=\"f\"><Animation Name=\"a\"></Animation><KeyFrame Value=\"x\"/></Figure>",
                 "Attempt to access null object."},
        Bad_File{"plate_twice", "<Figure Name=\"f\"><Plate Name=\"p\"/><Plate Name=\"p\"/></Figure>",
                 "p plate is defined "},
        Bad_File{"key_frame_twice",
                 "<Figure Name=\"f\"><Animation Name=\"a\"><KeyFrame Time=\"0.5\"/><KeyFrame Time=\"0.50\"/>"
                 "</Animation></Figure>",
                 "a define_frame is defined "},
        Bad_File{"width_not_a_number", "<Figure Name=\"f\" Width=\"wide\"/>",
                 "failed to convert attribute Width with value wide to integer."},
        Bad_File{"time_not_a_number",
                 "<Figure Name=\"f\"><Animation Name=\"a\"><KeyFrame Time=\"soon\"/></Animation></Figure>",
                 "failed to convert attribute Time with value soon to float."},
        Bad_File{"no_figure", "<Figures><Plate/></Figures>", "Attempt to access null object."},
        Bad_File{"other_elements", "<Figures><Sprite Name=\"a\"/></Figures>",
                 "bad.figure figures create_resource_impl is file failed. "}),
    [](const ::testing::TestParamInfo<Bad_File>& info) { return std::string(info.param.name); });

}
}
