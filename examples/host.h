#ifndef KAVO_HOST_H
#define KAVO_HOST_H

// The host side of the game, once a frame: feeds the player's input to the running scene, moves the
// cursor, steps the music's fades, and ends the run on closing the window or after its seconds. A
// headless run is played by the autopilot, keeps chosen frames as PNG files and records its audio.

#include <memory>
#include <string>

#include <windows.h>

#include <kavo/kavo.h>

#include "autopilot.h"
#include "game.h"
#include "player_input.h"
#include "recorder.h"

struct Options {
    double seconds = 0;  // 0: until the game ends
    std::string frames_dir = "frames";
};

class Host : public kavo::Frame_Listener, public kavo::Window_Event_Listener {
public:
    Host(game::Game& game, const Options& options, bool headless);

    bool frame_started(const kavo::Frame_Event& event) override;
    bool frame_render_targets(const kavo::Frame_Event&) override { return true; }
    bool frame_ended(const kavo::Frame_Event& event) override;

    void on_window_moved(kavo::Render_Window*) override {}
    void on_window_focus_changed(kavo::Render_Window*) override {}
    void on_window_resized(kavo::Render_Window*) override {}
    void on_window_closed(kavo::Render_Window*) override;

private:
    void capture();

    game::Game& game_;
    Options options_;
    Player_Input input_;
    std::unique_ptr<Autopilot> autopilot_;
    std::unique_ptr<Recorder> recorder_;
    double time_ = 0;
    size_t next_shot_ = 0;
};

#endif
