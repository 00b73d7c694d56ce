#ifndef KAVO_PLATFORM_D3DX9_H
#define KAVO_PLATFORM_D3DX9_H

// D3DX 9: the matrix helpers and the texture loader.

#include <d3d9.h>
#include <d3dx9math.h>

#define D3DX_DEFAULT ((UINT)-1)
#define D3DX_FILTER_NONE 0x00000001

#define D3DXERR_INVALIDDATA ((HRESULT)0x88760B59u)

typedef enum _D3DXIMAGE_FILEFORMAT {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
} D3DXIMAGE_FILEFORMAT;

typedef struct _D3DXIMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
} D3DXIMAGE_INFO;

// Decodes a PNG, JPEG, BMP, TGA or DDS image into a new one-level texture. Width and height D3DX_DEFAULT
// round the image's size up to powers of two; with D3DX_FILTER_NONE the image lands unscaled in the
// top-left corner and the rest is transparent black. *texture is left untouched on failure.
extern "C" KAVO_PLATFORM_API HRESULT D3DXCreateTextureFromFileInMemoryEx(
    LPDIRECT3DDEVICE9 device, LPCVOID data, UINT data_size, UINT width, UINT height, UINT mip_levels, DWORD usage,
    D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mip_filter, D3DCOLOR colour_key, D3DXIMAGE_INFO* info,
    PALETTEENTRY* palette, LPDIRECT3DTEXTURE9* texture);

#endif
