/*
 * Checks the Direct3D 9 device's rasteriser through the fixture: coverage and fill rules, blend
 * arithmetic, texture filtering and wrap, vertex layouts, perspective, culling and clipping. Each
 * test clears colour and depth with begin(), draws through the fixture helpers, ends the scene and
 * reads pixels back with frame(). expected_blend recomputes the result for one texel, one vertex
 * colour and a background with 8-bit rounding, and the filtering test computes its own point and
 * bilinear texels.
 */
#include "d3d9_fixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kavo_platform::tests {
namespace {

// Shift 24, 16, 8 or 0 selects alpha, red, green or blue.
uint32_t ch(uint32_t argb, int shift)
{
    return (argb >> shift) & 0xFF;
}

// Rounds to nearest, halves away from zero; e.g. 0x80 * 0xC0 = 24576 gives 96.38, so 96.
uint32_t round_div255(uint32_t x)
{
    return static_cast<uint32_t>(std::lround(x / 255.0));
}

// The reference pixel maths: stage 0 output rounded to 8 bits, blend rounded, X byte 0xFF.
uint32_t expected_blend(int mode, uint32_t texel, uint32_t vertex, uint32_t background)
{
    // Alpha is always texel alpha times vertex alpha, whatever the mode.
    uint32_t alpha = round_div255(ch(texel, 24) * ch(vertex, 24));
    // The background's alpha byte is never read; the result always carries 0xFF.
    uint32_t out = 0xFF000000u;
    for (int shift : {16, 8, 0}) {
        uint32_t t = ch(texel, shift), v = ch(vertex, shift), d = ch(background, shift);
        // Modes 0 and 2 modulate texel by vertex; 1 and 3 add them and saturate at 255.
        uint32_t src = mode == 1 || mode == 3 ? std::min(255u, t + v) : round_div255(t * v);
        // Modes 0 and 1 add the weighted source to the whole destination; 2 and 3 blend by source
        // alpha. Case 0, red: alpha 96, src round(192 * 128 / 255) = 96, c = 64 + round(96 * 96 /
        // 255) = 64 + 36 = 100.
        uint32_t c = mode <= 1 ? std::min(255u, d + round_div255(src * alpha))
                               : round_div255(src * alpha + d * (255 - alpha));
        out |= c << shift;
    }
    return out;
}

class Rasteriser_Test : public D3d9_Test {
protected:
    // The base fixture's setup runs first, then engine_setup.
    void SetUp() override
    {
        D3d9_Test::SetUp();
        engine_setup();
    }

    // Clears colour to the background and depth to 1.0, then opens a scene; callers end it with
    // EndScene before reading frame().
    void begin(uint32_t background)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0);
        device->BeginScene();
    }

    // Texels of a 4x4 ramp, distinct in red by column and in green by row.
    static uint32_t ramp_texel(UINT x, UINT y) { return 0xFF000000u | (40 * x + 10) << 16 | (40 * y + 10) << 8 | 200; }

    // draw(filter) in a scene over black with identity transforms, the ramp texture and each filter.
    template <class DRAW>
    void for_each_filter_on_ramp(DRAW draw)
    {
        // One texture serves both filters and is released only after the loop; draw must end its
        // own scene.
        IDirect3DTexture9* texture = make_texture(4, 4, ramp_texel);
        identity_transforms();
        for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
            // Tags any failure with the filter being tried.
            SCOPED_TRACE(filter);
            begin(0);
            device->SetTexture(0, texture);
            set_filter(filter);
            draw(filter);
        }
        // Unbinds the texture before releasing it.
        device->SetTexture(0, nullptr);
        texture->Release();
    }

    // Identity transforms: vertex x, y are normalised device coordinates.
    void identity_transforms()
    {
        D3DXMATRIX m;
        D3DXMatrixIdentity(&m);
        for (auto t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION})
            device->SetTransform(t, &m);
    }

    // Screen pixel x, y to normalised device coordinates of the 800x600 target.
    static float ndc_x(float x) { return x / 400.0f - 1.0f; }
    // e.g. pixel 0 gives +1 and 600 gives -1; ndc_x(256) is -0.36.
    static float ndc_y(float y) { return 1.0f - y / 300.0f; }
};

TEST_F(Rasteriser_Test, WindowSizedQuadCoversAllButColumnAndRowZero)
{
    begin(0x00102030);
    // The quad's alpha is 0xFF, so covered pixels are plain white.
    ASSERT_EQ(draw_quad(0, 0, 800, 600, 0xFFFFFFFFu), D3D_OK);
    device->EndScene();
    test::Frame f = frame();
    int wrong = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            wrong += f.at(x, y) != (x >= 1 && y >= 1 ? 0xFFFFFFFFu : 0xFF102030u);
    EXPECT_EQ(wrong, 0);
}

TEST_F(Rasteriser_Test, BlendModesOverKnownBackground)
{
    struct Case {
        int mode;
        uint32_t texel, vertex, background;
    };
    const Case cases[] = {
        {0, 0x80C04020, 0xC08080FF, 0x00406080}, {1, 0x80C04020, 0xC08080FF, 0x00406080},
        {2, 0x80C04020, 0xC08080FF, 0x00406080}, {3, 0x80C04020, 0xC08080FF, 0x00406080},
        // Saturation of the colour add and of the additive blend.
        {1, 0xFFC0C0C0, 0xFF808080, 0x00E0E0E0}, {3, 0xFFC0C0C0, 0xFF808080, 0x00102030},
        {0, 0xFFFFFFFF, 0xFFFFFFFF, 0x00F0F0F0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " texel " << std::hex << c.texel);
        // One texel everywhere on a 64-pixel quad, so the sample does not depend on where or how
        // it is filtered.
        IDirect3DTexture9* texture = make_texture(64, 64, [&](UINT, UINT) { return c.texel; });
        begin(c.background);
        device->SetTexture(0, texture);
        set_blend(c.mode);
        draw_quad(100, 100, 164, 164, c.vertex);
        device->EndScene();
        test::Frame f = frame();
        const uint32_t expected = expected_blend(c.mode, c.texel, c.vertex, c.background);
        // Checks the quad's centre and the pixel one in from its top-left corner; column 90 lies
        // outside and must keep the background.
        EXPECT_EQ(f.at(130, 130), expected);
        EXPECT_EQ(f.at(101, 101), expected);
        EXPECT_EQ(f.at(90, 130), 0xFF000000u | c.background);
        device->SetTexture(0, nullptr);
        texture->Release();
    }
}

TEST_F(Rasteriser_Test, AlphaZeroTexelsWriteNeitherColourNorDepth)
{
    // Left half alpha 0, right half opaque red.
    IDirect3DTexture9* texture = make_texture(64, 64, [](UINT x, UINT) { return x < 32 ? 0x0000FF00u : 0xFFFF0000u; });
    // Blue background, so neither red nor cyan can come from it.
    begin(0x00000080);
    device->SetTexture(0, texture);
    draw_quad(200, 200, 264, 264);
    // Same depth, LESS: passes only where the first quad wrote no depth.
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    device->SetTexture(0, nullptr);
    draw_quad(200, 200, 264, 264, 0xFF00FFFFu);
    device->EndScene();
    test::Frame f = frame();
    // Column 210 lies in texels x < 32, alpha 0; column 250 in the opaque red half.
    EXPECT_EQ(f.at(210, 230), 0xFF00FFFFu) << "discarded pixel left its depth at 1";
    EXPECT_EQ(f.at(250, 230), 0xFFFF0000u);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    texture->Release();
}

TEST_F(Rasteriser_Test, NoTextureGivesDiffuseInEveryMode)
{
    // No texture is bound in this test, so every mode must pass the vertex colour through
    // unchanged.
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        begin(0x00000000);
        set_blend(mode);
        draw_quad(10, 10, 50, 50, 0xFF336699u);
        // A horizontal line along row 300 from x 100 to x 700.
        ASSERT_EQ(draw_line({100, 300, 0, 0xFFFF8000u, 0, 0}, {700, 300, 0, 0xFFFF8000u, 0, 0}), D3D_OK);
        device->EndScene();
        test::Frame f = frame();
        EXPECT_EQ(f.at(30, 30), 0xFF336699u);
        EXPECT_EQ(f.at(400, 300), 0xFFFF8000u);
        EXPECT_EQ(f.at(400, 298), 0xFF000000u);
        EXPECT_EQ(f.at(400, 302), 0xFF000000u);
        // Counts non-black pixels over rows 298 to 302 on every column, so a line two pixels thick
        // or drawn on two rows would exceed 600.
        int lit = 0;
        for (int x = 0; x < 800; ++x)
            for (int y = 298; y <= 302; ++y)
                lit += f.at(x, y) != 0xFF000000u;
        // One pixel in each of the 600 columns the line spans; the margin of 2 allows for the end
        // points.
        EXPECT_NEAR(lit, 600, 2) << "one pixel per column";
    }
}

struct Layout_Case {
    const char* name;
    DWORD fvf;
};

// Four layouts from bare position to the fixture's ENGINE_FVF; each name becomes the test suffix.
const Layout_Case LAYOUTS[] = {{"xyz", D3DFVF_XYZ},
                               {"xyz_diffuse", D3DFVF_XYZ | D3DFVF_DIFFUSE},
                               {"xyz_tex1", D3DFVF_XYZ | D3DFVF_TEX1},
                               {"xyz_diffuse_tex1", ENGINE_FVF}};

class Vertex_Layout : public Rasteriser_Test, public ::testing::WithParamInterface<Layout_Case> {};

// Each vertex layout packed at its own stride: a missing diffuse is white, missing texture
// coordinates are (0, 0). Channels of 0 and 255 keep the modulated colours exact.
TEST_P(Vertex_Layout, AbsentPartsTakeTheirDefaults)
{
    const DWORD fvf = GetParam().fvf;
    const bool diffuse = fvf & D3DFVF_DIFFUSE, uv = fvf & D3DFVF_TEX1;
    const uint32_t magenta = 0xFFFF00FFu, cyan = 0xFF00FFFFu, yellow = 0xFFFFFF00u;
    IDirect3DTexture9* texture = make_texture(2, 1, [&](UINT x, UINT) { return x == 0 ? magenta : cyan; });
    // Pixel x, y and then u, v per corner; u, v are copied only when the layout has texture
    // coordinates.
    const float corners[4][4] = {{100, 100, 0, 0}, {300, 100, 1, 0}, {300, 200, 1, 1}, {100, 200, 0, 1}};
    std::vector<uint8_t> bytes;
    auto put = [&bytes](const void* data, size_t size) {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    };
    // Each vertex is packed as position, diffuse, then u, v, skipping absent parts, with no
    // padding.
    for (const auto& c : corners) {
        const float position[3] = {c[0], c[1], 0.0f};
        put(position, sizeof position);
        if (diffuse)
            put(&yellow, sizeof yellow);
        if (uv)
            put(c + 2, 2 * sizeof(float));
    }
    write_vertices(bytes.data(), bytes.size());
    device->SetFVF(fvf);
    // The stride is total bytes over the four vertices: 12, 16, 20 or 24.
    device->SetStreamSource(0, vertex_buffer, 0, UINT(bytes.size() / 4));
    device->SetTexture(0, texture);
    begin(0);
    // Two indexed triangles over the four packed vertices.
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    device->EndScene();
    const uint32_t tint = diffuse ? yellow : 0xFFFFFFFFu;
    // With channels of 0 or 255 modulation equals a bitwise AND: magenta & yellow is 0xFFFF0000.
    EXPECT_EQ(frame().at(150, 150), magenta & tint);
    // Column 250 sits at u 0.75, texel 1, when u, v exist; without them every pixel samples (0,
    // 0), texel 0.
    EXPECT_EQ(frame().at(250, 150), (uv ? cyan : magenta) & tint);
    device->SetTexture(0, nullptr);
    texture->Release();
}

INSTANTIATE_TEST_SUITE_P(Layouts, Vertex_Layout, ::testing::ValuesIn(LAYOUTS),
                         [](const auto& info) { return std::string(info.param.name); });

// 4x4 texels over a 256x256 quad at the origin, 64 pixels per texel, with exact coordinates.
TEST_F(Rasteriser_Test, PointAndLinearFilteringWithWrap)
{
    auto texel = ramp_texel;
    for_each_filter_on_ramp([&](DWORD filter) {
        // Pixels 0 to 256 in both axes, so each of the 4 texels spans 64 pixels.
        draw_quad(ndc_x(0), ndc_y(0), ndc_x(256), ndc_y(256));
        device->EndScene();
        test::Frame f = frame();
        for (int x : {0, 40, 96, 112, 200, 255}) {
            const int y = 160;
            uint32_t expected;
            if (filter == D3DTEXF_POINT) {
                // e.g. x 96 gives texel 1, and y 160 gives row 2.
                expected = texel(x / 64, y / 64);
            } else {
                // s - 0.5 = x / 64 - 0.5 in 1/256 steps; the taps wrap.
                int sx = 4 * x - 128, sy = 4 * y - 128;
                // The arithmetic shift floors negative positions: x 0 gives sx -128, x0 -1 and
                // weight 128, and the tap wraps to texel 3; x 40 gives sx 32, x0 0 and weight 32.
                int x0 = sx >> 8, wx = sx & 255, y0 = sy >> 8, wy = sy & 255;
                auto tap = [&](int tx, int ty) { return texel((tx + 4) % 4, (ty + 4) % 4); };
                expected = 0;
                for (int shift : {24, 16, 8, 0}) {
                    uint32_t top = ch(tap(x0, y0), shift) * (256 - wx) + ch(tap(x0 + 1, y0), shift) * wx;
                    uint32_t bottom = ch(tap(x0, y0 + 1), shift) * (256 - wx) + ch(tap(x0 + 1, y0 + 1), shift) * wx;
                    // Two 8-bit weights leave 16 fractional bits; adding 32768 rounds to nearest.
                    expected |= ((top * (256 - wy) + bottom * wy + 32768) >> 16) << shift;
                }
            }
            EXPECT_EQ(f.at(x, y), expected) << "x " << x;
        }
        if (filter == D3DTEXF_LINEAR) {
            EXPECT_GT(ch(f.at(0, 160), 16), ch(texel(0, 0), 16)) << "the left edge blends with the wrapped texel";
        }
    });
}

// Coordinates past those the fast addressing takes (s * 256 overflows an int) still wrap exactly:
// s = 9000003 is texel 3 for point filtering, and texel 2 for linear (s - 0.5 rounds to 9000002).
TEST_F(Rasteriser_Test, HugeTextureCoordinatesWrapExactly)
{
    for_each_filter_on_ramp([&](DWORD filter) {
        // s = u * 4 = 9000003 and t = v * 4 = 0.5 on every pixel.
        draw_quad(ndc_x(0), ndc_y(0), ndc_x(64), ndc_y(64), 0xFFFFFFFFu, 2250000.75f, 0.125f, 2250000.75f, 0.125f);
        device->EndScene();
        // t 0.5 is the centre of row 0, so the linear result takes nothing from other rows.
        EXPECT_EQ(frame().at(30, 30), filter == D3DTEXF_POINT ? ramp_texel(3, 0) : ramp_texel(2, 0));
    });
}

TEST_F(Rasteriser_Test, SharedDiagonalIsBlendedOnce)
{
    begin(0x00000000);
    // Off-grid corners, half-transparent: a pixel blended twice would come out brighter.
    draw_quad(100.3f, 50.7f, 300.1f, 250.9f, 0x80FFFFFFu);
    // A turned quad whose diagonal is not axis-aligned.
    const Vertex rotated[4] = {{500, 100, 0, 0x80FFFFFFu, 0, 0},
                               {700, 250, 0, 0x80FFFFFFu, 0, 0},
                               {550, 450, 0, 0x80FFFFFFu, 0, 0},
                               {420, 300, 0, 0x80FFFFFFu, 0, 0}};
    draw_vertices(rotated);
    device->EndScene();
    test::Frame f = frame();
    // Alpha 0x80 over black gives 0x80 once; blending twice would give about 128 + 127 * 128 / 255
    // = 192.
    const uint32_t once = 0xFF808080u;
    int covered = 0, wrong = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            uint32_t p = f.at(x, y);
            covered += p == once;
            // Any pixel that is neither background nor blended once counts as wrong.
            wrong += p != once && p != 0xFF000000u;
        }
    EXPECT_EQ(wrong, 0);
    // More than 200 * 200 pixels needs the first quad, about 200 by 200, and the turned one both
    // drawn.
    EXPECT_GT(covered, 200 * 200);
}

// Corners on pixel centres: the top and left edges are in, the bottom and right ones out, and the
// diagonal through the centres (i, i) is drawn by one triangle only.
TEST_F(Rasteriser_Test, TopLeftFillRuleOnPixelCentres)
{
    identity_transforms();
    begin(0x00000000);
    // Corners on centres 100 and 200 in both axes: pixels 100 to 199 are drawn and 200 is not.
    draw_quad(ndc_x(100), ndc_y(100), ndc_x(200), ndc_y(200), 0x80FFFFFFu);
    device->EndScene();
    test::Frame f = frame();
    int wrong = 0;
    for (int y = 90; y < 210; ++y)
        for (int x = 90; x < 210; ++x) {
            bool inside = x >= 100 && x < 200 && y >= 100 && y < 200;
            wrong += f.at(x, y) != (inside ? 0xFF808080u : 0xFF000000u);
        }
    EXPECT_EQ(wrong, 0);
}

// Rectangle edges between and on pixel centres, after rounding to 1/256 pixel: a centre is drawn when
// left <= x < right and top <= y < bottom.
TEST_F(Rasteriser_Test, RectangleEdgesOffPixelCentres)
{
    struct Rect {
        float left, top, right, bottom;
    };
    // e.g. 99.999 snaps to 25600 subpixels, exactly centre 100, so column 100 is in; 108.001 snaps
    // to 27648, centre 108, so 108 is out; 100.5 to 100.75 holds no centre and draws nothing; 99.5
    // to 100.5 by 49.5 to 50.5 draws only pixel (100, 50).
    const Rect rects[] = {{100.25f, 50.5f, 108.75f, 58.25f},   {99.999f, 49.999f, 108.001f, 58.001f},
                          {100.002f, 50.002f, 107.998f, 57.998f}, {100.5f, 50.5f, 100.75f, 60.0f},
                          {100.0f, 50.5f, 110.0f, 50.75f},        {99.5f, 49.5f, 100.5f, 50.5f}};
    identity_transforms();
    for (const Rect& r : rects) {
        begin(0x00000000);
        draw_quad(ndc_x(r.left), ndc_y(r.top), ndc_x(r.right), ndc_y(r.bottom), 0x80FFFFFFu);
        device->EndScene();
        test::Frame f = frame();
        // Nearest 1/256 pixel, with ties to even under the default rounding mode.
        auto subpixels = [](float v) { return std::nearbyint(v * 256.0f); };
        int wrong = 0;
        for (int y = 40; y < 70; ++y)
            for (int x = 90; x < 120; ++x) {
                const float cx = float(x) * 256.0f, cy = float(y) * 256.0f;
                bool inside = cx >= subpixels(r.left) && cx < subpixels(r.right) && cy >= subpixels(r.top) &&
                              cy < subpixels(r.bottom);
                wrong += f.at(x, y) != (inside ? 0xFF808080u : 0xFF000000u);
            }
        EXPECT_EQ(wrong, 0) << r.left << ", " << r.top << " - " << r.right << ", " << r.bottom;
    }
}

// The specialised pixel loops and the generic one must agree bit for bit. ZFUNC ALWAYS (over a
// cleared depth buffer, the same outcome as LESSEQUAL) forces the generic loop.
TEST_F(Rasteriser_Test, FastAndGenericPathsAgree)
{
    // Alpha rises with x from 0 to 252 while red and green vary, so each mode and filter tap sees
    // different values.
    IDirect3DTexture9* texture =
        make_texture(64, 32, [](UINT x, UINT y) { return (x * 4) << 24 | (x * 37 + y * 11) % 256 << 16 | y << 8 | 0x5A; });
    auto render = [&](DWORD zfunc) {
        begin(0x00204060);
        device->SetRenderState(D3DRS_ZFUNC, zfunc);
        int n = 0;
        for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR})
            for (int mode = 0; mode < 4; ++mode)
                for (uint32_t colour : {0xFFFFFFFFu, 0xC0A08060u}) {
                    set_filter(filter);
                    set_blend(mode);
                    // Every fifth draw, n 4, 9 and 14, is untextured, taking the no-texture path.
                    device->SetTexture(0, n % 5 == 4 ? nullptr : texture);
                    // 16 draws in 8 columns by 2 rows; the turned quad sits about 300 pixels below
                    // each, still inside the 600-pixel height.
                    float x = 13.37f + 95.1f * (n % 8), y = 21.7f + 140.3f * (n / 8);
                    // u and v run past 0..1, so sampling wraps across the quad.
                    draw_quad(x, y, x + 83.3f, y + 121.9f, colour, -0.3f, 0.2f, 1.7f, 2.9f);
                    // Turned a little, so that the texel row changes along each span.
                    const Vertex turned[4] = {{x + 9.1f, y + 300.2f, 0.0f, colour, -0.3f, 0.2f},
                                              {x + 88.4f, y + 309.6f, 0.0f, colour, 1.7f, 0.2f},
                                              {x + 79.5f, y + 421.3f, 0.0f, colour, 1.7f, 2.9f},
                                              {x - 0.6f, y + 411.9f, 0.0f, colour, -0.3f, 2.9f}};
                    draw_vertices(turned);
                    // About one texel per pixel, wrapping halfway across.
                    draw_quad(x + 5.6f, y + 40.2f, x + 69.6f, y + 72.2f, colour, 0.5f, 0.25f, 1.5f, 1.25f);
                    ++n;
                }
        device->EndScene();
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        // ZFUNC is back to LESSEQUAL before the second render starts.
        return frame();
    };
    test::Frame fast = render(D3DCMP_LESSEQUAL);
    // The same draws under ALWAYS must give identical pixels.
    test::Frame generic = render(D3DCMP_ALWAYS);
    int differing = 0;
    for (size_t i = 0; i < fast.pixels.size(); ++i)
        differing += fast.pixels[i] != generic.pixels[i];
    EXPECT_EQ(differing, 0);
    device->SetTexture(0, nullptr);
    texture->Release();
}

// A quad receding from w = 1 (left) to w = 3 (right): u and colour are perspective-correct.
TEST_F(Rasteriser_Test, AttributesArePerspectiveCorrect)
{
    identity_transforms();
    D3DXMATRIX projection;
    D3DXMatrixIdentity(&projection);
    // With the third column's z term zeroed, w equals the input z and depth after the divide is
    // 0.5 / w: 0.5 on the left edge, 1/6 on the right.
    projection._33 = 0.0f;
    projection._43 = 0.5f;  // z = 0.5, depth 0.5 / w
    projection._34 = 1.0f;
    projection._44 = 0.0f;  // w = z
    device->SetTransform(D3DTS_PROJECTION, &projection);
    // Blue steps 0x00, 0x40, 0x80, 0xC0 over four texels, so the sampled texel reads out u.
    IDirect3DTexture9* texture = make_texture(4, 1, [](UINT x, UINT) { return 0xFF000000u | x * 0x40; });
    begin(0);
    device->SetTexture(0, texture);
    // Left corners at w 1 project to x -1; right corners (3, ±3) at w 3 project to x 1, y ±1, so
    // the quad fills the screen.
    const Vertex quad[4] = {{-1, 1, 1, 0xFF000000u, 0, 0},
                            {3, 3, 3, 0xFFFFFFFFu, 1, 0},
                            {3, -3, 3, 0xFFFFFFFFu, 1, 1},
                            {-1, -1, 1, 0xFF000000u, 0, 1}};
    // SELECTARG1 takes the texture alone, so the black and white vertex colours do not change the
    // sample.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    ASSERT_EQ(draw_vertices(quad), D3D_OK);
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    test::Frame textured = frame();
    // Screen fraction f maps to u = f / (3 - 2f): f 0.3 -> 0.125 (texel 0), f 0.7 -> 0.4375 (texel 1).
    EXPECT_EQ(textured.at(240, 300), 0xFF000000u);
    EXPECT_EQ(textured.at(560, 300), 0xFF000040u);
    EXPECT_EQ(textured.at(700, 300), 0xFF000080u);  // f 0.875 -> 0.7

    // Second pass without texture: only the vertex colour, black on the left and white on the
    // right, reaches the target.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    draw_vertices(quad);
    device->EndScene();
    // Colour at f = 0.5: 255 * 0.25.
    EXPECT_NEAR(double(ch(frame().at(400, 300), 16)), 63.75, 1.0);
    texture->Release();
}

TEST_F(Rasteriser_Test, LightingOnWithoutNormalsDrawsBlack)
{
    // With lighting on and no normals in the layout, colour comes out black and alpha stays 0x80;
    // over white that is 255 * 127 / 255 = 127 per channel.
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    begin(0x00FFFFFF);
    draw_quad(10, 10, 50, 50, 0x80FFFFFFu);
    device->EndScene();
    EXPECT_EQ(frame().at(30, 30), 0xFF7F7F7Fu);  // black at alpha 128 over white
}

TEST_F(Rasteriser_Test, X8TexturesSampleAlphaOne)
{
    // Texel alpha bytes are 0; red over the blue background shows they were read as opaque.
    IDirect3DTexture9* texture = make_texture(8, 8, [](UINT, UINT) { return 0x00FF0000u; }, D3DFMT_X8R8G8B8);
    begin(0x000000FF);
    device->SetTexture(0, texture);
    draw_quad(10, 10, 50, 50);
    device->EndScene();
    EXPECT_EQ(frame().at(30, 30), 0xFFFF0000u);
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(Rasteriser_Test, CullModeFollowsScreenWinding)
{
    // Clockwise on screen, since y grows downward.
    const Vertex clockwise[4] = {{100, 100, 0, 0xFFFFFFFFu, 0, 0},
                                 {200, 100, 0, 0xFFFFFFFFu, 0, 0},
                                 {200, 200, 0, 0xFFFFFFFFu, 0, 0},
                                 {100, 200, 0, 0xFFFFFFFFu, 0, 0}};
    const Vertex counter[4] = {clockwise[0], clockwise[3], clockwise[2], clockwise[1]};
    struct Case {
        DWORD cull;
        bool clockwise_drawn, counter_drawn;
    };
    // CCW culls counter-clockwise triangles, CW culls clockwise ones, and NONE draws both.
    for (const Case& c : {Case{D3DCULL_CCW, true, false}, Case{D3DCULL_CW, false, true}, Case{D3DCULL_NONE, true, true}}) {
        SCOPED_TRACE(c.cull);
        device->SetRenderState(D3DRS_CULLMODE, c.cull);
        for (bool cw : {true, false}) {
            begin(0);
            draw_vertices(cw ? clockwise : counter);
            device->EndScene();
            // The centre is white only if the quad was drawn.
            EXPECT_EQ(frame().at(150, 150) == 0xFFFFFFFFu, cw ? c.clockwise_drawn : c.counter_drawn);
        }
    }
}

TEST_F(Rasteriser_Test, ClippingAndBadPositions)
{
    begin(0);
    // Far outside the guard band: clipped, still covers the whole target.
    draw_quad(-1e6f, -1e6f, 1e6f, 1e6f, 0xFF00FF00u);
    device->EndScene();
    test::Frame f = frame();
    EXPECT_EQ(f.at(0, 0), 0xFF00FF00u);
    EXPECT_EQ(f.at(799, 599), 0xFF00FF00u);
    // A quad with a corner far beyond the guard band draws as its two triangles do when they are drawn
    // apart (and clipped).
    const float far = 1e8f;
    // The first wedge has corner 1, the second corner 2, 1e8 pixels out along one axis.
    const Vertex wedges[][4] = {{{200, 200, 0, 0xFF00FF00u, 0, 0}, {far, 250, 0, 0xFF00FF00u, 0, 0},
                                 {300, 300, 0, 0xFF00FF00u, 0, 0}, {200, 300, 0, 0xFF00FF00u, 0, 0}},
                                {{200, 200, 0, 0xFF00FF00u, 0, 0}, {300, 200, 0, 0xFF00FF00u, 0, 0},
                                 {250, far, 0, 0xFF00FF00u, 0, 0}, {200, 300, 0, 0xFF00FF00u, 0, 0}}};
    for (const auto& wedge : wedges) {
        begin(0);
        draw_vertices(wedge);
        device->EndScene();
        const test::Frame as_quad = frame();
        begin(0);
        // Same split as the quad, 0-1-2 and 2-3-0, drawn as a plain triangle list.
        const Vertex triangles[6] = {wedge[0], wedge[1], wedge[2], wedge[2], wedge[3], wedge[0]};
        write_vertices(triangles, sizeof triangles);
        device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
        device->EndScene();
        // Every pixel must match the quad draw, not just the covered ones.
        EXPECT_TRUE(frame().pixels == as_quad.pixels) << wedge[1].x;
        // More than 10000 green pixels shows the far corner did not make the wedge vanish.
        EXPECT_GT(std::count(as_quad.pixels.begin(), as_quad.pixels.end(), 0xFF00FF00u), 10000);
    }

    begin(0);
    const float nan = std::nanf("");
    const Vertex broken[4] = {{nan, 0, 0, 0xFFFFFFFFu, 0, 0},
                              {800, 0, 0, 0xFFFFFFFFu, 0, 0},
                              {800, 600, 0, 0xFFFFFFFFu, 0, 0},
                              {0, 600, 0, 0xFFFFFFFFu, 0, 0}};
    // A NaN position must not make the draw call fail.
    EXPECT_EQ(draw_vertices(broken), D3D_OK);
    EXPECT_EQ(frame().at(700, 100), 0xFF000000u) << "both triangles share the NaN vertex";
    // Behind the eye and beyond the far plane: nothing.
    draw_quad(0, 0, 800, 600);
    const Vertex behind[4] = {{0, 0, -5000, 0xFFFF0000u, 0, 0},
                              {800, 0, -5000, 0xFFFF0000u, 0, 0},
                              {800, 600, -5000, 0xFFFF0000u, 0, 0},
                              {0, 600, -5000, 0xFFFF0000u, 0, 0}};
    draw_vertices(behind);
    device->EndScene();
    f = frame();
    EXPECT_EQ(f.at(400, 300), 0xFFFFFFFFu) << "nothing behind the eye was drawn";
}

}
}
