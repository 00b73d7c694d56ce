/*
 * Keeps FMOD's fixed channel array and sample pool in one function-local static. Samples sit in a
 * map from handle to Sample, and a map from slot index to handle lets a new load replace its
 * slot's occupant; add_sample and free_sample keep the two maps in step. Freeing a sample stops
 * and detaches every channel that holds it. The registered reset frees all samples and clears the
 * init record and log, leaving the channels registered.
 */
#include "fmod3/fmod_state.h"

#include "audio/audio_core.h"
#include "core/handles.h"
#include "core/reset_registry.h"

namespace kavo_platform::fmod3 {

namespace {

uint32_t handle_value(FSOUND_SAMPLE* handle)
{
    // Handles are small integers, so cutting them to 32 bits keeps them whole.
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle));
}

void reset()
{
    const auto guard = audio::lock();
    Fmod_State& fmod = state();
    fmod.free_all_samples();
    fmod.init_args() = test::Fmod_Init_Args();
    fmod.enable_log(false);
    fmod.clear_log();
}

const core::Reset_Registration registration{&reset};

}

Fmod_State::Fmod_State()
{
    for (Channel& each : channels_)
        audio::mixer().add(&each.voice);
}

Fmod_State::~Fmod_State()
{
    const auto guard = audio::lock();
    for (Channel& each : channels_)
        audio::mixer().remove(&each.voice);
}

Channel* Fmod_State::channel(int number)
{
    return number >= 0 && number < CHANNEL_COUNT ? &channels_[size_t(number)] : nullptr;
}

Sample* Fmod_State::sample(FSOUND_SAMPLE* handle)
{
    const auto found = samples_.find(handle_value(handle));
    return found == samples_.end() ? nullptr : &found->second;
}

FSOUND_SAMPLE* Fmod_State::add_sample(Sample sample)
{
    const uint32_t handle = core::allocate_handle();
    if (handle == 0)
        return nullptr;
    // The old occupant is freed before slots_ is written, because free_sample erases the slot
    // entry. Slot 3 holding handle 7, loaded again as handle 8, ends with slot 3 naming 8. A zero
    // handle means failure, and then nothing is freed.
    free_sample(sample_in_slot(sample.index));
    slots_[sample.index] = handle;
    samples_[handle] = std::move(sample);
    return core::to_handle<FSOUND_SAMPLE*>(handle);
}

void Fmod_State::free_sample(FSOUND_SAMPLE* handle)
{
    const auto found = samples_.find(handle_value(handle));
    if (found == samples_.end())
        return;
    for (Channel& each : channels_) {
        if (each.sample == found->first) {
            each.voice.playing = false;
            each.voice.data.reset();
            each.sample = 0;
        }
    }
    slots_.erase(found->second.index);
    samples_.erase(found);
}

FSOUND_SAMPLE* Fmod_State::sample_in_slot(int index) const
{
    const auto found = slots_.find(index);
    return found == slots_.end() ? nullptr : core::to_handle<FSOUND_SAMPLE*>(found->second);
}

void Fmod_State::free_all_samples()
{
    // Takes the first entry each time because free_sample erases it.
    while (!samples_.empty())
        free_sample(core::to_handle<FSOUND_SAMPLE*>(samples_.begin()->first));
}

void Fmod_State::stop_all()
{
    for (Channel& each : channels_) {
        each.voice.playing = false;
        each.voice.paused = false;
    }
}

void Fmod_State::log(const char* call, std::initializer_list<long long> args)
{
    if (!log_on_)
        return;
    std::string entry = std::string(call) + "(";
    // The call FSOUND_SetVolume with {3, 200} gives "FSOUND_SetVolume(3, 200)".
    for (auto it = args.begin(); it != args.end(); ++it)
        entry += (it == args.begin() ? "" : ", ") + std::to_string(*it);
    log_.push_back(entry + ")");
}

long long Fmod_State::log_index(FSOUND_SAMPLE* handle)
{
    const Sample* found = sample(handle);
    return found ? found->index : -1;
}

Fmod_State& state()
{
    static Fmod_State instance;
    return instance;
}

}
