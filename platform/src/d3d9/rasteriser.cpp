#include "d3d9/rasteriser.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kavo_platform::d3d9 {

namespace {

constexpr int SUBPIXEL_BITS = 8;
constexpr int64_t SUBPIXEL_ONE = int64_t(1) << SUBPIXEL_BITS;
// Texture coordinates (in texels) below this magnitude convert to int without overflow, also when
// scaled by 256 for the filter weights.
constexpr float SAFE_COORDINATE = 4194304.0f;
// The guard band keeps screen coordinates within +-16384 pixels of the viewport.
constexpr float GUARD_PIXELS = 16384.0f;

enum Attribute_Index { Q, S, T, R, G, B, A, Z, ATTRIBUTE_COUNT };

struct Attribute {
    double base;
    double dx;
    double dy;
};

int64_t floor_div(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int64_t ceil_div(int64_t a, int64_t b)
{
    return -floor_div(-a, b);
}

inline int fast_floor(float f)
{
    int i = static_cast<int>(f);
    return i - (f < static_cast<float>(i));
}

inline uint32_t round_channel(float c)
{
    if (!(c > 0.0f))
        return 0;
    if (c >= 255.0f)
        return 255;
    return static_cast<uint32_t>(c + 0.5f);
}

inline uint32_t div255(uint32_t x)
{
    return (x + 127) / 255;
}

template <class T>
inline bool compare(Compare func, T value, T reference)
{
    switch (func) {
    case Compare::never: return false;
    case Compare::less: return value < reference;
    case Compare::equal: return value == reference;
    case Compare::less_equal: return value <= reference;
    case Compare::greater: return value > reference;
    case Compare::not_equal: return value != reference;
    case Compare::greater_equal: return value >= reference;
    case Compare::always: return true;
    }
    return false;
}

// Texel index along one axis: floor(coordinate) wrapped into [0, size).
inline int wrap_index(int i, int size)
{
    i %= size;
    return i < 0 ? i + size : i;
}

inline int wrap_index_large(double floored, int size)
{
    double m = std::fmod(floored, static_cast<double>(size));
    return static_cast<int>(m < 0.0 ? m + size : m);
}

inline uint64_t expand(uint32_t c)
{
    return ((c & 0xFF000000ull) << 24) | ((c & 0x00FF0000ull) << 16) | ((c & 0x0000FF00ull) << 8) |
           (c & 0x000000FFull);
}

// Bilinear blend with 8-bit weights; every channel is (sum of texel * weight + 2^15) >> 16.
inline uint32_t bilinear(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, uint32_t wx, uint32_t wy)
{
    constexpr uint64_t LANES = 0x0000FFFF0000FFFFull;
    constexpr uint64_t HALF = 0x0000800000008000ull;
    uint64_t top = expand(c00) * (256 - wx) + expand(c10) * wx;
    uint64_t bottom = expand(c01) * (256 - wx) + expand(c11) * wx;
    uint64_t rb = (top & LANES) * (256 - wy) + (bottom & LANES) * wy + HALF;
    uint64_t ag = ((top >> 16) & LANES) * (256 - wy) + ((bottom >> 16) & LANES) * wy + HALF;
    return static_cast<uint32_t>(((ag >> 48) & 0xFF) << 24 | ((rb >> 48) & 0xFF) << 16 | ((ag >> 16) & 0xFF) << 8 |
                                 ((rb >> 16) & 0xFF));
}

}

#if defined(__SSE2__)

// What the four-pixel loop reads a power-of-two texture with.
struct Texture_Lanes {
    const uint32_t* texels;
    __m128i mask_x;
    __m128i mask_y;
    __m128i shift;  // log2(width), for _mm_sll_epi32
    bool maybe_contiguous;  // about one texel per pixel along a span
};

// The four-pixel loop's operands that hold for a whole triangle.
struct Span_Lanes {
    Texture_Lanes texture;
    __m128i diffuse;  // the flat colour in the 16-bit lanes of two pixels
    __m128i alpha_floor;
    __m128i alpha_or;
    __m128 ds;
    __m128 dt;
    __m128 dz;
    // dt is +-0 (rows of axis-aligned quads): t0 + dt * k is t0 + dt * 0 for every k >= 0.
    bool constant_t;
};

#endif

// Everything a span kernel needs for one triangle, set up once.
struct Triangle_Setup {
    const Pipeline_State* state;
    const Render_Target* target;
    double origin_x;
    double origin_y;
    Attribute attribute[ATTRIBUTE_COUNT];
    bool affine;
    bool flat;
    bool fast_addressing;
    Filter filter;
    uint32_t flat_rgba[4];
#if defined(__SSE2__)
    Span_Lanes lanes;  // set for the fast kernels only
#endif
};

namespace {

inline float start_value(const Triangle_Setup& t, int index, int x, int y)
{
    const Attribute& a = t.attribute[index];
    return static_cast<float>(a.base + a.dx * (x - t.origin_x) + a.dy * (y - t.origin_y));
}

inline float step(const Triangle_Setup& t, int index)
{
    return static_cast<float>(t.attribute[index].dx);
}

// Point sample at texel coordinates (s, t) with WRAP addressing.
inline uint32_t sample_point_fast(const Texture_View& tex, float s, float t)
{
    int x = fast_floor(s) & (tex.width - 1);
    int y = fast_floor(t) & (tex.height - 1);
    return tex.texels[y * tex.width + x] | tex.alpha_or;
}

inline uint32_t sample_linear_fast(const Texture_View& tex, float s, float t)
{
    int sx = fast_floor((s - 0.5f) * 256.0f);
    int sy = fast_floor((t - 0.5f) * 256.0f);
    int mask_x = tex.width - 1;
    int mask_y = tex.height - 1;
    int x0 = (sx >> 8) & mask_x;
    int x1 = (x0 + 1) & mask_x;
    const uint32_t* row0 = tex.texels + ((sy >> 8) & mask_y) * tex.width;
    const uint32_t* row1 = tex.texels + (((sy >> 8) + 1) & mask_y) * tex.width;
    uint32_t o = tex.alpha_or;
    return bilinear(row0[x0] | o, row0[x1] | o, row1[x0] | o, row1[x1] | o, static_cast<uint32_t>(sx & 255),
                    static_cast<uint32_t>(sy & 255));
}

inline uint32_t sample_generic(const Texture_View& tex, Filter filter, float s, float t)
{
    if (!std::isfinite(s) || !std::isfinite(t))
        return tex.texels[0] | tex.alpha_or;
    const uint32_t* texels = tex.texels;
    if (filter == Filter::point) {
        int x, y;
        if (std::fabs(s) < SAFE_COORDINATE && std::fabs(t) < SAFE_COORDINATE) {
            x = wrap_index(fast_floor(s), tex.width);
            y = wrap_index(fast_floor(t), tex.height);
        } else {
            x = wrap_index_large(std::floor(static_cast<double>(s)), tex.width);
            y = wrap_index_large(std::floor(static_cast<double>(t)), tex.height);
        }
        return texels[y * tex.width + x] | tex.alpha_or;
    }
    float fs = s - 0.5f;
    float ft = t - 0.5f;
    double sx = std::floor(static_cast<double>(fs) * 256.0);
    double sy = std::floor(static_cast<double>(ft) * 256.0);
    double cell_x = std::floor(sx / 256.0);
    double cell_y = std::floor(sy / 256.0);
    auto weight_x = static_cast<uint32_t>(sx - cell_x * 256.0);
    auto weight_y = static_cast<uint32_t>(sy - cell_y * 256.0);
    int x0 = wrap_index_large(cell_x, tex.width);
    int x1 = wrap_index_large(cell_x + 1.0, tex.width);
    const uint32_t* row0 = texels + wrap_index_large(cell_y, tex.height) * tex.width;
    const uint32_t* row1 = texels + wrap_index_large(cell_y + 1.0, tex.height) * tex.width;
    uint32_t o = tex.alpha_or;
    return bilinear(row0[x0] | o, row0[x1] | o, row1[x0] | o, row1[x1] | o, weight_x, weight_y);
}

inline uint32_t channel(uint32_t argb, int shift)
{
    return (argb >> shift) & 0xFF;
}

inline uint32_t stage_channel(Stage_Op op, uint32_t arg1, uint32_t arg2)
{
    switch (op) {
    case Stage_Op::select_arg1: return arg1;
    case Stage_Op::select_arg2: return arg2;
    case Stage_Op::modulate: return div255(arg1 * arg2);
    case Stage_Op::modulate_2x: return std::min<uint32_t>(255, div255(2 * arg1 * arg2));
    case Stage_Op::add: return std::min<uint32_t>(255, arg1 + arg2);
    }
    return arg1;
}

inline uint32_t factor(Blend_Factor f, uint32_t alpha)
{
    switch (f) {
    case Blend_Factor::zero: return 0;
    case Blend_Factor::one: return 255;
    case Blend_Factor::src_alpha: return alpha;
    case Blend_Factor::inv_src_alpha: return 255 - alpha;
    }
    return 0;
}

// One pixel through the whole fixed-function back end, every state read at run time.
inline void shade_generic(const Pipeline_State& st, uint32_t texel, const uint32_t diffuse[4], float z,
                          uint32_t* colour, float* depth)
{
    if (depth && st.depth_test && !compare(st.depth_func, z, *depth))
        return;
    uint32_t out[4];
    for (int c = 0; c < 4; ++c) {
        uint32_t tex = channel(texel, c == 3 ? 24 : 16 - 8 * c);
        const Stage_Setup& stage = c == 3 ? st.alpha : st.colour;
        uint32_t a1 = stage.arg1 == Stage_Arg::texture ? tex : diffuse[c];
        uint32_t a2 = stage.arg2 == Stage_Arg::texture ? tex : diffuse[c];
        out[c] = stage_channel(stage.op, a1, a2);
    }
    uint32_t alpha = out[3];
    if (st.alpha_test && !compare(st.alpha_func, alpha, st.alpha_ref))
        return;
    if (depth && st.depth_test && st.depth_write)
        *depth = z;
    if (st.blend) {
        uint32_t fs = factor(st.src_blend, alpha);
        uint32_t fd = factor(st.dest_blend, alpha);
        uint32_t dst = *colour;
        for (int c = 0; c < 3; ++c)
            out[c] = std::min<uint32_t>(255, div255(out[c] * fs + channel(dst, 16 - 8 * c) * fd));
    }
    *colour = 0xFF000000u | out[0] << 16 | out[1] << 8 | out[2];
}

void generic_span(const Triangle_Setup& t, int y, int x_begin, int x_end)
{
    const Pipeline_State& st = *t.state;
    const Render_Target& target = *t.target;
    size_t row = static_cast<size_t>(y) * target.width;
    uint32_t* colour = target.colour + row;
    float* depth = target.depth ? target.depth + row : nullptr;

    float value[ATTRIBUTE_COUNT];
    float delta[ATTRIBUTE_COUNT];
    for (int i = 0; i < ATTRIBUTE_COUNT; ++i) {
        value[i] = start_value(t, i, x_begin, y);
        delta[i] = step(t, i);
    }
    uint32_t diffuse[4] = {t.flat_rgba[0], t.flat_rgba[1], t.flat_rgba[2], t.flat_rgba[3]};
    for (int x = x_begin; x < x_end; ++x) {
        float k = static_cast<float>(x - x_begin);
        float inv_q = t.affine ? 1.0f : 1.0f / (value[Q] + delta[Q] * k);
        if (!t.flat)
            for (int c = 0; c < 4; ++c)
                diffuse[c] = round_channel((value[R + c] + delta[R + c] * k) * inv_q);
        uint32_t texel = 0;
        if (st.textured) {
            float s = (value[S] + delta[S] * k) * inv_q;
            float tt = (value[T] + delta[T] * k) * inv_q;
            if (t.fast_addressing)
                texel = t.filter == Filter::point ? sample_point_fast(st.texture, s, tt)
                                                  : sample_linear_fast(st.texture, s, tt);
            else
                texel = sample_generic(st.texture, t.filter, s, tt);
        }
        float z = value[Z] + delta[Z] * k;
        shade_generic(st, texel, diffuse, z, colour + x, depth ? depth + x : nullptr);
    }
}

enum class Sampling { none, point, linear };
enum class Combine { texture, modulate, add, diffuse };
enum class Blend_Mode { alpha, additive };

#if defined(__SSE2__)

// Four pixels at a time with the scalar loop's exact arithmetic: the same float expressions for
// depth and coordinates, the same integer rounding for colours.
inline __m128i floor_to_int(__m128 f)
{
    __m128i i = _mm_cvttps_epi32(f);
    return _mm_add_epi32(i, _mm_castps_si128(_mm_cmplt_ps(f, _mm_cvtepi32_ps(i))));
}

// round(x / 255) on 16-bit lanes holding products of two bytes: with y = x + 128,
// (y * 257) >> 16 equals div255's (y + (y >> 8)) >> 8 for every y up to 255 * 255 + 128.
inline __m128i div255_epu16(__m128i x)
{
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// Each pixel's alpha (lane 3 of 4) in all four of its 16-bit lanes.
inline __m128i broadcast_alpha(__m128i c)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

template <Combine COMBINE>
inline __m128i combine_epu16(__m128i texel, __m128i diffuse)
{
    if constexpr (COMBINE == Combine::texture)
        return texel;
    else if constexpr (COMBINE == Combine::modulate)
        return div255_epu16(_mm_mullo_epi16(texel, diffuse));
    else if constexpr (COMBINE == Combine::add) {
        const __m128i alpha_lanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
        __m128i modulated = div255_epu16(_mm_mullo_epi16(texel, diffuse));
        __m128i added = _mm_min_epi16(_mm_add_epi16(texel, diffuse), _mm_set1_epi16(255));
        return _mm_or_si128(_mm_and_si128(alpha_lanes, modulated), _mm_andnot_si128(alpha_lanes, added));
    } else
        return diffuse;
}

template <Blend_Mode BLEND>
inline __m128i blend_epu16(__m128i src, __m128i dst)
{
    __m128i alpha = broadcast_alpha(src);
    if constexpr (BLEND == Blend_Mode::alpha) {
        __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
        return div255_epu16(_mm_add_epi16(_mm_mullo_epi16(src, alpha), _mm_mullo_epi16(dst, inverse)));
    } else {
        __m128i added = _mm_add_epi16(dst, div255_epu16(_mm_mullo_epi16(src, alpha)));
        return _mm_min_epi16(added, _mm_set1_epi16(255));
    }
}

inline __m128i gather(const uint32_t* texels, __m128i index)
{
    alignas(16) int32_t i[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(i), index);
    return _mm_setr_epi32(static_cast<int>(texels[i[0]]), static_cast<int>(texels[i[1]]),
                          static_cast<int>(texels[i[2]]), static_cast<int>(texels[i[3]]));
}

// Side by side indices (about a texel per pixel, no wrap between them) make one load.
inline __m128i fetch(const uint32_t* texels, __m128i index, bool maybe_contiguous)
{
    if (maybe_contiguous) {
        __m128i base = _mm_sub_epi32(index, _mm_setr_epi32(0, 1, 2, 3));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(base, _mm_shuffle_epi32(base, 0))) == 0xFFFF)
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + _mm_cvtsi128_si32(index)));
    }
    return gather(texels, index);
}

// Texel offsets of the rows point samples at t read.
inline __m128i point_rows(const Texture_Lanes& tex, __m128 t)
{
    return _mm_sll_epi32(_mm_and_si128(floor_to_int(t), tex.mask_y), tex.shift);
}

inline __m128i sample_point4(const Texture_Lanes& tex, __m128 s, __m128i rows)
{
    return fetch(tex.texels, _mm_add_epi32(rows, _mm_and_si128(floor_to_int(s), tex.mask_x)), tex.maybe_contiguous);
}

// The two texel rows of bilinear samples at t, and per pixel the weights (256 - wy, wy) as a pair of
// 16-bit lanes.
struct Linear_Rows {
    __m128i row0;
    __m128i row1;
    __m128i weights;
};

inline Linear_Rows linear_rows(const Texture_Lanes& tex, __m128 t)
{
    __m128i sy = floor_to_int(_mm_mul_ps(_mm_sub_ps(t, _mm_set1_ps(0.5f)), _mm_set1_ps(256.0f)));
    __m128i wy = _mm_and_si128(sy, _mm_set1_epi32(255));
    __m128i y0 = _mm_srai_epi32(sy, 8);
    __m128i y1 = _mm_add_epi32(y0, _mm_set1_epi32(1));
    return {_mm_sll_epi32(_mm_and_si128(y0, tex.mask_y), tex.shift),
            _mm_sll_epi32(_mm_and_si128(y1, tex.mask_y), tex.shift),
            _mm_or_si128(_mm_sub_epi32(_mm_set1_epi32(256), wy), _mm_slli_epi32(wy, 16))};
}

// c0 * (256 - wx) + c1 * wx on 16-bit channel lanes: at most 255 * 256, exact.
inline __m128i blend_taps(__m128i c0, __m128i c1, __m128i wx)
{
    __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(256), wx);
    return _mm_add_epi16(_mm_mullo_epi16(c0, inverse), _mm_mullo_epi16(c1, wx));
}

// (top * (256 - wy) + bottom * wy + 2^15) >> 16 for the two pixels of 16-bit lanes, exact: biased
// by -2^15, the horizontal sums fit the signed multiply-add, and 2^15 * 256 restores the bias.
inline __m128i blend_rows(__m128i top, __m128i bottom, __m128i weights_a, __m128i weights_b)
{
    const __m128i bias = _mm_set1_epi16(-32768);
    const __m128i restore_and_round = _mm_set1_epi32(32768 * 257);
    top = _mm_xor_si128(top, bias);
    bottom = _mm_xor_si128(bottom, bias);
    __m128i a = _mm_madd_epi16(_mm_unpacklo_epi16(top, bottom), weights_a);
    __m128i b = _mm_madd_epi16(_mm_unpackhi_epi16(top, bottom), weights_b);
    a = _mm_srli_epi32(_mm_add_epi32(a, restore_and_round), 16);
    b = _mm_srli_epi32(_mm_add_epi32(b, restore_and_round), 16);
    return _mm_packs_epi32(a, b);
}

// The scalar bilinear's exact result for four pixels.
inline __m128i sample_linear4(const Texture_Lanes& tex, __m128 s, const Linear_Rows& rows)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i sx = floor_to_int(_mm_mul_ps(_mm_sub_ps(s, _mm_set1_ps(0.5f)), _mm_set1_ps(256.0f)));
    __m128i x0 = _mm_and_si128(_mm_srai_epi32(sx, 8), tex.mask_x);
    __m128i x1 = _mm_and_si128(_mm_add_epi32(x0, _mm_set1_epi32(1)), tex.mask_x);
    __m128i c00 = fetch(tex.texels, _mm_add_epi32(rows.row0, x0), tex.maybe_contiguous);
    __m128i c10 = fetch(tex.texels, _mm_add_epi32(rows.row0, x1), tex.maybe_contiguous);
    __m128i c01 = fetch(tex.texels, _mm_add_epi32(rows.row1, x0), tex.maybe_contiguous);
    __m128i c11 = fetch(tex.texels, _mm_add_epi32(rows.row1, x1), tex.maybe_contiguous);
    __m128i wx = _mm_and_si128(sx, _mm_set1_epi32(255));
    wx = _mm_or_si128(wx, _mm_slli_epi32(wx, 16));
    __m128i wx_lo = _mm_unpacklo_epi32(wx, wx);
    __m128i wx_hi = _mm_unpackhi_epi32(wx, wx);
    __m128i top_lo = blend_taps(_mm_unpacklo_epi8(c00, zero), _mm_unpacklo_epi8(c10, zero), wx_lo);
    __m128i top_hi = blend_taps(_mm_unpackhi_epi8(c00, zero), _mm_unpackhi_epi8(c10, zero), wx_hi);
    __m128i bottom_lo = blend_taps(_mm_unpacklo_epi8(c01, zero), _mm_unpacklo_epi8(c11, zero), wx_lo);
    __m128i bottom_hi = blend_taps(_mm_unpackhi_epi8(c01, zero), _mm_unpackhi_epi8(c11, zero), wx_hi);
    __m128i w = rows.weights;
    __m128i lo = blend_rows(top_lo, bottom_lo, _mm_shuffle_epi32(w, 0x00), _mm_shuffle_epi32(w, 0x55));
    __m128i hi = blend_rows(top_hi, bottom_hi, _mm_shuffle_epi32(w, 0xAA), _mm_shuffle_epi32(w, 0xFF));
    return _mm_packus_epi16(lo, hi);
}

Span_Lanes span_lanes(const Triangle_Setup& t)
{
    const Pipeline_State& st = *t.state;
    const Texture_View& tex = st.texture;
    const uint32_t alpha_ref = st.alpha_test ? st.alpha_ref : 0;
    const float ds = step(t, S);
    const float dt = step(t, T);
    const auto r = static_cast<short>(t.flat_rgba[0]), g = static_cast<short>(t.flat_rgba[1]),
               b = static_cast<short>(t.flat_rgba[2]), a = static_cast<short>(t.flat_rgba[3]);
    return {{tex.texels, _mm_set1_epi32(tex.width - 1), _mm_set1_epi32(tex.height - 1),
             _mm_cvtsi32_si128(tex.width_shift), ds > 0.75f && ds < 1.25f},
            _mm_set_epi16(a, r, g, b, a, r, g, b),
            _mm_set1_epi32(static_cast<int>(alpha_ref) - 1),
            _mm_set1_epi32(static_cast<int>(tex.alpha_or)),
            _mm_set1_ps(ds),
            _mm_set1_ps(dt),
            _mm_set1_ps(step(t, Z)),
            dt == 0.0f};
}

#endif

// The engine's states, fixed at compile time: affine, flat-coloured triangles, power-of-two textures,
// depth LESSEQUAL with writes, alpha test GREATEREQUAL (ref 0 when off), SRCALPHA blending. Same
// arithmetic as shade_generic, so the output is identical.
template <Sampling SAMPLING, Combine COMBINE, Blend_Mode BLEND>
void fast_span(const Triangle_Setup& t, int y, int x_begin, int x_end)
{
    const Pipeline_State& st = *t.state;
    const Render_Target& target = *t.target;
    size_t row = static_cast<size_t>(y) * target.width;
    uint32_t* colour = target.colour + row;
    float* depth = target.depth + row;
    const Texture_View tex = st.texture;
    const uint32_t alpha_ref = st.alpha_test ? st.alpha_ref : 0;

    float s0 = 0, ds = 0, t0 = 0, dt = 0;
    if constexpr (SAMPLING != Sampling::none) {
        s0 = start_value(t, S, x_begin, y);
        ds = step(t, S);
        t0 = start_value(t, T, x_begin, y);
        dt = step(t, T);
    }
    const float z0 = start_value(t, Z, x_begin, y);
    const float dz = step(t, Z);
    const uint32_t dr = t.flat_rgba[0], dg = t.flat_rgba[1], db = t.flat_rgba[2], da = t.flat_rgba[3];

    int x = x_begin;
#if defined(__SSE2__)
    const Span_Lanes& lanes = t.lanes;
    const __m128 z0v = _mm_set1_ps(z0), s0v = _mm_set1_ps(s0), t0v = _mm_set1_ps(t0);
    const __m128 lane_k = _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f);
    const __m128i zero = _mm_setzero_si128();
    __m128i point_row = zero;
    Linear_Rows linear_row = {zero, zero, zero};
    if constexpr (SAMPLING == Sampling::point) {
        if (lanes.constant_t)
            point_row = point_rows(lanes.texture, _mm_set1_ps(t0 + dt * 0.0f));
    } else if constexpr (SAMPLING == Sampling::linear) {
        if (lanes.constant_t)
            linear_row = linear_rows(lanes.texture, _mm_set1_ps(t0 + dt * 0.0f));
    }

    // Pixels gx .. gx + 3; lanes outside the mask are written back as they were.
    auto group = [&](int gx, __m128 k, __m128 pass_mask) {
        __m128 z = _mm_add_ps(z0v, _mm_mul_ps(lanes.dz, k));
        __m128 old_z = _mm_loadu_ps(depth + gx);
        __m128 z_pass = _mm_and_ps(_mm_cmple_ps(z, old_z), pass_mask);
        if (_mm_movemask_ps(z_pass) == 0)
            return;
        __m128i texels = zero;
        if constexpr (SAMPLING != Sampling::none) {
            const Texture_Lanes& tex_lanes = lanes.texture;
            __m128 s = _mm_add_ps(s0v, _mm_mul_ps(lanes.ds, k));
            __m128 tt = _mm_add_ps(t0v, _mm_mul_ps(lanes.dt, k));
            if constexpr (SAMPLING == Sampling::point)
                texels = sample_point4(tex_lanes, s, lanes.constant_t ? point_row : point_rows(tex_lanes, tt));
            else
                texels = sample_linear4(tex_lanes, s, lanes.constant_t ? linear_row : linear_rows(tex_lanes, tt));
            texels = _mm_or_si128(texels, lanes.alpha_or);
        }
        __m128i src_lo = combine_epu16<COMBINE>(_mm_unpacklo_epi8(texels, zero), lanes.diffuse);
        __m128i src_hi = combine_epu16<COMBINE>(_mm_unpackhi_epi8(texels, zero), lanes.diffuse);
        __m128i src = _mm_packus_epi16(src_lo, src_hi);
        __m128i alpha_pass = _mm_cmpgt_epi32(_mm_srli_epi32(src, 24), lanes.alpha_floor);
        __m128i pass = _mm_and_si128(alpha_pass, _mm_castps_si128(z_pass));
        if (_mm_movemask_epi8(pass) == 0)
            return;
        __m128 pass_f = _mm_castsi128_ps(pass);
        _mm_storeu_ps(depth + gx, _mm_or_ps(_mm_and_ps(pass_f, z), _mm_andnot_ps(pass_f, old_z)));
        __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colour + gx));
        __m128i out_lo = blend_epu16<BLEND>(src_lo, _mm_unpacklo_epi8(dst, zero));
        __m128i out_hi = blend_epu16<BLEND>(src_hi, _mm_unpackhi_epi8(dst, zero));
        __m128i out = _mm_or_si128(_mm_packus_epi16(out_lo, out_hi), _mm_set1_epi32(static_cast<int>(0xFF000000u)));
        out = _mm_or_si128(_mm_and_si128(pass, out), _mm_andnot_si128(pass, dst));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(colour + gx), out);
    };
    const __m128 all = _mm_castsi128_ps(_mm_set1_epi32(-1));
    __m128 k = lane_k;
    for (; x + 4 <= x_end; x += 4, k = _mm_add_ps(k, _mm_set1_ps(4.0f)))
        group(x, k, all);
    // The last pixels as one group ending at x_end: the lanes before x belong to this row, so they
    // can be read and written back unchanged.
    if (x < x_end && x_end >= 4) {
        const int gx = x_end - 4;
        __m128i lane_x = _mm_add_epi32(_mm_set1_epi32(gx), _mm_setr_epi32(0, 1, 2, 3));
        group(gx, _mm_add_ps(_mm_set1_ps(static_cast<float>(gx - x_begin)), lane_k),
              _mm_castsi128_ps(_mm_cmpgt_epi32(lane_x, _mm_set1_epi32(x - 1))));
        x = x_end;
    }
#endif
    for (; x < x_end; ++x) {
        float k = static_cast<float>(x - x_begin);
        float z = z0 + dz * k;
        if (!(z <= depth[x]))
            continue;
        uint32_t texel = 0;
        if constexpr (SAMPLING == Sampling::point)
            texel = sample_point_fast(tex, s0 + ds * k, t0 + dt * k);
        else if constexpr (SAMPLING == Sampling::linear)
            texel = sample_linear_fast(tex, s0 + ds * k, t0 + dt * k);
        uint32_t r, g, b, a;
        if constexpr (COMBINE == Combine::texture) {
            r = channel(texel, 16);
            g = channel(texel, 8);
            b = channel(texel, 0);
            a = texel >> 24;
        } else if constexpr (COMBINE == Combine::modulate) {
            r = div255(channel(texel, 16) * dr);
            g = div255(channel(texel, 8) * dg);
            b = div255(channel(texel, 0) * db);
            a = div255((texel >> 24) * da);
        } else if constexpr (COMBINE == Combine::add) {
            r = std::min<uint32_t>(255, channel(texel, 16) + dr);
            g = std::min<uint32_t>(255, channel(texel, 8) + dg);
            b = std::min<uint32_t>(255, channel(texel, 0) + db);
            a = div255((texel >> 24) * da);
        } else {
            r = dr;
            g = dg;
            b = db;
            a = da;
        }
        if (a < alpha_ref)
            continue;
        depth[x] = z;
        uint32_t dst = colour[x];
        if constexpr (BLEND == Blend_Mode::alpha) {
            uint32_t ia = 255 - a;
            uint32_t rb = (r << 16 | b) * a + (dst & 0x00FF00FFu) * ia + 0x00800080u;
            uint32_t gg = g * a + ((dst >> 8) & 0xFF) * ia + 0x80u;
            rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
            gg = (gg + (gg >> 8)) >> 8;
            colour[x] = 0xFF000000u | rb | gg << 8;
        } else {
            uint32_t nr = std::min<uint32_t>(255, channel(dst, 16) + div255(r * a));
            uint32_t ng = std::min<uint32_t>(255, channel(dst, 8) + div255(g * a));
            uint32_t nb = std::min<uint32_t>(255, channel(dst, 0) + div255(b * a));
            colour[x] = 0xFF000000u | nr << 16 | ng << 8 | nb;
        }
    }
}

template <Sampling SAMPLING, Blend_Mode BLEND>
Rasteriser::Span_Function kernel_for_combine(Combine combine)
{
    switch (combine) {
    case Combine::texture: return fast_span<SAMPLING, Combine::texture, BLEND>;
    case Combine::modulate: return fast_span<SAMPLING, Combine::modulate, BLEND>;
    case Combine::add: return fast_span<SAMPLING, Combine::add, BLEND>;
    case Combine::diffuse: break;
    }
    return nullptr;
}

template <Blend_Mode BLEND>
Rasteriser::Span_Function kernel_for_sampling(Sampling sampling, Combine combine)
{
    switch (sampling) {
    case Sampling::point: return kernel_for_combine<Sampling::point, BLEND>(combine);
    case Sampling::linear: return kernel_for_combine<Sampling::linear, BLEND>(combine);
    case Sampling::none: return combine == Combine::diffuse ? fast_span<Sampling::none, Combine::diffuse, BLEND> : nullptr;
    }
    return nullptr;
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

// Clip-space plane tests: near, far, w > 0 and the guard band.
constexpr int CLIP_PLANES = 7;
constexpr float MIN_W = 1e-6f;

inline float plane_distance(const Clip_Vertex& v, int plane, float gx, float gy)
{
    switch (plane) {
    case 0: return v.z;
    case 1: return v.w - v.z;
    case 2: return v.w - MIN_W;
    case 3: return v.x + gx * v.w;
    case 4: return gx * v.w - v.x;
    case 5: return v.y + gy * v.w;
    default: return gy * v.w - v.y;
    }
}

inline unsigned outcode(const Clip_Vertex& v, float gx, float gy)
{
    unsigned code = 0;
    for (int p = 0; p < CLIP_PLANES; ++p)
        if (plane_distance(v, p, gx, gy) < 0.0f)
            code |= 1u << p;
    return code;
}

inline Clip_Vertex lerp(const Clip_Vertex& a, const Clip_Vertex& b, float f)
{
    auto mix = [f](float p, float q) { return p + f * (q - p); };
    return {mix(a.x, b.x), mix(a.y, b.y), mix(a.z, b.z), mix(a.w, b.w), mix(a.u, b.u),
            mix(a.v, b.v), mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

bool finite_position(const Clip_Vertex& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

struct Screen_Point {
    float x, y, z;
};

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

Screen_Point to_screen(const Clip_Vertex& v, const Render_Target& target)
{
    float half_w = static_cast<float>(target.viewport_width) * 0.5f;
    float half_h = static_cast<float>(target.viewport_height) * 0.5f;
    float x = (v.x / v.w + 1.0f) * half_w + static_cast<float>(target.viewport_x);
    float y = (1.0f - v.y / v.w) * half_h + static_cast<float>(target.viewport_y);
    float z = target.min_z + v.z / v.w * (target.max_z - target.min_z);
    return {x, y, z};
}

struct Edge {
    int64_t dx;
    int64_t dy;
    // Row-by-row floor((K + j * step) / divisor) without a division per row.
    int64_t quotient;
    int64_t remainder;
    int64_t step_quotient;
    int64_t step_remainder;
    int64_t divisor;
    int64_t k;  // horizontal edges: the row's edge value
};

}

void Rasteriser::begin(const Pipeline_State& state, const Render_Target& target)
{
    state_ = &state;
    target_ = &target;
    guard_x_ = 1.0f + 2.0f * GUARD_PIXELS / static_cast<float>(std::max(1, target.viewport_width));
    guard_y_ = 1.0f + 2.0f * GUARD_PIXELS / static_cast<float>(std::max(1, target.viewport_height));
    texture_pow2_ = state.textured && is_power_of_two(state.texture.width) && is_power_of_two(state.texture.height);
    fast_kernel_ = nullptr;
    fast_kernel_white_ = nullptr;

    Combine combine;
    bool depth_ok = target.depth && state.depth_test && state.depth_write && state.depth_func == Compare::less_equal;
    bool alpha_ok = !state.alpha_test || state.alpha_func == Compare::greater_equal;
    bool blend_ok = state.blend && state.src_blend == Blend_Factor::src_alpha &&
                    (state.dest_blend == Blend_Factor::inv_src_alpha || state.dest_blend == Blend_Factor::one);
    if (!depth_ok || !alpha_ok || !blend_ok || !fast_combine(state, &combine))
        return;
    if (state.textured && (!texture_pow2_ || state.mag_filter != state.min_filter))
        return;
    Sampling sampling = !state.textured                   ? Sampling::none
                        : state.mag_filter == Filter::point ? Sampling::point
                                                            : Sampling::linear;
    bool additive = state.dest_blend == Blend_Factor::one;
    auto pick = [&](Combine c) {
        return additive ? kernel_for_sampling<Blend_Mode::additive>(sampling, c)
                        : kernel_for_sampling<Blend_Mode::alpha>(sampling, c);
    };
    fast_kernel_ = pick(combine);
    // Modulating by white changes nothing: (t * 255 + 127) / 255 == t.
    if (combine == Combine::modulate)
        fast_kernel_white_ = pick(Combine::texture);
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
    const Render_Target& target = *target_;
    const Pipeline_State& st = *state_;
    Screen_Point p[3];
    int64_t fx[3], fy[3];
    for (int i = 0; i < 3; ++i) {
        p[i] = to_screen(*v[i], target);
        if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y))
            return;
        fx[i] = round_to_subpixel(p[i].x);
        fy[i] = round_to_subpixel(p[i].y);
    }
    int64_t area = (fx[1] - fx[0]) * (fy[2] - fy[0]) - (fx[2] - fx[0]) * (fy[1] - fy[0]);
    if (area == 0)
        return;
    // Positive area is clockwise on screen (y grows downwards).
    if ((area > 0 && st.cull == Cull::cw) || (area < 0 && st.cull == Cull::ccw))
        return;
    int order[3] = {0, 1, 2};
    if (area < 0)
        std::swap(order[1], order[2]);

    int64_t min_y = std::min({fy[0], fy[1], fy[2]});
    int64_t max_y = std::max({fy[0], fy[1], fy[2]});
    int row_begin = static_cast<int>(std::max<int64_t>(ceil_div(min_y, SUBPIXEL_ONE), target.viewport_y));
    int row_last = static_cast<int>(
        std::min<int64_t>(floor_div(max_y, SUBPIXEL_ONE), target.viewport_y + target.viewport_height - 1));
    if (row_begin > row_last)
        return;

    // Edge i runs from vertex order[i] to order[i + 1]; inside is E > 0, or E == 0 on a top or left edge.
    Edge edges[3];
    for (int i = 0; i < 3; ++i) {
        int from = order[i];
        int to = order[(i + 1) % 3];
        Edge& e = edges[i];
        e.dx = fx[to] - fx[from];
        e.dy = fy[to] - fy[from];
        bool top_left = e.dy < 0 || (e.dy == 0 && e.dx > 0);
        int64_t y0 = int64_t(row_begin) * SUBPIXEL_ONE;
        // E(i, j) = K(j) - dy * 256 * i with K(j) = dx * (Y - y_from) + dy * x_from - bias.
        int64_t k = e.dx * (y0 - fy[from]) + e.dy * fx[from] - (top_left ? 0 : 1);
        int64_t row_step = e.dx * SUBPIXEL_ONE;
        e.k = k;
        e.divisor = (e.dy < 0 ? -e.dy : e.dy) * SUBPIXEL_ONE;
        if (e.dy != 0) {
            e.quotient = floor_div(k, e.divisor);
            e.remainder = k - e.quotient * e.divisor;
            e.step_quotient = floor_div(row_step, e.divisor);
            e.step_remainder = row_step - e.step_quotient * e.divisor;
        }
    }

    Triangle_Setup t;
    t.state = state_;
    t.target = target_;
    const Clip_Vertex& v0 = *v[order[0]];
    t.origin_x = static_cast<double>(fx[order[0]]) / SUBPIXEL_ONE;
    t.origin_y = static_cast<double>(fy[order[0]]) / SUBPIXEL_ONE;
    float scale_s = st.textured ? static_cast<float>(st.texture.width) : 0.0f;
    float scale_t = st.textured ? static_cast<float>(st.texture.height) : 0.0f;
    float values[3][ATTRIBUTE_COUNT];
    for (int i = 0; i < 3; ++i) {
        const Clip_Vertex& vi = *v[order[i]];
        float q = v0.w / vi.w;
        float* a = values[i];
        a[Q] = q;
        a[S] = vi.u * scale_s * q;
        a[T] = vi.v * scale_t * q;
        a[R] = vi.r * q;
        a[G] = vi.g * q;
        a[B] = vi.b * q;
        a[A] = vi.a * q;
        a[Z] = p[order[i]].z;
    }
    double dx1 = static_cast<double>(fx[order[1]] - fx[order[0]]) / SUBPIXEL_ONE;
    double dy1 = static_cast<double>(fy[order[1]] - fy[order[0]]) / SUBPIXEL_ONE;
    double dx2 = static_cast<double>(fx[order[2]] - fx[order[0]]) / SUBPIXEL_ONE;
    double dy2 = static_cast<double>(fy[order[2]] - fy[order[0]]) / SUBPIXEL_ONE;
    double inv_area = 1.0 / (dx1 * dy2 - dx2 * dy1);
    for (int i = 0; i < ATTRIBUTE_COUNT; ++i) {
        double d1 = static_cast<double>(values[1][i]) - values[0][i];
        double d2 = static_cast<double>(values[2][i]) - values[0][i];
        t.attribute[i] = {values[0][i], (d1 * dy2 - d2 * dy1) * inv_area, (d2 * dx1 - d1 * dx2) * inv_area};
    }
    const Clip_Vertex& v1 = *v[order[1]];
    const Clip_Vertex& v2 = *v[order[2]];
    t.affine = values[1][Q] == 1.0f && values[2][Q] == 1.0f;
    t.flat = v0.r == v1.r && v0.r == v2.r && v0.g == v1.g && v0.g == v2.g && v0.b == v1.b && v0.b == v2.b &&
             v0.a == v1.a && v0.a == v2.a;
    t.flat_rgba[0] = round_channel(v0.r);
    t.flat_rgba[1] = round_channel(v0.g);
    t.flat_rgba[2] = round_channel(v0.b);
    t.flat_rgba[3] = round_channel(v0.a);
    t.filter = st.mag_filter;
    if (st.textured && st.mag_filter != st.min_filter) {
        const Attribute& as = t.attribute[S];
        const Attribute& at = t.attribute[T];
        bool minified = std::fabs(as.dx * at.dy - as.dy * at.dx) > 1.0;
        t.filter = minified ? st.min_filter : st.mag_filter;
    }
    t.fast_addressing = texture_pow2_;
    for (int i = 0; i < 3 && t.fast_addressing; ++i)
        t.fast_addressing = std::fabs(values[i][S]) < SAFE_COORDINATE && std::fabs(values[i][T]) < SAFE_COORDINATE;

    Span_Function kernel = generic_span;
    if (fast_kernel_ && t.affine && t.flat && (!st.textured || t.fast_addressing)) {
        bool white = t.flat_rgba[0] == 255 && t.flat_rgba[1] == 255 && t.flat_rgba[2] == 255 && t.flat_rgba[3] == 255;
        kernel = white && fast_kernel_white_ ? fast_kernel_white_ : fast_kernel_;
#if defined(__SSE2__)
        t.lanes = span_lanes(t);
#endif
    }

    const int column_first = target.viewport_x;
    const int column_last = target.viewport_x + target.viewport_width - 1;
    for (int y = row_begin; y <= row_last; ++y) {
        int64_t lo = column_first;
        int64_t hi = column_last;
        bool empty = false;
        for (Edge& e : edges) {
            if (e.dy < 0)
                lo = std::max(lo, -e.quotient);
            else if (e.dy > 0)
                hi = std::min(hi, e.quotient);
            else if (e.k < 0)
                empty = true;
        }
        if (!empty && lo <= hi)
            kernel(t, y, static_cast<int>(lo), static_cast<int>(hi) + 1);
        for (Edge& e : edges) {
            if (e.dy == 0) {
                e.k += e.dx * SUBPIXEL_ONE;
                continue;
            }
            e.quotient += e.step_quotient;
            e.remainder += e.step_remainder;
            if (e.remainder >= e.divisor) {
                e.remainder -= e.divisor;
                ++e.quotient;
            }
        }
    }
}

void Rasteriser::line(const Clip_Vertex& a, const Clip_Vertex& b)
{
    if (!finite_position(a) || !finite_position(b))
        return;
    // Parametric clip of the segment against the same planes as triangles.
    float t0 = 0.0f, t1 = 1.0f;
    for (int plane = 0; plane < CLIP_PLANES; ++plane) {
        float da = plane_distance(a, plane, guard_x_, guard_y_);
        float db = plane_distance(b, plane, guard_x_, guard_y_);
        if (da < 0.0f && db < 0.0f)
            return;
        if (da < 0.0f)
            t0 = std::max(t0, da / (da - db));
        else if (db < 0.0f)
            t1 = std::min(t1, da / (da - db));
    }
    if (t0 > t1)
        return;
    Clip_Vertex p = t0 > 0.0f ? lerp(a, b, t0) : a;
    Clip_Vertex q = t1 < 1.0f ? lerp(a, b, t1) : b;

    const Render_Target& target = *target_;
    const Pipeline_State& st = *state_;
    Screen_Point sp = to_screen(p, target);
    Screen_Point sq = to_screen(q, target);
    float ddx = sq.x - sp.x;
    float ddy = sq.y - sp.y;
    bool x_major = std::fabs(ddx) >= std::fabs(ddy);
    float major_from = x_major ? sp.x : sp.y;
    float major_to = x_major ? sq.x : sq.y;
    float length = major_to - major_from;
    if (length == 0.0f)
        return;
    // Diamond exit, approximated: along the major axis, pixel i is drawn when lo - 0.5 < i <= hi - 0.5.
    float lo = std::min(major_from, major_to);
    float hi = std::max(major_from, major_to);
    int first = static_cast<int>(std::floor(lo - 0.5f)) + 1;
    int last = static_cast<int>(std::floor(hi - 0.5f));
    const float qp = 1.0f;
    const float qq = p.w / q.w;
    float scale_s = st.textured ? static_cast<float>(st.texture.width) : 0.0f;
    float scale_t = st.textured ? static_cast<float>(st.texture.height) : 0.0f;
    int minor_limit = x_major ? target.viewport_y + target.viewport_height : target.viewport_x + target.viewport_width;
    int minor_first = x_major ? target.viewport_y : target.viewport_x;
    int major_first = x_major ? target.viewport_x : target.viewport_y;
    int major_limit = x_major ? target.viewport_x + target.viewport_width : target.viewport_y + target.viewport_height;
    first = std::max(first, major_first);
    last = std::min(last, major_limit - 1);
    for (int i = first; i <= last; ++i) {
        float f = (static_cast<float>(i) - major_from) / length;
        float minor = x_major ? sp.y + f * ddy : sp.x + f * ddx;
        int m = static_cast<int>(std::floor(minor + 0.5f));
        if (m < minor_first || m >= minor_limit)
            continue;
        int x = x_major ? i : m;
        int y = x_major ? m : i;
        float w = qp + f * (qq - qp);
        auto mix = [&](float from, float to) { return (from * qp + f * (to * qq - from * qp)) / w; };
        uint32_t diffuse[4] = {round_channel(mix(p.r, q.r)), round_channel(mix(p.g, q.g)), round_channel(mix(p.b, q.b)),
                               round_channel(mix(p.a, q.a))};
        uint32_t texel = st.textured ? sample_generic(st.texture, st.mag_filter, mix(p.u, q.u) * scale_s,
                                                      mix(p.v, q.v) * scale_t)
                                     : 0;
        float z = sp.z + f * (sq.z - sp.z);
        size_t index = static_cast<size_t>(y) * target.width + x;
        shade_generic(st, texel, diffuse, z, target.colour + index, target.depth ? target.depth + index : nullptr);
    }
}

}
