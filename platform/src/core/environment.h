#ifndef KAVO_PLATFORM_CORE_ENVIRONMENT_H
#define KAVO_PLATFORM_CORE_ENVIRONMENT_H

#include <initializer_list>

namespace kavo_platform::core {

// The value of a platform setting such as KAVO_PLATFORM_VIDEO when it is one of `accepted`, else null
// so that the caller takes its default. Unset or empty asks for the default quietly; any other value
// is reported on stderr with the accepted values, once per variable.
const char* environment_choice(const char* variable, std::initializer_list<const char*> accepted);

// The value of a numeric platform setting when it is a whole number from 1 to `largest`, else 0 so that
// the caller takes its default; reported like environment_choice.
int environment_count(const char* variable, int largest);

}

#endif
