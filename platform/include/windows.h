/*
 * Gives the Win32 names their Windows sizes on a 64-bit Linux build: 32-bit DWORD, LONG and
 * HRESULT, and pointer-sized WPARAM, LPARAM and handles. Messages travel as MSG records:
 * PostMessageA queues them, PeekMessageA takes them, and DispatchMessageA hands them to the
 * class's WNDPROC, while SendMessageA calls the procedure directly. The kernel32 group covers
 * time, the per-thread error code and module lookup, and the file then pulls in the multimedia
 * declarations.
 */
#ifndef KAVO_PLATFORM_WINDOWS_H
#define KAVO_PLATFORM_WINDOWS_H

// Win32 user, gdi and kernel interfaces as the engine and its hosts use them, for Linux x86-64.

#include <stddef.h>
#include <stdint.h>

#include <kavo_platform/api.h>

#define WINAPI
#define CALLBACK
#define APIENTRY

// LONG and ULONG are fixed at 32 bits through int32_t and uint32_t, because Linux's native long is
// 64 bits and would change struct layouts and arithmetic.
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef uint32_t ULONG;
typedef int32_t LONG;
typedef int32_t HRESULT;
typedef int BOOL;
typedef uint16_t WORD;
typedef uint16_t ATOM;
typedef uint8_t BYTE;
typedef int16_t SHORT;
typedef char CHAR;
typedef float FLOAT;
// The message parameters are pointer-sized, so a pointer can travel through a message without
// truncation.
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uintptr_t DWORD_PTR;
typedef void VOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef DWORD* LPDWORD;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Success is a sign test, so S_FALSE (1) counts as success, and any code with the high bit set
// counts as failure.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
// The unsigned literals convert to negative 32-bit values. For example, E_FAIL becomes a negative
// HRESULT, which FAILED reports.
#define E_FAIL ((HRESULT)0x80004005u)
#define E_OUTOFMEMORY ((HRESULT)0x8007000Eu)
#define E_INVALIDARG ((HRESULT)0x80070057u)
#define E_NOINTERFACE ((HRESULT)0x80004002u)

// Handles are small nonzero integers cast to distinct pointer types, never heap addresses.
#define DECLARE_HANDLE(name) \
    struct name##__;         \
    typedef struct name##__* name
// Each handle type is a pointer to its own incomplete struct, so handles of different kinds cannot
// be mixed without a cast.
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HINSTANCE);
DECLARE_HANDLE(HICON);
DECLARE_HANDLE(HCURSOR);
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HGDIOBJ);
typedef HINSTANCE HMODULE;

// Callers must cast the result of GetProcAddress to the function's real signature before calling
// it.
typedef intptr_t (*FARPROC)(void);
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *LPRECT;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *LPPOINT;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *LPMSG;

typedef struct tagMINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
} MINMAXINFO, *LPMINMAXINFO;

// The field order (cy before cx, y before x) follows the Win32 layout, so the fields must be set
// by name rather than by position.
typedef struct tagCREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTA, *LPCREATESTRUCTA;

typedef struct tagWNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASSA, *LPWNDCLASSA;

// The macros pack two 16-bit halves: MAKELPARAM(640, 480) gives 0x01E00280, from which LOWORD
// returns 640 and HIWORD returns 480. A negative coordinate such as -1 is masked to 0xFFFF, and
// LOWORD returns it as 65535 unless the result is cast to SHORT.
#define LOWORD(x) ((WORD)(((DWORD_PTR)(x)) & 0xFFFF))
#define HIWORD(x) ((WORD)((((DWORD_PTR)(x)) >> 16) & 0xFFFF))
#define MAKELONG(lo, hi) ((LONG)(((WORD)(((DWORD_PTR)(lo)) & 0xFFFF)) | ((DWORD)((WORD)(((DWORD_PTR)(hi)) & 0xFFFF))) << 16))
#define MAKELPARAM(lo, hi) ((LPARAM)(DWORD)MAKELONG(lo, hi))
#define MAKEWPARAM(lo, hi) ((WPARAM)(DWORD)MAKELONG(lo, hi))
// The id is carried in the low 16 bits of a pointer value. IDC_ARROW and IDI_APPLICATION share one
// value, and only the function they are passed to tells them apart.
#define MAKEINTRESOURCEA(i) ((LPSTR)(uintptr_t)((WORD)(i)))

// Messages
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_SETCURSOR 0x0020
#define WM_GETMINMAXINFO 0x0024
#define WM_DISPLAYCHANGE 0x007E
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSCOMMAND 0x0112
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205

#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
#define HTCAPTION 2
#define HTCLIENT 1
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// Class and window styles
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020

#define WS_POPUP 0x80000000u
#define WS_VISIBLE 0x10000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_SYSMENU 0x00080000u
#define WS_MINIMIZEBOX 0x00020000u
#define WS_OVERLAPPEDWINDOW 0x00CF0000u

// The negative indexes select style words in SetWindowLongA and GetWindowLongA rather than offsets
// into window extra bytes.
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)

#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020

// These are special `insert_after` arguments for SetWindowPos, not windows returned by
// CreateWindowExA.
#define HWND_TOP ((HWND)(intptr_t)0)
#define HWND_BOTTOM ((HWND)(intptr_t)1)
#define HWND_TOPMOST ((HWND)(intptr_t)-1)
#define HWND_NOTOPMOST ((HWND)(intptr_t)-2)

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1

#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define BLACK_BRUSH 4

// These values are read back through GetLastError after a call fails.
#define ERROR_SUCCESS 0
#define ERROR_INVALID_WINDOW_HANDLE 1400
#define ERROR_CLASS_ALREADY_EXISTS 1410
#define ERROR_CANNOT_FIND_WND_CLASS 1407
#define ERROR_MOD_NOT_FOUND 126
#define ERROR_PROC_NOT_FOUND 127

// Virtual keys
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_F4 0x73
#define VK_F10 0x79

#ifdef __cplusplus
extern "C" {
#endif

// user32
KAVO_PLATFORM_API ATOM RegisterClassA(const WNDCLASSA* wc);
KAVO_PLATFORM_API HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y,
                                       int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                       LPVOID param);
KAVO_PLATFORM_API BOOL DestroyWindow(HWND hwnd);
KAVO_PLATFORM_API LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// With PM_REMOVE the message is taken off the queue. With PM_NOREMOVE it stays there, and the next
// call sees it again.
KAVO_PLATFORM_API BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove);
KAVO_PLATFORM_API BOOL TranslateMessage(const MSG* msg);
KAVO_PLATFORM_API LRESULT DispatchMessageA(const MSG* msg);
KAVO_PLATFORM_API BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
KAVO_PLATFORM_API LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
KAVO_PLATFORM_API void PostQuitMessage(int exit_code);
KAVO_PLATFORM_API int GetSystemMetrics(int index);
KAVO_PLATFORM_API HICON LoadIconA(HINSTANCE instance, LPCSTR name);
KAVO_PLATFORM_API HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
KAVO_PLATFORM_API HCURSOR SetCursor(HCURSOR cursor);
KAVO_PLATFORM_API BOOL GetCursorPos(LPPOINT point);
KAVO_PLATFORM_API BOOL GetWindowRect(HWND hwnd, LPRECT rect);
KAVO_PLATFORM_API BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags);
KAVO_PLATFORM_API LONG SetWindowLongA(HWND hwnd, int index, LONG value);
KAVO_PLATFORM_API LONG GetWindowLongA(HWND hwnd, int index);
KAVO_PLATFORM_API BOOL ScreenToClient(HWND hwnd, LPPOINT point);
// 0x8000 while the key or mouse button is down, and bit 0 when it went down since the previous call
// for that key (cleared by this call): a host polling once a frame still sees a tap shorter than a frame.
KAVO_PLATFORM_API SHORT GetAsyncKeyState(int vkey);

// gdi32
KAVO_PLATFORM_API HGDIOBJ GetStockObject(int object);

// kernel32
KAVO_PLATFORM_API void Sleep(DWORD milliseconds);
// The count is a DWORD, so elapsed time should be computed as an unsigned difference of two
// readings, which stays correct when the counter wraps.
KAVO_PLATFORM_API DWORD GetTickCount(void);
KAVO_PLATFORM_API DWORD GetLastError(void);
KAVO_PLATFORM_API void SetLastError(DWORD error);
KAVO_PLATFORM_API HMODULE GetModuleHandleA(LPCSTR name);
KAVO_PLATFORM_API HMODULE LoadLibraryA(LPCSTR name);
KAVO_PLATFORM_API FARPROC GetProcAddress(HMODULE module, LPCSTR name);

#ifdef __cplusplus
}
#endif

#include <mmsystem.h>

#endif
