/*
 * Keeps process-wide DirectSound bookkeeping in one static: one-shot injected failures keyed by
 * call name, live buffer and object counts, and the newest DirectSound object. The taking and
 * counting functions expect the caller to hold the audio core's lock. inject_failure and the
 * registered reset, which clears only the injected failures, take the lock themselves.
 */
#include "dsound/dsound_state.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "audio/audio_core.h"
#include "core/reset_registry.h"

namespace kavo_platform::dsound {

namespace {

const char* const FAILABLE_CALLS[] = {"CreateSoundBuffer", "DuplicateSoundBuffer", "Lock", "Play"};

struct State {
    std::map<std::string, HRESULT> injected;
    int buffers = 0;
    int direct_sounds = 0;
    Direct_Sound* last = nullptr;
};

State& state()
{
    static State instance;
    return instance;
}

void reset()
{
    const auto guard = audio::lock();
    state().injected.clear();
}

const core::Reset_Registration registration{&reset};

}

// The entry is erased once returned, so the next call with the same name gets DS_OK.
HRESULT take_injected_failure(const char* name)
{
    auto& injected = state().injected;
    const auto found = injected.find(name);
    if (found == injected.end())
        return DS_OK;
    const HRESULT hr = found->second;
    injected.erase(found);
    return hr;
}

bool inject_failure(const std::string& name, HRESULT hr)
{
    if (std::find(std::begin(FAILABLE_CALLS), std::end(FAILABLE_CALLS), name) == std::end(FAILABLE_CALLS))
        return false;
    const auto guard = audio::lock();
    state().injected[name] = hr;
    return true;
}

void count_buffer(int delta)
{
    state().buffers += delta;
}

int buffer_count()
{
    return state().buffers;
}

void count_direct_sound(Direct_Sound* object, int delta)
{
    state().direct_sounds += delta;
    // Releasing the newest of two objects leaves last null rather than naming the older one.
    if (delta > 0)
        state().last = object;
    else if (state().last == object)
        state().last = nullptr;
}

int direct_sound_count()
{
    return state().direct_sounds;
}

Direct_Sound* last_direct_sound()
{
    return state().last;
}

}
