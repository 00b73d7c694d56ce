#include "core/environment.h"

#include "core/reset_registry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace kavo_platform::core {

namespace {

std::set<std::string>& reported()
{
    static std::set<std::string> variables;
    return variables;
}

void reset()
{
    reported().clear();
}

const Reset_Registration registration{&reset};

void report_unknown(const char* variable, const char* value, std::initializer_list<const char*> accepted)
{
    if (!reported().insert(variable).second)
        return;
    std::string names;
    for (const char* name : accepted)
        names += (names.empty() ? "" : ", ") + std::string(name);
    std::fprintf(stderr, "kavo platform: %s=\"%s\" is not one of %s; using the default\n", variable, value,
                 names.c_str());
}

}

const char* environment_choice(const char* variable, std::initializer_list<const char*> accepted)
{
    const char* value = std::getenv(variable);
    if (!value || !*value)
        return nullptr;
    for (const char* name : accepted)
        if (std::strcmp(value, name) == 0)
            return name;
    report_unknown(variable, value, accepted);
    return nullptr;
}

}
