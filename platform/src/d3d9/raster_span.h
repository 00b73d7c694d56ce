#ifndef KAVO_PLATFORM_D3D9_RASTER_SPAN_H
#define KAVO_PLATFORM_D3D9_RASTER_SPAN_H

#include "d3d9/rasteriser.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kavo_platform::d3d9 {

// s, t, z and q lead: the fast kernels read the first four only.
enum Attribute_Index { S, T, Z, Q, R, G, B, A, ATTRIBUTE_COUNT };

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
    // dt is +-0 (rows of axis-aligned quads): t0 + dt * k is t0 for every k >= 0, up to the sign of a
    // zero, which samples alike.
    bool constant_t;
    // The s, t and z attributes side by side (and q, 1 on these triangles), for start_value on all
    // three at once.
    alignas(32) double base[4];
    alignas(32) double dx[4];
    alignas(32) double dy[4];
};

#endif

// Everything a span kernel needs for one triangle, set up once.
struct Triangle_Setup {
    const Pipeline_State* state;
    const Render_Target* target;
    double origin_x;
    double origin_y;
    // Each attribute's value at the origin and its steps along x and y.
    alignas(16) double base[ATTRIBUTE_COUNT];
    alignas(16) double dx[ATTRIBUTE_COUNT];
    alignas(16) double dy[ATTRIBUTE_COUNT];
    bool affine;
    bool flat;
    bool fast_addressing;
    Filter filter;
    uint32_t flat_rgba[4];
#if defined(__SSE2__)
    Span_Lanes lanes;  // set for the fast kernels only
#endif
};

enum class Sampling { none, point, linear };
enum class Combine { texture, modulate, add, diffuse };
enum class Blend_Mode { alpha, additive };

// The reference kernel: every state read at run time, any triangle.
void generic_span(const Triangle_Setup& t, int y, int x_begin, int x_end);

// The instruction sets the fast kernels come in; `generic` leaves every span to generic_span.
enum class Kernel_Set : uint8_t { generic, sse2, avx2 };

// The best set this processor runs: the one draws take unless a test chooses another.
Kernel_Set best_kernel_set();
// Chooses the set for the kernels Rasteriser::begin picks from now on.
void use_kernel_set(Kernel_Set set);

// A state's kernels for one span and for two side by side; both null for a combination the set lacks.
struct Span_Kernels {
    Rasteriser::Span_Function span = nullptr;
    Rasteriser::Pair_Function pair = nullptr;
};

// The kernels for the engine's states fixed at compile time in the chosen set.
Span_Kernels fast_span_kernels(Sampling sampling, Combine combine, Blend_Mode blend);
// The same per instruction set; null also where the set was not built.
Span_Kernels sse2_span_kernels(Sampling sampling, Combine combine, Blend_Mode blend);
Span_Kernels avx2_span_kernels(Sampling sampling, Combine combine, Blend_Mode blend);

#if defined(__SSE2__)
// Sets the parts of t.lanes that hold for the whole draw of t.state.
void set_draw_lanes(Triangle_Setup& t);
// Sets the rest of t.lanes, the fast kernels' per-triangle operands.
void set_span_lanes(Triangle_Setup& t);
#endif

namespace {

inline float start_value(const Triangle_Setup& t, int index, int x, int y)
{
    return static_cast<float>(t.base[index] + t.dx[index] * (x - t.origin_x) + t.dy[index] * (y - t.origin_y));
}

inline float step(const Triangle_Setup& t, int index)
{
    return static_cast<float>(t.dx[index]);
}

}

}

#endif
