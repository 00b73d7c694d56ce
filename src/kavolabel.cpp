/*
 * Draws a label's text with its font at a point derived from an alignment bit set, adding the
 * label's absolute position. It draws nothing for empty text, and nothing when the point or the
 * label's size is not finite.
 */
#include <kavo/kavolabel.h>

#include <cmath>

#include <kavo/kavoerror.h>
#include <kavo/kavofont.h>
#include <kavo/kavofontmanager.h>

#include "kavotruncation.h"

namespace kavo {

namespace {

const int FONT_LEFT = 0;
const int FONT_RIGHT = 1;
const int FONT_CENTRE = 2;

}

Label::Label(const std::string& name, Scene* creator)
    : Entity(name, "Label_Entity", creator), align_(0), font_(nullptr)
{
}

Label::~Label() {}

void Label::draw()
{
    if (text_.empty())
        return;
    // Empty text returns before this check, so a label without a font only throws once it has
    // text.
    if (!font_)
        throw scene_error(get_name() + " Lable font not set.", __LINE__, __FILE__);
    const Size box = size();
    int font_align = FONT_LEFT;
    Point offset;
    // The bits are tested in the order 1, 2, 4, 8, and only the first set one counts: align 5
    // centres horizontally with no vertical offset. Bits 4 and 8 only move the text down and keep
    // the font left-aligned.
    if (align_ & 1) {
        font_align = FONT_CENTRE;
        offset.x = box.width / 2;
    } else if (align_ & 2) {
        font_align = FONT_RIGHT;
        offset.x = box.width;
    } else if (align_ & 4) {
        offset.y = box.height / 2;
    } else if (align_ & 8) {
        offset.y = box.height;
    }
    const Point at = offset + get_absolute_position();
    // This guard runs before truncate_clamped ever sees a NaN or infinite coordinate.
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(box.width) ||
        !std::isfinite(box.height))
        return;
    font_->draw_text(truncate_clamped(at.x), truncate_clamped(at.y), text_.c_str(), font_align, color());
}

Font* Label::get_font() const { return font_; }
// Stores whatever the font manager returns for the name; draw throws later if that is null.
void Label::set_font(const std::string& name) { font_ = Font_Manager::singleton()->get_font(name); }
std::string Label::get_text() const { return text_; }
void Label::set_text(const std::string& text) { text_ = text; }
unsigned int Label::get_align() const { return align_; }

unsigned int Label::set_align(unsigned int align)
{
    const unsigned int previous = align_;
    align_ = align;
    return previous;
}

}
