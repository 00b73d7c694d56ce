/*
 * Exercises the emulated Direct3D 9 device through its COM interface, one behaviour per test: the
 * state a new or reset device reports, the lost, not-reset and restored cycle, Reset's refusal
 * while DEFAULT-pool objects are held, injected failures, reference counts and bindings, argument
 * validation, the call journal, what the back buffer holds after Present, and indexed draws with
 * both index widths. Each test runs on the fixture's device and reads hidden state through the
 * test namespace's hooks, such as counts of live objects and the last presented frame. Wherever a
 * test calls Reset it first releases the fixture's buffers, because a DEFAULT-pool object still
 * held makes Reset fail.
 */
#include "d3d9_fixture.h"

#include "d3dx9/image_codec.h"
#include "temp_file.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <fstream>
#include <new>
#include <string>

namespace kavo_platform::tests {
namespace {

using test::Journal_Entry;

// One render state paired with the value the device must report for it when nothing has changed
// it.
struct Default_State {
    D3DRENDERSTATETYPE state;
    DWORD value;
};

// The same check runs on the fresh device and again after the device has been used and Reset, so
// it proves Reset restores every listed default and drops texture bindings.
TEST_F(D3d9_Test, DefaultsAreTheRealDevicesAndResetRestoresThem)
{
    const Default_State render_defaults[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},         {D3DRS_ZWRITEENABLE, TRUE},        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_BLENDOP, D3DBLENDOP_ADD},     {D3DRS_FILLMODE, D3DFILL_SOLID},   {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_COLORWRITEENABLE, 0xF},       {D3DRS_CULLMODE, D3DCULL_CCW},     {D3DRS_LIGHTING, TRUE},
        {D3DRS_ALPHABLENDENABLE, FALSE},     {D3DRS_SRCBLEND, D3DBLEND_ONE},    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
        {D3DRS_ALPHATESTENABLE, FALSE},      {D3DRS_ALPHAREF, 0},               {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    };
    auto check = [&] {
        for (const auto& d : render_defaults) {
            // Seeding with 0xDEAD makes a Get that writes nothing fail the comparison, even for
            // defaults of zero such as D3DRS_ALPHAREF.
            DWORD value = 0xDEAD;
            EXPECT_EQ(device->GetRenderState(d.state, &value), D3D_OK);
            EXPECT_EQ(value, d.value) << "render state " << d.state;
        }
        const DWORD stage0[][2] = {{D3DTSS_COLOROP, D3DTOP_MODULATE},  {D3DTSS_COLORARG1, D3DTA_TEXTURE},
                                   {D3DTSS_COLORARG2, D3DTA_CURRENT},  {D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
                                   {D3DTSS_ALPHAARG1, D3DTA_TEXTURE},  {D3DTSS_ALPHAARG2, D3DTA_CURRENT}};
        for (const auto& s : stage0) {
            DWORD value = 0xDEAD;
            // Only the value is checked here; a failing Get leaves 0xDEAD and fails the comparison
            // anyway.
            device->GetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(s[0]), &value);
            EXPECT_EQ(value, s[1]) << "stage 0 state " << s[0];
        }
        // Stages 1 to 7 must have both colour and alpha disabled, so by default only stage 0
        // combines colours.
        for (DWORD stage = 1; stage < 8; ++stage) {
            DWORD colour = 0, alpha = 0;
            device->GetTextureStageState(stage, D3DTSS_COLOROP, &colour);
            device->GetTextureStageState(stage, D3DTSS_ALPHAOP, &alpha);
            EXPECT_EQ(colour, DWORD(D3DTOP_DISABLE));
            EXPECT_EQ(alpha, DWORD(D3DTOP_DISABLE));
        }
        const DWORD sampler[][2] = {{D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP}, {D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP},
                                    {D3DSAMP_MAGFILTER, D3DTEXF_POINT},   {D3DSAMP_MINFILTER, D3DTEXF_POINT},
                                    {D3DSAMP_MIPFILTER, D3DTEXF_NONE}};
        for (const auto& s : sampler) {
            DWORD value = 0xDEAD;
            device->GetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(s[0]), &value);
            EXPECT_EQ(value, s[1]) << "sampler state " << s[0];
        }
        // Each matrix must be exactly the identity: 1 on the diagonal and 0 elsewhere, compared as
        // exact floats.
        for (auto t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION}) {
            D3DMATRIX m;
            device->GetTransform(t, &m);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    EXPECT_EQ(m.m[r][c], r == c ? 1.0f : 0.0f);
        }
        D3DVIEWPORT9 vp;
        device->GetViewport(&vp);
        // The default viewport must cover the whole 800 by 600 target with the full 0 to 1 depth
        // range.
        EXPECT_EQ(vp.Width, 800u);
        EXPECT_EQ(vp.Height, 600u);
        EXPECT_EQ(vp.MinZ, 0.0f);
        EXPECT_EQ(vp.MaxZ, 1.0f);
    };
    check();

    engine_setup();
    // A managed texture bound to stage 0 gives Reset a binding to clear; it is not released before
    // Reset, because MANAGED objects don't block it.
    IDirect3DTexture9* texture = make_texture(4, 4, [](UINT, UINT) { return 0xFFFFFFFFu; });
    device->SetTexture(0, texture);
    // The fixture's buffers go before Reset; a DEFAULT-pool object still alive would make it
    // return D3DERR_INVALIDCALL.
    release_buffers();
    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    check();
    // A non-null seed makes the check meaningful: GetTexture has to write nullptr itself for the
    // expectation to pass.
    IDirect3DBaseTexture9* bound = reinterpret_cast<IDirect3DBaseTexture9*>(1);
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    texture->Release();
    // Reset must have dropped the stage binding's hold, since a bound texture outlives its last
    // Release; the test's own Release is then the final one.
    EXPECT_EQ(test::live_objects(D3DRTYPE_TEXTURE, D3DPOOL_MANAGED), 0);
}

// What each call answers in each state of the loss cycle, and that draws do nothing while lost.
TEST_F(D3d9_Test, LossStateMachine)
{
    // One state of the loss cycle: enter drives the device into it, and the three results are what
    // TestCooperativeLevel, Present and Reset must answer there.
    struct Row {
        const char* name;
        std::function<void(IDirect3DDevice9*)> enter;
        HRESULT cooperative, present, reset;
    };
    // The "not reset" row loses the device and then makes it resettable, so TestCooperativeLevel
    // answers D3DERR_DEVICENOTRESET while Present still reports D3DERR_DEVICELOST and Reset
    // succeeds.
    const Row rows[] = {
        {"ok", [](IDirect3DDevice9*) {}, D3D_OK, D3D_OK, D3D_OK},
        {"lost", test::lose_device, D3DERR_DEVICELOST, D3DERR_DEVICELOST, D3DERR_DEVICELOST},
        {"not reset", [](IDirect3DDevice9* d) { test::lose_device(d); test::make_device_resettable(d); },
         D3DERR_DEVICENOTRESET, D3DERR_DEVICELOST, D3D_OK},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row starts from a working device, so a lost state left by the previous row can't
        // carry over.
        test::make_device_resettable(device);
        ASSERT_EQ(device->Reset(&parameters), D3D_OK);
        engine_setup();
        // Black is cleared before the state is entered; it is the pixel expected at (150, 150)
        // when the scene's clear and draw are dropped.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00000000, 1.0f, 0);
        row.enter(device);
        // Both the lost and the not-reset rows count as lost for the pixel check.
        bool lost = row.cooperative != D3D_OK;
        EXPECT_EQ(device->TestCooperativeLevel(), row.cooperative);
        // Scene calls keep returning D3D_OK while lost; their effect is checked on the frame
        // instead.
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FF0000, 1.0f, 0), D3D_OK);
        EXPECT_EQ(draw_quad(100, 100, 200, 200), D3D_OK);
        EXPECT_EQ(device->EndScene(), D3D_OK);
        // With the device working, the quad from 100 to 200 covers (150, 150) over the red clear;
        // while lost, neither the red clear nor the quad lands, and the earlier black shows with
        // alpha 0xFF.
        EXPECT_EQ(frame().at(150, 150), lost ? 0xFF000000u : 0xFFFFFFFFu);
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), row.present);
        // Buffers go before Reset, as Reset refuses while DEFAULT objects live; the next row's
        // engine_setup starts again.
        release_buffers();
        EXPECT_EQ(device->Reset(&parameters), row.reset);
        // Only a successful Reset brings the device back to D3D_OK; the lost row's Reset fails and
        // leaves the device for the next row's restart.
        if (row.reset == D3D_OK) {
            EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
        }
    }
}

// make_buffers leaves a DEFAULT index buffer and a MANAGED vertex buffer, as the releases and
// counts below show.
TEST_F(D3d9_Test, ResetRefusedWhileDefaultPoolResourcesLive)
{
    make_buffers();
    test::lose_device(device);
    test::make_device_resettable(device);
    // A refused Reset returns D3DERR_INVALIDCALL and leaves the device waiting in
    // D3DERR_DEVICENOTRESET, so it can be retried.
    EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    IDirect3DSurface9* surface = nullptr;
    // Holding the back buffer is a second DEFAULT-pool reference that also blocks Reset.
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
    // The engine's order: unbind and release the DEFAULT index buffer; MANAGED buffers may stay.
    device->SetIndices(nullptr);
    index_buffer->Release();
    index_buffer = nullptr;
    EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL) << "the back-buffer surface is DEFAULT too";
    surface->Release();
    // Reset succeeds only once both DEFAULT references are released, and the managed vertex buffer
    // survives it.
    EXPECT_EQ(device->Reset(&parameters), D3D_OK);
    EXPECT_EQ(test::live_objects(D3DRTYPE_VERTEXBUFFER, D3DPOOL_MANAGED), 1);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

TEST_F(D3d9_Test, FullScreenDeviceIsLostWithTheFocusWindowedIsNot)
{
    // A windowed device is unaffected by resizes and focus loss.
    test::simulate_resize(window, 640, 480);
    test::simulate_focus(window, false);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK) << "a windowed device survives moves and focus changes";
    test::simulate_focus(window, true);

    // The false argument gives full-screen parameters, as the test's name states, so the device
    // now depends on keeping focus.
    D3DPRESENT_PARAMETERS full = engine_parameters(WIDTH, HEIGHT, false);
    ASSERT_EQ(device->Reset(&full), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    test::simulate_focus(window, false);
    // Losing focus makes Present fail and the device lost; Reset is refused with D3DERR_DEVICELOST
    // until focus returns, and then the device waits in D3DERR_DEVICENOTRESET for a Reset.
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Reset(&full), D3DERR_DEVICELOST);
    test::simulate_focus(window, true);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Reset(&full), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

TEST_F(D3d9_Test, InjectedResultsLastForTheirCount)
{
    // Without a count the injected result answers a single call, and the next call reports the
    // real state again.
    test::set_test_cooperative_result(device, D3DERR_DRIVERINTERNALERROR);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DRIVERINTERNALERROR);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);

    // A count of 2 fails exactly two Resets; the third runs normally.
    test::set_reset_result(device, D3DERR_DEVICELOST, 2);
    EXPECT_EQ(device->Reset(&parameters), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Reset(&parameters), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Reset(&parameters), D3D_OK);

    // A count of -1 keeps the injected result until it is replaced; a Present failed this way
    // shows nothing, so present_count stays 0.
    test::set_present_result(device, D3DERR_DEVICELOST, -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(test::present_count(device), 0);
    // Setting D3D_OK with a count of 0 ends the injection, and the next Present counts.
    test::set_present_result(device, D3D_OK, 0);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(test::present_count(device), 1);
}

// For each named entry point, fail_next makes exactly the next call return the given error, and
// the call after it succeeds normally.
TEST_F(D3d9_Test, FailNextFailsExactlyOneCall)
{
    make_buffers();
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    IDirect3DTexture9* tex = nullptr;
    IDirect3DDevice9* second = nullptr;
    D3DDISPLAYMODE mode;
    D3DSURFACE_DESC desc;
    void* p = nullptr;
    // A texture that already exists, so GetLevelDesc has something to describe.
    IDirect3DTexture9* texture = make_texture(2, 2, [](UINT, UINT) { return 0u; });
    struct Case {
        const char* name;
        std::function<HRESULT()> call;
    };
    const Case cases[] = {
        {"GetAdapterDisplayMode", [&] { return d3d->GetAdapterDisplayMode(0, &mode); }},
        {"CreateDevice", [&] { return d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, 0x20, &parameters, &second); }},
        {"CreateVertexBuffer", [&] { return device->CreateVertexBuffer(96, 0, 0, D3DPOOL_MANAGED, &vb, nullptr); }},
        {"CreateIndexBuffer",
         [&] { return device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib, nullptr); }},
        {"CreateTexture",
         [&] { return device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr); }},
        {"IndexBuffer::Lock", [&] { HRESULT hr = index_buffer->Lock(0, 0, &p, 0); if (SUCCEEDED(hr)) index_buffer->Unlock(); return hr; }},
        {"VertexBuffer::Lock", [&] { HRESULT hr = vertex_buffer->Lock(0, 0, &p, 0); if (SUCCEEDED(hr)) vertex_buffer->Unlock(); return hr; }},
        {"GetLevelDesc", [&] { return texture->GetLevelDesc(0, &desc); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ASSERT_TRUE stops the test if fail_next doesn't accept the name, since the following
        // expectations would then be meaningless.
        ASSERT_TRUE(test::fail_next(c.name, E_OUTOFMEMORY));
        EXPECT_EQ(c.call(), E_OUTOFMEMORY);
        // The second, successful calls are the ones that fill vb, ib, tex and second, which are
        // released at the end.
        EXPECT_EQ(c.call(), D3D_OK);
    }
    ASSERT_TRUE(test::fail_next("Direct3DCreate9", E_FAIL));
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
    // fail_next returns false for a name it doesn't know.
    EXPECT_FALSE(test::fail_next("CreateDevise", E_FAIL));
    // Without any injection, Direct3DCreate9 also returns null for an SDK version it doesn't
    // accept.
    EXPECT_EQ(Direct3DCreate9(31), nullptr) << "wrong SDK version";

    for (IUnknown* o : std::initializer_list<IUnknown*>{vb, ib, tex, texture})
        o->Release();
    // The second device's only reference came from the successful CreateDevice, so its Release
    // returns 0.
    EXPECT_EQ(second->Release(), 0u);
}

// test::refcount reads the count without changing it, so the counts shown are exactly those from
// AddRef and Release.
TEST_F(D3d9_Test, ReferenceCountsAndBindings)
{
    IDirect3DTexture9* texture = make_texture(2, 2, [](UINT, UINT) { return 0u; });
    EXPECT_EQ(test::refcount(texture), 1u);
    EXPECT_EQ(texture->AddRef(), 2u);
    EXPECT_EQ(texture->Release(), 1u);

    // Binding keeps the texture alive without showing in its count.
    device->SetTexture(0, texture);
    EXPECT_EQ(test::refcount(texture), 1u);
    IDirect3DBaseTexture9* bound = nullptr;
    // GetTexture adds a reference to the bound texture, so releasing it brings the count back to
    // 1.
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, texture);
    EXPECT_EQ(bound->Release(), 1u);
    EXPECT_EQ(texture->Release(), 0u);
    // At a count of 0 the texture is still alive because stage 0 holds it; unbinding it is what
    // destroys it.
    EXPECT_EQ(test::live_objects(D3DRTYPE_TEXTURE, D3DPOOL_MANAGED), 1);
    device->SetTexture(0, nullptr);
    EXPECT_EQ(test::live_objects(D3DRTYPE_TEXTURE, D3DPOOL_MANAGED), 0);

    // A live resource keeps its device alive.
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(96, 0, 0, D3DPOOL_SYSTEMMEM, &vb, nullptr), D3D_OK);
    EXPECT_EQ(test::live_objects(D3DRTYPE_VERTEXBUFFER, D3DPOOL_SYSTEMMEM), 1);
    EXPECT_EQ(test::last_device(), device);
    // The device's count reaches 0, yet it stays alive while the system-memory vertex buffer it
    // created exists.
    EXPECT_EQ(device->Release(), 0u);
    device = nullptr;
    EXPECT_EQ(test::live_devices(), 1);
    IDirect3DDevice9* owner = nullptr;
    ASSERT_EQ(vb->GetDevice(&owner), D3D_OK);
    // GetDevice added a reference, so releasing it brings the count back to 0 without destroying
    // the device.
    EXPECT_EQ(owner->Release(), 0u);
    // Releasing the last resource destroys the device as well, so last_device returns null.
    EXPECT_EQ(vb->Release(), 0u);
    EXPECT_EQ(test::live_devices(), 0);
    EXPECT_EQ(test::last_device(), nullptr);
    EXPECT_EQ(test::live_objects(D3DRTYPE_VERTEXBUFFER, D3DPOOL_SYSTEMMEM), 0);
}

TEST_F(D3d9_Test, ValidationCatchesMisuse)
{
    IDirect3DDevice9* other = nullptr;
    D3DPRESENT_PARAMETERS no_window = parameters;
    no_window.hDeviceWindow = nullptr;
    // CreateDevice fails both with no window at all and with an arbitrary handle, and leaves the
    // output pointer null.
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x20, &no_window, &other), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, reinterpret_cast<HWND>(0x7777), 0x20, &no_window, &other),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(other, nullptr);

    // A scene must be opened before EndScene and can't be opened twice.
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    // The stream check comes first, so this fails before make_buffers creates and sets the
    // buffers.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_LINELIST, 0, 1), D3DERR_INVALIDCALL) << "no stream";
    make_buffers();
    device->SetIndices(nullptr);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL) << "no indices";
    device->SetIndices(index_buffer);
    // A start of 23999 plus the 6 indices of 2 triangles runs past the end of the index buffer.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 23999, 2), D3DERR_INVALIDCALL)
        << "indices past the end";
    // A NumVertices of 3 allows vertices 0 to 2, so the quad's index 3 is rejected.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 2), D3DERR_INVALIDCALL)
        << "index 3 outside the vertex range";
    // The vertex buffer is 96000 bytes, as the locks below show, and 4 vertices starting at 3999
    // reach past it.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 3999, 0, 4, 0, 2), D3DERR_INVALIDCALL)
        << "vertices past the end of the buffer";
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL)
        << "outside a scene";

    void* p = reinterpret_cast<void*>(1);
    // The lock starts 24 bytes before the end and asks for 48, so it overruns by 24; a failed Lock
    // writes null over the seeded pointer.
    EXPECT_EQ(vertex_buffer->Lock(96000 - 24, 48, &p, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(p, nullptr);
    // A lock of zero bytes starting exactly at the buffer's size is allowed.
    EXPECT_EQ(vertex_buffer->Lock(96000, 0, &p, 0), D3D_OK) << "an empty lock at the end";
    vertex_buffer->Unlock();
    // Unlocking a buffer that isn't locked is rejected.
    EXPECT_EQ(vertex_buffer->Unlock(), D3DERR_INVALIDCALL);
    // 48002 bytes is more than the index buffer holds.
    EXPECT_EQ(index_buffer->Lock(0, 48002, &p, 0), D3DERR_INVALIDCALL);
}

TEST_F(D3d9_Test, JournalRecordsCallsInOrderOnlyWhenEnabled)
{
    // This call is made while the journal is off, so nothing is recorded.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    EXPECT_TRUE(test::journal(device).empty());
    test::journal_enable(device, true);
    make_buffers();
    // The clear removes the calls make_buffers made after journaling was turned on, leaving only
    // the frame's own calls.
    test::journal_clear(device);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    device->BeginScene();
    draw_quad(0, 0, 10, 10);
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    // draw_quad shows up as a whole-buffer vertex lock, an unlock and one indexed draw of 4
    // vertices and 2 triangles.
    const std::vector<Journal_Entry> expected = {
        {"SetRenderState", {D3DRS_DESTBLEND, D3DBLEND_ONE}},
        {"SetTextureStageState", {0, D3DTSS_COLOROP, D3DTOP_ADD}},
        {"BeginScene", {}},
        {"VertexBuffer::Lock", {0, 0, 0}},
        {"VertexBuffer::Unlock", {}},
        {"DrawIndexedPrimitive", {D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2}},
        {"EndScene", {}},
        {"Present", {0, 0, 0, 0}},
    };
    EXPECT_EQ(test::journal(device), expected);
    // text() prints the arguments as decimal numbers: D3DTSS_COLOROP as 1 and D3DTOP_ADD as 7.
    EXPECT_EQ(expected[1].text(), "SetTextureStageState(0, 1, 7)");
}

// The swap effect keeps the back buffer as it was presented: every way of reading or changing it after
// a Present starts from the presented pixels, except a clear of the whole target.
TEST_F(D3d9_Test, BackBufferKeepsItsPixelsAfterPresent)
{
    engine_setup();
    const D3DRECT rect = {10, 20, 30, 40};
    // Clears the target and depth to green and presents it, so each part below starts from a known
    // presented frame.
    auto present_green = [&] {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x0000FF00, 1.0f, 0);
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    };
    present_green();
    EXPECT_EQ(frame().at(5, 5), 0xFF00FF00u) << "read back";

    // The rectangle covers x 10 to 29 and y 20 to 39, so (5, 5) keeps the presented green and (10,
    // 20) turns blue, with alpha read as 0xFF.
    device->Clear(1, &rect, D3DCLEAR_TARGET, 0x000000FF, 1.0f, 0);
    EXPECT_EQ(frame().at(5, 5), 0xFF00FF00u) << "beside a partial clear";
    EXPECT_EQ(frame().at(10, 20), 0xFF0000FFu);

    present_green();
    device->BeginScene();
    draw_quad(100, 100, 200, 200, 0xFFFF0000u);
    device->EndScene();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // The second Present shows the back buffer again after the first one, so the drawn quad must
    // still be there beside the green.
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const test::Frame drawn = test::last_presented_frame(device);
    EXPECT_EQ(drawn.at(5, 5), 0xFF00FF00u) << "beside a draw";
    EXPECT_EQ(drawn.at(150, 150), 0xFFFF0000u);

    present_green();
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(static_cast<const uint32_t*>(locked.pBits)[0], 0xFF00FF00u) << "through a lock";
    // Writing through the lock changes the back buffer but not the copy kept as the presented
    // frame.
    static_cast<uint32_t*>(locked.pBits)[1] = 0xFF123456u;
    surface->UnlockRect();
    surface->Release();
    EXPECT_EQ(frame().at(1, 0), 0xFF123456u);
    EXPECT_EQ(test::last_presented_frame(device).at(1, 0), 0xFF00FF00u) << "the presented frame is its own";
}

TEST_F(D3d9_Test, PresentKeepsTheFrameAndBackBufferReadsBack)
{
    // Before any Present, no frame has been kept.
    EXPECT_TRUE(test::last_presented_frame(device).pixels.empty());
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00123456, 1.0f, 0);
    const D3DRECT rect = {10, 20, 30, 40};
    // The 0x80 alpha of the clear colour is dropped: an X8R8G8B8 target reads its unused byte back
    // as 0xFF.
    device->Clear(1, &rect, D3DCLEAR_TARGET, 0x80654321, 1.0f, 0);
    // Rectangles are clipped to the viewport: one beyond it or inverted clears nothing.
    const D3DRECT clipped[] = {{790, 590, 900, 700}, {900, 10, 1000, 20}, {30, 10, 10, 20}, {-50, -50, -10, -10}};
    // The first rectangle is clipped to x 790 to 799 and y 590 to 599; the second lies beyond the
    // target; the third has left greater than right; the fourth is entirely negative. So only the
    // corner changes, and (789, 599) and (15, 15) keep the first colour.
    EXPECT_EQ(device->Clear(4, clipped, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00ABCDEF, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // A clear after Present changes only the back buffer, not the kept frame, as the read-back
    // below shows.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
    test::Frame presented = test::last_presented_frame(device);
    ASSERT_EQ(presented.width, 800);
    ASSERT_EQ(presented.height, 600);
    EXPECT_EQ(presented.at(0, 0), 0xFF123456u) << "the X byte reads 0xFF";
    EXPECT_EQ(presented.at(10, 20), 0xFF654321u);
    // Rectangle edges are exclusive on the right and bottom: (29, 39) is inside and (30, 39) is
    // not.
    EXPECT_EQ(presented.at(29, 39), 0xFF654321u);
    EXPECT_EQ(presented.at(30, 39), 0xFF123456u);
    EXPECT_EQ(presented.at(799, 599), 0xFFABCDEFu);
    EXPECT_EQ(presented.at(789, 599), 0xFF123456u);
    EXPECT_EQ(presented.at(15, 15), 0xFF123456u);
    EXPECT_EQ(test::present_count(device), 1);

    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(desc.Width, 800u);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<const uint32_t*>(locked.pBits)[0], 0xFF000000u);
    surface->UnlockRect();
    surface->Release();

    const std::string path = unique_temp_path("kavo_d3d9_frame.png");
    ASSERT_TRUE(test::write_png(path, presented));
    std::ifstream in(path, std::ios::binary);
    // Reads the whole PNG back so the image codec can check that width and pixels survive the
    // round trip.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    image::Decoded_Image decoded;
    ASSERT_EQ(image::decode_image(bytes.data(), bytes.size(), &decoded), image::Decode_Result::ok);
    EXPECT_EQ(decoded.width, 800u);
    // Row 20, column 10 lies in the 0x80654321 rectangle; the alpha byte is masked off, so only
    // RGB is compared.
    EXPECT_EQ(decoded.argb[20 * 800 + 10] & 0xFFFFFF, 0x654321u);
    std::remove(path.c_str());
}

// Runs the same index test with 16-bit and 32-bit index buffers.
class Index_Format : public D3d9_Test, public ::testing::WithParamInterface<D3DFORMAT> {};

// Index i names stream vertex base_vertex + i and must lie in [min_vertex, min_vertex + vertex_count).
TEST_P(Index_Format, IndicesReachTheirVerticesAndNoOthers)
{
    engine_setup();
    // Four groups of six indices: the first reaches vertices 4 to 7, the second contains 3, the
    // third contains 8, and the fourth reaches 0 to 3, which becomes 4 to 7 with a base vertex of
    // 4.
    const uint32_t indices[] = {4, 5, 6, 6, 7, 4, 3, 5, 6, 6, 7, 4, 4, 5, 6, 6, 8, 4, 0, 1, 2, 2, 3, 0};
    // Bytes per index: 4 for D3DFMT_INDEX32 and 2 otherwise.
    const UINT size = GetParam() == D3DFMT_INDEX32 ? 4 : 2;
    IDirect3DIndexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(UINT(std::size(indices)) * size, 0, GetParam(), D3DPOOL_MANAGED, &buffer,
                                        nullptr),
              D3D_OK);
    void* p = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &p, 0), D3D_OK);
    for (size_t i = 0; i < std::size(indices); ++i) {
        // Every index fits in 16 bits, so the narrowed copy loses nothing when the buffer is
        // 16-bit.
        const uint16_t narrow = uint16_t(indices[i]);
        std::memcpy(static_cast<uint8_t*>(p) + i * size, size == 4 ? static_cast<const void*>(&indices[i]) : &narrow,
                    size);
    }
    buffer->Unlock();
    const uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u;
    // Vertices 0 to 3 form a red square from 400 to 500; vertices 4 to 7 form a green square from
    // 100 to 200.
    const Vertex vertices[8] = {{400, 400, 0, red, 0, 0}, {500, 400, 0, red, 0, 0}, {500, 500, 0, red, 0, 0},
                                {400, 500, 0, red, 0, 0}, {100, 100, 0, green, 0, 0}, {200, 100, 0, green, 0, 0},
                                {200, 200, 0, green, 0, 0}, {100, 200, 0, green, 0, 0}};
    write_vertices(vertices, sizeof vertices);
    device->SetIndices(buffer);
    device->BeginScene();
    // With a minimum vertex of 4 and a count of 4, indices must lie in [4, 8); the first group
    // fits.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 4, 0, 2), D3D_OK);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 4, 6, 2), D3DERR_INVALIDCALL) << "index 3";
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 4, 12, 2), D3DERR_INVALIDCALL) << "index 8";
    // A base vertex of 4 with the range [0, 4) lets indices 0 to 3 reach vertices 4 to 7, so the
    // same green quad is drawn again.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 18, 2), D3D_OK) << "the same quad";
    device->EndScene();
    const test::Frame f = frame();
    EXPECT_EQ(f.at(150, 150), green);
    // No draw accepted above reaches vertices 0 to 3, so the red square never appears.
    EXPECT_EQ(f.at(450, 450), 0xFF000000u) << "vertices 0 to 3 are never reached";
    // The fixture's buffer is rebound before the local one is released, so the binding no longer
    // holds the local buffer.
    device->SetIndices(index_buffer);
    buffer->Release();
}

INSTANTIATE_TEST_SUITE_P(Formats, Index_Format, ::testing::Values(D3DFMT_INDEX16, D3DFMT_INDEX32),
                         [](const auto& info) {
                             // Names each instance after its index width.
                             return std::string(info.param == D3DFMT_INDEX32 ? "index32" : "index16");
                         });

}
}
