/*
 * Checks the default camera matrices against fixed reference numbers, then loads textures from
 * in-memory PNG and DDS files through D3DXCreateTextureFromFileInMemoryEx. Both file builders
 * return whole files as byte vectors: PNGs go through the image codec and a temporary file, and
 * DDS files are assembled byte by byte. The loader fixture wraps the load call and repeats the
 * engine's two-attempt format fallback, so the tests can check padding, the format chosen, how
 * failures are reported and colour keying. Tests that inject failures or refuse formats call
 * test::reset_all between cases so that one case's setting does not reach the next.
 */
#include "d3d9_fixture.h"

#include "d3dx9/image_codec.h"
#include "temp_file.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kavo_platform::tests {
namespace {

// The engine's default camera numbers, bit for bit.
TEST(D3dx9_Matrices, DefaultViewAndProjectionReferenceNumbers)
{
    // d is the camera distance; near_plane and far_plane are checked below to be exactly half and
    // twice d.
    struct Case {
        float w, h, d, near_plane, far_plane;
    };
    for (const Case& c : {Case{800, 600, 1120.6152f, 560.3076f, 2241.2305f},
                          Case{1024, 768, 1434.1074f, 717.0537f, 2868.2148f}}) {
        SCOPED_TRACE(c.w);
        D3DXMATRIX view, projection;
        default_view(c.w, c.h, &view, &projection);
        // With row vectors, a world point (x, y, 0) goes to view space (x - w/2, h/2 - y, -d): the
        // centre of the screen comes to the axis, y is flipped so rows grow downwards, and the
        // plane lies d in front of the camera.
        const float expected_view[4][4] = {{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {-c.w / 2, c.h / 2, -c.d, 1}};
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col)
                EXPECT_EQ(view.m[r][col], expected_view[r][col]) << r << "," << col;
        EXPECT_EQ(projection._22, 3.7320509f);
        // _11 is _22 divided by the aspect ratio, for example 3.7320509 / (800 / 600) = 2.7990382,
        // which the 800-wide case below also checks exactly.
        EXPECT_EQ(projection._11, 3.7320509f / (c.w / c.h));
        EXPECT_EQ(projection._34, -1.0f);
        EXPECT_EQ(view._43, -c.d);
        EXPECT_EQ(c.d * 0.5f, c.near_plane);
        EXPECT_EQ(c.d * 2.0f, c.far_plane);
        EXPECT_EQ(projection._44, 0.0f);
        // The z = 0 plane lands at depth 2/3; the centre maps to itself.
        D3DXMATRIX m;
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col)
                m.m[r][col] = view.m[r][0] * projection.m[0][col] + view.m[r][1] * projection.m[1][col] +
                              view.m[r][2] * projection.m[2][col] + view.m[r][3] * projection.m[3][col];
        // Projects a point of the z = 0 plane to pixel x, pixel y and depth. For example, z = 0
        // gives clip z = d·4/3 − (d/2)·4/3 = 2d/3 and w = d, so the depth is 2/3.
        auto screen = [&](float x, float y) {
            float cx = x * m._11 + y * m._21 + m._41, cy = x * m._12 + y * m._22 + m._42;
            float cz = x * m._13 + y * m._23 + m._43, cw = x * m._14 + y * m._24 + m._44;
            return std::vector<float>{(cx / cw + 1) * c.w / 2, (1 - cy / cw) * c.h / 2, cz / cw};
        };
        EXPECT_FLOAT_EQ(screen(0, 0)[2], 0.6666667f);
        EXPECT_FLOAT_EQ(screen(c.w / 2, c.h / 2)[0], c.w / 2);
        if (c.w == 800) {
            EXPECT_EQ(projection._11, 2.7990382f);
            // These values follow the right-handed perspective layout: _33 = far / (near − far) =
            // 2241.2305 / −1680.9229 ≈ −1.3333334 and _43 = near · _33 ≈ −747.07684.
            EXPECT_EQ(projection._33, -1.3333334f);
            EXPECT_EQ(projection._43, -747.07684f);
            // The plane is shown slightly shrunk towards the centre: the corner (0, 0) lands
            // 0.3569 pixels right and 0.2677 pixels down, and the far corner lands the same
            // amounts inwards.
            const float points[][4] = {{0, 0, 0.3569f, 0.2677f}, {800, 600, 799.6431f, 599.7323f},
                                       {10, 20, 10.3480f, 20.2499f}};
            for (const auto& p : points) {
                EXPECT_NEAR(screen(p[0], p[1])[0], p[2], 1e-4);
                EXPECT_NEAR(screen(p[0], p[1])[1], p[3], 1e-4);
            }
        }
    }
}

std::vector<uint8_t> png_bytes(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb, bool alpha)
{
    // A unique path keeps parallel test runs from sharing the file. The file is removed once its
    // bytes are read, and if the write fails the test is marked failed.
    const std::string path = unique_temp_path("kavo_d3dx9_test.png");
    EXPECT_TRUE(image::write_png_file(path, argb.data(), w, h, alpha));
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

// "DDS " + a 124-byte header + uncompressed 32-bit pixels.
std::vector<uint8_t> dds_bytes(uint32_t w, uint32_t h, uint32_t pixel, bool alpha)
{
    // The 128 bytes are the 4-byte magic plus the 124-byte header. Each pixel takes 4 bytes and
    // rows are not padded, so the pitch at offset 20 is w * 4.
    std::vector<uint8_t> b(128 + size_t(w) * h * 4);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    std::memcpy(b.data(), "DDS ", 4);
    put(4, 124);
    // Header fields in little-endian order: flags, then height, width and pitch. The pixel format
    // block at 76 gives its size, the RGB flag (plus alpha when wanted), the bit count and the
    // channel masks. The caps word sits at 108.
    put(8, 0x1 | 0x2 | 0x4 | 0x1000);
    put(12, h);
    put(16, w);
    put(20, w * 4);
    put(76, 32);
    put(80, 0x40 | (alpha ? 0x1 : 0));
    put(88, 32);
    put(92, 0x00FF0000);
    put(96, 0x0000FF00);
    put(100, 0x000000FF);
    put(104, alpha ? 0xFF000000 : 0);
    put(108, 0x1000);
    // Every pixel gets the same value, so a loaded texture can be checked through its format
    // alone.
    for (size_t i = 0; i < size_t(w) * h; ++i)
        put(128 + i * 4, pixel);
    return b;
}

class D3dx9_Loader : public D3d9_Test {
protected:
    HRESULT load(const std::vector<uint8_t>& bytes, D3DFORMAT format, IDirect3DTexture9** texture,
                 D3DXIMAGE_INFO* info = nullptr, D3DCOLOR key = 0)
    {
        // Asks for one level, the managed pool and no filtering. The loaded image is therefore
        // copied as it is, and any padding is left as the loader fills it.
        return D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), static_cast<UINT>(bytes.size()),
                                                   D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, format, D3DPOOL_MANAGED,
                                                   D3DX_FILTER_NONE, D3DX_DEFAULT, key, info, nullptr, texture);
    }

    // The engine's two attempts: the file's own format first for "DDS ", A8R8G8B8 first otherwise.
    IDirect3DTexture9* load_like_the_engine(const std::vector<uint8_t>& bytes)
    {
        bool dds = bytes.size() >= 4 && std::memcmp(bytes.data(), "DDS ", 4) == 0;
        IDirect3DTexture9* texture = nullptr;
        // The second attempt runs only when the first fails. The texture stays null when both
        // fail, which relies on a failed load leaving its output alone, as a later test checks.
        if (FAILED(load(bytes, dds ? D3DFMT_UNKNOWN : D3DFMT_A8R8G8B8, &texture)))
            load(bytes, dds ? D3DFMT_A8R8G8B8 : D3DFMT_UNKNOWN, &texture);
        return texture;
    }

    static D3DSURFACE_DESC desc(IDirect3DTexture9* texture)
    {
        D3DSURFACE_DESC d{};
        EXPECT_EQ(texture->GetLevelDesc(0, &d), D3D_OK);
        return d;
    }
};

TEST_F(D3dx9_Loader, PowerOfTwoSizeWithImageTopLeftOnTransparentBlack)
{
    std::vector<uint32_t> argb(100 * 60);
    // Each texel holds its own column in red and its row in green, so a misplaced copy would show
    // as a wrong value.
    for (size_t i = 0; i < argb.size(); ++i)
        argb[i] = 0xFF000000u | uint32_t(i % 100) << 16 | uint32_t(i / 100) << 8 | 0x33;
    IDirect3DTexture9* texture = nullptr;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(load(png_bytes(100, 60, argb, false), D3DFMT_A8R8G8B8, &texture, &info), D3D_OK);
    // 100 × 60 is rounded up to the next powers of two, 128 × 64. The info block still reports the
    // source size.
    EXPECT_EQ(desc(texture).Width, 128u);
    EXPECT_EQ(desc(texture).Height, 64u);
    EXPECT_EQ(desc(texture).Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(info.Width, 100u);
    EXPECT_EQ(info.Height, 60u);
    EXPECT_EQ(info.Depth, 1u);
    EXPECT_EQ(info.MipLevels, 1u);
    EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Pitch is in bytes, so Pitch / 4 is the row stride in texels.
    auto at = [&](int x, int y) { return static_cast<const uint32_t*>(locked.pBits)[y * (locked.Pitch / 4) + x]; };
    EXPECT_EQ(at(0, 0), argb[0]);
    EXPECT_EQ(at(99, 59), argb[59 * 100 + 99]);
    // Texels right of column 99 and below row 59 are padding and must read as 0, that is
    // transparent black.
    EXPECT_EQ(at(100, 0), 0u);
    EXPECT_EQ(at(127, 63), 0u);
    EXPECT_EQ(at(50, 60), 0u);
    texture->UnlockRect(0);
    texture->Release();
}

TEST_F(D3dx9_Loader, FormatRulesAndTheSecondAttempt)
{
    const std::vector<uint8_t> opaque_png = png_bytes(4, 4, std::vector<uint32_t>(16, 0xFF804020u), false);
    const std::vector<uint8_t> alpha_png = png_bytes(4, 4, std::vector<uint32_t>(16, 0x80804020u), true);
    const std::vector<uint8_t> x8_dds = dds_bytes(4, 4, 0x00804020u, false);
    struct Case {
        const char* name;
        const std::vector<uint8_t>* bytes;
        D3DFORMAT rejected;
        D3DFORMAT expected;
    };
    // rejected is the format the fake device refuses (UNKNOWN means none). expected is the
    // resulting texture format, or UNKNOWN when both attempts must fail and no texture is
    // returned.
    const Case cases[] = {
        {"png", &opaque_png, D3DFMT_UNKNOWN, D3DFMT_A8R8G8B8},
        {"png, A8R8G8B8 refused", &opaque_png, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8},
        {"png with alpha, A8R8G8B8 refused", &alpha_png, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN},
        {"dds", &x8_dds, D3DFMT_UNKNOWN, D3DFMT_X8R8G8B8},
        {"dds, X8R8G8B8 refused", &x8_dds, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::reset_all();
        if (c.rejected != D3DFMT_UNKNOWN)
            test::reject_texture_format(c.rejected);
        IDirect3DTexture9* texture = load_like_the_engine(*c.bytes);
        if (c.expected == D3DFMT_UNKNOWN) {
            EXPECT_EQ(texture, nullptr);
            continue;
        }
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(desc(texture).Format, c.expected);
        texture->Release();
    }
}

TEST_F(D3dx9_Loader, FailuresLeaveTheOutputUntouched)
{
    const std::vector<uint8_t> png = png_bytes(2, 2, std::vector<uint32_t>(4, 0xFFFFFFFFu), false);
    // 8193 pixels wide is refused with D3DERR_NOTAVAILABLE, separately from malformed data.
    const std::vector<uint8_t> wide = png_bytes(8193, 1, std::vector<uint32_t>(8193, 0xFFFFFFFFu), false);
    const std::vector<uint8_t> garbage = {'D', 'D', 'S'};
    // The sentinel is never dereferenced. It only shows whether any failing call wrote to the
    // output pointer.
    auto* const sentinel = reinterpret_cast<IDirect3DTexture9*>(0x1234);
    IDirect3DTexture9* texture = sentinel;
    auto call = [&](IDirect3DDevice9* dev, const void* data, UINT size, IDirect3DTexture9** out) {
        return D3DXCreateTextureFromFileInMemoryEx(dev, data, size, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8,
                                                   D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0, nullptr,
                                                   nullptr, out);
    };
    EXPECT_EQ(call(nullptr, png.data(), UINT(png.size()), &texture), D3DERR_INVALIDCALL);
    EXPECT_EQ(call(device, nullptr, UINT(png.size()), &texture), D3DERR_INVALIDCALL);
    EXPECT_EQ(call(device, png.data(), 0, &texture), D3DERR_INVALIDCALL);
    EXPECT_EQ(call(device, png.data(), UINT(png.size()), nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(call(device, garbage.data(), UINT(garbage.size()), &texture), D3DXERR_INVALIDDATA);
    // Half a valid PNG counts as invalid data, not as a device error.
    EXPECT_EQ(call(device, png.data(), UINT(png.size() / 2), &texture), D3DXERR_INVALIDDATA);
    EXPECT_EQ(call(device, wide.data(), UINT(wide.size()), &texture), D3DERR_NOTAVAILABLE);
    // The device's next CreateTexture fails, so decoding succeeds but creating the texture does
    // not.
    test::fail_next("CreateTexture", E_OUTOFMEMORY);
    EXPECT_EQ(call(device, png.data(), UINT(png.size()), &texture), E_OUTOFMEMORY);
    EXPECT_EQ(texture, sentinel);
    // No managed texture is left alive by any of the failures above.
    EXPECT_EQ(test::live_objects(D3DRTYPE_TEXTURE, D3DPOOL_MANAGED), 0);
}

TEST_F(D3dx9_Loader, ColourKeyBecomesTransparentBlack)
{
    std::vector<uint32_t> argb = {0xFFFF00FFu, 0xFF102030u, 0xFFFF00FFu, 0xFF405060u};
    IDirect3DTexture9* texture = nullptr;
    // The key is compared as a full ARGB value; the magenta texels at positions 0 and 2 must
    // become 0 while the others keep their values.
    ASSERT_EQ(load(png_bytes(2, 2, argb, false), D3DFMT_A8R8G8B8, &texture, nullptr, 0xFFFF00FFu), D3D_OK);
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
    const auto* texels = static_cast<const uint32_t*>(locked.pBits);
    EXPECT_EQ(texels[0], 0u);
    EXPECT_EQ(texels[1], 0xFF102030u);
    EXPECT_EQ(texels[2], 0u);
    texture->UnlockRect(0);
    texture->Release();
}

}
}
