/*
 * Provides the user32 entry points the application links against, most of them thin forwards to
 * the Window_Manager singleton, which owns classes, windows, focus, cursor and key state. Messages
 * flow from PeekMessageA to TranslateMessage, which posts WM_CHAR or WM_SYSCHAR for typing keys,
 * and then to DispatchMessageA, which calls the window procedure synchronously through send. The
 * other functions answer queries from window rectangles or the display backend, and a window
 * lookup that fails records ERROR_INVALID_WINDOW_HANDLE.
 */
#include <windows.h>

#include <array>

#include "core/handles.h"
#include "win32/message_queue.h"
#include "win32/window_manager.h"

namespace {

using kavo_platform::win32::Window;
using kavo_platform::win32::Window_Manager;

constexpr DWORD ERROR_INVALID_PARAMETER_CODE = 87;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND_CODE = 1814;
// GetStockObject serves indexes 0 to 19; index NO_STOCK_OBJECT always yields null.
constexpr int STOCK_OBJECT_COUNT = 20;
constexpr int NO_STOCK_OBJECT = 9;

Window_Manager& manager()
{
    return Window_Manager::singleton();
}

// The character a key types, US layout; 0 for keys that type none.
char character_of(WPARAM vk, bool shift)
{
    // Letters are lower case unless shift is down, so 'A' without shift types 'a'; digits ignore
    // shift, so shift+'1' still types '1'.
    if (vk >= 'A' && vk <= 'Z')
        return static_cast<char>(shift ? vk : vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9')
        return static_cast<char>(vk);
    switch (vk) {
    case VK_SPACE:
        return ' ';
    case VK_RETURN:
        return '\r';
    case VK_BACK:
        return '\b';
    case VK_TAB:
        return '\t';
    case VK_ESCAPE:
        return 0x1B;
    default:
        return 0;
    }
}

// Records ERROR_INVALID_WINDOW_HANDLE for an unknown hwnd, so the caller only has to test for
// null.
const Window* window_or_error(HWND hwnd)
{
    const Window* window = manager().find(hwnd);
    if (!window)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return window;
}

}

extern "C" {

ATOM RegisterClassA(const WNDCLASSA* wc)
{
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER_CODE);
        return 0;
    }
    // The manager checks the name and procedure and copies the fields into its class table.
    return manager().register_class(*wc);
}

HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    return manager().create_window(ex_style, class_name, title, style, x, y, width, height, parent, menu, instance,
                                   param);
}

BOOL DestroyWindow(HWND hwnd)
{
    return manager().destroy_window(hwnd);
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove)
{
    return manager().peek(msg, hwnd, filter_min, filter_max, remove);
}

// Returns TRUE for any key message, even one that types no character, and FALSE for everything
// else.
BOOL TranslateMessage(const MSG* msg)
{
    const UINT message = msg->message;
    if (message != WM_KEYDOWN && message != WM_KEYUP && message != WM_SYSKEYDOWN && message != WM_SYSKEYUP)
        return FALSE;
    // Shift is read from the current key state, not from the message, so it reflects the state at
    // translation time.
    const char character = character_of(msg->wParam, manager().key_down(VK_SHIFT));
    // Only downs type characters. The character is posted to the regular queue, so it comes out
    // before the next input message, and it keeps the key's lParam.
    if (character && (message == WM_KEYDOWN || message == WM_SYSKEYDOWN))
        manager().post(msg->hwnd, message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR,
                       static_cast<WPARAM>(static_cast<unsigned char>(character)), msg->lParam);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    // Messages with no window, such as WM_QUIT or thread posts, are not dispatched and return 0.
    return msg->hwnd ? manager().send(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return manager().post(hwnd, message, wparam, lparam);
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return manager().send(hwnd, message, wparam, lparam);
}

void PostQuitMessage(int exit_code)
{
    // Goes to the calling thread's queue; WM_QUIT itself is produced by a later peek.
    kavo_platform::win32::thread_queue().post_quit(exit_code);
}

int GetSystemMetrics(int index)
{
    // Only the screen width and height are answered; every other metric reads 0.
    if (index != SM_CXSCREEN && index != SM_CYSCREEN)
        return 0;
    int width = 0;
    int height = 0;
    manager().backend().screen_size(&width, &height);
    return index == SM_CXSCREEN ? width : height;
}

// No icon resources exist, so this always returns null with the not-found error.
HICON LoadIconA(HINSTANCE, LPCSTR)
{
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND_CODE);
    return nullptr;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    // Only the system arrow (null instance, IDC_ARROW) is available. It is the shared arrow_cursor
    // handle, so repeated loads compare equal.
    if (!instance && name == IDC_ARROW)
        return kavo_platform::win32::arrow_cursor();
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND_CODE);
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    return manager().set_cursor(cursor);
}

BOOL GetCursorPos(LPPOINT point)
{
    if (!point)
        return FALSE;
    *point = manager().cursor_pos();
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    const Window* window = window_or_error(hwnd);
    if (!window || !rect)
        return FALSE;
    *rect = window->rect;
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags)
{
    return manager().set_window_pos(hwnd, insert_after, x, y, cx, cy, flags);
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value)
{
    return manager().set_window_long(hwnd, index, value);
}

LONG GetWindowLongA(HWND hwnd, int index)
{
    return manager().window_long(hwnd, index);
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point)
{
    const Window* window = window_or_error(hwnd);
    if (!window || !point)
        return FALSE;
    const RECT client = window->client_rect();
    // Subtracts the client origin: screen (300,200) with the client at (108,131) gives (192,69).
    point->x -= client.left;
    point->y -= client.top;
    return TRUE;
}

SHORT GetAsyncKeyState(int vkey)
{
    // Bit 15 means the key is down now; bit 0 means it was pressed since the last read of this
    // key.
    return manager().read_async_key(vkey);
}

HGDIOBJ GetStockObject(int object)
{
    // Built once on the first call with one fresh handle per index, so each stock object returns
    // the same handle on every call.
    static const auto stock = [] {
        std::array<HGDIOBJ, STOCK_OBJECT_COUNT> handles{};
        for (int i = 0; i < STOCK_OBJECT_COUNT; ++i)
            handles[i] = i == NO_STOCK_OBJECT ? nullptr : kavo_platform::core::allocate<HGDIOBJ>();
        return handles;
    }();
    // Out-of-range indexes return null.
    return object >= 0 && object < STOCK_OBJECT_COUNT ? stock[object] : nullptr;
}

}
