/*
 * Exercises the director's scene stack: requests made with push_scene, pop_scene and replace_scene
 * take effect only at the next draw_scene. The tests check enter and exit counts, the updates each
 * scene receives and the error text of refused requests. Later fixtures run the director inside
 * the root's frame loop, where the render stage draws the running scene. They also stack four heap
 * scenes that a one-shot deed deletes from a button, a hook, a frame listener, an action or an
 * entity's draw, then pop the stack to see what the director still holds. The last test starts and
 * stops the frame loop twice, as two hosts would.
 */
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <kavo/kavoactioncomposites.h>
#include <kavo/kavoactioninstants.h>
#include <kavo/kavoactionintervals.h>
#include <kavo/kavobutton.h>
#include <kavo/kavodirector.h>
#include <kavo/kavoerror.h>
#include <kavo/kavolabel.h>

#include "scene/scene_fixture.h"
#include "support/root_fixture.h"
#include "support/error_text.h"

namespace kavo_test {
namespace {

using kavo::Director;

// The tests compare its result with a scene_error's message and treat an empty result as a request
// that went through, which is how held() finds the bottom of the stack.
constexpr auto error_of = &kavo_test::error_text<kavo::scene_error>;

class Director_Test : public ::testing::Test {
protected:
    // A director of its own, not the root's singleton, so these tests need no window.
    Director director;
    Recording_Scene a{"a"}, b{"b"}, c{"c"};
};

TEST_F(Director_Test, push_push_pop_replace_enters_and_exits_each_scene_once)
{
    director.push_scene(&a);
    // A push takes effect only at the next draw_scene, which also updates the new scene with the
    // dt passed, here 0.25.
    EXPECT_EQ(nullptr, director.get_run_scene());
    director.draw_scene(0.25f);
    EXPECT_EQ(&a, director.get_run_scene());
    EXPECT_EQ(1, a.enters);
    EXPECT_TRUE(a.is_in_director());
    EXPECT_EQ(std::vector<float>{0.25f}, a.updates);

    director.push_scene(&b);
    director.draw_scene(0.1f);
    EXPECT_EQ(&b, director.get_run_scene());
    EXPECT_EQ(1, b.enters);
    // Pushing b leaves a on the stack without exiting it, and a receives no update while b runs.
    EXPECT_EQ(0, a.exits);
    EXPECT_EQ(1u, a.updates.size());

    director.pop_scene();
    director.draw_scene(0.1f);
    EXPECT_EQ(&a, director.get_run_scene());
    // Popping brings a back without a second enter.
    EXPECT_EQ(1, a.enters);
    EXPECT_EQ(1, b.exits);
    EXPECT_FALSE(b.is_in_director());
    // With only a left there is nothing beneath it, so the pop is refused.
    EXPECT_EQ("no scene in stack", error_of([&] { director.pop_scene(); }));

    director.replace_scene(&c);
    director.draw_scene(0.1f);
    EXPECT_EQ(&c, director.get_run_scene());
    EXPECT_EQ(1, c.enters);
    EXPECT_EQ(1, a.exits);
    // Replacing exits a and drops it. c runs without being reported as held, and the stack below
    // it is still empty.
    EXPECT_FALSE(a.is_in_director());
    EXPECT_FALSE(c.is_in_director());
    EXPECT_EQ("no scene in stack", error_of([&] { director.pop_scene(); }));
}

TEST_F(Director_Test, refused_requests_change_nothing)
{
    // Replace needs a running scene; a push still waiting for draw_scene does not count.
    EXPECT_EQ(" no running_scene_", error_of([&] { director.replace_scene(&a); }));
    director.push_scene(&a);
    EXPECT_EQ(" no running_scene_", error_of([&] { director.replace_scene(&b); }));
    EXPECT_EQ("no scene in stack", error_of([&] { director.pop_scene(); }));
    EXPECT_NE("", error_of([&] { director.push_scene(nullptr); }));
    // The refused calls left the pending push of a in place.
    EXPECT_EQ(&a, director.get_next_scene());
    director.draw_scene(0);
    // Replacing with null is refused; a keeps running, entered once and never exited.
    EXPECT_NE("", error_of([&] { director.replace_scene(nullptr); }));
    director.draw_scene(0);
    EXPECT_EQ(&a, director.get_run_scene());
    EXPECT_EQ(1, a.enters);
    EXPECT_EQ(0, a.exits);
}

TEST_F(Director_Test, an_overwritten_push_never_enters_and_is_no_longer_held)
{
    director.push_scene(&a);
    director.draw_scene(0);
    // Two pushes before one draw: the later one wins, and b is dropped, neither entered nor held.
    director.push_scene(&b);
    director.push_scene(&c);
    EXPECT_FALSE(b.is_in_director());
    director.draw_scene(0);
    EXPECT_EQ(&c, director.get_run_scene());
    EXPECT_EQ(0, b.enters);
    director.pop_scene();
    director.draw_scene(0);
    EXPECT_EQ(&a, director.get_run_scene());
    EXPECT_EQ("no scene in stack", error_of([&] { director.pop_scene(); }));
}

TEST_F(Director_Test, an_overwritten_pop_puts_its_scene_back_on_the_stack)
{
    director.push_scene(&a);
    director.draw_scene(0);
    director.push_scene(&b);
    director.draw_scene(0);
    director.pop_scene();
    // A push made while a pop is pending cancels the pop, so b is never exited and stays below c.
    director.push_scene(&c);
    director.draw_scene(0);
    EXPECT_EQ(&c, director.get_run_scene());
    EXPECT_EQ(0, b.exits);
    // The stack now holds a, then b on top of it.
    director.pop_scene();
    director.draw_scene(0);
    EXPECT_EQ(&b, director.get_run_scene());
    EXPECT_EQ(1, c.exits);
    director.pop_scene();
    director.draw_scene(0);
    EXPECT_EQ(&a, director.get_run_scene());
    // Coming back to a by popping does not enter it again.
    EXPECT_EQ(1, a.enters);
}

TEST_F(Director_Test, while_paused_nothing_switches_updates_or_advances)
{
    director.push_scene(&a);
    director.draw_scene(0);
    kavo::Label* label = a.create_label("l", kavo::Size(1, 1));
    label->run_action(new kavo::Action_Move_By(1, kavo::Point(10, 0)));
    // While paused, draw_scene neither switches scenes nor updates the running one, so its actions
    // stand still.
    director.pause();
    director.push_scene(&b);
    director.draw_scene(0.5f);
    EXPECT_EQ(&a, director.get_run_scene());
    // Move_By covers 10 in 1 second, so without the pause the label would be at 5 after 0.5 s.
    EXPECT_EQ(0, label->position().x);
    EXPECT_EQ(0, b.enters);
    director.resume();
    director.draw_scene(0.5f);
    EXPECT_EQ(&b, director.get_run_scene());
    EXPECT_EQ(1, b.enters);
    // After resume b runs, so a and its label are no longer updated and the label stays at 0.
    EXPECT_EQ(0, label->position().x);
}

// The render stage draws the running scene after clearing and before its listeners and the cursor,
// with the seconds since the previous render stage.
class Root_Director : public Root_Fixture {};

TEST_F(Root_Director, the_render_stage_draws_the_running_scene_between_the_clear_and_the_listeners)
{
    // Writes its draw into the render system's call list so its place among the frame's calls can
    // be checked, and keeps each dt it is updated with.
    struct Marking_Scene : kavo::Scene {
        Marking_Scene(Test_Render_System* render) : Scene("marking"), render(render) {}
        void draw() override { render->calls.push_back("scene"); }
        void update(float dt) override { seconds.push_back(dt); }
        Test_Render_System* render;
        std::vector<float> seconds;
    } scene(render);
    struct Listener : kavo::Frame_Listener {
        explicit Listener(Test_Render_System* render) : render(render) {}
        bool frame_started(const kavo::Frame_Event&) override { return true; }
        bool frame_render_targets(const kavo::Frame_Event&) override
        {
            render->calls.push_back("listener");
            return true;
        }
        bool frame_ended(const kavo::Frame_Event&) override { return true; }
        Test_Render_System* render;
    } listener(render);

    open_window();
    ASSERT_NE(nullptr, Director::singleton());
    Director::singleton()->push_scene(&scene);
    root->add_frame_listener(&listener);
    root->render_one_frame();
    // The first frame updates the scene with 0 seconds; 40 ms later the second frame gets 0.04.
    kavo_platform::test::advance_ms(40);
    // Only the second frame's calls are compared.
    render->calls.clear();
    root->render_one_frame();
    EXPECT_EQ((std::vector<std::string>{"begin_scene", "clear 0", "scene", "listener", "end_scene"}), render->calls);
    EXPECT_EQ((std::vector<float>{0.0f, 0.04f}), scene.seconds);
    // Destroying the root clears the director singleton.
    root->destroy();
    EXPECT_EQ(nullptr, Director::singleton());
}

// Runs a deed once, when first called back: as a button's slot, an action's function, a frame
// listener at the start of the next frame, or an entity's draw.
class Deed : public tovu::function_base1<bool, kavo::Button*>,
             public tovu::function_base2<bool, kavo::Entity*, unsigned int>,
             public kavo::Frame_Listener,
             public kavo::Entity {
public:
    // Built as an entity of type "Deed_Entity" with no creator scene.
    explicit Deed(std::function<void()> then) : Entity("deed", "Deed_Entity", nullptr), then(std::move(then)) {}

    bool operator()(kavo::Button*) override { return run(); }
    bool operator()(kavo::Entity*, unsigned int) override { return run(); }
    bool frame_started(const kavo::Frame_Event&) override { return run(); }
    // Only frame_started acts; the other listener hooks return true so the loop keeps going.
    bool frame_render_targets(const kavo::Frame_Event&) override { return true; }
    bool frame_ended(const kavo::Frame_Event&) override { return true; }
    void draw() override { run(); }

    bool run()
    {
        // std::exchange empties then before the function runs, so a re-entrant call, or any later
        // hook, finds it empty and does nothing. The deed runs once even when its function deletes
        // the scenes that are calling it.
        if (then)
            std::exchange(then, nullptr)();
        return true;
    }

private:
    std::function<void()> then;
};

// Hands each of its input hooks, its enter and its exit to a deed.
class Keyed_Scene : public Recording_Scene {
public:
    using Recording_Scene::Recording_Scene;
    void enter() override
    {
        // The base records the enter before the deed runs, so the count is kept even if the deed
        // deletes this scene.
        Recording_Scene::enter();
        act();
    }
    void exit() override
    {
        Recording_Scene::exit();
        act();
    }
    // The input hooks skip the base class, so they record nothing; each one only offers the deed.
    void on_key_char(char) override { act(); }
    void on_key_down(kavo::Key_Code) override { act(); }
    void on_key_up(kavo::Key_Code) override { act(); }
    void on_mouse_move(const kavo::Point&) override { act(); }
    void on_mouse_down(const kavo::Point&, kavo::Mouse_ButtonID) override { act(); }
    void on_mouse_up(const kavo::Point&, kavo::Mouse_ButtonID) override { act(); }

    // Null until a from_hook case sets it on all four scenes.
    Deed* deed = nullptr;

private:
    void act()
    {
        if (deed)
            deed->run();
    }
};

// Four scenes on the heap, each with a button over (0, 0) to (10, 10) and a label on a layer below
// its root layer: a and b stacked, c running, d waiting. A deed may delete any of them.
struct Stage {
    Stage()
    {
        a = make("a");
        b = make("b");
        c = make("c");
        d = make("d");
    }
    ~Stage()
    {
        // destroy leaves deleted members null, and deleting a null pointer does nothing, so each
        // scene is deleted at most once.
        for (Keyed_Scene* scene : {a, b, c, d})
            delete scene;
    }

    static Keyed_Scene* make(const std::string& name)
    {
        // Built on the heap so a deed can delete it in the middle of a frame.
        Keyed_Scene* scene = new Keyed_Scene(name);
        kavo::Layer* layer = scene->create_default_layer("layer");
        scene->get_root_layer()->add_child(layer);
        layer->attach_entity(scene->create_label("label", kavo::Size(1, 1)));
        // The button is added to the root layer at its default position; the tests press it at (5,
        // 5).
        scene->get_root_layer()->add_child(scene->create_button("press", kavo::Size(10, 10)));
        return scene;
    }

    static void destroy(Keyed_Scene*& scene)
    {
        delete scene;
        // Nulling the member keeps the destructor from deleting the scene a second time.
        scene = nullptr;
    }

    // The singleton is read when the stage is built, which SetUp does after the window opens.
    Director* director = Director::singleton();
    Keyed_Scene *a, *b, *c, *d;
};

// Where the deed is called from; each value picks one branch of the test's switch.
enum Called_From { from_host, from_button, from_hook, from_listener, from_action, from_start, from_draw };

struct Lifetime_Case {
    const char* name;
    Called_From from;
    std::function<void(Stage&)> deed;
    // The scene running after the deed and a frame ("-" for none), then each one that a pop brings back.
    const char* held;
    // For from_hook: what the host does before the frame; the first scene hook it reaches does the deed.
    void (*prompt)(Stage&) = nullptr;
};

class Director_Lifetime : public Root_Fixture, public ::testing::WithParamInterface<Lifetime_Case> {
protected:
    void SetUp() override
    {
        Root_Fixture::SetUp();
        open_window();
        stage.reset(new Stage);
        // Each push is followed by a frame, so a and b end up stacked below c, which runs; d is
        // never pushed.
        for (kavo::Scene* scene : {stage->a, stage->b, stage->c}) {
            stage->director->push_scene(scene);
            frame();
        }
    }
    void TearDown() override
    {
        // The deed comes off the root's listeners before the stage's scenes are deleted and before
        // the root fixture tears down.
        root->remove_frame_listener(&deed);
        stage.reset();
        Root_Fixture::TearDown();
    }

    void frame()
    {
        kavo_platform::test::advance_ms(10);
        root->render_one_frame();
    }

    std::string held()
    {
        const auto name = [](kavo::Scene* scene) { return scene ? scene->get_name() : std::string("-"); };
        std::string names = name(stage->director->get_run_scene());
        // Pops until the director refuses, taking a frame after each pop so it takes effect, and
        // adds the running scene's name each time, with "-" for no running scene.
        while (error_of([this] { stage->director->pop_scene(); }).empty()) {
            frame();
            names += " " + name(stage->director->get_run_scene());
        }
        return names;
    }

    std::unique_ptr<Stage> stage;
    // Whichever way it is triggered, the deed runs the case's function on the live stage.
    Deed deed{[this] { GetParam().deed(*stage); }};
};

// The director lets go of a scene when it is destroyed, wherever it held it, and a scene destroyed
// inside its own update, draw or input touches nothing of itself on the way out.
TEST_P(Director_Lifetime, a_destroyed_scene_is_held_nowhere_and_the_rest_switch_as_asked)
{
    // Kept locally because a deed may null stage->c.
    Keyed_Scene* c = stage->c;
    switch (GetParam().from) {
    case from_host:
        GetParam().deed(*stage);
        break;
    case from_button:
        static_cast<kavo::Button*>(c->get_layer("press"))->set_slot(&deed);
        // (5, 5) is inside c's 10 x 10 button.
        c->handle_mouse_down(5, 5, kavo::mouse_left);
        break;
    case from_hook:
        for (Keyed_Scene* scene : {stage->a, stage->b, c, stage->d})
            scene->deed = &deed;
        // prompt reaches the first hook; Deed runs only once, so later hooks do nothing.
        GetParam().prompt(*stage);
        break;
    case from_listener:
        // The deed runs at the start of the next frame.
        root->add_frame_listener(&deed);
        break;
    case from_action:
        // A sequence within a sequence: the outer one still runs code of its own after the inner returns.
        c->get_entity("label")->run_action(new kavo::Action_Sequence(
            new kavo::Action_Sequence(new kavo::Action_Func(&deed, 0), new kavo::Action_Delay(1), nullptr),
            new kavo::Action_Move_By(1, kavo::Point(10, 0)), nullptr));
        break;
    case from_start:
        // Of zero length, it runs whole as it starts, inside run_action.
        c->get_entity("label")->run_action(
            new kavo::Action_Sequence(new kavo::Action_Func(&deed, 0), new kavo::Action_Hide(), nullptr));
        break;
    case from_draw:
        // During the next frame, c's draw reaches the deed through c's layer.
        c->get_layer("layer")->attach_entity(&deed);
        break;
    }
    // The first frame carries out the requested switch; the scene running afterwards, if any, must
    // have been entered exactly once.
    frame();
    if (auto* running = static_cast<Recording_Scene*>(stage->director->get_run_scene())) {
        EXPECT_EQ(1, running->enters);
    }
    // A second frame before walking the stack.
    frame();
    EXPECT_EQ(GetParam().held, held());
}

// The running scene c: popped or replaced, then deleted; or deleted alone.
void pop_then_delete(Stage& s)
{
    // c is asked to leave the stack and then freed, before the frame that would carry out the pop.
    s.director->pop_scene();
    Stage::destroy(s.c);
}

void replace_then_delete(Stage& s)
{
    // d is set to replace c, and c is freed before the frame that would make the switch.
    s.director->replace_scene(s.d);
    Stage::destroy(s.c);
}

void delete_running(Stage& s) { Stage::destroy(s.c); }

void replace_by_d(Stage& s) { s.director->replace_scene(s.d); }
void pop(Stage& s) { s.director->pop_scene(); }

// held reads as a trace. In pop_then_delete_from_a_button, c is popped and deleted, the frame runs
// b, and one more pop brings a, giving "b a". A leading "-" means no scene runs after the deed,
// while the scenes below still come back by popping, as in "- c b a" when a pushed d deletes
// itself on enter.
INSTANTIATE_TEST_SUITE_P(
    Deeds, Director_Lifetime,
    ::testing::Values(
        Lifetime_Case{"pop_then_delete_from_a_button", from_button, pop_then_delete, "b a"},
        Lifetime_Case{"replace_then_delete_from_a_button", from_button, replace_then_delete, "d b a"},
        Lifetime_Case{"pop_then_delete_from_a_listener", from_listener, pop_then_delete, "b a"},
        Lifetime_Case{"replace_then_delete_from_a_listener", from_listener, replace_then_delete, "d b a"},
        Lifetime_Case{"delete_a_stacked_scene_then_pop", from_host,
                      [](Stage& s) {
                          // b is deleted while it sits under c; popping c then brings back a, so
                          // the whole walk is "a".
                          Stage::destroy(s.b);
                          s.director->pop_scene();
                      },
                      "a"},
        Lifetime_Case{"delete_a_pending_push", from_host,
                      [](Stage& s) {
                          // d is pushed but deleted before the frame that would run it, so c keeps
                          // running: "c b a".
                          s.director->push_scene(s.d);
                          Stage::destroy(s.d);
                      },
                      "c b a"},
        Lifetime_Case{"deleted_by_its_own_button", from_button, delete_running, "- b a"},
        Lifetime_Case{"deleted_by_its_own_key_char_handler", from_hook, delete_running, "- b a",
                      [](Stage& s) { s.c->handle_key_char('x'); }},
        Lifetime_Case{"deleted_by_its_own_key_down_handler", from_hook, delete_running, "- b a",
                      [](Stage& s) { s.c->handle_key_down(kavo::key_space); }},
        Lifetime_Case{"deleted_by_its_own_key_up_handler", from_hook, delete_running, "- b a",
                      [](Stage& s) { s.c->handle_key_up(kavo::key_space); }},
        Lifetime_Case{"deleted_by_its_own_mouse_move_handler", from_hook, delete_running, "- b a",
                      [](Stage& s) { s.c->handle_mouse_move(5, 5); }},
        Lifetime_Case{"deleted_by_its_own_mouse_down_handler", from_hook, delete_running, "- b a",
                      [](Stage& s) { s.c->handle_mouse_down(5, 5, kavo::mouse_left); }},
        Lifetime_Case{"deleted_by_its_own_mouse_up_handler", from_hook, delete_running, "- b a",
                      [](Stage& s) { s.c->handle_mouse_up(5, 5, kavo::mouse_left); }},
        Lifetime_Case{"deleted_in_its_own_exit_when_replaced", from_hook, delete_running, "d b a", replace_by_d},
        Lifetime_Case{"deleted_in_its_own_exit_when_popped", from_hook, delete_running, "b a", pop},
        Lifetime_Case{"its_exit_deletes_its_replacement", from_hook, [](Stage& s) { Stage::destroy(s.d); }, "- b a",
                      replace_by_d},
        Lifetime_Case{"its_exit_deletes_the_scene_popped_back", from_hook, [](Stage& s) { Stage::destroy(s.b); },
                      "- a", pop},
        Lifetime_Case{"a_pushed_scene_deleted_in_its_own_enter", from_hook, [](Stage& s) { Stage::destroy(s.d); },
                      "- c b a", [](Stage& s) { s.director->push_scene(s.d); }},
        Lifetime_Case{"a_replacing_scene_deleted_in_its_own_enter", from_hook,
                      [](Stage& s) { Stage::destroy(s.d); }, "- b a", replace_by_d},
        Lifetime_Case{"deleted_by_its_own_action_func", from_action, delete_running, "- b a"},
        Lifetime_Case{"deleted_by_an_action_it_starts", from_start, delete_running, "- b a"},
        Lifetime_Case{"deleted_by_its_own_entity_draw", from_draw, delete_running, "- b a"}),
    [](const ::testing::TestParamInfo<Lifetime_Case>& info) { return std::string(info.param.name); });

// The smallest host's scene on the stack, a label moved by an action, run by the frame loop until
// the fourth frame's start ends it; the host asks for its scene with a push or a replace.
std::string run_host(kavo::Root* root, bool replace)
{
    // frame_started returns false on its fourth call, which ends start_rendering; frame_ended
    // moves the manual clock 10 ms, so each frame sees time pass.
    struct Three_Frames : kavo::Frame_Listener {
        int frames = 0;
        bool frame_started(const kavo::Frame_Event&) override { return ++frames <= 3; }
        bool frame_render_targets(const kavo::Frame_Event&) override { return true; }
        bool frame_ended(const kavo::Frame_Event&) override
        {
            kavo_platform::test::advance_ms(10);
            return true;
        }
    } timer;
    // The scene lives on this function's stack and is destroyed when run_host returns.
    Recording_Scene scene("main");
    kavo::Layer* layer = scene.create_default_layer("main");
    scene.get_root_layer()->add_child(layer);
    kavo::Label* label = scene.create_label("hello", kavo::Size(800, 20));
    label->run_action(new kavo::Action_Move_By(1, kavo::Point(100, 0)));
    layer->attach_entity(label);
    // The request's error text, empty when the request went through.
    const std::string refused = error_of([&] {
        if (replace)
            Director::singleton()->replace_scene(&scene);
        else
            Director::singleton()->push_scene(&scene);
    });
    root->add_frame_listener(&timer);
    root->start_rendering();
    root->remove_frame_listener(&timer);
    // Checked only when the request was accepted: one enter, no exit, as many updates as the
    // listener counted, and the label moved right.
    if (refused.empty()) {
        EXPECT_EQ(1, scene.enters);
        EXPECT_EQ(0, scene.exits);
        EXPECT_EQ(size_t(timer.frames), scene.updates.size());
        EXPECT_LT(0, label->position().x);
    }
    return refused;
}

class Host_Twice : public Root_Fixture, public ::testing::WithParamInterface<bool> {};

// The first scene is gone when the second host asks for its own: the director holds none, so a push
// runs the second scene alone and a replace is refused.
TEST_P(Host_Twice, the_second_host_finds_no_scene_of_the_first)
{
    open_window();
    EXPECT_EQ("", run_host(root, false));
    // The first host pushes. The second host's push is expected to run, and its replace to be
    // refused, because nothing is running by then.
    EXPECT_EQ(GetParam() ? " no running_scene_" : "", run_host(root, GetParam()));
    EXPECT_EQ(nullptr, Director::singleton()->get_run_scene());
    EXPECT_EQ(nullptr, Director::singleton()->get_next_scene());
    EXPECT_EQ("no scene in stack", error_of([] { Director::singleton()->pop_scene(); }));
    // One more frame with nothing to draw must still go through.
    kavo_platform::test::advance_ms(10);
    root->render_one_frame();
}

INSTANTIATE_TEST_SUITE_P(Requests, Host_Twice, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "replace" : "push");
                         });

}
}
