/*
 * Builds a fixed right-handed view for a camera that looks straight at the window's centre, with y
 * growing downward. The matrix is handed to the render system on the first update after the camera
 * is built.
 */
#include <kavo/kavocamera.h>

#include <kavo/kavoerror.h>
#include <kavo/kavorendersystem.h>
#include <kavo/kavorenderwindow.h>
#include <kavo/kavoroot.h>

namespace kavo {

namespace {

// tan 15 degrees as the nearest float: half the vertical field of view of the default projection.
const float TAN_HALF_FOV = 0.2679492f;

Size window_size()
{
    Root* root = Root::singleton();
    if (!root || !root->render_window())
        throw scene_error("camera needs the render window: call initialise first", __LINE__, __FILE__);
    return root->render_window()->size();
}

}

Camera::Camera(const std::string& name, Scene* scene) : Entity(name, "Camera_Entity", scene), view_dirty_(true)
{
    const Size size = window_size();
    const float aspect = size.width / size.height;
    const float cx = size.width * 0.5f;
    const float cy = size.height * 0.5f;
    // Since cx / aspect equals cy, d is cy / tan 15° plus 1, so the window's height just fills the
    // 30° field: 800 by 600 puts the eye about 1120.6 back.
    const float d = static_cast<float>(cx / (static_cast<double>(aspect) * TAN_HALF_FOV) + 1.0);
    const D3DXVECTOR3 eye(cx, cy, -d);
    const D3DXVECTOR3 at(cx, cy, 1.0f);
    const D3DXVECTOR3 up(0.0f, -1.0f, 0.0f);
    D3DXMatrixLookAtRH(&view_, &eye, &at, &up);
}

Camera::~Camera() {}

void Camera::update(float)
{
    if (!view_dirty_)
        return;
    view_dirty_ = false;
    Root::singleton()->render_system()->set_view_matrix(&view_);
}

void Camera::draw() {}

}
