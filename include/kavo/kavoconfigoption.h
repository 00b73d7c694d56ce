#ifndef KAVO_CONFIG_OPTION_H
#define KAVO_CONFIG_OPTION_H

#include <map>
#include <string>

#include <kavo/kavoprerequisites.h>

namespace kavo {

// One named option; its value is always text, interpreted by the option's owner.
struct KAVO_API Config_Option {
    std::string name;
    std::string value;
};

typedef std::map<std::string, Config_Option> Config_Option_Map;

}

#endif
