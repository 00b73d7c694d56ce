/*
 * Sets up and tears down the engine root for tests on the headless platform. It swaps the root's
 * render system for a recording one and clears engine statics between tests.
 */
#include "support/root_fixture.h"

#include <kavo/kavowindoweventutilities.h>

namespace kavo_test {

void Root_Fixture::SetUp()
{
    kavo_platform::test::reset_all();
    kavo_platform::test::use_manual_clock(1000);
    root = new kavo::Root;
    // The Root's own render system is deleted before the test one takes its place.
    delete root->render_system();
    render = new Test_Render_System;
    root->set_render_system(render);
}

void delete_root(kavo::Root*& root)
{
    delete root;
    root = nullptr;
    kavo::Window_Event_Utilities::event_listeners_.clear();
    kavo::Window_Event_Utilities::drag_caption_delta_ = kavo::Point();
    kavo_platform::test::reset_all();
}

void Root_Fixture::TearDown()
{
    delete_root(root);
}

Test_Render_Window* Root_Fixture::open_window()
{
    window = static_cast<Test_Render_Window*>(root->initialise("test"));
    // Frames start at least 1 ms apart; let the first one start without waiting on the frozen clock.
    kavo_platform::test::advance_ms(1);
    return window;
}

HWND Root_Fixture::hwnd() const { return window->hwnd(); }

}
