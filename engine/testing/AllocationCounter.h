#pragma once

// Counts heap allocations while a test renders. Linking the library that
// holds this replaces the global operator new of the test binary; it counts
// only between a start and a stop.

namespace Brenvik::dsp::testing
{

// Resets the count to zero and counts from here on.
void StartCountingAllocations();
// Stops counting and returns the allocations since the start.
long StopCountingAllocations();

} // namespace Brenvik::dsp::testing
