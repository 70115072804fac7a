#pragma once

// Counts the calling thread's heap allocations through the address
// sanitizer's malloc hooks, which leaves operator new as it is for every other
// test of the binary (unlike allocation_counter). Sanitizer builds only.
#if defined(__SANITIZE_ADDRESS__)
#define MORV_HOOKS_COUNT_ALLOCATIONS 1

#include <cstddef>

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));

namespace Brenvik::testing
{

inline thread_local bool tHookCounting = false;
inline thread_local int tHookAllocations = 0;

inline void CountHookedAllocation(const volatile void*, size_t)
{
    if (tHookCounting)
        ++tHookAllocations;
}

inline void IgnoreHookedFree(const volatile void*)
{
}

// Installs the hooks once per process (the runtime has few hook slots); true
// when the runtime took them.
inline bool InstallAllocationHooks()
{
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks(CountHookedAllocation, IgnoreHookedFree) != 0;
    return installed;
}

} // namespace Brenvik::testing
#endif
