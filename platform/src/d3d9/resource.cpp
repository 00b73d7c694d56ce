/*
 * Keeps each resource's lifetime and accounting: construction counts the object and tells the
 * device, and every object starts with one application reference. Release and unbind each lower
 * their own count, and destroy_if_unused deletes the object once both are zero. lock_offset turns
 * a lock rectangle into a row-major pixel offset for surfaces and textures.
 */
#include "d3d9/resource.h"

#include "d3d9/device.h"
#include "d3d9/registry.h"

namespace kavo_platform::d3d9 {

Resource_Base::Resource_Base(Device& device, D3DRESOURCETYPE type, D3DPOOL pool)
    : device_(device), type_(type), pool_(pool)
{
    count_object(type_, pool_, 1);
    device_.resource_created(this);
}

Resource_Base::~Resource_Base()
{
    count_object(type_, pool_, -1);
}

void Resource_Base::unbind()
{
    // Extra unbinds stop at zero instead of wrapping.
    if (bindings_ > 0)
        --bindings_;
    destroy_if_unused();
}

ULONG Resource_Base::release()
{
    // Releasing at zero returns 0 without decrementing, so the ULONG cannot wrap.
    if (refs_ == 0)
        return 0;
    ULONG left = --refs_;
    destroy_if_unused();
    return left;
}

bool lock_offset(const RECT* rect, UINT width, UINT height, size_t* offset)
{
    *offset = 0;
    if (!rect)
        return true;
    // Right and bottom are exclusive and may equal width and height. For example, {2, 3, 10, 5} in
    // a 16-wide level gives 3 * 16 + 2 = 50.
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
        UINT(rect->right) > width || UINT(rect->bottom) > height)
        return false;
    *offset = size_t(rect->top) * width + size_t(rect->left);
    return true;
}

HRESULT Resource_Base::get_device(IDirect3DDevice9** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    // The caller receives its own reference and must release it.
    device_.AddRef();
    *device = &device_;
    return D3D_OK;
}

void Resource_Base::destroy_if_unused()
{
    if (refs_ != 0 || bindings_ != 0)
        return;
    // The reference is copied first because device_ is gone once this is deleted.
    Device& device = device_;
    delete this;
    device.resource_destroyed(this);
}

}
