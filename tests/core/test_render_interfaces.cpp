/*
 * Tests the render system's option table through a test subclass. It covers the eight options it
 * starts with, how the Caption text is parsed into a rectangle, and which texts turn a flag on. It
 * also checks that an unknown name throws and leaves the table alone, and the default state of a
 * quad and an unopened window. Values are stored as text and read back through accessors, so each
 * case sets an option and checks what is derived from it.
 */
#include <string>

#include <gtest/gtest.h>

#include <kavo/kavoerror.h>
#include <kavo/kavorendersystem.h>

#include "support/test_render_system.h"

using kavo::Rect;

TEST(Render_System, OptionTableDefaultsAreStoredButNotApplied)
{
    kavo_test::Test_Render_System render;
    // The table iterates in plain byte order of names (Height before Hidemouse), which this list
    // follows entry for entry.
    const std::pair<const char*, const char*> defaults[] = {
        {"Caption", "{0,0,0,30}"}, {"Deactivated", "false"}, {"FullScreen", "false"}, {"Height", "600"},
        {"Hidemouse", "false"},    {"TextureFilter", "false"}, {"Width", "800"},      {"Zbuffer", "false"}};
    ASSERT_EQ(8u, render.config_options().size());
    auto it = render.config_options().begin();
    for (const auto& d : defaults) {
        EXPECT_EQ(d.first, it->first);
        EXPECT_EQ(d.first, it->second.name);
        EXPECT_EQ(d.second, it->second.value);
        ++it;
    }
    // The stored Caption default does not reach caption_rect until the option is set through
    // set_config_options.
    EXPECT_TRUE(render.caption_rect() == Rect());
    EXPECT_FALSE(render.hide_mouse());
    EXPECT_FALSE(render.deactivated_on_focus_change());
    EXPECT_TRUE(render.get_rect() == Rect(0, 0, 800, 600));
}

TEST(Render_System, CaptionParsing)
{
    struct Case {
        const char* text;
        Rect area;
    };
    // A right edge of 0 reads as 65535, e.g. {10,0,0,20} gives (10, 0, 65535, 20). A missing brace
    // or extra spaces still parse, missing fields stay 0, and text with no numbers gives (0, 0,
    // 65535, 0).
    const Case cases[] = {
        {"{0,0,0,30}", Rect(0, 0, 65535, 30)},  {"{10,0,0,20}", Rect(10, 0, 65535, 20)},
        {"{0,0,640,30}", Rect(0, 0, 640, 30)},  {"{0,0,0,30", Rect(0, 0, 65535, 30)},
        {"{ 1, 2, 3, 4}", Rect(1, 2, 3, 4)},    {"{5,6}", Rect(5, 6, 65535, 0)},
        {"nonsense", Rect(0, 0, 65535, 0)},
    };
    for (const Case& c : cases) {
        kavo_test::Test_Render_System render;
        render.set_config_options("Caption", c.text);
        const Rect r = render.caption_rect();
        EXPECT_TRUE(r == c.area) << c.text << " gave " << r.left << "," << r.top << "," << r.right << ","
                                 << r.bottom;
    }
}

TEST(Render_System, FlagsAreTrueOnlyForExactTrue)
{
    kavo_test::Test_Render_System render;
    // Only the exact lowercase true sets a flag; every other text, the empty one included, is
    // still stored verbatim.
    for (const char* text : {"True", "1", "TRUE", ""}) {
        render.set_config_options("Hidemouse", text);
        render.set_config_options("Zbuffer", text);
        EXPECT_FALSE(render.hide_mouse()) << text;
        EXPECT_FALSE(render.zbuffer()) << text;
        EXPECT_EQ(text, render.config_options()["Hidemouse"].value);
    }
    render.set_config_options("Hidemouse", "true");
    render.set_config_options("Deactivated", "true");
    render.set_config_options("Zbuffer", "true");
    render.set_config_options("TextureFilter", "true");
    EXPECT_TRUE(render.hide_mouse());
    EXPECT_TRUE(render.deactivated_on_focus_change());
    EXPECT_TRUE(render.zbuffer());
    EXPECT_TRUE(render.texture_filter());
}

TEST(Render_System, UnknownNameIsAnErrorAndChangesNothing)
{
    kavo_test::Test_Render_System render;
    try {
        // Names match case-sensitively: width is refused although Width exists.
        render.set_config_options("width", "1024");
        FAIL() << "no error";
    } catch (const kavo::render_error& e) {
        EXPECT_STREQ("set_config_option -- name not exsit", e.what());
    }
    EXPECT_EQ(8u, render.config_options().size());
    EXPECT_EQ("800", render.config_options()["Width"].value);
}

TEST(Render_System, RectFollowsTheOptionsAndReadsUnparsableSizesAsZero)
{
    kavo_test::Test_Render_System render;
    render.set_config_options("Width", "1024");
    EXPECT_TRUE(render.get_rect() == Rect(0, 0, 1024, 600));
    // An unparsable size reads as 0 rather than keeping the earlier value.
    render.set_config_options("Height", "tall");
    EXPECT_TRUE(render.get_rect() == Rect(0, 0, 1024, 0));
}

TEST(Render_Types, DefaultsOfQuadAndWindow)
{
    const kavo::Render_Quad quad;
    EXPECT_EQ(kavo::blend_alpha, quad.blend);
    EXPECT_EQ(nullptr, quad.texture);
    for (const kavo::Render_Vertex& v : quad.vertices) {
        EXPECT_EQ(0xFFFFFFFFu, v.color);
        EXPECT_EQ(0.0f, v.z);
    }
    kavo_test::Test_Render_Window window;
    // A window that was never opened reports itself closed, inactive, hidden and of zero size.
    EXPECT_TRUE(window.closed());
    EXPECT_FALSE(window.active());
    EXPECT_FALSE(window.visible());
    EXPECT_FALSE(window.fullscreen());
    EXPECT_FALSE(window.drag_caption());
    EXPECT_EQ(0.0f, window.size().width);
    EXPECT_EQ(0.0f, window.size().height);
}
