/*
 * Declares the buffer resources. Vertex_Buffer and Index_Buffer each own a Buffer_Memory and,
 * through the Resource base, belong to a Device with a pool. Draws read the contents through
 * memory(), which needs no lock.
 */
#ifndef KAVO_PLATFORM_D3D9_BUFFERS_H
#define KAVO_PLATFORM_D3D9_BUFFERS_H

#include "d3d9/resource.h"

#include <cstdint>
#include <vector>

namespace kavo_platform::d3d9 {

// Zero-initialised buffer memory with Lock/Unlock bookkeeping; lock calls nest.
class Buffer_Memory {
public:
    explicit Buffer_Memory(UINT length) : bytes_(length) {}

    HRESULT lock(UINT offset, UINT size, void** data);
    HRESULT unlock();
    const uint8_t* data() const { return bytes_.data(); }
    // The byte count that Lock ranges and the draw bounds checks are measured against.
    UINT length() const { return static_cast<UINT>(bytes_.size()); }

private:
    std::vector<uint8_t> bytes_;
    // Only counts locks: unlock fails at zero, and no pointer handed out by lock is tracked.
    int locks_ = 0;
};

class Vertex_Buffer final : public Resource<IDirect3DVertexBuffer9> {
public:
    Vertex_Buffer(Device& device, UINT length, D3DPOOL pool) : Resource(device, D3DRTYPE_VERTEXBUFFER, pool), memory_(length) {}

    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;

    const Buffer_Memory& memory() const { return memory_; }

private:
    Buffer_Memory memory_;
};

class Index_Buffer final : public Resource<IDirect3DIndexBuffer9> {
public:
    Index_Buffer(Device& device, UINT length, D3DFORMAT format, D3DPOOL pool)
        : Resource(device, D3DRTYPE_INDEXBUFFER, pool), memory_(length), format_(format)
    {
    }

    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;

    const Buffer_Memory& memory() const { return memory_; }
    // Any format other than D3DFMT_INDEX32 counts as 16-bit; CreateIndexBuffer admits only INDEX16
    // and INDEX32.
    UINT index_size() const { return format_ == D3DFMT_INDEX32 ? 4 : 2; }

private:
    Buffer_Memory memory_;
    D3DFORMAT format_;
};

}

#endif
