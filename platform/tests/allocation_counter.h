#ifndef KAVO_PLATFORM_TESTS_ALLOCATION_COUNTER_H
#define KAVO_PLATFORM_TESTS_ALLOCATION_COUNTER_H

// Counts every allocation of the test binary, so that a test can show a stretch of code allocates
// nothing, and keeps the largest one, so that it can show nothing large was allocated. It replaces the
// global operator new and delete: include it in one source file of a binary.

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
std::atomic<std::size_t> largest_allocation{0};
}

void* operator new(std::size_t size)
{
    ++allocations;
    for (std::size_t seen = largest_allocation; size > seen && !largest_allocation.compare_exchange_weak(seen, size);) {
    }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// GCC takes the replacement pair for a mismatched new/free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop

#endif
