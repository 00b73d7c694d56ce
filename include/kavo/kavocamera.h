#ifndef KAVO_CAMERA_H
#define KAVO_CAMERA_H

#include <d3dx9.h>

#include <kavo/kavoentity.h>

namespace kavo {

// Holds the fixed 2D view for the window size it was made with and hands it to the render system
// at its first update. The entity's own position, rotation and scale do not move the view.
class KAVO_API Camera : public Entity {
public:
    // Needs the root object's render window.
    Camera(const std::string& name, Scene* scene);
    ~Camera() override;

    void update(float seconds) override;
    void draw() override;

    Point switch_viewport_to_world(float x, float y) const { return Point(x, y); }

private:
    bool view_dirty_;
    D3DXMATRIX view_;
};

}

#endif
