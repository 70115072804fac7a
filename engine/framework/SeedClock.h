#pragma once

#include <cstdint>

namespace Brenvik::dsp
{

// The clock readings that seed the engine's randomness (dispersion seed 0,
// per-processor random states). Each reading is the low 32 bits.
enum class SeedClock : uint8_t
{
    CalendarSeconds, // calendar time in seconds
    Count,           // a monotonic clock count that changes between calls
    Microseconds,    // system-clock time in microseconds
};

uint32_t ReadSeedClock(SeedClock clock);

// Replaces every clock reading with the hook's answer, so that tests get
// reproducible "random" tables and voices; null restores the clocks.
using SeedClockHook = uint32_t (*)(SeedClock clock);
void SetSeedClockHook(SeedClockHook hook);

} // namespace Brenvik::dsp
