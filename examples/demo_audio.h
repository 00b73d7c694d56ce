#ifndef KAVO_DEMO_AUDIO_H
#define KAVO_DEMO_AUDIO_H

// The demo's sound: the effect "Blip" on Space or a left click (and once a second in a timed run), the
// looping music "Theme" faded in at the start and out before a timed run ends, over 1.5 s each (M fades
// it out or back in), and the music manager's update every frame. On the pulled audio backend the demo
// itself pulls the mix, as much as each frame lasted, and can keep it as a WAV file.
//
// assets/blip.ogg and assets/theme.wav come from
//   tools/make_audio.py examples/assets blip.ogg:0.12:880 theme.wav:2:220:22050:2:8

#include <cstdint>
#include <string>
#include <vector>

namespace kavo {
class Music;
}

class Demo_Audio {
public:
    Demo_Audio() = default;
    // Writes the recording, when there is one.
    ~Demo_Audio();
    Demo_Audio(const Demo_Audio&) = delete;
    Demo_Audio& operator=(const Demo_Audio&) = delete;

    // After the demo group is loaded. seconds: the run's length (0: until closed); wav_path: where the
    // mixed audio of the run goes ("" keeps none); keeping it moves the audio to the pulled backend.
    void start(double seconds, const std::string& wav_path);
    // Once per frame, with the run's time and the frame's length.
    void frame(double time, uint32_t elapsed_ms);
    void play_effect();

private:
    // True on the frame a key goes down.
    bool pressed(int key, bool& was_down);
    void pull(uint32_t elapsed_ms);

    kavo::Music* music_ = nullptr;
    double seconds_ = 0;
    bool automatic_ = false;
    double next_effect_ = 0.5;
    bool fading_out_ = false;
    int pan_ = 2000;
    bool space_down_ = false, click_down_ = false, m_down_ = false;
    double frames_due_ = 0;
    std::string wav_path_;
    std::vector<int16_t> mix_;
};

#endif
