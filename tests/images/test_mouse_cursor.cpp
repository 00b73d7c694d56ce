/*
 * Tests the Mouse_Cursor singleton that the root creates. It starts centred in an 800 x 600 render
 * area, clamps every position into its constraint area and draws its image as one quad only while
 * shown. It finds images by imageset and image name and is drawn after frame listeners in each
 * frame. Mouse_Cursor_Test initialises a "pointer" imageset with a 12 x 20 "arrow" at x 16.
 * Cursor_Pixels renders through a real Direct3D 9 window to show that the cursor drops its image
 * when the imageset holding it goes away.
 */
#include <string>
#include <vector>

#include <kavo/kavoerror.h>
#include <kavo/kavoimageset.h>
#include <kavo/kavoimagesetmanager.h>
#include <kavo/kavomousecursor.h>
#include <kavo/kavorendersystem.h>
#include <kavo/kavoresourcegroupmanager.h>
#include <kavo/kavoroot.h>
#include <kavo_platform/testing.h>

#include "images/images_fixture.h"

namespace kavo_test {
namespace {

using kavo::Mouse_Cursor;
using kavo::Point;
using kavo::Rect;

Mouse_Cursor& cursor() { return *Mouse_Cursor::singleton(); }

class Mouse_Cursor_Test : public Images_Fixture {
protected:
    void SetUp() override
    {
        Images_Fixture::SetUp();
        write_file("pointer.imageset",
                   "<Imageset Name=\"pointer\" NativeHorzRes=\"32\" NativeVertRes=\"32\">"
                   "<Image Name=\"arrow\" XPos=\"16\" Width=\"12\" Height=\"20\"/></Imageset>");
        initialise_group();
        // The pointer stays valid while the group's imageset exists.
        arrow = &kavo::Imageset_Manager::singleton()->get_imageset("pointer")->get_image("arrow");
    }

    kavo::Image* arrow = nullptr;
};

TEST_F(Mouse_Cursor_Test, the_root_makes_a_visible_cursor_centred_in_the_render_area)
{
    // (400, 300) is the middle of the default 800 x 600 area.
    EXPECT_EQ(XY(400, 300), xy(cursor().get_position()));
    EXPECT_EQ((Edges{0, 0, 800, 600}), edges(cursor().get_constraint_area()));
    EXPECT_TRUE(cursor().is_visible());
    EXPECT_EQ(nullptr, cursor().get_image());
    // With no image, draw adds no quad.
    cursor().draw();
    EXPECT_TRUE(render->quads.empty());
}

// offset picks whether move is applied with offset_position after set_position.
struct Clamp_Case {
    const char* name;
    Rect area;
    Point start;
    Point move;
    bool offset;
    XY expected;
};

class Cursor_Clamping : public Mouse_Cursor_Test, public ::testing::WithParamInterface<Clamp_Case> {};

TEST_P(Cursor_Clamping, keeps_the_position_inside_the_area)
{
    const Clamp_Case& c = GetParam();
    cursor().set_constraint_area(&c.area);
    cursor().set_position(c.start);
    if (c.offset)
        cursor().offset_position(c.move);
    EXPECT_EQ(c.expected, xy(cursor().get_position()));
}

// A coordinate at or past the right or bottom edge becomes that edge minus 1 (800 to 799). One
// below the left or top becomes that edge. A fraction short of the edge, such as 799.5, stays.
// Offsets are clamped after they are added: 795 + 10 = 805 gives 799, and 5 − 20 = −15 gives 0.
INSTANTIATE_TEST_SUITE_P(
    Positions, Cursor_Clamping,
    ::testing::Values(
        Clamp_Case{"bottom_right_edge", Rect(0, 0, 800, 600), Point(800, 600), Point(), false, XY(799, 599)},
        Clamp_Case{"above_left", Rect(0, 0, 800, 600), Point(-5, -5), Point(), false, XY(0, 0)},
        Clamp_Case{"fraction_inside", Rect(0, 0, 800, 600), Point(799.5f, 10), Point(), false, XY(799.5f, 10)},
        Clamp_Case{"offset_past_right", Rect(0, 0, 800, 600), Point(795, 10), Point(10, 0), true, XY(799, 10)},
        Clamp_Case{"offset_past_bottom_left", Rect(0, 0, 800, 600), Point(5, 590), Point(-20, 20), true, XY(0, 599)},
        Clamp_Case{"shifted_area", Rect(10, 20, 110, 220), Point(0, 300), Point(), false, XY(10, 219)},
        // Too narrow for any position: the left and top edges win.
        Clamp_Case{"zero_width", Rect(100, 100, 100, 200), Point(500, 150), Point(), false, XY(100, 150)},
        Clamp_Case{"zero_size", Rect(100, 100, 100, 100), Point(0, 0), Point(), false, XY(100, 100)}),
    [](const ::testing::TestParamInfo<Clamp_Case>& info) { return std::string(info.param.name); });

TEST_F(Mouse_Cursor_Test, a_null_area_is_the_render_area_of_the_current_options)
{
    cursor().set_position(Point(799, 599));
    root->render_system()->set_config_options("Width", "1024");
    root->render_system()->set_config_options("Height", "300");
    // A null area takes the render area from the options now set, 1024 x 300, and re-clamps y 599
    // to 299.
    cursor().set_constraint_area(nullptr);
    EXPECT_EQ((Edges{0, 0, 1024, 300}), edges(cursor().get_constraint_area()));
    EXPECT_EQ(XY(799, 299), xy(cursor().get_position()));
}

TEST_F(Mouse_Cursor_Test, draws_its_image_at_its_position_only_while_shown)
{
    cursor().set_image(arrow);
    cursor().set_position(Point(100, 50));
    // Hiding keeps the image and the position; only drawing stops.
    cursor().hide();
    cursor().draw();
    EXPECT_TRUE(render->quads.empty());
    EXPECT_EQ(arrow, cursor().get_image());
    EXPECT_EQ(XY(100, 50), xy(cursor().get_position()));

    cursor().show();
    cursor().draw();
    ASSERT_EQ(1u, render->quads.size());
    const kavo::Render_Quad& quad = render->quads[0];
    EXPECT_EQ((std::vector<XY>{{100, 50}, {112, 50}, {112, 70}, {100, 70}}), positions(quad));
    // The arrow spans x 16 to 28 and y 0 to 20 of 32 x 32, giving u 0.5 to 0.875 and v 0 to 0.625.
    EXPECT_EQ((std::vector<XY>{{0.5f, 0}, {0.875f, 0}, {0.875f, 0.625f}, {0.5f, 0.625f}}), texture_coordinates(quad));
    EXPECT_EQ((std::vector<uint32_t>(4, 0xFFFFFFFF)), colors(quad));
    EXPECT_EQ(kavo::blend_alpha, quad.blend);

    // Clearing the image stops drawing, so the quad count stays at 1.
    cursor().set_image(nullptr);
    cursor().draw();
    EXPECT_EQ(1u, render->quads.size());
}

TEST_F(Mouse_Cursor_Test, an_image_set_by_names_must_exist)
{
    cursor().set_image("pointer", "arrow");
    EXPECT_EQ(arrow, cursor().get_image());
    // An unknown imageset throws resource_error and an unknown image throws scene_error. Neither
    // changes the current image.
    EXPECT_THROW(cursor().set_image("hand", "arrow"), kavo::resource_error);
    EXPECT_THROW(cursor().set_image("pointer", "hand"), kavo::scene_error);
    EXPECT_EQ(arrow, cursor().get_image());
}

// Marks the render stage in the render system's call list.
class Marking_Listener : public kavo::Frame_Listener {
public:
    explicit Marking_Listener(Test_Render_System* render) : render_(render) {}

    bool frame_started(const kavo::Frame_Event&) override { return true; }
    bool frame_render_targets(const kavo::Frame_Event&) override
    {
        // Records the point in the frame where listeners' render-target work runs, so the cursor's
        // draw_quad can be placed against it.
        render_->calls.push_back("listener");
        return true;
    }
    bool frame_ended(const kavo::Frame_Event&) override { return true; }

private:
    Test_Render_System* render_;
};

TEST_F(Mouse_Cursor_Test, the_window_sets_its_area_and_every_frame_draws_it_last)
{
    const Rect wide(0, 0, 2000, 2000);
    cursor().set_constraint_area(&wide);
    cursor().set_position(Point(1500, 100));
    root->render_system()->set_config_options("Width", "640");
    root->render_system()->set_config_options("Height", "480");
    // Opening the window replaces the wide area with the configured 640 x 480 and clamps x 1500 to
    // 639.
    open_window();
    EXPECT_EQ((Edges{0, 0, 640, 480}), edges(cursor().get_constraint_area()));
    EXPECT_EQ(XY(639, 100), xy(cursor().get_position()));

    Marking_Listener listener(render);
    root->add_frame_listener(&listener);
    cursor().set_image(arrow);
    root->render_one_frame();
    // The cursor's quad comes after the listener and before end_scene, so it is drawn over
    // everything the listeners render.
    EXPECT_EQ((std::vector<std::string>{"begin_scene", "clear 0", "listener", "draw_quad", "end_scene"}),
              render->calls);
    ASSERT_EQ(1u, render->quads.size());
    EXPECT_EQ(639.0f, render->quads[0].vertices[0].x);
}

const uint32_t RED = 0xFF0000;

// The cursor over the Direct3D 9 device at (100, 100), and the group's "pointer" imageset loaded: one
// red 8 x 8 image "arrow".
class Cursor_Pixels : public Image_Pixels {
protected:
    void SetUp() override
    {
        Image_Pixels::SetUp();
        // Every texel of the 8 x 8 bitmap is red.
        write_file("pointer.bmp", bmp_file(8, 8, RED));
        write_file("pointer.imageset", "<Imageset Name=\"pointer\" Imagefile=\"pointer.bmp\" NativeHorzRes=\"8\""
                                       " NativeVertRes=\"8\"><Image Name=\"arrow\" Width=\"8\" Height=\"8\"/></Imageset>");
        open_window();
        initialise_group();
        kavo::Resource_Group_Manager::singleton()->load_resource_group(GROUP);
        cursor().set_position(Point(100, 100));
    }

    // The cursor's pixel in a new frame of the root's loop.
    uint32_t frame()
    {
        // Advances the test clock so the call renders as a new frame of the loop.
        kavo_platform::test::advance_ms(20);
        root->render_one_frame();
        // (104, 104) lies inside the 8 x 8 cursor drawn at (100, 100).
        return presented_pixel(104, 104);
    }
};

// The group holding the cursor's imageset goes, or is initialised and loaded again (a level's own
// cursor, a loading screen that keeps drawing): the cursor forgets the image and draws nothing until
// the next set_image.
struct Imageset_Gone {
    // act removes or rebuilds the group holding the cursor's imageset.
    const char* name;
    void (*act)(kavo::Resource_Group_Manager* groups, const char* group);
};

class Cursor_Imageset_Gone : public Cursor_Pixels, public ::testing::WithParamInterface<Imageset_Gone> {};

TEST_P(Cursor_Imageset_Gone, the_cursor_forgets_its_image_and_draws_nothing)
{
    cursor().set_image("pointer", "arrow");
    ASSERT_EQ(RED, frame());
    GetParam().act(kavo::Resource_Group_Manager::singleton(), GROUP);
    EXPECT_EQ(nullptr, cursor().get_image());
    // 0 is the clear colour: no cursor was drawn.
    EXPECT_EQ(0u, frame());
}

INSTANTIATE_TEST_SUITE_P(
    Groups, Cursor_Imageset_Gone,
    ::testing::Values(Imageset_Gone{"destroyed",
                                    [](kavo::Resource_Group_Manager* groups, const char* group) {
                                        groups->destroy_resource_group(group);
                                    }},
                      Imageset_Gone{"initialised_again",
                                    [](kavo::Resource_Group_Manager* groups, const char* group) {
                                        groups->initialise_resource_group(group);
                                        // Even with "pointer" and "arrow" defined and loaded
                                        // again, the cursor keeps no image until set_image is
                                        // called.
                                        groups->load_resource_group(group);
                                    }}),
    [](const ::testing::TestParamInfo<Imageset_Gone>& info) { return std::string(info.param.name); });

TEST_F(Cursor_Pixels, an_imageset_deleted_by_its_owner_leaves_the_cursor_without_image)
{
    {
        // An imageset held on the stack, outside the manager. Its full_image is the whole 8 x 8
        // bitmap.
        kavo::Imageset own("own", "pointer.bmp", GROUP, kavo::Size(8, 8));
        own.load();
        cursor().set_image(&own.get_image("full_image"));
        ASSERT_EQ(RED, frame());
    }
    // Destroying the imageset at the end of the block cleared the cursor's image.
    EXPECT_EQ(nullptr, cursor().get_image());
    EXPECT_EQ(0u, frame());
}

}
}
