/*
 * Sets SDL's no-signal-handlers hint before every subsystem start.
 */
#include "core/sdl_subsystem.h"

#include <SDL.h>

namespace kavo_platform::core {

int start_sdl_subsystem(uint32_t flags)
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return SDL_InitSubSystem(flags);
}

}
