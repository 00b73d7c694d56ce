/*
 * Scalar per-pixel helpers for the rasteriser: wrap-addressed texture sampling, texture-stage
 * combining, comparisons, blending and packing into the target. The _fast samplers wrap with masks
 * and so need power-of-two sizes. sample_generic wraps any size, including huge or non-finite
 * coordinates. shade_generic runs one pixel through depth test, stage combine, alpha test, depth
 * write and blend, reading every state at run time.
 */
#ifndef KAVO_PLATFORM_D3D9_RASTER_PIXEL_H
#define KAVO_PLATFORM_D3D9_RASTER_PIXEL_H

#include "d3d9/rasteriser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kavo_platform::d3d9 {

namespace {

// Texture coordinates (in texels) below this magnitude convert to int without overflow, also when
// scaled by 256 for the filter weights.
constexpr float SAFE_COORDINATE = 4194304.0f;

inline int fast_floor(float f)
{
    int i = static_cast<int>(f);
    // Truncation rounds toward zero, so negative non-integers step down by one: -1.5 truncates to
    // -1, then becomes -2.
    return i - (f < static_cast<float>(i));
}

inline uint32_t round_channel(float c)
{
    // Negative values and NaN both give 0.
    if (!(c > 0.0f))
        return 0;
    if (c >= 255.0f)
        return 255;
    return static_cast<uint32_t>(c + 0.5f);
}

inline uint32_t div255(uint32_t x)
{
    // Rounds x / 255 to the nearest integer: 127 gives 0, 128 gives 1.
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
    // % keeps the dividend's sign: -1 % 4 is -1, which becomes 3.
    return i < 0 ? i + size : i;
}

inline int wrap_index_large(double floored, int size)
{
    // For floors beyond int range, the same wrap is done in double.
    double m = std::fmod(floored, static_cast<double>(size));
    return static_cast<int>(m < 0.0 ? m + size : m);
}

inline uint64_t expand(uint32_t c)
{
    // Each byte gets its own 16-bit lane, so the weighted sums below (at most 255 * 256) never
    // spill into a neighbouring channel.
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
    // The vertical pass needs 32 bits per channel, so blue and red (lanes 0 and 2) and green and
    // alpha (lanes 1 and 3) are summed in separate words.
    uint64_t rb = (top & LANES) * (256 - wy) + (bottom & LANES) * wy + HALF;
    uint64_t ag = ((top >> 16) & LANES) * (256 - wy) + ((bottom >> 16) & LANES) * wy + HALF;
    return static_cast<uint32_t>(((ag >> 48) & 0xFF) << 24 | ((rb >> 48) & 0xFF) << 16 | ((ag >> 16) & 0xFF) << 8 |
                                 ((rb >> 16) & 0xFF));
}

// Point sample at texel coordinates (s, t) with WRAP addressing.
inline uint32_t sample_point_fast(const Texture_View& tex, float s, float t)
{
    // The mask wraps negative floors as well: -1 & 7 is 7.
    int x = fast_floor(s) & (tex.width - 1);
    int y = fast_floor(t) & (tex.height - 1);
    return tex.texels[y * tex.width + x] | tex.alpha_or;
}

inline uint32_t sample_linear_fast(const Texture_View& tex, float s, float t)
{
    // Texel centres land on multiples of 256: the high bits pick the texel and the low 8 bits
    // weight the next one. s = 3.75 gives 832, so texel 3 with weight 64.
    int sx = fast_floor((s - 0.5f) * 256.0f);
    int sy = fast_floor((t - 0.5f) * 256.0f);
    int mask_x = tex.width - 1;
    int mask_y = tex.height - 1;
    int x0 = (sx >> 8) & mask_x;
    // The right tap wraps from the last column to column 0.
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
    // Works in double, so coordinates of any finite size wrap. For s = 0.25: sx = -64, cell -1,
    // weight 192, so the taps are the last column and column 0.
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
    // Doubling can overflow a byte: 200 and 200 give 314, clamped to 255.
    case Stage_Op::modulate_2x: return std::min<uint32_t>(255, div255(2 * arg1 * arg2));
    case Stage_Op::add: return std::min<uint32_t>(255, arg1 + arg2);
    }
    return arg1;
}

inline uint32_t factor(Blend_Factor f, uint32_t alpha)
{
    switch (f) {
    case Blend_Factor::zero: return 0;
    // One is 255 because the blend result goes through div255.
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
    // A failed depth test leaves both colour and depth untouched.
    if (depth && st.depth_test && !compare(st.depth_func, z, *depth))
        return;
    uint32_t out[4];
    for (int c = 0; c < 4; ++c) {
        // c runs red, green, blue, alpha, matching diffuse; alpha sits at bit 24.
        uint32_t tex = channel(texel, c == 3 ? 24 : 16 - 8 * c);
        const Stage_Setup& stage = c == 3 ? st.alpha : st.colour;
        uint32_t a1 = stage.arg1 == Stage_Arg::texture ? tex : diffuse[c];
        uint32_t a2 = stage.arg2 == Stage_Arg::texture ? tex : diffuse[c];
        out[c] = stage_channel(stage.op, a1, a2);
    }
    uint32_t alpha = out[3];
    // Alpha testing comes before the depth write, so a rejected pixel keeps its old depth.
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

}

}

#endif
