/*
 * Tests Render_System_D3d9 against the journaling test device. They cover the default view and
 * projection that begin_scene sets, matrices that wait for the next frame, and the initial render,
 * stage and sampler states. They also cover which state changes each draw makes, when textures are
 * bound and destroyed, calls made before initialise, and initialise failures that must leave no
 * window or device behind. Checks read state back from the device or count journal calls, mostly
 * after journal_clear so only the calls under test remain.
 */
#include <cstring>

#include <d3dx9.h>

#include <kavo/kavoerror.h>
#include <kavo/kavowindoweventutilities.h>

#include "render/render_fixture.h"
#include "support/error_text.h"

namespace kavo_test {
namespace {

namespace test = kavo_platform::test;
using kavo::Render_Blend;

// The message that each call needing the window must throw before initialise, and again after an
// initialise that failed.
const std::string NEEDS_WINDOW = "render system needs the render window: call initialise first";

// Reads the device's matrix and records a test failure if GetTransform does not return D3D_OK.
D3DMATRIX transform(IDirect3DDevice9* device, D3DTRANSFORMSTATETYPE type)
{
    D3DMATRIX matrix;
    EXPECT_EQ(D3D_OK, device->GetTransform(type, &matrix));
    return matrix;
}

// Compares bit patterns, so the device must hold exactly what the reference computation produced,
// not just values that compare equal as floats.
bool same_bits(const D3DMATRIX& a, const D3DMATRIX& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Window size with the eye distance and clip planes begin_scene should use for it; in both
// instances near_plane is half of d and far_plane is twice d.
struct Camera_Case {
    int width;
    int height;
    float d;
    float near_plane;
    float far_plane;
};

class Default_Camera : public Render_Fixture, public ::testing::WithParamInterface<Camera_Case> {};

TEST_P(Default_Camera, begin_scene_sets_the_default_view_and_projection)
{
    const Camera_Case& c = GetParam();
    open(c.width, c.height);
    ASSERT_TRUE(render->begin_scene());

    const float cx = c.width * 0.5f;
    const float cy = c.height * 0.5f;
    // The eye sits d in front of the window centre and looks toward +z; an up of -y makes screen y
    // grow downward.
    const D3DXVECTOR3 eye(cx, cy, -c.d);
    const D3DXVECTOR3 at(cx, cy, 1.0f);
    const D3DXVECTOR3 up(0.0f, -1.0f, 0.0f);
    D3DXMATRIX view;
    D3DXMatrixLookAtRH(&view, &eye, &at, &up);
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovRH(&projection, 0.5235988f, float(c.width) / float(c.height), c.near_plane,
                               c.far_plane);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);

    const D3DMATRIX device_view = transform(device, D3DTS_VIEW);
    EXPECT_TRUE(same_bits(view, device_view));
    // This view moves the window centre to the origin: x by -cx, y by +cy because of the flipped
    // axis, and z by -d.
    EXPECT_EQ(-cx, device_view._41);
    EXPECT_EQ(cy, device_view._42);
    EXPECT_EQ(-c.d, device_view._43);
    EXPECT_TRUE(same_bits(projection, transform(device, D3DTS_PROJECTION)));
    EXPECT_TRUE(same_bits(identity, transform(device, D3DTS_WORLD)));
}

INSTANTIATE_TEST_SUITE_P(Window_Sizes, Default_Camera,
                         ::testing::Values(Camera_Case{800, 600, 1120.6152f, 560.3076f, 2241.2305f},
                                           Camera_Case{1024, 768, 1434.1074f, 717.0537f, 2868.2148f}));

using Render_System_D3d9_Test = Render_Fixture;

TEST_F(Render_System_D3d9_Test, default_projection_numbers_at_800_by_600)
{
    open();
    ASSERT_TRUE(render->begin_scene());
    const D3DMATRIX projection = transform(device, D3DTS_PROJECTION);
    // Worked from the 800 by 600 case: _22 is 3.7320509, and _11 divides it by the aspect 800 /
    // 600 to give 2.7990382. With near 560.3076 and far 2241.2305, the right-handed terms are far
    // / (near - far) = -1.3333 and near * far / (near - far) = -747.08.
    EXPECT_FLOAT_EQ(2.7990382f, projection._11);
    EXPECT_FLOAT_EQ(3.7320509f, projection._22);
    EXPECT_FLOAT_EQ(-1.3333334f, projection._33);
    EXPECT_EQ(-1.0f, projection._34);
    EXPECT_FLOAT_EQ(-747.07684f, projection._43);
    EXPECT_EQ(0.0f, projection._44);
}

TEST_F(Render_System_D3d9_Test, a_matrix_set_during_a_frame_reaches_the_device_at_the_next_begin_scene)
{
    open();
    ASSERT_TRUE(render->begin_scene());
    const D3DMATRIX default_view = transform(device, D3DTS_VIEW);
    D3DXMATRIX moved = default_view;
    moved._41 += 25.0f;
    render->set_view_matrix(&moved);
    render->set_world_matrix(&moved);
    // Matrices set in the middle of a frame leave the device unchanged until the next begin_scene.
    EXPECT_TRUE(same_bits(default_view, transform(device, D3DTS_VIEW)));
    render->end_scene();

    ASSERT_TRUE(render->begin_scene());
    EXPECT_TRUE(same_bits(moved, transform(device, D3DTS_VIEW)));
    EXPECT_TRUE(same_bits(moved, transform(device, D3DTS_WORLD)));
    render->end_scene();

    // A null view brings back the default view at the next begin_scene.
    render->set_view_matrix(nullptr);
    ASSERT_TRUE(render->begin_scene());
    EXPECT_TRUE(same_bits(default_view, transform(device, D3DTS_VIEW)));
}

TEST_F(Render_System_D3d9_Test, initialise_sets_the_default_states_and_the_stored_texture_filter)
{
    // Stored before open, so initialise applies it; it shows below as linear magnification and
    // minification.
    render->set_config_options("TextureFilter", "true");
    open();
    const std::pair<D3DRENDERSTATETYPE, DWORD> render_states[] = {
        {D3DRS_CULLMODE, D3DCULL_NONE},        {D3DRS_LIGHTING, FALSE},
        {D3DRS_ALPHABLENDENABLE, TRUE},        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}, {D3DRS_ALPHATESTENABLE, TRUE},
        {D3DRS_ALPHAREF, 1},                   {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL}};
    for (const auto& state : render_states) {
        DWORD value = 0;
        device->GetRenderState(state.first, &value);
        EXPECT_EQ(state.second, value) << "render state " << state.first;
    }
    const std::pair<D3DTEXTURESTAGESTATETYPE, DWORD> stage_states[] = {
        {D3DTSS_COLOROP, D3DTOP_MODULATE}, {D3DTSS_COLORARG1, D3DTA_TEXTURE}, {D3DTSS_COLORARG2, D3DTA_DIFFUSE},
        {D3DTSS_ALPHAOP, D3DTOP_MODULATE}, {D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {D3DTSS_ALPHAARG2, D3DTA_DIFFUSE}};
    for (const auto& state : stage_states) {
        DWORD value = 0;
        device->GetTextureStageState(0, state.first, &value);
        EXPECT_EQ(state.second, value) << "stage state " << state.first;
    }
    const std::pair<D3DSAMPLERSTATETYPE, DWORD> sampler_states[] = {
        {D3DSAMP_MIPFILTER, D3DTEXF_POINT}, {D3DSAMP_MAGFILTER, D3DTEXF_LINEAR}, {D3DSAMP_MINFILTER, D3DTEXF_LINEAR}};
    for (const auto& state : sampler_states) {
        DWORD value = 0;
        device->GetSamplerState(0, state.first, &value);
        EXPECT_EQ(state.second, value) << "sampler state " << state.first;
    }
}

TEST_F(Render_System_D3d9_Test, begin_scene_sets_magnification_and_minification_twice)
{
    open();
    test::journal_clear(device);
    ASSERT_TRUE(render->begin_scene());
    // One begin_scene right after open sets three transforms, the fixed render and stage states,
    // and the samplers.
    EXPECT_EQ(3, count("SetTransform"));
    EXPECT_EQ(8, count("SetRenderState"));
    EXPECT_EQ(6, count("SetTextureStageState"));
    EXPECT_EQ(1, count("SetSamplerState", {0, D3DSAMP_MIPFILTER}));
    // The filter is off by default, so both filters are set to point, twice each.
    EXPECT_EQ(2, count("SetSamplerState", {0, D3DSAMP_MAGFILTER, D3DTEXF_POINT}));
    EXPECT_EQ(2, count("SetSamplerState", {0, D3DSAMP_MINFILTER, D3DTEXF_POINT}));
    EXPECT_EQ(1, count("SetFVF", {0x142}));
    // One index buffer and one vertex format are set per frame, then BeginScene is called.
    EXPECT_EQ(1, count("SetIndices"));
    EXPECT_EQ(1, count("BeginScene"));
}

// The blend states one draw sets: -1 when it sets none.
struct Blend_Step {
    // -1 in dest_blend and color_op means the draw sets neither state; blend is the mode passed to
    // the quad.
    int blend;
    int dest_blend;
    int color_op;
};

TEST_F(Render_System_D3d9_Test, blend_states_are_set_only_when_the_mode_changes)
{
    open();
    provider->files["red.bmp"] = bmp_file(8, 8, 0xFF0000);
    kavo::Render_Texture* texture = render->create_texture("red.bmp", "textures");
    // Traced: the frame starts in the alpha states, so the first alpha quad sets nothing. Additive
    // changes both states, and a second additive changes none. Each color-add mode changes them
    // again, and the unknown mode 7 sets nothing both times. Alpha after it sets the alpha states,
    // since the last states applied were those of blend_alpha_color_add.
    const Blend_Step steps[] = {
        {kavo::blend_alpha, -1, -1},
        {kavo::blend_additive, D3DBLEND_ONE, D3DTOP_MODULATE},
        {kavo::blend_additive, -1, -1},
        {kavo::blend_additive_color_add, D3DBLEND_ONE, D3DTOP_ADD},
        {kavo::blend_alpha_color_add, D3DBLEND_INVSRCALPHA, D3DTOP_ADD},
        {7, -1, -1},
        {7, -1, -1},
        {kavo::blend_alpha, D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE},
        {kavo::blend_additive, D3DBLEND_ONE, D3DTOP_MODULATE},
    };
    begin_frame();
    for (const Blend_Step& step : steps) {
        test::journal_clear(device);
        kavo::Render_Quad quad = make_quad(10, 10, 20, 20, 0xFFFFFFFF, texture, Render_Blend(step.blend));
        render->draw_quad(&quad);
        // Both states change together, so one flag covers all four counts.
        const bool changes = step.dest_blend >= 0;
        SCOPED_TRACE("blend " + std::to_string(step.blend));
        EXPECT_EQ(changes ? 1 : 0, count("SetRenderState", {D3DRS_DESTBLEND}));
        EXPECT_EQ(changes ? 1 : 0, count("SetRenderState", {D3DRS_DESTBLEND, uint64_t(step.dest_blend)}));
        EXPECT_EQ(changes ? 1 : 0, count("SetTextureStageState", {0, D3DTSS_COLOROP}));
        EXPECT_EQ(changes ? 1 : 0, count("SetTextureStageState", {0, D3DTSS_COLOROP, uint64_t(step.color_op)}));
        // Every quad, whatever its mode, is drawn as one indexed list of two triangles over four
        // vertices.
        EXPECT_EQ(1, count("DrawIndexedPrimitive", {D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2}));
    }
    render->end_scene();

    // The next frame starts from the alpha states, so the same additive quad sets its states again; the
    // texture stays bound across frames.
    ASSERT_TRUE(render->begin_scene());
    test::journal_clear(device);
    kavo::Render_Quad quad = make_quad(10, 10, 20, 20, 0xFFFFFFFF, texture, kavo::blend_additive);
    render->draw_quad(&quad);
    EXPECT_EQ(1, count("SetRenderState", {D3DRS_DESTBLEND, D3DBLEND_ONE}));
    EXPECT_EQ(1, count("SetTextureStageState", {0, D3DTSS_COLOROP, D3DTOP_MODULATE}));
    EXPECT_EQ(0, count("SetTexture"));
}

TEST_F(Render_System_D3d9_Test, a_texture_is_bound_only_when_it_changes)
{
    open();
    provider->files["red.bmp"] = bmp_file(8, 8, 0xFF0000);
    provider->files["blue.bmp"] = bmp_file(8, 8, 0x0000FF);
    kavo::Render_Texture* red = render->create_texture("red.bmp", "textures");
    kavo::Render_Texture* blue = render->create_texture("blue.bmp", "textures");
    begin_frame();
    test::journal_clear(device);
    // Binds happen for red, blue, null and red: four of the six quads, because repeats are
    // skipped.
    kavo::Render_Texture* sequence[] = {red, red, blue, nullptr, nullptr, red};
    for (kavo::Render_Texture* texture : sequence) {
        kavo::Render_Quad quad = make_quad(10, 10, 20, 20, 0xFFFFFFFF, texture);
        render->draw_quad(&quad);
    }
    kavo::Render_Line line;
    line.blend = kavo::blend_alpha;
    render->draw_line(&line);
    // The line adds a fifth bind, of null, since it has no texture; both null binds show as
    // arguments 0, 0.
    EXPECT_EQ(5, count("SetTexture"));
    EXPECT_EQ(2, count("SetTexture", {0, 0}));
    // A line list of one line, starting at vertex 0.
    EXPECT_EQ(1, count("DrawPrimitive", {D3DPT_LINELIST, 0, 1}));
}

TEST_F(Render_System_D3d9_Test, destroying_the_bound_texture_makes_the_next_draw_bind_even_null)
{
    open();
    provider->files["red.bmp"] = bmp_file(8, 8, 0xFF0000);
    kavo::Render_Texture* red = render->create_texture("red.bmp", "textures");
    begin_frame();
    kavo::Render_Quad textured = make_quad(10, 10, 20, 20, 0xFFFFFFFF, red);
    render->draw_quad(&textured);
    kavo::Render_Quad plain = make_quad(10, 10, 20, 20, 0xFFFFFFFF);
    render->draw_quad(&plain);
    render->draw_quad(&textured);

    // Once the bound texture is destroyed, the next draw still binds, here null, so the device no
    // longer refers to the destroyed texture.
    render->destroy_texture(red);
    test::journal_clear(device);
    render->draw_quad(&plain);
    EXPECT_EQ(1, count("SetTexture", {0, 0}));
    IDirect3DBaseTexture9* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(nullptr, bound);
}

TEST_F(Render_System_D3d9_Test, destroy_texture_deletes_only_textures_of_this_system)
{
    open();
    provider->files["red.bmp"] = bmp_file(8, 8, 0xFF0000);
    // Built directly rather than through create_texture, so destroy_texture ignores it, as it does
    // nullptr, and no buffer comes back to the provider.
    kavo::Render_Texture_D3d9 foreign(*render, "red.bmp", "textures");
    render->destroy_texture(&foreign);
    render->destroy_texture(nullptr);
    EXPECT_TRUE(provider->returned.empty());

    // One texture loads a file and one is empty; destroy_all_textures hands back one buffer, the
    // file's, and a second call finds nothing left.
    render->create_texture("red.bmp", "textures");
    render->create_texture();
    render->destroy_all_textures();
    EXPECT_EQ(1u, provider->returned.size());
    render->destroy_all_textures();
    EXPECT_EQ(1u, provider->returned.size());
}

TEST_F(Render_System_D3d9_Test, a_draw_whose_vertex_buffer_cannot_be_locked_is_skipped)
{
    open();
    begin_frame(0xFF102030);
    // Only the next lock fails, so the first draw is skipped without throwing and the clear colour
    // stays; the repeated draw works normally.
    ASSERT_TRUE(test::fail_next("VertexBuffer::Lock", D3DERR_INVALIDCALL));
    test::journal_clear(device);
    kavo::Render_Quad quad = make_quad(0, 0, 800, 600, 0xFFFFFFFF);
    render->draw_quad(&quad);
    EXPECT_EQ(0, count("DrawIndexedPrimitive"));
    EXPECT_EQ(0x102030u, frame().at(400, 300) & 0xFFFFFF);

    render->draw_quad(&quad);
    EXPECT_EQ(1, count("DrawIndexedPrimitive"));
    EXPECT_EQ(0xFFFFFFu, frame().at(400, 300) & 0xFFFFFF);
}

// A call that needs the window or the device, made before initialise.
struct Early_Call {
    const char* name;
    // Runs on a render system whose root was never initialised.
    void (*call)(kavo::Render_System_D3d9& render);
};

class Before_Initialise : public Render_Fixture, public ::testing::WithParamInterface<Early_Call> {};

// No open here, so neither the window nor the device exists yet.
TEST_P(Before_Initialise, the_call_throws_render_error)
{
    EXPECT_EQ(NEEDS_WINDOW, error_text<kavo::render_error>([this] { GetParam().call(*render); }));
}

void textured_additive_quad(kavo::Render_System_D3d9& render)
{
    // A plain function pointer cannot capture the fixture, so the provider is reached through the
    // root singleton, where SetUp installed a Memory_Provider.
    Memory_Provider& provider = static_cast<Memory_Provider&>(*kavo::Root::singleton()->resource_provider());
    provider.files["red.bmp"] = bmp_file(8, 8, 0xFF0000);
    const kavo::Render_Quad quad =
        make_quad(10, 10, 20, 20, 0xFFFFFFFF, render.create_texture("red.bmp", "textures"), kavo::blend_additive);
    render.draw_quad(&quad);
}

void additive_line(kavo::Render_System_D3d9& render)
{
    kavo::Render_Line line;
    line.blend = kavo::blend_additive;
    render.draw_line(&line);
}

void texture_decode(kavo::Render_System_D3d9& render)
{
    const std::vector<unsigned char> file = bmp_file(8, 8, 0xFF0000);
    // Creating an empty texture works without a window; loading from memory needs the device, so
    // it throws.
    render.create_texture()->load_from_memory(file.data(), static_cast<unsigned>(file.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, Before_Initialise,
    ::testing::Values(
        Early_Call{"default_view", [](kavo::Render_System_D3d9& render) { render.set_view_matrix(nullptr); }},
        Early_Call{"default_projection",
                   [](kavo::Render_System_D3d9& render) { render.set_projection_matrix(nullptr); }},
        Early_Call{"begin_scene", [](kavo::Render_System_D3d9& render) { render.begin_scene(); }},
        Early_Call{"clear", [](kavo::Render_System_D3d9& render) { render.clear(0); }},
        Early_Call{"end_scene", [](kavo::Render_System_D3d9& render) { render.end_scene(); }},
        Early_Call{"plain_quad",
                   [](kavo::Render_System_D3d9& render) {
                       const kavo::Render_Quad quad;
                       render.draw_quad(&quad);
                   }},
        Early_Call{"textured_additive_quad", textured_additive_quad},
        Early_Call{"additive_line", additive_line},
        Early_Call{"texture_decode", texture_decode}),
    [](const ::testing::TestParamInfo<Early_Call>& info) { return std::string(info.param.name); });

TEST_F(Render_System_D3d9_Test, options_flags_given_matrices_and_textures_need_no_window)
{
    // Differs from identity only in its x translation.
    D3DXMATRIX moved;
    D3DXMatrixIdentity(&moved);
    moved._41 = 25.0f;
    render->set_texture_filter(true);
    render->set_zbuffer(true);
    render->set_world_matrix(nullptr);
    render->set_view_matrix(&moved);
    render->set_projection_matrix(&moved);
    provider->files["red.bmp"] = bmp_file(8, 8, 0xFF0000);
    kavo::Render_Texture* red = render->create_texture("red.bmp", "textures");
    // Every setting above was accepted while no device exists.
    EXPECT_EQ(nullptr, render->get_device());

    open(160, 120);
    begin_frame();
    const kavo::Render_Quad quad = make_quad(0, 0, 160, 120, 0xFFFFFFFF, red);
    render->draw_quad(&quad);
    // The texture created before open is drawn once the device exists.
    EXPECT_EQ(0xFF0000u, frame().at(80, 60) & 0xFFFFFF);
}

class Failed_Start : public Render_Fixture, public ::testing::WithParamInterface<Injected_Failure> {};

TEST_P(Failed_Start, initialise_throws_and_leaves_no_window)
{
    const Injected_Failure& failure = GetParam();
    // "desktop format 0" is not a platform call: instead of failing a call, it makes the desktop
    // report D3DFMT_UNKNOWN.
    if (std::string(failure.call) == "desktop format 0")
        test::set_desktop_format(D3DFMT_UNKNOWN);
    else
        ASSERT_TRUE(test::fail_next(failure.call, E_FAIL));
    try {
        root->initialise("kavo test");
        ADD_FAILURE() << "initialise did not throw";
    } catch (const kavo::render_error& error) {
        EXPECT_STREQ(failure.message, error.what());
    }
    // After a failed initialise no window is left: not on the platform, not in the window event
    // utilities, and not in the root.
    EXPECT_EQ(0, test::window_count());
    EXPECT_EQ(nullptr, kavo::Window_Event_Utilities::render_window_);
    EXPECT_EQ(nullptr, root->render_window());
    // No device is left behind to draw without its window.
    EXPECT_EQ(0, test::live_devices());
    // The render system is back to its state before initialise.
    EXPECT_EQ(NEEDS_WINDOW, error_text<kavo::render_error>([this] { render->begin_scene(); }));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, Failed_Start,
    ::testing::Values(
        Injected_Failure{"Direct3DCreate9", "Can't create D3D interface"},
        Injected_Failure{"desktop format 0",
                         "Render_Window_D3d9::create_d3d_resources Can't determine desktop video mode"},
        Injected_Failure{"GetAdapterDisplayMode",
                         "Render_Window_D3d9::create_d3d_resources Can't determine desktop video mode"},
        Injected_Failure{"CreateDevice", "Render_Window_D3d9::create_d3d_resources -- Can't create D3D device"}),
    failure_name);
// Buffer failures during initialise must clean up the same way; their messages come from
// BUFFER_FAILURES.
INSTANTIATE_TEST_SUITE_P(Buffers, Failed_Start, ::testing::ValuesIn(BUFFER_FAILURES), failure_name);

}
}
