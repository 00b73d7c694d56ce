/*
 * Reads platform settings from the environment, accepting only listed names or bounded whole
 * numbers. Other values are reported on stderr, once per variable until reset clears the record.
 */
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

void report_unknown(const char* variable, const char* value, const std::string& accepted)
{
    // A failed insert means this variable was already reported.
    if (!reported().insert(variable).second)
        return;
    std::fprintf(stderr, "kavo platform: %s=\"%s\" is not %s; using the default\n", variable, value, accepted.c_str());
}

}

const char* environment_choice(const char* variable, std::initializer_list<const char*> accepted)
{
    const char* value = std::getenv(variable);
    if (!value || !*value)
        return nullptr;
    std::string names;
    for (const char* name : accepted) {
        if (std::strcmp(value, name) == 0)
            return name;
        // Builds the accepted names as a comma-separated list for the message.
        names += (names.empty() ? "" : ", ") + std::string(name);
    }
    report_unknown(variable, value, "one of " + names);
    return nullptr;
}

int environment_count(const char* variable, int largest)
{
    const char* value = std::getenv(variable);
    if (!value || !*value)
        return 0;
    int count = 0;
    const char* p = value;
    // Stops once count passes largest, so it cannot overflow. With largest 8, "123" stops at 12
    // with the '3' unread and is rejected.
    for (; *p >= '0' && *p <= '9' && count <= largest; ++p)
        count = count * 10 + (*p - '0');
    // Signs, other characters, 0 and anything above largest are all rejected.
    if (*p == '\0' && count >= 1 && count <= largest)
        return count;
    report_unknown(variable, value, "a whole number from 1 to " + std::to_string(largest));
    return 0;
}

}
