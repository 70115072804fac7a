#include "engine/voice/LaneSet.h"

#include <atomic>

namespace Brenvik::Processor
{

namespace
{

// Chosen when the library loads, so that the audio thread only reads it.
std::atomic<LaneSet> gSelected{WidestLaneSet()};

} // namespace

bool LaneSetAvailable(LaneSet set)
{
    if (set == LaneSet::Sse2)
        return true;
    // The check covers the system's saving of the wide registers too.
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2") != 0;
    if (set == LaneSet::Avx2)
        return avx2;
    return avx2 && __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512dq") != 0 &&
           __builtin_cpu_supports("avx512vl") != 0;
}

LaneSet WidestLaneSet()
{
    if (LaneSetAvailable(LaneSet::Avx512))
        return LaneSet::Avx512;
    return LaneSetAvailable(LaneSet::Avx2) ? LaneSet::Avx2 : LaneSet::Sse2;
}

LaneSet ActiveLaneSet()
{
    return gSelected.load(std::memory_order_relaxed);
}

bool SelectLaneSet(LaneSet set)
{
    if (!LaneSetAvailable(set))
        return false;
    gSelected.store(set, std::memory_order_relaxed);
    return true;
}

} // namespace Brenvik::Processor
