/*
 * Moves, offsets and intersects rectangles kept as left, top, right and bottom edges.
 */
#include <kavo/kavorect.h>

#include <algorithm>

namespace kavo {

void Rect::set_position(const Point& p)
{
    // The size is taken first so the right and bottom edges follow the new corner.
    const Size size = get_size();
    left = p.x;
    top = p.y;
    set_size(size);
}

void Rect::offset_rect(float dx, float dy)
{
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
}

Rect Rect::intersection_rect(const Rect& o) const
{
    // Edges that only touch do not intersect: 0,0,10,10 and 10,0,20,10 give an empty Rect().
    if (!(right > o.left && left < o.right && bottom > o.top && top < o.bottom))
        return Rect();
    return Rect(std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom));
}

}
