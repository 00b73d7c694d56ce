/*
 * Chooses which instruction set's span kernels draws use. A process-wide atomic holds the choice,
 * seeded at static initialisation from best_kernel_set, changed by use_kernel_set and read on
 * every fast_span_kernels lookup.
 */
#include "d3d9/raster_span.h"

#include <atomic>

namespace kavo_platform::d3d9 {

namespace {

std::atomic<Kernel_Set> kernel_set_{best_kernel_set()};

}

Kernel_Set best_kernel_set()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    // The probe combination's span is null when the AVX2 kernels were not built, so such builds
    // stay on SSE2.
    if (__builtin_cpu_supports("avx2") && avx2_span_kernels(Sampling::point, Combine::modulate, Blend_Mode::alpha).span)
        return Kernel_Set::avx2;
#endif
    // Without SSE2 the sse2 kernels run their scalar loop alone.
    return Kernel_Set::sse2;
}

void use_kernel_set(Kernel_Set set)
{
    kernel_set_.store(set, std::memory_order_relaxed);
}

Span_Kernels fast_span_kernels(Sampling sampling, Combine combine, Blend_Mode blend)
{
    switch (kernel_set_.load(std::memory_order_relaxed)) {
    case Kernel_Set::avx2: return avx2_span_kernels(sampling, combine, blend);
    case Kernel_Set::sse2: return sse2_span_kernels(sampling, combine, blend);
    case Kernel_Set::generic: break;
    }
    // The generic set yields null kernels, so the caller falls back to generic_span.
    return {};
}

}
