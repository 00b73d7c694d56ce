/*
 * Implements the adapter: reporting the desktop's display mode, creating devices, and the exported
 * entry point that makes an adapter. Each public entry first asks take_injected_failure whether to
 * fail, so tests can force any of them to fail. The adapter is deleted only once both its
 * references and its live devices reach zero.
 */
#include "d3d9/direct3d.h"

#include "core/video_bridge.h"
#include "d3d9/device.h"
#include "d3d9/registry.h"
#include "d3d9/unknown.h"

namespace kavo_platform::d3d9 {

Direct3D::Direct3D()
{
    count_direct3d(1);
}

Direct3D::~Direct3D()
{
    count_direct3d(-1);
}

HRESULT Direct3D::QueryInterface(REFIID riid, void** object)
{
    return query_unknown(this, riid, object);
}

ULONG Direct3D::AddRef()
{
    return ++refs_;
}

ULONG Direct3D::Release()
{
    // A Release past zero returns 0 without decrementing, so the unsigned count cannot wrap to a
    // huge value.
    if (refs_ == 0)
        return 0;
    // The count is copied before destroy_if_unused, because that call may delete this object.
    ULONG left = --refs_;
    destroy_if_unused();
    return left;
}

void Direct3D::device_destroyed()
{
    --devices_;
    // A device can outlive the adapter's last Release; the last device to go then deletes the
    // adapter.
    destroy_if_unused();
}

void Direct3D::destroy_if_unused()
{
    if (refs_ == 0 && devices_ == 0)
        delete this;
}

HRESULT Direct3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode)
{
    if (HRESULT hr = take_injected_failure("GetAdapterDisplayMode"); FAILED(hr))
        return hr;
    if (adapter != D3DADAPTER_DEFAULT || !mode)
        return D3DERR_INVALIDCALL;
    int width = 0, height = 0;
    video::desktop_size(&width, &height);
    *mode = {static_cast<UINT>(width), static_cast<UINT>(height), 60, static_cast<D3DFORMAT>(video::desktop_format())};
    return D3D_OK;
}

HRESULT Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus_window, DWORD,
                               D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
{
    if (HRESULT hr = take_injected_failure("CreateDevice"); FAILED(hr))
        return hr;
    if (adapter != D3DADAPTER_DEFAULT || !parameters || !device || (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF))
        return D3DERR_INVALIDCALL;
    // The device window falls back to the focus window, while the device itself is tied to the
    // focus window when one is given.
    HWND window = parameters->hDeviceWindow ? parameters->hDeviceWindow : focus_window;
    if (!window || !video::window_exists(window) || (focus_window && !video::window_exists(focus_window)))
        return D3DERR_INVALIDCALL;
    auto* created = new Device(*this, focus_window ? focus_window : window);
    // On failure, Release drops the one reference the device was created with.
    if (HRESULT hr = created->configure(*parameters); FAILED(hr)) {
        created->Release();
        return hr;
    }
    set_last_device(created);
    *device = created;
    return D3D_OK;
}

}

extern "C" KAVO_PLATFORM_API IDirect3D9* Direct3DCreate9(UINT sdk_version)
{
    using namespace kavo_platform::d3d9;
    // An injected failure is taken before the version is checked.
    if (FAILED(take_injected_failure("Direct3DCreate9")) || sdk_version != D3D_SDK_VERSION)
        return nullptr;
    return new Direct3D;
}
