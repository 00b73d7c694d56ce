/*
 * Creates and owns the Win32 window that the Direct3D 9 device draws into, and builds that device
 * for the render system. create registers the window class and centres the window, then
 * create_d3d_resources fills presentation_parameters_ from the desktop mode and gives the new
 * device to the render system. Only after that is the window added to Window_Event_Utilities. A
 * fullscreen change, a move or a resize updates the stored parameters and marks the device lost;
 * the reset itself uses presentation_parameters() elsewhere. destroy takes the window out of event
 * routing before destroying it.
 */
#include "rendermodules/kavorenderwindowd3d9.h"

#include <windows.h>

#include <kavo/kavoerror.h>
#include <kavo/kavowindoweventutilities.h>

#include "rendermodules/kavorendersystemd3d9.h"

namespace kavo {

namespace {

const char* const WINDOW_CLASS_NAME = "DADIZARIZOVIR";
// CS_OWNDC gives each window its own device context, and CS_DBLCLKS lets it receive double-click
// messages.
const UINT WINDOW_CLASS_STYLE = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
// In windowed mode the window is a borderless popup; the fullscreen style drops the popup, system
// menu and minimize box.
const DWORD WINDOWED_STYLE = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX;
const DWORD FULLSCREEN_STYLE = WS_VISIBLE | WS_CLIPCHILDREN;
const int APPLICATION_ICON = 32512;

DWORD window_style(bool fullscreen) { return fullscreen ? FULLSCREEN_STYLE : WINDOWED_STYLE; }

// Fullscreen presents by flipping, and a window by copying the back buffer.
D3DSWAPEFFECT swap_effect(bool fullscreen) { return fullscreen ? D3DSWAPEFFECT_FLIP : D3DSWAPEFFECT_COPY; }

}

Render_Window_D3d9::Render_Window_D3d9(HINSTANCE instance, Render_System_D3d9* render_system)
    : hwnd_(nullptr), hinstance_(instance), render_system_(render_system), presentation_parameters_()
{
}

Render_Window_D3d9::~Render_Window_D3d9() { destroy(); }

uint32_t Render_Window_D3d9::window_handle() const
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd_));
}

void Render_Window_D3d9::register_window_class()
{
    // Zero-initialised so that the fields not set below, such as the menu and the extra bytes,
    // stay empty.
    WNDCLASSA window_class = {};
    window_class.style = WINDOW_CLASS_STYLE;
    // Every window of this class goes through the shared Window_Event_Utilities procedure.
    window_class.lpfnWndProc = Window_Event_Utilities::_WndProc;
    window_class.hInstance = hinstance_;
    window_class.hIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(APPLICATION_ICON));
    window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    window_class.lpszClassName = WINDOW_CLASS_NAME;
    // A class left registered by an earlier window keeps serving.
    RegisterClassA(&window_class);
}

void Render_Window_D3d9::create(const std::string& title, unsigned width, unsigned height, bool fullscreen)
{
    register_window_class();
    const int outer_width = static_cast<int>(width);
    const int outer_height = static_cast<int>(height);
    // Centred on the primary screen: an 800x600 window on a 1920x1080 screen starts at (560, 240).
    // The width and height are the window's outer size, since no client-area adjustment is made.
    const int x = (GetSystemMetrics(SM_CXSCREEN) - outer_width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - outer_height) / 2;
    hwnd_ = CreateWindowExA(0, WINDOW_CLASS_NAME, title.c_str(), window_style(fullscreen), x, y, outer_width,
                            outer_height, nullptr, nullptr, hinstance_, this);
    // These fields are set before create_d3d_resources because it reads width_, height_ and
    // fullscreen_ into the presentation parameters.
    active_ = true;
    closed_ = false;
    fullscreen_ = fullscreen;
    width_ = width;
    height_ = height;
    // If the device cannot be made, the half-built window is destroyed and the error rethrown, so
    // a failed create leaves no window and never registers one for events.
    try {
        create_d3d_resources();
    } catch (...) {
        destroy_native_window();
        throw;
    }
    Window_Event_Utilities::add_render_window(this);
}

void Render_Window_D3d9::create_d3d_resources()
{
    // Reset to zero so that no field survives from an earlier create.
    presentation_parameters_ = D3DPRESENT_PARAMETERS();
    IDirect3D9* d3d = render_system_->get_direct_d3d9();
    D3DDISPLAYMODE mode = {};
    // The back buffer takes the desktop's pixel format, which a windowed device has to match.
    if (FAILED(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode)) || mode.Format == D3DFMT_UNKNOWN)
        throw render_error("Render_Window_D3d9::create_d3d_resources Can't determine desktop video mode", __LINE__,
                           __FILE__);

    D3DPRESENT_PARAMETERS& parameters = presentation_parameters_;
    parameters.BackBufferWidth = width_;
    parameters.BackBufferHeight = height_;
    parameters.BackBufferFormat = mode.Format;
    parameters.BackBufferCount = 1;
    parameters.MultiSampleType = D3DMULTISAMPLE_NONE;
    parameters.MultiSampleQuality = 0;
    parameters.SwapEffect = swap_effect(fullscreen_);
    parameters.hDeviceWindow = hwnd_;
    parameters.Windowed = fullscreen_ ? FALSE : TRUE;
    // A 16-bit depth-stencil buffer is created together with the back buffer.
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    parameters.Flags = 0;
    parameters.FullScreen_RefreshRateInHz = 0;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;

    IDirect3DDevice9* device = nullptr;
    // Software vertex processing on the hardware device. On failure nothing is stored, and create
    // destroys the window.
    if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd_, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                 &parameters, &device)))
        throw render_error("Render_Window_D3d9::create_d3d_resources -- Can't create D3D device", __LINE__,
                           __FILE__);
    render_system_->set_direct_d3d9_device(device);
}

void Render_Window_D3d9::destroy_d3d_resources() {}

void Render_Window_D3d9::destroy()
{
    destroy_d3d_resources();
    // Unregistered first, so that the messages of the destruction get the default handling.
    if (hwnd_)
        Window_Event_Utilities::remove_render_window(this);
    destroy_native_window();
}

void Render_Window_D3d9::destroy_native_window()
{
    if (hwnd_)
        DestroyWindow(hwnd_);
    // Cleared even when there was no window, so destroy can run any number of times.
    hwnd_ = nullptr;
    active_ = false;
    closed_ = true;
}

bool Render_Window_D3d9::visible() const { return hwnd_ != nullptr; }

void Render_Window_D3d9::set_fullscreen(bool fullscreen)
{
    // A call with the current mode does nothing and leaves the device alone.
    if (fullscreen == fullscreen_)
        return;
    fullscreen_ = fullscreen;
    presentation_parameters_.Windowed = fullscreen ? FALSE : TRUE;
    presentation_parameters_.SwapEffect = swap_effect(fullscreen);
    // The new style is applied, and SWP_FRAMECHANGED makes Windows recompute the frame; position
    // and size stay as they are.
    SetWindowLongA(hwnd_, GWL_STYLE, static_cast<LONG>(window_style(fullscreen)));
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // The device has to be reset with the updated parameters, so it is flagged lost for the render
    // system to recover.
    render_system_->mark_device_lost();
}

Point Render_Window_D3d9::position()
{
    // Without a window the position reads as the origin.
    if (!hwnd_)
        return Point(0, 0);
    RECT rect = {};
    // Screen coordinates of the window's top-left corner.
    GetWindowRect(hwnd_, &rect);
    return Point(static_cast<float>(rect.left), static_cast<float>(rect.top));
}

void Render_Window_D3d9::reposition(int top, int left)
{
    // Ignored in fullscreen and when there is no window. SetWindowPos takes x (left) before y
    // (top), the reverse of this method's argument order.
    if (hwnd_ && !fullscreen_)
        SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Any move or resize is treated as needing a device reset.
void Render_Window_D3d9::window_moved_or_resized() { render_system_->mark_device_lost(); }

D3DPRESENT_PARAMETERS* Render_Window_D3d9::presentation_parameters() { return &presentation_parameters_; }

}
