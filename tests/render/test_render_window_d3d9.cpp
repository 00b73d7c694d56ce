/*
 * Tests the Direct3D 9 render window on the headless platform. It checks where create places the
 * window and which style and presentation parameters each mode yields. It also checks how
 * reposition and set_fullscreen change these, and what destroy and a failed device creation leave
 * behind. The platform helpers read the native window's rectangle, style and class back, so each
 * check compares the engine's view with the platform's.
 */
#include <kavo/kavoerror.h>
#include <kavo/kavowindoweventutilities.h>

#include "render/render_fixture.h"

namespace kavo_test {
namespace {

namespace test = kavo_platform::test;

// Fetches the platform's record of a window and fails the test if the handle is unknown.
test::Window_Info info_of(HWND hwnd)
{
    test::Window_Info info{};
    EXPECT_TRUE(test::window_info(hwnd, &info));
    return info;
}

struct Centring_Case {
    int screen_width;
    int screen_height;
    int x;
    int y;
};

class Window_Centring : public Render_Fixture, public ::testing::WithParamInterface<Centring_Case> {};

// Centring uses (screen minus window) / 2 with the default 800 by 600 window. A 1280 by 1024
// screen gives (240, 212). A 640 by 480 screen gives (-80, -60), so a smaller screen leaves the
// window partly off screen rather than clamping it.
TEST_P(Window_Centring, the_window_is_centred_on_the_screen)
{
    const Centring_Case& c = GetParam();
    test::set_screen_size(c.screen_width, c.screen_height);
    open();
    const test::Window_Info info = info_of(hwnd());
    EXPECT_EQ(c.x, info.rect.left);
    EXPECT_EQ(c.y, info.rect.top);
    EXPECT_EQ(800, info.rect.right - info.rect.left);
    EXPECT_EQ(600, info.rect.bottom - info.rect.top);
    EXPECT_EQ(float(c.x), window->position().x);
    EXPECT_EQ(float(c.y), window->position().y);
}

INSTANTIATE_TEST_SUITE_P(Screens, Window_Centring,
                         ::testing::Values(Centring_Case{1280, 1024, 240, 212}, Centring_Case{640, 480, -80, -60}));

struct Mode_Case {
    bool fullscreen;
    DWORD style;
    D3DSWAPEFFECT swap_effect;
    BOOL windowed;
};

class Window_Modes : public Render_Fixture, public ::testing::WithParamInterface<Mode_Case> {};

TEST_P(Window_Modes, create_opens_the_window_and_fills_the_presentation_parameters)
{
    const Mode_Case& c = GetParam();
    open(640, 480, c.fullscreen);
    const test::Window_Info info = info_of(hwnd());
    EXPECT_EQ(c.style, info.style);
    EXPECT_EQ(0u, info.ex_style);
    EXPECT_EQ("DADIZARIZOVIR", info.class_name);
    EXPECT_EQ("kavo test", info.title);
    EXPECT_TRUE(info.visible);
    EXPECT_TRUE(window->active());
    EXPECT_FALSE(window->closed());
    EXPECT_TRUE(window->visible());
    EXPECT_EQ(c.fullscreen, window->fullscreen());
    EXPECT_EQ(640.0f, window->size().width);
    EXPECT_EQ(480.0f, window->size().height);
    // Create registers this window as the one Window_Event_Utilities dispatches to.
    EXPECT_EQ(window, kavo::Window_Event_Utilities::render_window_);

    const D3DPRESENT_PARAMETERS& p = *window->presentation_parameters();
    EXPECT_EQ(640u, p.BackBufferWidth);
    EXPECT_EQ(480u, p.BackBufferHeight);
    EXPECT_EQ(D3DFMT_X8R8G8B8, p.BackBufferFormat);
    EXPECT_EQ(1u, p.BackBufferCount);
    EXPECT_EQ(D3DMULTISAMPLE_NONE, p.MultiSampleType);
    EXPECT_EQ(0u, p.MultiSampleQuality);
    EXPECT_EQ(c.swap_effect, p.SwapEffect);
    EXPECT_EQ(hwnd(), p.hDeviceWindow);
    EXPECT_EQ(c.windowed, p.Windowed);
    EXPECT_EQ(TRUE, p.EnableAutoDepthStencil);
    EXPECT_EQ(D3DFMT_D16, p.AutoDepthStencilFormat);
    EXPECT_EQ(0u, p.Flags);
    EXPECT_EQ(0u, p.FullScreen_RefreshRateInHz);
    EXPECT_EQ(0u, p.PresentationInterval);
}

// The two modes differ only in style, swap effect (copy versus flip) and the Windowed flag, and
// every other presentation parameter is the same.
INSTANTIATE_TEST_SUITE_P(Modes, Window_Modes,
                         ::testing::Values(Mode_Case{false, 0x920A0000, D3DSWAPEFFECT_COPY, TRUE},
                                           Mode_Case{true, 0x12000000, D3DSWAPEFFECT_FLIP, FALSE}));

using Render_Window_D3d9_Test = Render_Fixture;

// reposition takes the top edge first and the left edge second. So (100, 50) puts the left at 50
// and the top at 100, and the 800 by 600 size gives a right edge of 850 and a bottom edge of 700.
TEST_F(Render_Window_D3d9_Test, reposition_takes_the_top_edge_first_and_only_moves_a_windowed_window)
{
    open();
    window->reposition(100, 50);
    RECT rect = info_of(hwnd()).rect;
    EXPECT_EQ(50, rect.left);
    EXPECT_EQ(100, rect.top);
    EXPECT_EQ(850, rect.right);
    EXPECT_EQ(700, rect.bottom);

    window->set_fullscreen(true);
    // In fullscreen the call is ignored, and the rectangle stays where the windowed move left it.
    window->reposition(10, 20);
    rect = info_of(hwnd()).rect;
    EXPECT_EQ(50, rect.left);
    EXPECT_EQ(100, rect.top);
}

TEST_F(Render_Window_D3d9_Test, set_fullscreen_changes_the_style_and_parameters_and_marks_the_device_lost)
{
    open();
    const RECT before = info_of(hwnd()).rect;
    // Setting the mode the window already has leaves the device not lost.
    window->set_fullscreen(false);
    EXPECT_FALSE(render->device_lost());
    EXPECT_EQ(0x920A0000u, info_of(hwnd()).style);

    window->set_fullscreen(true);
    test::Window_Info info = info_of(hwnd());
    EXPECT_EQ(0x12000000u, info.style);
    // Going fullscreen changes the style and the presentation parameters but leaves the window
    // rectangle as it was.
    EXPECT_EQ(before.left, info.rect.left);
    EXPECT_EQ(before.top, info.rect.top);
    EXPECT_EQ(before.right, info.rect.right);
    EXPECT_EQ(before.bottom, info.rect.bottom);
    EXPECT_TRUE(window->fullscreen());
    EXPECT_EQ(FALSE, window->presentation_parameters()->Windowed);
    EXPECT_EQ(D3DSWAPEFFECT_FLIP, window->presentation_parameters()->SwapEffect);
    EXPECT_TRUE(render->device_lost());

    window->set_fullscreen(false);
    EXPECT_EQ(0x920A0000u, info_of(hwnd()).style);
    EXPECT_EQ(TRUE, window->presentation_parameters()->Windowed);
    EXPECT_EQ(D3DSWAPEFFECT_COPY, window->presentation_parameters()->SwapEffect);
}

TEST_F(Render_Window_D3d9_Test, destroy_closes_and_unregisters_the_window)
{
    // A window that was never created reports not visible, position zero and closed.
    kavo::Render_Window_D3d9 unopened(GetModuleHandleA(nullptr), render);
    EXPECT_FALSE(unopened.visible());
    EXPECT_EQ(0.0f, unopened.position().x);
    EXPECT_EQ(0.0f, unopened.position().y);
    EXPECT_TRUE(unopened.closed());

    open();
    // set_visible(false) leaves an open window visible; only destroy hides it.
    window->set_visible(false);
    EXPECT_TRUE(window->visible());
    window->destroy();
    EXPECT_FALSE(window->visible());
    EXPECT_TRUE(window->closed());
    EXPECT_FALSE(window->active());
    EXPECT_EQ(nullptr, kavo::Window_Event_Utilities::render_window_);
    EXPECT_EQ(0, test::window_count());
    // Destroy removes the window but keeps its class registered.
    EXPECT_TRUE(test::class_registered("DADIZARIZOVIR"));
}

TEST_F(Render_Window_D3d9_Test, a_window_whose_device_cannot_be_created_is_destroyed_again)
{
    open();
    kavo::Render_Window_D3d9 second(GetModuleHandleA(nullptr), render);
    ASSERT_TRUE(test::fail_next("CreateDevice", E_FAIL));
    // The window exists before its device, so a failed CreateDevice destroys it again. The one
    // remaining window is the fixture's, which stays the event target.
    EXPECT_THROW(second.create("second", 320, 200, false), kavo::render_error);
    EXPECT_EQ(1, test::window_count());
    EXPECT_FALSE(second.visible());
    EXPECT_TRUE(second.closed());
    EXPECT_EQ(window, kavo::Window_Event_Utilities::render_window_);
}

TEST_F(Render_Window_D3d9_Test, window_moved_or_resized_only_marks_the_device_lost)
{
    open();
    // A resize only flags the device as lost. The back buffer keeps 800 by 600, so the new size is
    // not copied into the parameters here.
    test::simulate_resize(hwnd(), 640, 480);
    EXPECT_TRUE(render->device_lost());
    EXPECT_EQ(800u, window->presentation_parameters()->BackBufferWidth);
    EXPECT_EQ(600u, window->presentation_parameters()->BackBufferHeight);
}

}
}
