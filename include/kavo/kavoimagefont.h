#ifndef KAVO_IMAGE_FONT_H
#define KAVO_IMAGE_FONT_H

#include <map>
#include <string>
#include <vector>

#include <kavo/kavofont.h>

namespace kavo {

class Image;

// A font whose letters are images: a text is drawn one image per character, line after line. The
// images belong to their imagesets and must outlive the font's use of them.
class KAVO_API Image_Font : public Font {
public:
    Image_Font(const std::string& name, int width, int height);
    ~Image_Font() override;

    // A character without a letter, or whose letter has no image, is 0 wide and draws nothing. A
    // width past the int range is INT_MAX.
    int get_text_width(const char* text) const override;
    // A position that is not finite draws nothing; one past the int range is held at its ends.
    void draw_text(const Point& position, const char* text, int align, const Color_Rect& colors) override;
    // Aligned lines are offset by this font's own measure of the text from them to the end.
    void draw_text(int x, int y, const char* text, int align, const Color_Rect& colors) override;

    bool is_letter_defined(char c) const { return letters_.count(c) != 0; }
    // Resolves the image reference through the imageset manager; the empty reference defines the
    // letter without an image. Throws for a letter already defined.
    void define_letter(char c, const std::string& reference);
    void undefine_letter(char c) { letters_.erase(c); }
    void undefine_all_letters() { letters_.clear(); }

private:
    typedef std::map<char, Image*> Letter_Map;

    // Null without a letter or without an image; looking up never defines the letter.
    const Image* letter_image(char c) const;
    float letter_width(char c) const;
    // Fills line_widths_ with get_text_width of the text from each line to the end, in one pass from
    // the last line back.
    void measure_lines(const char* text);
    // Where the line starts for the alignment, from its entry in line_widths_.
    float line_start(int x, int align, size_t line) const;

    Letter_Map letters_;
    // Scratch of the aligned draws, one entry per line, kept at its largest size.
    std::vector<int> line_widths_;
};

}

#endif
