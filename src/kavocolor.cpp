/*
 * Unpacks colours from integers laid out as alpha, red, green, blue from the high byte down, and
 * indexes the channels 0 to 3 as red, green, blue, alpha.
 */
#include <kavo/kavocolor.h>

namespace kavo {

namespace {

int& junk()
{
    static int value = 0;
    return value;
}

}

Color::Color(int argb)
    : red_((argb >> 16) & 0xFF), green_((argb >> 8) & 0xFF), blue_(argb & 0xFF), alpha_((argb >> 24) & 0xFF)
{
    // An alpha byte of 0 reads as opaque, so 0xFF0000 is opaque red. The two-argument constructor
    // keeps any alpha, 0 included.
    if (alpha_ == 0)
        alpha_ = 255;
}

Color::Color(int rgb, int alpha) : red_((rgb >> 16) & 0xFF), green_((rgb >> 8) & 0xFF), blue_(rgb & 0xFF), alpha_(alpha)
{
}

int& Color::operator[](int i)
{
    switch (i) {
    case 0: return red_;
    case 1: return green_;
    case 2: return blue_;
    case 3: return alpha_;
    default: return junk();
    }
}

int Color::operator[](int i) const
{
    switch (i) {
    case 0: return red_;
    case 1: return green_;
    case 2: return blue_;
    case 3: return alpha_;
    default: return 0;
    }
}

void Color_Rect::set_alpha(int a)
{
    top_left = Color(top_left.red(), top_left.green(), top_left.blue(), a);
    top_right = Color(top_right.red(), top_right.green(), top_right.blue(), a);
    bottom_left = Color(bottom_left.red(), bottom_left.green(), bottom_left.blue(), a);
    bottom_right = Color(bottom_right.red(), bottom_right.green(), bottom_right.blue(), a);
}

}
