/*
 * Tests how ".imageset" files in the group become Imagesets that Imageset_Manager files under each
 * Name attribute, and how malformed files fail the group. It also tests string_to_image, which
 * resolves "set:<name> image:<name>" text to an Image. That covers surrounding white space, the
 * 127-character cut of each name, and the error text when a set or image is missing.
 * Image_References writes two imagesets and initialises the group before each reference test.
 */
#include <string>

#include <kavo/kavoerror.h>
#include <kavo/kavoimageset.h>
#include <kavo/kavoimagesetmanager.h>
#include <kavo/kavoresourcegroupmanager.h>

#include "images/images_fixture.h"

namespace kavo_test {
namespace {

using kavo::Imageset;
using kavo::Imageset_Manager;

Imageset_Manager& manager() { return *Imageset_Manager::singleton(); }

using Imageset_Files = Images_Fixture;

TEST_F(Imageset_Files, a_file_becomes_an_imageset_filed_under_its_own_name)
{
    // White space, unknown elements and text are ignored. The "line" image has no Width, so its
    // width is 0.
    write_file("sprites.imageset",
               "<Imageset Name=\"ui\" Imagefile=\"ui.bmp\" NativeHorzRes=\"512\" NativeVertRes=\"256\">"
               "  <Image Name=\"button\" XPos=\"10\" YPos=\"20\" Width=\"30\" Height=\"40\"/>"
               "  <Image Name=\"line\" XPos=\"5\" YPos=\"6\" Height=\"7\"/>"
               "  <Other Name=\"ignored\"/>text"
               "</Imageset>");
    initialise_group();

    Imageset* ui = manager().get_imageset("ui");
    EXPECT_EQ(3u, ui->get_image_count());
    // full_image spans the NativeHorzRes by NativeVertRes size.
    EXPECT_EQ((Edges{0, 0, 512, 256}), edges(ui->get_image("full_image").get_area()));
    EXPECT_EQ((Edges{10, 20, 40, 60}), edges(ui->get_image("button").get_area()));
    EXPECT_EQ((Edges{5, 6, 5, 13}), edges(ui->get_image("line").get_area()));
    EXPECT_THROW(manager().get_imageset("sprites"), kavo::resource_error);

    // Loading the group creates one texture from the Imagefile attribute, in the group of the
    // file.
    kavo::Resource_Group_Manager::singleton()->load_resource_group(GROUP);
    ASSERT_EQ(1u, render->created.size());
    EXPECT_EQ("ui.bmp", render->created[0]->file);
    EXPECT_EQ(GROUP, render->created[0]->group);
    EXPECT_TRUE(ui->is_loaded());
}

TEST_F(Imageset_Files, images_need_not_nest_and_a_later_imageset_element_replaces_the_earlier)
{
    // Image elements attach to the most recent Imageset element, nested or not. A later Imageset
    // element replaces the earlier one, so only "second" is filed, without "a".
    write_file("two.imageset",
               "<Sets>"
               "  <Imageset Name=\"first\" NativeHorzRes=\"8\" NativeVertRes=\"8\"/>"
               "  <Image Name=\"a\" Width=\"1\" Height=\"1\"/>"
               "  <Imageset Name=\"second\" NativeHorzRes=\"16\" NativeVertRes=\"16\"/>"
               "  <Image Name=\"b\" Width=\"2\" Height=\"2\"/>"
               "</Sets>");
    initialise_group();

    EXPECT_EQ(1, manager().number_resource(GROUP));
    EXPECT_THROW(manager().get_imageset("first"), kavo::resource_error);
    Imageset* second = manager().get_imageset("second");
    EXPECT_TRUE(second->is_image_defined("b"));
    EXPECT_FALSE(second->is_image_defined("a"));
}

struct Bad_File {
    const char* name;
    const char* contents;
    const char* error;
};

class Bad_Imageset_File : public Imageset_Files, public ::testing::WithParamInterface<Bad_File> {};

TEST_P(Bad_Imageset_File, fails_the_group_and_files_nothing)
{
    // Unlike the font tests, the contents are written with no wrapper.
    write_file("bad.imageset", GetParam().contents);
    EXPECT_EQ(GetParam().error, initialise_error());
    EXPECT_EQ(0, manager().number_resource(GROUP));
}

// image_first has no imageset to add to, and full_image clashes with the image built at
// construction. other_elements has no Imageset element, so the whole file fails.
INSTANTIATE_TEST_SUITE_P(
    Files, Bad_Imageset_File,
    ::testing::Values(
        Bad_File{"image_first", "<Image Name=\"a\"/>", "Attempt to access null object."},
        Bad_File{"image_twice",
                 "<Imageset Name=\"s\"><Image Name=\"a\"/><Image Name=\"a\"/></Imageset>",
                 "a Imageset::define_image  image is defined "},
        Bad_File{"full_image", "<Imageset Name=\"s\"><Image Name=\"full_image\"/></Imageset>",
                 "full_image Imageset::define_image  image is defined "},
        Bad_File{"not_a_number", "<Imageset Name=\"s\" NativeHorzRes=\"wide\"/>",
                 "failed to convert attribute NativeHorzRes with value wide to integer."},
        // The imageset built before the failure goes with the handler.
        Bad_File{"bad_position", "<Imageset Name=\"s\"><Image Name=\"a\" XPos=\"x\"/></Imageset>",
                 "failed to convert attribute XPos with value x to integer."},
        Bad_File{"other_elements", "<Images><Picture Name=\"a\"/></Images>",
                 "bad.imageset images create_resource_impl is file failed. "}),
    [](const ::testing::TestParamInfo<Bad_File>& info) { return std::string(info.param.name); });

class Image_References : public Imageset_Files {
protected:
    void SetUp() override
    {
        Imageset_Files::SetUp();
        write_file("ui.imageset",
                   "<Imageset Name=\"ui\" NativeHorzRes=\"64\" NativeVertRes=\"64\">"
                   "  <Image Name=\"arrow\" Width=\"8\" Height=\"8\"/>"
                   "  <Image Name=\"" + LONG_IMAGE + "\" Width=\"4\" Height=\"4\"/>"
                   "</Imageset>");
        write_file("long.imageset",
                   "<Imageset Name=\"" + LONG_SET + "\"><Image Name=\"x\" Width=\"1\" Height=\"1\"/>"
                   "<Image Width=\"2\" Height=\"2\"/></Imageset>");
        initialise_group();
    }

    // The scan reads at most 127 characters a name.
    const std::string LONG_IMAGE = std::string(127, 'i');
    const std::string LONG_SET = std::string(127, 's');
};

TEST_F(Image_References, resolve_whatever_white_space_surrounds_the_names)
{
    kavo::Image* arrow = &manager().get_imageset("ui")->get_image("arrow");
    // Leading white space, white space after "set:" and between the fields, and words after the
    // image name do not affect the result.
    for (const char* reference : {"set:ui image:arrow", "  \tset: ui \n image:  arrow and more words",
                                  "set:ui image:arrow\n"})
        EXPECT_EQ(arrow, manager().string_to_image(reference)) << reference;
    // Empty text gives nullptr rather than throwing, while text of one blank throws (see
    // blank_only).
    EXPECT_EQ(nullptr, manager().string_to_image(""));

    // Only the first 127 characters of a longer image name are read.
    EXPECT_EQ(&manager().get_imageset("ui")->get_image(LONG_IMAGE),
              manager().string_to_image("set:ui image:" + LONG_IMAGE + "ignored"));
    // An image name the text does not supply is empty, and the file defined an image of that name;
    // after a set name cut at 127 characters the rest no longer matches " image:".
    kavo::Image* unnamed = &manager().get_imageset(LONG_SET)->get_image("");
    EXPECT_EQ(unnamed, manager().string_to_image("set:" + LONG_SET));
    EXPECT_EQ(unnamed, manager().string_to_image("set:" + LONG_SET + "sss image:x"));
}

struct Failing_Reference {
    const char* name;
    std::string reference;
    std::string error;
};

class Failing_References : public Image_References, public ::testing::WithParamInterface<Failing_Reference> {};

TEST_P(Failing_References, fail_at_the_imageset_or_the_image)
{
    try {
        manager().string_to_image(GetParam().reference);
        FAIL() << "resolved";
    } catch (const kavo::base_error& e) {
        EXPECT_EQ(GetParam().error, e.what());
    }
}

// "set:" is matched case-sensitively: a capital S leaves the set name empty. Without a blank
// before "image:", the set name runs on to the end. A 128-character set name is looked up cut to
// 127.
INSTANTIATE_TEST_SUITE_P(
    References, Failing_References,
    ::testing::Values(
        Failing_Reference{"missing_set", "set:menu image:arrow", "menu resoucre is not exsit."},
        Failing_Reference{"missing_image", "set:ui image:cross", "cross image not exisit"},
        Failing_Reference{"no_image_field", "set:ui", " image not exisit"},
        Failing_Reference{"no_blank_before_image", "set:uiimage:arrow", "uiimage:arrow resoucre is not exsit."},
        Failing_Reference{"capital_set", "Set:ui image:arrow", " resoucre is not exsit."},
        Failing_Reference{"blank_only", " ", " resoucre is not exsit."},
        Failing_Reference{"long_set", "set:" + std::string(128, 'q') + " image:x",
                          std::string(127, 'q') + " resoucre is not exsit."}),
    [](const ::testing::TestParamInfo<Failing_Reference>& info) { return std::string(info.param.name); });

}
}
