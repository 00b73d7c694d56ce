/*
 * Wraps a Direct3D 9 texture for the renderer. Building one from a file only copies the file's
 * bytes into raw_data_ through the resource provider. ckeck_loaded later decodes those bytes with
 * load_from_memory, gives them back to the provider and marks the texture loaded. The
 * IDirect3DTexture9 in texture_ is reference-counted: set_direct_d3d9_texture adds a reference,
 * cleanup_direct_d3d9_texture releases it, and load_from_memory releases any earlier texture
 * before it creates a new one. Decoding needs the render system passed in to have a device.
 */
#include "rendermodules/kavorendertextured3d9.h"

#include <cstring>

#include <d3dx9.h>

#include <kavo/kavoerror.h>
#include <kavo/kavoresourceprovider.h>
#include <kavo/kavoroot.h>

#include "rendermodules/kavorendersystemd3d9.h"

namespace kavo {

namespace {

// A DDS file begins with the four bytes "DDS "; data shorter than four bytes is never taken for
// one, so memcmp reads only within range.
bool is_dds_file(const void* data, unsigned size)
{
    return size >= 4 && std::memcmp(data, "DDS ", 4) == 0;
}

}

Render_Texture_D3d9::Render_Texture_D3d9(Render_System_D3d9& render_system)
    : render_system_(render_system), texture_(nullptr), loaded_(false), size_(0, 0), original_data_size_(0, 0)
{
}

Render_Texture_D3d9::Render_Texture_D3d9(Render_System_D3d9& render_system, const std::string& filename,
                                         const std::string& resource_group)
    : Render_Texture_D3d9(render_system)
{
    load_from_file(filename, resource_group);
}

Render_Texture_D3d9::Render_Texture_D3d9(Render_System_D3d9& render_system, IDirect3DTexture9* texture)
    : Render_Texture_D3d9(render_system)
{
    set_direct_d3d9_texture(texture);
}

Render_Texture_D3d9::~Render_Texture_D3d9()
{
    // Bytes still held here mean the texture was never decoded, so they go back to the provider
    // that supplied them.
    if (raw_data_.get_data_ptr())
        return_raw_data();
    cleanup_direct_d3d9_texture();
}

const Size& Render_Texture_D3d9::get_size() const { return size_; }

const Size& Render_Texture_D3d9::get_original_data_size() const { return original_data_size_; }

void Render_Texture_D3d9::ckeck_loaded()
{
    // Returns at once when already decoded or when there are no bytes, as for a texture built
    // empty or from an existing Direct3D texture. loaded_ is set only after the decode succeeds,
    // so a throw keeps the bytes and a later call tries again.
    if (loaded_ || !raw_data_.get_data_ptr())
        return;
    load_from_memory(raw_data_.get_data_ptr(), static_cast<unsigned>(raw_data_.get_size()));
    return_raw_data();
    loaded_ = true;
}

void Render_Texture_D3d9::return_raw_data()
{
    Root::singleton()->resource_provider()->unload_raw_data_container(raw_data_);
}

void Render_Texture_D3d9::load_from_file(const std::string& filename, const std::string& resource_group)
{
    Root* root = Root::singleton();
    if (!root)
        throw render_error(" Root::singleton object has not been created!", __LINE__, __FILE__);
    root->resource_provider()->load_raw_data_container(filename, raw_data_, resource_group);
}

void Render_Texture_D3d9::load_from_memory(const void* data, unsigned size)
{
    render_system_.require_device();
    // Any texture held before is released first, so a failed load leaves texture_ null.
    cleanup_direct_d3d9_texture();
    IDirect3DDevice9* device = render_system_.get_direct_d3d9_device();
    // A DDS file is tried in its own pixel format first, any other image as 32-bit ARGB first.
    const D3DFORMAT dds_order[] = {D3DFMT_UNKNOWN, D3DFMT_A8R8G8B8};
    const D3DFORMAT other_order[] = {D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN};
    // A DDS file first keeps its stored format (D3DFMT_UNKNOWN lets D3DX take the file's own) and
    // falls back to A8R8G8B8; any other image tries the two in the reverse order.
    const D3DFORMAT* formats = is_dds_file(data, size) ? dds_order : other_order;

    bool created = false;
    // At most two tries, ending at the first success. Each asks for one mip level, default sizes,
    // no filtering and the managed pool, which Direct3D restores by itself after a lost device.
    for (int attempt = 0; attempt < 2 && !created; ++attempt) {
        D3DXIMAGE_INFO info;
        created = SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(
            device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, formats[attempt], D3DPOOL_MANAGED,
            D3DX_FILTER_NONE, D3DX_DEFAULT, 0, &info, nullptr, &texture_));
    }
    if (!created)
        throw render_error("CreateTexture failed ", __LINE__, __FILE__);

    D3DSURFACE_DESC description;
    // The size is read from the created level 0, which can differ from the file's size because the
    // width and height are left to D3DX_DEFAULT.
    if (FAILED(texture_->GetLevelDesc(0, &description)))
        throw render_error("GetLevelDesc Failed  ", __LINE__, __FILE__);
    size_ = Size(static_cast<float>(description.Width), static_cast<float>(description.Height));
}

void Render_Texture_D3d9::save_to_memory(void*) {}

void Render_Texture_D3d9::set_direct_d3d9_texture(IDirect3DTexture9* texture)
{
    // Setting the same pointer again does nothing. Without this check, the release below could
    // free the texture before its new reference is taken.
    if (texture == texture_)
        return;
    cleanup_direct_d3d9_texture();
    texture_ = texture;
    if (texture_)
        texture_->AddRef();
}

IDirect3DTexture9* Render_Texture_D3d9::get_direct_d3d9_texture() const { return texture_; }

void Render_Texture_D3d9::cleanup_direct_d3d9_texture()
{
    if (texture_) {
        texture_->Release();
        texture_ = nullptr;
    }
}

}
