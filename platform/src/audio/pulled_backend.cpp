/*
 * Renders by mixing straight into the caller's buffer, on the caller's thread.
 */
#include "audio/pulled_backend.h"

#include "audio/audio_core.h"

namespace kavo_platform::audio {

bool Pulled_Backend::render(int16_t* out, uint32_t frames)
{
    mix(out, frames);
    return true;
}

}
