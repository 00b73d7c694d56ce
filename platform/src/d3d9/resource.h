#ifndef KAVO_PLATFORM_D3D9_RESOURCE_H
#define KAVO_PLATFORM_D3D9_RESOURCE_H

#include <d3d9.h>

#include <cstddef>

#include "d3d9/unknown.h"

namespace kavo_platform::d3d9 {

class Device;

// What a device knows of each resource it created. An object lives while the application holds a
// reference or the device binds it (a private reference the AddRef/Release counts do not show).
class Resource_Base {
public:
    Resource_Base(Device& device, D3DRESOURCETYPE type, D3DPOOL pool);
    Resource_Base(const Resource_Base&) = delete;
    Resource_Base& operator=(const Resource_Base&) = delete;

    Device& device() const { return device_; }
    D3DRESOURCETYPE type() const { return type_; }
    D3DPOOL pool() const { return pool_; }
    ULONG application_refs() const { return refs_; }

    void bind() { ++bindings_; }
    void unbind();
    HRESULT get_device(IDirect3DDevice9** device);

protected:
    virtual ~Resource_Base();

    ULONG add_ref() { return ++refs_; }
    ULONG release();

private:
    void destroy_if_unused();

    Device& device_;
    D3DRESOURCETYPE type_;
    D3DPOOL pool_;
    ULONG refs_ = 1;
    ULONG bindings_ = 0;
};

// The pixel offset of a lock rectangle's top-left corner in a width x height level (0 for the whole
// level, rect null); false for a rectangle that is empty or reaches outside the level.
bool lock_offset(const RECT* rect, UINT width, UINT height, size_t* offset);

// The IUnknown and IDirect3DResource9 part shared by every resource interface.
template <class Interface>
class Resource : public Interface, public Resource_Base {
public:
    Resource(Device& device, D3DRESOURCETYPE type, D3DPOOL pool) : Resource_Base(device, type, pool) {}

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return query_unknown(static_cast<IUnknown*>(this), riid, object);
    }
    ULONG AddRef() override { return add_ref(); }
    ULONG Release() override { return release(); }
    HRESULT GetDevice(IDirect3DDevice9** device) override { return get_device(device); }
    D3DRESOURCETYPE GetType() override { return type(); }
};

}

#endif
