#pragma once

// Counts heap allocations while a test renders. Linking the library that
// holds this (allocation_counter) replaces the global operator new of the
// test binary and of the libraries it loads (under ThreadSanitizer, whose
// runtime holds operator new, it counts through the runtime's malloc hook);
// it counts only the allocations of the thread that switched it on, while on.

namespace Brenvik::testing
{

// Resets the count to zero and counts from here on.
void StartCountingAllocations();
// Stops counting and returns the allocations since the start.
long StopCountingAllocations();

// Switches counting on or off without resetting the count (fits a hook that
// is told when the audio thread enters and leaves).
void SwitchAllocationCounting(bool counting);
// The allocations counted since the last start or reset.
long CountedAllocations();
void ResetAllocationCount();

} // namespace Brenvik::testing
