/*
 * Test accessors for the FMOD state's init record and call log, each used under the audio core's
 * lock.
 */
#include <kavo_platform/testing_audio.h>

#include "audio/audio_core.h"
#include "fmod3/fmod_state.h"

namespace kavo_platform::test {

Fmod_Init_Args fmod_init_args()
{
    const auto guard = audio::lock();
    return fmod3::state().init_args();
}

void fmod_log_enable(bool on)
{
    const auto guard = audio::lock();
    fmod3::state().enable_log(on);
}

std::vector<std::string> fmod_call_log()
{
    const auto guard = audio::lock();
    // Returned as a copy, so it can be read after the lock is dropped.
    return fmod3::state().call_log();
}

void clear_fmod_call_log()
{
    const auto guard = audio::lock();
    fmod3::state().clear_log();
}

}
