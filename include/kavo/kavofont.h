#ifndef KAVO_FONT_H
#define KAVO_FONT_H

#include <kavo/kavocolor.h>
#include <kavo/kavorect.h>
#include <kavo/kavoresource.h>

namespace kavo {

// Measures and draws text. This base fixes the interface and the metrics; it measures every text
// as 0 wide and draws nothing.
class KAVO_API Font : public Resource {
public:
    Font();
    ~Font() override;

    void prepare() override;
    void unprepare() override;
    // Only the load state changes: a font holds nothing of its own to load.
    void load() override;
    void unload() override;

    virtual int get_descent() const;
    virtual int get_ascent() const;
    virtual int get_baseline() const;
    // The line advance of draw_text.
    virtual int get_height() const;
    virtual int get_line_gap() const;
    virtual int get_line_spacing() const;
    virtual int get_char_width(char c) const;
    // The width of the widest line.
    virtual int get_text_width(const char* text) const;
    // Alignment 0 left, 1 right, 2 centre (lines start left of x by their width, or half of it); any
    // other value draws as 0. The point is truncated to whole pixels.
    virtual void draw_text(const Point& position, const char* text, int align, const Color_Rect& colors);
    virtual void draw_text(int x, int y, const char* text, int align, const Color_Rect& colors);

protected:
    int descent_;
    int ascent_;
    int width_;
    int height_;
    int line_gap_;
};

}

#endif
