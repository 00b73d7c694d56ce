/*
 * Float value types for positions, sizes and areas. Rect stores its four edges, and width and
 * height are derived from them by subtraction. Setting a width, height or size keeps left and top
 * and moves right and bottom.
 */
#ifndef KAVO_RECT_H
#define KAVO_RECT_H

#include <kavo/kavoprerequisites.h>

namespace kavo {

class KAVO_API Point {
public:
    // The default point is the origin (0, 0).
    Point() : x(0), y(0) {}
    Point(float x, float y) : x(x), y(y) {}
    ~Point() {}

    Point operator-(const Point& o) const { return Point(x - o.x, y - o.y); }
    Point& operator+=(const Point& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }

    float x;
    float y;
};

// Adds component-wise, so (1, 2) plus (3, 4) is (4, 6).
inline Point operator+(const Point& a, const Point& b) { return Point(a.x + b.x, a.y + b.y); }

// Size has no default constructor, so both dimensions must always be supplied.
class KAVO_API Size {
public:
    Size(float width, float height) : width(width), height(height) {}
    ~Size() {}

    float width;
    float height;
};

class KAVO_API Rect {
public:
    Rect() : left(0), top(0), right(0), bottom(0) {}
    Rect(float left, float top, float right, float bottom) : left(left), top(top), right(right), bottom(bottom) {}
    // Position (10, 20) with size (30, 40) gives left 10, top 20, right 40, bottom 60.
    Rect(const Point& position, const Size& size)
        : left(position.x), top(position.y), right(position.x + size.width), bottom(position.y + size.height)
    {
    }

    Point get_position() const { return Point(left, top); }
    void set_position(const Point& p);
    float get_width() const { return right - left; }
    float get_height() const { return bottom - top; }
    // Keeps left and moves right, so a negative w puts right left of left.
    void set_width(float w) { right = left + w; }
    void set_height(float h) { bottom = top + h; }
    Size get_size() const { return Size(get_width(), get_height()); }
    void set_size(const Size& s)
    {
        set_width(s.width);
        set_height(s.height);
    }
    void set_rect(float l, float t, float r, float b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void set_rect(const Point& position, const Size& size) { *this = Rect(position, size); }
    void offset_rect(float dx, float dy);
    void offset_rect(const Size& s) { offset_rect(s.width, s.height); }
    // True only when both width and height are zero: a rectangle 0 wide and 5 tall, or one with
    // negative width, is not empty.
    bool is_empty() const { return get_width() == 0 && get_height() == 0; }
    bool operator==(const Rect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const Rect& o) const { return !(*this == o); }
    // Left and top edges are inside, right and bottom edges outside.
    bool pt_in_rect(const Point& p) const { return left <= p.x && p.x < right && top <= p.y && p.y < bottom; }
    // The overlap of two rectangles; (0, 0, 0, 0) when they do not overlap or only touch.
    Rect intersection_rect(const Rect& o) const;

    float left;
    float top;
    float right;
    float bottom;
};

}

#endif
