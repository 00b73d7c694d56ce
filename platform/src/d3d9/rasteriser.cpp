#include "d3d9/rasteriser.h"

#include "d3d9/raster_clip.h"
#include "d3d9/raster_pixel.h"
#include "d3d9/raster_span.h"
#include "d3d9/raster_walk.h"

#include <algorithm>
#include <cmath>

namespace kavo_platform::d3d9 {

namespace {

constexpr int SUBPIXEL_BITS = 8;
constexpr int64_t SUBPIXEL_ONE = int64_t(1) << SUBPIXEL_BITS;

// The pixel row or column at or before / at or after a position in subpixels (>> rounds towards
// minus infinity on signed values).
int64_t floor_pixel(int64_t subpixels)
{
    return subpixels >> SUBPIXEL_BITS;
}

int64_t ceil_pixel(int64_t subpixels)
{
    return -(-subpixels >> SUBPIXEL_BITS);
}

// floor(a / b) and its remainder for b > 0. A 64-bit integer division costs several times a double
// one, and the double quotient of operands below 2^52 is within one of the truncated quotient, so a
// step or two of correction makes it exact.
void floor_div_mod(int64_t a, int64_t b, int64_t* quotient, int64_t* remainder)
{
    constexpr int64_t EXACT = int64_t(1) << 52;
    int64_t q = (a > -EXACT && a < EXACT && b < EXACT)
                    ? static_cast<int64_t>(static_cast<double>(a) / static_cast<double>(b))
                    : a / b;
    int64_t r = a - q * b;
    while (r < 0) {
        --q;
        r += b;
    }
    while (r >= b) {
        ++q;
        r -= b;
    }
    *quotient = q;
    *remainder = r;
}

bool is_texture_and_diffuse(const Stage_Setup& s)
{
    return (s.arg1 == Stage_Arg::texture && s.arg2 == Stage_Arg::diffuse) ||
           (s.arg1 == Stage_Arg::diffuse && s.arg2 == Stage_Arg::texture);
}

bool selects_diffuse(const Stage_Setup& s)
{
    return (s.op == Stage_Op::select_arg1 && s.arg1 == Stage_Arg::diffuse) ||
           (s.op == Stage_Op::select_arg2 && s.arg2 == Stage_Arg::diffuse);
}

// The stage combination as a fast kernel knows it, or false.
bool fast_combine(const Pipeline_State& st, Combine* combine)
{
    if (!st.textured) {
        *combine = Combine::diffuse;
        return selects_diffuse(st.colour) && selects_diffuse(st.alpha);
    }
    if (st.alpha.op != Stage_Op::modulate || !is_texture_and_diffuse(st.alpha) || !is_texture_and_diffuse(st.colour))
        return false;
    if (st.colour.op == Stage_Op::modulate)
        *combine = Combine::modulate;
    else if (st.colour.op == Stage_Op::add)
        *combine = Combine::add;
    else
        return false;
    return true;
}

bool is_power_of_two(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

// Round to nearest, ties to even, as llrint in the default rounding mode; the guard band keeps the
// value in range.
inline int64_t round_to_subpixel(float coordinate)
{
    const double scaled = static_cast<double>(coordinate) * SUBPIXEL_ONE;
#if defined(__SSE2__) && defined(__x86_64__)
    return _mm_cvtsd_si64(_mm_set_sd(scaled));
#else
    return std::llrint(scaled);
#endif
}

}

// The corners of a triangle or quad on the target: attributes, the values set-up reads and positions
// in subpixels.
struct Screen_Corners {
    const Clip_Vertex* clip[4];
    // Whether all corners share their w, and their colour: then so do each triangle's corners.
    bool same_w;
    bool same_colour;
    // Each corner's s and t (in texels, before the division by w), z and q = 1, in Attribute_Index order.
    alignas(16) float value[4][4];
    alignas(16) int32_t fx[4];
    alignas(16) int32_t fy[4];
};

namespace {

// Corners top left, top right, bottom right and bottom left of an axis-aligned rectangle.
bool is_rectangle(const Screen_Corners& c)
{
    return c.fx[0] == c.fx[3] && c.fx[1] == c.fx[2] && c.fy[0] == c.fy[1] && c.fy[2] == c.fy[3] && c.fx[0] < c.fx[1] &&
           c.fy[0] < c.fy[3];
}

bool same_colour(const Clip_Vertex& a, const Clip_Vertex& b)
{
#if defined(__SSE2__)
    return _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(&a.r), _mm_loadu_ps(&b.r))) == 0xF;
#else
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
#endif
}

// round_channel on r, g, b and a; true when all four are 255.
bool round_channels(const Clip_Vertex& v, uint32_t out[4])
{
#if defined(__SSE2__)
    // max and min take the second operand for NaN, as round_channel makes NaN 0.
    const __m128 c = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(&v.r), _mm_setzero_ps()), _mm_set1_ps(255.0f));
    const __m128i rounded = _mm_cvttps_epi32(_mm_add_ps(c, _mm_set1_ps(0.5f)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), rounded);
    return _mm_movemask_epi8(_mm_cmpeq_epi32(rounded, _mm_set1_epi32(255))) == 0xFFFF;
#else
    out[0] = round_channel(v.r);
    out[1] = round_channel(v.g);
    out[2] = round_channel(v.b);
    out[3] = round_channel(v.a);
    return (out[0] & out[1] & out[2] & out[3]) == 255;
#endif
}

// Sets out.same_w and out.same_colour for its first `count` corners.
void compare_corners(Screen_Corners& out, int count)
{
    const Clip_Vertex& first = *out.clip[0];
    bool same_w = true, same_rgba = true;
    for (int i = 1; i < count; ++i) {
        same_w &= out.clip[i]->w == first.w;
        same_rgba &= same_colour(first, *out.clip[i]);
    }
    out.same_w = same_w;
    out.same_colour = same_rgba;
}

// Corner i of `out` from v, false when its position is not finite on the target. The guard band keeps
// the subpixel positions within 32 bits.
bool to_screen_corner(const Clip_Vertex& v, const Render_Target& target, float scale_s, float scale_t,
                      Screen_Corners& out, int i)
{
    const Screen_Point p = to_screen(v, target);
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return false;
    out.clip[i] = &v;
    float* value = out.value[i];
    value[S] = v.u * scale_s;
    value[T] = v.v * scale_t;
    value[Z] = p.z;
    value[Q] = 1.0f;
    out.fx[i] = static_cast<int32_t>(round_to_subpixel(p.x));
    out.fy[i] = static_cast<int32_t>(round_to_subpixel(p.y));
    return true;
}

#if defined(__SSE2__)

// to_screen_corner and compare_corners on out.clip's four corners at once, false unless all of them
// lie within the guard band: each lane takes the scalar code's float operations in the same order.
bool corners_to_screen(const Render_Target& target, float guard_x, float guard_y, float scale_s, float scale_t,
                       Screen_Corners& out)
{
    const Clip_Vertex* const* corner = out.clip;
    __m128 x = _mm_loadu_ps(&corner[0]->x), y = _mm_loadu_ps(&corner[1]->x), z = _mm_loadu_ps(&corner[2]->x),
           w = _mm_loadu_ps(&corner[3]->x);
    _MM_TRANSPOSE4_PS(x, y, z, w);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 infinity = _mm_set1_ps(HUGE_VALF);
    auto finite = [&](__m128 v) { return _mm_cmplt_ps(_mm_and_ps(v, magnitude), infinity); };
    const __m128 outside = outside_any_plane(x, y, z, w, guard_x, guard_y);
    const __m128 inside = _mm_and_ps(_mm_and_ps(finite(x), finite(y)), _mm_and_ps(finite(z), finite(w)));
    if (_mm_movemask_ps(_mm_andnot_ps(outside, inside)) != 0xF)
        return false;

    const float half_w = static_cast<float>(target.viewport_width) * 0.5f;
    const float half_h = static_cast<float>(target.viewport_height) * 0.5f;
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 sx = _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_div_ps(x, w), one), _mm_set1_ps(half_w)),
                                 _mm_set1_ps(static_cast<float>(target.viewport_x)));
    const __m128 sy = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(one, _mm_div_ps(y, w)), _mm_set1_ps(half_h)),
                                 _mm_set1_ps(static_cast<float>(target.viewport_y)));
    const __m128 sz =
        _mm_add_ps(_mm_set1_ps(target.min_z), _mm_mul_ps(_mm_div_ps(z, w), _mm_set1_ps(target.max_z - target.min_z)));
    if (_mm_movemask_ps(_mm_and_ps(finite(sx), finite(sy))) != 0xF)
        return false;
    // Doubles times 256, converted with the default rounding, as round_to_subpixel does.
    const __m128d scale = _mm_set1_pd(static_cast<double>(SUBPIXEL_ONE));
    auto subpixels = [&](__m128 v) {
        const __m128i low = _mm_cvtpd_epi32(_mm_mul_pd(_mm_cvtps_pd(v), scale));
        const __m128i high = _mm_cvtpd_epi32(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), scale));
        return _mm_unpacklo_epi64(low, high);
    };
    compare_corners(out, 4);
    // u0 u1 v0 v1 and u2 u3 v2 v3.
    const __m128 uv01 = _mm_unpacklo_ps(_mm_loadu_ps(&corner[0]->u), _mm_loadu_ps(&corner[1]->u));
    const __m128 uv23 = _mm_unpacklo_ps(_mm_loadu_ps(&corner[2]->u), _mm_loadu_ps(&corner[3]->u));
    __m128 s = _mm_mul_ps(_mm_movelh_ps(uv01, uv23), _mm_set1_ps(scale_s));
    __m128 t = _mm_mul_ps(_mm_movehl_ps(uv23, uv01), _mm_set1_ps(scale_t));
    __m128 depth = sz, q = one;
    _MM_TRANSPOSE4_PS(s, t, depth, q);
    _mm_store_ps(out.value[0], s);
    _mm_store_ps(out.value[1], t);
    _mm_store_ps(out.value[2], depth);
    _mm_store_ps(out.value[3], q);
    _mm_store_si128(reinterpret_cast<__m128i*>(out.fx), subpixels(sx));
    _mm_store_si128(reinterpret_cast<__m128i*>(out.fy), subpixels(sy));
    return true;
}

#else

bool corners_to_screen(const Render_Target& target, float guard_x, float guard_y, float scale_s, float scale_t,
                       Screen_Corners& out)
{
    for (int i = 0; i < 4; ++i) {
        const Clip_Vertex& v = *out.clip[i];
        if (!finite_position(v) || outcode(v, guard_x, guard_y) != 0 ||
            !to_screen_corner(v, target, scale_s, scale_t, out, i))
            return false;
    }
    compare_corners(out, 4);
    return true;
}

#endif

void draw_pair(Triangle_Walk& a, Triangle_Walk& b, bool rectangle)
{
    if (a.pair && a.pair == b.pair) {
        a.pair(a, b, rectangle);
        return;
    }
    interleave_rows(
        a, b, rectangle, [&](int y, int x_begin, int x_end) { a.kernel(a.setup, y, x_begin, x_end); },
        [&](int y, int x_begin, int x_end) { b.kernel(b.setup, y, x_begin, x_end); }, nullptr);
}

}

Rasteriser::Rasteriser() : walks_(new Triangle_Walk[2]) {}

Rasteriser::~Rasteriser() = default;

void Rasteriser::begin(const Pipeline_State& state, const Render_Target& target)
{
    state_ = &state;
    target_ = &target;
    for (int i = 0; i < 2; ++i) {
        Triangle_Setup& t = walks_[i].setup;
        t.state = &state;
        t.target = &target;
        t.filter = state.mag_filter;
#if defined(__SSE2__)
        set_draw_lanes(t);
#endif
    }
    guard_x_ = guard_factor(target.viewport_width);
    guard_y_ = guard_factor(target.viewport_height);
    scale_s_ = state.textured ? static_cast<float>(state.texture.width) : 0.0f;
    scale_t_ = state.textured ? static_cast<float>(state.texture.height) : 0.0f;
    texture_pow2_ = state.textured && is_power_of_two(state.texture.width) && is_power_of_two(state.texture.height);
    filter_by_scale_ = state.textured && state.mag_filter != state.min_filter;
    fast_kernel_ = nullptr;
    fast_kernel_white_ = nullptr;
    fast_pair_ = nullptr;
    fast_pair_white_ = nullptr;

    Combine combine;
    bool depth_ok = target.depth && state.depth_test && state.depth_write && state.depth_func == Compare::less_equal;
    bool alpha_ok = !state.alpha_test || state.alpha_func == Compare::greater_equal;
    bool blend_ok = state.blend && state.src_blend == Blend_Factor::src_alpha &&
                    (state.dest_blend == Blend_Factor::inv_src_alpha || state.dest_blend == Blend_Factor::one);
    if (!depth_ok || !alpha_ok || !blend_ok || !fast_combine(state, &combine))
        return;
    if (filter_by_scale_ || (state.textured && !texture_pow2_))
        return;
    Sampling sampling = !state.textured                   ? Sampling::none
                        : state.mag_filter == Filter::point ? Sampling::point
                                                            : Sampling::linear;
    Blend_Mode blend = state.dest_blend == Blend_Factor::one ? Blend_Mode::additive : Blend_Mode::alpha;
    const Span_Kernels kernels = fast_span_kernels(sampling, combine, blend);
    fast_kernel_ = kernels.span;
    fast_pair_ = kernels.pair;
    // Modulating by white changes nothing: (t * 255 + 127) / 255 == t.
    if (combine == Combine::modulate) {
        const Span_Kernels white = fast_span_kernels(sampling, Combine::texture, blend);
        fast_kernel_white_ = white.span;
        fast_pair_white_ = white.pair;
    }
}

void Rasteriser::triangle(const Clip_Vertex& a, const Clip_Vertex& b, const Clip_Vertex& c)
{
    if (!finite_position(a) || !finite_position(b) || !finite_position(c))
        return;
    unsigned ca = outcode(a, guard_x_, guard_y_);
    unsigned cb = outcode(b, guard_x_, guard_y_);
    unsigned cc = outcode(c, guard_x_, guard_y_);
    if (ca & cb & cc)
        return;
    if ((ca | cb | cc) == 0) {
        const Clip_Vertex* v[3] = {&a, &b, &c};
        screen_triangle(v);
        return;
    }
    clipped_triangle(a, b, c);
}

void Rasteriser::quad(const Clip_Vertex& a, const Clip_Vertex& b, const Clip_Vertex& c, const Clip_Vertex& d)
{
    Screen_Corners corners;
    corners.clip[0] = &a;
    corners.clip[1] = &b;
    corners.clip[2] = &c;
    corners.clip[3] = &d;
    if (!fast_pair_ || !corners_to_screen(*target_, guard_x_, guard_y_, scale_s_, scale_t_, corners)) {
        triangle(a, b, c);
        triangle(c, d, a);
        return;
    }
    Triangle_Walk& walk_a = walks_[0];
    Triangle_Walk& walk_b = walks_[1];
    const bool has_a = set_up(corners, 0, 1, 2, walk_a);
    const bool has_b = set_up(corners, 2, 3, 0, walk_b);
    if (has_a && has_b)
        draw_pair(walk_a, walk_b, is_rectangle(corners));
    else if (has_a)
        draw(walk_a);
    else if (has_b)
        draw(walk_b);
}

void Rasteriser::clipped_triangle(const Clip_Vertex& a, const Clip_Vertex& b, const Clip_Vertex& c)
{
    constexpr int MAX_VERTICES = 3 + CLIP_PLANES;
    Clip_Vertex buffers[2][MAX_VERTICES];
    Clip_Vertex* in = buffers[0];
    Clip_Vertex* out = buffers[1];
    in[0] = a;
    in[1] = b;
    in[2] = c;
    int count = 3;
    for (int plane = 0; plane < CLIP_PLANES && count >= 3; ++plane) {
        int n = 0;
        for (int i = 0; i < count; ++i) {
            const Clip_Vertex& p = in[i];
            const Clip_Vertex& q = in[(i + 1) % count];
            float dp = plane_distance(p, plane, guard_x_, guard_y_);
            float dq = plane_distance(q, plane, guard_x_, guard_y_);
            if (dp >= 0.0f)
                out[n++] = p;
            if ((dp >= 0.0f) != (dq >= 0.0f))
                out[n++] = lerp(p, q, dp / (dp - dq));
        }
        std::swap(in, out);
        count = n;
    }
    for (int i = 1; i + 1 < count; ++i) {
        const Clip_Vertex* v[3] = {&in[0], &in[i], &in[i + 1]};
        screen_triangle(v);
    }
}

void Rasteriser::screen_triangle(const Clip_Vertex* v[3])
{
    Screen_Corners corners;
    for (int i = 0; i < 3; ++i)
        if (!to_screen_corner(*v[i], *target_, scale_s_, scale_t_, corners, i))
            return;
    compare_corners(corners, 3);
    if (set_up(corners, 0, 1, 2, walks_[0]))
        draw(walks_[0]);
}

// Everything about the triangle of corners i0, i1, i2 that holds for all its rows; false when it
// draws nothing.
bool Rasteriser::set_up(const Screen_Corners& c, int i0, int i1, int i2, Triangle_Walk& walk) const
{
    const Render_Target& target = *target_;
    const Pipeline_State& st = *state_;
    int64_t area = (int64_t(c.fx[i1]) - c.fx[i0]) * (int64_t(c.fy[i2]) - c.fy[i0]) -
                   (int64_t(c.fx[i2]) - c.fx[i0]) * (int64_t(c.fy[i1]) - c.fy[i0]);
    if (area == 0)
        return false;
    // Positive area is clockwise on screen (y grows downwards).
    if ((area > 0 && st.cull == Cull::cw) || (area < 0 && st.cull == Cull::ccw))
        return false;
    if (area < 0)
        std::swap(i1, i2);
    const int64_t fx[3] = {c.fx[i0], c.fx[i1], c.fx[i2]};
    const int64_t fy[3] = {c.fy[i0], c.fy[i1], c.fy[i2]};

    int64_t min_y = std::min({fy[0], fy[1], fy[2]});
    int64_t max_y = std::max({fy[0], fy[1], fy[2]});
    int row_begin = static_cast<int>(
        std::max<int64_t>(ceil_pixel(min_y), std::max(target.viewport_y, target.first_row)));
    int row_last = static_cast<int>(std::min<int64_t>(
        floor_pixel(max_y), std::min(target.viewport_y + target.viewport_height - 1, target.last_row)));
    if (row_begin > row_last)
        return false;

    // An edge runs from corner `from` to `to`; inside is E > 0, or E == 0 on a top or left edge.
    // Horizontal and vertical edges bound the rows and the columns of every row alike, and only sloped
    // edges step row by row. The rows from row_begin take the pixel centres on a top edge.
    Row_Walk& rows = walk.rows;
    rows.column_first = target.viewport_x;
    rows.column_last = target.viewport_x + target.viewport_width - 1;
    rows.left_count = 0;
    rows.right_count = 0;
    const int64_t y0 = int64_t(row_begin) * SUBPIXEL_ONE;
    auto edge = [&](int from, int to) {
        const int64_t dx = fx[to] - fx[from];
        const int64_t dy = fy[to] - fy[from];
        if (dy == 0) {
            if (dx < 0)
                row_last = std::min(row_last, static_cast<int>(floor_pixel(fy[from] - 1)));
            return;
        }
        if (dx == 0) {
            if (dy < 0)
                rows.column_first = std::max(rows.column_first, ceil_pixel(fx[from]));
            else
                rows.column_last = std::min(rows.column_last, floor_pixel(fx[from] - 1));
            return;
        }
        // E(i, j) = K(j) - dy * 256 * i with K(j) = dx * (Y - y_from) + dy * x_from - bias.
        Edge& e = dy < 0 ? rows.left[rows.left_count++] : rows.right[rows.right_count++];
        e.divisor = (dy < 0 ? -dy : dy) * SUBPIXEL_ONE;
        floor_div_mod(dx * (y0 - fy[from]) + dy * fx[from] - (dy < 0 ? 0 : 1), e.divisor, &e.quotient,
                      &e.remainder);
        floor_div_mod(dx * SUBPIXEL_ONE, e.divisor, &e.step_quotient, &e.step_remainder);
    };
    edge(0, 1);
    edge(1, 2);
    edge(2, 0);
    if (row_begin > row_last)
        return false;
    rows.row_begin = row_begin;
    rows.row_last = row_last;

    Triangle_Setup& t = walk.setup;
    t.origin_x = static_cast<double>(fx[0]) / SUBPIXEL_ONE;
    t.origin_y = static_cast<double>(fy[0]) / SUBPIXEL_ONE;
    const int corner[3] = {i0, i1, i2};
    const Clip_Vertex& v0 = *c.clip[i0];
    float values[3][ATTRIBUTE_COUNT];
    for (int i = 0; i < 3; ++i) {
        const int k = corner[i];
        // Corners of equal w take q = 1: w is finite and positive here, so w / w is exactly 1.
        const float q = c.same_w || c.clip[k]->w == v0.w ? 1.0f : v0.w / c.clip[k]->w;
        float* a = values[i];
        const float* corner_value = c.value[k];
        a[S] = corner_value[S] * q;
        a[T] = corner_value[T] * q;
        a[Z] = corner_value[Z];
        a[Q] = corner_value[Q] * q;
    }
    t.affine = c.same_w || (values[1][Q] == 1.0f && values[2][Q] == 1.0f);
    t.flat = c.same_colour || (same_colour(v0, *c.clip[i1]) && same_colour(v0, *c.clip[i2]));
    int in_range = texture_pow2_;
    for (int i = 0; i < 3; ++i)
        in_range &= int{std::fabs(values[i][S]) < SAFE_COORDINATE} & int{std::fabs(values[i][T]) < SAFE_COORDINATE};
    t.fast_addressing = in_range;
    const bool fast = fast_kernel_ && t.affine & t.flat & (in_range | !st.textured);

    double dx1 = static_cast<double>(fx[1] - fx[0]) / SUBPIXEL_ONE;
    double dy1 = static_cast<double>(fy[1] - fy[0]) / SUBPIXEL_ONE;
    double dx2 = static_cast<double>(fx[2] - fx[0]) / SUBPIXEL_ONE;
    double dy2 = static_cast<double>(fy[2] - fy[0]) / SUBPIXEL_ONE;
    double inv_area = 1.0 / (dx1 * dy2 - dx2 * dy1);
    // The planes through the corners' values of attributes first .. first + 3.
    auto gradients = [&](int first) {
        for (int i = first; i < first + 4; ++i) {
            double d1 = static_cast<double>(values[1][i]) - values[0][i];
            double d2 = static_cast<double>(values[2][i]) - values[0][i];
            t.base[i] = values[0][i];
            t.dx[i] = (d1 * dy2 - d2 * dy1) * inv_area;
            t.dy[i] = (d2 * dx1 - d1 * dx2) * inv_area;
        }
    };
    gradients(S);
    // The fast kernels read s, t and z only: flat colour, and q is 1.
    if (!fast) {
        for (int i = 0; i < 3; ++i) {
            const Clip_Vertex& vi = *c.clip[corner[i]];
            float* a = values[i];
            a[R] = vi.r * a[Q];
            a[G] = vi.g * a[Q];
            a[B] = vi.b * a[Q];
            a[A] = vi.a * a[Q];
        }
        gradients(R);
    }
    const bool white = round_channels(v0, t.flat_rgba);
    if (filter_by_scale_) {
        bool minified = std::fabs(t.dx[S] * t.dy[T] - t.dy[S] * t.dx[T]) > 1.0;
        t.filter = minified ? st.min_filter : st.mag_filter;
    }

    walk.kernel = generic_span;
    walk.pair = nullptr;
    if (fast) {
        const bool use_white = white && fast_kernel_white_;
        walk.kernel = use_white ? fast_kernel_white_ : fast_kernel_;
        walk.pair = use_white ? fast_pair_white_ : fast_pair_;
#if defined(__SSE2__)
        set_span_lanes(t);
#endif
    }
    return true;
}

}
