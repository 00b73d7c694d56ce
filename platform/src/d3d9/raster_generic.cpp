/*
 * Shades one row span of a triangle pixel by pixel, for any pipeline state. Each attribute's start
 * and step are computed once, and each pixel evaluates them at its distance from x_begin. It then
 * samples the texture when one is bound and hands texel, colour and depth to shade_generic.
 */
#include "d3d9/raster_pixel.h"
#include "d3d9/raster_span.h"

namespace kavo_platform::d3d9 {

void generic_span(const Triangle_Setup& t, int y, int x_begin, int x_end)
{
    const Pipeline_State& st = *t.state;
    const Render_Target& target = *t.target;
    size_t row = static_cast<size_t>(y) * target.width;
    uint32_t* colour = target.colour + row;
    // A target without a depth buffer passes null on to shade_generic for each pixel.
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
        // Unless the triangle is affine, each pixel's attributes are divided by the interpolated
        // q; z never is.
        float inv_q = t.affine ? 1.0f : 1.0f / (value[Q] + delta[Q] * k);
        if (!t.flat)
            for (int c = 0; c < 4; ++c)
                diffuse[c] = round_channel((value[R + c] + delta[R + c] * k) * inv_q);
        uint32_t texel = 0;
        if (st.textured) {
            float s = (value[S] + delta[S] * k) * inv_q;
            float tt = (value[T] + delta[T] * k) * inv_q;
            // The fast samplers take only point or linear filtering, so any filter other than
            // point goes to the linear one.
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

}
