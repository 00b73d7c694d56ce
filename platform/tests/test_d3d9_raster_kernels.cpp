/*
 * Draws one scene of quads through the rasteriser with the generic span kernels, then with each
 * SSE2 or AVX2 kernel set, and requires every colour and depth value to match. Each parameter case
 * picks a kernel set, filter, texture combine, blend, alpha test and X8 flag. draw() builds a
 * texture, a seeded colour and depth target and the pipeline state from that case, selects the
 * kernel set, and feeds scene() to one Rasteriser either as quads or as triangle pairs. Selecting
 * a kernel set is global, so TearDown puts back best_kernel_set() after each case.
 */
#include "d3d9/raster_span.h"
#include "d3d9/rasteriser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace kavo_platform::tests {
namespace {

using namespace kavo_platform::d3d9;

// Odd sizes, so that spans end on every lane of a vector group.
constexpr int WIDTH = 97;
constexpr int HEIGHT = 61;
constexpr int TEXTURE_W = 32;
constexpr int TEXTURE_H = 16;

// One parameter combination; kernel_cases() only sets linear filtering or x8 for textured
// combines.
struct Kernel_Case {
    Kernel_Set set;
    Filter filter;
    Combine combine;
    bool additive;
    bool alpha_test;
    bool x8;
};

std::string case_name(const ::testing::TestParamInfo<Kernel_Case>& info)
{
    const Kernel_Case& c = info.param;
    // Looked up by the Combine value's integer, so this array's order must follow the enum's.
    const char* combine[] = {"texture", "modulate", "add", "diffuse"};
    std::string name = c.set == Kernel_Set::avx2 ? "avx2" : "sse2";
    // Diffuse cases are only generated with point filtering, so their names carry no filter; e.g.
    // avx2, linear, modulate, additive, no alpha test and x8 gives
    // avx2_linear_modulate_additive_x8.
    name += c.combine == Combine::diffuse ? "" : c.filter == Filter::point ? "_point" : "_linear";
    name += std::string("_") + combine[static_cast<int>(c.combine)];
    name += c.additive ? "_additive" : "_alpha";
    name += c.alpha_test ? "_alphatest" : "";
    name += c.x8 ? "_x8" : "";
    return name;
}

// Full product of kernel set, combine, filter, blend, alpha test and X8, less the untextured
// duplicates: 32 textured and 4 diffuse cases per set, 72 in all.
std::vector<Kernel_Case> kernel_cases()
{
    std::vector<Kernel_Case> cases;
    for (Kernel_Set set : {Kernel_Set::sse2, Kernel_Set::avx2})
        for (Combine combine : {Combine::modulate, Combine::add, Combine::diffuse})
            for (Filter filter : {Filter::point, Filter::linear})
                for (bool additive : {false, true})
                    for (bool alpha_test : {false, true})
                        for (bool x8 : {false, true}) {
                            bool textured = combine != Combine::diffuse;
                            // Diffuse draws sample no texture, so linear or X8 variants would only
                            // repeat the point, non-X8 case.
                            if (!textured && (filter == Filter::linear || x8))
                                continue;
                            cases.push_back({set, filter, combine, additive, alpha_test, x8});
                        }
    return cases;
}

// A quad in target pixels: corners clockwise from the top left, texture coordinates, and per corner
// depth, w and colour.
struct Quad {
    float x[4], y[4];
    float u0, v0, u1, v1;
    float z[4];
    float w[4];
    uint32_t argb[4];
};

// Corners are turned by angle radians about the centre, so a turned quad keeps its size; z, w and
// colour start equal on all four corners.
Quad rectangle(float left, float top, float right, float bottom, float u0, float v0, float u1, float v1,
               uint32_t argb, float z = 0.5f, float angle = 0.0f)
{
    const float cx = (left + right) / 2, cy = (top + bottom) / 2;
    const float dx[4] = {left - cx, right - cx, right - cx, left - cx};
    const float dy[4] = {top - cy, top - cy, bottom - cy, bottom - cy};
    Quad q{};
    for (int i = 0; i < 4; ++i) {
        q.x[i] = cx + dx[i] * std::cos(angle) - dy[i] * std::sin(angle);
        q.y[i] = cy + dx[i] * std::sin(angle) + dy[i] * std::cos(angle);
        q.z[i] = z;
        q.w[i] = 1.0f;
        q.argb[i] = argb;
    }
    q.u0 = u0, q.v0 = v0, q.u1 = u1, q.v1 = v1;
    return q;
}

// Quads that reach every path of the kernels: about a texel per pixel (one load), stretched and
// shrunk (gathers), turned (a texel row per pixel), wrapping, clipped by the target and the viewport,
// spans of one to nine pixels, sloping depth and draws that fail the depth test.
std::vector<Quad> scene()
{
    const uint32_t white = 0xFFFFFFFFu, tint = 0xC0A08060u, faint = 0x40FFE0C0u;
    std::vector<Quad> quads = {
        rectangle(3.3f, 2.7f, 35.3f, 18.7f, 0.0f, 0.0f, 1.0f, 1.0f, white),
        rectangle(-5.0f, -4.0f, WIDTH + 6.0f, HEIGHT + 3.0f, 0.1f, 0.2f, 0.6f, 0.7f, tint, 0.6f),
        rectangle(40.2f, 5.6f, 60.9f, 30.1f, -1.3f, -0.7f, 2.7f, 1.9f, faint, 0.4f),
        rectangle(20.0f, 20.0f, 70.0f, 50.0f, 0.0f, 0.0f, 1.0f, 1.0f, white, 0.45f, 0.3f),
        rectangle(60.0f, 35.0f, 110.0f, 70.0f, 0.25f, 0.5f, 1.75f, 1.5f, tint, 0.3f, -0.7f),
        rectangle(0.5f, 40.5f, 3.5f, 43.5f, 0.0f, 0.0f, 1.0f, 1.0f, tint, 0.2f),
        rectangle(90.4f, 1.2f, 91.6f, 2.9f, 0.5f, 0.5f, 0.6f, 0.6f, white, 0.2f),
        rectangle(10.1f, 52.0f, 19.3f, 58.0f, 0.0f, 0.0f, 0.3f, 0.4f, faint, 0.2f),
        rectangle(5.0f, 45.0f, 12.0f, 47.0f, 0.0f, 0.0f, 1.0f, 1.0f, white, 0.1f),
    };
    // Each corner gets its own depth, so z changes both along a span and from row to row.
    Quad slope = rectangle(30.0f, 8.0f, 80.0f, 45.0f, 0.0f, 0.0f, 2.0f, 2.0f, tint);
    const float z[4] = {0.1f, 0.9f, 0.3f, 0.7f};
    for (int i = 0; i < 4; ++i)
        slope.z[i] = z[i];
    quads.push_back(slope);
    // A dart (its two triangles turn the same way) and a bow tie (they turn opposite ways and overlap).
    Quad dart = rectangle(45.0f, 10.0f, 75.0f, 40.0f, 0.0f, 0.0f, 1.0f, 1.0f, tint, 0.25f);
    dart.x[3] = 68.3f;
    dart.y[3] = 17.2f;
    Quad bow_tie = rectangle(12.0f, 25.0f, 40.0f, 44.0f, 0.0f, 0.0f, 1.0f, 1.0f, faint, 0.15f);
    std::swap(bow_tie.x[2], bow_tie.x[3]);
    quads.push_back(dart);
    quads.push_back(bow_tie);
    // Receding to the right (perspective: the corners' w differ), and a quad of whose triangles only
    // the first has one colour.
    Quad receding = rectangle(50.0f, 40.0f, 90.0f, 58.0f, 0.0f, 0.0f, 1.0f, 1.0f, tint, 0.35f);
    // Only the right-hand corners get w 2.5, so 1/w falls from left to right across the quad.
    receding.w[1] = receding.w[2] = 2.5f;
    Quad shaded = rectangle(8.0f, 4.0f, 40.0f, 36.0f, 0.0f, 0.0f, 1.0f, 1.0f, white, 0.3f);
    // Corner 3 belongs only to the second triangle (2, 3, 0), so the first stays flat white while
    // the second is shaded.
    shaded.argb[3] = faint;
    quads.push_back(receding);
    quads.push_back(shaded);
    return quads;
}

class Raster_Kernels : public ::testing::TestWithParam<Kernel_Case> {
protected:
    // Leaves the global kernel choice as it was before the case, so later tests run on the default
    // set.
    void TearDown() override { use_kernel_set(best_kernel_set()); }

    // One rendered target: WIDTH * HEIGHT colours and depths, row by row.
    struct Frame {
        std::vector<uint32_t> colour;
        std::vector<float> depth;
    };

    // `quads`: each quad as one call to Rasteriser::quad, else as its two triangles.
    Frame draw(Kernel_Set set, bool quads)
    {
        const Kernel_Case& c = GetParam();
        use_kernel_set(set);
        // Alpha rises with x and y modulo 256 and red mixes both, so alpha tests, blends and
        // filter weights see many distinct values.
        std::vector<uint32_t> texels(TEXTURE_W * TEXTURE_H);
        for (int y = 0; y < TEXTURE_H; ++y)
            for (int x = 0; x < TEXTURE_W; ++x)
                texels[y * TEXTURE_W + x] = uint32_t(x * 8 + y * 3) % 256 << 24 | uint32_t(x * 37 + y * 11) % 256 << 16 |
                                            uint32_t(y * 16) << 8 | 0x5Au;
        Frame frame;
        frame.colour.resize(WIDTH * HEIGHT);
        frame.depth.resize(WIDTH * HEIGHT);
        for (int i = 0; i < WIDTH * HEIGHT; ++i) {
            // A scattered opaque background gives every pixel a different destination; every
            // seventh pixel starts at depth 0.35 and the rest at 1, so depth comparisons both pass
            // and fail.
            frame.colour[i] = 0xFF000000u | uint32_t(i * 2654435761u) >> 8;
            frame.depth[i] = i % 7 == 0 ? 0.35f : 1.0f;
        }
        Render_Target target;
        target.colour = frame.colour.data();
        target.depth = frame.depth.data();
        target.width = WIDTH;
        target.height = HEIGHT;
        // The viewport is inset from the target, covering x 2..93 and y 1..57, so quads are
        // clipped against both the viewport and the target.
        target.viewport_x = 2;
        target.viewport_y = 1;
        target.viewport_width = WIDTH - 5;
        target.viewport_height = HEIGHT - 4;

        Pipeline_State state;
        state.alpha_test = c.alpha_test;
        state.alpha_func = Compare::greater_equal;
        // With the alpha test off the reference stays 0; on, GREATER_EQUAL against 0x60 rejects
        // low-alpha pixels.
        state.alpha_ref = c.alpha_test ? 0x60 : 0;
        state.blend = true;
        state.src_blend = Blend_Factor::src_alpha;
        state.dest_blend = c.additive ? Blend_Factor::one : Blend_Factor::inv_src_alpha;
        state.cull = Cull::none;
        state.textured = c.combine != Combine::diffuse;
        if (state.textured) {
            state.colour = {c.combine == Combine::add ? Stage_Op::add : Stage_Op::modulate, Stage_Arg::texture,
                            Stage_Arg::diffuse};
            state.alpha = {Stage_Op::modulate, Stage_Arg::texture, Stage_Arg::diffuse};
            state.texture = {texels.data(), TEXTURE_W, TEXTURE_H, 5, c.x8 ? 0xFF000000u : 0u};
        }
        state.mag_filter = state.min_filter = c.filter;

        Rasteriser rasteriser;
        rasteriser.begin(state, target);
        for (const Quad& q : scene()) {
            // Texture coordinates per corner: top-left (u0, v0), then clockwise round to
            // bottom-left (u0, v1).
            const float u[4] = {q.u0, q.u1, q.u1, q.u0}, v[4] = {q.v0, q.v0, q.v1, q.v1};
            Clip_Vertex corner[4];
            for (int i = 0; i < 4; ++i) {
                // Pixel to normalised device coordinates over the viewport: x 2 maps to -1 and x
                // 94 to +1; y is flipped so that the viewport's top row is +1.
                float nx = (q.x[i] - target.viewport_x) / (target.viewport_width * 0.5f) - 1.0f;
                float ny = 1.0f - (q.y[i] - target.viewport_y) / (target.viewport_height * 0.5f);
                const float w = q.w[i];
                const uint32_t argb = q.argb[i];
                // Position and depth are multiplied by w, so dividing by w lands on the same pixel
                // while w still varies per corner; colour goes in as red, green, blue, alpha in
                // 0..255.
                corner[i] = {nx * w, ny * w, q.z[i] * w, w, u[i], v[i], float(argb >> 16 & 0xFF), float(argb >> 8 & 0xFF),
                             float(argb & 0xFF), float(argb >> 24)};
            }
            if (quads) {
                rasteriser.quad(corner[0], corner[1], corner[2], corner[3]);
            } else {
                rasteriser.triangle(corner[0], corner[1], corner[2]);
                // The second triangle shares the diagonal 0 to 2 with the first, the split that a
                // quad() call has to reproduce.
                rasteriser.triangle(corner[2], corner[3], corner[0]);
            }
        }
        return frame;
    }
};

TEST_P(Raster_Kernels, MatchTheGenericSpanOnEveryPixelAndDepth)
{
    // AVX2 cases can only run where the processor supports them.
    if (GetParam().set == Kernel_Set::avx2 && best_kernel_set() != Kernel_Set::avx2)
        GTEST_SKIP() << "this processor has no AVX2";
    // The reference is always the generic kernels drawing triangles; both fast variants, triangles
    // and quads, must match it exactly.
    Frame generic = draw(Kernel_Set::generic, false);
    for (bool quads : {false, true}) {
        Frame fast = draw(GetParam().set, quads);
        int differing = 0, first = -1;
        for (int i = 0; i < WIDTH * HEIGHT; ++i)
            if (fast.colour[i] != generic.colour[i] || fast.depth[i] != generic.depth[i]) {
                differing += 1;
                // Keeps the first mismatch's index for the failure message.
                first = first < 0 ? i : first;
            }
        EXPECT_EQ(differing, 0) << (quads ? "quads" : "triangles") << ", first at (" << first % WIDTH << ", "
                                << first / WIDTH << ")";
    }
    // Guards against a vacuous pass: pixels whose depth moved from its seeded value must exceed a
    // quarter of the target, 1479 of 5917.
    int drawn = 0;
    for (int i = 0; i < WIDTH * HEIGHT; ++i)
        drawn += generic.depth[i] != (i % 7 == 0 ? 0.35f : 1.0f);
    EXPECT_GT(drawn, WIDTH * HEIGHT / 4);
}

// case_name labels each instance, so a failure shows the state it ran with.
INSTANTIATE_TEST_SUITE_P(States, Raster_Kernels, ::testing::ValuesIn(kernel_cases()), case_name);

}
}
