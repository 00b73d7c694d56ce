/*
 * Base font that keeps vertical metrics and a load state. In this class text width is 0 and
 * drawing does nothing, so both come from subclasses.
 */
#include <kavo/kavofont.h>

namespace kavo {

Font::Font() : descent_(0), ascent_(0), width_(0), height_(0), line_gap_(0) {}

Font::~Font() { unload(); }

void Font::prepare() {}

void Font::unprepare() {}

void Font::load()
{
    if (!is_loaded())
        load_state_ = loaded;
}

void Font::unload() { load_state_ = unloaded; }

int Font::get_descent() const { return descent_; }

int Font::get_ascent() const { return ascent_; }

// Measured from the top: a height of 16 with a descent of 4 gives a baseline at 12.
int Font::get_baseline() const { return height_ - descent_; }

int Font::get_height() const { return height_; }

int Font::get_line_gap() const { return line_gap_; }

int Font::get_line_spacing() const { return height_ + line_gap_; }

int Font::get_char_width(char c) const
{
    // A one-character C string; for '\0' this is empty text.
    const char text[2] = {c, '\0'};
    return get_text_width(text);
}

int Font::get_text_width(const char*) const { return 0; }

void Font::draw_text(const Point&, const char*, int, const Color_Rect&) {}

void Font::draw_text(int, int, const char*, int, const Color_Rect&) {}

}
