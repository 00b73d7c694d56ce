#ifndef KAVO_PLATFORM_CORE_SDL_SUBSYSTEM_H
#define KAVO_PLATFORM_CORE_SDL_SUBSYSTEM_H

#include <cstdint>

namespace kavo_platform::core {

// SDL_InitSubSystem, leaving SIGINT and SIGTERM as they are: SDL's own handlers would turn them into a
// quit event that no host reads, so that Ctrl+C would no longer end the program.
int start_sdl_subsystem(uint32_t flags);

}

#endif
