/*
 * Pulls the pulled audio backend forward by each frame's elapsed time and writes everything it
 * pulled as one WAV file on destruction.
 */
#include "recorder.h"

#include <cstdio>

#include <kavo_platform/testing.h>

namespace pt = kavo_platform::test;

Recorder::Recorder(const std::string& wav_path) : wav_path_(wav_path) { pt::set_audio_backend(pt::Audio_Backend::pulled); }

Recorder::~Recorder()
{
    if (pt::write_wav(wav_path_, mix_))
        std::printf("wrote %s (%.1f s of audio)\n", wav_path_.c_str(), mix_.size() / double(pt::AUDIO_CHANNELS * pt::AUDIO_RATE));
    else
        std::fprintf(stderr, "kavo demo: cannot write %s\n", wav_path_.c_str());
}

void Recorder::frame(uint32_t elapsed_ms)
{
    // Only whole frames are pulled. The leftover fraction stays in frames_due_ and carries into
    // the next call, so rounding loses no audio over a run.
    frames_due_ += elapsed_ms * (pt::AUDIO_RATE / 1000.0);
    const uint32_t frames = uint32_t(frames_due_);
    frames_due_ -= frames;
    const size_t end = mix_.size();
    mix_.resize(end + size_t(frames) * pt::AUDIO_CHANNELS);
    pt::audio_render_to(mix_.data() + end, frames);
}
