/*
 * Does the host's work around each frame. At the start of a frame it adds the frame's time, steps
 * the autopilot when headless, feeds input to the running scene, places the cursor, updates the
 * music and records the audio; once a headless frame has been presented it writes the next due
 * screenshot. Returning false from frame_started ends the run.
 */
#include "host.h"

#include <cstdio>

#include <kavo_platform/testing.h>

using namespace kavo;

Host::Host(game::Game& game, const Options& options, bool headless)
    : game_(game), options_(options), input_(*Root::singleton()->render_window())
{
    // A windowed run leaves autopilot_ and recorder_ null, and each frame checks for that.
    if (!headless)
        return;
    autopilot_.reset(new Autopilot(input_.window()));
    recorder_.reset(new Recorder(options_.frames_dir + "/audio.wav"));
}

bool Host::frame_started(const Frame_Event& event)
{
    time_ += event.since_same_event_ms / 1000.0;
    if (autopilot_)
        autopilot_->step(time_);
    // With no running scene, input is not polled and the cursor stays where it was.
    if (Scene* scene = Director::singleton()->get_run_scene()) {
        input_.poll(scene);
        Mouse_Cursor::singleton()->set_position(input_.cursor() - game_.cursor_hot());
    }
    // The music manager is updated only when it is the FMOD one.
    if (auto* music = dynamic_cast<Fmod_Music_Manager*>(Root::singleton()->music_manager()))
        music->update();
    if (recorder_)
        recorder_->frame(event.since_same_event_ms);
    // With --seconds 2.5, the first frame that brings time_ to 2.5 or more returns false and ends
    // rendering; 0 never does.
    return options_.seconds == 0 || time_ < options_.seconds;
}

bool Host::frame_ended(const Frame_Event&)
{
    if (autopilot_)
        capture();
    return true;
}

void Host::on_window_closed(Render_Window*) { Root::singleton()->queue_end_rendering(); }

// The frame of each chosen time once it is presented.
void Host::capture()
{
    const auto& shots = Autopilot::shots();
    // Shots are taken in order, at most one per frame, by the first frame whose time reaches the
    // next shot's time.
    if (next_shot_ == shots.size() || time_ < shots[next_shot_].time)
        return;
    auto* device = static_cast<IDirect3DDevice9*>(Root::singleton()->render_system()->get_device());
    const std::string path = options_.frames_dir + "/" + shots[next_shot_++].name;
    if (kavo_platform::test::write_png(path, kavo_platform::test::last_presented_frame(device)))
        std::printf("wrote %s\n", path.c_str());
}
