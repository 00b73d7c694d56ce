#include "demo_audio.h"

#include <cstdio>

#include <windows.h>

#include <kavo/kavo.h>
#include <kavo/kavofmodmusicmanager.h>
#include <kavo_platform/testing.h>

namespace {

namespace pt = kavo_platform::test;

const double FADE_SECONDS = 1.5;

bool pulled() { return pt::audio_backend() == pt::Audio_Backend::pulled; }

// Fades move once a frame: the step that takes FADE_SECONDS at the root's frame rate (30 when unpaced).
double fade_step()
{
    const int fps = kavo::Root::singleton()->fps();
    return 1.0 / (FADE_SECONDS * (fps > 0 ? fps : 30));
}

}

Demo_Audio::~Demo_Audio()
{
    if (wav_path_.empty())
        return;
    if (pt::write_wav(wav_path_, mix_))
        std::printf("wrote %s (%.1f s of audio)\n", wav_path_.c_str(), mix_.size() / 2.0 / pt::AUDIO_RATE);
    else
        std::fprintf(stderr, "kavo demo: cannot write %s\n", wav_path_.c_str());
}

void Demo_Audio::start(double seconds, const std::string& wav_path)
{
    seconds_ = seconds;
    automatic_ = seconds > 0;
    // A run that keeps its audio mixes it itself, whatever device there is.
    if (!wav_path.empty())
        pt::set_audio_backend(pt::Audio_Backend::pulled);
    wav_path_ = pulled() ? wav_path : "";
    music_ = kavo::Root::singleton()->music_manager()->get_music("Theme");
    music_->set_volume(0.0);
    music_->fade_in(0, fade_step(), true);
}

void Demo_Audio::frame(double time, uint32_t elapsed_ms)
{
    if (pulled())
        pull(elapsed_ms);
    if (auto* music = dynamic_cast<kavo::Fmod_Music_Manager*>(kavo::Root::singleton()->music_manager()))
        music->update();

    const bool played = pressed(VK_SPACE, space_down_) | pressed(VK_LBUTTON, click_down_);
    if (played || (automatic_ && time >= next_effect_)) {
        play_effect();
        next_effect_ = time + 1;
    }
    if (pressed('M', m_down_)) {
        fading_out_ = !fading_out_;
        if (fading_out_)
            music_->fade_out(true, fade_step());
        else
            music_->fade_in(0, fade_step(), true);
    }
    if (seconds_ > 0 && !fading_out_ && time >= seconds_ - FADE_SECONDS) {
        music_->fade_out(true, fade_step());
        fading_out_ = true;
    }
}

// Each effect releases its channel once it has played, on the side opposite the last one.
void Demo_Audio::play_effect()
{
    kavo::Sound_Instance* effect = kavo::Root::singleton()->sound_manager()->sound_instance("Blip");
    pan_ = -pan_;
    effect->set_pan(pan_);
    effect->play(false, true);
}

bool Demo_Audio::pressed(int key, bool& was_down)
{
    const bool down = (GetAsyncKeyState(key) & 0x8000) != 0;
    const bool went_down = down && !was_down;
    was_down = down;
    return went_down;
}

// Nothing moves on the pulled backend until it is pulled: the mix keeps pace with the frames.
void Demo_Audio::pull(uint32_t elapsed_ms)
{
    frames_due_ += elapsed_ms * (pt::AUDIO_RATE / 1000.0);
    const uint32_t frames = uint32_t(frames_due_);
    frames_due_ -= frames;
    const size_t end = mix_.size();
    mix_.resize(end + size_t(frames) * pt::AUDIO_CHANNELS);
    pt::audio_render_to(mix_.data() + end, frames);
    if (wav_path_.empty())
        mix_.clear();
}
