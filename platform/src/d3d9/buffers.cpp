/*
 * Implements buffer locking. Buffer_Memory checks the range and counts nested locks. Each buffer's
 * Lock first records the call on its device and takes any injected failure.
 */
#include "d3d9/buffers.h"

#include "d3d9/device.h"
#include "d3d9/registry.h"

namespace kavo_platform::d3d9 {

HRESULT Buffer_Memory::lock(UINT offset, UINT size, void** data)
{
    if (!data)
        return D3DERR_INVALIDCALL;
    *data = nullptr;
    // Size 0 means from offset to the end, and the sum is 64-bit so a huge size cannot wrap. For a
    // 64-byte buffer, lock(16, 0) gives bytes 16 to 63 and lock(60, 8) fails.
    uint64_t end = size == 0 ? bytes_.size() : uint64_t(offset) + size;
    if (offset > bytes_.size() || end > bytes_.size())
        return D3DERR_INVALIDCALL;
    ++locks_;
    *data = bytes_.data() + offset;
    return D3D_OK;
}

HRESULT Buffer_Memory::unlock()
{
    if (locks_ == 0)
        return D3DERR_INVALIDCALL;
    --locks_;
    return D3D_OK;
}

namespace {

HRESULT lock(Device& device, const char* name, Buffer_Memory& memory, UINT offset, UINT size, void** data, DWORD flags)
{
    device.record(name, offset, size, flags);
    // The call is recorded before the injected failure is taken, so a failed Lock still shows in
    // the journal.
    if (HRESULT hr = take_injected_failure(name); FAILED(hr)) {
        if (data)
            *data = nullptr;
        return hr;
    }
    return memory.lock(offset, size, data);
}

}

HRESULT Vertex_Buffer::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    return lock(device(), "VertexBuffer::Lock", memory_, offset, size, data, flags);
}

HRESULT Vertex_Buffer::Unlock()
{
    device().record("VertexBuffer::Unlock");
    return memory_.unlock();
}

HRESULT Index_Buffer::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    return lock(device(), "IndexBuffer::Lock", memory_, offset, size, data, flags);
}

HRESULT Index_Buffer::Unlock()
{
    device().record("IndexBuffer::Unlock");
    return memory_.unlock();
}

}
