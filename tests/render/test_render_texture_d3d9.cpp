/*
 * Tests the Direct3D 9 texture through the render fixture. A texture created from a file holds the
 * provider's bytes until its first draw and decodes them then. The bytes go back to the provider
 * after a successful decode, or on destroy if the texture was never drawn. Further tests pin the
 * order in which native formats are tried, the reference count a wrapped texture holds, and the
 * error create_texture throws without a root object.
 */
#include <algorithm>

#include <kavo/kavoerror.h>

#include "render/render_fixture.h"

namespace kavo_test {
namespace {

namespace test = kavo_platform::test;

// Reads level 0 of the native texture. If there is no native texture yet, it records a failure and
// returns a zeroed description.
D3DSURFACE_DESC level_of(kavo::Render_Texture* texture)
{
    D3DSURFACE_DESC description{};
    IDirect3DTexture9* native = static_cast<kavo::Render_Texture_D3d9*>(texture)->get_direct_d3d9_texture();
    EXPECT_NE(nullptr, native);
    if (native) {
        EXPECT_EQ(D3D_OK, native->GetLevelDesc(0, &description));
    }
    return description;
}

// Compares pointers, not byte contents, so this asks whether this exact buffer was handed back.
bool returned(const Memory_Provider& provider, const unsigned char* bytes)
{
    return std::find(provider.returned.begin(), provider.returned.end(), bytes) != provider.returned.end();
}

class Render_Texture_D3d9_Test : public Render_Fixture {
protected:
    void draw(kavo::Render_Texture* texture)
    {
        kavo::Render_Quad quad = make_quad(10, 10, 20, 20, 0xFFFFFFFF, texture);
        render->draw_quad(&quad);
    }
};

TEST_F(Render_Texture_D3d9_Test, decodes_at_the_first_draw_to_a_power_of_two_and_returns_the_bytes)
{
    open();
    provider->files["sprite.bmp"] = bmp_file(100, 60, 0x00FF00);
    kavo::Render_Texture* texture = render->create_texture("sprite.bmp", "textures");
    // The bytes are loaded at create_texture, yet the size stays zero and nothing is returned
    // until a draw.
    ASSERT_EQ(1u, provider->loaded.size());
    EXPECT_EQ(0.0f, texture->get_size().width);
    EXPECT_EQ(0.0f, texture->get_size().height);
    EXPECT_TRUE(provider->returned.empty());

    begin_frame();
    draw(texture);
    // A 100 by 60 bitmap is rounded up to powers of two: 100 becomes 128 and 60 becomes 64.
    EXPECT_EQ(128.0f, texture->get_size().width);
    EXPECT_EQ(64.0f, texture->get_size().height);
    EXPECT_EQ(0.0f, texture->get_original_data_size().width);
    EXPECT_EQ(0.0f, texture->get_original_data_size().height);
    EXPECT_EQ(std::vector<const unsigned char*>{provider->loaded[0]}, provider->returned);

    render->end_scene();
    ASSERT_TRUE(render->begin_scene());
    draw(texture);
    render->destroy_texture(texture);
    // A second draw and the destroy return nothing more, so the bytes go back once only.
    EXPECT_EQ(1u, provider->returned.size());
}

TEST_F(Render_Texture_D3d9_Test, a_texture_never_drawn_gives_its_bytes_back_when_destroyed)
{
    open();
    provider->files["sprite.bmp"] = bmp_file(4, 4, 0x00FF00);
    kavo::Render_Texture* texture = render->create_texture("sprite.bmp", "textures");
    render->destroy_texture(texture);
    // Without a draw the bytes are still held, and destroy returns exactly the pointers that were
    // loaded.
    EXPECT_EQ(provider->loaded, provider->returned);
}

TEST_F(Render_Texture_D3d9_Test, a_failed_decode_keeps_the_bytes_and_the_bound_texture_and_is_tried_again)
{
    open();
    provider->files["red.bmp"] = bmp_file(8, 8, 0xFF0000);
    provider->files["broken.png"] = {0x89, 'P', 'N', 'G', 1, 2, 3, 4};
    kavo::Render_Texture* red = render->create_texture("red.bmp", "textures");
    kavo::Render_Texture* broken = render->create_texture("broken.png", "textures");
    begin_frame();
    kavo::Render_Quad red_quad = make_quad(0, 0, 800, 600, 0xFFFFFFFF, red);
    render->draw_quad(&red_quad);

    // Two rounds show that a failed decode is retried on every draw, and each time the bytes stay
    // lent and the size stays zero.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            draw(broken);
            ADD_FAILURE() << "the broken texture decoded";
        } catch (const kavo::render_error& error) {
            EXPECT_STREQ("CreateTexture failed ", error.what());
        }
        EXPECT_FALSE(returned(*provider, provider->loaded[1]));
        EXPECT_EQ(0.0f, broken->get_size().width);
    }

    // Clearing the journal leaves only the redraw's calls. Zero SetTexture calls means the red
    // texture stayed bound through the failed draws, and the centre pixel shows it still draws
    // red.
    test::journal_clear(device);
    render->clear(0);
    render->draw_quad(&red_quad);
    EXPECT_EQ(0, count("SetTexture"));
    EXPECT_EQ(0xFF0000u, frame().at(400, 300) & 0xFFFFFF);
}

// The rejected field names the format the platform refuses to create, with D3DFMT_UNKNOWN meaning
// none is refused.
struct Format_Case {
    const char* name;
    bool dds;
    D3DFORMAT rejected;
    D3DFORMAT expected;
};

class Texture_Formats : public Render_Texture_D3d9_Test, public ::testing::WithParamInterface<Format_Case> {};

TEST_P(Texture_Formats, dds_files_try_their_own_format_first_and_others_argb_first)
{
    const Format_Case& c = GetParam();
    open();
    provider->files["image"] = c.dds ? dds_file(4, 4, 0xFF123456, false) : bmp_file(4, 4, 0x123456);
    if (c.rejected != D3DFMT_UNKNOWN)
        test::reject_texture_format(c.rejected);
    kavo::Render_Texture* texture = render->create_texture("image", "textures");
    begin_frame();
    draw(texture);
    EXPECT_EQ(c.expected, level_of(texture).Format);
    EXPECT_EQ(4.0f, texture->get_size().width);
}

// DDS files get their own format unless it is refused, and then A8R8G8B8. Bitmaps get A8R8G8B8
// unless it is refused, and then their own format.
INSTANTIATE_TEST_SUITE_P(
    Orders, Texture_Formats,
    ::testing::Values(Format_Case{"dds_own_format", true, D3DFMT_UNKNOWN, D3DFMT_X8R8G8B8},
                      Format_Case{"dds_then_argb", true, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8},
                      Format_Case{"bmp_argb", false, D3DFMT_UNKNOWN, D3DFMT_A8R8G8B8},
                      Format_Case{"bmp_then_own_format", false, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}),
    [](const ::testing::TestParamInfo<Format_Case>& info) { return std::string(info.param.name); });

TEST_F(Render_Texture_D3d9_Test, a_wrapped_texture_holds_one_reference)
{
    open();
    IDirect3DTexture9* native = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &native, nullptr));
    {
        kavo::Render_Texture_D3d9 wrapped(*render, native);
        // Wrapping takes one reference, and setting the same pointer again keeps the count at two.
        // Leaving the scope drops it back to one, which the test releases itself.
        EXPECT_EQ(2u, test::refcount(native));
        wrapped.set_direct_d3d9_texture(native);
        EXPECT_EQ(2u, test::refcount(native));
        wrapped.ckeck_loaded();
        EXPECT_EQ(native, wrapped.get_direct_d3d9_texture());
        EXPECT_EQ(0.0f, wrapped.get_size().width);
    }
    EXPECT_EQ(1u, test::refcount(native));
    native->Release();
}

// No fixture runs here, so no Root singleton exists and loading from a file throws.
TEST(Render_Texture_Without_Root, load_from_file_needs_the_root_object)
{
    kavo::Render_System_D3d9 render;
    try {
        render.create_texture("sprite.bmp", "textures");
        ADD_FAILURE() << "create_texture did not throw";
    } catch (const kavo::render_error& error) {
        EXPECT_STREQ(" Root::singleton object has not been created!", error.what());
    }
}

}
}
