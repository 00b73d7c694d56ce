/*
 * Declares the adapter, which lives while it holds references or live devices.
 */
#ifndef KAVO_PLATFORM_D3D9_DIRECT3D_H
#define KAVO_PLATFORM_D3D9_DIRECT3D_H

#include <d3d9.h>

namespace kavo_platform::d3d9 {

// The adapter: the desktop's display mode and device creation. Kept alive by its devices.
class Direct3D final : public IDirect3D9 {
public:
    Direct3D();
    Direct3D(const Direct3D&) = delete;
    Direct3D& operator=(const Direct3D&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus_window, DWORD behavior_flags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override;

    void device_created() { ++devices_; }
    void device_destroyed();

private:
    // Private, so deletion happens only through destroy_if_unused.
    ~Direct3D();
    void destroy_if_unused();

    // Starts at one for the reference handed to the creator.
    ULONG refs_ = 1;
    int devices_ = 0;
};

}

#endif
