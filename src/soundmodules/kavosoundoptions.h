#ifndef KAVO_SOUND_OPTIONS_H
#define KAVO_SOUND_OPTIONS_H

#include <string>

#include <kavo/kavoconfigoption.h>

namespace kavo {

// The options of the sound and music managers: "Value" (their volume, "1.0") and "Enable" ("true",
// stored only).
Config_Option_Map sound_manager_options();

// Stores the value of a known option (render_error for an unknown name). For "Value" whose text begins
// with a number, that number goes into volume.
void set_sound_manager_option(Config_Option_Map& options, const std::string& name, const std::string& value,
                              double& volume);

}

#endif
