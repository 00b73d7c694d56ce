/*
 * Test queries over the DirectSound state: live counts, the newest DirectSound object, and a copy
 * of an object's cooperative level, each read under the audio core's lock.
 */
#include <kavo_platform/testing_audio.h>

#include "audio/audio_core.h"
#include "dsound/direct_sound.h"
#include "dsound/dsound_state.h"

namespace kavo_platform::test {

int live_sound_buffer_count()
{
    const auto guard = audio::lock();
    return dsound::buffer_count();
}

int live_direct_sound_count()
{
    const auto guard = audio::lock();
    return dsound::direct_sound_count();
}

Cooperative_Level cooperative_level(IDirectSound* direct_sound)
{
    // A null object gives a default-constructed level; cooperation() takes the lock itself.
    if (!direct_sound)
        return Cooperative_Level();
    // Every DirectSound object is the stand-in's.
    const dsound::Cooperation level = static_cast<dsound::Direct_Sound*>(direct_sound)->cooperation();
    return Cooperative_Level{level.hwnd, level.level, level.calls};
}

IDirectSound* last_direct_sound()
{
    const auto guard = audio::lock();
    return dsound::last_direct_sound();
}

}
