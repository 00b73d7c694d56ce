/*
 * Decides whether an audio output is likely reachable. It checks environment variables first, then
 * ALSA playback device nodes under root's dev/snd, then sound-server sockets and ALSA
 * configuration files. Each file-system check uses the error_code overloads, so an unreadable path
 * counts as absent rather than throwing.
 */
#include "audio/output_probe.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <system_error>

namespace kavo_platform::audio {

namespace {

namespace fs = std::filesystem;

bool any_set(std::initializer_list<const char*> variables)
{
    for (const char* variable : variables) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return true;
    }
    return false;
}

bool path_exists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

// ALSA names playback devices pcmC<card>D<device>p (capture ends in c).
bool has_playback_device(const fs::path& directory)
{
    std::error_code error;
    // Iteration stops at the first error.
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // rfind at position 0 is a prefix test: pcmC0D0p matches and pcmC0D0c does not.
        if (name.rfind("pcmC", 0) == 0 && name.back() == 'p')
            return true;
    }
    return false;
}

fs::path runtime_dir(const std::string& root)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        return runtime;
    // Falls back to run/user/<uid> under root, for example /run/user/1000.
    return root + "run/user/" + std::to_string(getuid());
}

fs::path home_file(const char* name)
{
    const char* home = std::getenv("HOME");
    return home && *home ? fs::path(home) / name : fs::path();
}

}

bool output_present(const std::string& root)
{
    // Any non-empty value counts; its content is not examined.
    if (any_set({"SDL_AUDIODRIVER", "AUDIODEV", "ALSA_CONFIG_PATH", "PULSE_SERVER", "PIPEWIRE_REMOTE"}))
        return true;
    if (has_playback_device(root + "dev/snd"))
        return true;
    const fs::path runtime = runtime_dir(root);
    for (const fs::path& path : {runtime / "pulse/native", runtime / "pipewire-0", fs::path(root + "run/pulse/native"),
                                 fs::path(root + "etc/asound.conf"), home_file(".asoundrc")}) {
        if (path_exists(path))
            return true;
    }
    return false;
}

}
