#ifndef KAVO_PLATFORM_CORE_HANDLES_H
#define KAVO_PLATFORM_CORE_HANDLES_H

#include <cstdint>

// Every handle of every kind is a small nonzero integer below 2^32 cast to its pointer type, so the
// engine may carry it as uint32_t. Values start above the MAKEINTRESOURCE/atom range and never repeat
// within a process, so a stale handle can never name a newer object.
namespace kavo_platform::core {

// A fresh handle value; 0 once the 32-bit range is used up.
uint32_t allocate_handle();

template <typename Handle>
Handle to_handle(uint32_t value)
{
    return reinterpret_cast<Handle>(static_cast<uintptr_t>(value));
}

template <typename Handle>
Handle allocate()
{
    return to_handle<Handle>(allocate_handle());
}

}

#endif
