#ifndef KAVO_RECORDER_H
#define KAVO_RECORDER_H

// Keeps the mixed audio of a headless run. Nothing moves on the pulled audio backend until it is
// pulled: each frame pulls as much as the frame lasted, and the whole run is written as a WAV file.

#include <cstdint>
#include <string>
#include <vector>

class Recorder {
public:
    // Moves the audio to the pulled backend.
    explicit Recorder(const std::string& wav_path);
    // Writes the recording.
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void frame(uint32_t elapsed_ms);

private:
    std::string wav_path_;
    double frames_due_ = 0;
    std::vector<int16_t> mix_;
};

#endif
