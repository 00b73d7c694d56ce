// The example game: opens the window from kavo.cfg, loads the "demo" resource group from assets/,
// and runs the two scenes of demo_scenes.h, feeding them the mouse and Escape. It runs until the
// window is closed or Escape is pressed in the first scene (or for --seconds); without a display it
// runs headless, scripts the mouse and writes a few presented frames as PNG files.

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
#include "demo_scenes.h"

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

// Where the mouse is and whether its left button is down.
struct Mouse {
    Point position;
    bool down;
};

// Headless runs press the pause check button, then the push button, then the second scene's back
// button, moving along a path in between.
Mouse scripted_mouse(double t)
{
    const struct {
        double until;
        Point at;
        bool down;
    } script[] = {{0.6, Point(652, 412), false}, {0.7, Point(652, 412), true}, {1.2, Point(732, 412), false},
                  {1.3, Point(732, 412), true},  {2.4, Point(400, 412), false}, {2.5, Point(400, 412), true},
                  {2.6, Point(400, 412), false}};
    for (const auto& step : script)
        if (t < step.until)
            return Mouse{step.at, step.down};
    return Mouse{Point(float(400 + 300 * std::sin(t * 1.3)), float(320 + 200 * std::sin(t * 2.1))), false};
}

Mouse platform_mouse()
{
    POINT point;
    GetCursorPos(&point);
    ScreenToClient(reinterpret_cast<HWND>(uintptr_t(Root::singleton()->render_window()->window_handle())), &point);
    return Mouse{Point(float(point.x), float(point.y)), (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0};
}

// The host side of the game: feeds the mouse and Escape to the running scene, moves the cursor,
// ends on Escape in the first scene or on closing the window, and writes frames when headless.
class Demo : public Frame_Listener, public Window_Event_Listener {
public:
    Demo(const Options& options, Scene* first) : options_(options), first_(first)
    {
        Mouse_Cursor::singleton()->set_image("Sprites", "Cursor");
        if (options_.seconds == 0 && headless())
            options_.seconds = 4;
        audio_.start(options_.seconds, headless() ? options_.frames_dir + "/audio.wav" : "");
    }

    bool frame_started(const Frame_Event& event) override
    {
        time_ += event.since_same_event_ms / 1000.0;
        Scene* scene = Director::singleton()->get_run_scene();
        if (scene)
            feed_mouse(scene);
        audio_.frame(time_, event.since_same_event_ms);
        const bool escape = (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
        const bool pressed = escape && !escape_down_;
        escape_down_ = escape;
        if (pressed && scene == first_)
            return false;
        if (pressed && scene)
            scene->handle_key_down(key_escape);
        return options_.seconds == 0 || time_ < options_.seconds;
    }

    bool frame_render_targets(const Frame_Event&) override { return true; }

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
    void feed_mouse(Scene* scene)
    {
        const Mouse mouse = headless() ? scripted_mouse(time_) : platform_mouse();
        Mouse_Cursor::singleton()->set_position(mouse.position);
        const Point& p = mouse.position;
        scene->handle_mouse_move(p.x, p.y);
        if (mouse.down && !mouse_.down)
            scene->handle_mouse_down(p.x, p.y, mouse_left);
        else if (!mouse.down && mouse_.down)
            scene->handle_mouse_up(p.x, p.y, mouse_left);
        mouse_ = mouse;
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
    Scene* first_;
    Mouse mouse_{Point(), false};
    bool escape_down_ = false;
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

        // The director holds the scenes without owning them; they go before the resources they show.
        {
            demo::Second_Scene second;
            demo::Main_Scene first(&second);
            Director::singleton()->push_scene(&first);
            Demo demo(options, &first);
            root.add_frame_listener(&demo);
            Window_Event_Utilities::add_event_listener(&demo);
            root.start_rendering();
            Window_Event_Utilities::remove_event_listener(&demo);
            root.remove_frame_listener(&demo);
        }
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
