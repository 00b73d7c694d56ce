#ifndef KAVO_PLATFORM_TESTING_D3D_H
#define KAVO_PLATFORM_TESTING_D3D_H

// Test and host controls for the Direct3D 9 stand-in: device loss, injected results, read-back of
// the back buffer and the presented frames, the call journal and object accounting.

#include <d3d9.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kavo_platform::test {

// Device loss. lose_device: OK or NOTRESET -> LOST. make_device_resettable: LOST -> NOTRESET.
KAVO_PLATFORM_API void lose_device(IDirect3DDevice9* device);
KAVO_PLATFORM_API void make_device_resettable(IDirect3DDevice9* device);

// The next `count` calls (count < 0: every call, until the result is set again) return hr instead of the
// device's own answer, with no other effect.
KAVO_PLATFORM_API void set_test_cooperative_result(IDirect3DDevice9* device, HRESULT hr, int count = 1);
KAVO_PLATFORM_API void set_present_result(IDirect3DDevice9* device, HRESULT hr, int count = 1);
KAVO_PLATFORM_API void set_reset_result(IDirect3DDevice9* device, HRESULT hr, int count = 1);

// The next call of the named function fails with hr ("Direct3DCreate9" returns NULL). Names:
// "Direct3DCreate9", "GetAdapterDisplayMode", "CreateDevice", "CreateVertexBuffer", "CreateIndexBuffer",
// "CreateTexture", "IndexBuffer::Lock", "VertexBuffer::Lock", "GetLevelDesc", and DirectSound's
// "CreateSoundBuffer", "DuplicateSoundBuffer", "Lock" (a sound buffer's) and "Play". False for any other name.
KAVO_PLATFORM_API bool fail_next(const char* name, HRESULT hr);

// Threads that devices created from now on draw with: 1 draws each primitive when it comes, more defer
// a frame's draws and draw them in bands of rows on a pool of threads before anything reads the back
// buffer. The count set here is kept whatever the machine's load, where the default and
// KAVO_PLATFORM_RENDER_THREADS give the most threads, drawn alone while other programs keep the cores.
// 0 goes back to KAVO_PLATFORM_RENDER_THREADS, else the hardware threads; at most 64.
KAVO_PLATFORM_API void set_render_threads(int count);

// The texture loader refuses to create textures of this format (D3DERR_NOTAVAILABLE). The format is
// the one the texture would get: the requested one, or the file's own for D3DFMT_UNKNOWN.
KAVO_PLATFORM_API void reject_texture_format(D3DFORMAT format);

// X8R8G8B8 pixels, rows top-down; the X byte reads 0xFF.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

KAVO_PLATFORM_API Frame back_buffer(IDirect3DDevice9* device);
// Empty before the first successful Present.
KAVO_PLATFORM_API Frame last_presented_frame(IDirect3DDevice9* device);
KAVO_PLATFORM_API int present_count(IDirect3DDevice9* device);
KAVO_PLATFORM_API bool write_png(const std::string& path, const Frame& frame);

// The call journal, off by default. Records the device's state, draw, scene, clear, present, reset and
// cooperative-level calls and the buffers' Lock/Unlock, with their arguments: pointers as addresses,
// floats as their bit patterns, matrices left out.
struct Journal_Entry {
    std::string call;
    std::vector<uint64_t> args;

    bool operator==(const Journal_Entry& other) const { return call == other.call && args == other.args; }
    bool operator!=(const Journal_Entry& other) const { return !(*this == other); }
    // "SetRenderState(20, 2)"
    KAVO_PLATFORM_API std::string text() const;
};

KAVO_PLATFORM_API void journal_enable(IDirect3DDevice9* device, bool on);
KAVO_PLATFORM_API std::vector<Journal_Entry> journal(IDirect3DDevice9* device);
KAVO_PLATFORM_API void journal_clear(IDirect3DDevice9* device);

// Objects that exist, whether an application reference or only a device binding keeps them.
KAVO_PLATFORM_API int live_objects(D3DRESOURCETYPE type, D3DPOOL pool);
KAVO_PLATFORM_API int live_devices();
KAVO_PLATFORM_API int live_direct3d_objects();
// The application reference count (AddRef/Release), not counting a device's own references.
KAVO_PLATFORM_API ULONG refcount(IUnknown* object);
// The most recently created device, or NULL once it is gone; no reference is added.
KAVO_PLATFORM_API IDirect3DDevice9* last_device();

}

#endif
