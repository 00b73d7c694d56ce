#include "allocation_counter.h"
#include "d3d9_fixture.h"

namespace kavo_platform::tests {
namespace {

TEST_F(D3d9_Test, SteadyStateFrameAllocatesNothing)
{
    engine_setup();
    IDirect3DTexture9* texture = make_texture(64, 64, [](UINT x, UINT y) { return 0x80000000u | (x << 10) | y; });
    auto draw_frame = [&] {
        set_engine_states();
        set_default_view();
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        for (int i = 0; i < 100; ++i) {
            device->SetTexture(0, i % 3 ? texture : nullptr);
            set_blend(i % 4);
            set_filter(i % 2 ? D3DTEXF_LINEAR : D3DTEXF_POINT);
            draw_quad(float(i * 7 % 700), float(i * 13 % 500), float(i * 7 % 700 + 64), float(i * 13 % 500 + 64),
                      0xFFFFFFFFu - i);
        }
        void* p = nullptr;
        vertex_buffer->Lock(0, 0, &p, 0);
        const Vertex line[2] = {{10, 10, 0, 0xFFFFFFFFu, 0, 0}, {700, 400, 0, 0xFFFFFFFFu, 0, 0}};
        std::memcpy(p, line, sizeof line);
        vertex_buffer->Unlock();
        device->DrawPrimitive(D3DPT_LINELIST, 0, 1);
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    };
    draw_frame();
    long before = allocations.load();
    draw_frame();
    EXPECT_EQ(allocations.load() - before, 0);
    device->SetTexture(0, nullptr);
    texture->Release();
}

}
}
