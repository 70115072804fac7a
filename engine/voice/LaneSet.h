#pragma once

#include <cstdint>

namespace Brenvik::Processor
{

// The instruction sets of the voice batches' lane kernels. SSE2 runs on
// every x86-64 processor; AVX2 doubles the register width where the
// processor and the system support it; AVX-512 runs AVX2's kernels and
// puts groups of nine to sixteen filters in one register. All compute the
// same bits.
enum class LaneSet : uint8_t
{
    Sse2,
    Avx2,
    Avx512,
};

// The set the batches use: the widest one available unless a test chose
// another. Audio thread.
LaneSet ActiveLaneSet();

// Makes the batches use set (tests compare the kernels); false, changing
// nothing, when the processor lacks it. Not while audio is rendered.
bool SelectLaneSet(LaneSet set);

// Whether this processor and system run set.
bool LaneSetAvailable(LaneSet set);

// The widest set this processor and system run, which the batches use
// unless a test chose another.
LaneSet WidestLaneSet();

} // namespace Brenvik::Processor
