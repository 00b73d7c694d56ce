/*
 * Drives the engine root through a fixture with a manual clock. It covers singleton lifetime, the
 * fps option, the frame loop's event intervals, pacing and skipped stages, and listener
 * registration. It also covers ending the loop from a listener or a window message, and destroy.
 * Recording_Listener logs each frame stage with its two intervals and lets a test act inside a
 * stage through hooks. Table-driven suites check three things: a second singleton is refused while
 * the first stays, misuse throws and leaves the root usable, and destroy from any stage deletes
 * the modules when the frame ends.
 */
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <kavo/kavobutton.h>
#include <kavo/kavodirector.h>
#include <kavo/kavoentity.h>
#include <kavo/kavoerror.h>
#include <kavo/kavofiguremanager.h>
#include <kavo/kavofontmanager.h>
#include <kavo/kavoimagesetmanager.h>
#include <kavo/kavolayer.h>
#include <kavo/kavomousecursor.h>
#include <kavo/kavorendersystem.h>
#include <kavo/kavoresourcegroupmanager.h>
#include <kavo/kavoroot.h>
#include <kavo/kavoscene.h>
#include <kavo/kavowindoweventutilities.h>

#include "support/error_text.h"
#include "support/root_fixture.h"

namespace pt = kavo_platform::test;
using kavo::Frame_Event;
using kavo_test::error_text;

namespace {

// Message number the ENDER window procedure below answers by queueing the end of rendering.
constexpr UINT WM_USER_END = 0x0401;

// One frame event as seen by a listener: its stage name and the event's two intervals in
// milliseconds.
struct Recorded_Event {
    std::string stage;
    uint32_t since_any;
    uint32_t since_same;
};

// Records every frame event; hooks let a test act inside a stage and choose the answer.
class Recording_Listener : public kavo::Frame_Listener {
public:
    bool frame_started(const Frame_Event& e) override { return record("started", e, on_started); }
    bool frame_render_targets(const Frame_Event& e) override { return record("render", e, on_render); }
    bool frame_ended(const Frame_Event& e) override { return record("ended", e, on_ended); }

    std::vector<Recorded_Event> events;
    std::function<bool()> on_started, on_render, on_ended;

    std::vector<std::string> stages() const
    {
        std::vector<std::string> names;
        for (const auto& e : events)
            names.push_back(e.stage);
        return names;
    }

private:
    // Logs before running the hook, so a hook that throws or destroys the root still leaves its
    // event recorded. Without a hook the answer is true, which keeps the loop going.
    bool record(const char* stage, const Frame_Event& e, const std::function<bool()>& hook)
    {
        events.push_back({stage, e.since_any_event_ms, e.since_same_event_ms});
        return hook ? hook() : true;
    }
};

class Root_Test : public kavo_test::Root_Fixture {
protected:
    void SetUp() override
    {
        Root_Fixture::SetUp();
        root->add_frame_listener(&listener);
    }

    // Counts started events, since a frame that skips its render stage still starts and ends.
    int frames() const
    {
        int n = 0;
        for (const auto& e : listener.events)
            n += e.stage == "started";
        return n;
    }

    Recording_Listener listener;
};

}

TEST(Root_Singleton, ExistsOnlyBetweenConstructionAndDestruction)
{
    pt::reset_all();
    EXPECT_EQ(nullptr, kavo::Root::singleton());
    {
        kavo::Root root;
        EXPECT_EQ(&root, kavo::Root::singleton());
        delete root.render_system();
        root.set_render_system(nullptr);
    }
    EXPECT_EQ(nullptr, kavo::Root::singleton());
}

// The answers are those of a whole-millisecond interval read back as a rate. For example, 60 gives
// 1000/60 = 16 ms, read as 1000/16 = 62. 2000 gives 0 ms and reads as 0, as do 0 and -5.
TEST_F(Root_Test, FpsTable)
{
    struct Case {
        int fps;
        int answer;
    };
    for (const Case& c : {Case{30, 30}, Case{60, 62}, Case{0, 0}, Case{-5, 0}, Case{2000, 0}, Case{1000, 1000}}) {
        root->set_fps(c.fps);
        EXPECT_EQ(c.answer, root->fps()) << c.fps;
    }
}

TEST_F(Root_Test, FpsOptionIsStoredAtConstructionButNotApplied)
{
    EXPECT_EQ("30", root->config_options().at("Fps").value);
    // The fixture's root has the option text but no rate until the option is set again.
    EXPECT_EQ(0, root->fps());
    root->set_config_options("Fps", "60");
    EXPECT_EQ(62, root->fps());
    // An unparsable value is stored but leaves the rate at 62.
    root->set_config_options("Fps", "abc");
    EXPECT_EQ("abc", root->config_options().at("Fps").value);
    EXPECT_EQ(62, root->fps());
}

TEST_F(Root_Test, UnknownOptionNameIsAnError)
{
    try {
        root->set_config_options("Width", "1024");
        FAIL() << "no error";
    } catch (const kavo::root_error& e) {
        EXPECT_STREQ("Width 1024: name not exsit", e.what());
        EXPECT_STREQ("src/kavoroot.cpp", e.file()) << "relative to the project, whatever the build machine";
    }
    // Fps is the root's only option, and the refused name was not added.
    EXPECT_EQ(1u, root->config_options().size());
}

TEST_F(Root_Test, FrameLoopNeedsInitialise)
{
    // No window is open yet, so both loop entry points throw.
    EXPECT_THROW(root->start_rendering(), kavo::root_error);
    EXPECT_THROW(root->render_one_frame(), kavo::root_error);
}

TEST_F(Root_Test, FirstEventsAreZeroAndRenderStageMeasuresFromItsOwnLastRun)
{
    open_window();
    listener.on_started = [] {
        pt::advance_ms(5);
        return true;
    };
    root->render_one_frame();
    ASSERT_EQ((std::vector<std::string>{"started", "render", "ended"}), listener.stages());
    // Nothing ran before the first frame, so its events measure 0. The render stage then sees the
    // 5 ms the started hook spent, while measuring 0 against its own never-run stage.
    EXPECT_EQ(0u, listener.events[0].since_any);
    EXPECT_EQ(0u, listener.events[0].since_same);
    EXPECT_EQ(5u, listener.events[1].since_any);
    EXPECT_EQ(0u, listener.events[1].since_same);
    EXPECT_EQ(0u, listener.events[2].since_any);
    EXPECT_EQ(0u, listener.events[2].since_same);

    pt::advance_ms(20);
    root->render_one_frame();
    // Started is 20 ms after the previous ended. It is 25 ms after the previous started (5 + 20),
    // as render and ended are after theirs.
    EXPECT_EQ(20u, listener.events[3].since_any);
    EXPECT_EQ(25u, listener.events[3].since_same);
    EXPECT_EQ(25u, listener.events[4].since_same);
    EXPECT_EQ(25u, listener.events[5].since_same);
    EXPECT_EQ((std::vector<std::string>{"begin_scene", "clear 0", "end_scene", "begin_scene", "clear 0", "end_scene"}),
              render->calls);
}

TEST_F(Root_Test, PacingWaitsForTheIntervalAndSleepsOnlyWhenMoreThanThreeMillisecondsRemain)
{
    open_window();
    // 30 fps gives a 33 ms interval.
    root->set_fps(30);
    pt::advance_ms(100);
    root->render_one_frame();
    ASSERT_EQ(1, frames());
    const uint32_t start = pt::tick_count();

    pt::advance_ms(10);
    root->render_one_frame();
    EXPECT_EQ(1, frames());
    // Elapsed 10 leaves 23 ms: one Sleep(1) moves the manual clock to 11, and the turn returns
    // with no frame.
    EXPECT_EQ(start + 11, pt::tick_count()) << "one Sleep(1)";

    pt::advance_ms(19);  // elapsed 30: 3 ms remain, no sleep
    root->render_one_frame();
    EXPECT_EQ(1, frames());
    EXPECT_EQ(start + 30, pt::tick_count());

    // Elapsed reaches 33, the full interval, so the second frame starts.
    pt::advance_ms(3);
    root->render_one_frame();
    EXPECT_EQ(2, frames());
}

TEST_F(Root_Test, UnlimitedFramesAreAtLeastOneMillisecondApart)
{
    open_window();
    // Each clock read then moves time forward, so frames are never 0 ms apart.
    pt::set_auto_step(1);
    for (int i = 0; i < 5; ++i)
        root->render_one_frame();
    ASSERT_EQ(5, frames());
    // Starts at the second frame's started event: three events per whole frame, and the first
    // frame measures 0.
    for (size_t i = 3; i < listener.events.size(); i += 3) {
        EXPECT_EQ("started", listener.events[i].stage);
        EXPECT_GE(listener.events[i].since_same, 1u);
    }
}

TEST_F(Root_Test, InactiveWindowSkipsTheRenderStageAndSleeps)
{
    open_window();
    root->render_one_frame();
    window->set_active(false);
    pt::advance_ms(10);
    const uint32_t before = pt::tick_count();
    root->render_one_frame();
    // The inactive turn runs started and ended, skips render, and sleeps exactly 1 ms.
    EXPECT_EQ(before + 1, pt::tick_count());
    EXPECT_EQ((std::vector<std::string>{"started", "render", "ended", "started", "ended"}), listener.stages());

    window->set_active(true);
    pt::advance_ms(10);
    root->render_one_frame();
    // The drawn frame measures from the skipped render stage, not from the last drawn one.
    EXPECT_EQ("render", listener.events[6].stage);
    // 1 ms of sleep plus the 10 ms advance.
    EXPECT_EQ(11u, listener.events[6].since_same);
}

TEST_F(Root_Test, FailedBeginSceneDrawsNothing)
{
    open_window();
    render->begin_result = false;
    root->render_one_frame();
    // No render-stage listener runs when begin_scene fails, and neither clear nor end_scene is
    // called.
    EXPECT_EQ((std::vector<std::string>{"started", "ended"}), listener.stages());
    EXPECT_EQ((std::vector<std::string>{"begin_scene failed"}), render->calls);
}

TEST_F(Root_Test, ListenerAnsweringFalseEndsTheLoopAfterItsFrame)
{
    open_window();
    pt::set_auto_step(1);
    Recording_Listener second;
    root->add_frame_listener(&second);
    listener.on_started = [] { return false; };
    root->start_rendering();
    EXPECT_EQ((std::vector<std::string>{"started", "render", "ended"}), listener.stages());
    // The other listener and the rest of the frame still run after the false answer.
    EXPECT_EQ((std::vector<std::string>{"started", "render", "ended"}), second.stages());

    // The loop can be entered again; the flag is cleared at its start.
    listener.on_started = nullptr;
    int n = 0;
    // Ended answers true, true, then false: three more frames, four in all.
    listener.on_ended = [&n] { return ++n < 3; };
    root->start_rendering();
    EXPECT_EQ(4, frames());
}

TEST_F(Root_Test, ListenersAreCalledOncePerRegistrationAndRemovedOnce)
{
    open_window();
    // The listener is now registered twice (once in SetUp), so each frame gives it six events.
    root->add_frame_listener(&listener);
    root->render_one_frame();
    EXPECT_EQ(6u, listener.events.size());
    root->remove_frame_listener(&listener);
    root->remove_frame_listener(&listener);
    // Extra removals raise nothing, and afterwards the listener gets no events.
    root->remove_frame_listener(&listener);
    pt::advance_ms(1);
    root->render_one_frame();
    EXPECT_EQ(6u, listener.events.size());
}

TEST_F(Root_Test, TurnThatHandledAMessageDrawsNoFrame)
{
    open_window();
    pt::set_auto_step(1);
    // A second window whose message ends rendering: if the turn that dispatched it still ran a
    // frame, a second frame would be recorded.
    static kavo::Root* current_root;
    current_root = root;
    WNDCLASSA wc = {};
    wc.lpszClassName = "ENDER";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_USER_END)
            current_root->queue_end_rendering();
        return DefWindowProcA(h, m, w, l);
    };
    RegisterClassA(&wc);
    HWND ender = CreateWindowExA(0, "ENDER", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // The message is posted during the first frame. The next loop turn dispatches it, the
    // procedure queues the end, and that turn must not draw.
    listener.on_started = [ender] { return PostMessageA(ender, WM_USER_END, 0, 0) != 0; };
    root->start_rendering();
    EXPECT_EQ(1, frames());
    DestroyWindow(ender);
}

TEST_F(Root_Test, DestroyTwiceDeletesEachModuleOnce)
{
    open_window();
    root->destroy();
    EXPECT_EQ(nullptr, root->render_system());
    EXPECT_EQ(nullptr, root->render_window());
    root->destroy();
    // The root deleted its render system, so the fixture's pointer is cleared.
    render = nullptr;
}

namespace {

struct Second_Instance {
    const char* name;
    void (*construct)();
    const void* (*recorded)();
};

// Constructs a second instance while the fixture's one exists; a constructor that throws leaves
// nothing to delete.
template <typename T>
void construct_second()
{
    delete new T;
}

template <typename T>
const void* recorded()
{
    return T::singleton();
}

const Second_Instance second_instances[] = {
    {"Root", construct_second<kavo::Root>, recorded<kavo::Root>},
    {"Director", construct_second<kavo::Director>, recorded<kavo::Director>},
    {"Imageset_Manager", construct_second<kavo::Imageset_Manager>, recorded<kavo::Imageset_Manager>},
    {"Figure_Manager", construct_second<kavo::Figure_Manager>, recorded<kavo::Figure_Manager>},
    {"Font_Manager", construct_second<kavo::Font_Manager>, recorded<kavo::Font_Manager>},
    {"Resource_Group_Manager", construct_second<kavo::Resource_Group_Manager>, recorded<kavo::Resource_Group_Manager>},
    {"Mouse_Cursor", construct_second<kavo::Mouse_Cursor>, recorded<kavo::Mouse_Cursor>},
};

class Second_Singleton : public kavo_test::Root_Fixture, public ::testing::WithParamInterface<Second_Instance> {};

}

TEST_P(Second_Singleton, IsRefusedAndTheFirstStays)
{
    const Second_Instance& row = GetParam();
    // The fixture's root has already made each listed singleton.
    const void* first = row.recorded();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(std::string(row.name) + " already exists.", error_text<kavo::root_error>(row.construct));
    EXPECT_EQ(first, row.recorded());
}

INSTANTIATE_TEST_SUITE_P(Classes, Second_Singleton, ::testing::ValuesIn(second_instances),
                         [](const ::testing::TestParamInfo<Second_Instance>& info) { return info.param.name; });

// A root whose module is refused takes the modules made before it with it.
TEST(Root_Singleton, RootRefusedByAnotherSingletonLeavesNothingBehind)
{
    pt::reset_all();
    kavo::Director director;
    // Building a root makes a Director, which is refused. The Imageset_Manager made before it is
    // gone too, and the outside director stays recorded.
    EXPECT_EQ("Director already exists.", error_text<kavo::root_error>([] { kavo::Root root; }));
    EXPECT_EQ(nullptr, kavo::Root::singleton());
    EXPECT_EQ(nullptr, kavo::Imageset_Manager::singleton());
    EXPECT_EQ(&director, kavo::Director::singleton());
}

namespace {

// A root used the wrong way round: the call throws the message, and the root goes on as before.
struct Misuse {
    const char* name;
    // Takes the root by reference so a row that moves it into a unique_ptr can hand it back.
    std::string (*misuse)(kavo::Root*& root);
    const char* message;
    bool keeps_drawing;
};

const Misuse misuses[] = {
    {"second_root", [](kavo::Root*&) { return error_text<kavo::root_error>([] { kavo::Root second("kavo.cfg"); }); },
     "Root already exists.", true},
    // The usual restart with a unique_ptr builds the new root while the old one lives.
    {"unique_ptr_reset",
     [](kavo::Root*& root) {
         std::unique_ptr<kavo::Root> owner(root);
         // reset builds the new root before releasing the old one, so the throw leaves owner still
         // holding the old root.
         const std::string text = error_text<kavo::root_error>([&owner] { owner.reset(new kavo::Root("kavo.cfg")); });
         root = owner.release();
         return text;
     },
     "Root already exists.", true},
    {"second_initialise",
     [](kavo::Root*& root) { return error_text<kavo::root_error>([root] { root->initialise("again"); }); },
     "the window is open already: initialise only once", true},
    {"initialise_after_destroy",
     [](kavo::Root*& root) {
         // After destroy, a new initialise is refused and the root has no window; keeps_drawing is
         // false for these rows.
         root->destroy();
         return error_text<kavo::root_error>([root] { root->initialise("again"); });
     },
     "initialise without a render system: after destroy, delete this root and construct a new one", false},
    // A render system handed over after destroy finds no cursor or director to go with it.
    {"initialise_after_destroy_with_a_new_render_system",
     [](kavo::Root*& root) {
         root->destroy();
         root->set_render_system(new kavo_test::Test_Render_System);
         // Setting a render system alone does not make initialise work again after destroy.
         return error_text<kavo::root_error>([root] { root->initialise("again"); });
     },
     "initialise without a render system: after destroy, delete this root and construct a new one", false},
};

class Root_Misuse : public Root_Test, public ::testing::WithParamInterface<Misuse> {};

}

TEST_P(Root_Misuse, ThrowsAndLeavesTheRootAsItWas)
{
    const Misuse& row = GetParam();
    open_window();
    EXPECT_EQ(row.message, row.misuse(root));
    // The root stays the recorded singleton whichever misuse ran.
    EXPECT_EQ(root, kavo::Root::singleton());
    if (!row.keeps_drawing) {
        EXPECT_EQ(nullptr, root->render_window());
        return;
    }
    EXPECT_EQ(window, root->render_window());
    pt::set_auto_step(1);
    // A root that kept its window still draws a whole frame with the fixture's listener and
    // renderer.
    root->render_one_frame();
    EXPECT_EQ((std::vector<std::string>{"started", "render", "ended"}), listener.stages());
    EXPECT_EQ((std::vector<std::string>{"begin_scene", "clear 0", "end_scene"}), render->calls);
}

INSTANTIATE_TEST_SUITE_P(Cases, Root_Misuse, ::testing::ValuesIn(misuses),
                         [](const ::testing::TestParamInfo<Misuse>& info) { return info.param.name; });

namespace {

// Every module the root made, and the singletons it built, must be gone.
void expect_modules_gone(kavo::Root& root)
{
    EXPECT_FALSE(root.initialised());
    EXPECT_EQ(nullptr, root.render_window());
    EXPECT_EQ(nullptr, root.render_system());
    EXPECT_EQ(nullptr, root.xml_parser());
    EXPECT_EQ(nullptr, root.resource_provider());
    EXPECT_EQ(nullptr, root.sound_manager());
    EXPECT_EQ(nullptr, root.music_manager());
    EXPECT_EQ(nullptr, kavo::Director::singleton());
    EXPECT_EQ(nullptr, kavo::Mouse_Cursor::singleton());
    EXPECT_EQ(nullptr, kavo::Resource_Group_Manager::singleton());
    EXPECT_EQ(nullptr, kavo::Imageset_Manager::singleton());
}

// Copies what the renderer was asked to do into the test's log as the root deletes it.
class Logged_Render_System : public kavo_test::Test_Render_System {
public:
    explicit Logged_Render_System(std::vector<std::string>& log) : log(log) {}
    // The root deletes this renderer, so its calls are copied out to stay readable after the
    // test's pointer is cleared.
    ~Logged_Render_System() override { log = calls; }

    std::vector<std::string>& log;
};

// Calls its deed when told the window closed, when pressed as a button's slot or when drawn as an entity.
class Quit : public kavo::Window_Event_Listener,
             public tovu::function_base1<bool, kavo::Button*>,
             public kavo::Entity {
public:
    // One object serves as window listener, button slot and drawn entity, so each way into destroy
    // can use the same deed.
    explicit Quit(std::function<void()> deed) : Entity("quit", "Quit_Entity", nullptr), deed(std::move(deed)) {}

    void on_window_moved(kavo::Render_Window*) override {}
    void on_window_focus_changed(kavo::Render_Window*) override {}
    void on_window_resized(kavo::Render_Window*) override {}
    void on_window_closed(kavo::Render_Window*) override { deed(); }
    bool operator()(kavo::Button*) override
    {
        deed();
        return true;
    }
    void draw() override { deed(); }

    std::function<void()> deed;
};

enum Way_In {
    by_the_host,
    in_frame_started,
    in_frame_render_targets,
    in_frame_ended,
    quit_button_in_frame_started,
    entity_draw_in_draw_scene,
    window_listener_in_message_pump
};

enum Driver { host_only, rendering_loop, one_frame };

struct Destroy_Case {
    const char* name;
    Way_In way;
    Driver driver;
    std::vector<std::string> stages;
    std::vector<std::string> render_calls;
};

const std::vector<std::string> no_frame;
const std::vector<std::string> no_drawing;
const std::vector<std::string> undrawn_frame{"started", "ended"};
const std::vector<std::string> whole_frame{"started", "render", "ended"};
const std::vector<std::string> drawing{"begin_scene", "clear 0", "end_scene"};

// Destroy in frame_started skips the render stage but still runs ended. Destroy in render or
// ended, or during an entity's draw, lets the frame finish drawing. Destroy from the message pump
// on close comes before any frame starts.
const Destroy_Case destroy_cases[] = {
    {"by_the_host", by_the_host, host_only, no_frame, no_drawing},
    {"frame_started_loop", in_frame_started, rendering_loop, undrawn_frame, no_drawing},
    {"frame_started_one_frame", in_frame_started, one_frame, undrawn_frame, no_drawing},
    {"frame_render_targets_loop", in_frame_render_targets, rendering_loop, whole_frame, drawing},
    {"frame_render_targets_one_frame", in_frame_render_targets, one_frame, whole_frame, drawing},
    {"frame_ended_loop", in_frame_ended, rendering_loop, whole_frame, drawing},
    {"frame_ended_one_frame", in_frame_ended, one_frame, whole_frame, drawing},
    {"quit_button_loop", quit_button_in_frame_started, rendering_loop, undrawn_frame, no_drawing},
    {"entity_draw_loop", entity_draw_in_draw_scene, rendering_loop, whole_frame, drawing},
    {"entity_draw_one_frame", entity_draw_in_draw_scene, one_frame, whole_frame, drawing},
    {"window_listener_loop", window_listener_in_message_pump, rendering_loop, no_frame, no_drawing},
};

// A root whose running scene has a button over (0, 0) to (10, 10); the renderer's calls outlive it.
class Root_Destroy : public Root_Test, public ::testing::WithParamInterface<Destroy_Case> {
protected:
    void SetUp() override
    {
        Root_Test::SetUp();
        // Replaces the fixture's render system with a logged one before the window is opened with
        // it.
        delete root->render_system();
        render = new Logged_Render_System(render_log);
        root->set_render_system(render);
        open_window();
        // The 10 by 10 button at the root layer is where the quit-button case presses, at (5, 5).
        kavo::Button* button = scene->create_button("quit", kavo::Size(10, 10));
        button->set_slot(&quit);
        scene->get_root_layer()->add_child(button);
        kavo::Director::singleton()->push_scene(scene.get());
    }

    void TearDown() override
    {
        // The scene is released before the fixture's teardown.
        scene.reset();
        Root_Test::TearDown();
    }

    void destroy_by(Way_In way)
    {
        const auto destroy = [this] {
            root->destroy();
            return true;
        };
        switch (way) {
        case by_the_host:
            root->destroy();
            break;
        case in_frame_started:
            listener.on_started = destroy;
            break;
        case in_frame_render_targets:
            listener.on_render = destroy;
            break;
        case in_frame_ended:
            listener.on_ended = destroy;
            break;
        case quit_button_in_frame_started:
            quit.deed = [this] {
                scene.reset();
                root->destroy();
            };
            listener.on_started = [this] {
                // (5, 5) lies inside the button, whose slot runs the deed that releases the scene
                // and destroys the root.
                scene->handle_mouse_down(5, 5, kavo::mouse_left);
                return true;
            };
            break;
        case entity_draw_in_draw_scene:
            scene->get_root_layer()->attach_entity(&quit);
            break;
        case window_listener_in_message_pump:
            kavo::Window_Event_Utilities::add_event_listener(&quit);
            // The close is queued now; the rendering loop's message pump delivers it to quit,
            // whose default deed destroys the root.
            pt::simulate_close(hwnd());
            break;
        }
    }

    void drive(Driver driver)
    {
        pt::set_auto_step(1);
        if (driver == rendering_loop)
            root->start_rendering();
        else if (driver == one_frame)
            root->render_one_frame();
    }

    std::vector<std::string> render_log;
    // Default deed, used by the entity-draw and window-close ways in.
    Quit quit{[this] { root->destroy(); }};
    std::unique_ptr<kavo::Scene> scene{new kavo::Scene("game")};
};

}

// However destroy is reached, the modules are gone when the call that led to it returns, the loop
// ends normally, and every later call that needs them is refused.
TEST_P(Root_Destroy, DeletesTheModulesWhenTheFrameEndsAndRefusesLaterCalls)
{
    const Destroy_Case& row = GetParam();
    // Ends a loop that destroy failed to end.
    Recording_Listener guard;
    // Lets at most five frames run, so a loop that destroy did not end still stops and the stage
    // check fails instead of hanging.
    int frames_left = 5;
    guard.on_ended = [&frames_left] { return --frames_left > 0; };
    root->add_frame_listener(&guard);

    destroy_by(row.way);
    EXPECT_NO_THROW(drive(row.driver));
    // The root has deleted the logged renderer, whose calls are now in render_log.
    render = nullptr;

    EXPECT_EQ(row.stages, listener.stages());
    EXPECT_EQ(row.render_calls, render_log);
    expect_modules_gone(*root);

    const std::string after = " after destroy: delete this root and construct a new one";
    EXPECT_EQ("restore_config" + after, error_text<kavo::root_error>([this] { root->restore_config(); }));
    EXPECT_EQ("start_rendering" + after, error_text<kavo::root_error>([this] { root->start_rendering(); }));
    EXPECT_EQ("render_one_frame" + after, error_text<kavo::root_error>([this] { root->render_one_frame(); }));
    EXPECT_EQ("initialise without a render system: after destroy, delete this root and construct a new one",
              error_text<kavo::root_error>([this] { root->initialise("again"); }));
    // Options still work after destroy: 60 reads back as 62.
    root->set_config_options("Fps", "60");
    EXPECT_EQ(62, root->fps());
    // A further destroy on an already destroyed root raises nothing.
    root->destroy();
}

INSTANTIATE_TEST_SUITE_P(WaysIn, Root_Destroy, ::testing::ValuesIn(destroy_cases),
                         [](const ::testing::TestParamInfo<Destroy_Case>& info) { return info.param.name; });

// A listener throws after an earlier one destroyed the root: the error passes on, and the frame it
// leaves deletes the modules all the same.
TEST_F(Root_Test, DestroyInAFrameThatThrowsStillDeletesTheModules)
{
    open_window();
    listener.on_started = [this] {
        // The first listener destroys the root; the thrower registered after it then throws in the
        // same started stage.
        root->destroy();
        return true;
    };
    Recording_Listener thrower;
    thrower.on_started = []() -> bool { throw std::runtime_error("host"); };
    root->add_frame_listener(&thrower);
    pt::set_auto_step(1);
    // The host's exception passes out of render_one_frame, and the modules are still deleted.
    EXPECT_THROW(root->render_one_frame(), std::runtime_error);
    render = nullptr;
    expect_modules_gone(*root);
}
