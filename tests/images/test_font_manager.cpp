/*
 * Tests how ".font" files in the test group become Image_Font objects that Font_Manager files
 * under each font's Name attribute, with letters that point at images in an imageset. Font_Files
 * first writes a "glyphs" imageset. Each test then writes a font file, initialises the group
 * through the fixture and looks the fonts up by name. It checks heights, widths, the order in
 * which resources load, and the quads and textures reaching the fake render system. Bad_Font_File
 * runs malformed contents and expects the group to fail with the given message and to file no
 * font.
 */
#include <string>

#include <kavo/kavoerror.h>
#include <kavo/kavofontmanager.h>
#include <kavo/kavoimagefont.h>
#include <kavo/kavoimageset.h>
#include <kavo/kavoimagesetmanager.h>
#include <kavo/kavoresourcegroupmanager.h>

#include "images/images_fixture.h"

namespace kavo_test {
namespace {

using kavo::Font_Manager;
using kavo::Image_Font;

// Dereferences the singleton without a null check; it is called only from test bodies, after the
// fixture's SetUp has built the root.
kavo::Resource_Group_Manager& groups() { return *kavo::Resource_Group_Manager::singleton(); }

class Font_Files : public Images_Fixture {
protected:
    void SetUp() override
    {
        Images_Fixture::SetUp();
        // Written before each test writes its font, so a single group initialisation files both.
        // Image A spans x 0 to 6 and B spans x 6 to 13, both 8 high, within a 32 x 8 native size.
        write_file("glyphs.imageset",
                   "<Imageset Name=\"glyphs\" Imagefile=\"glyphs.bmp\" NativeHorzRes=\"32\" NativeVertRes=\"8\">"
                   "<Image Name=\"A\" Width=\"6\" Height=\"8\"/>"
                   "<Image Name=\"B\" XPos=\"6\" Width=\"7\" Height=\"8\"/>"
                   "</Imageset>");
    }

    Image_Font* font(const std::string& name)
    {
        // get_font throws resource_error for an unknown name, while the dynamic_cast gives nullptr
        // for a font that is not an Image_Font.
        return dynamic_cast<Image_Font*>(Font_Manager::singleton()->get_font(name));
    }
};

TEST_F(Font_Files, a_pixmap_font_is_filed_under_its_name_with_its_letters)
{
    // The letters are siblings of the Font element, not its children. The width check below shows
    // codepoint 321 answering for 'A' (321 − 256 = 65). The letter without a Codepoint becomes
    // '\0', and the empty Value still defines the space.
    write_file("a.font",
               "<Fonts><Font Name=\"big\" Type=\"Pixmap\" Width=\"7\" Height=\"9\"/>"
               "<Letter Codepoint=\"321\" Value=\"set:glyphs image:A\"/>"
               "<Letter Codepoint=\"66\" Value=\"set:glyphs image:B\"/>"
               "<Letter Codepoint=\"32\" Value=\"\"/>"
               "<Letter Value=\"set:glyphs image:B\"/></Fonts>");
    initialise_group();

    Image_Font* big = font("big");
    ASSERT_NE(nullptr, big);
    // Fonts are filed under their Name attribute, never under the file name.
    EXPECT_THROW(Font_Manager::singleton()->get_font("a"), kavo::resource_error);
    // The height comes from the Height attribute, not from the 8-pixel images.
    EXPECT_EQ(9, big->get_height());
    EXPECT_EQ(6, big->get_char_width('A'));
    // 6 for A, 0 for the space (whose Value is empty) and 7 for B gives 13.
    EXPECT_EQ(13, big->get_text_width("A B"));
    EXPECT_TRUE(big->is_letter_defined(' '));
    EXPECT_TRUE(big->is_letter_defined('\0'));

    big->draw_text(0, 0, "BA", 0, kavo::Color_Rect());
    ASSERT_EQ(2u, render->quads.size());
    // B covers x 0 to 7, so the pen moves by B's width 7 before drawing A. A's quad is 8 high, the
    // image height, not the font height 9.
    EXPECT_EQ((std::vector<XY>{{7, 0}, {13, 0}, {13, 8}, {7, 8}}), positions(render->quads[1]));
}

TEST_F(Font_Files, fonts_load_after_the_imagesets_and_draw_with_their_texture)
{
    // A single Font root element works without a Fonts wrapper.
    write_file("glyphs.font",
               "<Font Name=\"small\" Type=\"Pixmap\" Height=\"8\">"
               "<Letter Codepoint=\"65\" Value=\"set:glyphs image:A\"/></Font>");
    initialise_group();
    // The group holds two resources: the imageset and the font.
    EXPECT_EQ(2, groups().number_resource(GROUP));

    kavo::Imageset* glyphs = kavo::Imageset_Manager::singleton()->get_imageset("glyphs");
    Image_Font* small = font("small");
    groups().start_load_resources(GROUP);
    // Each load_next_resource loads one resource. The font stays unloaded until the imageset is
    // loaded, which shows that imagesets load first.
    while (!glyphs->is_loaded()) {
        EXPECT_FALSE(small->is_loaded());
        ASSERT_TRUE(groups().load_next_resource());
    }
    EXPECT_FALSE(small->is_loaded());
    while (groups().load_next_resource()) {
    }
    EXPECT_TRUE(small->is_loaded());

    small->draw_text(0, 0, "A", 0, kavo::Color_Rect());
    // The font creates no texture of its own; its quads carry the imageset's texture.
    ASSERT_EQ(1u, render->created.size());
    EXPECT_EQ(render->created[0], render->quads.back().texture);

    groups().unload_resource_group(GROUP);
    EXPECT_FALSE(small->is_loaded());
    EXPECT_EQ(1u, render->destroyed.size());
    // Letter widths remain after the unload because the image areas do not depend on the texture.
    EXPECT_EQ(6, small->get_char_width('A'));
}

TEST_F(Font_Files, only_pixmap_fonts_are_built_and_the_last_one_is_filed)
{
    // Each Letter attaches to the Font element before it. "one" is replaced by "two", and the
    // Outline font "three" leaves no resource. Its letter, with a value that names no image,
    // raises no error here.
    write_file("fonts.font",
               "<Fonts>"
               "<Font Name=\"one\" Type=\"Pixmap\" Height=\"4\"/><Letter Codepoint=\"65\" Value=\"set:glyphs image:A\"/>"
               "<Font Name=\"two\" Type=\"Pixmap\" Height=\"5\"/><Letter Codepoint=\"66\" Value=\"set:glyphs image:B\"/>"
               "<Font Name=\"three\" Type=\"Outline\" Height=\"6\"/><Letter Codepoint=\"65\" Value=\"nonsense\"/>"
               "</Fonts>");
    initialise_group();

    EXPECT_EQ(1, Font_Manager::singleton()->number_resource(GROUP));
    EXPECT_THROW(font("one"), kavo::resource_error);
    EXPECT_THROW(font("three"), kavo::resource_error);
    Image_Font* two = font("two");
    EXPECT_EQ(5, two->get_height());
    EXPECT_TRUE(two->is_letter_defined('B'));
    // The 'A' letter that followed "one" did not carry over to "two".
    EXPECT_FALSE(two->is_letter_defined('A'));
}

// name becomes the test-name suffix, contents are wrapped in a Fonts element, and error is the
// exact text the failed initialisation must report.
struct Bad_Font {
    const char* name;
    const char* contents;
    const char* error;
};

class Bad_Font_File : public Font_Files, public ::testing::WithParamInterface<Bad_Font> {};

TEST_P(Bad_Font_File, fails_the_group_and_files_no_font)
{
    write_file("bad.font", std::string("<Fonts>") + GetParam().contents + "</Fonts>");
    EXPECT_EQ(GetParam().error, initialise_error());
    // A failing file leaves the manager with no font in the group, even where a font had been
    // built before the failing letter.
    EXPECT_EQ(0, Font_Manager::singleton()->number_resource(GROUP));
}

// Type is matched case-sensitively. A lowercase "pixmap" fails the whole file rather than a
// letter. A letter with no Pixmap font before it fails on the missing font, and a codepoint
// already defined fails on the second letter's value.
INSTANTIATE_TEST_SUITE_P(
    Files, Bad_Font_File,
    ::testing::Values(
        Bad_Font{"lower_case_type", "<Font Name=\"f\" Type=\"pixmap\"/>",
                 "bad.font images create_resource_impl is file failed. "},
        Bad_Font{"letter_first", "<Letter Codepoint=\"65\"/><Font Name=\"f\" Type=\"Pixmap\"/>",
                 "Attempt to access null object."},
        Bad_Font{"letter_after_other_type", "<Font Name=\"f\" Type=\"Bitmap\"/><Letter Codepoint=\"65\"/>",
                 "Attempt to access null object."},
        // The font built before each failure goes with the handler.
        Bad_Font{"letter_twice",
                 "<Font Name=\"f\" Type=\"Pixmap\"/><Letter Codepoint=\"65\" Value=\"set:glyphs image:A\"/>"
                 "<Letter Codepoint=\"65\" Value=\"set:glyphs image:B\"/>",
                 "set:glyphs image:B letter is defined "},
        Bad_Font{"missing_imageset", "<Font Name=\"f\" Type=\"Pixmap\"/><Letter Codepoint=\"65\" Value=\"set:g image:A\"/>",
                 "g resoucre is not exsit."},
        Bad_Font{"missing_image",
                 "<Font Name=\"f\" Type=\"Pixmap\"/><Letter Codepoint=\"65\" Value=\"set:glyphs image:Z\"/>",
                 "Z image not exisit"},
        Bad_Font{"bad_codepoint", "<Font Name=\"f\" Type=\"Pixmap\"/><Letter Codepoint=\"A\"/>",
                 "failed to convert attribute Codepoint with value A to integer."},
        Bad_Font{"bad_height", "<Font Name=\"f\" Type=\"Pixmap\" Height=\"tall\"/>",
                 "failed to convert attribute Height with value tall to integer."}),
    [](const ::testing::TestParamInfo<Bad_Font>& info) { return std::string(info.param.name); });

}
}
