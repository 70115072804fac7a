#include "engine/voice/FilterBatch.h"

#include <algorithm>

#include "engine/voice/Filter.h"
#include "engine/voice/LaneKernels.h"
#include "engine/voice/LaneSet.h"

namespace Brenvik::Processor
{

namespace
{

constexpr uint32_t kFilterBatchMaxLanes =
    std::max({Sse2Kernels::kFilterLanes, Avx2Kernels::kFilterLanes, Avx512Kernels::kFilterLanes});
constexpr uint32_t kTwoPoleAvx2Lanes = 8;

using FilterGroupKernel = void (*)(FilterBatch::Block* const* group, uint32_t size, bool fourPole,
                                   bool oversampled);

// By accuracy level (FilterBatchLevel below).
constexpr FilterGroupKernel kSse2FilterKernels[] = {Sse2Kernels::RenderFilterGroupFine,
                                                    Sse2Kernels::RenderFilterGroupMedium,
                                                    Sse2Kernels::RenderFilterGroupCheap};
constexpr FilterGroupKernel kAvx2FilterKernels[] = {Avx2Kernels::RenderFilterGroupFine,
                                                    Avx2Kernels::RenderFilterGroupMedium,
                                                    Avx2Kernels::RenderFilterGroupCheap};

int FilterBatchLevel(const Filter& filter)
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
    const LaneSet set = ActiveLaneSet();
    const bool wide = set != LaneSet::Sse2;
    const uint32_t lanes = wide ? Avx2Kernels::kFilterLanes : Sse2Kernels::kFilterLanes;
    const FilterGroupKernel* kernels = wide ? kAvx2FilterKernels : kSse2FilterKernels;
    bool done[kCapacity] = {};
    for (uint32_t i = 0; i < count; ++i)
    {
        if (done[i])
            continue;
        const Block& lead = blocks[i];
        const Filter& filter = *lead.filter;
        Block* group[kFilterBatchMaxLanes] = {&blocks[i]};
        uint32_t size = 1;
        done[i] = true;
        // Two-pole circuits in groups of one register: two registers of them
        // took longer than two groups one after the other, the four-pole
        // circuit's longer chain less. AVX-512 holds sixteen of either in
        // one register (at fine accuracy, the one that plays by default).
        const int level = FilterBatchLevel(filter);
        const bool oneWideRegister = set == LaneSet::Avx512 && level == 0;
        const uint32_t limit = oneWideRegister          ? Avx512Kernels::kFilterLanes
                               : wide && !lead.fourPole ? kTwoPoleAvx2Lanes
                                                        : lanes;
        for (uint32_t j = i + 1; j < count && size < limit; ++j)
        {
            const Block& other = blocks[j];
            const Filter& candidate = *other.filter;
            if (done[j] || other.fourPole != lead.fourPole || other.frames != lead.frames ||
                FilterBatchLevel(candidate) != FilterBatchLevel(filter) ||
                candidate.decimation != filter.decimation || candidate.oversampling != filter.oversampling ||
                candidate.below144k != filter.below144k)
                continue;
            group[size++] = &blocks[j];
            done[j] = true;
        }
        // Groups that fit an AVX2 register keep its kernels, the lone one's loop among them.
        if (oneWideRegister && size > kTwoPoleAvx2Lanes)
            Avx512Kernels::RenderFilterGroupFine(group, size, lead.fourPole, filter.decimation != nullptr);
        else
            kernels[level](group, size, lead.fourPole, filter.decimation != nullptr);
    }
    count = 0;
}

} // namespace Brenvik::Processor
