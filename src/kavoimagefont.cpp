#include <kavo/kavoimagefont.h>

#include <kavo/kavoerror.h>
#include <kavo/kavoimage.h>
#include <kavo/kavoimagesetmanager.h>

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

int Image_Font::get_text_width(const char* text) const
{
    float best = 0;
    while (*text) {
        float line = 0;
        for (; *text && *text != '\n'; ++text)
            if (const Image* image = letter_image(*text))
                line += image->get_width();
        if (line > best)
            best = line;
        while (*text == '\n' || *text == '\r')
            ++text;
    }
    return static_cast<int>(best);
}

void Image_Font::draw_text(const Point& position, const char* text, int align, const Color_Rect& colors)
{
    draw_text(static_cast<int>(position.x), static_cast<int>(position.y), text, align, colors);
}

float Image_Font::line_start(int x, const char* rest, int align) const
{
    if (align == 1)
        return float(x) - float(get_text_width(rest));
    if (align == 2)
        return float(x) - float(get_text_width(rest)) / 2;
    return float(x);
}

void Image_Font::draw_text(int x, int y, const char* text, int align, const Color_Rect& colors)
{
    float cx = line_start(x, text, align);
    for (; *text; ++text) {
        if (*text == '\n') {
            y += height_;
            cx = line_start(x, text + 1, align);
        } else if (const Image* image = letter_image(*text)) {
            image->draw(Point(cx, float(y)), colors);
            cx += image->get_width();
        }
    }
}

void Image_Font::define_letter(char c, const std::string& reference)
{
    if (is_letter_defined(c))
        throw scene_error(reference + " letter is defined ", __LINE__, __FILE__);
    Image* image = Imageset_Manager::singleton()->string_to_image(reference);
    letters_.emplace(c, image);
}

}
