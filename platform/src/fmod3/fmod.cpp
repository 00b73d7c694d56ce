/*
 * Implements a subset of the FMOD 3 FSOUND calls over the audio core. Samples load only from
 * memory, are decoded to PCM without the lock, and are kept in the shared Fmod_State under their
 * slot index. FSOUND_PlaySound points one of the fixed channels' voices, which the mixer already
 * holds, at a sample's data. Channel calls answer FALSE, -1, 0 or null for an unknown channel or
 * sample.
 */
#include <fmod.h>

#include <cstring>
#include <new>

#include "audio/audio_core.h"
#include "audio/sound_codec.h"
#include "core/handles.h"
#include "fmod3/fmod_state.h"

namespace kavo_platform::fmod3 {

namespace {

// Decoded outside the lock: a long decode must not stall the device's callback.
std::shared_ptr<audio::Sample_Data> decode(const char* data, int offset, int length)
{
    sound::Decoded_Sound decoded;
    // offset is added to the data pointer; a failed decode or allocation gives null, which becomes
    // a null sample for the caller.
    if (sound::decode_sound(data + offset, size_t(length), &decoded) != sound::Decode_Result::ok)
        return nullptr;
    try {
        auto samples =
            std::make_shared<audio::Sample_Data>(decoded.rate, decoded.channels, decoded.bits, decoded.pcm.size());
        std::memcpy(samples->bytes(), decoded.pcm.data(), decoded.pcm.size());
        return samples;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void stop(Channel& channel)
{
    // Also clears paused, so FSOUND_GetPaused reports FALSE after a stop; the position and data
    // are left as they were.
    channel.voice.playing = false;
    channel.voice.paused = false;
}

}

}

using namespace kavo_platform;
using fmod3::Channel;
using fmod3::state;

extern "C" {

signed char FSOUND_Init(int mixrate, int maxsoftwarechannels, unsigned int flags)
{
    audio::ensure_backend();
    const auto guard = audio::lock();
    // Records the arguments and bumps calls, then stops every channel. Loaded samples survive, and
    // the result is always TRUE.
    state().log("FSOUND_Init", {mixrate, maxsoftwarechannels, flags});
    test::Fmod_Init_Args& args = state().init_args();
    args = test::Fmod_Init_Args{mixrate, maxsoftwarechannels, flags, args.calls + 1};
    state().stop_all();
    return TRUE;
}

void FSOUND_Close(void)
{
    const auto guard = audio::lock();
    state().log("FSOUND_Close", {});
    state().stop_all();
    state().free_all_samples();
}

FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* name_or_data, unsigned int mode, int offset, int length)
{
    {
        const auto guard = audio::lock();
        // Logged before validation, under a lock that is released for the decode, so rejected
        // loads still appear in the log.
        state().log("FSOUND_Sample_Load", {index, mode, offset, length});
    }
    if (index < 0 || !name_or_data || !(mode & FSOUND_LOADMEMORY) || offset < 0 || length <= 0)
        return nullptr;
    audio::ensure_backend();
    std::shared_ptr<audio::Sample_Data> data = fmod3::decode(name_or_data, offset, length);
    if (!data)
        return nullptr;
    const auto guard = audio::lock();
    // A load into an occupied index frees the sample already there.
    return state().add_sample(fmod3::Sample{index, std::move(data)});
}

void FSOUND_Sample_Free(FSOUND_SAMPLE* sample)
{
    const auto guard = audio::lock();
    // The slot is looked up before the free, while the handle still names the sample.
    state().log("FSOUND_Sample_Free", {state().log_index(sample)});
    state().free_sample(sample);
}

int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample)
{
    const auto guard = audio::lock();
    state().log("FSOUND_PlaySound", {channel, state().log_index(sample)});
    Channel* target = state().channel(channel);
    const fmod3::Sample* source = state().sample(sample);
    if (!target || !source)
        return -1;
    // Starts as a one-shot at full volume, whatever the channel held before. The handle is kept as
    // a 32-bit value for FSOUND_GetCurrentSample and for detaching on free.
    target->voice.set_data(source->data);
    target->voice.looping = false;
    target->voice.paused = false;
    target->voice.playing = true;
    target->loop_mode = FSOUND_LOOP_OFF;
    target->sample = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(sample));
    fmod3::set_channel_volume(*target, fmod3::MAX_VOLUME);
    return channel;
}

signed char FSOUND_StopSound(int channel)
{
    const auto guard = audio::lock();
    state().log("FSOUND_StopSound", {channel});
    Channel* target = state().channel(channel);
    if (!target)
        return FALSE;
    fmod3::stop(*target);
    return TRUE;
}

signed char FSOUND_SetVolume(int channel, int volume)
{
    const auto guard = audio::lock();
    state().log("FSOUND_SetVolume", {channel, volume});
    Channel* target = state().channel(channel);
    if (!target)
        return FALSE;
    // Clamped: 300 stores 255, -5 stores 0, and 128 gives a gain of about 0.502 on both sides.
    fmod3::set_channel_volume(*target, volume);
    return TRUE;
}

signed char FSOUND_SetPaused(int channel, signed char paused)
{
    const auto guard = audio::lock();
    state().log("FSOUND_SetPaused", {channel, paused});
    Channel* target = state().channel(channel);
    if (!target)
        return FALSE;
    target->voice.paused = paused != 0;
    return TRUE;
}

signed char FSOUND_SetLoopMode(int channel, unsigned int loop_mode)
{
    const auto guard = audio::lock();
    state().log("FSOUND_SetLoopMode", {channel, loop_mode});
    Channel* target = state().channel(channel);
    // Only off and normal are accepted; any other mode leaves the channel unchanged and returns
    // FALSE.
    if (!target || (loop_mode != FSOUND_LOOP_OFF && loop_mode != FSOUND_LOOP_NORMAL))
        return FALSE;
    target->loop_mode = loop_mode;
    target->voice.looping = loop_mode == FSOUND_LOOP_NORMAL;
    return TRUE;
}

signed char FSOUND_IsPlaying(int channel)
{
    const auto guard = audio::lock();
    state().log("FSOUND_IsPlaying", {channel});
    const Channel* target = state().channel(channel);
    // A paused channel still counts as playing, since pausing leaves playing set.
    return target && target->voice.playing ? TRUE : FALSE;
}

int FSOUND_GetVolume(int channel)
{
    const auto guard = audio::lock();
    const Channel* target = state().channel(channel);
    return target ? target->volume : 0;
}

signed char FSOUND_GetPaused(int channel)
{
    const auto guard = audio::lock();
    const Channel* target = state().channel(channel);
    return target && target->voice.paused ? TRUE : FALSE;
}

unsigned int FSOUND_GetLoopMode(int channel)
{
    const auto guard = audio::lock();
    const Channel* target = state().channel(channel);
    return target ? target->loop_mode : 0;
}

FSOUND_SAMPLE* FSOUND_GetCurrentSample(int channel)
{
    const auto guard = audio::lock();
    const Channel* target = state().channel(channel);
    // A stopped channel gives null even if it still holds a sample.
    if (!target || !target->voice.playing)
        return nullptr;
    return core::to_handle<FSOUND_SAMPLE*>(target->sample);
}

unsigned int FSOUND_GetCurrentPosition(int channel)
{
    const auto guard = audio::lock();
    const Channel* target = state().channel(channel);
    // The position is counted in frames, not bytes.
    return target ? target->voice.frame() : 0;
}

}
