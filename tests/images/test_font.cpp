#include <string>
#include <vector>

#include <kavo/kavoerror.h>
#include <kavo/kavoimage.h>
#include <kavo/kavoimagefont.h>

#include "images/images_fixture.h"

namespace kavo_test {
namespace {

using kavo::Color;
using kavo::Color_Rect;
using kavo::Image_Font;
using kavo::Point;

const int HEIGHT = 16;

// Letters a, b, c and d of 10, 12, 8 and 5 pixels.
class Font_Test : public Images_Fixture {
protected:
    void SetUp() override
    {
        Images_Fixture::SetUp();
        write_file("letters.imageset",
                   "<Imageset Name=\"abc\" NativeHorzRes=\"64\" NativeVertRes=\"16\">"
                   "<Image Name=\"a\" XPos=\"0\" Width=\"10\" Height=\"16\"/>"
                   "<Image Name=\"b\" XPos=\"10\" Width=\"12\" Height=\"16\"/>"
                   "<Image Name=\"c\" XPos=\"22\" Width=\"8\" Height=\"16\"/>"
                   "<Image Name=\"d\" XPos=\"30\" Width=\"5\" Height=\"16\"/>"
                   "</Imageset>");
        initialise_group();
        for (char c : std::string("abcd"))
            font.define_letter(c, std::string("set:abc image:") + c);
    }

    // Top-left corner of every letter drawn.
    std::vector<XY> drawn() const
    {
        std::vector<XY> corners;
        for (const kavo::Render_Quad& quad : render->quads)
            corners.emplace_back(quad.vertices[0].x, quad.vertices[0].y);
        return corners;
    }

    Image_Font font{"font", 9, HEIGHT};
};

TEST_F(Font_Test, a_text_is_as_wide_as_its_widest_line)
{
    const struct {
        const char* text;
        int width;
    } cases[] = {{"abc", 30}, {"ab\nc", 22}, {"\n\nabc\n", 30}, {"", 0}, {"c\r\nab\r\r\nd", 22}, {"d\rd", 10}};
    for (const auto& c : cases)
        EXPECT_EQ(c.width, font.get_text_width(c.text)) << c.text;
    EXPECT_EQ(12, font.get_char_width('b'));
    EXPECT_EQ(font.get_text_width("b"), font.get_char_width('b'));
}

TEST_F(Font_Test, a_character_without_letter_or_image_measures_0_and_draws_nothing)
{
    font.define_letter('e', "");
    EXPECT_TRUE(font.is_letter_defined('e'));
    EXPECT_EQ(10, font.get_text_width("xaye"));
    font.draw_text(0, 0, "xaye", 0, Color_Rect());
    EXPECT_EQ((std::vector<XY>{{0, 0}}), drawn());
    EXPECT_FALSE(font.is_letter_defined('x'));
    EXPECT_FALSE(font.is_letter_defined('y'));
    EXPECT_EQ(0, font.get_char_width('\0'));

    font.undefine_letter('a');
    font.undefine_letter('z');
    EXPECT_EQ(0, font.get_text_width("a"));
    font.undefine_all_letters();
    EXPECT_EQ(0, font.get_text_width("bcd"));
}

struct Placement {
    int align;
    std::vector<XY> corners;
};

class Aligned_Text : public Font_Test, public ::testing::WithParamInterface<Placement> {};

// Lines of 30, 10 and 20 pixels: an aligned line is offset by the widest line from it to the end.
TEST_P(Aligned_Text, places_each_line_by_the_rest_of_the_text)
{
    font.draw_text(100, 0, "abc\na\ncb", GetParam().align, Color_Rect());
    EXPECT_EQ(GetParam().corners, drawn());
}

INSTANTIATE_TEST_SUITE_P(Alignments, Aligned_Text,
                         ::testing::Values(Placement{0, {{100, 0}, {110, 0}, {122, 0}, {100, 16}, {100, 32}, {108, 32}}},
                                           Placement{1, {{70, 0}, {80, 0}, {92, 0}, {80, 16}, {80, 32}, {88, 32}}},
                                           Placement{2, {{85, 0}, {95, 0}, {107, 0}, {90, 16}, {90, 32}, {98, 32}}},
                                           Placement{7, {{100, 0}, {110, 0}, {122, 0}, {100, 16}, {100, 32}, {108, 32}}}));

TEST_F(Font_Test, centring_keeps_half_pixels_and_the_point_form_truncates)
{
    font.draw_text(100, 0, "bcd", 2, Color_Rect());
    EXPECT_EQ(87.5f, drawn().front().first);

    render->quads.clear();
    font.draw_text(Point(10.9f, 20.9f), "a", 0, Color_Rect());
    EXPECT_EQ((std::vector<XY>{{10, 20}}), drawn());
}

TEST_F(Font_Test, every_line_break_moves_one_line_height_down)
{
    font.draw_text(0, 0, "a\n\nb\r\nc", 0, Color_Rect());
    EXPECT_EQ((std::vector<XY>{{0, 0}, {0, 32}, {0, 48}}), drawn());
}

TEST_F(Font_Test, letters_are_drawn_at_their_own_size_in_the_given_colours)
{
    const Color_Rect colours(Color(255, 0, 0), Color(0, 255, 0), Color(0, 0, 255), Color(1, 2, 3, 4));
    font.draw_text(5, 6, "b", 0, colours);
    ASSERT_EQ(1u, render->quads.size());
    const kavo::Render_Quad& quad = render->quads[0];
    EXPECT_EQ((std::vector<XY>{{5, 6}, {17, 6}, {17, 22}, {5, 22}}), positions(quad));
    EXPECT_EQ((std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00, 0x04010203, 0xFF0000FF}), colors(quad));
    EXPECT_EQ(kavo::blend_alpha, quad.blend);
    EXPECT_EQ((std::vector<XY>{{10 / 64.0f, 0}, {22 / 64.0f, 0}, {22 / 64.0f, 1}, {10 / 64.0f, 1}}),
              texture_coordinates(quad));
}

TEST_F(Font_Test, defining_a_letter_twice_or_from_a_bad_reference_keeps_the_table)
{
    try {
        font.define_letter('a', "set:abc image:b");
        FAIL() << "defined twice";
    } catch (const kavo::scene_error& e) {
        EXPECT_STREQ("set:abc image:b letter is defined ", e.what());
    }
    EXPECT_EQ(10, font.get_char_width('a'));

    EXPECT_THROW(font.define_letter('q', "set:abc image:q"), kavo::scene_error);
    EXPECT_THROW(font.define_letter('q', "set:xyz image:a"), kavo::resource_error);
    EXPECT_FALSE(font.is_letter_defined('q'));
}

TEST_F(Font_Test, bytes_above_127_are_letters_like_any_other)
{
    const char high = static_cast<char>(0xE9);
    font.define_letter(high, "set:abc image:c");
    EXPECT_EQ(18, font.get_text_width(std::string({high, 'a'}).c_str()));
}

TEST_F(Font_Test, metrics_come_from_the_constructor_and_loading_only_changes_the_state)
{
    EXPECT_EQ(HEIGHT, font.get_height());
    EXPECT_EQ(HEIGHT, font.get_baseline());
    EXPECT_EQ(HEIGHT, font.get_line_spacing());
    EXPECT_EQ(0, font.get_ascent());
    EXPECT_EQ(0, font.get_descent());
    EXPECT_EQ(0, font.get_line_gap());
    EXPECT_EQ("font", font.get_name());

    font.load();
    EXPECT_TRUE(font.is_loaded());
    font.unload();
    EXPECT_FALSE(font.is_loaded());
    EXPECT_EQ(10, font.get_char_width('a'));
    EXPECT_TRUE(render->created.empty());
}

}
}
