/*
 * Keeps reset functions in a function-local static vector, so registrations from any file's static
 * initialisers find it built; run_all_resets calls them in order.
 */
#include "core/reset_registry.h"

#include <vector>

namespace kavo_platform::core {

namespace {

std::vector<Reset_Function>& registry()
{
    static std::vector<Reset_Function> functions;
    return functions;
}

}

Reset_Registration::Reset_Registration(Reset_Function reset)
{
    registry().push_back(reset);
}

void run_all_resets()
{
    for (Reset_Function reset : registry())
        reset();
}

}
