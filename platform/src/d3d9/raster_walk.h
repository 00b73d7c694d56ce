#ifndef KAVO_PLATFORM_D3D9_RASTER_WALK_H
#define KAVO_PLATFORM_D3D9_RASTER_WALK_H

#include "d3d9/raster_span.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace kavo_platform::d3d9 {

// Row-by-row floor((K + j * step) / divisor) without a division per row. The quotient and the
// remainder are kept apart so that the compiler steps them as the scalars they are.
struct Edge {
    int64_t quotient;
    int64_t step_quotient;
    int64_t divisor;
    int64_t remainder;
    int64_t step_remainder;
};

// The rows of a triangle, walked from row_begin to row_last.
struct Row_Walk {
    int row_begin;
    int row_last;
    int64_t column_first;
    int64_t column_last;
    // The sloped edges bounding each row's first and last column; edge heights sum to zero, so a side
    // has at most two.
    Edge left[2];
    Edge right[2];
    int left_count;
    int right_count;
};

// A triangle set up for drawing.
struct Triangle_Walk {
    Triangle_Setup setup;
    Rasteriser::Span_Function kernel;
    Rasteriser::Pair_Function pair;  // null unless the kernel is a fast one
    Row_Walk rows;
};

namespace {

inline void step(Edge& e)
{
    e.quotient += e.step_quotient;
    e.remainder += e.step_remainder;
    if (e.remainder >= e.divisor) {
        e.remainder -= e.divisor;
        ++e.quotient;
    }
}

// The columns [x_begin, x_end) of the walk's next row, false when it has none.
__attribute__((always_inline)) inline bool next_span(Row_Walk& w, int* x_begin, int* x_end)
{
    int64_t lo = w.column_first;
    int64_t hi = w.column_last;
    for (int i = 0; i < w.left_count; ++i) {
        lo = std::max(lo, -w.left[i].quotient);
        step(w.left[i]);
    }
    for (int i = 0; i < w.right_count; ++i) {
        hi = std::min(hi, w.right[i].quotient);
        step(w.right[i]);
    }
    *x_begin = static_cast<int>(lo);
    *x_end = static_cast<int>(hi) + 1;
    return lo <= hi;
}

inline void draw(Triangle_Walk& w)
{
    Row_Walk& rows = w.rows;
    int x_begin, x_end;
    for (int y = rows.row_begin; y <= rows.row_last; ++y)
        if (next_span(rows, &x_begin, &x_end))
            w.kernel(w.setup, y, x_begin, x_end);
}

// Draws a's rows and b's rows interleaved: a pixel sees the same operations in the same order as when
// a is drawn before b, since on each row a's span is drawn first. Where the spans meet, they share no
// pixel, and `pair` draws both, each pixel with its own triangle's values.
// pair(a_left, y, x_begin, split, x_end) draws two spans that meet; `pair` null: every span on its own.
// `rectangle`: a and b are the halves (top left, top right, bottom right) and (bottom right, bottom left,
// top left) of an axis-aligned rectangle. Then a's rows run from the diagonal to the right side and
// b's from the left side to the diagonal, and the fill rule gives each pixel centre to one of them:
// one edge walk splits each row.
template <class SPAN_A, class SPAN_B, class PAIR>
__attribute__((always_inline)) inline void interleave_rows(Triangle_Walk& a, Triangle_Walk& b, bool rectangle,
                                                          SPAN_A span_a, SPAN_B span_b, PAIR pair)
{
    Row_Walk& rows_a = a.rows;
    Row_Walk& rows_b = b.rows;
    if constexpr (!std::is_same_v<PAIR, std::nullptr_t>) {
        if (rectangle) {
            Edge diagonal = rows_a.left[0];
            const int64_t x_begin = rows_b.column_first, x_end = rows_a.column_last + 1;
            for (int y = rows_b.row_begin; y <= rows_b.row_last && x_begin < x_end; ++y) {
                const int64_t split = std::clamp(-diagonal.quotient, x_begin, x_end);
                step(diagonal);
                pair(false, y, static_cast<int>(x_begin), static_cast<int>(split), static_cast<int>(x_end));
            }
            return;
        }
    }
    const int first = std::min(rows_a.row_begin, rows_b.row_begin);
    const int last = std::max(rows_a.row_last, rows_b.row_last);
    int a_begin = 0, a_end = 0, b_begin = 0, b_end = 0;
    for (int y = first; y <= last; ++y) {
        const bool in_a = y >= rows_a.row_begin && y <= rows_a.row_last && next_span(rows_a, &a_begin, &a_end);
        const bool in_b = y >= rows_b.row_begin && y <= rows_b.row_last && next_span(rows_b, &b_begin, &b_end);
        if constexpr (!std::is_same_v<PAIR, std::nullptr_t>) {
            if (in_a && in_b && a_end == b_begin) {
                pair(true, y, a_begin, a_end, b_end);
                continue;
            }
            if (in_a && in_b && b_end == a_begin) {
                pair(false, y, b_begin, b_end, a_end);
                continue;
            }
        }
        if (in_a)
            span_a(y, a_begin, a_end);
        if (in_b)
            span_b(y, b_begin, b_end);
    }
}

}

}

#endif
