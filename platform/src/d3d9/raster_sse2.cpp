#include "d3d9/raster_fast.h"

namespace kavo_platform::d3d9 {

namespace {

#if defined(__SSE2__)

// Four pixels at a time with the scalar loop's exact arithmetic: the same float expressions for
// depth and coordinates, the same integer rounding for colours.
inline __m128i floor_to_int(__m128 f)
{
    __m128i i = _mm_cvttps_epi32(f);
    return _mm_add_epi32(i, _mm_castps_si128(_mm_cmplt_ps(f, _mm_cvtepi32_ps(i))));
}

// Lanes set in the mask from if_set, the others from if_clear.
inline __m128 select(__m128 mask, __m128 if_clear, __m128 if_set)
{
    return _mm_or_ps(_mm_and_ps(mask, if_set), _mm_andnot_ps(mask, if_clear));
}

inline __m128i select(__m128i mask, __m128i if_clear, __m128i if_set)
{
    return _mm_or_si128(_mm_and_si128(mask, if_set), _mm_andnot_si128(mask, if_clear));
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
        return select(alpha_lanes, added, modulated);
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

#endif

}

#if defined(__SSE2__)

void set_draw_lanes(Triangle_Setup& t)
{
    const Pipeline_State& st = *t.state;
    const Texture_View& tex = st.texture;
    const uint32_t alpha_ref = st.alpha_test ? st.alpha_ref : 0;
    Span_Lanes& lanes = t.lanes;
    lanes.texture = {tex.texels, _mm_set1_epi32(tex.width - 1), _mm_set1_epi32(tex.height - 1),
                     _mm_cvtsi32_si128(tex.width_shift), false};
    lanes.alpha_floor = _mm_set1_epi32(static_cast<int>(alpha_ref) - 1);
    lanes.alpha_or = _mm_set1_epi32(static_cast<int>(tex.alpha_or));
}

void set_span_lanes(Triangle_Setup& t)
{
    const float ds = step(t, S);
    const float dt = step(t, T);
    Span_Lanes& lanes = t.lanes;
    lanes.texture.maybe_contiguous = ds > 0.75f && ds < 1.25f;
    // r, g, b, a to the 16-bit lanes b, g, r, a of two pixels.
    const __m128i rgba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.flat_rgba));
    const __m128i bgra = _mm_shuffle_epi32(rgba, _MM_SHUFFLE(3, 0, 1, 2));
    lanes.diffuse = _mm_packs_epi32(bgra, bgra);
    lanes.ds = _mm_set1_ps(ds);
    lanes.dt = _mm_set1_ps(dt);
    lanes.dz = _mm_set1_ps(step(t, Z));
    lanes.constant_t = dt == 0.0f;
    for (int i = 0; i < 4; ++i) {
        lanes.base[i] = t.base[i];
        lanes.dx[i] = t.dx[i];
        lanes.dy[i] = t.dy[i];
    }
}

#endif

namespace {

#if defined(__SSE2__)

// What stays the same along a row of the target.
struct Row_Pixels {
    uint32_t* colour;
    float* depth;
    Texture_Lanes tex;
    const Span_Lanes* lanes;
};

inline Row_Pixels row_pixels(const Triangle_Setup& t, int y, bool maybe_contiguous)
{
    const Render_Target& target = *t.target;
    const size_t row = static_cast<size_t>(y) * target.width;
    Row_Pixels pixels = {target.colour + row, target.depth + row, t.lanes.texture, &t.lanes};
    pixels.tex.maybe_contiguous = maybe_contiguous;
    return pixels;
}

// The lanes of the group at gx at or after x.
inline __m128i lanes_from(int gx, int x)
{
    return _mm_cmpgt_epi32(_mm_add_epi32(_mm_set1_epi32(gx), _mm_setr_epi32(0, 1, 2, 3)), _mm_set1_epi32(x - 1));
}

// Pixels gx .. gx + 3 at depths z; `sample` gives their texels once a pixel passes the depth test.
// Lanes outside the mask are written back as they were.
template <Sampling SAMPLING, Combine COMBINE, Blend_Mode BLEND, class SAMPLE>
inline void draw_group(const Row_Pixels& row, int gx, __m128 z, __m128 pass_mask, SAMPLE sample)
{
    const Span_Lanes& lanes = *row.lanes;
    const __m128i zero = _mm_setzero_si128();
    __m128 old_z = _mm_loadu_ps(row.depth + gx);
    __m128 z_pass = _mm_and_ps(_mm_cmple_ps(z, old_z), pass_mask);
    if (_mm_movemask_ps(z_pass) == 0)
        return;
    __m128i texels = zero;
    if constexpr (SAMPLING != Sampling::none)
        texels = _mm_or_si128(sample(), lanes.alpha_or);
    __m128i src_lo = combine_epu16<COMBINE>(_mm_unpacklo_epi8(texels, zero), lanes.diffuse);
    __m128i src_hi = combine_epu16<COMBINE>(_mm_unpackhi_epi8(texels, zero), lanes.diffuse);
    __m128i src = _mm_packus_epi16(src_lo, src_hi);
    __m128i alpha_pass = _mm_cmpgt_epi32(_mm_srli_epi32(src, 24), lanes.alpha_floor);
    __m128i pass = _mm_and_si128(alpha_pass, _mm_castps_si128(z_pass));
    if (_mm_movemask_epi8(pass) == 0)
        return;
    _mm_storeu_ps(row.depth + gx, select(_mm_castsi128_ps(pass), old_z, z));
    __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row.colour + gx));
    __m128i out_lo = blend_epu16<BLEND>(src_lo, _mm_unpacklo_epi8(dst, zero));
    __m128i out_hi = blend_epu16<BLEND>(src_hi, _mm_unpackhi_epi8(dst, zero));
    __m128i out = _mm_or_si128(_mm_packus_epi16(out_lo, out_hi), _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row.colour + gx), select(pass, dst, out));
}

#endif

// The engine's states, fixed at compile time: affine, flat-coloured triangles, power-of-two textures,
// depth LESSEQUAL with writes, alpha test GREATEREQUAL (ref 0 when off), SRCALPHA blending. Same
// arithmetic as shade_generic, so the output is identical.
template <Sampling SAMPLING, Combine COMBINE, Blend_Mode BLEND>
void fast_span(const Triangle_Setup& t, int y, int x_begin, int x_end)
{
    int x = x_begin;
#if defined(__SSE2__)
    const Row_Pixels row = row_pixels(t, y, t.lanes.texture.maybe_contiguous);
    float s0 = 0, t0 = 0;
    if constexpr (SAMPLING != Sampling::none) {
        s0 = start_value(t, S, x_begin, y);
        t0 = start_value(t, T, x_begin, y);
    }
    const float z0 = start_value(t, Z, x_begin, y);
    const Span_Lanes& lanes = t.lanes;
    const __m128 z0v = _mm_set1_ps(z0), s0v = _mm_set1_ps(s0), t0v = _mm_set1_ps(t0);
    const __m128 lane_k = _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f);
    const __m128i zero = _mm_setzero_si128();
    __m128i point_row = zero;
    Linear_Rows linear_row = {zero, zero, zero};
    if constexpr (SAMPLING == Sampling::point) {
        if (lanes.constant_t)
            point_row = point_rows(lanes.texture, t0v);
    } else if constexpr (SAMPLING == Sampling::linear) {
        if (lanes.constant_t)
            linear_row = linear_rows(lanes.texture, t0v);
    }

    auto group = [&](int gx, __m128 k, __m128 pass_mask) {
        draw_group<SAMPLING, COMBINE, BLEND>(row, gx, _mm_add_ps(z0v, _mm_mul_ps(lanes.dz, k)), pass_mask, [&] {
            __m128 s = _mm_add_ps(s0v, _mm_mul_ps(lanes.ds, k));
            __m128 tt = _mm_add_ps(t0v, _mm_mul_ps(lanes.dt, k));
            if constexpr (SAMPLING == Sampling::point)
                return sample_point4(row.tex, s, lanes.constant_t ? point_row : point_rows(row.tex, tt));
            else
                return sample_linear4(row.tex, s, lanes.constant_t ? linear_row : linear_rows(row.tex, tt));
        });
    };
    const __m128 all = _mm_castsi128_ps(_mm_set1_epi32(-1));
    __m128 k = lane_k;
    for (; x + 4 <= x_end; x += 4, k = _mm_add_ps(k, _mm_set1_ps(4.0f)))
        group(x, k, all);
    // The last pixels as one group ending at x_end: the lanes before x belong to this row, so they
    // can be read and written back unchanged.
    if (x < x_end && x_end >= 4) {
        const int gx = x_end - 4;
        group(gx, _mm_add_ps(_mm_set1_ps(static_cast<float>(gx - x_begin)), lane_k),
              _mm_castsi128_ps(lanes_from(gx, x)));
        x = x_end;
    }
#endif
    fast_pixels<SAMPLING, COMBINE, BLEND>(t, y, x_begin, x, x_end);
}

// Two spans side by side in four-pixel groups. A lane takes its own span's start value, step and
// distance k from that span's first pixel, so it computes start + step * k as fast_span does.
template <Sampling SAMPLING, Combine COMBINE, Blend_Mode BLEND>
__attribute__((always_inline)) inline void fast_pair(const Triangle_Setup& left, const Triangle_Setup& right, int y,
                                                     int x_begin, int split, int x_end)
{
#if defined(__SSE2__)
    if (x_end >= 4) {
        const Span_Lanes& a = left.lanes;
        const Span_Lanes& b = right.lanes;
        // The flat colour of left's corners is right's: the two triangles share two corners.
        const Row_Pixels row = row_pixels(left, y, a.texture.maybe_contiguous && b.texture.maybe_contiguous);
        auto start = [y](const Triangle_Setup& t, int x, int index) {
            return _mm_set1_ps(start_value(t, index, x, y));
        };
        const __m128 z0_a = start(left, x_begin, Z), z0_b = start(right, split, Z);
        __m128 s0_a = _mm_setzero_ps(), s0_b = s0_a, t0_a = s0_a, t0_b = s0_a;
        if constexpr (SAMPLING != Sampling::none) {
            s0_a = start(left, x_begin, S);
            s0_b = start(right, split, S);
            t0_a = start(left, x_begin, T);
            t0_b = start(right, split, T);
        }
        const bool constant_t = a.constant_t && b.constant_t;
        const __m128i begin_a = _mm_set1_epi32(x_begin), begin_b = _mm_set1_epi32(split);
        auto group = [&](int gx, __m128 pass_mask) {
            const __m128i in_b = lanes_from(gx, split);
            const __m128 b_lanes = _mm_castsi128_ps(in_b);
            const __m128i lane_x = _mm_add_epi32(_mm_set1_epi32(gx), _mm_setr_epi32(0, 1, 2, 3));
            const __m128 k = _mm_cvtepi32_ps(_mm_sub_epi32(lane_x, select(in_b, begin_a, begin_b)));
            auto pick = [&](__m128 on_a, __m128 on_b) { return select(b_lanes, on_a, on_b); };
            const __m128 z = _mm_add_ps(pick(z0_a, z0_b), _mm_mul_ps(pick(a.dz, b.dz), k));
            draw_group<SAMPLING, COMBINE, BLEND>(row, gx, z, pass_mask, [&] {
                __m128 s = _mm_add_ps(pick(s0_a, s0_b), _mm_mul_ps(pick(a.ds, b.ds), k));
                __m128 tt = constant_t ? pick(t0_a, t0_b)
                                       : _mm_add_ps(pick(t0_a, t0_b), _mm_mul_ps(pick(a.dt, b.dt), k));
                if constexpr (SAMPLING == Sampling::point)
                    return sample_point4(row.tex, s, point_rows(row.tex, tt));
                else
                    return sample_linear4(row.tex, s, linear_rows(row.tex, tt));
            });
        };
        const __m128 all = _mm_castsi128_ps(_mm_set1_epi32(-1));
        int x = x_begin;
        for (; x + 4 <= x_end; x += 4)
            group(x, all);
        if (x < x_end) {
            const int gx = x_end - 4;
            group(gx, _mm_castsi128_ps(lanes_from(gx, x)));
        }
        return;
    }
#endif
    fast_span<SAMPLING, COMBINE, BLEND>(left, y, x_begin, split);
    fast_span<SAMPLING, COMBINE, BLEND>(right, y, split, x_end);
}

template <Sampling SAMPLING, Combine COMBINE, Blend_Mode BLEND>
void fast_rows(Triangle_Walk& a, Triangle_Walk& b, bool rectangle)
{
    interleave_rows(
        a, b, rectangle,
        [&](int y, int x_begin, int x_end) { fast_span<SAMPLING, COMBINE, BLEND>(a.setup, y, x_begin, x_end); },
        [&](int y, int x_begin, int x_end) { fast_span<SAMPLING, COMBINE, BLEND>(b.setup, y, x_begin, x_end); },
        [&](bool a_left, int y, int x_begin, int split, int x_end) {
            const Triangle_Setup& left = a_left ? a.setup : b.setup;
            const Triangle_Setup& right = a_left ? b.setup : a.setup;
            fast_pair<SAMPLING, COMBINE, BLEND>(left, right, y, x_begin, split, x_end);
        });
}

template <Sampling SAMPLING, Combine COMBINE, Blend_Mode BLEND>
struct Kernel {
    static constexpr Rasteriser::Span_Function span = fast_span<SAMPLING, COMBINE, BLEND>;
    static constexpr Rasteriser::Pair_Function pair = fast_rows<SAMPLING, COMBINE, BLEND>;
};

}

Span_Kernels sse2_span_kernels(Sampling sampling, Combine combine, Blend_Mode blend)
{
    return kernel_for<Kernel>(sampling, combine, blend);
}

}
