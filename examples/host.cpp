#include "host.h"

#include <cstdio>

#include <kavo_platform/testing.h>

using namespace kavo;

namespace {

HWND game_window() { return reinterpret_cast<HWND>(uintptr_t(Root::singleton()->render_window()->window_handle())); }

}

Host::Host(game::Game& game, const Options& options, bool headless)
    : game_(game), options_(options), window_(game_window())
{
    if (!headless)
        return;
    autopilot_.reset(new Autopilot(window_));
    recorder_.reset(new Recorder(options_.frames_dir + "/audio.wav"));
}

bool Host::frame_started(const Frame_Event& event)
{
    time_ += event.since_same_event_ms / 1000.0;
    if (autopilot_)
        autopilot_->step(time_);
    if (Scene* scene = Director::singleton()->get_run_scene()) {
        feed_mouse(scene);
        feed_keys(scene);
    }
    if (auto* music = dynamic_cast<Fmod_Music_Manager*>(Root::singleton()->music_manager()))
        music->update();
    if (recorder_)
        recorder_->frame(event.since_same_event_ms);
    return options_.seconds == 0 || time_ < options_.seconds;
}

bool Host::frame_ended(const Frame_Event&)
{
    if (autopilot_)
        capture();
    return true;
}

void Host::on_window_closed(Render_Window*) { Root::singleton()->queue_end_rendering(); }

void Host::feed_mouse(Scene* scene)
{
    POINT point;
    GetCursorPos(&point);
    ScreenToClient(window_, &point);
    const Point at(float(point.x), float(point.y));
    Mouse_Cursor::singleton()->set_position(at - game_.cursor_hot());
    scene->handle_mouse_move(at.x, at.y);
    const bool down = (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
    if (down && !button_down_)
        scene->handle_mouse_down(at.x, at.y, mouse_left);
    else if (!down && button_down_)
        scene->handle_mouse_up(at.x, at.y, mouse_left);
    button_down_ = down;
}

void Host::feed_keys(Scene* scene)
{
    for (size_t i = 0; i < sizeof KEYS / sizeof KEYS[0]; ++i) {
        const bool down = (GetAsyncKeyState(KEYS[i]) & 0x8000) != 0;
        if (down && !keys_down_[i])
            scene->handle_key_down(Key_Code(KEYS[i]));
        else if (!down && keys_down_[i])
            scene->handle_key_up(Key_Code(KEYS[i]));
        keys_down_[i] = down;
    }
}

// The frame of each chosen time once it is presented.
void Host::capture()
{
    const auto& shots = Autopilot::shots();
    if (next_shot_ == shots.size() || time_ < shots[next_shot_].time)
        return;
    auto* device = static_cast<IDirect3DDevice9*>(Root::singleton()->render_system()->get_device());
    const std::string path = options_.frames_dir + "/" + shots[next_shot_++].name;
    if (kavo_platform::test::write_png(path, kavo_platform::test::last_presented_frame(device)))
        std::printf("wrote %s\n", path.c_str());
}
