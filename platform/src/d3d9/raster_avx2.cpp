// Built with AVX2 enabled and called only where the processor has it. Everything here has internal
// linkage and calls no library code, so no AVX2 instruction reaches the rest of the program.
#include "d3d9/raster_fast.h"

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace kavo_platform::d3d9 {

#if defined(__AVX2__)

namespace {

// The SSE2 kernels' arithmetic on eight pixels: 16-bit lanes hold pixels 0, 1, 4, 5 (low halves)
// and 2, 3, 6, 7 (high halves), as the 128-bit unpacks leave them, and every pack restores the order.
// Exact for the coordinates the fast kernels take (below 2^31 in magnitude).
inline __m256i floor_to_int(__m256 f)
{
    return _mm256_cvttps_epi32(_mm256_floor_ps(f));
}

inline __m256i div255_epu16(__m256i x)
{
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

inline __m256i broadcast_alpha(__m256i c)
{
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(c, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

template <Combine COMBINE>
inline __m256i combine_epu16(__m256i texel, __m256i diffuse)
{
    if constexpr (COMBINE == Combine::texture)
        return texel;
    else if constexpr (COMBINE == Combine::modulate)
        return div255_epu16(_mm256_mullo_epi16(texel, diffuse));
    else if constexpr (COMBINE == Combine::add) {
        const __m256i alpha_lanes = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
        __m256i modulated = div255_epu16(_mm256_mullo_epi16(texel, diffuse));
        __m256i added = _mm256_min_epi16(_mm256_add_epi16(texel, diffuse), _mm256_set1_epi16(255));
        return _mm256_blendv_epi8(added, modulated, alpha_lanes);
    } else
        return diffuse;
}

template <Blend_Mode BLEND>
inline __m256i blend_epu16(__m256i src, __m256i dst)
{
    __m256i alpha = broadcast_alpha(src);
    if constexpr (BLEND == Blend_Mode::alpha) {
        __m256i inverse = _mm256_sub_epi16(_mm256_set1_epi16(255), alpha);
        return div255_epu16(_mm256_add_epi16(_mm256_mullo_epi16(src, alpha), _mm256_mullo_epi16(dst, inverse)));
    } else {
        __m256i added = _mm256_add_epi16(dst, div255_epu16(_mm256_mullo_epi16(src, alpha)));
        return _mm256_min_epi16(added, _mm256_set1_epi16(255));
    }
}

inline __m256i lane_index()
{
    return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
}

// The texture as the eight-pixel loop reads it.
struct Texture_Lanes8 {
    const int* texels;
    __m256i mask_x;
    __m256i mask_y;
    __m128i shift;
    bool maybe_contiguous;
};

// Side by side indices make one load, others a gather.
inline __m256i fetch(const Texture_Lanes8& tex, __m256i index)
{
    if (tex.maybe_contiguous) {
        __m256i base = _mm256_sub_epi32(index, lane_index());
        __m256i first = _mm256_permutevar8x32_epi32(base, _mm256_setzero_si256());
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(base, first)) == -1)
            return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tex.texels + _mm256_extract_epi32(index, 0)));
    }
    return _mm256_i32gather_epi32(tex.texels, index, 4);
}

inline __m256i point_rows(const Texture_Lanes8& tex, __m256 t)
{
    return _mm256_sll_epi32(_mm256_and_si256(floor_to_int(t), tex.mask_y), tex.shift);
}

inline __m256i sample_point8(const Texture_Lanes8& tex, __m256 s, __m256i rows)
{
    return fetch(tex, _mm256_add_epi32(rows, _mm256_and_si256(floor_to_int(s), tex.mask_x)));
}

struct Linear_Rows {
    __m256i row0;
    __m256i row1;
    __m256i weights;
};

inline Linear_Rows linear_rows(const Texture_Lanes8& tex, __m256 t)
{
    __m256i sy = floor_to_int(_mm256_mul_ps(_mm256_sub_ps(t, _mm256_set1_ps(0.5f)), _mm256_set1_ps(256.0f)));
    __m256i wy = _mm256_and_si256(sy, _mm256_set1_epi32(255));
    __m256i y0 = _mm256_srai_epi32(sy, 8);
    __m256i y1 = _mm256_add_epi32(y0, _mm256_set1_epi32(1));
    return {_mm256_sll_epi32(_mm256_and_si256(y0, tex.mask_y), tex.shift),
            _mm256_sll_epi32(_mm256_and_si256(y1, tex.mask_y), tex.shift),
            _mm256_or_si256(_mm256_sub_epi32(_mm256_set1_epi32(256), wy), _mm256_slli_epi32(wy, 16))};
}

inline __m256i blend_taps(__m256i c0, __m256i c1, __m256i wx)
{
    __m256i inverse = _mm256_sub_epi16(_mm256_set1_epi16(256), wx);
    return _mm256_add_epi16(_mm256_mullo_epi16(c0, inverse), _mm256_mullo_epi16(c1, wx));
}

inline __m256i blend_rows(__m256i top, __m256i bottom, __m256i weights_a, __m256i weights_b)
{
    const __m256i bias = _mm256_set1_epi16(-32768);
    const __m256i restore_and_round = _mm256_set1_epi32(32768 * 257);
    top = _mm256_xor_si256(top, bias);
    bottom = _mm256_xor_si256(bottom, bias);
    __m256i a = _mm256_madd_epi16(_mm256_unpacklo_epi16(top, bottom), weights_a);
    __m256i b = _mm256_madd_epi16(_mm256_unpackhi_epi16(top, bottom), weights_b);
    a = _mm256_srli_epi32(_mm256_add_epi32(a, restore_and_round), 16);
    b = _mm256_srli_epi32(_mm256_add_epi32(b, restore_and_round), 16);
    return _mm256_packs_epi32(a, b);
}

// `one_row`: every pixel reads the same two rows.
inline __m256i sample_linear8(const Texture_Lanes8& tex, __m256 s, const Linear_Rows& rows, bool one_row)
{
    const __m256i zero = _mm256_setzero_si256();
    __m256i sx = floor_to_int(_mm256_mul_ps(_mm256_sub_ps(s, _mm256_set1_ps(0.5f)), _mm256_set1_ps(256.0f)));
    __m256i x0 = _mm256_and_si256(_mm256_srai_epi32(sx, 8), tex.mask_x);
    __m256i x1 = _mm256_and_si256(_mm256_add_epi32(x0, _mm256_set1_epi32(1)), tex.mask_x);
    __m256i c00, c10, c01, c11;
    int first = _mm256_cvtsi256_si32(x0);
    // Eight texels side by side with their right-hand neighbours in the row: four loads.
    if (one_row && tex.maybe_contiguous && first + 8 <= _mm256_cvtsi256_si32(tex.mask_x) &&
        _mm256_movemask_epi8(_mm256_cmpeq_epi32(x0, _mm256_add_epi32(_mm256_set1_epi32(first), lane_index()))) == -1) {
        const int* row0 = tex.texels + _mm256_cvtsi256_si32(rows.row0) + first;
        const int* row1 = tex.texels + _mm256_cvtsi256_si32(rows.row1) + first;
        c00 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row0));
        c10 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row0 + 1));
        c01 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row1));
        c11 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row1 + 1));
    } else {
        c00 = fetch(tex, _mm256_add_epi32(rows.row0, x0));
        c10 = fetch(tex, _mm256_add_epi32(rows.row0, x1));
        c01 = fetch(tex, _mm256_add_epi32(rows.row1, x0));
        c11 = fetch(tex, _mm256_add_epi32(rows.row1, x1));
    }
    __m256i wx = _mm256_and_si256(sx, _mm256_set1_epi32(255));
    wx = _mm256_or_si256(wx, _mm256_slli_epi32(wx, 16));
    __m256i wx_lo = _mm256_unpacklo_epi32(wx, wx);
    __m256i wx_hi = _mm256_unpackhi_epi32(wx, wx);
    __m256i top_lo = blend_taps(_mm256_unpacklo_epi8(c00, zero), _mm256_unpacklo_epi8(c10, zero), wx_lo);
    __m256i top_hi = blend_taps(_mm256_unpackhi_epi8(c00, zero), _mm256_unpackhi_epi8(c10, zero), wx_hi);
    __m256i bottom_lo = blend_taps(_mm256_unpacklo_epi8(c01, zero), _mm256_unpacklo_epi8(c11, zero), wx_lo);
    __m256i bottom_hi = blend_taps(_mm256_unpackhi_epi8(c01, zero), _mm256_unpackhi_epi8(c11, zero), wx_hi);
    __m256i w = rows.weights;
    __m256i lo = blend_rows(top_lo, bottom_lo, _mm256_shuffle_epi32(w, 0x00), _mm256_shuffle_epi32(w, 0x55));
    __m256i hi = blend_rows(top_hi, bottom_hi, _mm256_shuffle_epi32(w, 0xAA), _mm256_shuffle_epi32(w, 0xFF));
    return _mm256_packus_epi16(lo, hi);
}

// start_value of s, t and z (lanes 0, 1, 2) with the same double operations, in one vector.
inline __m128 start_values(const Triangle_Setup& t, int y, int x_begin)
{
    const Span_Lanes& lanes = t.lanes;
    const __m256d x = _mm256_set1_pd(static_cast<double>(x_begin) - t.origin_x);
    const __m256d y_offset = _mm256_set1_pd(static_cast<double>(y) - t.origin_y);
    const __m256d along_row = _mm256_add_pd(_mm256_load_pd(lanes.base), _mm256_mul_pd(_mm256_load_pd(lanes.dx), x));
    return _mm256_cvtpd_ps(_mm256_add_pd(along_row, _mm256_mul_pd(_mm256_load_pd(lanes.dy), y_offset)));
}

template <int LANE>
inline __m256 broadcast_lane(__m128 v)
{
    return _mm256_broadcastss_ps(_mm_shuffle_ps(v, v, _MM_SHUFFLE(LANE, LANE, LANE, LANE)));
}

inline __m256 lane_k()
{
    return _mm256_setr_ps(0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f);
}

// The lanes of the group at gx at or after x.
inline __m256i lanes_from(int gx, int x)
{
    return _mm256_cmpgt_epi32(_mm256_add_epi32(_mm256_set1_epi32(gx), lane_index()), _mm256_set1_epi32(x - 1));
}

// What stays the same along a row of the target, or along all rows of a quad.
struct Row_Pixels {
    uint32_t* colour;
    float* depth;
    Texture_Lanes8 tex;
    __m256i diffuse;
    __m256i alpha_floor;
    __m256i alpha_or;
};

inline Row_Pixels row_pixels(const Triangle_Setup& t, int y, bool maybe_contiguous)
{
    const Render_Target& target = *t.target;
    const size_t row = static_cast<size_t>(y) * target.width;
    const Span_Lanes& lanes = t.lanes;
    return {target.colour + row,
            target.depth + row,
            {reinterpret_cast<const int*>(lanes.texture.texels), _mm256_broadcastsi128_si256(lanes.texture.mask_x),
             _mm256_broadcastsi128_si256(lanes.texture.mask_y), lanes.texture.shift, maybe_contiguous},
            _mm256_broadcastsi128_si256(lanes.diffuse),
            _mm256_broadcastsi128_si256(lanes.alpha_floor),
            _mm256_broadcastsi128_si256(lanes.alpha_or)};
}

// Pixels gx .. gx + 7 of the row at depths z; `sample` gives their texels once a pixel passes the
// depth test. Lanes outside the mask are written back as they were.
template <Sampling SAMPLING, Combine COMBINE, Blend_Mode BLEND, class SAMPLE>
__attribute__((always_inline)) inline void draw_group(const Row_Pixels& row, size_t gx, __m256 z, __m256 pass_mask,
                                                      SAMPLE sample)
{
    const __m256i zero = _mm256_setzero_si256();
    __m256 old_z = _mm256_loadu_ps(row.depth + gx);
    __m256 z_pass = _mm256_and_ps(_mm256_cmp_ps(z, old_z, _CMP_LE_OS), pass_mask);
    if (_mm256_movemask_ps(z_pass) == 0)
        return;
    __m256i texels = zero;
    if constexpr (SAMPLING != Sampling::none)
        texels = _mm256_or_si256(sample(), row.alpha_or);
    __m256i src_lo = combine_epu16<COMBINE>(_mm256_unpacklo_epi8(texels, zero), row.diffuse);
    __m256i src_hi = combine_epu16<COMBINE>(_mm256_unpackhi_epi8(texels, zero), row.diffuse);
    __m256i src = _mm256_packus_epi16(src_lo, src_hi);
    __m256i alpha_pass = _mm256_cmpgt_epi32(_mm256_srli_epi32(src, 24), row.alpha_floor);
    __m256i pass = _mm256_and_si256(alpha_pass, _mm256_castps_si256(z_pass));
    if (_mm256_testz_si256(pass, pass))
        return;
    __m256 pass_f = _mm256_castsi256_ps(pass);
    _mm256_storeu_ps(row.depth + gx, _mm256_blendv_ps(old_z, z, pass_f));
    __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row.colour + gx));
    __m256i out_lo = blend_epu16<BLEND>(src_lo, _mm256_unpacklo_epi8(dst, zero));
    __m256i out_hi = blend_epu16<BLEND>(src_hi, _mm256_unpackhi_epi8(dst, zero));
    __m256i out = _mm256_or_si256(_mm256_packus_epi16(out_lo, out_hi), _mm256_set1_epi32(int(0xFF000000u)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row.colour + gx), _mm256_blendv_epi8(dst, out, pass));
}

// The SSE2 kernel's states and results, eight pixels at a time.
template <Sampling SAMPLING, Combine COMBINE, Blend_Mode BLEND>
void fast_span(const Triangle_Setup& t, int y, int x_begin, int x_end)
{
    const Row_Pixels row = row_pixels(t, y, t.lanes.texture.maybe_contiguous);
    const Span_Lanes& lanes = t.lanes;
    const __m128 start = start_values(t, y, x_begin);
    const __m256 z0 = broadcast_lane<2>(start), s0 = broadcast_lane<0>(start), t0 = broadcast_lane<1>(start);
    const __m256 dz = _mm256_broadcast_ps(&lanes.dz), ds = _mm256_broadcast_ps(&lanes.ds),
                 dt = _mm256_broadcast_ps(&lanes.dt);
    const bool constant_t = lanes.constant_t;
    __m256i point_row = _mm256_setzero_si256();
    Linear_Rows linear_row = {point_row, point_row, point_row};
    if constexpr (SAMPLING == Sampling::point) {
        if (constant_t)
            point_row = point_rows(row.tex, t0);
    } else if constexpr (SAMPLING == Sampling::linear) {
        if (constant_t)
            linear_row = linear_rows(row.tex, t0);
    }
    auto group = [&](int gx, __m256 k, __m256 pass_mask) {
        draw_group<SAMPLING, COMBINE, BLEND>(row, gx, _mm256_add_ps(z0, _mm256_mul_ps(dz, k)), pass_mask, [&] {
            __m256 s = _mm256_add_ps(s0, _mm256_mul_ps(ds, k));
            __m256 tt = _mm256_add_ps(t0, _mm256_mul_ps(dt, k));
            if constexpr (SAMPLING == Sampling::point)
                return sample_point8(row.tex, s, constant_t ? point_row : point_rows(row.tex, tt));
            else
                return constant_t ? sample_linear8(row.tex, s, linear_row, true)
                                  : sample_linear8(row.tex, s, linear_rows(row.tex, tt), false);
        });
    };
    const __m256 all = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    int x = x_begin;
    __m256 k = lane_k();
    for (; x + 8 <= x_end; x += 8, k = _mm256_add_ps(k, _mm256_set1_ps(8.0f)))
        group(x, k, all);
    // The last pixels as one group ending at x_end, as the SSE2 kernel does with four.
    if (x < x_end && x_end >= 8) {
        const int gx = x_end - 8;
        group(gx, _mm256_add_ps(_mm256_set1_ps(static_cast<float>(gx - x_begin)), lane_k()),
              _mm256_castsi256_ps(lanes_from(gx, x)));
        x = x_end;
    }
    fast_pixels<SAMPLING, COMBINE, BLEND>(t, y, x_begin, x, x_end);
}

// One triangle's steps along a row, and what its rows start from.
struct Side8 {
    const Triangle_Setup* setup;
    __m256 dz;
    __m256 ds;
    __m256 dt;
};

inline Side8 side8(const Triangle_Setup& t)
{
    const Span_Lanes& lanes = t.lanes;
    return {&t, _mm256_broadcast_ps(&lanes.dz), _mm256_broadcast_ps(&lanes.ds), _mm256_broadcast_ps(&lanes.dt)};
}

// Two spans side by side in eight-pixel groups on row y of `row`'s target: `left` from x_begin to
// split, `right` from split to x_end. A lane takes its own span's start value, step and distance k
// from that span's first pixel, so it computes start + step * k as fast_span does.
template <Sampling SAMPLING, Combine COMBINE, Blend_Mode BLEND>
__attribute__((always_inline)) inline void fast_pair(const Row_Pixels& row, bool constant_t, const Side8& left,
                                                     const Side8& right, int y, int x_begin, int split, int x_end)
{
    if (x_end < 8) {
        fast_span<SAMPLING, COMBINE, BLEND>(*left.setup, y, x_begin, split);
        fast_span<SAMPLING, COMBINE, BLEND>(*right.setup, y, split, x_end);
        return;
    }
    const size_t offset = static_cast<size_t>(y) * left.setup->target->width;
    const __m128 start_l = start_values(*left.setup, y, x_begin);
    const __m128 start_r = start_values(*right.setup, y, split);
    // s, t and z of the left span in lanes 0 to 2, of the right one in lanes 4 to 6.
    const __m256 starts = _mm256_set_m128(start_r, start_l);
    // A constant t reads the rows of t0 for every k, as fast_span does; bilinear rows are worked out
    // once per side.
    const __m256i zero = _mm256_setzero_si256();
    Linear_Rows linear_l = {zero, zero, zero}, linear_r = linear_l;
    bool same_rows = false;
    if constexpr (SAMPLING == Sampling::linear) {
        if (constant_t) {
            linear_l = linear_rows(row.tex, broadcast_lane<1>(start_l));
            linear_r = linear_rows(row.tex, broadcast_lane<1>(start_r));
            same_rows = _mm256_movemask_epi8(_mm256_cmpeq_epi32(linear_l.row0, linear_r.row0)) == -1;
        }
    }
    auto group = [&](int gx, __m256 pass_mask) __attribute__((always_inline)) {
        const __m256i lane_x = _mm256_add_epi32(_mm256_set1_epi32(gx), lane_index());
        const __m256i in_r = _mm256_cmpgt_epi32(lane_x, _mm256_set1_epi32(split - 1));
        const __m256 r_lanes = _mm256_castsi256_ps(in_r);
        auto pick = [&](__m256 on_l, __m256 on_r) { return _mm256_blendv_ps(on_l, on_r, r_lanes); };
        auto pick_i = [&](__m256i on_l, __m256i on_r) { return _mm256_blendv_epi8(on_l, on_r, in_r); };
        const __m256 k = _mm256_cvtepi32_ps(
            _mm256_sub_epi32(lane_x, pick_i(_mm256_set1_epi32(x_begin), _mm256_set1_epi32(split))));
        // Each lane's start value of an attribute from its side's half of `starts`.
        const __m256i side = _mm256_and_si256(in_r, _mm256_set1_epi32(4));
        auto start = [&](int lane) {
            return _mm256_permutevar8x32_ps(starts, _mm256_add_epi32(side, _mm256_set1_epi32(lane)));
        };
        const __m256 z = _mm256_add_ps(start(2), _mm256_mul_ps(pick(left.dz, right.dz), k));
        draw_group<SAMPLING, COMBINE, BLEND>(row, offset + gx, z, pass_mask, [&]() __attribute__((always_inline)) {
            const __m256 s = _mm256_add_ps(start(0), _mm256_mul_ps(pick(left.ds, right.ds), k));
            const __m256 t0 = start(1);
            auto t_at_k = [&] { return _mm256_add_ps(t0, _mm256_mul_ps(pick(left.dt, right.dt), k)); };
            if constexpr (SAMPLING == Sampling::point) {
                return sample_point8(row.tex, s, point_rows(row.tex, constant_t ? t0 : t_at_k()));
            } else {
                if (!constant_t)
                    return sample_linear8(row.tex, s, linear_rows(row.tex, t_at_k()), false);
                // All eight lanes read the same texel rows unless they take both sides' different rows.
                const bool one_row = same_rows || gx >= split || gx + 8 <= split;
                const Linear_Rows rows = {pick_i(linear_l.row0, linear_r.row0), pick_i(linear_l.row1, linear_r.row1),
                                          pick_i(linear_l.weights, linear_r.weights)};
                return sample_linear8(row.tex, s, rows, one_row);
            }
        });
    };
    const __m256 all = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    int x = x_begin;
    for (; x + 8 <= x_end; x += 8)
        group(x, all);
    if (x < x_end) {
        const int gx = x_end - 8;
        group(gx, _mm256_castsi256_ps(lanes_from(gx, x)));
    }
}

template <Sampling SAMPLING, Combine COMBINE, Blend_Mode BLEND>
void fast_rows(Triangle_Walk& a, Triangle_Walk& b, bool rectangle)
{
    // The flat colour of a's corners is b's: the two triangles share two corners.
    const Row_Pixels first_row =
        row_pixels(a.setup, 0, a.setup.lanes.texture.maybe_contiguous && b.setup.lanes.texture.maybe_contiguous);
    const bool constant_t = a.setup.lanes.constant_t && b.setup.lanes.constant_t;
    const Side8 side_a = side8(a.setup), side_b = side8(b.setup);
    // A span on its own is the left one of a pair whose right one is empty. A lane whose triangle has a
    // constant t reads the same texel row either way.
    auto pair = [&](bool a_left, int y, int x_begin, int split, int x_end) __attribute__((always_inline)) {
        fast_pair<SAMPLING, COMBINE, BLEND>(first_row, constant_t, a_left ? side_a : side_b, a_left ? side_b : side_a,
                                            y, x_begin, split, x_end);
    };
    interleave_rows(
        a, b, rectangle, [&](int y, int x_begin, int x_end) { pair(true, y, x_begin, x_end, x_end); },
        [&](int y, int x_begin, int x_end) { pair(false, y, x_begin, x_end, x_end); }, pair);
}

template <Sampling SAMPLING, Combine COMBINE, Blend_Mode BLEND>
struct Kernel {
    static constexpr Rasteriser::Span_Function span = fast_span<SAMPLING, COMBINE, BLEND>;
    static constexpr Rasteriser::Pair_Function pair = fast_rows<SAMPLING, COMBINE, BLEND>;
};

}

Span_Kernels avx2_span_kernels(Sampling sampling, Combine combine, Blend_Mode blend)
{
    return kernel_for<Kernel>(sampling, combine, blend);
}

#else

Span_Kernels avx2_span_kernels(Sampling, Combine, Blend_Mode)
{
    return {};
}

#endif

}
