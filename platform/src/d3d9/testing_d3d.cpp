/*
 * Test controls that forward to the d3d9 Device behind an interface and to the d3d9 and dsound
 * registries. They can lose or reset devices, override result codes, inject failures, read frames
 * and journals, and count live objects. write_png checks a Frame's shape before encoding it.
 */
#include <kavo_platform/testing_d3d.h>

#include "d3d9/device.h"
#include "d3d9/registry.h"
#include "d3dx9/image_codec.h"
#include "dsound/dsound_state.h"

namespace kavo_platform::test {

namespace {

// An unchecked static_cast, valid only for devices created as d3d9::Device.
d3d9::Device* device_of(IDirect3DDevice9* device)
{
    // Every device is the stand-in's.
    return static_cast<d3d9::Device*>(device);
}

}

void lose_device(IDirect3DDevice9* device)
{
    device_of(device)->lose();
}

void make_device_resettable(IDirect3DDevice9* device)
{
    device_of(device)->make_resettable();
}

void set_test_cooperative_result(IDirect3DDevice9* device, HRESULT hr, int count)
{
    device_of(device)->cooperative_override() = {hr, count};
}

void set_present_result(IDirect3DDevice9* device, HRESULT hr, int count)
{
    device_of(device)->present_override() = {hr, count};
}

void set_reset_result(IDirect3DDevice9* device, HRESULT hr, int count)
{
    device_of(device)->reset_override() = {hr, count};
}

bool fail_next(const char* name, HRESULT hr)
{
    // A null name returns false. d3d9 is tried first, and dsound sees the name only if d3d9
    // rejects it.
    return name && (d3d9::inject_failure(name, hr) || dsound::inject_failure(name, hr));
}

void reject_texture_format(D3DFORMAT format)
{
    d3d9::reject_texture_format(format);
}

void set_render_threads(int count)
{
    d3d9::set_render_threads(count);
}

Frame back_buffer(IDirect3DDevice9* device)
{
    return device_of(device)->back_buffer();
}

Frame last_presented_frame(IDirect3DDevice9* device)
{
    return device_of(device)->presented();
}

int present_count(IDirect3DDevice9* device)
{
    return device_of(device)->present_count();
}

bool write_png(const std::string& path, const Frame& frame)
{
    // The pixel count must equal width * height, computed in size_t; a 4x3 frame needs 12 pixels.
    if (frame.width <= 0 || frame.height <= 0 || frame.pixels.size() != size_t(frame.width) * frame.height)
        return false;
    return image::write_png_file(path, frame.pixels.data(), static_cast<uint32_t>(frame.width),
                                 static_cast<uint32_t>(frame.height));
}

std::string Journal_Entry::text() const
{
    // For example, call "Clear" with args {1, 0} gives "Clear(1, 0)".
    std::string s = call + "(";
    for (size_t i = 0; i < args.size(); ++i)
        s += (i ? ", " : "") + std::to_string(args[i]);
    return s + ")";
}

void journal_enable(IDirect3DDevice9* device, bool on)
{
    device_of(device)->enable_journal(on);
}

std::vector<Journal_Entry> journal(IDirect3DDevice9* device)
{
    return device_of(device)->journal();
}

void journal_clear(IDirect3DDevice9* device)
{
    device_of(device)->clear_journal();
}

int live_objects(D3DRESOURCETYPE type, D3DPOOL pool)
{
    return d3d9::object_count(type, pool);
}

int live_devices()
{
    return d3d9::device_count();
}

int live_direct3d_objects()
{
    return d3d9::direct3d_count();
}

ULONG refcount(IUnknown* object)
{
    // AddRef returns the new count, so subtracting one gives the count before. An object held once
    // reads 2 - 1 = 1, and Release then restores it.
    ULONG count = object->AddRef() - 1;
    object->Release();
    return count;
}

IDirect3DDevice9* last_device()
{
    // Returns null after the last device was forgotten.
    return d3d9::last_device();
}

}
