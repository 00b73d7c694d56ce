/*
 * Mirrors the window manager's windows in SDL windows and turns SDL events back into
 * window-manager calls. create starts SDL video and returns null unless a display is reachable.
 * Each Window gets an SDL window, keyed by HWND in windows_ and sized to the client area;
 * window_changed keeps it in line by comparing SDL's current state with the Window and changing
 * only what differs. pump, called from PeekMessageA, drains SDL's queue through handle, which maps
 * mouse, key, window and display events to input or state changes on the manager. present scales a
 * 32-bit frame onto the window surface.
 */
#include "win32/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/sdl_subsystem.h"
#include "win32/window_manager.h"
#include "win32/x11_pointer.h"

namespace kavo_platform::win32 {

namespace {

// Format code reported for a 16-bit desktop; every other depth reports
// Virtual_Desktop::FORMAT_X8R8G8B8.
constexpr uint32_t FORMAT_R5G6B5 = 23;

// Maps SDL keycodes to virtual-key codes, with 0 for unmapped keys, which handle then drops.
// Letters map to upper-case codes (SDLK_c gives 'C'), and left and right modifiers map to one
// code.
int virtual_key(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    // 0x70 is VK_F1, so SDLK_F5 gives 0x74.
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return 0x70 + (key - SDLK_F1);
    switch (key) {
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    default:
        return 0;
    }
}

// Only the left and right buttons have messages; other buttons give 0 and handle ignores them.
UINT button_message(uint8_t button, bool down)
{
    if (button == SDL_BUTTON_LEFT)
        return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    if (button == SDL_BUTTON_RIGHT)
        return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    return 0;
}

// A null driver name counts as showing nothing, like offscreen and dummy.
bool shows_nothing(const char* driver)
{
    return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

// The flag is shared by every caller, so only the first report in the process is printed, whatever
// its text; SDL_GetError supplies the reason.
void report_once(const char* what)
{
    static bool told = false;
    if (told)
        return;
    told = true;
    std::fprintf(stderr, "kavo_platform: %s: %s\n", what, SDL_GetError());
}

}

std::unique_ptr<Sdl_Backend> Sdl_Backend::create(Window_Manager& manager)
{
    // A nonzero result means SDL video could not be started.
    if (core::start_sdl_subsystem(SDL_INIT_VIDEO) != 0) {
        report_once("SDL video unavailable, using the headless video backend");
        return nullptr;
    }
    // A driver named in SDL_VIDEODRIVER is kept even if it is offscreen or dummy; only one that
    // SDL picked by itself is refused, and video is shut down again before returning null.
    if (!std::getenv("SDL_VIDEODRIVER") && shows_nothing(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // Sets the reason that report_once prints.
        SDL_SetError("no display reachable");
        report_once("SDL video unavailable, using the headless video backend");
        return nullptr;
    }
    // Uses new directly because the constructor is private.
    return std::unique_ptr<Sdl_Backend>(new Sdl_Backend(manager));
}

Sdl_Backend::Sdl_Backend(Window_Manager& manager) : manager_(manager)
{
    // Characters come from TranslateMessage, as on Windows; SDL's own text events would only be noise.
    SDL_StopTextInput();
    // Starts from the manager's current cursor, where null means hidden, as set_cursor treats it.
    SDL_ShowCursor(manager_.cursor() ? SDL_ENABLE : SDL_DISABLE);
}

Sdl_Backend::~Sdl_Backend()
{
    // Destroys every SDL window still mirrored before shutting down video.
    for (const auto& entry : windows_)
        SDL_DestroyWindow(entry.second);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

SDL_Window* Sdl_Backend::sdl_window(HWND hwnd) const
{
    const auto found = windows_.find(hwnd);
    return found == windows_.end() ? nullptr : found->second;
}

// Linear search by SDL window id; null for an event of a window not in the map, which the manager
// then ignores because find(null) fails.
HWND Sdl_Backend::window_of(uint32_t sdl_id) const
{
    for (const auto& entry : windows_)
        if (SDL_GetWindowID(entry.second) == sdl_id)
            return entry.first;
    return nullptr;
}

void Sdl_Backend::window_created(const Window& window)
{
    const RECT client = window.client_rect();
    // Created hidden so that window_changed shows it only when the Window is visible; WS_POPUP
    // windows get no border.
    const Uint32 flags = SDL_WINDOW_HIDDEN | ((window.style & WS_POPUP) ? SDL_WINDOW_BORDERLESS : 0);
    // The client area, not the outer rect, becomes the SDL window: placed at client.left and
    // client.top, with each size clamped to at least 1.
    SDL_Window* sdl = SDL_CreateWindow(window.title.c_str(), client.left, client.top,
                                       std::max<int>(client.right - client.left, 1),
                                       std::max<int>(client.bottom - client.top, 1), flags);
    if (!sdl) {
        // On failure the window stays unmirrored: window_changed, present and window_destroyed
        // find no entry and return.
        report_once("cannot create an SDL window");
        return;
    }
    windows_[window.hwnd] = sdl;
    // Applies visibility, topmost and minimised state, which the creation flags do not cover.
    window_changed(window);
    // What SDL reports about its own window's creation is no system event: a quiet system pumps nothing.
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_WINDOWEVENT);
    SDL_FlushEvent(SDL_MOUSEMOTION);
}

void Sdl_Backend::window_changed(const Window& window)
{
    SDL_Window* sdl = sdl_window(window.hwnd);
    if (!sdl)
        return;
    const RECT client = window.client_rect();
    // Same floor of 1 as at creation, so a zero-size client does not look like a size change on
    // every call.
    const int width = std::max<int>(client.right - client.left, 1);
    const int height = std::max<int>(client.bottom - client.top, 1);
    int x = 0;
    int y = 0;
    // x and y are reused for the size below.
    SDL_GetWindowPosition(sdl, &x, &y);
    // Only properties that differ are set, so a call with unchanged state makes no SDL change and
    // raises no echo events.
    if (x != client.left || y != client.top)
        SDL_SetWindowPosition(sdl, client.left, client.top);
    SDL_GetWindowSize(sdl, &x, &y);
    if (x != width || y != height)
        SDL_SetWindowSize(sdl, width, height);
    const Uint32 flags = SDL_GetWindowFlags(sdl);
    const bool borderless = (window.style & WS_POPUP) != 0;
    // SDL_SetWindowBordered takes the opposite sense of borderless.
    if (((flags & SDL_WINDOW_BORDERLESS) != 0) != borderless)
        SDL_SetWindowBordered(sdl, borderless ? SDL_FALSE : SDL_TRUE);
    if (((flags & SDL_WINDOW_ALWAYS_ON_TOP) != 0) != window.topmost)
        SDL_SetWindowAlwaysOnTop(sdl, window.topmost ? SDL_TRUE : SDL_FALSE);
    const bool shown = (flags & SDL_WINDOW_SHOWN) != 0;
    // Picks the function by the wanted visibility; minimised state below uses the same pattern.
    if (shown != window.visible())
        (window.visible() ? SDL_ShowWindow : SDL_HideWindow)(sdl);
    if (((flags & SDL_WINDOW_MINIMIZED) != 0) != window.minimized)
        (window.minimized ? SDL_MinimizeWindow : SDL_RestoreWindow)(sdl);
}

void Sdl_Backend::window_destroyed(const Window& window)
{
    SDL_Window* sdl = sdl_window(window.hwnd);
    if (!sdl)
        return;
    SDL_DestroyWindow(sdl);
    windows_.erase(window.hwnd);
}

// Handles every SDL event queued so far. Handling may send messages to window procedures and post
// input before PeekMessageA reads the queue.
void Sdl_Backend::pump()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handle(event);
}

void Sdl_Backend::handle(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        handle_window_event(event.window);
        break;
    case SDL_MOUSEMOTION:
        // SDL motion coordinates are relative to the SDL window, which is the client area, so they
        // match mouse_input's client_x and client_y.
        manager_.mouse_input(window_of(event.motion.windowID), WM_MOUSEMOVE, event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (const UINT message = button_message(event.button.button, event.type == SDL_MOUSEBUTTONDOWN))
            manager_.mouse_input(window_of(event.button.windowID), message, event.button.x, event.button.y);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Alt comes from SDL's modifier mask at the event; SDL's repeat flag marks auto-repeat
        // downs, which key_input reports as already down.
        if (const int vk = virtual_key(event.key.keysym.sym))
            manager_.key_input(vk, event.type == SDL_KEYDOWN, (event.key.keysym.mod & KMOD_ALT) != 0,
                               event.key.repeat != 0);
        break;
    // Any display event reads the desktop mode again and sends the new size to every window.
    case SDL_DISPLAYEVENT: {
        int width = 0;
        int height = 0;
        screen_size(&width, &height);
        manager_.display_changed(width, height);
        break;
    }
    default:
        break;
    }
}

void Sdl_Backend::handle_window_event(const SDL_WindowEvent& event)
{
    const HWND hwnd = window_of(event.windowID);
    // Events for windows the manager does not know are ignored.
    const Window* window = manager_.find(hwnd);
    if (!window)
        return;
    const RECT client = window->client_rect();
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        manager_.activate(hwnd);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        manager_.deactivate(hwnd);
        break;
    // SDL reports the client position, and subtracting the frame's left and top gives the outer
    // origin. For example, a client at (108,131) with an 8/31 frame moves the window to (100,100).
    case SDL_WINDOWEVENT_MOVED:
        // Our own SetWindowPos comes back as a move to where the window already is.
        if (event.data1 != client.left || event.data2 != client.top)
            manager_.system_move(hwnd, event.data1 - window->frame.left, event.data2 - window->frame.top);
        break;
    // A size equal to the current client size is the echo of the backend's own SetWindowSize. A
    // sizable window's client size is grown by the frame into an outer size: 800x600 with a
    // captioned frame becomes 816x639 for system_resize.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (event.data1 == client.right - client.left && event.data2 == client.bottom - client.top)
            break;
        // A window without a sizing border keeps its size, as on Windows, whoever resized it here (a
        // tiling window manager, xdotool): stretched, its picture would no longer be where its input is.
        if (window->sizable())
            manager_.system_resize(hwnd, event.data1 + window->frame.left + window->frame.right,
                                   event.data2 + window->frame.top + window->frame.bottom);
        else
            window_changed(*window);
        break;
    // Minimise and restore go through the manager so WM_SIZE is sent; the manager's window_changed
    // then finds SDL already in that state.
    case SDL_WINDOWEVENT_MINIMIZED:
        manager_.minimize(hwnd);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        manager_.restore(hwnd);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        // Posted rather than sent, so it reaches the window procedure only when the application
        // dispatches it, and DefWindowProcA then destroys the window.
        manager_.post(hwnd, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

void Sdl_Backend::screen_size(int* width, int* height) const
{
    SDL_DisplayMode mode{};
    // Reports 0x0 when SDL cannot give the desktop mode; only display 0 is considered.
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        mode.w = mode.h = 0;
    *width = mode.w;
    *height = mode.h;
}

uint32_t Sdl_Backend::desktop_format() const
{
    SDL_DisplayMode mode{};
    // Only a 16-bit desktop maps to FORMAT_R5G6B5; any other depth, or a failed query, reports
    // X8R8G8B8.
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && SDL_BITSPERPIXEL(mode.format) == 16)
        return FORMAT_R5G6B5;
    return Virtual_Desktop::FORMAT_X8R8G8B8;
}

// SDL's global mouse state follows the pointing device, so it misses a pointer moved to a point (a
// warp), which the window's own events and the X server see. The X server is asked while a window
// gives its connection.
POINT Sdl_Backend::cursor_pos() const
{
    int x = 0;
    int y = 0;
    // The first window in windows_ (the lowest HWND) supplies the X connection; with no windows,
    // or when x11_pointer fails, SDL's global mouse state is used.
    if (windows_.empty() || !x11_pointer(windows_.begin()->second, &x, &y))
        SDL_GetGlobalMouseState(&x, &y);
    return POINT{x, y};
}

void Sdl_Backend::show_cursor(bool shown)
{
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

void Sdl_Backend::present(const Window& window, const uint32_t* pixels, int width, int height, int pitch_pixels)
{
    SDL_Window* sdl = sdl_window(window.hwnd);
    // The frame is dropped when there is no SDL window or its surface cannot be obtained.
    SDL_Surface* target = sdl ? SDL_GetWindowSurface(sdl) : nullptr;
    if (!target)
        return;
    // Wraps the caller's pixels in place; the pitch is given in pixels and converted to bytes, so
    // 640 pixels per row becomes 2560. RGB888 leaves the top byte of each pixel unused.
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32,
                                                            pitch_pixels * 4, SDL_PIXELFORMAT_RGB888);
    if (!frame)
        return;
    // No blending, so the unused top byte cannot make pixels transparent.
    SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
    // Scales the frame to the whole window surface, so a frame of another size still fills the
    // client area.
    SDL_BlitScaled(frame, nullptr, target, nullptr);
    SDL_FreeSurface(frame);
    SDL_UpdateWindowSurface(sdl);
}

}
