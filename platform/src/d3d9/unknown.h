#ifndef KAVO_PLATFORM_D3D9_UNKNOWN_H
#define KAVO_PLATFORM_D3D9_UNKNOWN_H

#include <unknwn.h>

namespace kavo_platform::d3d9 {

// QueryInterface of the stand-in objects: only IUnknown is offered besides the object's own interface.
inline HRESULT query_unknown(IUnknown* self, REFIID riid, void** object)
{
    if (!object)
        return E_INVALIDARG;
    if (riid != IID_IUnknown) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    self->AddRef();
    *object = self;
    return S_OK;
}

}

#endif
