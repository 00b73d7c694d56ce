// The example game: opens the window from kavo.cfg, loads the "demo" resource group from assets/,
// and draws sprites in the four blend modes, lines, aligned text and the mouse cursor. It runs until
// the window is closed or Escape is pressed (or for --seconds); without a display it runs headless
// and writes a few presented frames as PNG files.

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include <windows.h>

#include <kavo/kavo.h>
#include <kavo_platform/testing.h>

#include "demo_audio.h"

using namespace kavo;

namespace {

struct Options {
    double seconds = 0;  // 0: until closed (headless: 4 seconds)
    std::string frames_dir = "frames";
};

[[noreturn]] void usage(const char* program, const char* problem)
{
    std::fprintf(stderr, "%s: %s\nusage: %s [--seconds S] [--frames DIR]\n", program, problem, program);
    std::exit(2);
}

// A number of seconds: a whole decimal number, finite and not negative.
bool parse_seconds(const char* text, double* seconds)
{
    char* end = nullptr;
    errno = 0;
    *seconds = std::strtod(text, &end);
    return end != text && *end == '\0' && errno == 0 && std::isfinite(*seconds) && *seconds >= 0;
}

Options parse_options(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option != "--seconds" && option != "--frames")
            usage(argv[0], ("unknown argument " + option).c_str());
        if (i + 1 == argc)
            usage(argv[0], (option + " needs a value").c_str());
        const char* value = argv[++i];
        if (option == "--frames")
            options.frames_dir = value;
        else if (!parse_seconds(value, &options.seconds))
            usage(argv[0], ("--seconds takes a number of seconds, not " + std::string(value)).c_str());
    }
    return options;
}

bool headless() { return kavo_platform::test::video_backend() == kavo_platform::test::Video_Backend::headless; }

class Demo : public Frame_Listener, public Window_Event_Listener {
public:
    Demo(const Options& options) : options_(options)
    {
        Imageset* sprites = Imageset_Manager::singleton()->get_imageset("Sprites");
        ball_ = &sprites->get_image("Ball");
        star_ = &sprites->get_image("Star");
        box_ = &sprites->get_image("Box");
        ring_ = &sprites->get_image("Ring");
        font_ = Font_Manager::singleton()->get_font("Pixel");
        Mouse_Cursor::singleton()->set_image("Sprites", "Cursor");
        if (options_.seconds == 0 && headless())
            options_.seconds = 4;
        audio_.start(options_.seconds, headless() ? options_.frames_dir + "/audio.wav" : "");
    }

    bool frame_started(const Frame_Event& event) override
    {
        time_ += event.since_same_event_ms / 1000.0;
        move_cursor();
        audio_.frame(time_, event.since_same_event_ms);
        return !(GetAsyncKeyState(VK_ESCAPE) & 0x8000) && (options_.seconds == 0 || time_ < options_.seconds);
    }

    bool frame_render_targets(const Frame_Event&) override
    {
        draw_blend_modes();
        draw_lines();
        draw_text();
        return true;
    }

    bool frame_ended(const Frame_Event&) override
    {
        if (headless())
            capture();
        return true;
    }

    void on_window_moved(Render_Window*) override {}
    void on_window_focus_changed(Render_Window*) override {}
    void on_window_resized(Render_Window*) override {}
    void on_window_closed(Render_Window*) override { Root::singleton()->queue_end_rendering(); }

private:
    void move_cursor()
    {
        Mouse_Cursor* cursor = Mouse_Cursor::singleton();
        if (headless()) {
            // A scripted path stands in for the mouse.
            cursor->set_position(Point(float(400 + 300 * std::sin(time_ * 1.3)), float(320 + 200 * std::sin(time_ * 2.1))));
            return;
        }
        POINT point;
        GetCursorPos(&point);
        ScreenToClient(reinterpret_cast<HWND>(uintptr_t(Root::singleton()->render_window()->window_handle())), &point);
        cursor->set_position(Point(float(point.x), float(point.y)));
    }

    void draw_blend_modes()
    {
        const Render_Blend modes[] = {blend_additive, blend_additive_color_add, blend_alpha, blend_alpha_color_add};
        // Multiplying modes take a bright tint; the colour-adding ones a dark one, which they add.
        const Color_Rect multiply(Color(255, 255, 255), Color(255, 128, 128), Color(128, 128, 255), Color(128, 255, 128));
        const Color_Rect add(Color(0, 0, 0), Color(90, 0, 0), Color(0, 0, 90), Color(0, 90, 0));
        for (int i = 0; i < 4; ++i) {
            const float x = 60 + i * 180.0f;
            const float bob = float(12 * std::sin(time_ * 2 + i));
            const Color_Rect& tint = modes[i] & 1 ? add : multiply;
            box_->draw(Point(x, 110), Size(128, 128));
            ball_->draw(Point(x + 8, 118 + bob), Size(80, 80), tint, modes[i]);
            star_->draw(Point(x + 56, 166 - bob), Size(64, 64), tint, modes[i]);
        }
        const float spin = float(time_ * 90);
        for (int i = 0; i < 6; ++i) {
            const double a = (spin + i * 60) * 3.14159265 / 180;
            ring_->draw(Point(float(400 + 150 * std::cos(a)) - 24, float(420 + 60 * std::sin(a)) - 24),
                        Color_Rect(Color(255, 255, 255, 160 + 15 * i)), blend_additive);
        }
    }

    void draw_lines()
    {
        Render_System* render = Root::singleton()->render_system();
        for (int i = 0; i <= 16; ++i) {
            Render_Line line;
            line.blend = blend_alpha;
            line.vertices[0].x = 40 + i * 45.0f;
            line.vertices[0].y = 520;
            line.vertices[1].x = 400 + float(300 * std::cos(time_ + i * 0.2));
            line.vertices[1].y = 580;
            line.vertices[0].color = Color(255, 255, 255, 200).toint();
            line.vertices[1].color = Color(255, 60 + 12 * i, 40, 200).toint();
            render->draw_line(&line);
        }
    }

    void draw_text()
    {
        if (!font_)
            return;
        const Color_Rect white(Color(255, 255, 255));
        const Color_Rect gold(Color(255, 220, 90), Color(255, 220, 90), Color(255, 120, 40), Color(255, 120, 40));
        font_->draw_text(Point(400, 8), "KAVO DEMO - DRAG THE TOP BAR", 2, white);
        const char* names[] = {"ADDITIVE", "ADD+COLOUR", "ALPHA", "ALPHA+COLOUR"};
        for (int i = 0; i < 4; ++i)
            font_->draw_text(Point(124 + i * 180.0f, 250), names[i], 2, gold);
        font_->draw_text(Point(780, 300), "RIGHT ALIGNED\nTEXT OVER\nTHREE LINES", 1, white);
        char clock[64];
        std::snprintf(clock, sizeof clock, "TIME %.1f\nFPS %d", time_, Root::singleton()->fps());
        font_->draw_text(Point(20, 300), clock, 0, white);
    }

    void capture()
    {
        ++frame_;
        if (frame_ % 60 != 1)
            return;
        auto* device = static_cast<IDirect3DDevice9*>(Root::singleton()->render_system()->get_device());
        const std::string path = options_.frames_dir + "/frame" + std::to_string(frame_) + ".png";
        if (kavo_platform::test::write_png(path, kavo_platform::test::last_presented_frame(device)))
            std::printf("wrote %s\n", path.c_str());
    }

    Options options_;
    Demo_Audio audio_;
    Image* ball_;
    Image* star_;
    Image* box_;
    Image* ring_;
    Font* font_;
    double time_ = 0;
    int frame_ = 0;
};

}

int main(int argc, char** argv)
{
    const Options options = parse_options(argc, argv);
    try {
        Root root("kavo.cfg");
        root.restore_config();
        root.initialise("kavo demo");
        if (headless()) {
            std::error_code error;
            std::filesystem::create_directories(options.frames_dir, error);
            if (error) {
                std::fprintf(stderr, "kavo demo: cannot create %s: %s\n", options.frames_dir.c_str(),
                             error.message().c_str());
                return 1;
            }
            std::printf("no display: running headless, frames go to %s/\n",
                        std::filesystem::absolute(options.frames_dir).c_str());
        }

        Resource_Group_Manager* groups = Resource_Group_Manager::singleton();
        groups->declare_resource_group("demo", "assets/");
        groups->initialise_resource_group("demo");
        groups->load_resource_group("demo");

        Demo demo(options);
        root.add_frame_listener(&demo);
        Window_Event_Utilities::add_event_listener(&demo);
        root.start_rendering();
        Window_Event_Utilities::remove_event_listener(&demo);
        root.remove_frame_listener(&demo);
        groups->destroy_resource_group("demo");
    } catch (const base_error& e) {
        std::fprintf(stderr, "kavo demo: %s (%s:%d)\n", e.what(), e.file(), e.line());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kavo demo: %s\n", e.what());
        return 1;
    } catch (...) {
        std::fprintf(stderr, "kavo demo: unknown exception\n");
        return 1;
    }
    return 0;
}
