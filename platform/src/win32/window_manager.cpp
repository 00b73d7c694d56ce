/*
 * Keeps the state of a windowing system in one singleton: classes by lower-case name, windows by
 * HWND, the front-to-back z order, focus, the cursor handle, key state, and a display backend
 * chosen lazily on first use. Window procedures run synchronously through send, while hardware
 * input reaches the thread queue through mouse_input and key_input. Geometry changes go through
 * apply_geometry, which updates the Window, tells the backend, then sends WM_SIZE and WM_MOVE only
 * for what changed. Any sent message can destroy the window, so methods look it up again by HWND
 * after each send. A reset registration restores a headless default.
 */
#include "win32/window_manager.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/clock.h"
#include "core/environment.h"
#include "core/handles.h"
#include "core/reset_registry.h"
#include "win32/message_queue.h"
#include "win32/sdl_backend.h"

namespace kavo_platform::win32 {

namespace {

// WS_CAPTION_BITS is WS_BORDER_BIT and WS_DLGFRAME_BIT together.
constexpr DWORD WS_CAPTION_BITS = 0x00C00000u;
constexpr DWORD WS_BORDER_BIT = 0x00800000u;
constexpr DWORD WS_DLGFRAME_BIT = 0x00400000u;
constexpr DWORD WS_THICKFRAME_BIT = 0x00040000u;
constexpr DWORD WS_EX_TOPMOST_BIT = 0x00000008u;
// Frame model: 8 pixels on each side of any window with one of the border bits, plus 23 more on
// top when both caption bits are set.
constexpr int FRAME_WIDTH = 8;
constexpr int CAPTION_HEIGHT = 23;
// Class atoms count up from here in registration order.
constexpr ATOM FIRST_CLASS_ATOM = 0xC000;
constexpr DWORD ERROR_INVALID_PARAMETER_CODE = 87;
constexpr DWORD ERROR_INVALID_INDEX_CODE = 1413;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY_CODE = 8;

// Class names are matched case-insensitively through this lower-case key.
std::string lower(const char* text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// By the Windows convention, a name pointer below 0x10000 is an integer atom, not a string.
bool is_atom(LPCSTR name)
{
    return reinterpret_cast<uintptr_t>(name) < 0x10000;
}

// MAKELPARAM keeps only the low 16 bits of each value.
LPARAM point_lparam(LONG x, LONG y)
{
    return MAKELPARAM(x, y);
}

int width_of(const RECT& rect)
{
    return rect.right - rect.left;
}

int height_of(const RECT& rect)
{
    return rect.bottom - rect.top;
}

void reset()
{
    Window_Manager::singleton().reset();
}

// Registered during static initialisation so the reset registry can call reset.
const core::Reset_Registration registration{&reset};

}

// WS_OVERLAPPEDWINDOW has both caption bits and a thick frame, so it gets 8 on the left, right and
// bottom and 31 on top.
Frame frame_for_style(DWORD style)
{
    Frame frame;
    if (style & (WS_CAPTION_BITS | WS_BORDER_BIT | WS_DLGFRAME_BIT | WS_THICKFRAME_BIT))
        frame = {FRAME_WIDTH, FRAME_WIDTH, FRAME_WIDTH, FRAME_WIDTH};
    if ((style & WS_CAPTION_BITS) == WS_CAPTION_BITS)
        frame.top += CAPTION_HEIGHT;
    return frame;
}

RECT Window::client_rect() const
{
    // The client is the rect inset by the frame, clamped so it never has a negative size. For
    // example, (100,100)-(200,120) with an 8/31 frame gives (108,131)-(192,131).
    RECT client{rect.left + frame.left, rect.top + frame.top, rect.right - frame.right, rect.bottom - frame.bottom};
    client.right = std::max(client.right, client.left);
    client.bottom = std::max(client.bottom, client.top);
    return client;
}

// Only WS_THICKFRAME makes a window resizable from outside.
bool Window::sizable() const { return (style & WS_THICKFRAME_BIT) != 0; }

HCURSOR arrow_cursor()
{
    // One handle for the process, created on first call, so LoadCursorA and reset always hand out
    // the same value.
    static const HCURSOR arrow = core::allocate<HCURSOR>();
    return arrow;
}

Window_Manager& Window_Manager::singleton()
{
    // A function-local static, created on first use.
    static Window_Manager manager;
    return manager;
}

Window_Manager::Window_Manager() : cursor_(arrow_cursor())
{
}

void Window_Manager::reset()
{
    // The backend goes first, so an SDL backend destroys its windows before the table is cleared.
    // Headless is then installed directly, skipping the environment choice.
    backend_.reset();
    windows_.clear();
    classes_.clear();
    z_order_.clear();
    thread_queue().clear();
    focus_ = nullptr;
    cursor_ = arrow_cursor();
    keys_.fill(false);
    pressed_.fill(false);
    default_log_.clear();
    menu_loop_entries_ = 0;
    // Assigned in place, so the new Headless_Backend refers to the same desktop_ object.
    desktop_ = Virtual_Desktop();
    backend_ = std::make_unique<Headless_Backend>(desktop_);
    backend_kind_ = test::Video_Backend::headless;
}

Display_Backend& Window_Manager::backend()
{
    // The first use picks the backend from the environment, unless reset or choose_backend has
    // already set one.
    if (!backend_)
        choose_default_backend();
    return *backend_;
}

test::Video_Backend Window_Manager::backend_kind()
{
    // Called for its side effect, so the kind reflects a backend chosen lazily.
    backend();
    return backend_kind_;
}

test::Video_Backend requested_video_backend()
{
    // An accepted value of KAVO_PLATFORM_VIDEO decides; without one, a DISPLAY or WAYLAND_DISPLAY
    // variable selects SDL.
    if (const char* asked = core::environment_choice("KAVO_PLATFORM_VIDEO", {"headless", "sdl"}))
        return std::strcmp(asked, "sdl") == 0 ? test::Video_Backend::sdl : test::Video_Backend::headless;
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    return display ? test::Video_Backend::sdl : test::Video_Backend::headless;
}

void Window_Manager::choose_default_backend() { choose_backend(requested_video_backend()); }

bool Window_Manager::choose_backend(test::Video_Backend kind)
{
    // The backend cannot change while windows exist, because the new one would not mirror them.
    if (!windows_.empty())
        return false;
    backend_.reset();
    if (kind == test::Video_Backend::sdl) {
        // create returns null when SDL has no display; the code then falls through to headless and
        // reports false for the sdl request.
        backend_ = Sdl_Backend::create(*this);
        if (backend_) {
            backend_kind_ = kind;
            return true;
        }
    }
    backend_ = std::make_unique<Headless_Backend>(desktop_);
    backend_kind_ = test::Video_Backend::headless;
    // True only when the kind installed is the kind requested.
    return kind == test::Video_Backend::headless;
}

ATOM Window_Manager::register_class(const WNDCLASSA& wc)
{
    // Needs a string name (atoms are refused) and a procedure; duplicates ignore case, so "Main"
    // and "MAIN" clash.
    if (!wc.lpszClassName || is_atom(wc.lpszClassName) || !wc.lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER_CODE);
        return 0;
    }
    const std::string key = lower(wc.lpszClassName);
    if (classes_.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    // Atoms follow the class count, so the third class gets 0xC002. Classes are only removed by
    // reset, so atoms do not repeat before then.
    const ATOM atom = static_cast<ATOM>(FIRST_CLASS_ATOM + classes_.size());
    // Keeps the name as given, not lower-cased, for window_info.
    classes_[key] = Window_Class{wc.lpszClassName, atom, wc.style, wc.lpfnWndProc, wc.hInstance,
                                 wc.hIcon, wc.hCursor, wc.hbrBackground};
    return atom;
}

const Window_Class* Window_Manager::find_class(LPCSTR name) const
{
    if (!name)
        return nullptr;
    if (is_atom(name)) {
        // Atom lookups scan every class; string lookups use the lower-case key.
        const auto atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
        for (const auto& entry : classes_)
            if (entry.second.atom == atom)
                return &entry.second;
        return nullptr;
    }
    const auto found = classes_.find(lower(name));
    return found == classes_.end() ? nullptr : &found->second;
}

Window* Window_Manager::find(HWND hwnd)
{
    const auto found = windows_.find(hwnd);
    return found == windows_.end() ? nullptr : &found->second;
}

MINMAXINFO Window_Manager::min_max_info(const Window& window)
{
    int screen_width = 0;
    int screen_height = 0;
    backend().screen_size(&screen_width, &screen_height);
    const LONG frame_width = window.frame.left + window.frame.right;
    const LONG frame_height = window.frame.top + window.frame.bottom;
    MINMAXINFO info{};
    // The maximised size is the screen plus the frame, placed at minus the frame so the client
    // covers the screen exactly. Tracking sizes run from the frame alone (an empty client) up to
    // that maximum.
    info.ptMaxSize = {screen_width + frame_width, screen_height + frame_height};
    info.ptMaxPosition = {-window.frame.left, -window.frame.top};
    info.ptMinTrackSize = {frame_width, frame_height};
    info.ptMaxTrackSize = info.ptMaxSize;
    return info;
}

HWND Window_Manager::create_window(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y,
                                   int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    const Window_Class* window_class = find_class(class_name);
    if (!window_class) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if (parent && !find(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // allocate may yield null, which is reported as out of memory.
    const HWND hwnd = core::allocate<HWND>();
    if (!hwnd) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY_CODE);
        return nullptr;
    }
    // Makes sure a backend is chosen first, since choose_backend refuses once windows_ is
    // non-empty.
    backend();
    // Negative sizes clamp to zero.
    Window window{hwnd, window_class, title ? title : "", style, ex_style,
                  RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)}, frame_for_style(style)};
    window.topmost = (ex_style & WS_EX_TOPMOST_BIT) != 0;
    // The window is in the table before any message, so its procedure can call back into the
    // manager with this hwnd.
    windows_.emplace(hwnd, window);

    MINMAXINFO info = min_max_info(window);
    // Order as on Windows: WM_GETMINMAXINFO, then WM_NCCREATE, then WM_CREATE.
    send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // Fields follow CREATESTRUCTA's own order, so cy and cx come before y and x.
    CREATESTRUCTA create{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                         title, class_name, ex_style};
    // Each find after a send catches a procedure that destroyed the window during the message;
    // creation then returns null.
    if (!find(hwnd))
        return nullptr;
    // A zero result from WM_NCCREATE aborts creation. The window gets WM_NCDESTROY but no
    // WM_DESTROY, and the backend is not told, since it has not seen the window yet.
    if (!send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
        send(hwnd, WM_NCDESTROY, 0, 0);
        remove_window(hwnd);
        return nullptr;
    }
    if (!find(hwnd))
        return nullptr;
    // A result of -1 from WM_CREATE goes through destroy_window, so the procedure also gets
    // WM_DESTROY.
    if (send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        destroy_window(hwnd);
        return nullptr;
    }
    Window* created = find(hwnd);
    if (!created)
        return nullptr;
    // Only now does the window enter the z order and the backend: a topmost window goes to the
    // very front, others to the front of the normal band.
    place_in_z_order(*created, created->topmost ? HWND_TOPMOST : HWND_TOP);
    backend().window_created(*created);
    // A window that is visible at creation is shown and activated at once.
    if (created->visible()) {
        send(hwnd, WM_SHOWWINDOW, TRUE, 0);
        activate(hwnd);
    }
    // WM_SIZE and then WM_MOVE report the initial client size and position.
    send_size(hwnd);
    send_move(hwnd);
    return find(hwnd) ? hwnd : nullptr;
}

bool Window_Manager::destroy_window(HWND hwnd)
{
    Window* window = find(hwnd);
    // destroying stops a second DestroyWindow made from within WM_DESTROY or WM_NCDESTROY.
    if (!window || window->destroying) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    window->destroying = true;
    // Focus is dropped without sending WM_ACTIVATE.
    if (focus_ == hwnd)
        focus_ = nullptr;
    // The backend drops its mirror before the procedure gets WM_DESTROY.
    backend().window_destroyed(*window);
    send(hwnd, WM_DESTROY, 0, 0);
    send(hwnd, WM_NCDESTROY, 0, 0);
    remove_window(hwnd);
    return true;
}

void Window_Manager::remove_window(HWND hwnd)
{
    // Queued messages for the window are purged so none is dispatched to a dead handle.
    thread_queue().purge(hwnd);
    z_order_.erase(std::remove(z_order_.begin(), z_order_.end(), hwnd), z_order_.end());
    windows_.erase(hwnd);
    if (focus_ == hwnd)
        focus_ = nullptr;
}

LRESULT Window_Manager::send(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    const Window* window = find(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Calls the class procedure directly and synchronously; nothing is queued.
    return window->window_class->procedure(hwnd, message, wparam, lparam);
}

bool Window_Manager::post(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    // A null hwnd posts a thread message, which DispatchMessageA will not deliver.
    if (hwnd && !find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    // Stamped with the current time and cursor position.
    thread_queue().post(MSG{hwnd, message, wparam, lparam, core::clock_ms(), cursor_pos()});
    return true;
}

bool Window_Manager::peek(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove)
{
    // Backend events are pumped before the filter is checked, so they are queued even when this
    // peek fails.
    backend().pump();
    // (HWND)-1 is not a window, so it must not be rejected as an invalid handle.
    const bool thread_only = hwnd == reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
    if (hwnd && !thread_only && !find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    // Only PM_REMOVE is honoured among the remove flags.
    return thread_queue().peek(msg, hwnd, filter_min, filter_max, (remove & PM_REMOVE) != 0);
}

void Window_Manager::place_in_z_order(Window& window, HWND insert_after)
{
    // The window is removed first, so placing it after itself finds nothing and puts it at the
    // front of its band.
    z_order_.erase(std::remove(z_order_.begin(), z_order_.end(), window.hwnd), z_order_.end());
    // HWND_TOPMOST, HWND_NOTOPMOST and HWND_BOTTOM change the band; HWND_TOP and a window handle
    // keep it.
    if (insert_after == HWND_TOPMOST)
        window.topmost = true;
    else if (insert_after == HWND_NOTOPMOST || insert_after == HWND_BOTTOM)
        window.topmost = false;
    if (insert_after == HWND_BOTTOM) {
        z_order_.push_back(window.hwnd);
        return;
    }
    // After a window handle, the window goes directly behind that window, whatever that window's
    // band.
    auto position = std::find(z_order_.begin(), z_order_.end(), insert_after);
    if (position != z_order_.end()) {
        z_order_.insert(position + 1, window.hwnd);
        return;
    }
    // Front of the window's band: topmost windows stay in front of all others.
    position = window.topmost ? z_order_.begin() : std::find_if(z_order_.begin(), z_order_.end(), [this](HWND other) {
        return !find(other)->topmost;
    });
    // A normal window goes before the first non-topmost window, which is just behind all topmost
    // ones, or at the end if there is none.
    z_order_.insert(position, window.hwnd);
}

void Window_Manager::send_size(HWND hwnd)
{
    const Window* window = find(hwnd);
    if (!window)
        return;
    const RECT client = window->client_rect();
    // A minimised window reports SIZE_MINIMIZED with a zero size; otherwise the client size is
    // sent, such as 800x600.
    const WPARAM kind = window->minimized ? SIZE_MINIMIZED : SIZE_RESTORED;
    const LPARAM size = window->minimized ? 0 : point_lparam(width_of(client), height_of(client));
    send(hwnd, WM_SIZE, kind, size);
}

void Window_Manager::send_move(HWND hwnd)
{
    const Window* window = find(hwnd);
    if (!window)
        return;
    const RECT client = window->client_rect();
    // WM_MOVE carries the client origin, not the window origin.
    send(hwnd, WM_MOVE, 0, point_lparam(client.left, client.top));
}

void Window_Manager::apply_geometry(HWND hwnd, const RECT& rect, const Frame& frame)
{
    Window* window = find(hwnd);
    if (!window)
        return;
    // The client rects before and after decide which of WM_SIZE and WM_MOVE to send; a frame
    // change alone can cause either.
    const RECT before = window->client_rect();
    window->rect = rect;
    window->frame = frame;
    const RECT after = window->client_rect();
    // The backend is told before the messages go out, so the SDL window already matches when the
    // procedure runs.
    backend().window_changed(*window);
    if (width_of(before) != width_of(after) || height_of(before) != height_of(after))
        send_size(hwnd);
    if (before.left != after.left || before.top != after.top)
        send_move(hwnd);
}

bool Window_Manager::set_window_pos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags)
{
    Window* window = find(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    RECT rect = window->rect;
    // SWP_NOMOVE keeps the origin and SWP_NOSIZE keeps the size; negative sizes clamp to zero.
    if (!(flags & SWP_NOMOVE))
        rect = RECT{x, y, x + width_of(rect), y + height_of(rect)};
    if (!(flags & SWP_NOSIZE)) {
        rect.right = rect.left + std::max(cx, 0);
        rect.bottom = rect.top + std::max(cy, 0);
    }
    // Without SWP_NOZORDER, insert_after is applied, including any band change.
    if (!(flags & SWP_NOZORDER))
        place_in_z_order(*window, insert_after);
    // The frame is recomputed from the style only with SWP_FRAMECHANGED, so a style change made
    // through SetWindowLongA reaches the client rect only then.
    const Frame frame = (flags & SWP_FRAMECHANGED) ? frame_for_style(window->style) : window->frame;
    apply_geometry(hwnd, rect, frame);
    // Looked up again because WM_SIZE or WM_MOVE may have destroyed the window; the call still
    // reports success.
    window = find(hwnd);
    if (window && !(flags & SWP_NOACTIVATE) && window->visible())
        activate(hwnd);
    return true;
}

LONG Window_Manager::set_window_long(HWND hwnd, int index, LONG value)
{
    Window* window = find(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Only GWL_STYLE and GWL_EXSTYLE are stored; any other index fails.
    DWORD* field = index == GWL_STYLE ? &window->style : index == GWL_EXSTYLE ? &window->ex_style : nullptr;
    if (!field) {
        SetLastError(ERROR_INVALID_INDEX_CODE);
        return 0;
    }
    const auto previous = static_cast<LONG>(*field);
    *field = static_cast<DWORD>(value);
    // The backend sees the new style at once (WS_POPUP toggles the SDL border), but the frame and
    // the topmost flag stay as they are.
    backend().window_changed(*window);
    return previous;
}

LONG Window_Manager::window_long(HWND hwnd, int index)
{
    const Window* window = find(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (index != GWL_STYLE && index != GWL_EXSTYLE) {
        SetLastError(ERROR_INVALID_INDEX_CODE);
        return 0;
    }
    return static_cast<LONG>(index == GWL_STYLE ? window->style : window->ex_style);
}

void Window_Manager::activate(HWND hwnd)
{
    Window* window = find(hwnd);
    // Activating the window that already has focus does nothing, not even a z-order change.
    if (!window || focus_ == hwnd)
        return;
    const HWND previous = focus_;
    focus_ = hwnd;
    // Activation brings the window to the front of its band.
    place_in_z_order(*window, HWND_TOP);
    // The old window gets WA_INACTIVE first, with the new one as lParam; then the new one gets
    // WA_ACTIVE with the old one, or null if there was none.
    if (previous)
        send(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
    send(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
}

void Window_Manager::deactivate(HWND hwnd)
{
    // Only the focused window can lose focus; null and other windows are ignored.
    if (!hwnd || focus_ != hwnd)
        return;
    focus_ = nullptr;
    send(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
}

void Window_Manager::system_move(HWND hwnd, int x, int y)
{
    const Window* window = find(hwnd);
    if (!window)
        return;
    // x and y are the new outer origin; the size is kept.
    const RECT rect{x, y, x + width_of(window->rect), y + height_of(window->rect)};
    apply_geometry(hwnd, rect, window->frame);
}

void Window_Manager::system_resize(HWND hwnd, int width, int height)
{
    Window* window = find(hwnd);
    if (!window)
        return;
    MINMAXINFO info = min_max_info(*window);
    // The procedure may narrow the limits, for example by raising ptMinTrackSize, before the size
    // is clamped.
    send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    window = find(hwnd);
    if (!window)
        return;
    // The minimum is applied after the maximum, so the minimum wins if they cross. With an 8/31
    // frame the default minimum is 16x39: a request for 100x50 stays 100x50, and 10x10 becomes
    // 16x39.
    width = std::max<int>(std::min<int>(width, info.ptMaxTrackSize.x), info.ptMinTrackSize.x);
    height = std::max<int>(std::min<int>(height, info.ptMaxTrackSize.y), info.ptMinTrackSize.y);
    // The top-left corner stays put; only the right and bottom edges move.
    const RECT rect{window->rect.left, window->rect.top, window->rect.left + width, window->rect.top + height};
    apply_geometry(hwnd, rect, window->frame);
}

void Window_Manager::minimize(HWND hwnd)
{
    Window* window = find(hwnd);
    if (!window || window->minimized)
        return;
    // rect is untouched; minimising only changes what WM_SIZE reports and the backend's state.
    window->minimized = true;
    backend().window_changed(*window);
    send_size(hwnd);
}

void Window_Manager::restore(HWND hwnd)
{
    Window* window = find(hwnd);
    if (!window || !window->minimized)
        return;
    window->minimized = false;
    backend().window_changed(*window);
    send_size(hwnd);
}

void Window_Manager::display_changed(int width, int height)
{
    // wParam is the depth: 32 for X8R8G8B8, 16 for any other format.
    const WPARAM bits_per_pixel = backend().desktop_format() == Virtual_Desktop::FORMAT_X8R8G8B8 ? 32 : 16;
    // Sent front to back; a window destroyed along the way just fails its send.
    for (const HWND hwnd : z_order())
        send(hwnd, WM_DISPLAYCHANGE, bits_per_pixel, point_lparam(width, height));
}

void Window_Manager::mouse_input(HWND hwnd, UINT message, int client_x, int client_y)
{
    if (!find(hwnd))
        return;
    // Button state is recorded before WM_SETCURSOR, so the MK_ flags and GetAsyncKeyState include
    // this click.
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)
        set_key(VK_LBUTTON, message == WM_LBUTTONDOWN);
    if (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP)
        set_key(VK_RBUTTON, message == WM_RBUTTONDOWN);
    // WM_SETCURSOR is sent at once, with HTCLIENT and the mouse message in lParam; DefWindowProcA
    // answers it with the class cursor.
    send(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, message));
    // Looked up again because the procedure may have destroyed the window.
    const Window* window = find(hwnd);
    if (!window)
        return;
    // The message's cursor position is the point it reports, on the screen.
    const RECT client = window->client_rect();
    const POINT at{client.left + client_x, client.top + client_y};
    const WPARAM buttons = (keys_[VK_LBUTTON] ? MK_LBUTTON : 0) | (keys_[VK_RBUTTON] ? MK_RBUTTON : 0);
    // Goes to the input queue, behind any posted messages; lParam carries the client coordinates,
    // such as (10,20).
    thread_queue().post_input(MSG{hwnd, message, buttons, point_lparam(client_x, client_y), core::clock_ms(), at});
}

void Window_Manager::key_input(int vk, bool down, bool alt, bool repeat)
{
    // Codes outside keys_ are dropped without any message.
    if (vk <= 0 || vk >= static_cast<int>(keys_.size()))
        return;
    // A key counts as already down if it is tracked as down or the source flagged a repeat.
    const bool was_down = keys_[vk] || repeat;
    set_key(vk, down);
    // Key state is tracked even with no focused window, but nothing is queued then.
    if (!focus_)
        return;
    // Alt held, or Alt or F10 itself, makes a system key message.
    const bool system = alt || vk == VK_MENU || vk == VK_F10;
    const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    const bool alt_context = alt || (vk == VK_MENU && down);
    // The lParam holds a repeat count of 1, bit 29 for Alt context, bit 30 for the previous state
    // and bit 31 for the transition. A fresh 'A' down gives 0x00000001 and its up gives
    // 0xC0000001; a fresh Alt down gives 0x20000001.
    const auto flags = static_cast<uint32_t>(1u | (alt_context ? 1u << 29 : 0u) | (down && !was_down ? 0u : 1u << 30) |
                                             (down ? 0u : 1u << 31));
    thread_queue().post_input(MSG{focus_, message, static_cast<WPARAM>(vk), static_cast<LPARAM>(flags),
                                  core::clock_ms(), cursor_pos()});
}

bool Window_Manager::key_down(int vk) const
{
    return vk > 0 && vk < static_cast<int>(keys_.size()) && keys_[vk];
}

void Window_Manager::set_key(int vk, bool down)
{
    // pressed_ latches a change to down until read_async_key clears it.
    if (down && !keys_[vk])
        pressed_[vk] = true;
    keys_[vk] = down;
}

SHORT Window_Manager::read_async_key(int vk)
{
    if (vk <= 0 || vk >= static_cast<int>(keys_.size()))
        return 0;
    // Reading clears the latch, so bit 0 is set only on the first read after a press.
    const bool pressed = pressed_[vk];
    pressed_[vk] = false;
    return static_cast<SHORT>((keys_[vk] ? 0x8000 : 0) | (pressed ? 1 : 0));
}

HCURSOR Window_Manager::set_cursor(HCURSOR cursor)
{
    const HCURSOR previous = cursor_;
    cursor_ = cursor;
    // The backend hears only changes between hidden (null) and shown, not a switch from one cursor
    // to another.
    if (!previous != !cursor)
        backend().show_cursor(cursor != nullptr);
    return previous;
}

POINT Window_Manager::cursor_pos()
{
    // Always asks the backend; nothing is cached.
    return backend().cursor_pos();
}

}
