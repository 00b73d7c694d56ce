/*
 * A Google Test fixture that reproduces the engine's Direct3D 9 setup. SetUp makes a window and a
 * windowed 800x600 device. TearDown releases buffers, device and Direct3D object, and expects each
 * Release to reach zero and the test counters of live objects to be zero. A test calls
 * engine_setup, which binds the buffers, sets the states and sets the camera. It then draws with
 * draw_quad, draw_vertices or draw_line and reads the result through frame. Every draw rewrites
 * the single vertex buffer from offset 0. After recreate_device, the buffers, states and camera
 * must be set again.
 */
#ifndef KAVO_PLATFORM_TESTS_D3D9_FIXTURE_H
#define KAVO_PLATFORM_TESTS_D3D9_FIXTURE_H

#include <d3dx9.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>

#include "kavo_platform/testing.h"
#include "kavo_platform/testing_d3d.h"

namespace kavo_platform::tests {

// The vertex layout the engine draws with (FVF 0x142).
struct Vertex {
    // Three floats, a colour and two floats make 24 bytes. sizeof(Vertex) is the stream stride,
    // and the buffer sizes below are derived from it.
    float x, y, z;
    uint32_t colour;
    float u, v;
};

constexpr DWORD ENGINE_FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The engine's default 2D camera for a w x h window.
inline void default_view(float w, float h, D3DXMATRIX* view, D3DXMATRIX* projection)
{
    const float aspect = w / h;
    const float cx = w * 0.5f;
    const float cy = h * 0.5f;
    // tan of 15 degrees, half the 0.5235988 rad field of view passed below.
    const float tan15 = 0.2679492f;
    // Product, quotient and sum in double: this gives the reference numbers (1434.1074 at 1024x768).
    const float d = static_cast<float>(cx / (static_cast<double>(aspect) * tan15) + 1.0);
    // The eye sits at distance d in front of the window centre. An up vector of -y makes y grow
    // downward, as in screen coordinates. At 800x600, d = 400 / (1.3333 * 0.2679492) + 1, about
    // 1120.6.
    D3DXVECTOR3 eye(cx, cy, -d), at(cx, cy, 1.0f), up(0.0f, -1.0f, 0.0f);
    D3DXMatrixLookAtRH(view, &eye, &at, &up);
    // Near d/2 and far 2d put the z = 0 plane, at distance d, inside the depth range.
    D3DXMatrixPerspectiveFovRH(projection, 0.5235988f, aspect, d * 0.5f, d * 2.0f);
}

// A headless window with a windowed 800x600 device, buffers made and bound as the engine makes them.
class D3d9_Test : public ::testing::Test {
protected:
    // Used for the window, the back buffer and the camera.
    static constexpr int WIDTH = 800;
    static constexpr int HEIGHT = 600;

    void SetUp() override
    {
        // Clears the test counters, so the live-object checks in TearDown count only this test.
        test::reset_all();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "KAVOD3DTEST";
        // The result is not checked, so a class registered by an earlier test in the same process
        // still serves.
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "KAVOD3DTEST", "d3d", 0x920A0000u, 0, 0, WIDTH, HEIGHT, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        // Kept as a member, so tests can read the parameters the device was made with.
        parameters = engine_parameters(WIDTH, HEIGHT, true);
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                                    &device),
                  D3D_OK);
    }

    void TearDown() override
    {
        // Buffers go first, so the device holds no references and its Release can reach zero.
        release_buffers();
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) {
            EXPECT_EQ(d3d->Release(), 0u);
        }
        EXPECT_EQ(test::live_devices(), 0);
        EXPECT_EQ(test::live_direct3d_objects(), 0);
        DestroyWindow(window);
        test::reset_all();
    }

    // Replaces the device by one that draws with `threads` threads; buffers and states are to be set again.
    void recreate_device(int threads)
    {
        // The device must drop its buffers before it is released and replaced.
        release_buffers();
        EXPECT_EQ(device->Release(), 0u);
        device = nullptr;
        // Set before CreateDevice, so the new device is made with this thread count.
        test::set_render_threads(threads);
        parameters = engine_parameters(WIDTH, HEIGHT, true);
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                                    &device),
                  D3D_OK);
    }

    D3DPRESENT_PARAMETERS engine_parameters(UINT width, UINT height, bool windowed) const
    {
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = width;
        p.BackBufferHeight = height;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.BackBufferCount = 1;
        // Windowed mode copies; full screen flips.
        p.SwapEffect = windowed ? D3DSWAPEFFECT_COPY : D3DSWAPEFFECT_FLIP;
        p.hDeviceWindow = window;
        p.Windowed = windowed;
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = D3DFMT_D16;
        return p;
    }

    // One vertex buffer of 4000 vertices and the 4000-quad index pattern, bound.
    void make_buffers()
    {
        // 96000 bytes = 4000 vertices * 24 bytes. It is managed, and each draw locks and rewrites
        // it.
        ASSERT_EQ(device->CreateVertexBuffer(96000, 0, 0, D3DPOOL_MANAGED, &vertex_buffer, nullptr), D3D_OK);
        // 48000 bytes = 24000 16-bit indices = 4000 quads * 6.
        ASSERT_EQ(device->CreateIndexBuffer(48000, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &index_buffer,
                                            nullptr),
                  D3D_OK);
        void* p = nullptr;
        ASSERT_EQ(index_buffer->Lock(0, 0, &p, 0), D3D_OK);
        auto* indices = static_cast<uint16_t*>(p);
        // b runs 0, 4, ..., 15996. For b = 4 the quad is 4,5,6 and 6,7,4, the two triangles of one
        // four-vertex quad.
        for (uint16_t b = 0; b < 16000; b += 4) {
            const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 3), b};
            std::memcpy(indices, quad, sizeof quad);
            indices += 6;
        }
        index_buffer->Unlock();
        // Bound once here; draws only rewrite the vertex data.
        device->SetFVF(ENGINE_FVF);
        device->SetStreamSource(0, vertex_buffer, 0, sizeof(Vertex));
        device->SetIndices(index_buffer);
    }

    void release_buffers()
    {
        // A failed SetUp can leave no device; then there is nothing to unbind.
        if (!device)
            return;
        if (index_buffer) {
            // Unbound before Release, so the device keeps no reference to the freed buffer.
            device->SetIndices(nullptr);
            index_buffer->Release();
            index_buffer = nullptr;
        }
        if (vertex_buffer) {
            device->SetStreamSource(0, nullptr, 0, sizeof(Vertex));
            vertex_buffer->Release();
            vertex_buffer = nullptr;
        }
    }

    // The engine's default states (blend_alpha), point filtering.
    void set_engine_states()
    {
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // With ref 1 and GREATEREQUAL, pixels of alpha 0 are discarded before blending.
        device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        device->SetRenderState(D3DRS_ALPHAREF, 1);
        device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        // Colour and alpha are both texture times vertex colour.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
        set_filter(D3DTEXF_POINT);
    }

    void set_filter(DWORD filter)
    {
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
    }

    // Render_Blend 0..3 as the engine maps it.
    void set_blend(int mode)
    {
        // Modes 0 and 1 add onto the destination, while 2 and 3 blend over it. Modes 1 and 3 add
        // texture and vertex colour instead of multiplying them. The source blend stays SRCALPHA.
        device->SetRenderState(D3DRS_DESTBLEND, mode <= 1 ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
        device->SetTextureStageState(0, D3DTSS_COLOROP, mode == 1 || mode == 3 ? D3DTOP_ADD : D3DTOP_MODULATE);
    }

    void set_default_view()
    {
        D3DXMATRIX world, view, projection;
        D3DXMatrixIdentity(&world);
        // The camera is built from the fixture's own window size.
        default_view(WIDTH, HEIGHT, &view, &projection);
        device->SetTransform(D3DTS_WORLD, &world);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
    }

    // Engine setup: buffers, states and the 2D camera.
    void engine_setup()
    {
        // The buffers are made first, because later draws write through vertex_buffer.
        make_buffers();
        set_engine_states();
        set_default_view();
    }

    // A quad the way draw_quad sends it: 0 TL, 1 TR, 2 BR, 3 BL, triangles 0-1-2 and 2-3-0.
    HRESULT draw_quad(float left, float top, float right, float bottom, uint32_t colour = 0xFFFFFFFFu,
                      float u0 = 0.0f, float v0 = 0.0f, float u1 = 1.0f, float v1 = 1.0f)
    {
        // The vertex order matches the index pattern from make_buffers, 0-1-2 and 2-3-0 from base
        // 0.
        const Vertex quad[4] = {{left, top, 0.0f, colour, u0, v0},
                                {right, top, 0.0f, colour, u1, v0},
                                {right, bottom, 0.0f, colour, u1, v1},
                                {left, bottom, 0.0f, colour, u0, v1}};
        return draw_vertices(quad);
    }

    HRESULT draw_vertices(const Vertex (&quad)[4])
    {
        write_vertices(quad, sizeof quad);
        // Four vertices from index 0 and two triangles, i.e. the first six indices.
        return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
    }

    HRESULT draw_line(const Vertex& from, const Vertex& to)
    {
        const Vertex line[2] = {from, to};
        write_vertices(line, sizeof line);
        // Not indexed: one line from the first two vertices.
        return device->DrawPrimitive(D3DPT_LINELIST, 0, 1);
    }

    void write_vertices(const void* vertices, size_t bytes)
    {
        void* p = nullptr;
        // Size 0 locks the whole buffer, and every draw overwrites from offset 0.
        vertex_buffer->Lock(0, 0, &p, 0);
        std::memcpy(p, vertices, bytes);
        vertex_buffer->Unlock();
    }

    // A managed texture filled by fill(x, y) -> ARGB.
    IDirect3DTexture9* make_texture(UINT w, UINT h, const std::function<uint32_t(UINT, UINT)>& fill,
                                    D3DFORMAT format = D3DFMT_A8R8G8B8)
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        // Pitch is in bytes, and Pitch / 4 turns it into 32-bit texels per row. Each texel is
        // written as one uint32_t.
        for (UINT y = 0; y < h; ++y)
            for (UINT x = 0; x < w; ++x)
                static_cast<uint32_t*>(locked.pBits)[y * (locked.Pitch / 4) + x] = fill(x, y);
        texture->UnlockRect(0);
        return texture;
    }

    // The back buffer as read through the test helper.
    test::Frame frame() const { return test::back_buffer(device); }

    // Device and buffer members are null until made and reset to null when released, which the
    // release code relies on.
    HWND window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS parameters{};
    IDirect3DVertexBuffer9* vertex_buffer = nullptr;
    IDirect3DIndexBuffer9* index_buffer = nullptr;
};

}

#endif
