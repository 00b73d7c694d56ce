/*
 * Draws and measures text with one image per character, taken from imagesets by reference.
 * Characters without an image add no width and draw nothing. For right-aligned or centred text,
 * measure_lines first stores a width per line in line_widths_, and line_start uses it to place
 * each line.
 */
#include <kavo/kavoimagefont.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <kavo/kavoerror.h>
#include <kavo/kavoimage.h>
#include <kavo/kavoimagesetmanager.h>

#include "kavotruncation.h"

namespace kavo {

Image_Font::Image_Font(const std::string& name, int width, int height)
{
    name_ = name;
    width_ = width;
    height_ = height;
}

Image_Font::~Image_Font() { undefine_all_letters(); }

const Image* Image_Font::letter_image(char c) const
{
    const auto found = letters_.find(c);
    return found == letters_.end() ? nullptr : found->second;
}

float Image_Font::letter_width(char c) const
{
    const Image* image = letter_image(c);
    return image ? image->get_width() : 0;
}

// Returns the widest line. After a line ends, every following '\n' and '\r' is skipped, so blank
// lines and carriage returns at the start of a line are not counted.
int Image_Font::get_text_width(const char* text) const
{
    float best = 0;
    while (*text) {
        float line = 0;
        for (; *text && *text != '\n'; ++text)
            line += letter_width(*text);
        if (line > best)
            best = line;
        while (*text == '\n' || *text == '\r')
            ++text;
    }
    return truncate_clamped(best);
}

void Image_Font::draw_text(const Point& position, const char* text, int align, const Color_Rect& colors)
{
    // Positions that are not finite are not drawn.
    if (std::isfinite(position.x) && std::isfinite(position.y))
        draw_text(truncate_clamped(position.x), truncate_clamped(position.y), text, align, colors);
}

// Working up from the last line, stores for each line the larger of its own width and the widest
// line below it, which matches get_text_width on the text from that line onward. With letters 10
// wide, "a" then a newline then "bcd" stores 30 for both lines, so when right-aligned both start
// 30 left of x.
void Image_Font::measure_lines(const char* text)
{
    const char* const end = text + std::strlen(text);
    line_widths_.resize(size_t(std::count(text, end, '\n')) + 1);
    // After its first line, get_text_width measures each line from its first character that is not
    // '\r' and passes over lines of nothing else: the widest such line below the current one.
    float widest_below = 0;
    const char* line_end = end;
    for (size_t line = line_widths_.size(); line-- > 0;) {
        const char* begin = line_end;
        while (begin != text && begin[-1] != '\n')
            --begin;
        float whole = 0;
        const char* c = begin;
        for (; c != line_end && *c == '\r'; ++c)
            whole += letter_width(*c);
        float trimmed = 0;
        for (; c != line_end; ++c) {
            const float width = letter_width(*c);
            whole += width;
            trimmed += width;
        }
        line_widths_[line] = truncate_clamped(std::max({0.0f, whole, widest_below}));
        if (trimmed > widest_below)
            widest_below = trimmed;
        if (begin != text)
            line_end = begin - 1;
    }
}

// Align 1 puts the line's right end at x and align 2 centres it; with x at 100 and a width of 30
// the line starts at 70 and 85 respectively. Any other value starts at x.
float Image_Font::line_start(int x, int align, size_t line) const
{
    if (align == 1)
        return float(x) - float(line_widths_[line]);
    if (align == 2)
        return float(x) - float(line_widths_[line]) / 2;
    return float(x);
}

void Image_Font::draw_text(int x, int y, const char* text, int align, const Color_Rect& colors)
{
    // Widths are measured only for aligned text, and each newline moves the next line down by the
    // font height.
    if (align == 1 || align == 2)
        measure_lines(text);
    size_t line = 0;
    float cx = line_start(x, align, line);
    // Wider than int: every line break adds the height, which may be as large as an int.
    double line_y = y;
    for (; *text; ++text) {
        if (*text == '\n') {
            line_y += height_;
            cx = line_start(x, align, ++line);
        } else if (const Image* image = letter_image(*text)) {
            image->draw(Point(cx, float(line_y)), colors);
            cx += image->get_width();
        }
    }
}

void Image_Font::define_letter(char c, const std::string& reference)
{
    if (is_letter_defined(c))
        throw scene_error(reference + " letter is defined ", __LINE__, __FILE__);
    // An empty reference yields a null image, which letter_image treats like an undefined letter.
    Image* image = Imageset_Manager::singleton()->string_to_image(reference);
    letters_.emplace(c, image);
}

}
