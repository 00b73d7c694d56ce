// Image draws through Imageset::draw against the same quads handed straight to
// Render_System_D3d9::draw_quad, and 1,000-character multi-line texts measured and drawn through an
// image font, all on the headless stand-in device at 800x600.

#include <kavo/kavofont.h>
#include <kavo/kavofontmanager.h>
#include <kavo/kavoimage.h>
#include <kavo/kavoimageset.h>
#include <kavo/kavoimagesetmanager.h>
#include <kavo/kavoresourcegroupmanager.h>
#include <kavo/kavoroot.h>
#include <kavo_platform/testing.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "rendermodules/kavorendersystemd3d9.h"
#include "support/bench_files.h"

namespace {

// Each frame draws this many tiles, at the positions layout() gives and with the images tiles()
// picks, index for index.
constexpr int IMAGES_PER_FRAME = 10000;
constexpr int TILE = 16;
// 8 x 8 tiles of 16 texels make 64 tile images, t0 to t63; tile t9 sits at (16, 16).
constexpr int TILES_ACROSS = 8;
constexpr int GLYPH_WIDTH = 8;
constexpr int GLYPH_HEIGHT = 16;
// Image gi is the glyph for codepoint 32 + i, so g0 to g95 cover codepoints 32 to 127; 96 glyphs
// at 16 to a row make six rows of 16 texels.
constexpr int FIRST_GLYPH = 32;
constexpr int GLYPHS = 96;
// Tiles fill the left 128 x 128 texels, glyphs 16 to a row the right 128 x 96.
constexpr int TEXTURE_WIDTH = 256;
constexpr int TEXTURE_HEIGHT = 128;
// TEXT_LINES * (TEXT_LINE_LENGTH + 1) = 20 * 50 = 1,000, the character count BM_font_text reports
// as items per frame.
constexpr int TEXT_LINES = 20;
constexpr int TEXT_LINE_LENGTH = 49;
// Engine declares this group on its temporary directory and destroys it before deleting the root.
const char* const GROUP = "bench";

// Tiles go in row-major order from the top-left corner, and glyphs are offset 128 texels to the
// right: tile 9 lands at XPos 16, YPos 16, and glyph 17 at XPos 136, YPos 16.
std::string imageset_file()
{
    // The native resolution equals the texture's 256 x 128; quad_of divides by it to get texture
    // coordinates.
    std::string xml = "<Imageset Name=\"bench\" Imagefile=\"bench.bmp\" NativeHorzRes=\"256\" NativeVertRes=\"128\">";
    for (int i = 0; i < TILES_ACROSS * TILES_ACROSS; ++i)
        xml += "<Image Name=\"t" + std::to_string(i) + "\" XPos=\"" + std::to_string(i % TILES_ACROSS * TILE) +
               "\" YPos=\"" + std::to_string(i / TILES_ACROSS * TILE) + "\" Width=\"16\" Height=\"16\"/>";
    for (int i = 0; i < GLYPHS; ++i)
        xml += "<Image Name=\"g" + std::to_string(i) + "\" XPos=\"" + std::to_string(128 + i % 16 * GLYPH_WIDTH) +
               "\" YPos=\"" + std::to_string(i / 16 * GLYPH_HEIGHT) + "\" Width=\"8\" Height=\"16\"/>";
    return xml + "</Imageset>";
}

// Each Letter ties codepoint FIRST_GLYPH + i to image gi of the set named bench, so text is drawn
// from the same texture as the tiles.
std::string font_file()
{
    std::string xml = "<Font Name=\"text\" Type=\"Pixmap\" Width=\"8\" Height=\"16\">";
    for (int i = 0; i < GLYPHS; ++i)
        xml += "<Letter Codepoint=\"" + std::to_string(FIRST_GLYPH + i) + "\" Value=\"set:bench image:g" +
               std::to_string(i) + "\"/>";
    return xml + "</Font>";
}

// A root object with the Direct3D 9 render system, its window open, and the group "bench" loaded
// from a temporary directory.
class Engine {
public:
    // Order matters here. The platform test state is reset and the headless video backend is
    // chosen before Root is created. The three files are written before the group is declared on
    // their directory, so loading finds them.
    Engine()
    {
        kavo_platform::test::reset_all();
        kavo_platform::test::set_video_backend(kavo_platform::test::Video_Backend::headless);
        directory_.write("bench.bmp", kavo_bench::gradient_bmp(TEXTURE_WIDTH, TEXTURE_HEIGHT, 0x10203, 0x30201));
        directory_.write("bench.imageset", imageset_file());
        directory_.write("bench.font", font_file());

        root_ = new kavo::Root;
        // The cast relies on the render system Root creates being the Direct3D 9 one; render
        // serves for scene begin, clear, end and the direct quad draws.
        render = static_cast<kavo::Render_System_D3d9*>(root_->render_system());
        root_->initialise("bench");
        kavo::Resource_Group_Manager* groups = kavo::Resource_Group_Manager::singleton();
        groups->declare_resource_group(GROUP, directory_.path());
        groups->initialise_resource_group(GROUP);
        groups->load_resource_group(GROUP);
        // Both lookups use the Name attributes written into the XML above.
        imageset = kavo::Imageset_Manager::singleton()->get_imageset("bench");
        font = kavo::Font_Manager::singleton()->get_font("text");
    }

    // The group is destroyed while the root still exists, then the root is deleted, then the
    // platform state is reset; directory_ and its files go only after this body has run.
    ~Engine()
    {
        kavo::Resource_Group_Manager::singleton()->destroy_resource_group(GROUP);
        delete root_;
        kavo_platform::test::reset_all();
    }

    kavo::Render_System_D3d9* render = nullptr;
    kavo::Imageset* imageset = nullptr;
    kavo::Font* font = nullptr;

private:
    kavo_bench::Temp_Directory directory_;
    kavo::Root* root_ = nullptr;
};

// A fixed-seed linear congruential generator gives the same 10,000 positions on every run and in
// every benchmark. The comma expression stores the new seed and returns 16 bits from its middle.
// Taking it modulo 784 and 584 keeps each 16-texel tile wholly inside 800 x 600.
std::vector<kavo::Point> layout()
{
    std::vector<kavo::Point> points;
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
    for (int i = 0; i < IMAGES_PER_FRAME; ++i)
        points.emplace_back(float(next() % (800 - TILE)), float(next() % (600 - TILE)));
    return points;
}

// Image i uses tile i % 64, so each tile is drawn about 156 times a frame; the name lookups happen
// here, outside the timed loop.
std::vector<const kavo::Image*> tiles(kavo::Imageset& imageset)
{
    std::vector<const kavo::Image*> images;
    for (int i = 0; i < IMAGES_PER_FRAME; ++i)
        images.push_back(&imageset.get_image("t" + std::to_string(i % (TILES_ACROSS * TILES_ACROSS))));
    return images;
}

// The quad Image::draw(const Point&) builds, computed here once.
kavo::Render_Quad quad_of(const kavo::Image& image, const kavo::Point& at, kavo::Render_Texture* texture)
{
    // Tile t9 has area left 16, top 16, size 16 x 16 and native size 256 x 128. Its top-left
    // vertex gets u = 16 / 256 = 0.0625 and v = 16 / 128 = 0.125; its bottom-right vertex gets u =
    // 0.125 and v = 0.25.
    const kavo::Rect area = image.get_area();
    const kavo::Size native = image.get_imageset()->get_native_size();
    // The corners go top-left, top-right, bottom-right, bottom-left, each scaling the area's width
    // and height by 0 or 1.
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    kavo::Render_Quad quad;
    quad.texture = texture;
    for (int i = 0; i < 4; ++i) {
        quad.vertices[i].x = at.x + corners[i][0] * area.get_width();
        quad.vertices[i].y = at.y + corners[i][1] * area.get_height();
        quad.vertices[i].u = (area.left + corners[i][0] * area.get_width()) / native.width;
        quad.vertices[i].v = (area.top + corners[i][1] * area.get_height()) / native.height;
    }
    return quad;
}

// One frame of the images through their imageset, and one of the same quads built beforehand and
// handed straight to the render system.
class Image_Frames {
public:
    // quads_ is filled once here, index-aligned with points_ and images_, so the direct frame
    // times only the draw_quad calls.
    explicit Image_Frames(Engine& engine) : engine_(engine), points_(layout()), images_(tiles(*engine.imageset))
    {
        for (int i = 0; i < IMAGES_PER_FRAME; ++i)
            quads_.push_back(quad_of(*images_[i], points_[i], engine.imageset->get_texture()));
    }

    // Both frames share begin() and end_scene(), so the difference between them is what
    // Image::draw adds on top of the quads themselves.
    void through_imageset()
    {
        begin();
        for (int i = 0; i < IMAGES_PER_FRAME; ++i)
            images_[i]->draw(points_[i]);
        engine_.render->end_scene();
    }

    void direct()
    {
        begin();
        for (const kavo::Render_Quad& quad : quads_)
            engine_.render->draw_quad(&quad);
        engine_.render->end_scene();
    }

private:
    void begin()
    {
        engine_.render->begin_scene();
        engine_.render->clear(0);
    }

    Engine& engine_;
    const std::vector<kavo::Point> points_;
    const std::vector<const kavo::Image*> images_;
    std::vector<kavo::Render_Quad> quads_;
};

// SetItemsProcessed reports images per second; kIsRate with kInvert turns the same total into
// seconds per image.
void count_images(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * IMAGES_PER_FRAME);
    state.counters["s_per_image"] = benchmark::Counter(double(state.iterations()) * IMAGES_PER_FRAME,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The Engine and the frames are built before the loop, so loading, parsing and quad building stay
// out of the timing.
void BM_imageset_draw(benchmark::State& state)
{
    Engine engine;
    Image_Frames frames(engine);
    for (auto _ : state)
        frames.through_imageset();
    count_images(state);
}
BENCHMARK(BM_imageset_draw)->Unit(benchmark::kMillisecond);

void BM_direct_draw_quad(benchmark::State& state)
{
    Engine engine;
    Image_Frames frames(engine);
    for (auto _ : state)
        frames.direct();
    count_images(state);
}
BENCHMARK(BM_direct_draw_quad)->Unit(benchmark::kMillisecond);

// Both paths in turn, frame by frame, so that a busy machine slows both alike. "overhead" is the
// imageset path's extra time over the direct path's, as a fraction of the direct path's.
void BM_imageset_overhead(benchmark::State& state)
{
    typedef std::chrono::steady_clock Clock;
    Engine engine;
    Image_Frames frames(engine);
    Clock::duration through_imageset{}, direct{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        frames.through_imageset();
        const Clock::time_point middle = Clock::now();
        frames.direct();
        through_imageset += middle - start;
        direct += Clock::now() - middle;
    }
    // For example, 12 ms through the imageset against 10 ms direct gives 0.2; a negative value
    // means the imageset path ran faster.
    state.counters["overhead"] = double(through_imageset.count()) / double(direct.count()) - 1;
}
BENCHMARK(BM_imageset_overhead)->Unit(benchmark::kMillisecond);

// Twenty lines of 49 printable characters, each ended by a line break: 1,000 characters.
std::string text()
{
    std::string lines;
    for (int line = 0; line < TEXT_LINES; ++line) {
        for (int i = 0; i < TEXT_LINE_LENGTH; ++i)
            lines += char(FIRST_GLYPH + (line * 7 + i * 3) % (GLYPHS - 1));
        lines += '\n';
    }
    return lines;
}

// The argument is the alignment: 0 left, 2 centre.
void BM_font_text(benchmark::State& state)
{
    Engine engine;
    const std::string lines = text();
    const int align = int(state.range(0));
    const kavo::Color_Rect colours(kavo::Color(255, 240, 200));
    for (auto _ : state) {
        engine.render->begin_scene();
        engine.render->clear(0);
        // The width is measured every frame and passed to DoNotOptimize so the measurement is
        // kept, and then the same text is drawn at (400, 140).
        const int width = engine.font->get_text_width(lines.c_str());
        benchmark::DoNotOptimize(width);
        engine.font->draw_text(400, 140, lines.c_str(), align, colours);
        engine.render->end_scene();
    }
    // Items are characters: 1,000 per frame, the twenty line breaks included.
    state.SetItemsProcessed(state.iterations() * int64_t(lines.size()));
}
BENCHMARK(BM_font_text)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

}
