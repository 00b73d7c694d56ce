#include <functional>
#include <string>
#include <vector>

#include <kavo/kavoactionintervals.h>
#include <kavo/kavodirector.h>
#include <kavo/kavoerror.h>
#include <kavo/kavolabel.h>

#include "scene/scene_fixture.h"
#include "support/root_fixture.h"
#include "support/error_text.h"

namespace kavo_test {
namespace {

using kavo::Director;

constexpr auto error_of = &kavo_test::error_text<kavo::scene_error>;

class Director_Test : public ::testing::Test {
protected:
    Director director;
    Recording_Scene a{"a"}, b{"b"}, c{"c"};
};

TEST_F(Director_Test, push_push_pop_replace_enters_and_exits_each_scene_once)
{
    director.push_scene(&a);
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
    EXPECT_EQ(0, a.exits);
    EXPECT_EQ(1u, a.updates.size());

    director.pop_scene();
    director.draw_scene(0.1f);
    EXPECT_EQ(&a, director.get_run_scene());
    EXPECT_EQ(1, a.enters);
    EXPECT_EQ(1, b.exits);
    EXPECT_FALSE(b.is_in_director());
    EXPECT_EQ("no scene in stack", error_of([&] { director.pop_scene(); }));

    director.replace_scene(&c);
    director.draw_scene(0.1f);
    EXPECT_EQ(&c, director.get_run_scene());
    EXPECT_EQ(1, c.enters);
    EXPECT_EQ(1, a.exits);
    EXPECT_FALSE(a.is_in_director());
    EXPECT_FALSE(c.is_in_director());
    EXPECT_EQ("no scene in stack", error_of([&] { director.pop_scene(); }));
}

TEST_F(Director_Test, refused_requests_change_nothing)
{
    EXPECT_EQ(" no running_scene_", error_of([&] { director.replace_scene(&a); }));
    director.push_scene(&a);
    EXPECT_EQ(" no running_scene_", error_of([&] { director.replace_scene(&b); }));
    EXPECT_EQ("no scene in stack", error_of([&] { director.pop_scene(); }));
    EXPECT_NE("", error_of([&] { director.push_scene(nullptr); }));
    EXPECT_EQ(&a, director.get_next_scene());
    director.draw_scene(0);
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
    EXPECT_EQ(1, a.enters);
}

TEST_F(Director_Test, while_paused_nothing_switches_updates_or_advances)
{
    director.push_scene(&a);
    director.draw_scene(0);
    kavo::Label* label = a.create_label("l", kavo::Size(1, 1));
    label->run_action(new kavo::Action_Move_By(1, kavo::Point(10, 0)));
    director.pause();
    director.push_scene(&b);
    director.draw_scene(0.5f);
    EXPECT_EQ(&a, director.get_run_scene());
    EXPECT_EQ(0, label->position().x);
    EXPECT_EQ(0, b.enters);
    director.resume();
    director.draw_scene(0.5f);
    EXPECT_EQ(&b, director.get_run_scene());
    EXPECT_EQ(1, b.enters);
    EXPECT_EQ(0, label->position().x);
}

// The render stage draws the running scene after clearing and before its listeners and the cursor,
// with the seconds since the previous render stage.
class Root_Director : public Root_Fixture {};

TEST_F(Root_Director, the_render_stage_draws_the_running_scene_between_the_clear_and_the_listeners)
{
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
    kavo_platform::test::advance_ms(40);
    render->calls.clear();
    root->render_one_frame();
    EXPECT_EQ((std::vector<std::string>{"begin_scene", "clear 0", "scene", "listener", "end_scene"}), render->calls);
    EXPECT_EQ((std::vector<float>{0.0f, 0.04f}), scene.seconds);
    root->destroy();
    EXPECT_EQ(nullptr, Director::singleton());
}

}
}
