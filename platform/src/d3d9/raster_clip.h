#ifndef KAVO_PLATFORM_D3D9_RASTER_CLIP_H
#define KAVO_PLATFORM_D3D9_RASTER_CLIP_H

#include "d3d9/rasteriser.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kavo_platform::d3d9 {

namespace {

// Clip-space plane tests: near, far, w > 0 and the guard band.
constexpr int CLIP_PLANES = 7;
constexpr float MIN_W = 1e-6f;
// The guard band keeps screen coordinates within +-16384 pixels of the viewport.
constexpr float GUARD_PIXELS = 16384.0f;

// The guard band's planes in clip space: |x| <= factor * w for a viewport `size` pixels wide.
inline float guard_factor(int size)
{
    return 1.0f + 2.0f * GUARD_PIXELS / static_cast<float>(size > 1 ? size : 1);
}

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

// Bit p set when the vertex is outside plane p: plane_distance's tests, without a branch per plane.
inline unsigned outcode(const Clip_Vertex& v, float gx, float gy)
{
    return unsigned(v.z < 0.0f) | unsigned(v.w - v.z < 0.0f) << 1 | unsigned(v.w - MIN_W < 0.0f) << 2 |
           unsigned(v.x + gx * v.w < 0.0f) << 3 | unsigned(gx * v.w - v.x < 0.0f) << 4 |
           unsigned(v.y + gy * v.w < 0.0f) << 5 | unsigned(gy * v.w - v.y < 0.0f) << 6;
}

#if defined(__SSE2__)
// outcode's tests for four corners at once, given as lanes: a lane is set where its corner is outside
// any plane.
inline __m128 outside_any_plane(__m128 x, __m128 y, __m128 z, __m128 w, float gx, float gy)
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 gx_w = _mm_mul_ps(_mm_set1_ps(gx), w), gy_w = _mm_mul_ps(_mm_set1_ps(gy), w);
    __m128 outside = _mm_cmplt_ps(z, zero);
    outside = _mm_or_ps(outside, _mm_cmplt_ps(_mm_sub_ps(w, z), zero));
    outside = _mm_or_ps(outside, _mm_cmplt_ps(_mm_sub_ps(w, _mm_set1_ps(MIN_W)), zero));
    outside = _mm_or_ps(outside, _mm_cmplt_ps(_mm_add_ps(x, gx_w), zero));
    outside = _mm_or_ps(outside, _mm_cmplt_ps(_mm_sub_ps(gx_w, x), zero));
    outside = _mm_or_ps(outside, _mm_cmplt_ps(_mm_add_ps(y, gy_w), zero));
    return _mm_or_ps(outside, _mm_cmplt_ps(_mm_sub_ps(gy_w, y), zero));
}
#endif

inline Clip_Vertex lerp(const Clip_Vertex& a, const Clip_Vertex& b, float f)
{
    auto mix = [f](float p, float q) { return p + f * (q - p); };
    return {mix(a.x, b.x), mix(a.y, b.y), mix(a.z, b.z), mix(a.w, b.w), mix(a.u, b.u),
            mix(a.v, b.v), mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

inline bool finite_position(const Clip_Vertex& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

struct Screen_Point {
    float x, y, z;
};

inline Screen_Point to_screen(const Clip_Vertex& v, const Render_Target& target)
{
    float half_w = static_cast<float>(target.viewport_width) * 0.5f;
    float half_h = static_cast<float>(target.viewport_height) * 0.5f;
    float x = (v.x / v.w + 1.0f) * half_w + static_cast<float>(target.viewport_x);
    float y = (1.0f - v.y / v.w) * half_h + static_cast<float>(target.viewport_y);
    float z = target.min_z + v.z / v.w * (target.max_z - target.min_z);
    return {x, y, z};
}

}

}

#endif
