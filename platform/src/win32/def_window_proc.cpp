#include <windows.h>

#include "win32/window_manager.h"

namespace {

using kavo_platform::win32::Window;
using kavo_platform::win32::Window_Manager;

// The class cursor over the client area; other hit codes keep the cursor as it is.
LRESULT set_class_cursor(HWND hwnd, LPARAM lparam)
{
    const Window* window = Window_Manager::singleton().find(hwnd);
    if (LOWORD(lparam) != HTCLIENT || !window || !window->window_class->cursor)
        return FALSE;
    SetCursor(window->window_class->cursor);
    return TRUE;
}

LRESULT system_command(HWND hwnd, WPARAM command)
{
    switch (command & 0xFFF0) {
    case SC_CLOSE:
        SendMessageA(hwnd, WM_CLOSE, 0, 0);
        break;
    case SC_KEYMENU:
        // Windows would run the modal window-menu loop here, stalling the caller's frame loop.
        Window_Manager::singleton().enter_menu_loop();
        break;
    default:
        break;
    }
    return 0;
}

}

extern "C" LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    Window_Manager::singleton().log_default(message);
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_ERASEBKGND:
        // Nothing to paint on: the backends show only presented frames.
        return 1;
    case WM_SETCURSOR:
        return set_class_cursor(hwnd, lparam);
    case WM_SYSKEYDOWN:
        if (wparam == VK_F4)
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSKEYUP:
        if (wparam == VK_MENU || wparam == VK_F10)
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    case WM_SYSCHAR:
        if (wparam == ' ')
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_KEYMENU, ' ');
        return 0;
    case WM_SYSCOMMAND:
        return system_command(hwnd, wparam);
    default:
        return 0;
    }
}
