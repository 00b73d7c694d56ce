/*
 * Keeps the mouse cursor's position inside a constraint area and draws its chosen image there
 * while visible. The image is looked up by imageset and name, and dropped when its imageset is
 * forgotten.
 */
#include <kavo/kavomousecursor.h>

#include <kavo/kavoimage.h>
#include <kavo/kavoimageset.h>
#include <kavo/kavoimagesetmanager.h>
#include <kavo/kavorendersystem.h>
#include <kavo/kavoroot.h>

namespace kavo {

template class Singleton<Mouse_Cursor>;

Mouse_Cursor::Mouse_Cursor() : image_(nullptr), visible_(true)
{
    const Rect area = Root::singleton()->render_system()->get_rect();
    // Starts centred on the render area, then is constrained to it: an 800 by 600 area puts the
    // cursor at 400,300.
    position_ = Point(area.get_width() / 2, area.get_height() / 2);
    set_constraint_area(&area);
}

Mouse_Cursor::~Mouse_Cursor() {}

Mouse_Cursor* Mouse_Cursor::singleton() { return singleton_; }

void Mouse_Cursor::set_image(const std::string& imageset, const std::string& image)
{
    image_ = &Imageset_Manager::singleton()->get_imageset(imageset)->get_image(image);
}

void Mouse_Cursor::forget_imageset(const Imageset* imageset)
{
    // Clears the image only if it came from that imageset.
    if (image_ && image_->get_imageset() == imageset)
        image_ = nullptr;
}

void Mouse_Cursor::set_position(const Point& position)
{
    position_ = position;
    constrain_position();
}

void Mouse_Cursor::offset_position(const Point& offset)
{
    position_ += offset;
    constrain_position();
}

void Mouse_Cursor::set_constraint_area(const Rect* area)
{
    const Rect render_area = Root::singleton()->render_system()->get_rect();
    // A null area means the whole render area.
    constraint_area_ = area ? *area : render_area;
    constrain_position();
}

// Left and top are applied last, so they win in an area narrower than a pixel.
void Mouse_Cursor::constrain_position()
{
    // Right and bottom are exclusive: in the area 0,0,800,600 an x of 800 becomes 799, and an x of
    // -5 becomes 0.
    if (position_.x >= constraint_area_.right)
        position_.x = constraint_area_.right - 1;
    if (position_.y >= constraint_area_.bottom)
        position_.y = constraint_area_.bottom - 1;
    if (position_.y < constraint_area_.top)
        position_.y = constraint_area_.top;
    if (position_.x < constraint_area_.left)
        position_.x = constraint_area_.left;
}

void Mouse_Cursor::draw()
{
    if (visible_ && image_)
        image_->draw(position_);
}

}
