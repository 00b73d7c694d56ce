#ifndef KAVO_PLATFORM_D3D9_REGISTRY_H
#define KAVO_PLATFORM_D3D9_REGISTRY_H

#include <d3d9.h>

#include <map>
#include <string>

// Process-wide Direct3D state the test controls reach: injected failures, refused texture formats,
// object accounting and the most recent device.
namespace kavo_platform::d3d9 {

class Device;

namespace detail {

// Failures injected by name, not yet taken. In the open so that the check every failable call makes,
// nothing injected, is inline: the draw path locks a vertex buffer for every quad.
extern std::map<std::string, HRESULT> injected_failures;
HRESULT take_named_failure(const char* name);

}

// The injected failure for the named call, or D3D_OK; consumed by the call.
inline HRESULT take_injected_failure(const char* name)
{
    return detail::injected_failures.empty() ? D3D_OK : detail::take_named_failure(name);
}
bool inject_failure(const std::string& name, HRESULT hr);

bool texture_format_rejected(D3DFORMAT format);
void reject_texture_format(D3DFORMAT format);

void count_object(D3DRESOURCETYPE type, D3DPOOL pool, int delta);
int object_count(D3DRESOURCETYPE type, D3DPOOL pool);
void count_device(int delta);
int device_count();
void count_direct3d(int delta);
int direct3d_count();

void set_last_device(Device* device);
void forget_device(Device* device);
Device* last_device();

}

#endif
