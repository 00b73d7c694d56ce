#ifndef KAVO_PLATFORM_D3D9_RESOURCE_H
#define KAVO_PLATFORM_D3D9_RESOURCE_H

#include <d3d9.h>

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

// The IUnknown and IDirect3DResource9 part shared by every resource interface.
template <class Interface>
class Resource : public Interface, public Resource_Base {
public:
    Resource(Device& device, D3DRESOURCETYPE type, D3DPOOL pool) : Resource_Base(device, type, pool) {}

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_INVALIDARG;
        if (riid != IID_IUnknown) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        add_ref();
        *object = static_cast<IUnknown*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return add_ref(); }
    ULONG Release() override { return release(); }
    HRESULT GetDevice(IDirect3DDevice9** device) override { return get_device(device); }
    D3DRESOURCETYPE GetType() override { return type(); }
};

}

#endif
