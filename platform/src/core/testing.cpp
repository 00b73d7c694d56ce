/*
 * Public test hook that runs every registered subsystem reset.
 */
#include "core/reset_registry.h"
#include "kavo_platform/testing.h"

namespace kavo_platform::test {

void reset_all()
{
    core::run_all_resets();
}

}
