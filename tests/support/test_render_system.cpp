/*
 * Implements the test window as a real Win32 popup wired to the engine's window procedure. Also
 * implements the test render system's calls, which record into its logs.
 */
#include "support/test_render_system.h"

#include <kavo/kavowindoweventutilities.h>

namespace kavo_test {

namespace {

const char* const CLASS_NAME = "KAVOTESTWINDOW";

}

Test_Render_Window::~Test_Render_Window() { destroy(); }

uint32_t Test_Render_Window::window_handle() const
{
    // The handle is narrowed to its low 32 bits.
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd_));
}

void Test_Render_Window::create(const std::string& title, unsigned width, unsigned height, bool fullscreen)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = kavo::Window_Event_Utilities::_WndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = CLASS_NAME;
    RegisterClassA(&wc);
    hwnd_ = CreateWindowExA(0, CLASS_NAME, title.c_str(), WS_POPUP | WS_VISIBLE, 0, 0, int(width), int(height),
                            nullptr, nullptr, wc.hInstance, this);
    width_ = width;
    height_ = height;
    fullscreen_ = fullscreen;
    active_ = true;
    closed_ = false;
    visible_ = true;
    kavo::Window_Event_Utilities::add_render_window(this);
}

void Test_Render_Window::destroy()
{
    // Returning early when no window exists lets the destructor run after an explicit destroy, or
    // before create, without doing anything.
    if (!hwnd_)
        return;
    kavo::Window_Event_Utilities::remove_render_window(this);
    DestroyWindow(hwnd_);
    hwnd_ = nullptr;
    active_ = false;
    closed_ = true;
}

kavo::Render_Window* Test_Render_System::initialise(const std::string& title)
{
    const kavo::Rect rect = get_rect();
    auto* window = new Test_Render_Window;
    window->create(title, unsigned(rect.get_width()), unsigned(rect.get_height()), false);
    return window;
}

bool Test_Render_System::begin_scene()
{
    // Setting begin_result to false lets a test see how the engine reacts to a failed scene start,
    // which is logged under its own entry.
    calls.push_back(begin_result ? "begin_scene" : "begin_scene failed");
    return begin_result;
}

void Test_Render_System::clear(uint32_t color) { calls.push_back("clear " + std::to_string(color)); }

void Test_Render_System::draw_quad(const kavo::Render_Quad* quad)
{
    calls.push_back("draw_quad");
    quads.push_back(*quad);
}

}
