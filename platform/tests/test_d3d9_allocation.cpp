/*
 * Checks that the D3D9 layer avoids the heap where it matters. After one warm-up frame, a frame
 * with 1 or with 4 threads performs no allocations. Back buffers and textures with a side over
 * 8192 are refused before anything large is allocated, and a refused Reset keeps the old back
 * buffer. The `allocations` and `largest_allocation` counters are read around the calls under
 * test.
 */
#include "allocation_counter.h"
#include "d3d9_fixture.h"

namespace kavo_platform::tests {
namespace {

// With one thread and with a pool drawing deferred frames.
TEST_F(D3d9_Test, SteadyStateFrameAllocatesNothing)
{
    for (int threads : {1, 4}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        // The device is rebuilt for each thread count, so engine setup and the texture are redone
        // each time.
        recreate_device(threads);
        engine_setup();
        // Each texel has alpha 0x80 with x and y packed into its colour bits.
        IDirect3DTexture9* texture = make_texture(64, 64, [](UINT x, UINT y) { return 0x80000000u | (x << 10) | y; });
        auto draw_frame = [&] {
            set_engine_states();
            set_default_view();
            device->BeginScene();
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
            // This draws 100 quads. Every third one (i % 3 == 0) has no texture, the blend cycles
            // through four modes and the filter through two, and positions wrap inside 700 by 500.
            for (int i = 0; i < 100; ++i) {
                device->SetTexture(0, i % 3 ? texture : nullptr);
                set_blend(i % 4);
                set_filter(i % 2 ? D3DTEXF_LINEAR : D3DTEXF_POINT);
                draw_quad(float(i * 7 % 700), float(i * 13 % 500), float(i * 7 % 700 + 64),
                          float(i * 13 % 500 + 64), 0xFFFFFFFFu - i);
            }
            draw_line({10, 10, 0, 0xFFFFFFFFu, 0, 0}, {700, 400, 0, 0xFFFFFFFFu, 0, 0});
            device->EndScene();
            device->Present(nullptr, nullptr, nullptr, nullptr);
        };
        // The first frame warms up any buffers, and only the second frame's allocations are
        // counted.
        draw_frame();
        long before = allocations.load();
        draw_frame();
        EXPECT_EQ(allocations.load() - before, 0);
        // The texture is unbound before its release.
        device->SetTexture(0, nullptr);
        texture->Release();
    }
}

struct Back_Buffer_Case {
    UINT width;
    UINT height;
    HRESULT result;
};

class Back_Buffer_Limit : public D3d9_Test, public ::testing::WithParamInterface<Back_Buffer_Case> {
protected:
    // Nothing near the size of a refused back buffer may be allocated.
    static constexpr std::size_t LARGE = 1 << 20;
};

TEST_P(Back_Buffer_Limit, creation_refuses_past_8192_before_allocating)
{
    const Back_Buffer_Case& c = GetParam();
    D3DPRESENT_PARAMETERS p = engine_parameters(c.width, c.height, true);
    IDirect3DDevice9* second = nullptr;
    // Zeroed so that the peak measures only this call.
    largest_allocation = 0;
    EXPECT_EQ(c.result, d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, 0, &p, &second));
    EXPECT_LT(largest_allocation.load(), LARGE);
    EXPECT_EQ(SUCCEEDED(c.result), second != nullptr);
    // live_devices counts the fixture's device plus any new one.
    EXPECT_EQ(SUCCEEDED(c.result) ? 2 : 1, test::live_devices());
    if (second)
        second->Release();
}

TEST_P(Back_Buffer_Limit, reset_refuses_past_8192_and_keeps_the_old_back_buffer)
{
    const Back_Buffer_Case& c = GetParam();
    D3DPRESENT_PARAMETERS p = engine_parameters(c.width, c.height, true);
    largest_allocation = 0;
    EXPECT_EQ(c.result, device->Reset(&p));
    EXPECT_LT(largest_allocation.load(), LARGE);
    if (SUCCEEDED(c.result)) {
        EXPECT_EQ(int(c.width), test::back_buffer(device).width);
        return;
    }
    // After a refused Reset the old back buffer size stays, but the device reports DEVICENOTRESET
    // until a Reset with the original parameters succeeds.
    EXPECT_EQ(WIDTH, test::back_buffer(device).width);
    EXPECT_EQ(HEIGHT, test::back_buffer(device).height);
    EXPECT_EQ(D3DERR_DEVICENOTRESET, device->TestCooperativeLevel());
    EXPECT_EQ(D3D_OK, device->Reset(&parameters));
}

// Each axis is tested at the limit and one past it, plus one case far over on both.
INSTANTIATE_TEST_SUITE_P(Sizes, Back_Buffer_Limit,
                         ::testing::Values(Back_Buffer_Case{8192, 1, D3D_OK}, Back_Buffer_Case{1, 8192, D3D_OK},
                                           Back_Buffer_Case{8193, 1, D3DERR_INVALIDCALL},
                                           Back_Buffer_Case{1, 8193, D3DERR_INVALIDCALL},
                                           Back_Buffer_Case{16000, 16000, D3DERR_INVALIDCALL}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST_F(D3d9_Test, TexturesPast8192AreRefused)
{
    IDirect3DTexture9* texture = nullptr;
    // One past the limit on either axis is refused, while exactly 8192 is accepted.
    for (const auto& size : {std::pair<UINT, UINT>{8193, 1}, {1, 8193}})
        EXPECT_EQ(D3DERR_INVALIDCALL, device->CreateTexture(size.first, size.second, 1, 0, D3DFMT_A8R8G8B8,
                                                            D3DPOOL_MANAGED, &texture, nullptr));
    ASSERT_EQ(D3D_OK, device->CreateTexture(8192, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr));
    texture->Release();
}

}
}
