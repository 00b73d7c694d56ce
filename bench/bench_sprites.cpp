// 10,000 sprites, each playing a looping four-frame animation and turning, updated and drawn per
// frame through a scene and the director on the headless stand-in device at 800x600. The counters
// give the time per frame of the update and of the draw, the draw path's overhead against the same
// quads handed straight to Render_System_D3d9::draw_quad, and the allocations of a steady-state
// frame (0 expected). Labels are drawn through a scene the same way: a frame of short ones, and one
// label of many aligned lines.

#include <kavo/kavoactioncomposites.h>
#include <kavo/kavoactionintervals.h>
#include <kavo/kavodirector.h>
#include <kavo/kavofiguremanager.h>
#include <kavo/kavoimagesetmanager.h>
#include <kavo/kavolabel.h>
#include <kavo/kavolayer.h>
#include <kavo/kavoresourcegroupmanager.h>
#include <kavo/kavoroot.h>
#include <kavo/kavoscene.h>
#include <kavo/kavosprite.h>
#include <kavo_platform/testing.h>
#include <kavo_platform/testing_d3d.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "support/bench_files.h"
#include "rendermodules/kavorendersystemd3d9.h"

namespace {

constexpr int SPRITES = 10000;
constexpr int SPRITE_SIZE = 16;
constexpr int PLATES = 4;
constexpr float FRAME = 1.0f / 60;
// Sprites start their animations over this many frames, so that their plates change apart.
constexpr int START_FRAMES = 60;
constexpr int SHORT_LABELS = 200;
constexpr int SHORT_LABEL_LENGTH = 20;
constexpr int LONG_LABEL_LINES = 2000;
constexpr int LONG_LABEL_LINE_LENGTH = 40;
const char* const GROUP = "bench";

std::string imageset_file()
{
    std::string xml = "<Imageset Name=\"walker\" Imagefile=\"walker.bmp\" NativeHorzRes=\"64\" NativeVertRes=\"16\">";
    for (int i = 0; i < PLATES; ++i)
        xml += "<Image Name=\"f" + std::to_string(i) + "\" XPos=\"" + std::to_string(i * SPRITE_SIZE) +
               "\" Width=\"16\" Height=\"16\"/>";
    return xml + "</Imageset>";
}

// Four plates and one animation of a second that shows each for a quarter.
std::string figure_file()
{
    std::string xml = "<Figure Name=\"walker\" Width=\"16\" Height=\"16\">";
    for (int i = 0; i < PLATES; ++i)
        xml += "<Plate Name=\"p" + std::to_string(i) + "\" Value=\"set:walker image:f" + std::to_string(i) + "\"/>";
    xml += "<Animation Name=\"walk\" Duration=\"1\" Count=\"4\">";
    for (int i = 0; i < PLATES; ++i)
        xml += "<KeyFrame Value=\"p" + std::to_string(i) + "\" Time=\"" + std::to_string(i * 0.25) + "\"/>";
    return xml + "</Animation></Figure>";
}

// Letters 'a' to 'd' are the four plates' images.
std::string font_file()
{
    std::string xml = "<Font Name=\"walk\" Type=\"Pixmap\" Width=\"16\" Height=\"16\">";
    for (int i = 0; i < PLATES; ++i)
        xml += "<Letter Codepoint=\"" + std::to_string('a' + i) + "\" Value=\"set:walker image:f" + std::to_string(i) +
               "\"/>";
    return xml + "</Font>";
}

// The Direct3D 9 render system, keeping a copy of the quads it is handed while asked to.
class Capturing_Render_System : public kavo::Render_System_D3d9 {
public:
    void draw_quad(const kavo::Render_Quad* quad) override
    {
        if (capture)
            captured.push_back(*quad);
        Render_System_D3d9::draw_quad(quad);
    }

    bool capture = false;
    std::vector<kavo::Render_Quad> captured;
};

// A root object with its window open and the group "bench" loaded from a temporary directory: the
// walker's imageset and figure, and the font "walk". The device draws with the given number of
// threads; 0 leaves the platform's choice.
class Loaded_Root {
public:
    explicit Loaded_Root(int render_threads = 0)
    {
        kavo_platform::test::reset_all();
        kavo_platform::test::set_video_backend(kavo_platform::test::Video_Backend::headless);
        kavo_platform::test::set_render_threads(render_threads);
        directory_.write("walker.bmp", kavo_bench::gradient_bmp(SPRITE_SIZE * PLATES, SPRITE_SIZE, 0x30201, 0x10203));
        directory_.write("walker.imageset", imageset_file());
        directory_.write("walker.figure", figure_file());
        directory_.write("walk.font", font_file());

        root_ = new kavo::Root;
        delete root_->render_system();
        render = new Capturing_Render_System;
        root_->set_render_system(render);
        root_->initialise("bench");
        kavo::Resource_Group_Manager* groups = kavo::Resource_Group_Manager::singleton();
        groups->declare_resource_group(GROUP, directory_.path());
        groups->initialise_resource_group(GROUP);
        groups->load_resource_group(GROUP);
    }

    ~Loaded_Root()
    {
        kavo::Resource_Group_Manager::singleton()->destroy_resource_group(GROUP);
        delete root_;
        kavo_platform::test::reset_all();
    }

    // The scene's draw on a cleared back buffer.
    void draw_frame(kavo::Scene* scene)
    {
        begin();
        scene->draw();
        render->end_scene();
    }

    Capturing_Render_System* render = nullptr;

protected:
    void begin()
    {
        render->begin_scene();
        render->clear(0);
    }

private:
    kavo_bench::Temp_Directory directory_;
    kavo::Root* root_ = nullptr;
};

// A scene on the director whose root layer holds the sprites, each playing "walk" in a loop and
// turning forever.
class Engine : public Loaded_Root {
public:
    Engine()
    {
        scene = new kavo::Scene("sprites");
        kavo::Director::singleton()->push_scene(scene);
        uint32_t seed = 12345;
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
        for (int i = 0; i < SPRITES; ++i) {
            kavo::Sprite* sprite = scene->create_sprite("s" + std::to_string(i), "walker");
            sprite->set_position(kavo::Point(float(next() % 800), float(next() % 600)));
            sprite->set_flip(kavo::Size(float(i % 2), 0));
            scene->get_root_layer()->attach_entity(sprite);
            sprites_.push_back(sprite);
        }
        // Starting the animations and turns, frame by frame, grows every buffer to its steady size.
        for (int frame = 0; frame < START_FRAMES * 2; ++frame) {
            for (int i = frame; frame < START_FRAMES && i < SPRITES; i += START_FRAMES) {
                sprites_[i]->play_animation("walk", false, true);
                sprites_[i]->run_action(new kavo::Action_Repeat_Forever(new kavo::Action_Rorate_By(1, 1)));
            }
            director_frame();
        }
        render->capture = true;
        draw_frame();
        render->capture = false;
    }

    // The director lets go of the scene as it is deleted.
    ~Engine() { delete scene; }

    void update_frame() { scene->update(FRAME); }

    void draw_frame() { Loaded_Root::draw_frame(scene); }

    void direct_frame()
    {
        begin();
        for (const kavo::Render_Quad& quad : render->captured)
            render->draw_quad(&quad);
        render->end_scene();
    }

    // What the root's render stage does with the director, without the listeners and the cursor.
    void director_frame()
    {
        begin();
        kavo::Director::singleton()->draw_scene(FRAME);
        render->end_scene();
    }

    kavo::Scene* scene = nullptr;

private:
    std::vector<kavo::Sprite*> sprites_;
};

// A scene whose root layer holds labels in the font "walk". The device draws on one thread: with
// more, how far the pool has drawn when a part is filed decides how far the device's bins grow, so
// that a frame long after the first may still allocate.
class Label_Scene : public Loaded_Root {
public:
    Label_Scene() : Loaded_Root(1), scene_("labels") {}

    // Align is the label's flags; the box is 200 x 16 at the position.
    void add(const std::string& text, unsigned int align, const kavo::Point& position)
    {
        kavo::Label* label = scene_.create_label("l" + std::to_string(labels_++), kavo::Size(200, 16));
        label->set_font("walk");
        label->set_text(text);
        label->set_align(align);
        label->set_position(position);
        scene_.get_root_layer()->attach_entity(label);
    }

    void draw_frame() { Loaded_Root::draw_frame(&scene_); }

private:
    kavo::Scene scene_;
    int labels_ = 0;
};

// Letters a to d in a varied order.
std::string letters(int count, int seed)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += char('a' + (seed + i * 7 + i / 3) % PLATES);
    return text;
}

typedef std::chrono::steady_clock Clock;

double microseconds(Clock::duration total, benchmark::IterationCount frames)
{
    return std::chrono::duration<double, std::micro>(total).count() / double(frames);
}

// One frame through the director, timed in its two halves: the scene's update (the action
// manager stepping every animation and turn) and its draw (the layer walk, every sprite's quad,
// and the device's rasterising and presenting).
void BM_sprites_frame(benchmark::State& state)
{
    Engine engine;
    Clock::duration update{}, draw{};
    long frame_allocations = 0;
    for (auto _ : state) {
        const long before = allocations;
        const Clock::time_point start = Clock::now();
        engine.update_frame();
        const Clock::time_point middle = Clock::now();
        engine.draw_frame();
        update += middle - start;
        draw += Clock::now() - middle;
        frame_allocations += allocations - before;
    }
    state.counters["update_us"] = microseconds(update, state.iterations());
    state.counters["draw_us"] = microseconds(draw, state.iterations());
    state.counters["allocations_per_frame"] = double(frame_allocations) / double(state.iterations());
    if (frame_allocations != 0)
        state.SkipWithError("a steady-state frame allocated");
}
BENCHMARK(BM_sprites_frame)->Unit(benchmark::kMillisecond);

// The same frame as the root's render stage runs it, through Director::draw_scene.
void BM_sprites_director_frame(benchmark::State& state)
{
    Engine engine;
    long frame_allocations = 0;
    for (auto _ : state) {
        const long before = allocations;
        engine.director_frame();
        frame_allocations += allocations - before;
    }
    state.counters["allocations_per_frame"] = double(frame_allocations) / double(state.iterations());
    if (frame_allocations != 0)
        state.SkipWithError("a steady-state frame allocated");
}
BENCHMARK(BM_sprites_director_frame)->Unit(benchmark::kMillisecond);

// The scene's draw and the same quads handed straight to the render system, in turn, frame by
// frame, so that a busy machine slows both alike. "overhead" is the scene path's extra time over
// the direct path's, as a fraction of the direct path's.
void BM_sprites_draw_overhead(benchmark::State& state)
{
    Engine engine;
    Clock::duration through_scene{}, direct{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        engine.draw_frame();
        const Clock::time_point middle = Clock::now();
        engine.direct_frame();
        through_scene += middle - start;
        direct += Clock::now() - middle;
    }
    state.counters["scene_draw_us"] = microseconds(through_scene, state.iterations());
    state.counters["direct_draw_us"] = microseconds(direct, state.iterations());
    state.counters["overhead"] = double(through_scene.count()) / double(direct.count()) - 1;
}
BENCHMARK(BM_sprites_draw_overhead)->Unit(benchmark::kMillisecond);

// Draws the labels' scene frame after frame; a steady-state frame allocates nothing. The first
// frames grow the font's and the device's buffers.
void draw_labels(benchmark::State& state, Label_Scene& labels, int64_t characters)
{
    for (int frame = 0; frame < START_FRAMES; ++frame)
        labels.draw_frame();
    long frame_allocations = 0;
    for (auto _ : state) {
        const long before = allocations;
        labels.draw_frame();
        frame_allocations += allocations - before;
    }
    state.SetItemsProcessed(state.iterations() * characters);
    state.counters["allocations_per_frame"] = double(frame_allocations) / double(state.iterations());
    if (frame_allocations != 0)
        state.SkipWithError("a steady-state frame allocated");
}

// 200 labels of one line of 20 letters over the screen, left-aligned, centred and right-aligned in
// turn.
void BM_labels_short(benchmark::State& state)
{
    Label_Scene labels;
    for (int i = 0; i < SHORT_LABELS; ++i)
        labels.add(letters(SHORT_LABEL_LENGTH, i), i % 3, kavo::Point(float(i % 4 * 150), float(i / 4 * 12)));
    draw_labels(state, labels, int64_t(SHORT_LABELS) * SHORT_LABEL_LENGTH);
}
BENCHMARK(BM_labels_short)->Unit(benchmark::kMicrosecond);

// One centred label of 2,000 lines of 40 letters: each line is offset by the widest line from it to
// the end of the text.
void BM_label_many_lines_centred(benchmark::State& state)
{
    Label_Scene labels;
    std::string text;
    for (int line = 0; line < LONG_LABEL_LINES; ++line)
        text += letters(LONG_LABEL_LINE_LENGTH, line) + '\n';
    labels.add(text, 1, kavo::Point(300, 0));
    draw_labels(state, labels, int64_t(text.size()));
}
BENCHMARK(BM_label_many_lines_centred)->Unit(benchmark::kMillisecond);

}
