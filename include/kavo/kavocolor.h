#ifndef KAVO_COLOR_H
#define KAVO_COLOR_H

#include <kavo/kavoprerequisites.h>

namespace kavo {

class KAVO_API Color {
public:
    Color() : red_(255), green_(255), blue_(255), alpha_(255) {}
    // A packed ARGB value; an alpha byte of 0 means opaque, so plain RGB values are opaque.
    Color(int argb);
    // A packed RGB value and an alpha taken unchanged.
    Color(int rgb, int alpha);
    Color(int red, int green, int blue) : red_(red), green_(green), blue_(blue), alpha_(255) {}
    Color(int red, int green, int blue, int alpha) : red_(red), green_(green), blue_(blue), alpha_(alpha) {}

    int red() const { return red_; }
    int green() const { return green_; }
    int blue() const { return blue_; }
    int alpha() const { return alpha_; }

    // Packed ARGB; components are not masked, so values outside 0..255 spill into the next byte.
    uint32_t toint() const
    {
        return (uint32_t(alpha_) << 24) | (uint32_t(red_) << 16) | (uint32_t(green_) << 8) | uint32_t(blue_);
    }

    // 0 red, 1 green, 2 blue, 3 alpha; any other index reaches one shared junk integer.
    int& operator[](int i);
    int operator[](int i) const;

private:
    int red_;
    int green_;
    int blue_;
    int alpha_;
};

class KAVO_API Color_Rect {
public:
    Color_Rect() {}
    Color_Rect(const Color& c) : top_left(c), top_right(c), bottom_left(c), bottom_right(c) {}
    Color_Rect(const Color& top_left, const Color& top_right, const Color& bottom_left, const Color& bottom_right)
        : top_left(top_left), top_right(top_right), bottom_left(bottom_left), bottom_right(bottom_right)
    {
    }

    void set_alpha(int a);
    void set_color(const Color& c) { top_left = top_right = bottom_left = bottom_right = c; }

    Color top_left;
    Color top_right;
    Color bottom_left;
    Color bottom_right;
};

}

#endif
