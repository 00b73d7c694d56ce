#include "audio/audio_core.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "audio/output_probe.h"
#include "audio/pulled_backend.h"
#include "audio/sdl_audio_backend.h"
#include "audio/silent_backend.h"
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

// The lock without the backend's catch-up: how the backends themselves mix.
std::unique_lock<std::mutex> mixing_lock()
{
    return std::unique_lock<std::mutex>(core().mutex);
}

// Swapped under the lock, which reads the backend; the old one goes outside it: an SDL device closes only
// once its callback has returned.
void install(std::unique_ptr<Output_Backend> backend)
{
    std::unique_ptr<Output_Backend> old;
    {
        const auto guard = mixing_lock();
        old = std::exchange(core().backend, std::move(backend));
    }
}

void report_silent(const std::string& reason)
{
    std::fprintf(stderr, "kavo_platform: %s, using the silent audio backend\n", reason.c_str());
}

// SDL's device, else the silent backend with the reason in `failure`.
bool install_sdl(std::string& failure)
{
    install(nullptr);
    std::unique_ptr<Output_Backend> sdl = Sdl_Audio_Backend::create(failure);
    const bool opened = sdl != nullptr;
    install(opened ? std::move(sdl) : std::make_unique<Silent_Backend>());
    return opened;
}

void choose_default_backend()
{
    const char* requested = core::environment_choice("KAVO_PLATFORM_AUDIO", {"pulled", "sdl"});
    if (requested && std::strcmp(requested, "pulled") == 0) {
        install(std::make_unique<Pulled_Backend>());
        return;
    }
    // Unasked, SDL is not probed where it can find nothing to open: the probe would only print ALSA's errors.
    if (!requested && !output_present()) {
        install(std::make_unique<Silent_Backend>());
        report_silent("no audio device or sound server found");
        return;
    }
    std::string failure;
    if (!install_sdl(failure))
        report_silent(failure);
}

void reset()
{
    install(std::make_unique<Pulled_Backend>());
    const auto guard = mixing_lock();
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
    std::unique_lock<std::mutex> guard = mixing_lock();
    if (core().backend)
        core().backend->catch_up(core().mixer);
    return guard;
}

Mixer& mixer()
{
    return core().mixer;
}

void mix(int16_t* out, uint32_t frames)
{
    const auto guard = mixing_lock();
    core().mixer.mix(out, frames);
}

void ensure_backend()
{
    if (!core().backend)
        choose_default_backend();
}

bool select_backend(test::Audio_Backend kind)
{
    if (kind == test::Audio_Backend::sdl) {
        std::string failure;
        return install_sdl(failure);
    }
    if (kind == test::Audio_Backend::silent)
        install(std::make_unique<Silent_Backend>());
    else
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
