#include "engine/voice/FilterBatch.h"

#include <algorithm>

#include "engine/voice/Filter.h"
#include "engine/voice/FilterLanes.h"
#include "engine/voice/LaneKernels.h"
#include "engine/voice/LaneSet.h"

namespace Brenvik::Processor
{

namespace
{

// Two SSE registers of four lanes: two groups of four filters interleave.
using Sse2Vec = Lanes::Pack<2>;
constexpr uint32_t kMaxLanes = std::max(Sse2Vec::kLanes, Avx2Kernels::kFilterLanes);

int Level(const Filter& filter)
{
    const int64_t accuracy = filter.Accuracy();
    return accuracy == kFilterAccuracyFine ? 0 : accuracy == kFilterAccuracyMedium ? 1 : 2;
}

} // namespace

bool FilterBatch::Add(const Block& block)
{
    if (count >= kCapacity || block.filter == nullptr)
        return false;
    blocks[count++] = block;
    return true;
}

void FilterBatch::Render()
{
    const bool wide = ActiveLaneSet() == LaneSet::Avx2;
    const uint32_t lanes = wide ? Avx2Kernels::kFilterLanes : Sse2Vec::kLanes;
    bool done[kCapacity] = {};
    for (uint32_t i = 0; i < count; ++i)
    {
        if (done[i])
            continue;
        const Block& lead = blocks[i];
        const Filter& filter = *lead.filter;
        Block* group[kMaxLanes] = {&blocks[i]};
        uint32_t size = 1;
        done[i] = true;
        for (uint32_t j = i + 1; j < count && size < lanes; ++j)
        {
            const Block& other = blocks[j];
            const Filter& candidate = *other.filter;
            if (done[j] || other.fourPole != lead.fourPole || other.frames != lead.frames ||
                Level(candidate) != Level(filter) || candidate.decimation != filter.decimation ||
                candidate.oversampling != filter.oversampling || candidate.below144k != filter.below144k)
                continue;
            group[size++] = &blocks[j];
            done[j] = true;
        }
        const bool oversampled = filter.decimation != nullptr;
        if (wide)
            Avx2Kernels::RenderFilterGroup(group, size, Level(filter), lead.fourPole, oversampled);
        else
            RenderFilterGroup<Sse2Vec>(group, size, Level(filter), lead.fourPole, oversampled);
    }
    count = 0;
}

} // namespace Brenvik::Processor
