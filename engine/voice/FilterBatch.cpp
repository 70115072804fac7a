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

void FilterBatch::Render()
{
    const LaneSet set = ActiveLaneSet();
    const bool wide = set != LaneSet::Sse2;
    const uint32_t lanes = wide ? Avx2Kernels::kFilterLanes : Sse2Kernels::kFilterLanes;
    const FilterGroupKernel* kernels = wide ? kAvx2FilterKernels : kSse2FilterKernels;
    // AVX-512 holds sixteen filters of either mode in one register, at fine
    // accuracy (the one that plays by default).
    auto oneWideRegister = [set](const Filter& filter)
    { return set == LaneSet::Avx512 && FilterBatchLevel(filter) == 0; };
    RunGroups<kFilterBatchMaxLanes>(
        // Two-pole circuits in groups of one register: two registers of them
        // took longer than two groups one after the other, the four-pole
        // circuit's longer chain less.
        [&](const Block& lead)
        {
            return oneWideRegister(*lead.filter) ? Avx512Kernels::kFilterLanes
                   : wide && !lead.fourPole      ? kTwoPoleAvx2Lanes
                                                 : lanes;
        },
        [](const Block& lead, const Block& other)
        {
            const Filter& filter = *lead.filter;
            const Filter& candidate = *other.filter;
            return other.fourPole == lead.fourPole && other.frames == lead.frames &&
                   FilterBatchLevel(candidate) == FilterBatchLevel(filter) &&
                   candidate.decimation == filter.decimation &&
                   candidate.oversampling == filter.oversampling && candidate.below144k == filter.below144k;
        },
        [&](Block* const* group, uint32_t size)
        {
            const Filter& filter = *group[0]->filter;
            // Groups that fit an AVX2 register keep its kernels, the lone one's loop among them.
            if (oneWideRegister(filter) && size > kTwoPoleAvx2Lanes)
                Avx512Kernels::RenderFilterGroupFine(group, size, group[0]->fourPole,
                                                     filter.decimation != nullptr);
            else
                kernels[FilterBatchLevel(filter)](group, size, group[0]->fourPole,
                                                  filter.decimation != nullptr);
        });
}

} // namespace Brenvik::Processor
