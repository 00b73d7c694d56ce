/*
 * Checks the view matrix a camera hands to the render system, and the rules for creating cameras.
 * A render system subclass records every view matrix and replaces the fixture's one before the
 * window opens. The parameterised test compares the recorded matrix byte for byte with a
 * right-handed look-at centred on the window. The plain test covers creation before the window
 * exists, duplicate names and destruction.
 */
#include <cstring>
#include <string>
#include <vector>

#include <d3dx9.h>

#include <kavo/kavocamera.h>
#include <kavo/kavodefaultlayer.h>
#include <kavo/kavoerror.h>
#include <kavo/kavorenderwindow.h>

#include "support/root_fixture.h"

namespace kavo_test {
namespace {

// Keeps every view matrix it is given.
class View_Render_System : public Test_Render_System {
public:
    void set_view_matrix(const D3DXMATRIX* matrix) override { views.push_back(*matrix); }

    std::vector<D3DXMATRIX> views;
};

class Camera_Test : public Root_Fixture {
protected:
    void SetUp() override
    {
        Root_Fixture::SetUp();
        // The fixture's render system is deleted and the root is given the recording one, so
        // render and views point at the same object.
        delete render;
        render = views = new View_Render_System;
        root->set_render_system(render);
    }

    View_Render_System* views = nullptr;
};

struct View_Case {
    int width;
    int height;
    float d;
};

class Camera_View : public Camera_Test, public ::testing::WithParamInterface<View_Case> {};

TEST_P(Camera_View, a_camera_hands_over_the_window_centred_view_once)
{
    const View_Case c = GetParam();
    // The size is set before open_window, so the window, and the centre the camera uses, take it.
    render->set_config_options("Width", std::to_string(c.width));
    render->set_config_options("Height", std::to_string(c.height));
    open_window();
    kavo::Scene scene("s");
    kavo::Camera* camera = scene.create_camera("camera");
    kavo::Layer* layer = scene.create_default_layer("layer");
    scene.get_root_layer()->add_child(layer);

    scene.update(0.1f);
    EXPECT_TRUE(views->views.empty()) << "only an attached camera is updated";
    layer->attach_entity(camera);
    // Position and rotation change, yet across two updates exactly one matrix is expected, the
    // same centred view.
    camera->set_position(kavo::Point(300, 40));
    camera->set_rotation(1);
    scene.update(0.1f);
    scene.update(0.1f);

    // The eye sits at distance d before the window's centre, looking along +z with y pointing down
    // the screen. memcmp demands bit-exact floats, so d is given at full float precision.
    const float cx = c.width * 0.5f, cy = c.height * 0.5f;
    const D3DXVECTOR3 eye(cx, cy, -c.d), at(cx, cy, 1), up(0, -1, 0);
    D3DXMATRIX expected;
    D3DXMatrixLookAtRH(&expected, &eye, &at, &up);
    ASSERT_EQ(1u, views->views.size());
    EXPECT_EQ(0, std::memcmp(&expected, &views->views[0], sizeof expected));
    // Converting from viewport to world returns the point unchanged here.
    const kavo::Point world = camera->switch_viewport_to_world(12.5f, 40);
    EXPECT_EQ(12.5f, world.x);
    EXPECT_EQ(40, world.y);
    layer->detach_entity(camera);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Camera_View,
                         ::testing::Values(View_Case{800, 600, 1120.6152f}, View_Case{1024, 768, 1434.107421875f}),
                         [](const ::testing::TestParamInfo<View_Case>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST_F(Camera_Test, a_camera_before_the_window_fails_and_files_nothing)
{
    kavo::Scene scene("s");
    // Before the window exists, creation throws and files no camera under the name.
    EXPECT_THROW(scene.create_camera("early"), kavo::scene_error);
    EXPECT_FALSE(scene.has_camera("early"));
    open_window();
    scene.create_camera("late");
    // A second camera under a taken name throws; the lambda turns the exception into its text, or
    // an empty string when nothing is thrown.
    EXPECT_EQ("late camera already exists.", [&] {
        try {
            scene.create_camera("late");
        } catch (const kavo::scene_error& e) {
            return std::string(e.what());
        }
        return std::string();
    }());
    // clear_scene leaves cameras registered; only destroy_camera removes one.
    scene.clear_scene();
    EXPECT_TRUE(scene.has_camera("late"));
    scene.destroy_camera(scene.get_camera("late"));
    EXPECT_FALSE(scene.has_camera("late"));
}

}
}
