/*
 * Exposes the device's back buffer as a lockable surface. The size and pixels are read from the
 * device on every call, so GetDesc and LockRect follow whatever the device currently holds. Only
 * one lock may be open at a time.
 */
#include "d3d9/surface.h"

#include "d3d9/device.h"

namespace kavo_platform::d3d9 {

HRESULT Back_Buffer_Surface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = {D3DFMT_X8R8G8B8, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, D3DMULTISAMPLE_NONE, 0,
             device().back_buffer_width(), device().back_buffer_height()};
    return D3D_OK;
}

HRESULT Back_Buffer_Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD)
{
    // A second LockRect without an UnlockRect in between fails.
    if (!locked || locked_)
        return D3DERR_INVALIDCALL;
    UINT width = device().back_buffer_width();
    UINT height = device().back_buffer_height();
    size_t offset;
    if (!lock_offset(rect, width, height, &offset))
        return D3DERR_INVALIDCALL;
    locked_ = true;
    // Pitch is four bytes per X8R8G8B8 pixel, so a 640-wide buffer gives 2560.
    locked->Pitch = static_cast<int>(width * 4);
    // offset counts pixels, as lock_offset computes it.
    locked->pBits = device().back_buffer_pixels() + offset;
    return D3D_OK;
}

HRESULT Back_Buffer_Surface::UnlockRect()
{
    if (!locked_)
        return D3DERR_INVALIDCALL;
    locked_ = false;
    return D3D_OK;
}

}
