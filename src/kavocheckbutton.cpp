/*
 * A button that flips its checked state on each enabled press and, while checked, draws from a
 * second image set, choosing the slot by the same state rules.
 */
#include <kavo/kavocheckbutton.h>

namespace kavo {

CheckButton::CheckButton(const std::string& name, Scene* creator)
    : Button(name, "CheckButton_Layer", creator), checked_(false), checked_images_{nullptr, nullptr, nullptr, nullptr, nullptr}
{
}

CheckButton::~CheckButton() {}

void CheckButton::draw()
{
    if (!drawable())
        return;
    const Image* image = (checked_ ? checked_images_ : images_).*state_image();
    // A slot left unset draws nothing.
    if (image)
        draw_image(image);
}

void CheckButton::mouse_down(const Point&, Mouse_ButtonID)
{
    if (!enabled())
        return;
    press();
    checked_ = !checked_;
}

bool CheckButton::get_checked() const { return checked_; }
void CheckButton::set_checked(bool checked) { checked_ = checked; }

void CheckButton::set_checked_image(Image* normal, Image* hover, Image* pressed, Image* fourth, Image* disabled)
{
    checked_images_ = Images{normal, hover, pressed, fourth, disabled};
}

}
