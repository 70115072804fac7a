/*
 * Counts heap allocations by passing the operator new forms below through one routine, or through
 * a malloc hook under ThreadSanitizer. Each thread has its own switch, but the total is shared, so
 * two threads counting at once add to the same number. A test either brackets its code with start
 * and stop, or resets the total and flips the switch as often as it likes before reading it.
 */
#include "basictools/testing/AllocationCounter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// ThreadSanitizer's runtime defines the global operator new itself: there the
// allocations are counted through its malloc hook instead.
#if defined(__SANITIZE_THREAD__)
#define MORV_COUNT_THROUGH_HOOK 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
// The feature test stands on a line of its own because a preprocessor without __has_feature could
// not parse it.
#define MORV_COUNT_THROUGH_HOOK 1
#endif
#endif

namespace
{

// Only the thread that switched counting on is counted: the code under test
// runs there, while the logger's and other tests' threads allocate freely.
thread_local bool tCounting = false;
// Atomic because a thread may read or reset the total while another is counting.
std::atomic<long> gAllocations{0};

#if defined(MORV_COUNT_THROUGH_HOOK)
// C linkage makes this the runtime's own function, even though it is declared inside an unnamed
// namespace.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            std::size_t),
                                                         void (*freeHook)(const volatile void*));

void CountHookedAllocation(const volatile void*, std::size_t)
{
    // Relaxed order is enough: the number guards no other data.
    if (tCounting)
        gAllocations.fetch_add(1, std::memory_order_relaxed);
}

void IgnoreHookedFree(const volatile void*)
{
}

// Once per process: the runtime has few hook slots.
void InstallCountingHook()
{
    // A local static is initialised once, even when threads arrive together, so later calls
    // install nothing.
    [[maybe_unused]] static const int installed =
        __sanitizer_install_malloc_and_free_hooks(&CountHookedAllocation, &IgnoreHookedFree);
}
#else
// Nothing to install here, as the operators below count by themselves; callers need not know which
// way is in use.
void InstallCountingHook()
{
}

void* CountedAllocate(std::size_t size, std::size_t alignment)
{
    // Counted before the memory is asked for, so a failed attempt counts too.
    if (tCounting)
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    // aligned_alloc gets a multiple of the alignment: 100 bytes at 64 become 128. Size zero rounds
    // to 0 and is raised to one alignment below; malloc gets 1 instead, as its null for zero bytes
    // would look like a failure.
    const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    void* memory = alignment > alignof(std::max_align_t)
                       ? std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded)
                       : std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}
#endif

} // namespace

namespace Brenvik::testing
{

void StartCountingAllocations()
{
    // Installed before the switch goes on, so its own allocations are not counted.
    InstallCountingHook();
    gAllocations = 0;
    tCounting = true;
}

long StopCountingAllocations()
{
    tCounting = false;
    return gAllocations.load();
}

void SwitchAllocationCounting(bool counting)
{
    InstallCountingHook();
    tCounting = counting;
}

long CountedAllocations()
{
    return gAllocations.load();
}

void ResetAllocationCount()
{
    // Leaves the switches alone: a thread that is counting carries on from zero.
    gAllocations = 0;
}

} // namespace Brenvik::testing

#if !defined(MORV_COUNT_THROUGH_HOOK)
[[gnu::noinline]] void* operator new(std::size_t size)
{
    return CountedAllocate(size, alignof(std::max_align_t));
}
[[gnu::noinline]] void* operator new[](std::size_t size)
{
    return CountedAllocate(size, alignof(std::max_align_t));
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // The function is noexcept, so an escaping bad_alloc would end the process.
    try
    {
        return CountedAllocate(size, alignof(std::max_align_t));
    }
    catch (...)
    {
        return nullptr;
    }
}
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t alignment)
{
    return CountedAllocate(size, static_cast<std::size_t>(alignment));
}
[[gnu::noinline]] void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return CountedAllocate(size, static_cast<std::size_t>(alignment));
}
[[gnu::noinline]] void operator delete(void* memory) noexcept
{
    // free takes memory from both malloc and aligned_alloc, so the forms below need neither size
    // nor alignment.
    std::free(memory);
}
[[gnu::noinline]] void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
[[gnu::noinline]] void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
[[gnu::noinline]] void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
[[gnu::noinline]] void operator delete[](void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
[[gnu::noinline]] void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}
[[gnu::noinline]] void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}
#endif
