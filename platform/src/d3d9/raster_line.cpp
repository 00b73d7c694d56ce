/*
 * Draws one line segment. It clips the segment parametrically, projects both ends to the screen
 * and steps one pixel at a time along the major axis, rounding the minor coordinate. For each
 * pixel it interpolates colour, texture coordinates and depth and passes them to shade_generic.
 */
#include "d3d9/rasteriser.h"

#include "d3d9/raster_clip.h"
#include "d3d9/raster_pixel.h"

#include <algorithm>
#include <cmath>

namespace kavo_platform::d3d9 {

void Rasteriser::line(const Clip_Vertex& a, const Clip_Vertex& b)
{
    if (!finite_position(a) || !finite_position(b))
        return;
    // Parametric clip of the segment against the same planes as triangles.
    float t0 = 0.0f, t1 = 1.0f;
    for (int plane = 0; plane < CLIP_PLANES; ++plane) {
        float da = plane_distance(a, plane, guard_x_, guard_y_);
        float db = plane_distance(b, plane, guard_x_, guard_y_);
        // Both ends behind one plane: the whole segment is outside, so nothing is drawn.
        if (da < 0.0f && db < 0.0f)
            return;
        // da / (da - db) is where the distance crosses zero: da = -1 and db = 3 give t = 0.25, so
        // t0 rises to at least 0.25.
        if (da < 0.0f)
            t0 = std::max(t0, da / (da - db));
        else if (db < 0.0f)
            t1 = std::min(t1, da / (da - db));
    }
    // The intervals the planes keep do not overlap, so no part of the segment survives.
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
    // Zero length along the larger axis means both ends land on the same point.
    if (length == 0.0f)
        return;
    // Diamond exit, approximated: along the major axis, pixel i is drawn when lo - 0.5 < i <= hi - 0.5.
    float lo = std::min(major_from, major_to);
    float hi = std::max(major_from, major_to);
    // Example: lo 2.3 and hi 5.7 give first = floor(1.8) + 1 = 2 and last = floor(5.2) = 5, so
    // pixels 2 to 5 are drawn.
    int first = static_cast<int>(std::floor(lo - 0.5f)) + 1;
    int last = static_cast<int>(std::floor(hi - 0.5f));
    const float qp = 1.0f;
    // Perspective weights relative to p: mix divides the q-weighted blend by the interpolated w,
    // so attributes follow 1/w rather than screen distance.
    const float qq = p.w / q.w;
    float scale_s = st.textured ? static_cast<float>(st.texture.width) : 0.0f;
    float scale_t = st.textured ? static_cast<float>(st.texture.height) : 0.0f;
    int row_first = std::max(target.viewport_y, target.first_row);
    // Exclusive end of the rows both the viewport and the target's row band allow.
    int row_limit = std::min(target.viewport_y + target.viewport_height - 1, target.last_row) + 1;
    int column_limit = target.viewport_x + target.viewport_width;
    int minor_limit = x_major ? row_limit : column_limit;
    int minor_first = x_major ? row_first : target.viewport_x;
    int major_first = x_major ? target.viewport_x : row_first;
    int major_limit = x_major ? column_limit : row_limit;
    // Clamping the major range here keeps every drawn pixel inside the viewport along that axis.
    first = std::max(first, major_first);
    last = std::min(last, major_limit - 1);
    for (int i = first; i <= last; ++i) {
        // length keeps its sign, so f still runs from p to q when the line runs backwards: going
        // from 5.7 to 2.3, i = 5 gives f of about 0.21.
        float f = (static_cast<float>(i) - major_from) / length;
        float minor = x_major ? sp.y + f * ddy : sp.x + f * ddx;
        int m = static_cast<int>(std::floor(minor + 0.5f));
        // Only this pixel is skipped; later pixels may round back inside.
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
        // Depth is interpolated linearly in screen space, without the perspective weights.
        float z = sp.z + f * (sq.z - sp.z);
        size_t index = static_cast<size_t>(y) * target.width + x;
        shade_generic(st, texel, diffuse, z, target.colour + index, target.depth ? target.depth + index : nullptr);
    }
}

}
