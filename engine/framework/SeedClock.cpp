/*
 * Supplies 32-bit seed readings from one of three clocks, unless a process-wide hook is installed,
 * which then answers instead.
 */
#include "engine/framework/SeedClock.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace Brenvik::dsp
{

namespace
{

// Read on the audio thread when a seed is written: a lock-free pointer.
std::atomic<SeedClockHook> gHook{nullptr};

} // namespace

uint32_t ReadSeedClock(SeedClock clock)
{
    // The pointer is loaded once, so the one tested is the one called even if another thread
    // resets the hook in between.
    if (const SeedClockHook hook = gHook.load(std::memory_order_relaxed))
        return hook(clock);
    switch (clock)
    {
    case SeedClock::CalendarSeconds:
        return static_cast<uint32_t>(std::time(nullptr));
    case SeedClock::Count:
        return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    case SeedClock::Microseconds:
        break;
    }
    // Keeping the low 32 bits makes this reading wrap about every 71.6 minutes.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

void SetSeedClockHook(SeedClockHook hook)
{
    gHook.store(hook, std::memory_order_relaxed);
}

} // namespace Brenvik::dsp
