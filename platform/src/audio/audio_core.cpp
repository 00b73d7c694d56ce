#include "audio/audio_core.h"

#include <cstring>
#include <memory>

#include "audio/output_probe.h"
#include "audio/pulled_backend.h"
#include "audio/sdl_audio_backend.h"
#include "core/environment.h"
#include "core/reset_registry.h"

namespace kavo_platform::audio {

namespace {

struct Core {
    std::mutex mutex;
    Mixer mixer;
    std::unique_ptr<Output_Backend> backend;
};

Core& core()
{
    static Core instance;
    return instance;
}

// Swaps the backend outside the lock: an SDL device closes only once its callback has returned.
void install(std::unique_ptr<Output_Backend> backend)
{
    std::unique_ptr<Output_Backend> old = std::move(core().backend);
    old.reset();
    core().backend = std::move(backend);
}

bool install_sdl(bool report)
{
    install(nullptr);
    std::unique_ptr<Output_Backend> sdl = Sdl_Audio_Backend::create(report);
    const bool opened = sdl != nullptr;
    install(opened ? std::move(sdl) : std::make_unique<Pulled_Backend>());
    return opened;
}

void choose_default_backend()
{
    const char* requested = core::environment_choice("KAVO_PLATFORM_AUDIO", {"pulled", "sdl"});
    // Unasked, SDL is not probed where it can find nothing to open: the probe would only print ALSA's errors.
    const bool pulled = requested ? std::strcmp(requested, "pulled") == 0 : !output_present();
    if (pulled)
        install(std::make_unique<Pulled_Backend>());
    else
        install_sdl(requested != nullptr);
}

void reset()
{
    install(std::make_unique<Pulled_Backend>());
    const auto guard = lock();
    for (Voice* voice : core().mixer.voices()) {
        voice->playing = false;
        voice->paused = false;
        voice->position = 0;
    }
}

const core::Reset_Registration registration{&reset};

}

std::unique_lock<std::mutex> lock()
{
    return std::unique_lock<std::mutex>(core().mutex);
}

Mixer& mixer()
{
    return core().mixer;
}

void mix(int16_t* out, uint32_t frames)
{
    const auto guard = lock();
    core().mixer.mix(out, frames);
}

void ensure_backend()
{
    if (!core().backend)
        choose_default_backend();
}

bool select_backend(test::Audio_Backend kind)
{
    if (kind == test::Audio_Backend::sdl)
        return install_sdl(false);
    install(std::make_unique<Pulled_Backend>());
    return true;
}

test::Audio_Backend backend_kind()
{
    ensure_backend();
    return core().backend->kind();
}

bool render(int16_t* out, uint32_t frames)
{
    ensure_backend();
    return core().backend->render(out, frames);
}

}
