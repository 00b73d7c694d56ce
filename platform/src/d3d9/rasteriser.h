#ifndef KAVO_PLATFORM_D3D9_RASTERISER_H
#define KAVO_PLATFORM_D3D9_RASTERISER_H

#include <climits>
#include <cstdint>
#include <memory>

namespace kavo_platform::d3d9 {

// A transformed vertex: clip-space position and its attributes (colour channels 0..255).
struct Clip_Vertex {
    float x, y, z, w;
    float u, v;
    float r, g, b, a;
};

struct Render_Target {
    uint32_t* colour = nullptr;  // X8R8G8B8, rows of `width` pixels
    float* depth = nullptr;      // null when the device has no depth buffer
    int width = 0;
    int height = 0;
    int viewport_x = 0;
    int viewport_y = 0;
    int viewport_width = 0;
    int viewport_height = 0;
    float min_z = 0.0f;
    float max_z = 1.0f;
    // Drawing stays within these rows too: the band of the target one thread draws.
    int first_row = 0;
    int last_row = INT_MAX;
};

struct Texture_View {
    const uint32_t* texels = nullptr;  // A8R8G8B8
    int width = 0;
    int height = 0;
    int width_shift = 0;  // log2(width) for power-of-two widths
    uint32_t alpha_or = 0;  // 0xFF000000 for formats without alpha: they sample alpha 1
};

enum class Filter : uint8_t { point, linear };

// Stage 0 after the no-texture and DISABLE rules have been applied: op and sources per channel group.
enum class Stage_Op : uint8_t { select_arg1, select_arg2, modulate, modulate_2x, add };
enum class Stage_Arg : uint8_t { diffuse, texture };

struct Stage_Setup {
    Stage_Op op = Stage_Op::select_arg1;
    Stage_Arg arg1 = Stage_Arg::diffuse;
    Stage_Arg arg2 = Stage_Arg::diffuse;
};

// Blend factors the rasteriser implements (the D3DBLEND values).
enum class Blend_Factor : uint8_t { zero = 1, one = 2, src_alpha = 5, inv_src_alpha = 6 };

enum class Compare : uint8_t { never = 1, less, equal, less_equal, greater, not_equal, greater_equal, always };

enum class Cull : uint8_t { none = 1, cw, ccw };

struct Pipeline_State {
    bool depth_test = true;
    bool depth_write = true;
    Compare depth_func = Compare::less_equal;
    bool alpha_test = false;
    Compare alpha_func = Compare::always;
    uint32_t alpha_ref = 0;
    bool blend = false;
    Blend_Factor src_blend = Blend_Factor::one;
    Blend_Factor dest_blend = Blend_Factor::zero;
    Cull cull = Cull::ccw;
    Stage_Setup colour;
    Stage_Setup alpha;
    // Set when a stage argument reads the texture; then `texture` is valid.
    bool textured = false;
    Texture_View texture;
    // Each triangle takes the minification filter when a pixel covers more than one texel.
    Filter mag_filter = Filter::point;
    Filter min_filter = Filter::point;
};

struct Triangle_Setup;
struct Screen_Corners;
struct Triangle_Walk;

// Draws triangles and lines into a render target by the fixed-function rules of the device: D3D9
// integer pixel centres, the top-left fill rule, perspective-correct attributes, screen-linear depth,
// alpha test, depth test, blending into an X8R8G8B8 target. Holds no per-draw allocations.
class Rasteriser {
public:
    using Span_Function = void (*)(const Triangle_Setup&, int y, int x_begin, int x_end);
    // Draws two triangles' rows interleaved, as interleave_rows does.
    using Pair_Function = void (*)(Triangle_Walk& a, Triangle_Walk& b, bool rectangle);

    Rasteriser();
    ~Rasteriser();

    // Chooses the pixel kernels for the draw; the state and target must outlive the draw.
    void begin(const Pipeline_State& state, const Render_Target& target);
    void triangle(const Clip_Vertex& a, const Clip_Vertex& b, const Clip_Vertex& c);
    // Triangles (a, b, c) and (c, d, a), with the pixels of triangle() twice.
    void quad(const Clip_Vertex& a, const Clip_Vertex& b, const Clip_Vertex& c, const Clip_Vertex& d);
    void line(const Clip_Vertex& a, const Clip_Vertex& b);

private:
    void clipped_triangle(const Clip_Vertex& a, const Clip_Vertex& b, const Clip_Vertex& c);
    void screen_triangle(const Clip_Vertex* v[3]);
    bool set_up(const Screen_Corners& c, int i0, int i1, int i2, Triangle_Walk& walk) const;

    // The two triangles being drawn, their draw's parts set by begin.
    std::unique_ptr<Triangle_Walk[]> walks_;

    const Pipeline_State* state_ = nullptr;
    const Render_Target* target_ = nullptr;
    float guard_x_ = 1.0f;
    float guard_y_ = 1.0f;
    // Texture coordinates times these are in texels.
    float scale_s_ = 0.0f;
    float scale_t_ = 0.0f;
    // Kernels for affine, flat-coloured triangles with the draw's states, or null: the generic kernel.
    Span_Function fast_kernel_ = nullptr;
    Span_Function fast_kernel_white_ = nullptr;
    Pair_Function fast_pair_ = nullptr;
    Pair_Function fast_pair_white_ = nullptr;
    bool texture_pow2_ = false;
    // Each triangle chooses between the minification and the magnification filter.
    bool filter_by_scale_ = false;
};

}

#endif
