/*
 * Tests Imageset on its own, without files. It covers how images are defined and looked up, the
 * single quad Image::draw hands to the fake render system, how texture coordinates follow the
 * native size, and who gives the texture back on load, unload and destruction. Imageset_Test
 * builds a 128 x 64 "sheet" with a 32 x 32 "tile" before each test. It destroys the sheet before
 * the base fixture tears down, so any texture is returned while the render system still exists.
 */
#include <functional>
#include <memory>
#include <type_traits>

#include <kavo/kavoerror.h>
#include <kavo/kavoimageset.h>

#include "images/images_fixture.h"

namespace kavo_test {
namespace {

using kavo::Color;
using kavo::Color_Rect;
using kavo::Image;
using kavo::Imageset;
using kavo::Point;
using kavo::Rect;
using kavo::Size;

static_assert(!std::is_copy_constructible<Imageset>::value && !std::is_copy_assignable<Imageset>::value,
              "a copy would give back the texture its original still draws with");

const uint32_t WHITE = 0xFFFFFFFF;

class Imageset_Test : public Images_Fixture {
protected:
    void SetUp() override
    {
        Images_Fixture::SetUp();
        // Rect takes left, top, right and bottom, so the tile runs from x 32 to 64 and y 16 to 48.
        imageset.reset(new Imageset("sheet", "sheet.png", "images", Size(128, 64)));
        imageset->define_image("tile", Rect(32, 16, 64, 48));
    }

    void TearDown() override
    {
        // Resetting first runs the imageset's destructor, which returns its texture, before the
        // base TearDown.
        imageset.reset();
        Images_Fixture::TearDown();
    }

    const kavo::Render_Quad& only_quad() const
    {
        // Fails the test unless exactly one quad was drawn, then returns that quad.
        EXPECT_EQ(1u, render->quads.size());
        return render->quads.back();
    }

    std::unique_ptr<Imageset> imageset;
};

TEST_F(Imageset_Test, a_new_imageset_holds_only_full_image_which_cannot_be_defined_again)
{
    Imageset fresh("fresh", "fresh.png", "images", Size(256, 128));
    ASSERT_EQ(1u, fresh.get_image_count());
    // Construction defines "full_image" over the whole native size.
    EXPECT_EQ((Edges{0, 0, 256, 128}), edges(fresh.get_image("full_image").get_area()));
    EXPECT_EQ("fresh", fresh.get_image("full_image").imageset_name());
    EXPECT_FALSE(fresh.is_loaded());

    try {
        // Redefining a name throws scene_error and keeps the existing area.
        fresh.define_image("full_image", Rect(1, 1, 2, 2));
        FAIL() << "defined twice";
    } catch (const kavo::scene_error& e) {
        EXPECT_STREQ("full_image Imageset::define_image  image is defined ", e.what());
    }
    EXPECT_EQ(1u, fresh.get_image_count());
    EXPECT_EQ((Edges{0, 0, 256, 128}), edges(fresh.get_image("full_image").get_area()));
}

TEST_F(Imageset_Test, looking_up_a_missing_image_throws_and_undefining_one_is_silent)
{
    try {
        imageset->get_image_width("ghost");
        FAIL() << "no such image";
    } catch (const kavo::scene_error& e) {
        EXPECT_STREQ("ghost image not exisit", e.what());
    }
    // Removing an unknown name is a no-op: the count stays at 2, for full_image and tile.
    imageset->undefine_image("ghost");
    EXPECT_EQ(2u, imageset->get_image_count());
}

// draw holds the call form under test, and positions and uvs hold the expected corners, clockwise
// from the top left.
struct Draw_Case {
    const char* name;
    std::function<void(const Image&)> draw;
    std::vector<XY> positions;
    std::vector<XY> uvs;
    kavo::Render_Blend blend;
};

class Image_Draw : public Imageset_Test, public ::testing::WithParamInterface<Draw_Case> {};

// The tile is (32, 16, 64, 48) in a native size of 128 x 64.
TEST_P(Image_Draw, hands_one_quad_over_the_native_size_to_the_render_system)
{
    const Draw_Case& c = GetParam();
    c.draw(imageset->get_image("tile"));

    const kavo::Render_Quad& quad = only_quad();
    EXPECT_EQ(c.positions, positions(quad));
    EXPECT_EQ(c.uvs, texture_coordinates(quad));
    EXPECT_EQ(c.blend, quad.blend);
    for (const kavo::Render_Vertex& vertex : quad.vertices)
        EXPECT_EQ(0.0f, vertex.z);
    // No texture yet: the fixture's imageset is never loaded.
    EXPECT_EQ(nullptr, quad.texture);
}

// Each coordinate is an edge divided by the native size: 32/128 = 0.25 and 64/128 = 0.5 across,
// 16/64 = 0.25 and 48/64 = 0.75 down.
const std::vector<XY> TILE_UVS = {{0.25f, 0.25f}, {0.5f, 0.25f}, {0.5f, 0.75f}, {0.25f, 0.75f}};

// Forms without a size draw the image at its own 32 x 32. In "source", the source offset and size
// are relative to the tile: u = (32 + 16)/128 = 0.375 and (32 + 48)/128 = 0.625; v = (16 + 8)/64 =
// 0.375 and (16 + 24)/64 = 0.625.
INSTANTIATE_TEST_SUITE_P(
    Forms, Image_Draw,
    ::testing::Values(
        Draw_Case{"default", [](const Image& i) { i.draw(Point(10, 20)); },
                  {{10, 20}, {42, 20}, {42, 52}, {10, 52}}, TILE_UVS, kavo::blend_alpha},
        Draw_Case{"scaled", [](const Image& i) { i.draw(Point(10, 20), Size(64, 64)); },
                  {{10, 20}, {74, 20}, {74, 84}, {10, 84}}, TILE_UVS, kavo::blend_alpha},
        Draw_Case{"scaled_blend",
                  [](const Image& i) { i.draw(Point(0, 0), Size(16, 8), Color_Rect(), kavo::blend_additive); },
                  {{0, 0}, {16, 0}, {16, 8}, {0, 8}}, TILE_UVS, kavo::blend_additive},
        Draw_Case{"colour_blend",
                  [](const Image& i) { i.draw(Point(1, 2), Color_Rect(), kavo::blend_alpha_color_add); },
                  {{1, 2}, {33, 2}, {33, 34}, {1, 34}}, TILE_UVS, kavo::blend_alpha_color_add},
        // The source reaches past the tile's right edge: it is not clipped.
        Draw_Case{"source", [](const Image& i) { i.draw(Point(5, 5), Size(10, 10), Point(16, 8), Size(32, 16)); },
                  {{5, 5}, {15, 5}, {15, 15}, {5, 15}},
                  {{0.375f, 0.375f}, {0.625f, 0.375f}, {0.625f, 0.625f}, {0.375f, 0.625f}}, kavo::blend_alpha}),
    [](const ::testing::TestParamInfo<Draw_Case>& info) { return std::string(info.param.name); });

TEST_F(Imageset_Test, corner_colours_reach_the_vertices_clockwise_from_top_left)
{
    const Color top_left(255, 0, 0, 255), top_right(0, 255, 0, 128), bottom_left(0, 0, 255, 64),
        bottom_right(10, 20, 30, 40);
    imageset->get_image("tile").draw(Point(0, 0), Color_Rect(top_left, top_right, bottom_left, bottom_right));
    // Vertices run top left, top right, bottom right, bottom left, so bottom_right comes third.
    // Colours pack alpha first: (10, 20, 30, 40) becomes 0x280A141E.
    EXPECT_EQ((std::vector<uint32_t>{0xFFFF0000, 0x8000FF00, 0x280A141E, 0x400000FF}), colors(only_quad()));

    render->quads.clear();
    imageset->get_image("tile").draw(Point(0, 0));
    // The default Color_Rect is opaque white at every corner.
    EXPECT_EQ((std::vector<uint32_t>{WHITE, WHITE, WHITE, WHITE}), colors(only_quad()));
}

TEST_F(Imageset_Test, the_corner_form_passes_its_points_unchanged)
{
    const Point corners[4] = {Point(1, 2), Point(9, 3), Point(8, 7), Point(0, 6)};
    const Point uvs[4] = {Point(0.1f, 0.2f), Point(0.9f, 0.2f), Point(0.9f, 0.8f), Point(0.1f, 0.8f)};
    // A Color_Rect built from one Color fills all four corners. Color's fourth argument is alpha,
    // which is why the third vertex reads 0x04010203.
    imageset->get_image("tile").draw(corners, uvs, Color_Rect(Color(1, 2, 3, 4)), kavo::blend_additive_color_add);

    const kavo::Render_Quad& quad = only_quad();
    EXPECT_EQ((std::vector<XY>{{1, 2}, {9, 3}, {8, 7}, {0, 6}}), positions(quad));
    EXPECT_EQ((std::vector<XY>{{0.1f, 0.2f}, {0.9f, 0.2f}, {0.9f, 0.8f}, {0.1f, 0.8f}}), texture_coordinates(quad));
    EXPECT_EQ(0x04010203u, quad.vertices[2].color);
    EXPECT_EQ(kavo::blend_additive_color_add, quad.blend);
}

TEST_F(Imageset_Test, a_new_native_size_and_a_redefined_image_change_the_next_draw)
{
    Image* tile = &imageset->get_image("tile");
    // The tile pointer taken above stays usable. Its area is unchanged, but its next draw divides
    // by 256 x 128, so 32/256 gives 0.125.
    imageset->set_native_size(Size(256, 128));
    tile->draw(Point(0, 0));
    EXPECT_EQ((std::vector<XY>{{0.125f, 0.125f}, {0.25f, 0.125f}, {0.25f, 0.375f}, {0.125f, 0.375f}}),
              texture_coordinates(render->quads.back()));
    EXPECT_EQ((Edges{32, 16, 64, 48}), edges(tile->get_area()));

    imageset->undefine_image("tile");
    EXPECT_FALSE(imageset->is_image_defined("tile"));
    // The point-and-size form puts the image at x 128 to 192 and y 64 to 96. Over 256 x 128 that
    // gives u 0.5 to 0.75 and v 0.5 to 0.75.
    imageset->define_image("tile", Point(128, 64), Size(64, 32));
    imageset->get_image("tile").draw(Point(0, 0));
    EXPECT_EQ((std::vector<XY>{{0, 0}, {64, 0}, {64, 32}, {0, 32}}), positions(render->quads.back()));
    EXPECT_EQ((std::vector<XY>{{0.5f, 0.5f}, {0.75f, 0.5f}, {0.75f, 0.75f}, {0.5f, 0.75f}}),
              texture_coordinates(render->quads.back()));

    // Undefining all images removes full_image as well, leaving zero.
    imageset->undefine_all_images();
    EXPECT_EQ(0u, imageset->get_image_count());
}

TEST_F(Imageset_Test, load_takes_one_texture_that_draws_carry_and_unload_gives_it_back_once)
{
    imageset->load();
    // A second load creates no second texture.
    imageset->load();
    ASSERT_EQ(1u, render->created.size());
    EXPECT_EQ("sheet.png", render->created[0]->file);
    EXPECT_EQ("images", render->created[0]->group);
    EXPECT_TRUE(imageset->is_loaded());
    EXPECT_EQ(render->created[0], imageset->get_texture());

    imageset->get_image("tile").draw(Point(0, 0));
    EXPECT_EQ(render->created[0], render->quads.back().texture);
    // Texture coordinates follow the native size, not the texture's own (64 x 32).
    EXPECT_EQ(TILE_UVS, texture_coordinates(render->quads.back()));

    kavo::Render_Texture* texture = imageset->get_texture();
    imageset->unload();
    // A second unload destroys nothing more, and draws after the unload carry a null texture.
    imageset->unload();
    EXPECT_EQ((std::vector<kavo::Render_Texture*>{texture}), render->destroyed);
    EXPECT_FALSE(imageset->is_loaded());
    EXPECT_EQ(nullptr, imageset->get_texture());
    imageset->get_image("tile").draw(Point(0, 0));
    EXPECT_EQ(nullptr, render->quads.back().texture);

    imageset.reset();
    // Destroying an unloaded imageset gives back nothing further.
    EXPECT_EQ(1u, render->destroyed.size());
}

TEST_F(Imageset_Test, an_imageset_made_from_a_texture_counts_as_loaded_and_gives_it_back)
{
    // The Fake_Texture has an empty file and group. The imageset takes its native size from the
    // texture's 512 x 256 and defines no full_image.
    Fake_Texture texture("", "", Size(512, 256));
    auto* from_texture = new Imageset("made", &texture);
    EXPECT_TRUE(from_texture->is_loaded());
    EXPECT_EQ(0u, from_texture->get_image_count());
    EXPECT_EQ(512.0f, from_texture->get_native_size().width);
    EXPECT_EQ(256.0f, from_texture->get_native_size().height);

    // load on an imageset built from a texture creates nothing.
    from_texture->load();
    EXPECT_TRUE(render->created.empty());
    from_texture->define_image("half", Rect(0, 0, 256, 256));
    from_texture->get_image("half").draw(Point(0, 0));
    EXPECT_EQ(&texture, render->quads.back().texture);
    // 256/512 gives the right edge's u of 0.5.
    EXPECT_EQ(0.5f, render->quads.back().vertices[1].u);

    delete from_texture;
    // The imageset gives back the texture it was handed, once, when deleted.
    EXPECT_EQ((std::vector<kavo::Render_Texture*>{&texture}), render->destroyed);
}

// No expectations: the test passes if neither teardown order crashes or throws.
TEST_F(Imageset_Test, an_imageset_outliving_the_render_system_goes_quietly)
{
    imageset->load();
    delete render;
    root->set_render_system(nullptr);
    imageset.reset();

    auto* outliving = new Imageset("late", "late.png", "images", Size(8, 8));
    // render is reassigned so the fixture's pointer names the live render system.
    root->set_render_system(render = new Texture_Render_System);
    outliving->load();
    delete root;
    root = nullptr;
    delete outliving;
}

}
}
