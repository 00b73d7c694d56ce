/*
 * Declares the texture resource: the COM texture methods, texels() for direct writes, and view()
 * for the rasteriser. The destructor is private, so the object ends only through Resource_Base's
 * release or unbind path.
 */
#ifndef KAVO_PLATFORM_D3D9_TEXTURE_H
#define KAVO_PLATFORM_D3D9_TEXTURE_H

#include "d3d9/rasteriser.h"
#include "d3d9/resource.h"

#include <cstdint>
#include <vector>

namespace kavo_platform::d3d9 {

// A one-level texture. Texels are stored as A8R8G8B8 whatever the reported format; formats without
// alpha sample alpha 1.
class Texture final : public Resource<IDirect3DTexture9> {
public:
    Texture(Device& device, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool);

    DWORD GetLevelCount() override { return 1; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    uint32_t* texels() { return texels_.data(); }
    Texture_View view() const;

private:
    ~Texture() override;

    UINT width_;
    UINT height_;
    D3DFORMAT format_;
    // Holds width * height row-major entries with no padding, which matches the width * 4 pitch
    // that LockRect reports.
    std::vector<uint32_t> texels_;
    bool locked_ = false;
};

}

#endif
