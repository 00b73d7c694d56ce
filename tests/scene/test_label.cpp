#include <limits>
#include <string>

#include <kavo/kavodefaultlayer.h>
#include <kavo/kavodirector.h>
#include <kavo/kavoerror.h>
#include <kavo/kavolabel.h>
#include <kavo_platform/testing_d3d.h>

#include "scene/scene_fixture.h"

namespace kavo_test {
namespace {

using kavo::Point;
using kavo::Size;

// A label in a layer at (60, 20), hung below the root layer of the running scene.
class Label_Test : public Scene_Fixture {
protected:
    void SetUp() override
    {
        Scene_Fixture::SetUp();
        open();
        layer = scene.create_default_layer("layer");
        layer->set_position(Point(60, 20));
        scene.get_root_layer()->add_child(layer);
        label = scene.create_label("label", Size(200, 40));
        layer->attach_entity(label);
        kavo::Director::singleton()->push_scene(&scene);
    }

    // "rgb" drawn from (left, top): a red, a green and a blue cell, 24 pixels in all. The edge
    // pixels depend on the rasteriser's sampling, so each check keeps a pixel away from them.
    void expect_text_at(int left, int top)
    {
        const struct {
            int dx;
            int dy;
            uint32_t colour;
        } samples[] = {{-1, 4, 0},   {2, 4, RED},  {6, 4, RED}, {10, 4, GREEN}, {21, 4, BLUE},
                       {26, 4, 0}, {4, -1, 0}, {4, 2, RED}, {4, 6, RED},    {4, 9, 0}};
        for (const auto& s : samples)
            EXPECT_EQ(s.colour, pixel(left + s.dx, top + s.dy)) << "text at " << left << ", " << top << ": +" << s.dx
                                                               << ", +" << s.dy;
    }

    Recording_Scene scene{"labels"};
    kavo::Layer* layer = nullptr;
    kavo::Label* label = nullptr;
};

struct Placement {
    unsigned int align;
    int left;
    int top;
};

class Label_Placement : public Label_Test, public ::testing::WithParamInterface<Placement> {};

// The box is (100, 50) to (300, 90); only the first set flag of 1, 2, 4, 8 acts.
TEST_P(Label_Placement, the_first_set_flag_places_the_text_in_the_box)
{
    label->set_position(Point(40, 30));
    label->set_font("cells");
    label->set_text("rgb");
    label->set_align(GetParam().align);
    frame();
    expect_text_at(GetParam().left, GetParam().top);
}

INSTANTIATE_TEST_SUITE_P(Flags, Label_Placement,
                         ::testing::Values(Placement{0, 100, 50}, Placement{1, 188, 50}, Placement{2, 276, 50},
                                           Placement{4, 100, 70}, Placement{8, 100, 90}, Placement{5, 188, 50},
                                           Placement{12, 100, 70}),
                         [](const ::testing::TestParamInfo<Placement>& info) {
                             return "align_" + std::to_string(info.param.align);
                         });

const float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
const float INFINITE = std::numeric_limits<float>::infinity();

struct Bad_Box {
    const char* name;
    Point position;
    Size size;
    unsigned int align;
};

class Label_Out_Of_Range : public Label_Test, public ::testing::WithParamInterface<Bad_Box> {};

// Beside a second label, the label of the case leaves the frame as it is without it: one not finite
// draws nothing, one past the int range is held at its ends, off the screen.
TEST_P(Label_Out_Of_Range, draws_nothing_on_the_screen_and_the_others_still_draw)
{
    const Bad_Box& c = GetParam();
    kavo::Label* beside = scene.create_label("beside", Size(8, 8));
    beside->set_position(Point(40, 30));
    beside->set_font("cells");
    beside->set_text("rgb");
    layer->attach_entity(beside);
    label->set_font("cells");
    label->set_text("rgb\nrgb\nr");
    label->set_position(c.position);
    label->set_size(c.size);
    label->set_align(c.align);
    IDirect3DDevice9* device = render->get_direct_d3d9_device();
    frame();
    const std::vector<uint32_t> drawn = kavo_platform::test::last_presented_frame(device).pixels;
    label->set_text("");
    frame();
    EXPECT_TRUE(drawn == kavo_platform::test::last_presented_frame(device).pixels);
    expect_text_at(100, 50);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, Label_Out_Of_Range,
    ::testing::Values(Bad_Box{"nan_x", Point(NOT_A_NUMBER, 30), Size(200, 40), 0},
                      Bad_Box{"nan_y", Point(40, NOT_A_NUMBER), Size(200, 40), 0},
                      Bad_Box{"infinite_x", Point(INFINITE, 30), Size(200, 40), 2},
                      Bad_Box{"minus_infinite_y", Point(40, -INFINITE), Size(200, 40), 0},
                      Bad_Box{"nan_width_centred", Point(40, 30), Size(NOT_A_NUMBER, 40), 1},
                      Bad_Box{"infinite_height_down", Point(40, 30), Size(200, INFINITE), 8},
                      Bad_Box{"nan_height_unused", Point(40, 30), Size(200, NOT_A_NUMBER), 0},
                      Bad_Box{"past_int_max", Point(1e30f, 30), Size(200, 40), 0},
                      Bad_Box{"past_int_min_centred", Point(-1e30f, -1e30f), Size(200, 40), 1}),
    [](const ::testing::TestParamInfo<Bad_Box>& info) { return std::string(info.param.name); });

// Lines of 8, 24 and 8 pixels in the box (100, 50) to (300, 90): each line is offset by the widest
// line from it to the end, so the first two line up and the last takes its own width.
TEST_F(Label_Test, aligned_lines_are_offset_by_the_widest_line_from_them_to_the_end)
{
    const struct {
        unsigned int align;
        int first_left;
        int last_left;
    } cases[] = {{1, 188, 196}, {2, 276, 292}};
    label->set_position(Point(40, 30));
    label->set_font("cells");
    label->set_text("r\nrgb\ng");
    for (const auto& c : cases) {
        label->set_align(c.align);
        frame();
        const struct {
            int x;
            int y;
            uint32_t colour;
        } cells[] = {{c.first_left + 4, 54, RED},   {c.first_left + 12, 54, 0},    {c.first_left + 4, 62, RED},
                     {c.first_left + 12, 62, GREEN}, {c.first_left + 20, 62, BLUE}, {c.last_left + 4, 70, GREEN},
                     {c.last_left - 4, 70, 0}};
        for (const auto& cell : cells)
            EXPECT_EQ(cell.colour, pixel(cell.x, cell.y)) << "align " << c.align << " at " << cell.x << ", " << cell.y;
    }
}

TEST_F(Label_Test, the_position_is_truncated_toward_zero_and_the_visible_flag_is_ignored)
{
    label->set_font("cells");
    label->set_text("rgb");
    label->set_visible(false);
    // At -3.5 the red cell ends at 5 when truncated toward zero, at 4.5 untruncated, at 4 floored.
    label->set_position(Point(-63.5f, 30));
    frame();
    EXPECT_EQ(RED, pixel(5, 54));
    EXPECT_EQ(GREEN, pixel(6, 54));
}

TEST_F(Label_Test, a_text_without_font_fails_the_frame_and_the_next_frame_draws)
{
    frame();
    label->set_text("rgb");
    try {
        frame();
        FAIL() << "no error";
    } catch (const kavo::scene_error& e) {
        EXPECT_STREQ("label Lable font not set.", e.what());
    }
    EXPECT_THROW(label->set_font("none"), kavo::base_error);
    EXPECT_EQ(nullptr, label->get_font());
    label->set_font("cells");
    frame();
    expect_text_at(60, 20);
    EXPECT_EQ(0u, label->set_align(2));
    EXPECT_EQ(2u, label->set_align(1));
}

TEST_F(Label_Test, entities_draw_in_attach_order_then_child_layers_in_add_order)
{
    // Name order would draw "a" before "z" in both cases, leaving the other colour on top.
    const struct {
        const char* name;
        const char* text;
        bool in_child;
    } drawn[] = {{"z entity", "r", false}, {"a entity", "g", false}, {"z child", "w", true}, {"a child", "b", true}};
    for (const auto& d : drawn) {
        kavo::Layer* into = layer;
        if (d.in_child) {
            into = scene.create_default_layer(d.name);
            layer->add_child(into);
        }
        kavo::Label* l = scene.create_label(d.name, Size(8, 8));
        l->set_position(Point(40, d.in_child ? 140 : 100));
        l->set_font("cells");
        l->set_text(d.text);
        into->attach_entity(l);
    }
    frame();
    EXPECT_EQ(GREEN, pixel(104, 124));
    EXPECT_EQ(BLUE, pixel(104, 164));
}

}
}
