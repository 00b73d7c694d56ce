/*
 * Holds the option table shared by the sound and music managers, and the setter that also updates
 * a volume.
 */
#include "soundmodules/kavosoundoptions.h"

#include <cstdio>

#include <kavo/kavoerror.h>

namespace kavo {

Config_Option_Map sound_manager_options()
{
    Config_Option_Map options;
    options["Value"] = Config_Option{"Value", "1.0"};
    options["Enable"] = Config_Option{"Enable", "true"};
    return options;
}

void set_sound_manager_option(Config_Option_Map& options, const std::string& name, const std::string& value,
                              double& volume)
{
    const auto option = options.find(name);
    if (option == options.end())
        throw render_error("set_config_option -- name not exsit", __LINE__, __FILE__);
    option->second.value = value;
    float scanned = 0;
    // %f reads a float, and leading number text counts: "0.5abc" gives 0.5, while "abc" leaves
    // volume unchanged.
    if (name == "Value" && std::sscanf(option->second.value.c_str(), "%f", &scanned) == 1)
        volume = scanned;
}

}
