#ifndef KAVO_PLATFORM_FMOD3_FMOD_STATE_H
#define KAVO_PLATFORM_FMOD3_FMOD_STATE_H

#include <fmod.h>
#include <kavo_platform/testing_audio.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/voice.h"

// FMOD's channels and sample pool. Samples are handles (small integers, never reused), so a stale
// pointer names no sample. Everything here is guarded by the audio core's lock.
namespace kavo_platform::fmod3 {

constexpr int CHANNEL_COUNT = 32;
constexpr int MAX_VOLUME = 255;

struct Sample {
    int index = 0;
    std::shared_ptr<audio::Sample_Data> data;
};

struct Channel {
    audio::Voice voice;
    uint32_t sample = 0;
    int volume = MAX_VOLUME;
    unsigned loop_mode = FSOUND_LOOP_OFF;
};

class Fmod_State {
public:
    // Registers the channels' voices; built on first use under the lock.
    Fmod_State();
    // Unregisters them, so that an SDL callback at exit mixes nothing freed.
    ~Fmod_State();
    Fmod_State(const Fmod_State&) = delete;
    Fmod_State& operator=(const Fmod_State&) = delete;

    // Null for a channel outside 0..31.
    Channel* channel(int number);
    // Null for NULL or a freed sample.
    Sample* sample(FSOUND_SAMPLE* handle);
    FSOUND_SAMPLE* add_sample(Sample sample);
    void free_sample(FSOUND_SAMPLE* handle);
    FSOUND_SAMPLE* sample_in_slot(int index) const;
    void free_all_samples();
    void stop_all();

    test::Fmod_Init_Args& init_args() { return init_args_; }
    void log(const char* call, std::initializer_list<long long> args);
    // The slot index of a sample for the log, -1 for none.
    long long log_index(FSOUND_SAMPLE* handle);
    void enable_log(bool on) { log_on_ = on; }
    const std::vector<std::string>& call_log() const { return log_; }
    void clear_log() { log_.clear(); }

private:
    std::array<Channel, CHANNEL_COUNT> channels_;
    std::map<uint32_t, Sample> samples_;
    std::map<int, uint32_t> slots_;
    test::Fmod_Init_Args init_args_;
    bool log_on_ = false;
    std::vector<std::string> log_;
};

Fmod_State& state();

// Gain of an FMOD volume, 0..255; centre pan plays a mono sample at this gain on both sides.
inline void set_channel_volume(Channel& channel, int volume)
{
    channel.volume = volume < 0 ? 0 : volume > MAX_VOLUME ? MAX_VOLUME : volume;
    channel.voice.gain_left = channel.voice.gain_right = float(channel.volume) / float(MAX_VOLUME);
}

}

#endif
