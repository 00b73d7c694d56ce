/*
 * Loads an encoded image from memory into a single-level Direct3D 9 texture. The exported function
 * checks its arguments and decodes the bytes through the image codec. It then settles the format
 * and size from the request or the image, has the device create the texture, and copies the
 * decoded ARGB rows into it, clearing texels that match a non-zero colour key.
 */
#include <d3dx9.h>

#include "d3d9/device.h"
#include "d3d9/registry.h"
#include "d3d9/texture.h"
#include "d3dx9/image_codec.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

using kavo_platform::image::Decode_Result;
using kavo_platform::image::Decoded_Image;
using kavo_platform::image::File_Format;

// Smallest power of two at or above n, found by doubling from 1: 300 gives 512, 256 stays 256, and
// 0 gives 1.
UINT next_power_of_two(UINT n)
{
    UINT p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// A bad_alloc thrown inside the codec becomes E_OUTOFMEMORY, and a codec result outside the four
// handled ones falls through to D3DXERR_INVALIDDATA.
HRESULT decode(LPCVOID data, UINT size, Decoded_Image* image)
{
    try {
        switch (kavo_platform::image::decode_image(data, size, image)) {
        case Decode_Result::ok: return D3D_OK;
        case Decode_Result::invalid_data: return D3DXERR_INVALIDDATA;
        case Decode_Result::too_large: return D3DERR_NOTAVAILABLE;
        case Decode_Result::out_of_memory: return E_OUTOFMEMORY;
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3DXERR_INVALIDDATA;
}

// D3DFMT_UNKNOWN takes the file's own format: a DDS file's stored one, otherwise 32 bits with or
// without alpha.
D3DFORMAT texture_format(D3DFORMAT requested, const Decoded_Image& image)
{
    if (requested != D3DFMT_UNKNOWN)
        return requested;
    if (image.file_format == File_Format::dds)
        return static_cast<D3DFORMAT>(image.source_format);
    return image.has_alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
}

// Zero or D3DX_DEFAULT rounds the image side up, so a 300-pixel side makes 512 texels; any other
// request is taken as given and crops or pads the image.
UINT texture_size(UINT requested, UINT image_size)
{
    return requested == 0 || requested == D3DX_DEFAULT ? next_power_of_two(image_size) : requested;
}

}

extern "C" HRESULT D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE9 device, LPCVOID data, UINT data_size,
                                                       UINT width, UINT height, UINT mip_levels, DWORD usage,
                                                       D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD,
                                                       D3DCOLOR colour_key, D3DXIMAGE_INFO* info, PALETTEENTRY*,
                                                       LPDIRECT3DTEXTURE9* texture)
{
    using namespace kavo_platform;
    // One level, copied unscaled: the only texture this loader makes.
    if (!device || !data || !texture || data_size == 0 || mip_levels != 1 || usage != 0 ||
        filter != D3DX_FILTER_NONE || pool > D3DPOOL_SYSTEMMEM)
        return D3DERR_INVALIDCALL;
    if (format != D3DFMT_UNKNOWN && format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8)
        return D3DERR_NOTAVAILABLE;

    Decoded_Image image;
    if (HRESULT hr = decode(data, data_size, &image); FAILED(hr))
        return hr;
    D3DFORMAT chosen = texture_format(format, image);
    UINT w = texture_size(width, image.width);
    UINT h = texture_size(height, image.height);
    // Tested on the final sizes, so an explicit width or height over the limit is refused as well
    // as an oversized image.
    if (d3d9::texture_format_rejected(chosen) || w > image::MAX_IMAGE_DIMENSION || h > image::MAX_IMAGE_DIMENSION)
        return D3DERR_NOTAVAILABLE;

    d3d9::Texture* created = nullptr;
    // Every device is the stand-in's.
    if (HRESULT hr = static_cast<d3d9::Device*>(device)->create_texture(w, h, chosen, pool, &created); FAILED(hr))
        return hr;
    // The texture starts transparent black; the image goes to the top-left corner.
    uint32_t* texels = created->texels();
    UINT copy_w = std::min(w, image.width);
    UINT copy_h = std::min(h, image.height);
    for (UINT y = 0; y < copy_h; ++y) {
        // Rows are w texels apart in the texture and image.width apart in the image, so a 300x200
        // image in a 512x256 texture fills 300 texels of each of the first 200 rows.
        uint32_t* row = texels + size_t(y) * w;
        std::memcpy(row, image.argb.data() + size_t(y) * image.width, copy_w * sizeof(uint32_t));
        // A zero key disables keying; otherwise copied texels equal to the key, alpha included,
        // become 0.
        if (colour_key != 0)
            std::replace(row, row + copy_w, static_cast<uint32_t>(colour_key), 0u);
    }
    // Describes the decoded file, not the texture: its own size, mip count and stored format, with
    // a depth of 1.
    if (info)
        *info = {image.width,
                 image.height,
                 1,
                 image.mip_levels,
                 static_cast<D3DFORMAT>(image.source_format),
                 D3DRTYPE_TEXTURE,
                 static_cast<D3DXIMAGE_FILEFORMAT>(image.file_format)};
    *texture = created;
    return D3D_OK;
}
