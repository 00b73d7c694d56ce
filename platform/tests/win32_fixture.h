/*
 * Declares the gtest fixture for the Win32 window tests: a window class whose procedure records
 * every message, handlers keyed by message id, and helpers to register the class, create windows,
 * list recorded ids and pump the queue. The recorded messages and the handler table are
 * function-local statics shared by every test and by the static procedure. SetUp and TearDown call
 * test::reset_all, and SetUp also clears both statics.
 */
#ifndef KAVO_PLATFORM_TESTS_WIN32_FIXTURE_H
#define KAVO_PLATFORM_TESTS_WIN32_FIXTURE_H

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "kavo_platform/testing.h"

namespace kavo_platform::tests {

// One message as the procedure received it.
struct Received {
    HWND hwnd;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};

// A window class whose procedure records every message and answers through per-message handlers,
// falling back to DefWindowProcA.
class Win32_Test : public ::testing::Test {
protected:
    using Handler = std::function<LRESULT(HWND, WPARAM, LPARAM)>;

    static constexpr DWORD POPUP_STYLE = 0x920A0000u;
    static constexpr const char* CLASS_NAME = "KAVOTEST";

    // Tests may call SetUp again to start over within one test, as the SetWindowPos cases do.
    void SetUp() override
    {
        test::reset_all();
        received().clear();
        handlers().clear();
    }

    void TearDown() override { test::reset_all(); }

    static std::vector<Received>& received()
    {
        static std::vector<Received> messages;
        return messages;
    }

    static std::map<UINT, Handler>& handlers()
    {
        static std::map<UINT, Handler> table;
        return table;
    }

    static LRESULT procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
    {
        // Recorded before any handler runs, so a message answered by a handler still appears in
        // received().
        received().push_back(Received{hwnd, message, wparam, lparam});
        const auto handler = handlers().find(message);
        if (handler != handlers().end())
            return handler->second(hwnd, wparam, lparam);
        return DefWindowProcA(hwnd, message, wparam, lparam);
    }

    // Only the first registration succeeds; later calls fail on the existing class and the result
    // is ignored, so create can call this each time.
    static void register_test_class(HCURSOR cursor = LoadCursorA(nullptr, IDC_ARROW))
    {
        WNDCLASSA wc{};
        wc.style = 0x2B;
        wc.lpfnWndProc = &procedure;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = cursor;
        wc.hbrBackground = static_cast<HBRUSH>(static_cast<void*>(GetStockObject(BLACK_BRUSH)));
        wc.lpszClassName = CLASS_NAME;
        RegisterClassA(&wc);
    }

    static HWND create(DWORD style = POPUP_STYLE, int x = 560, int y = 240, int width = 800, int height = 600)
    {
        register_test_class();
        return CreateWindowExA(0, CLASS_NAME, "kavo test", style, x, y, width, height, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    }

    static std::vector<UINT> ids()
    {
        std::vector<UINT> result;
        for (const Received& message : received())
            result.push_back(message.message);
        return result;
    }

    // The engine's message pump: the number of posted messages removed.
    static int pump()
    {
        int count = 0;
        MSG msg;
        // PM_REMOVE drains the queue; sent messages never pass through here and are not counted.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            ++count;
        }
        return count;
    }
};

}

#endif
