#pragma once

// The counter lives in basictools/testing (link allocation_counter); engine
// tests written against dsp::testing still find it here.

#include "basictools/testing/AllocationCounter.h"

namespace Brenvik::dsp::testing
{

using Brenvik::testing::StartCountingAllocations;
using Brenvik::testing::StopCountingAllocations;

} // namespace Brenvik::dsp::testing
