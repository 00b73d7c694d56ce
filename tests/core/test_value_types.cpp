/*
 * Checks how the value types behave: how Color unpacks, packs and indexes ARGB integers, how
 * Color_Rect sets alpha on its four corners, and how Rect and Point handle edges, emptiness,
 * intersection and movement. Each test builds its values directly and compares fields or packed
 * integers, so no state is shared between tests.
 */
#include <gtest/gtest.h>

#include <kavo/kavocolor.h>
#include <kavo/kavorect.h>

using kavo::Color;
using kavo::Color_Rect;
using kavo::Point;
using kavo::Rect;

TEST(Color, UnpacksPackedValuesWithZeroAlphaMeaningOpaque)
{
    // A packed value whose top byte is zero reads as alpha 255, but an explicit alpha argument of
    // 0 is kept as 0.
    const Color red(0xFF0000);
    EXPECT_EQ(255, red.red());
    EXPECT_EQ(0, red.green());
    EXPECT_EQ(0, red.blue());
    EXPECT_EQ(255, red.alpha());
    EXPECT_EQ(128, Color(static_cast<int>(0x80123456u)).alpha());
    EXPECT_EQ(0, Color(0xFF0000, 0).alpha());
    EXPECT_EQ(255, Color(0xFF0000, 0).red());
}

TEST(Color, PacksWithoutMaskingComponents)
{
    EXPECT_EQ(0xFFFFFFFFu, Color().toint());
    EXPECT_EQ(0x04010203u, Color(1, 2, 3, 4).toint());
    // Components are shifted but not masked, so 256 << 16 gives 0x01000000, which spills into the
    // alpha byte.
    EXPECT_EQ(0x01000000u, Color(256, 0, 0, 0).toint());
}

TEST(Color, OutOfRangeIndexesShareOneJunkInteger)
{
    Color a(1, 2, 3, 4);
    Color b;
    // Any index outside 0 to 3 on a non-const Color returns the same integer for every instance,
    // so a write through it changes no colour's components; const indexing out of range returns 0
    // instead.
    EXPECT_EQ(&a[4], &b[-1]);
    a[4] = 7;
    EXPECT_EQ(0x04010203u, a.toint());
    EXPECT_EQ(0xFFFFFFFFu, b.toint());
    const Color& c = a;
    EXPECT_EQ(0, c[4]);
    EXPECT_EQ(0, c[-1]);
    EXPECT_EQ(3, c[2]);
}

TEST(Color_Rect, SetAlphaKeepsEachCornersColour)
{
    Color_Rect rect(Color(1, 2, 3), Color(4, 5, 6), Color(7, 8, 9), Color(10, 11, 12));
    rect.set_alpha(0);
    EXPECT_EQ(0x00010203u, rect.top_left.toint());
    EXPECT_EQ(0x00040506u, rect.top_right.toint());
    EXPECT_EQ(0x00070809u, rect.bottom_left.toint());
    EXPECT_EQ(0x000A0B0Cu, rect.bottom_right.toint());
}

TEST(Rect, PointInsideIncludesLeftTopEdgesOnly)
{
    const Rect screen(0, 0, 800, 600);
    EXPECT_TRUE(screen.pt_in_rect(Point(0, 0)));
    EXPECT_TRUE(screen.pt_in_rect(Point(799.5f, 599.5f)));
    // Membership is half-open: the right and bottom edges lie outside the rect.
    EXPECT_FALSE(screen.pt_in_rect(Point(800, 0)));
    EXPECT_FALSE(screen.pt_in_rect(Point(0, 600)));
    EXPECT_FALSE(screen.pt_in_rect(Point(-0.5f, 10)));
}

TEST(Rect, EmptyOnlyWhenBothSidesAreZero)
{
    EXPECT_TRUE(Rect().is_empty());
    EXPECT_FALSE(Rect(0, 0, 10, 0).is_empty());
    EXPECT_FALSE(Rect(5, 5, 0, 5).is_empty());
}

TEST(Rect, IntersectionOfTouchingRectanglesIsEmpty)
{
    const Rect a(0, 0, 10, 10);
    EXPECT_TRUE(a.intersection_rect(Rect(10, 0, 20, 10)) == Rect());
    EXPECT_TRUE(a.intersection_rect(Rect(5, 5, 20, 20)) == Rect(5, 5, 10, 10));
    EXPECT_TRUE(Rect(5, 5, 20, 20).intersection_rect(a) == Rect(5, 5, 10, 10));
}

TEST(Rect, MovingAndResizingKeepTheOtherEdges)
{
    Rect r(10, 20, 40, 60);
    r.set_position(Point(100, 50));
    EXPECT_TRUE(r == Rect(100, 50, 130, 90));
    r.set_size(kavo::Size(5, 6));
    EXPECT_TRUE(r == Rect(100, 50, 105, 56));
    r.offset_rect(-100, 10);
    EXPECT_TRUE(r == Rect(0, 60, 5, 66));
    EXPECT_TRUE(Rect(Point(1, 2), kavo::Size(3, 4)) == Rect(1, 2, 4, 6));
    // Width is right minus left without clamping, so 0 - 3 gives -3.
    EXPECT_FLOAT_EQ(-3, Rect(3, 0, 0, 0).get_width());
}

TEST(Point, ArithmeticIsComponentWise)
{
    Point p(1, 2);
    p += Point(3, 4);
    const Point sum = p + Point(1, 1);
    const Point diff = p - Point(0.5f, 1);
    EXPECT_FLOAT_EQ(5, sum.x);
    EXPECT_FLOAT_EQ(7, sum.y);
    EXPECT_FLOAT_EQ(3.5f, diff.x);
    EXPECT_FLOAT_EQ(5, diff.y);
}
