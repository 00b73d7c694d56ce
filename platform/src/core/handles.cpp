/*
 * Gives out unique handle values from one atomic counter, returning 0 for good once past the
 * 32-bit range.
 */
#include "core/handles.h"

#include <atomic>

namespace kavo_platform::core {

namespace {

constexpr uint64_t FIRST_HANDLE = 0x10000;

}

uint32_t allocate_handle()
{
    static std::atomic<uint64_t> next{FIRST_HANDLE};
    const uint64_t value = next.fetch_add(1);
    return value > UINT32_MAX ? 0 : static_cast<uint32_t>(value);
}

}
