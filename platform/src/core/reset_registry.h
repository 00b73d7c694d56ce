#ifndef KAVO_PLATFORM_CORE_RESET_REGISTRY_H
#define KAVO_PLATFORM_CORE_RESET_REGISTRY_H

namespace kavo_platform::core {

// Each subsystem registers, at static initialisation, the function that returns its state to the
// start-up state; kavo_platform::test::reset_all() runs them in registration order.
using Reset_Function = void (*)();

struct Reset_Registration {
    explicit Reset_Registration(Reset_Function reset);
};

void run_all_resets();

}

#endif
