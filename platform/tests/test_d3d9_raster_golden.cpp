#include "d3d9_fixture.h"

namespace kavo_platform::tests {
namespace {

class Raster_Golden : public D3d9_Test {
protected:
    void SetUp() override
    {
        D3d9_Test::SetUp();
        engine_setup();
    }
};

// FNV-1a over the RGB of every pixel.
uint64_t rgb_hash(const test::Frame& frame)
{
    uint64_t hash = 14695981039346656037ull;
    for (uint32_t pixel : frame.pixels)
        for (int shift : {16, 8, 0}) {
            hash ^= (pixel >> shift) & 0xFF;
            hash *= 1099511628211ull;
        }
    return hash;
}

// A frame of every kind of draw the engine makes (the four blend modes, point and linear filtering,
// textures with and without alpha, no texture, turned and stretched quads, overlaps, quads off the
// edges, lines), compared with the frame the rasteriser drew before its kernels were vectorised
// further: any change to a pixel shows.
TEST_F(Raster_Golden, MixedFrameIsUnchanged)
{
    IDirect3DTexture9* argb =
        make_texture(64, 32, [](UINT x, UINT y) { return (x * 4) << 24 | (x * 37 + y * 11) % 256 << 16 | y << 8 | 0x5A; });
    IDirect3DTexture9* x8 = make_texture(
        16, 16, [](UINT x, UINT y) { return (x * 16) << 16 | (y * 16) << 8 | (x ^ y) * 16; }, D3DFMT_X8R8G8B8);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00204060, 1.0f, 0);
    device->BeginScene();
    int n = 0;
    for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR})
        for (int mode = 0; mode < 4; ++mode)
            for (uint32_t colour : {0xFFFFFFFFu, 0xC0A08060u}) {
                set_filter(filter);
                set_blend(mode);
                device->SetTexture(0, n % 5 == 4 ? nullptr : n % 3 == 2 ? x8 : argb);
                float x = -20.5f + 95.1f * (n % 9), y = -15.3f + 150.3f * (n / 9);
                draw_quad(x, y, x + 83.3f, y + 121.9f, colour, -0.3f, 0.2f, 1.7f, 2.9f);
                const Vertex turned[4] = {{x + 9.1f, y + 300.2f, 0.0f, colour, -0.3f, 0.2f},
                                          {x + 88.4f, y + 309.6f, 0.0f, colour, 1.7f, 0.2f},
                                          {x + 79.5f, y + 421.3f, 0.0f, colour, 1.7f, 2.9f},
                                          {x - 0.6f, y + 411.9f, 0.0f, colour, -0.3f, 2.9f}};
                draw_vertices(turned);
                draw_quad(x + 5.6f, y + 40.2f, x + 69.6f, y + 72.2f, colour, 0.5f, 0.25f, 1.5f, 1.25f);
                draw_quad(x + 30.0f, y + 10.0f, x + 37.0f, y + 13.0f, colour);
                ++n;
            }
    device->SetTexture(0, nullptr);
    ASSERT_EQ(draw_line({10.5f, 590.0f, 0, 0xFFFF8000u, 0, 0}, {790.0f, 7.3f, 0, 0x80FFFFFFu, 0, 0}), D3D_OK);
    device->EndScene();
    EXPECT_EQ(rgb_hash(frame()), 580487005579288484ull);
    argb->Release();
    x8->Release();
}

// Quads in perspective (w varying across a quad, and level at w = 2) and quads whose corners differ in
// colour, in every blend mode and filter, compared with the frame the rasteriser drew before a quad's
// two triangles shared their set-up.
TEST_F(Raster_Golden, PerspectiveAndShadedQuadsAreUnchanged)
{
    IDirect3DTexture9* texture =
        make_texture(32, 32, [](UINT x, UINT y) { return (x * 8 + 7) << 24 | (x * 29 + y * 13) % 256 << 16 | y * 8 << 8 | 0x3C; });
    D3DXMATRIX identity, projection;
    D3DXMatrixIdentity(&identity);
    projection = identity;
    projection._33 = 0.0f;
    projection._43 = 0.5f;  // z = 0.5, depth 0.5 / w
    projection._34 = 1.0f;
    projection._44 = 0.0f;  // w = z
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetTexture(0, texture);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00406080, 1.0f, 0);
    device->BeginScene();
    // The corner at target pixel (x, y) with w and texture coordinates (u, v).
    auto corner = [](float x, float y, float w, uint32_t colour, float u, float v) {
        return Vertex{(x / 400.0f - 1.0f) * w, (1.0f - y / 300.0f) * w, w, colour, u, v};
    };
    const uint32_t tint = 0xC0A08060u, pale = 0x70FFE0C0u, white = 0xFFFFFFFFu;
    for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR})
        for (int mode = 0; mode < 4; ++mode) {
            set_filter(filter);
            set_blend(mode);
            const float x = 10.5f + 195.3f * mode, y = 12.2f + 290.1f * (filter == D3DTEXF_LINEAR);
            const Vertex receding[4] = {corner(x, y, 1.0f, tint, -0.2f, 0.1f), corner(x + 150.2f, y + 30.3f, 3.0f, tint, 1.3f, 0.1f),
                                        corner(x + 150.2f, y + 110.7f, 3.0f, tint, 1.3f, 1.6f),
                                        corner(x, y + 140.1f, 1.0f, tint, -0.2f, 1.6f)};
            const Vertex level[4] = {corner(x + 20.3f, y + 150.1f, 2.0f, white, 0.0f, 0.0f),
                                     corner(x + 90.8f, y + 150.1f, 2.0f, white, 2.0f, 0.0f),
                                     corner(x + 90.8f, y + 270.4f, 2.0f, white, 2.0f, 1.0f),
                                     corner(x + 20.3f, y + 270.4f, 2.0f, white, 0.0f, 1.0f)};
            const Vertex shaded[4] = {corner(x + 60.1f, y + 60.6f, 1.5f, pale, 0.1f, 0.1f),
                                      corner(x + 180.4f, y + 70.2f, 1.5f, pale, 0.9f, 0.1f),
                                      corner(x + 170.9f, y + 250.3f, 1.5f, pale, 0.9f, 0.9f),
                                      corner(x + 50.7f, y + 240.8f, 1.5f, tint, 0.1f, 0.9f)};
            draw_vertices(receding);
            draw_vertices(level);
            draw_vertices(shaded);
        }
    device->EndScene();
    EXPECT_EQ(rgb_hash(frame()), 643429333855899285ull);
    texture->Release();
}

}
}
