/*
 * Tests an Image_Font drawn on the recording render system. The fixture writes imageset "abc",
 * with images for letters a to d in a 64 x 16 sheet, and maps each letter to its image. drawn()
 * then reads the top-left corner of every quad the font emitted. The tests cover measuring text,
 * aligning lines (0 left, 1 right, 2 centred), a reference layout on pseudo-random text, line and
 * width sums past the int range, non-finite points, colours and blend, errors when defining
 * letters, and the font's metrics.
 */
#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <kavo/kavoerror.h>
#include <kavo/kavoimage.h>
#include <kavo/kavoimagefont.h>
#include <kavo/kavoimageset.h>
#include <kavo/kavoimagesetmanager.h>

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
        // The group must be initialised before define_letter can find the images of "abc".
        initialise_group();
        for (char c : std::string("abcd"))
            font.define_letter(c, std::string("set:abc image:") + c);
    }

    // Top-left corner of every letter drawn.
    std::vector<XY> drawn() const
    {
        std::vector<XY> corners;
        // Only vertex 0 of each quad, the letter's top-left corner, in drawing order.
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
    // A letter defined with an empty reference counts as defined but measures 0 and draws nothing.
    // Unknown characters do the same, so "xaye" measures only a's 10.
    font.define_letter('e', "");
    EXPECT_TRUE(font.is_letter_defined('e'));
    EXPECT_EQ(10, font.get_text_width("xaye"));
    font.draw_text(0, 0, "xaye", 0, Color_Rect());
    EXPECT_EQ((std::vector<XY>{{0, 0}}), drawn());
    EXPECT_FALSE(font.is_letter_defined('x'));
    EXPECT_FALSE(font.is_letter_defined('y'));
    EXPECT_EQ(0, font.get_char_width('\0'));

    font.undefine_letter('a');
    // Undefining a letter that was never defined ('z') is accepted without error.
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

// The layout by its definition, measuring the rest of the text at every line: where each letter of
// the text drawn at (x, 0) must land.
std::vector<XY> reference_layout(const Image_Font& font, int x, const std::string& text, int align)
{
    // A line's start is x minus the width of the text from that line on, which is the widest of
    // the remaining lines; any align other than 1 is centred.
    auto line_start = [&](size_t from) {
        const float width = float(font.get_text_width(text.c_str() + from));
        return align == 1 ? float(x) - width : float(x) - width / 2;
    };
    std::vector<XY> corners;
    float cx = line_start(0);
    float top = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            top += HEIGHT;
            cx = line_start(i + 1);
        } else if (font.is_letter_defined(text[i])) {
            corners.emplace_back(cx, top);
            // The '\r' letter uses image "cr".
            const std::string image = text[i] == '\r' ? "cr" : std::string(1, text[i]);
            cx += kavo::Imageset_Manager::singleton()->get_imageset("abc")->get_image(image).get_width();
        }
    }
    return corners;
}

// Leading '\r's count in a line measured from its start but not after a line break; lines of '\r'
// alone and empty lines count for nothing below the first; a width of 0.3 rounds in float sums.
TEST_F(Font_Test, aligned_lines_start_where_the_rest_of_the_text_puts_them_on_any_text)
{
    kavo::Imageset* letters = kavo::Imageset_Manager::singleton()->get_imageset("abc");
    // e is 0.3 pixels wide and '\r' becomes a letter 5 pixels wide, so both carriage returns and
    // fractional widths go through the layout.
    letters->define_image("e", kavo::Rect(0, 0, 0.3f, 16));
    letters->define_image("cr", kavo::Rect(30, 0, 35, 16));
    font.define_letter('e', "set:abc image:e");
    font.define_letter('\r', "set:abc image:cr");
    std::string varied;
    const char alphabet[] = "abcdee\r\r\n\n\n x";
    // A fixed seed and a linear congruential step give the same 4000-character text on every run.
    // Bits 16 and up pick the character, and sizeof - 1 leaves out the terminating null.
    uint32_t seed = 7;
    for (int i = 0; i < 4000; ++i) {
        seed = seed * 1103515245u + 12345u;
        varied += alphabet[(seed >> 16) % (sizeof alphabet - 1)];
    }
    const std::string texts[] = {varied, "", "\n", "\n\n", "\r\nab\r", "ab\n\r\r\n\rd\r", "\r\r\n\r",
                                 "eee\ne\r\n\reeee\nx"};
    for (const std::string& text : texts)
        for (int align : {1, 2}) {
            render->quads.clear();
            font.draw_text(100, 0, text.c_str(), align, Color_Rect());
            EXPECT_EQ(reference_layout(font, 100, text, align), drawn())
                << "text " << &text - texts << ", align " << align;
        }
}

struct Advance_Case {
    const char* name;
    int height;
    int y;
    std::vector<float> tops;
};

class Line_Advance : public Font_Test, public ::testing::WithParamInterface<Advance_Case> {};

// The lines of "a\na\n\na" go on past the int range instead of wrapping round.
TEST_P(Line_Advance, moves_each_line_down_by_the_height_past_the_int_range)
{
    const Advance_Case& c = GetParam();
    Image_Font tall("tall", 9, c.height);
    tall.define_letter('a', "set:abc image:a");
    // Tops are y, y + h and y + 3h, since the empty line still advances. With h = INT_MAX, 3 *
    // INT_MAX rounds to 6442450944 as a float. With y = INT_MAX - 20, every top rounds to 2^31 in
    // float.
    tall.draw_text(0, c.y, "a\na\n\na", 0, Color_Rect());
    std::vector<float> tops;
    for (const kavo::Render_Quad& quad : render->quads)
        tops.push_back(quad.vertices[0].y);
    EXPECT_EQ(c.tops, tops);
}

INSTANTIATE_TEST_SUITE_P(
    Heights, Line_Advance,
    ::testing::Values(Advance_Case{"ordinary", 16, 5, {5, 21, 53}},
                      Advance_Case{"tallest_font", INT_MAX, 0, {0, 2147483648.0f, 6442450944.0f}},
                      Advance_Case{"most_negative_height", INT_MIN, -1, {-1, -2147483648.0f, -6442450944.0f}},
                      Advance_Case{"started_near_int_max", 16, INT_MAX - 20,
                                   {2147483648.0f, 2147483648.0f, 2147483648.0f}}),
    [](const ::testing::TestParamInfo<Advance_Case>& info) { return std::string(info.param.name); });

struct Wide_Case {
    const char* name;
    const char* text;
    int width;
};

class Wide_Text : public Font_Test, public ::testing::WithParamInterface<Wide_Case> {};

// w is 2,000,000,000 pixels wide, so two of them pass the int range.
TEST_P(Wide_Text, measures_past_the_int_range_as_int_max_and_aligns_by_it)
{
    const Wide_Case& c = GetParam();
    // 2e9 is exact in float, where steps near it are 128 wide. So "wa" measures 2,000,000,000, a's
    // 10 being lost, and two w's clamp to INT_MAX.
    kavo::Imageset_Manager::singleton()->get_imageset("abc")->define_image("w", kavo::Rect(0, 0, 2e9f, 16));
    font.define_letter('w', "set:abc image:w");
    EXPECT_EQ(c.width, font.get_text_width(c.text));
    // Right-aligned at 0, the first line starts the width left of 0.
    font.draw_text(0, 0, c.text, 1, Color_Rect());
    ASSERT_FALSE(render->quads.empty());
    EXPECT_EQ(-float(c.width), drawn().front().first);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, Wide_Text,
    ::testing::Values(Wide_Case{"one_wide_letter", "wa", 2000000000}, Wide_Case{"two_wide_letters", "ww", INT_MAX},
                      Wide_Case{"wide_line_below", "a\nww\nb", INT_MAX},
                      Wide_Case{"wide_line_after_breaks", "a\r\n\n\rwbw", INT_MAX}),
    [](const ::testing::TestParamInfo<Wide_Case>& info) { return std::string(info.param.name); });

TEST_F(Font_Test, a_point_not_finite_draws_nothing_and_one_past_the_int_range_is_held_at_its_ends)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Any NaN or infinite coordinate skips the whole draw.
    for (const Point& p : {Point(nan, 0), Point(0, nan), Point(inf, 0), Point(0, -inf)})
        font.draw_text(p, "a", 0, Color_Rect());
    EXPECT_TRUE(render->quads.empty());
    // Finite but out-of-range coordinates are clamped to the int range and then land as floats,
    // INT_MAX showing as 2^31.
    font.draw_text(Point(1e10f, -1e10f), "a", 0, Color_Rect());
    EXPECT_EQ((std::vector<XY>{{2147483648.0f, -2147483648.0f}}), drawn());
}

TEST_F(Font_Test, centring_keeps_half_pixels_and_the_point_form_truncates)
{
    // "bcd" is 12 + 8 + 5 = 25 wide, so centring at 100 starts at 87.5.
    font.draw_text(100, 0, "bcd", 2, Color_Rect());
    EXPECT_EQ(87.5f, drawn().front().first);

    render->quads.clear();
    // The Point overload truncates 10.9 and 20.9 to 10 and 20.
    font.draw_text(Point(10.9f, 20.9f), "a", 0, Color_Rect());
    EXPECT_EQ((std::vector<XY>{{10, 20}}), drawn());
}

TEST_F(Font_Test, every_line_break_moves_one_line_height_down)
{
    // The empty line puts b at 32, and the '\r' before the last break adds no extra line, so c is
    // at 48.
    font.draw_text(0, 0, "a\n\nb\r\nc", 0, Color_Rect());
    EXPECT_EQ((std::vector<XY>{{0, 0}, {0, 32}, {0, 48}}), drawn());
}

TEST_F(Font_Test, letters_are_drawn_at_their_own_size_in_the_given_colours)
{
    // Colours left without an alpha come out as 0xFF. As with the sprite, the third colour lands
    // on the bottom-left vertex and the fourth on the bottom-right.
    const Color_Rect colours(Color(255, 0, 0), Color(0, 255, 0), Color(0, 0, 255), Color(1, 2, 3, 4));
    font.draw_text(5, 6, "b", 0, colours);
    ASSERT_EQ(1u, render->quads.size());
    const kavo::Render_Quad& quad = render->quads[0];
    EXPECT_EQ((std::vector<XY>{{5, 6}, {17, 6}, {17, 22}, {5, 22}}), positions(quad));
    EXPECT_EQ((std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00, 0x04010203, 0xFF0000FF}), colors(quad));
    EXPECT_EQ(kavo::blend_alpha, quad.blend);
    // Image b spans x 10 to 22 of the 64-wide sheet and its full 16-pixel height, hence u from
    // 10/64 to 22/64 and v from 0 to 1.
    EXPECT_EQ((std::vector<XY>{{10 / 64.0f, 0}, {22 / 64.0f, 0}, {22 / 64.0f, 1}, {10 / 64.0f, 1}}),
              texture_coordinates(quad));
}

TEST_F(Font_Test, defining_a_letter_twice_or_from_a_bad_reference_keeps_the_table)
{
    // Redefining a already-defined letter throws a scene_error, and the table still gives a's 10.
    try {
        font.define_letter('a', "set:abc image:b");
        FAIL() << "defined twice";
    } catch (const kavo::scene_error& e) {
        EXPECT_STREQ("set:abc image:b letter is defined ", e.what());
    }
    EXPECT_EQ(10, font.get_char_width('a'));

    // A missing image in a known set throws scene_error and an unknown set throws resource_error,
    // and neither defines q.
    EXPECT_THROW(font.define_letter('q', "set:abc image:q"), kavo::scene_error);
    EXPECT_THROW(font.define_letter('q', "set:xyz image:a"), kavo::resource_error);
    EXPECT_FALSE(font.is_letter_defined('q'));
}

TEST_F(Font_Test, bytes_above_127_are_letters_like_any_other)
{
    // The byte 0xE9 is mapped like any ASCII letter: 8 for its c image plus 10 for a gives 18.
    const char high = static_cast<char>(0xE9);
    font.define_letter(high, "set:abc image:c");
    EXPECT_EQ(18, font.get_text_width(std::string({high, 'a'}).c_str()));
}

TEST_F(Font_Test, metrics_come_from_the_constructor_and_loading_only_changes_the_state)
{
    // Height, baseline and line spacing all equal the HEIGHT passed to the constructor, and
    // ascent, descent and line gap are 0.
    EXPECT_EQ(HEIGHT, font.get_height());
    EXPECT_EQ(HEIGHT, font.get_baseline());
    EXPECT_EQ(HEIGHT, font.get_line_spacing());
    EXPECT_EQ(0, font.get_ascent());
    EXPECT_EQ(0, font.get_descent());
    EXPECT_EQ(0, font.get_line_gap());
    EXPECT_EQ("font", font.get_name());

    // load and unload only switch the loaded state. The letters keep their widths and no texture
    // is created.
    font.load();
    EXPECT_TRUE(font.is_loaded());
    font.unload();
    EXPECT_FALSE(font.is_loaded());
    EXPECT_EQ(10, font.get_char_width('a'));
    EXPECT_TRUE(render->created.empty());
}

}
}
