#ifndef KAVO_PLATFORM_AUDIO_OUTPUT_PROBE_H
#define KAVO_PLATFORM_AUDIO_OUTPUT_PROBE_H

#include <string>

namespace kavo_platform::audio {

// Whether SDL has anything to play through: a playback device under root's dev/snd, a sound server's
// socket, or an audio set-up the user chose (SDL's or ALSA's variables, an ALSA configuration file).
// Without one, SDL's driver probe fails anyway, after ALSA has printed its complaints on stderr.
// `root` ends in '/' and stands for the file system's root; the environment's paths are taken as they are.
bool output_present(const std::string& root = "/");

}

#endif
