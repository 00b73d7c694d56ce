/*
 * Holds the fast kernels' shared one-pixel tail and their dispatch tables. fast_pixels finishes a
 * span where the vector loops stop, with the same states the vector kernels take, so a span's last
 * pixels are shaded like the rest of it. kernel_for turns the runtime sampling, combine and blend
 * values into one instantiation of an instruction set's KERNEL template, going through
 * kernel_for_sampling and kernel_for_combine. For a state with no kernel it yields an empty
 * Span_Kernels.
 */
#ifndef KAVO_PLATFORM_D3D9_RASTER_FAST_H
#define KAVO_PLATFORM_D3D9_RASTER_FAST_H

#include "d3d9/raster_pixel.h"
#include "d3d9/raster_span.h"
#include "d3d9/raster_walk.h"

namespace kavo_platform::d3d9 {

namespace {

inline uint32_t saturate(uint32_t c)
{
    // Clamps a channel sum to 255: 200 + 100 gives 255.
    return c < 255 ? c : 255;
}

// What the vector loops leave of a span, one pixel at a time: x .. x_end of the span that starts at
// x_begin, with the fast kernels' states and shade_generic's arithmetic.
template <Sampling SAMPLING, Combine COMBINE, Blend_Mode BLEND>
inline void fast_pixels(const Triangle_Setup& t, int y, int x_begin, int x, int x_end)
{
    const Pipeline_State& st = *t.state;
    const Render_Target& target = *t.target;
    size_t row = static_cast<size_t>(y) * target.width;
    uint32_t* colour = target.colour + row;
    float* depth = target.depth + row;
    const Texture_View tex = st.texture;
    // With the alpha test off the floor is 0, and no unsigned alpha is below 0, so every pixel
    // passes.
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
    // Diffuse is the triangle's flat colour for every pixel, and s and t are used without a
    // division by q, unlike generic_span.
    const uint32_t dr = t.flat_rgba[0], dg = t.flat_rgba[1], db = t.flat_rgba[2], da = t.flat_rgba[3];
    for (; x < x_end; ++x) {
        // Each value is computed as start + step * k, with k counted from x_begin, rather than by
        // adding steps, so a pixel reached here is computed in the same form as a vector lane at
        // that x.
        float k = static_cast<float>(x - x_begin);
        float z = z0 + dz * k;
        // The test is written as a negated <= so that a NaN on either side fails it and the pixel
        // is skipped.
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
            r = saturate(channel(texel, 16) + dr);
            g = saturate(channel(texel, 8) + dg);
            b = saturate(channel(texel, 0) + db);
            a = div255((texel >> 24) * da);
        } else {
            r = dr;
            g = dg;
            b = db;
            a = da;
        }
        if (a < alpha_ref)
            continue;
        // Depth is written only after both the depth test and the alpha test have passed.
        depth[x] = z;
        uint32_t dst = colour[x];
        if constexpr (BLEND == Blend_Mode::alpha) {
            uint32_t ia = 255 - a;
            // Red and blue share one word as two 16-bit lanes. Each lane's sum is at most 255 *
            // 255 + 128, which is below 65536, so neither lane carries into the other. For a = 255
            // and r = 200 the lane holds 51128, and (51128 + 199) >> 8 gives 200, the rounded
            // quotient by 255.
            uint32_t rb = (r << 16 | b) * a + (dst & 0x00FF00FFu) * ia + 0x00800080u;
            uint32_t gg = g * a + ((dst >> 8) & 0xFF) * ia + 0x80u;
            rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
            gg = (gg + (gg >> 8)) >> 8;
            // Both blend modes write the destination alpha as 255.
            colour[x] = 0xFF000000u | rb | gg << 8;
        } else {
            // Additive blending adds the source, scaled by its alpha, to the destination and
            // clamps each channel.
            uint32_t nr = saturate(channel(dst, 16) + div255(r * a));
            uint32_t ng = saturate(channel(dst, 8) + div255(g * a));
            uint32_t nb = saturate(channel(dst, 0) + div255(b * a));
            colour[x] = 0xFF000000u | nr << 16 | ng << 8 | nb;
        }
    }
}

// One instruction set's table of kernels: KERNEL<S, C, B>::span and ::pair for each state the fast
// kernels know.
template <template <Sampling, Combine, Blend_Mode> class KERNEL, Sampling SAMPLING, Combine COMBINE,
          Blend_Mode BLEND>
inline Span_Kernels kernels()
{
    return {KERNEL<SAMPLING, COMBINE, BLEND>::span, KERNEL<SAMPLING, COMBINE, BLEND>::pair};
}

template <template <Sampling, Combine, Blend_Mode> class KERNEL, Sampling SAMPLING, Blend_Mode BLEND>
inline Span_Kernels kernel_for_combine(Combine combine)
{
    // Combine::diffuse has no textured kernel, so point and linear sampling with it fall through
    // to an empty table.
    switch (combine) {
    case Combine::texture: return kernels<KERNEL, SAMPLING, Combine::texture, BLEND>();
    case Combine::modulate: return kernels<KERNEL, SAMPLING, Combine::modulate, BLEND>();
    case Combine::add: return kernels<KERNEL, SAMPLING, Combine::add, BLEND>();
    case Combine::diffuse: break;
    }
    return {};
}

template <template <Sampling, Combine, Blend_Mode> class KERNEL, Blend_Mode BLEND>
inline Span_Kernels kernel_for_sampling(Sampling sampling, Combine combine)
{
    switch (sampling) {
    case Sampling::point: return kernel_for_combine<KERNEL, Sampling::point, BLEND>(combine);
    case Sampling::linear: return kernel_for_combine<KERNEL, Sampling::linear, BLEND>(combine);
    case Sampling::none:
        // Without sampling, only the diffuse combine has a kernel.
        return combine == Combine::diffuse ? kernels<KERNEL, Sampling::none, Combine::diffuse, BLEND>()
                                           : Span_Kernels{};
    }
    return {};
}

template <template <Sampling, Combine, Blend_Mode> class KERNEL>
inline Span_Kernels kernel_for(Sampling sampling, Combine combine, Blend_Mode blend)
{
    // Any blend other than additive takes the alpha kernels.
    return blend == Blend_Mode::additive ? kernel_for_sampling<KERNEL, Blend_Mode::additive>(sampling, combine)
                                         : kernel_for_sampling<KERNEL, Blend_Mode::alpha>(sampling, combine);
}

}

}

#endif
