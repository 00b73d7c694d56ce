/*
 * Drives Player_Input through simulated platform events and checks which mouse and key events each
 * poll hands to a recording scene. Listening_Scene turns every callback into a string such as
 * "down 30,40". Player_Input_Feed opens a window, parks the pointer and builds the input object,
 * and act() maps each scripted Act onto one platform call. A case lists the acts to perform before
 * each poll, so the test shows which events are merged, held over or dropped between polls.
 */
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <kavo/kavoscene.h>
#include <kavo/kavowindoweventutilities.h>

#include "player_input.h"
#include "support/root_fixture.h"
#include "x_input.h"

namespace pt = kavo_platform::test;

namespace {

// Writes down what the host feeds it.
class Listening_Scene : public kavo::Scene {
public:
    Listening_Scene() : Scene("listening") {}

    void on_mouse_move(const kavo::Point& p) override { heard.push_back("move " + at(p)); }
    void on_mouse_down(const kavo::Point& p, kavo::Mouse_ButtonID) override { heard.push_back("down " + at(p)); }
    void on_mouse_up(const kavo::Point& p, kavo::Mouse_ButtonID) override { heard.push_back("up " + at(p)); }
    void on_key_down(kavo::Key_Code key) override { heard.push_back("key down " + std::to_string(int(key))); }
    void on_key_up(kavo::Key_Code key) override { heard.push_back("key up " + std::to_string(int(key))); }

    std::vector<std::string> heard;

private:
    // Each coordinate is cast to int before printing, so a point (30.0, 40.0) becomes "30,40" and
    // the expected lists can be exact strings.
    static std::string at(const kavo::Point& p) { return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)); }
};

// What the player does on the platform before a frame's poll.
enum class Act { press, release, key_down, key_up, leave, come_back };

struct Input_Case {
    const char* name;
    std::vector<std::vector<Act>> frames;  // the acts before each poll
    std::vector<std::string> heard;
};

void PrintTo(const Input_Case& c, std::ostream* out) { *out << c.name; }

// The example's input on a window that turns inactive when it loses the focus; the mouse is at (30, 40).
class Player_Input_Feed : public kavo_test::Root_Fixture, public ::testing::WithParamInterface<Input_Case> {
protected:
    void SetUp() override
    {
        Root_Fixture::SetUp();
        root->render_system()->set_config_options("Deactivated", "true");
        open_window();
        // The pointer is placed before Player_Input exists, and the expected lists open with "move
        // 30,40" at the first poll made while the window is active.
        pt::simulate_mouse_move(hwnd(), 30, 40);
        input = std::make_unique<Player_Input>(*window);
    }

    void act(Act what)
    {
        switch (what) {
        case Act::press:
        case Act::release:
            // Press and release share one call, told apart by the flag; the button always acts at
            // (30, 40), where the pointer already is.
            pt::simulate_mouse_button(hwnd(), 30, 40, what == Act::press);
            break;
        case Act::key_down:
        case Act::key_up:
            pt::simulate_key(VK_RETURN, what == Act::key_down, false);
            break;
        case Act::leave:
        case Act::come_back:
            // The flag is true only for come_back, so leave takes the focus away and come_back
            // gives it back.
            pt::simulate_focus(hwnd(), what == Act::come_back);
            break;
        }
    }

    std::unique_ptr<Player_Input> input;
    Listening_Scene scene;
};

TEST_P(Player_Input_Feed, FeedsWhatThePlayerDidSinceTheLastFrame)
{
    for (const std::vector<Act>& frame : GetParam().frames) {
        for (const Act what : frame)
            act(what);
        // One poll per frame, after all of that frame's acts, so acts listed in one frame fall
        // between the same pair of polls.
        input->poll(&scene);
    }
    EXPECT_EQ(scene.heard, GetParam().heard);
}

// In these lists each poll made while the window is active begins with a move to the pointer even
// when it has not moved, two clicks between polls yield a single down and up, and acts while
// inactive yield nothing, not even that move or a release of a button pressed after leaving.
const Input_Case INPUT_CASES[] = {
    {"click_held_over_a_frame", {{Act::press}, {Act::release}}, {"move 30,40", "down 30,40", "move 30,40", "up 30,40"}},
    {"click_between_two_frames", {{Act::press, Act::release}}, {"move 30,40", "down 30,40", "up 30,40"}},
    {"key_tap_between_two_frames", {{Act::key_down, Act::key_up}}, {"move 30,40", "key down 13", "key up 13"}},
    {"two_clicks_between_two_frames", {{Act::press, Act::release, Act::press, Act::release}},
     {"move 30,40", "down 30,40", "up 30,40"}},
    {"nothing_while_inactive_nor_after",
     {{Act::leave, Act::press, Act::release, Act::key_down, Act::key_up}, {Act::come_back}},
     {"move 30,40"}},
    {"a_click_held_while_inactive", {{Act::leave, Act::press}, {Act::release}}, {}},
    {"a_click_after_coming_back", {{Act::leave}, {Act::come_back, Act::press, Act::release}},
     {"move 30,40", "down 30,40", "up 30,40"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Player_Input_Feed, ::testing::ValuesIn(INPUT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

using Sdl_Host = kavo_test::Root_Fixture;

// Lets the X server's events arrive, pumping the window's messages as the frame loop does.
void settle()
{
    for (int round = 0; round < 10; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kavo::Window_Event_Utilities::message_pump();
    }
}

// Runs where a display is available (dev.sh starts one under Xvfb and sets KAVO_PLATFORM_TEST_SDL).
TEST_F(Sdl_Host, AClickAndAKeyTapFromTheXServerBetweenTwoFramesAreFedAsDownAndUp)
{
    // Only whether the variable exists is checked, so any value, even "0", runs the test.
    if (!std::getenv("KAVO_PLATFORM_TEST_SDL"))
        GTEST_SKIP() << "set KAVO_PLATFORM_TEST_SDL=1 with a display to run the SDL backend";
    ASSERT_TRUE(pt::set_video_backend(pt::Video_Backend::sdl));
    open_window();
    RECT rect{};
    // The window's screen rectangle turns the target (30, 40) inside the window into screen
    // coordinates for the X device, and the scene expects it back as "30,40".
    ASSERT_TRUE(GetWindowRect(hwnd(), &rect));
    kavo_platform::tests::X_Input x;
    ASSERT_TRUE(x.open());
    Player_Input input(*window);
    Listening_Scene scene;

    // Keys go where the pointer is while no window manager hands out the focus.
    x.device_move_to(rect.left + 30, rect.top + 40);
    settle();
    input.poll(&scene);
    x.click();
    x.tap(XK_Return);
    settle();
    // The second poll hears the move again, then the click and the tap as down and up pairs, since
    // both happened between the two polls.
    input.poll(&scene);
    EXPECT_EQ(scene.heard, (std::vector<std::string>{"move 30,40", "move 30,40", "down 30,40", "up 30,40",
                                                     "key down 13", "key up 13"}));
}

}
