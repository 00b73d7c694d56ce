#ifndef KAVO_PLATFORM_D3D9_SURFACE_H
#define KAVO_PLATFORM_D3D9_SURFACE_H

#include "d3d9/resource.h"

namespace kavo_platform::d3d9 {

// The device's back buffer as a surface (D3DPOOL_DEFAULT: Reset waits until it is released).
class Back_Buffer_Surface final : public Resource<IDirect3DSurface9> {
public:
    explicit Back_Buffer_Surface(Device& device) : Resource(device, D3DRTYPE_SURFACE, D3DPOOL_DEFAULT) {}

    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

private:
    bool locked_ = false;
};

}

#endif
