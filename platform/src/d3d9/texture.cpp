/*
 * Implements a one-level texture whose texels are always stored as 32-bit values. LockRect returns
 * that storage directly, but only for the two 32-bit formats. Both LockRect and the destructor
 * first call the device's finish_draws, so deferred draws never read texels that are being
 * rewritten or freed. view packages the texels, size, a power-of-two shift and an alpha mask for
 * the rasteriser.
 */
#include "d3d9/texture.h"

#include "d3d9/device.h"
#include "d3d9/registry.h"

namespace kavo_platform::d3d9 {

namespace {

// Only the listed formats count as lacking alpha; any other format, including unlisted ones, is
// treated as having alpha.
bool has_alpha(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_L8:
        return false;
    default:
        return true;
    }
}

}

Texture::Texture(Device& device, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool)
    : Resource(device, D3DRTYPE_TEXTURE, pool), width_(width), height_(height), format_(format),
      texels_(size_t(width) * height)
{
}

// Deferred draws may still read the texels.
Texture::~Texture()
{
    device().finish_draws();
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    // Checked before the arguments, so an injected failure is consumed even by an otherwise
    // invalid call.
    if (HRESULT hr = take_injected_failure("GetLevelDesc"); FAILED(hr))
        return hr;
    if (level != 0 || !desc)
        return D3DERR_INVALIDCALL;
    *desc = {format_, D3DRTYPE_SURFACE, 0, pool(), D3DMULTISAMPLE_NONE, 0, width_, height_};
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD)
{
    // Only the 32-bit formats expose their storage as it is.
    if (level != 0 || !locked || locked_ || (format_ != D3DFMT_A8R8G8B8 && format_ != D3DFMT_X8R8G8B8))
        return D3DERR_INVALIDCALL;
    size_t offset;
    if (!lock_offset(rect, width_, height_, &offset))
        return D3DERR_INVALIDCALL;
    // Draws recorded earlier read the old texels before the caller can write new ones.
    device().finish_draws();
    locked_ = true;
    locked->Pitch = static_cast<int>(width_ * 4);
    locked->pBits = texels_.data() + offset;
    return D3D_OK;
}

HRESULT Texture::UnlockRect(UINT level)
{
    if (level != 0 || !locked_)
        return D3DERR_INVALIDCALL;
    locked_ = false;
    return D3D_OK;
}

Texture_View Texture::view() const
{
    int shift = 0;
    // Finds the smallest shift with 1 << shift >= width: 256 gives 8, 100 gives 7, and widths 0 or
    // 1 give 0.
    while ((UINT(1) << shift) < width_)
        ++shift;
    // The mask is 0xFF000000 only for formats without alpha, and 0 otherwise.
    return {texels_.data(), static_cast<int>(width_), static_cast<int>(height_), shift,
            has_alpha(format_) ? 0u : 0xFF000000u};
}

}
