/*
 * Tests how a sprite turns its figure, plate and transform into drawing, using two fixtures.
 * Sprite_Fixture hands a hero sprite to a recording render system, and the tests read back the
 * quads it collected: corner positions, texture coordinates, colours and blend mode. They also
 * check skipped draws, the bound box, plate lookup errors and how a scene makes sprites.
 * Sprite_Pixels writes a bitmap, an imageset and a figure into the group directory, and open()
 * then starts the root's Direct3D 9 render system on the headless device. Sprites from add_sprite
 * are drawn by draw(), and the tests read colours from the back buffer it returns.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <kavo/kavoerror.h>
#include <kavo/kavofigure.h>
#include <kavo/kavofiguremanager.h>
#include <kavo/kavoimage.h>
#include <kavo/kavoimageset.h>
#include <kavo/kavoimagesetmanager.h>
#include <kavo/kavolayer.h>
#include <kavo/kavoresourcegroupmanager.h>
#include <kavo/kavoscene.h>
#include <kavo/kavosprite.h>
#include <kavo_platform/testing_d3d.h>

#include "figures/sprite_fixture.h"
#include "rendermodules/kavorendersystemd3d9.h"
#include "support/image_files.h"

namespace kavo_test {
namespace {

using kavo::Point;
using kavo::Size;

// Four pairs in vertex order: top-left, top-right, bottom-right, bottom-left. They hold screen
// positions or texture coordinates, whichever the case field needs.
typedef std::vector<std::pair<float, float>> Corners;

const float PI = 3.14159265f;
// The image "stand": (16, 8) to (32, 24) of a 64 x 32 imageset.
const float UL = 0.25f, UR = 0.5f, VT = 0.25f, VB = 0.75f;

// One set-up of the sprite: the hot spot as a fraction of its size, the scale, the flip, the
// rotation in radians, and the quad that set-up must give.
struct Quad_Case {
    const char* name;
    Point hot;
    Size scale;
    Size flip;
    float rotation;
    Corners positions;
    Corners uvs;
};

class Sprite_Quad : public Sprite_Fixture, public ::testing::WithParamInterface<Quad_Case> {};

// The hero sprite is 33 x 20 at (100, 100).
TEST_P(Sprite_Quad, places_its_corners_about_the_hot_spot)
{
    // Every transform is set before the plate is chosen and the sprite drawn, and the one draw
    // must emit exactly one quad.
    const Quad_Case& c = GetParam();
    sprite->set_hot(c.hot);
    sprite->set_scale(c.scale);
    sprite->set_flip(c.flip);
    sprite->set_rotation(c.rotation);
    sprite->set_displayed_plate("stand");
    sprite->draw();

    ASSERT_EQ(1u, render->quads.size());
    const kavo::Render_Quad& quad = render->quads[0];
    for (int i = 0; i < 4; ++i) {
        // Positions get a tolerance of 1e-4 because the turned cases pass through the sine and
        // cosine of a float PI. Texture coordinates are compared exactly.
        EXPECT_NEAR(c.positions[i].first, quad.vertices[i].x, 1e-4) << "corner " << i;
        EXPECT_NEAR(c.positions[i].second, quad.vertices[i].y, 1e-4) << "corner " << i;
        EXPECT_EQ(c.uvs[i], std::make_pair(quad.vertices[i].u, quad.vertices[i].v)) << "corner " << i;
    }
}

// PLAIN is the stand rectangle unmirrored. For CENTRED, 33 * 0.5 = 16.5 truncates to 16 and 20 *
// 0.5 = 10, so the top-left corner lands at (84, 90) and the bottom-right at (117, 110).
const Corners PLAIN = {{UL, VT}, {UR, VT}, {UR, VB}, {UL, VB}};
const Corners CENTRED = {{84, 90}, {117, 90}, {117, 110}, {84, 110}};

// In the scaled case the anchor 16 is doubled to 32, giving 68 = 100 - 32 and 134 = 68 + 66. So
// the anchor is truncated before it is scaled. The quarter turn carries the top-left offset (-16,
// -10) to (10, -16), giving (110, 84). In the last case the quad is 66 x 10, and its top-right
// offset (66, 0) turns to (0, 66), giving (100, 166). Only a flip of 1 swaps u or v here: -1 and
// 0.5 leave them plain.
INSTANTIATE_TEST_SUITE_P(
    Cases, Sprite_Quad,
    ::testing::Values(
        Quad_Case{"centred", Point(0.5f, 0.5f), Size(1, 1), Size(0, 0), 0, CENTRED, PLAIN},
        Quad_Case{"scaled_about_the_anchor", Point(0.5f, 0.5f), Size(2, 2), Size(0, 0), 0,
                  {{68, 80}, {134, 80}, {134, 120}, {68, 120}}, PLAIN},
        // -16.5 truncates to -16 and 5 stays 5.
        Quad_Case{"anchor_truncated_toward_zero", Point(-0.5f, 0.25f), Size(1, 1), Size(0, 0), 0,
                  {{116, 95}, {149, 95}, {149, 115}, {116, 115}}, PLAIN},
        Quad_Case{"mirrored_across", Point(0.5f, 0.5f), Size(1, 1), Size(1, 0), 0, CENTRED,
                  {{UR, VT}, {UL, VT}, {UL, VB}, {UR, VB}}},
        Quad_Case{"mirrored_both_ways", Point(0.5f, 0.5f), Size(1, 1), Size(1, 1), 0, CENTRED,
                  {{UR, VB}, {UL, VB}, {UL, VT}, {UR, VT}}},
        Quad_Case{"minus_one_mirrors_nothing", Point(0.5f, 0.5f), Size(1, 1), Size(-1, -1), 0, CENTRED, PLAIN},
        Quad_Case{"a_half_mirrors_nothing", Point(0.5f, 0.5f), Size(1, 1), Size(0.5f, 0), 0, CENTRED, PLAIN},
        Quad_Case{"half_turn_about_the_top_left", Point(0, 0), Size(1, 1), Size(0, 0), PI,
                  {{100, 100}, {67, 100}, {67, 80}, {100, 80}}, PLAIN},
        // A positive angle turns clockwise on screen, y growing downwards.
        Quad_Case{"quarter_turn_about_the_centre", Point(0.5f, 0.5f), Size(1, 1), Size(0, 0), PI / 2,
                  {{110, 84}, {110, 117}, {90, 117}, {90, 84}}, PLAIN},
        Quad_Case{"scaled_and_turned", Point(0, 0), Size(2, 0.5f), Size(0, 0), PI / 2,
                  {{100, 100}, {100, 166}, {90, 166}, {90, 100}}, PLAIN}),
    [](const ::testing::TestParamInfo<Quad_Case>& info) { return std::string(info.param.name); });

// Colours are packed as 0xAARRGGBB, so Color(0, 255, 0, 128) becomes 0x8000FF00. The third colour
// of the Color_Rect lands on the bottom-left vertex (index 3) and the fourth on the bottom-right
// (index 2).
TEST_F(Sprite_Fixture, hands_its_corner_colours_and_blend_mode_to_the_quad)
{
    sprite->set_color(kavo::Color_Rect(kavo::Color(255, 0, 0, 255), kavo::Color(0, 255, 0, 128),
                                       kavo::Color(0, 0, 255, 64), kavo::Color(1, 2, 3, 4)));
    sprite->set_blend(kavo::blend_additive_color_add);
    sprite->set_displayed_plate("stand");
    sprite->draw();

    ASSERT_EQ(1u, render->quads.size());
    const kavo::Render_Quad& quad = render->quads[0];
    EXPECT_EQ(kavo::blend_additive_color_add, quad.blend);
    // Top-left, top-right, bottom-right, bottom-left.
    const std::vector<uint32_t> expected = {0xFFFF0000, 0x8000FF00, 0x04010203, 0x400000FF};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], quad.vertices[i].color) << "corner " << i;
}

// Three draws that must all be skipped: before any plate is set, with plate "blank", whose image
// is null, and with a hidden sprite. The empty quad list at the end covers all three.
TEST_F(Sprite_Fixture, draws_nothing_while_hidden_or_without_an_image)
{
    sprite->draw();
    sprite->set_displayed_plate("blank");
    EXPECT_EQ(nullptr, sprite->get_displayed_image());
    sprite->draw();
    sprite->set_displayed_plate("stand");
    sprite->set_visible(false);
    sprite->draw();
    EXPECT_TRUE(render->quads.empty());
}

// The size comes from the hero figure. Moving and resizing the sprite afterwards leaves its bound
// box at the figure's 33 x 20 from (100, 100).
TEST_F(Sprite_Fixture, takes_the_figure_size_and_freezes_its_bound_box)
{
    EXPECT_EQ(33, sprite->size().width);
    EXPECT_EQ(20, sprite->size().height);
    sprite->set_position(Point(5, 5));
    sprite->set_size(Size(1, 1));
    const kavo::Rect box = sprite->get_boundbox();
    EXPECT_EQ((std::vector<float>{100, 100, 133, 120}), (std::vector<float>{box.left, box.top, box.right, box.bottom}));
}

// A failed set_displayed_plate keeps the new name but not a new image. The error names the missing
// plate, or for "lost" the resource the plate points at, while the stand image stays displayed.
TEST_F(Sprite_Fixture, stores_the_plate_name_before_its_lookup)
{
    sprite->set_displayed_plate("stand");
    kavo::Image* stand = sprite->get_displayed_image();
    EXPECT_EQ(&kavo::Imageset_Manager::singleton()->get_imageset("hero")->get_image("stand"), stand);

    EXPECT_EQ("run plate not exisit", error_text([this] { sprite->set_displayed_plate("run"); }));
    EXPECT_TRUE(sprite->is_plate_displayed("run"));
    EXPECT_EQ(stand, sprite->get_displayed_image());
    EXPECT_EQ("nowhere resoucre is not exsit.", error_text([this] { sprite->set_displayed_plate("lost"); }));
    EXPECT_EQ("lost", sprite->get_displayed_plate());
    EXPECT_EQ(stand, sprite->get_displayed_image());
}

TEST_F(Sprite_Fixture, needs_a_figure_for_plates_and_animations)
{
    kavo::Sprite bare("bare", scene.get());
    // Without a figure, set_figure(nullptr) reports the sprite's own name. The plate and animation
    // calls below report the name they were given instead.
    EXPECT_EQ("bare sprite should set figure first.", error_text([&] { bare.set_figure(nullptr); }));
    EXPECT_EQ("stand sprite should set figure first.", error_text([&] { bare.set_displayed_plate("stand"); }));
    EXPECT_EQ("abc sprite should set figure first.", error_text([&] { bare.animation_instance("abc", false); }));
    EXPECT_EQ("abc sprite should set figure first.", error_text([&] { bare.play_animation("abc", false, true); }));
    // After these failures the getters give a null figure, empty names and no actions.
    EXPECT_EQ(nullptr, bare.get_figure());
    EXPECT_EQ("", bare.get_displayed_plate());
    EXPECT_EQ("", bare.get_play_animation());
    EXPECT_EQ(0, bare.number_of_action());
}

TEST_F(Sprite_Fixture, a_scene_makes_sprites_of_a_figure_or_a_figure_name)
{
    // A sprite made from a figure name is registered in the scene under its entity name, has the
    // type "Sprite_Entity" and takes the figure's size. A plain entity of that type is also a
    // Sprite.
    kavo::Sprite* by_name = scene->create_sprite("walker", "hero");
    ASSERT_NE(nullptr, by_name);
    EXPECT_EQ(by_name, scene->get_entity("walker"));
    EXPECT_EQ("Sprite_Entity", by_name->get_type());
    EXPECT_EQ(hero(), by_name->get_figure());
    EXPECT_EQ(33, by_name->size().width);
    EXPECT_NE(nullptr, dynamic_cast<kavo::Sprite*>(scene->create_entity("plain", "Sprite_Entity")));

    // An unknown figure name and a null figure both throw, and neither failed creation leaves
    // "ghost" in the scene.
    EXPECT_EQ("nobody resoucre is not exsit.", error_text([this] { scene->create_sprite("ghost", "nobody"); }));
    EXPECT_EQ("ghost sprite should set figure first.",
              error_text([this] { scene->create_sprite("ghost", static_cast<kavo::Figure*>(nullptr)); }));
    EXPECT_FALSE(scene->has_entity("ghost"));

    // Drawn by the layer it is attached to, below the root layer.
    by_name->set_displayed_plate("stand");
    // The sprite is only drawn through the scene once it is attached to a layer.
    scene->get_root_layer()->attach_entity(by_name);
    scene->draw();
    EXPECT_EQ(1u, render->quads.size());
}

// Only RGB, matching colour_at, which drops the alpha byte of every pixel.
const uint32_t RED = 0xFF0000, BLUE = 0x0000FF;

// The Direct3D 9 render system of the root on the headless device, and the figure "halves": 16 x 8,
// its left half red and its right half blue.
class Sprite_Pixels : public Figures_Fixture {
protected:
    // The sprites, built over the scene, go first and then the scene itself, both while the base
    // fixture still has the root.
    void TearDown() override
    {
        sprites.clear();
        scene.reset();
        Figures_Fixture::TearDown();
    }

    // The device draws with the given number of threads; 0 leaves the platform's choice.
    void open(int threads = 0)
    {
        // 8 x 4 texels: the left half red, the right half blue.
        std::vector<uint32_t> texels(32);
        // Texel i sits in column i % 8, so columns 0 to 3 are red and 4 to 7 are blue, on all four
        // rows.
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = i % 8 < 4 ? RED : BLUE;
        write_file("halves.bmp", bmp_file(8, 4, texels));
        // The imageset defines no images of its own, and the figure's only plate "all" uses
        // full_image. The 16 x 8 figure therefore stretches each texel over 2 x 2 pixels at scale
        // 1.
        write_file("halves.imageset", "<Imageset Name=\"halves\" Imagefile=\"halves.bmp\" NativeHorzRes=\"8\" "
                                      "NativeVertRes=\"4\"/>");
        write_file("halves.figure", "<Figure Name=\"halves\" Width=\"16\" Height=\"8\">"
                                    "<Plate Name=\"all\" Value=\"set:halves image:full_image\"/></Figure>");
        // The thread count goes to the platform before the root is initialised.
        if (threads)
            kavo_platform::test::set_render_threads(threads);
        root->initialise("sprites");
        initialise_group();
        kavo::Resource_Group_Manager::singleton()->load_resource_group(GROUP);
        // The cast relies on the root having chosen the Direct3D 9 render system in initialise.
        d3d9 = static_cast<kavo::Render_System_D3d9*>(root->render_system());
        scene.reset(new kavo::Scene("scene"));
    }

    // A sprite of the figure at the position, its hot spot at its top-left corner.
    kavo::Sprite* add_sprite(const Point& position)
    {
        // The fixture owns every sprite, so TearDown can free them before the scene.
        sprites.emplace_back(new kavo::Sprite("halves", scene.get()));
        kavo::Sprite* sprite = sprites.back().get();
        sprite->set_figure(kavo::Figure_Manager::singleton()->get_figure("halves"));
        sprite->set_displayed_plate("all");
        // A hot spot of (0, 0) makes the position the sprite's top-left corner.
        sprite->set_hot(Point(0, 0));
        sprite->set_position(position);
        return sprite;
    }

    // The back buffer after every sprite has drawn on black.
    kavo_platform::test::Frame draw()
    {
        // The back buffer is read after every sprite has drawn, over a clear to black, and before
        // end_scene.
        EXPECT_TRUE(d3d9->begin_scene());
        d3d9->clear(0);
        for (const auto& sprite : sprites)
            sprite->draw();
        kavo_platform::test::Frame frame = kavo_platform::test::back_buffer(d3d9->get_direct_d3d9_device());
        d3d9->end_scene();
        return frame;
    }

    kavo::Render_System_D3d9* d3d9 = nullptr;
    std::unique_ptr<kavo::Scene> scene;
    std::vector<std::unique_ptr<kavo::Sprite>> sprites;
};

// Keeps the low 24 bits, the RGB of the pixel.
uint32_t colour_at(const kavo_platform::test::Frame& frame, int x, int y) { return frame.at(x, y) & 0xFFFFFF; }

TEST_F(Sprite_Pixels, a_mirrored_scaled_sprite_lands_in_the_back_buffer)
{
    // At scale 4 the 16 x 8 figure covers 64 x 32 pixels, from (100, 50) to (164, 82). Mirrored,
    // blue fills x 100 to 131 and red fills 132 to 163.
    open();
    kavo::Sprite* sprite = add_sprite(Point(100, 50));
    sprite->set_scale(Size(4, 4));
    sprite->set_flip(Size(1, 0));
    const kavo_platform::test::Frame frame = draw();

    // 64 x 32 pixels from (100, 50): mirrored, blue on the left and red on the right.
    auto pixel = [&](int x, int y) { return colour_at(frame, x, y); };
    // Rows 54, 60, 66, 72 and 78, each probed away from the colour boundary at x = 132 and from
    // the edges.
    for (int y = 54; y < 80; y += 6) {
        EXPECT_EQ(BLUE, pixel(104, y)) << y;
        EXPECT_EQ(BLUE, pixel(128, y)) << y;
        EXPECT_EQ(RED, pixel(136, y)) << y;
        EXPECT_EQ(RED, pixel(160, y)) << y;
    }
    // One probe just outside each edge must still be black.
    EXPECT_EQ(0u, pixel(98, 60));
    EXPECT_EQ(0u, pixel(165, 60));
    EXPECT_EQ(0u, pixel(120, 48));
    EXPECT_EQ(0u, pixel(120, 83));
}

const float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
const float INFINITE = std::numeric_limits<float>::infinity();

// A named hot spot that makes the anchor non-finite or too large for an int.
struct Hot_Spot_Case {
    const char* name;
    Point hot;
};

class Sprite_Hot_Spot : public Sprite_Pixels,
                        public ::testing::WithParamInterface<std::tuple<int, Hot_Spot_Case>> {};

// Three sprites in a row, the middle one with the hot spot of the case and the device drawing with
// the given number of threads: the frame is the frame without the middle sprite.
TEST_P(Sprite_Hot_Spot, an_anchor_past_the_int_range_draws_nothing_and_the_others_still_draw)
{
    // The first parameter is the render thread count and the second the hot spot case.
    open(std::get<0>(GetParam()));
    add_sprite(Point(100, 50));
    kavo::Sprite* middle = add_sprite(Point(300, 50));
    add_sprite(Point(500, 50));
    middle->set_hot(std::get<1>(GetParam()).hot);
    const kavo_platform::test::Frame with_middle = draw();
    // The reference frame is the same scene with the middle sprite hidden. Equal pixels mean the
    // middle sprite left no trace and its neighbours drew unchanged.
    middle->set_visible(false);
    const kavo_platform::test::Frame without = draw();

    EXPECT_TRUE(with_middle.pixels == without.pixels);
    // The outer sprites are 16 pixels wide from their left edge, red up to 8 and blue after,
    // probed at 3 and 12 on row 53.
    for (int left : {100, 500}) {
        EXPECT_EQ(RED, colour_at(with_middle, left + 3, 53)) << left;
        EXPECT_EQ(BLUE, colour_at(with_middle, left + 12, 53)) << left;
    }
}

// Every anchor case runs with 1 and with 4 render threads, giving twelve tests.
INSTANTIATE_TEST_SUITE_P(
    Anchors, Sprite_Hot_Spot,
    ::testing::Combine(::testing::Values(1, 4),
                       ::testing::Values(Hot_Spot_Case{"nan", Point(NOT_A_NUMBER, 0)},
                                         Hot_Spot_Case{"infinity", Point(0, INFINITE)},
                                         Hot_Spot_Case{"minus_infinity", Point(-INFINITE, 0)},
                                         Hot_Spot_Case{"huge", Point(0, 1e30f)},
                                         // 16 times this is 2^31, one past the greatest int.
                                         Hot_Spot_Case{"int_maximum_plus_one", Point(134217728.0f, 0)},
                                         // 16 times this is the least int, whose negation is not one.
                                         Hot_Spot_Case{"int_minimum", Point(-134217728.0f, 0)})),
    [](const ::testing::TestParamInfo<std::tuple<int, Hot_Spot_Case>>& info) {
        // The test name joins the case and the count, as "nan_1_thread" or "huge_4_threads".
        const int threads = std::get<0>(info.param);
        return std::string(std::get<1>(info.param).name) + "_" + std::to_string(threads) +
               (threads == 1 ? "_thread" : "_threads");
    });

}
}
