/*
 * Tests how Root::restore_config reads the configuration file. Each case writes a KavoConfig
 * document into the fixture's directory, restores it, and compares the frame rate and the render
 * system's option values with the expected ones. Root sets the rate, and Render resets the render
 * options to its defaults before applying its attributes. Sound and Music are accepted. An unknown
 * element or a broken file throws, but what came before it stays applied.
 */
#include <map>
#include <string>

#include <gtest/gtest.h>

#include <kavo/kavoerror.h>
#include <kavo/kavorendersystem.h>

#include "resources_fixture.h"

namespace {

typedef std::map<std::string, std::string> Options;

class Config_File_Test : public kavo_test::Resources_Fixture {
protected:
    // Wraps the body in the XML declaration and the KavoConfig document element, so a case writes
    // only the child elements.
    void restore(const std::string& body)
    {
        write_file("kavo.cfg", "<?xml version=\"1.0\"?>\n<KavoConfig>" + body + "</KavoConfig>\n");
        root->restore_config();
    }

    Options render_options() const
    {
        Options values;
        for (const auto& entry : render->config_options())
            values[entry.first] = entry.second.value;
        return values;
    }
};

// The render options before any Render element is read.
const Options INITIAL = {{"Width", "800"},   {"Height", "600"},          {"FullScreen", "false"},
                         {"Zbuffer", "false"}, {"TextureFilter", "false"}, {"Caption", "{0,0,0,30}"},
                         {"Deactivated", "false"}, {"Hidemouse", "false"}};

Options with(Options options, const Options& changes)
{
    for (const auto& change : changes)
        options[change.first] = change.second;
    return options;
}

// A Render element first turns Zbuffer and TextureFilter on, then applies its own attributes.
const Options RENDER_DEFAULTS = with(INITIAL, {{"Zbuffer", "true"}, {"TextureFilter", "true"}});

struct Config_Case {
    const char* name;
    const char* body;
    int fps;
    Options render;
};

class Config_Cases : public Config_File_Test, public ::testing::WithParamInterface<Config_Case> {};

TEST_P(Config_Cases, ElementsSetTheRateAndTheRenderOptions)
{
    restore(GetParam().body);
    EXPECT_EQ(root->fps(), GetParam().fps);
    EXPECT_EQ(render_options(), GetParam().render);
}

// No Root element leaves the rate at 0, a Root without Fps gives 30, and Fps 60 is reported as 62.
// The second Render case drops everything the first Render set.
INSTANTIATE_TEST_SUITE_P(
    Files, Config_Cases,
    ::testing::Values(
        Config_Case{"document_element_only", "", 0, INITIAL}, Config_Case{"root_without_fps", "<Root/>", 30, INITIAL},
        Config_Case{"root_fps_60", "<Root Fps=\"60\"/>", 62, INITIAL},
        Config_Case{"render_with_only_width", "<Render Width=\"1024\"/>", 0,
                    with(RENDER_DEFAULTS, {{"Width", "1024"}})},
        Config_Case{"second_render_resets_the_first",
                    "<Render Width=\"1024\" Zbuffer=\"false\" Caption=\"{1,2,3,4}\" FullScreen=\"true\"/>"
                    "<Render Height=\"700\"/>",
                    0, with(RENDER_DEFAULTS, {{"Height", "700"}})},
        Config_Case{"sound_and_music_accepted",
                    "<Sound Value=\"0.5\" Enable=\"false\"/><Music Value=\"0.1\"/><Root Fps=\"20\"><Render/></Root>", 20,
                    RENDER_DEFAULTS}),
    [](const ::testing::TestParamInfo<Config_Case>& info) { return std::string(info.param.name); });

TEST_F(Config_File_Test, TheRenderElementAppliesItsFlagsToTheRenderSystem)
{
    restore("<Render TextureFilter=\"false\" Hidemouse=\"true\" Caption=\"{0,0,640,20}\"/>");
    EXPECT_TRUE(render->zbuffer());
    EXPECT_FALSE(render->texture_filter());
    EXPECT_TRUE(render->hide_mouse());
    EXPECT_EQ(render->caption_rect(), kavo::Rect(0, 0, 640, 20));
}

TEST_F(Config_File_Test, AnUnknownElementStopsTheFileAfterWhatCameBefore)
{
    try {
        // The lowercase root is not a known element. The Root before it has already set the rate,
        // while the Render after it is never read.
        restore("<Root Fps=\"10\"/><root/><Render Width=\"1\"/>");
        FAIL() << "no xml_error";
    } catch (const kavo::xml_error& e) {
        EXPECT_STREQ(e.what(), "root is element is not define in kavo config.");
    }
    EXPECT_EQ(root->fps(), 10);
    EXPECT_EQ(render_options(), INITIAL);
}

TEST_F(Config_File_Test, AMissingOrMalformedFileFailsAsTheParserAndProviderSay)
{
    // No file has been written yet, so the provider's error comes first. Then an unclosed document
    // gives the parser's error, and the rate stays 0.
    try {
        root->restore_config();
        FAIL() << "no resource_error";
    } catch (const kavo::resource_error& e) {
        EXPECT_EQ(std::string(e.what()), path("kavo.cfg") + " does not exist");
    }
    write_file("kavo.cfg", "<KavoConfig><Root Fps=\"10\">");
    try {
        root->restore_config();
        FAIL() << "no xml_error";
    } catch (const kavo::xml_error& e) {
        EXPECT_EQ(std::string(e.what()), path("kavo.cfg") + " an error occurred while parsing the xml document ");
    }
    EXPECT_EQ(root->fps(), 0);
}

}
