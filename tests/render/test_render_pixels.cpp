/*
 * Checks pixels drawn by the Direct3D 9 render system on the test device. A textured quad in each
 * blend mode is compared with a per-channel model of the blend. Untextured quads and a line must
 * show their vertex colours exactly, and a window-sized quad must cover everything except the
 * first column and row.
 */
#include <algorithm>
#include <cstdlib>

#include "render/render_fixture.h"

namespace kavo_test {
namespace {

namespace test = kavo_platform::test;

// Extracts the 8-bit channel at shift: 0 is blue, 8 green, 16 red, 24 alpha.
int channel(uint32_t colour, int shift) { return int(colour >> shift & 0xFF); }

// The colour the blend table gives for a texel of `texture` (opaque) drawn with vertex colour `vertex`
// over `target`.
uint32_t expected_blend(kavo::Render_Blend blend, uint32_t texture, uint32_t vertex, uint32_t target)
{
    // The vertex alpha weights the source under both destination rules; texture alpha plays no
    // part because the texel is opaque.
    const double alpha = channel(vertex, 24) / 255.0;
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double t = channel(texture, shift) / 255.0;
        const double v = channel(vertex, shift) / 255.0;
        const double d = channel(target, shift) / 255.0;
        // Bit 0 of the mode adds texture and vertex colour, clamped at 1; otherwise it multiplies
        // them.
        const double source = blend & 1 ? std::min(1.0, t + v) : t * v;
        // Bit 1 mixes source and target by alpha; otherwise the weighted source is added to the
        // target and clamped. For the test's red channel with bit 1 set and bit 0 clear: 0.753 *
        // 0.251 = 0.189, then 0.189 * 0.502 + 0.251 * 0.498 = 0.220, which gives 56.
        const double out = blend & 2 ? source * alpha + d * (1 - alpha) : std::min(1.0, d + source * alpha);
        // Rounds to the nearest step; every channel stays at or below 1.0, so it fits in its 8
        // bits.
        result |= uint32_t(out * 255 + 0.5) << shift;
    }
    return result;
}

void expect_near_rgb(uint32_t expected, uint32_t actual)
{
    // Allows one step per channel for the device's rounding; alpha is not compared.
    for (int shift = 0; shift < 24; shift += 8)
        EXPECT_LE(std::abs(channel(expected, shift) - channel(actual, shift)), 1)
            << std::hex << "expected " << expected << " got " << (actual & 0xFFFFFF);
}

class Blend_Pixels : public Render_Fixture, public ::testing::WithParamInterface<kavo::Render_Blend> {};

TEST_P(Blend_Pixels, a_textured_quad_blends_over_the_background)
{
    const kavo::Render_Blend blend = GetParam();
    const uint32_t background = 0xFF4080C0;
    const uint32_t texel = 0xC06020;
    const uint32_t vertex = 0x804080F0;
    open();
    provider->files["texel.bmp"] = bmp_file(16, 16, texel);
    kavo::Render_Texture* texture = render->create_texture("texel.bmp", "textures");

    begin_frame();
    // A full-window quad lays down the background that the textured quad blends over;
    // begin_frame's clear is black.
    kavo::Render_Quad back = make_quad(0, 0, 800, 600, background);
    render->draw_quad(&back);
    kavo::Render_Quad quad = make_quad(100, 100, 300, 200, vertex, texture, blend);
    render->draw_quad(&quad);

    const test::Frame pixels = frame();
    expect_near_rgb(expected_blend(blend, texel, vertex, background), pixels.at(200, 150));
    // A point outside the textured quad keeps the background exactly.
    EXPECT_EQ(background & 0xFFFFFF, pixels.at(400, 150) & 0xFFFFFF);
}

INSTANTIATE_TEST_SUITE_P(Modes, Blend_Pixels,
                         ::testing::Values(kavo::blend_additive, kavo::blend_additive_color_add, kavo::blend_alpha,
                                           kavo::blend_alpha_color_add));

using Render_Pixels = Render_Fixture;

TEST_F(Render_Pixels, quads_and_lines_without_a_texture_take_the_vertex_colour)
{
    open();
    const uint32_t colours[] = {0xFF30A050, 0xFFA05030, 0xFF5030A0, 0xFF204020};
    begin_frame();
    for (int blend = 0; blend < 4; ++blend) {
        const float left = 100.0f * blend;
        kavo::Render_Quad quad =
            make_quad(left, 100, left + 80, 200, colours[blend], nullptr, kavo::Render_Blend(blend));
        render->draw_quad(&quad);
    }
    kavo::Render_Line line;
    line.blend = kavo::blend_additive_color_add;
    line.vertices[0].x = 100;
    line.vertices[0].y = 400;
    line.vertices[1].x = 700;
    line.vertices[1].y = 400;
    line.vertices[0].color = line.vertices[1].color = 0xFFFFFF00;
    render->draw_line(&line);

    const test::Frame pixels = frame();
    // Each quad is 80 wide and starts at 100 * blend, so x = 100 * blend + 40 is its centre.
    for (int blend = 0; blend < 4; ++blend)
        EXPECT_EQ(colours[blend] & 0xFFFFFF, pixels.at(100 * blend + 40, 150) & 0xFFFFFF) << "blend " << blend;
    // The line lies on y = 400, so its pixels are yellow, while a pixel ten rows above still shows
    // the black clear.
    EXPECT_EQ(0xFFFF00u, pixels.at(400, 400) & 0xFFFFFF);
    EXPECT_EQ(0u, pixels.at(400, 390) & 0xFFFFFF);
}

TEST_F(Render_Pixels, a_window_sized_quad_covers_all_but_the_first_column_and_row)
{
    open();
    begin_frame();
    kavo::Render_Quad quad = make_quad(0, 0, 800, 600, 0xFFFFFFFF);
    render->draw_quad(&quad);
    render->end_scene();

    const test::Frame pixels = test::last_presented_frame(device);
    ASSERT_EQ(800, pixels.width);
    ASSERT_EQ(600, pixels.height);
    int wrong = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            // Only pixels with x and y both at least 1 are covered; the rest keep the black clear.
            const uint32_t expected = x >= 1 && y >= 1 ? 0xFFFFFF : 0;
            wrong += (pixels.at(x, y) & 0xFFFFFF) != expected;
        }
    EXPECT_EQ(0, wrong);
}

}
}
