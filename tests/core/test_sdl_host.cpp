#include <cstdlib>

#include <gtest/gtest.h>

#include <kavo/kavoroot.h>
#include <kavo/kavowindoweventutilities.h>

#include "support/root_fixture.h"

namespace pt = kavo_platform::test;

namespace {

class Counting_Listener : public kavo::Frame_Listener {
public:
    bool frame_started(const kavo::Frame_Event&) override { return true; }
    bool frame_render_targets(const kavo::Frame_Event&) override { return ++drawn < 10; }
    bool frame_ended(const kavo::Frame_Event&) override { return true; }
    int drawn = 0;
};

class Closing_Listener : public kavo::Window_Event_Listener {
public:
    void on_window_moved(kavo::Render_Window*) override {}
    void on_window_focus_changed(kavo::Render_Window*) override {}
    void on_window_resized(kavo::Render_Window*) override {}
    void on_window_closed(kavo::Render_Window*) override { kavo::Root::singleton()->queue_end_rendering(); }
};

using Sdl_Host = kavo_test::Root_Fixture;

}

// Runs where a display is available (dev.sh starts one under Xvfb and sets KAVO_PLATFORM_TEST_SDL).
TEST_F(Sdl_Host, RunsTheFrameLoopOnARealWindow)
{
    if (!std::getenv("KAVO_PLATFORM_TEST_SDL"))
        GTEST_SKIP() << "set KAVO_PLATFORM_TEST_SDL=1 with a display to run the SDL backend";
    ASSERT_TRUE(pt::set_video_backend(pt::Video_Backend::sdl));
    pt::set_auto_step(1);
    open_window();

    Counting_Listener frames;
    root->add_frame_listener(&frames);
    root->start_rendering();
    EXPECT_EQ(10, frames.drawn);

    // A close request from the window system reaches the host's listener; the loop goes on until
    // the host ends it.
    Closing_Listener closer;
    kavo::Window_Event_Utilities::add_event_listener(&closer);
    root->remove_frame_listener(&frames);
    pt::simulate_close(hwnd());
    root->start_rendering();
    pt::Window_Info info;
    EXPECT_TRUE(pt::window_info(hwnd(), &info));
}
