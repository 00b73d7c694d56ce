/*
 * A clickable layer that tracks hover and press from mouse events inside its rectangle, built from
 * its absolute position and size, and draws the image for its current state. The on_mouse handlers
 * test whether the point is inside. The mouse_* methods change the state and, on an enabled press,
 * call the slot.
 */
#include <kavo/kavobutton.h>

#include <kavo/kavoimage.h>

namespace kavo {

Button::Button(const std::string& name, Scene* creator) : Button(name, "Button_Layer", creator) {}

Button::Button(const std::string& name, const std::string& type, Scene* creator)
    : Layer(name, type, creator),
      images_{nullptr, nullptr, nullptr, nullptr, nullptr},
      disabled_(false),
      hover_(false),
      pressed_(false),
      size_(0, 0),
      slot_(nullptr)
{
}

Button::~Button() {}

Button::Image_Slot Button::state_image() const
{
    // Disabled wins over pressed, and pressed wins over hover. The result is a pointer to member
    // that draw applies to the image set.
    if (disabled_)
        return &Images::disabled;
    if (pressed_)
        return &Images::pressed;
    if (hover_)
        return &Images::hover;
    return &Images::normal;
}

void Button::draw_image(const Image* image) { image->draw(get_absolute_position()); }

void Button::draw()
{
    if (drawable())
        draw_image(images_.*state_image());
}

bool Button::inside(const Point& point) { return Rect(get_absolute_position(), size_).pt_in_rect(point); }

void Button::on_mouse_move(const Point& point)
{
    const bool now_inside = inside(point);
    // Enter and leave fire only when the point crosses the edge, not on every move.
    if (now_inside == hover_)
        return;
    if (now_inside)
        mouse_enter();
    else
        mouse_leave();
}

void Button::on_mouse_down(const Point& point, Mouse_ButtonID button)
{
    if (inside(point))
        mouse_down(point, button);
}

void Button::on_mouse_up(const Point& point, Mouse_ButtonID button)
{
    if (inside(point))
        mouse_up(point, button);
}

void Button::set_slot(Slot* slot) { slot_ = slot; }

void Button::set_image(Image* normal, Image* hover, Image* pressed, Image* fourth, Image* disabled)
{
    images_ = Images{normal, hover, pressed, fourth, disabled};
}

bool Button::disable() const { return disabled_; }
void Button::set_disable(bool disable) { disabled_ = disable; }
Size Button::size() const { return size_; }
void Button::set_size(const Size& size) { size_ = size; }
void Button::mouse_enter() { hover_ = true; }

void Button::mouse_leave()
{
    hover_ = false;
    // A press dragged out of the button is dropped here, because a release outside never reaches
    // mouse_up.
    pressed_ = false;
}

// The callback comes last: it may destroy this button.
void Button::mouse_down(const Point&, Mouse_ButtonID)
{
    if (!enabled())
        return;
    pressed_ = true;
    if (slot_)
        (*slot_)(this);
}

void Button::mouse_up(const Point&, Mouse_ButtonID)
{
    if (enabled())
        pressed_ = false;
}

}
