/*
 * Sprite draws one image of a figure as a textured quad placed by position, anchor (hot), scale,
 * rotation and flip, and plays the figure's animations as actions. set_figure must come before
 * set_displayed_plate, animation_instance and play_animation, which throw a scene_error otherwise.
 * set_displayed_plate resolves the plate to an image through the imageset manager, and draw does
 * nothing until an image is set. play_animation and stop_animation share played_animation_ and
 * animation_tag_: the tag of the running action is what lets a later stop remove it.
 */
#include <kavo/kavosprite.h>

#include <cmath>
#include <memory>
#include <utility>

#include <kavo/kavoactioncomposites.h>
#include <kavo/kavoanimationinstance.h>
#include <kavo/kavoerror.h>
#include <kavo/kavofigure.h>
#include <kavo/kavoimage.h>
#include <kavo/kavoimageset.h>
#include <kavo/kavoimagesetmanager.h>

#include "kavotruncation.h"

namespace kavo {

namespace {

// Throws a scene_error with the given name put into its message when no figure is set.
void require_figure(const Figure* figure, const std::string& name)
{
    if (!figure)
        throw scene_error(name + " sprite should set figure first.", __LINE__, __FILE__);
}

}

Sprite::Sprite(const std::string& name, Scene* creator)
    : Entity(name, "Sprite_Entity", creator), displayed_image_(nullptr), animation_tag_(0), figure_(nullptr)
{
}

Sprite::~Sprite() {}

Rect Sprite::get_boundbox() { return boundbox_; }

void Sprite::draw()
{
    // Invisible sprites and sprites without a displayed image draw nothing.
    if (!visible() || !displayed_image_)
        return;
    const Point absolute = get_absolute_position();

    // Texture coordinates are the image's area divided by its imageset's native size, e.g. area
    // left 32 and right 64 in a 128 wide imageset give u from 0.25 to 0.5.
    const Rect area = displayed_image_->get_area();
    const Size native = displayed_image_->get_imageset()->get_native_size();
    const float u_left = area.left / native.width;
    const float v_top = area.top / native.height;
    const float u_right = area.right / native.width;
    const float v_bottom = area.bottom / native.height;
    // Corners run top-left, top-right, bottom-right, bottom-left, the same order as the screen
    // corners built below.
    Point uv[4] = {Point(u_left, v_top), Point(u_right, v_top), Point(u_right, v_bottom), Point(u_left, v_bottom)};
    const Size mirror = flip();
    // Only an exact 1.0 flips: width swaps the left and right coordinates, height swaps top and
    // bottom.
    if (mirror.width == 1.0f) {
        std::swap(uv[0], uv[1]);
        std::swap(uv[2], uv[3]);
    }
    if (mirror.height == 1.0f) {
        std::swap(uv[0], uv[3]);
        std::swap(uv[1], uv[2]);
    }

    const Size extent = size();
    const Point anchor = hot();
    // The anchor is a fraction of the size, e.g. size 64 by 32 with hot (0.5, 1) puts it at 32,
    // 32.
    const float anchor_x = extent.width * anchor.x;
    const float anchor_y = extent.height * anchor.y;
    // An anchor that is NaN, infinite or past the int range has no place to draw at.
    if (!truncates_to_int(anchor_x) || !truncates_to_int(anchor_y))
        return;
    const int hx = static_cast<int>(anchor_x);
    const int hy = static_cast<int>(anchor_y);
    const Size factor = scale();
    // Negated as floats: -INT_MIN is not an int.
    const float x0 = -float(hx) * factor.width;
    const float y0 = -float(hy) * factor.height;
    const float x1 = (extent.width - float(hx)) * factor.width;
    const float y1 = (extent.height - float(hy)) * factor.height;
    Point corners[4] = {Point(x0, y0), Point(x1, y0), Point(x1, y1), Point(x0, y1)};

    const float angle = rotation();
    // Corners are rotated by the angle in radians about the anchor, then moved to the absolute
    // position; an exact zero skips the trigonometry.
    if (angle == 0) {
        for (Point& corner : corners)
            corner += absolute;
    } else {
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        for (Point& corner : corners)
            corner = Point(corner.x * c - corner.y * s + absolute.x, corner.x * s + corner.y * c + absolute.y);
    }
    displayed_image_->draw(corners, uv, color(), blend());
}

Figure* Sprite::get_figure() const { return figure_; }

// Copies the figure's size to the sprite and sets the bound box from the current position and that
// size; get_boundbox returns this stored rect.
void Sprite::set_figure(Figure* figure)
{
    require_figure(figure, get_name());
    figure_ = figure;
    set_size(figure->get_figure_size());
    boundbox_ = Rect(position(), size());
}

bool Sprite::is_plate_displayed(const std::string& plate) const { return displayed_plate_ == plate; }

const std::string& Sprite::get_displayed_plate() const { return displayed_plate_; }

void Sprite::set_displayed_plate(const std::string& plate)
{
    require_figure(figure_, plate);
    displayed_plate_ = plate;
    displayed_image_ = Imageset_Manager::singleton()->string_to_image(figure_->get_plate(displayed_plate_));
}

// Returns a new instance that the caller must own or hand on, as play_animation does through
// run_action.
Animation_Instance* Sprite::animation_instance(const std::string& name, bool restore)
{
    require_figure(figure_, name);
    return new Animation_Instance(figure_->get_animation(name), restore);
}

bool Sprite::is_animation_played(const std::string& name) const { return played_animation_ == name; }

const std::string& Sprite::get_play_animation() const { return played_animation_; }

void Sprite::play_animation(const std::string& name, bool restore, bool loop)
{
    require_figure(figure_, name);
    // The name may be get_play_animation() itself, which the stop clears.
    const std::string animation = name;
    stop_animation();
    played_animation_ = animation;
    animation_tag_ = 0;
    std::unique_ptr<Action> action(animation_instance(animation, restore));
    if (loop) {
        // The instance is released only after the repeater is built, so a throw from that
        // allocation still deletes it.
        std::unique_ptr<Action> repeater(new Action_Repeat_Forever(action.get()));
        action.release();
        action = std::move(repeater);
    }
    Action* const started = action.release();
    // The manager owns the action from here on, and deletes it if its start throws.
    run_action(started);
    // The tag is read after run_action so stop_animation can later remove exactly this action.
    animation_tag_ = started->get_tag();
}

void Sprite::stop_animation()
{
    // Nothing to stop unless a name and a nonzero tag were both recorded by play_animation.
    if (played_animation_.empty() || !animation_tag_)
        return;
    remove_action(static_cast<int>(animation_tag_));
    played_animation_.clear();
    animation_tag_ = 0;
}

Image* Sprite::get_displayed_image() const { return displayed_image_; }

}
