// The example game, a shooting gallery: opens the window from kavo.cfg, loads the "game" resource
// group from assets/ and runs the scenes of game.h until QUIT, Escape on the title or closing the
// window (or for --seconds). Without a display it runs headless on the manual clock, played by the
// autopilot, and writes chosen frames as PNG files and the mixed audio as a WAV file.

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

#include "game.h"
#include "host.h"

using namespace kavo;

namespace {

void print_usage(std::FILE* out, const char* program)
{
    std::fprintf(out, "usage: %s [--seconds S] [--frames DIR]\n", program);
}

[[noreturn]] void usage(const char* program, const char* problem)
{
    std::fprintf(stderr, "%s: %s\n", program, problem);
    print_usage(stderr, program);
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
        if (option == "--help" || option == "-h") {
            print_usage(stdout, argv[0]);
            std::exit(0);
        }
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

// A headless run does not wait for the wall clock: every read of the clock moves it a millisecond.
bool go_headless(const Options& options)
{
    namespace pt = kavo_platform::test;
    if (pt::video_backend() != pt::Video_Backend::headless)
        return false;
    std::error_code error;
    std::filesystem::create_directories(options.frames_dir, error);
    if (error)
        throw std::runtime_error("cannot create " + options.frames_dir + ": " + error.message());
    std::printf("no display: running headless, frames go to %s/\n", std::filesystem::absolute(options.frames_dir).c_str());
    pt::use_manual_clock(GetTickCount());
    pt::set_auto_step(1);
    return true;
}

// The game's resource group and the master volume the game found, both given back however the run
// ends, before the root goes.
class Game_Resources {
public:
    explicit Game_Resources(Sound_Manager* sound)
        : sound_(sound), master_volume_(sound->get_master_volume()), groups_(Resource_Group_Manager::singleton())
    {
        groups_->declare_resource_group("game", "assets/");
    }
    ~Game_Resources()
    {
        sound_->set_master_volume(master_volume_);
        groups_->destroy_resource_group("game");
    }
    Game_Resources(const Game_Resources&) = delete;
    Game_Resources& operator=(const Game_Resources&) = delete;

    void load()
    {
        groups_->initialise_resource_group("game");
        groups_->load_resource_group("game");
    }

private:
    Sound_Manager* sound_;
    double master_volume_;
    Resource_Group_Manager* groups_;
};

// The host hears the frames and the window's events while it exists.
class Listening {
public:
    Listening(Root& root, Host& host) : root_(root), host_(host)
    {
        root_.add_frame_listener(&host_);
        Window_Event_Utilities::add_event_listener(&host_);
    }
    ~Listening()
    {
        Window_Event_Utilities::remove_event_listener(&host_);
        root_.remove_frame_listener(&host_);
    }
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;

private:
    Root& root_;
    Host& host_;
};

void run(const Options& options)
{
    Root root("kavo.cfg");
    root.restore_config();
    root.initialise("kavo shooting gallery");
    const bool headless = go_headless(options);

    Game_Resources resources(root.sound_manager());
    resources.load();
    // The scenes go before the resources they show.
    game::Game game;
    Host host(game, options, headless);
    game.show_title();
    Listening listening(root, host);
    root.start_rendering();
}

}

int main(int argc, char** argv)
{
    const Options options = parse_options(argc, argv);
    try {
        run(options);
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
