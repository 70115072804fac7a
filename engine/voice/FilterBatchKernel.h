#pragma once

// One accuracy level of the filter batch's kernel. Each level of each lane
// set compiles in a unit of its own (FilterBatch<set><level>.cpp), so the six
// compilations of the largest lane code run side by side. A unit includes
// this header where it would include FilterLanes.h: after its target options.

#include <cstdint>

#include "engine/voice/FilterBatch.h"
#include "engine/voice/FilterLanes.h"
#include "engine/voice/LaneKernels.h"

namespace Brenvik::Processor::FilterBatchKernel
{

// The stages one after another for a group of up to Vec::kLanes blocks of
// one kind (accuracy Level, same mode, oversampling and length). Audio
// thread.
template <typename Vec, int Level>
void RenderGroup(FilterBatch::Block* const* group, uint32_t size, bool fourPole, bool oversampled)
{
    if (fourPole)
    {
        if (oversampled)
            FilterLanes<Vec>::template Render<Level, true, true>(group, size);
        else
            FilterLanes<Vec>::template Render<Level, true, false>(group, size);
    }
    else
    {
        if (oversampled)
            FilterLanes<Vec>::template Render<Level, false, true>(group, size);
        else
            FilterLanes<Vec>::template Render<Level, false, false>(group, size);
    }
}

// RenderGroup, but that a lone oversampled filter runs in a loop of its
// own. Audio thread.
template <typename Vec, int Level>
void RenderLevel(FilterBatch::Block* const* group, uint32_t size, bool fourPole, bool oversampled)
{
    if constexpr (Vec::kRegisters == 1)
    {
        // A lone filter runs in its own loop, but for SSE2's two-pole
        // circuit: with the waves in pairs of SSE registers its state no
        // longer fits the registers, and that loop ran slower than the
        // stages one after another.
        if (size == 1 && oversampled && fourPole)
            return FilterLanes<Vec>::template Render<Level, true, true, true>(group, size);
        if constexpr (Vec::kWidth == 8)
            if (size == 1 && oversampled)
                return FilterLanes<Vec>::template Render<Level, false, true, true>(group, size);
    }
    RenderGroup<Vec, Level>(group, size, fourPole, oversampled);
}

template <int Level>
void RenderSse2Level(FilterBatch::Block* const* group, uint32_t size, bool fourPole, bool oversampled)
{
    // Two SSE registers of four lanes: two groups of four filters interleave.
    // A group that fits one register runs in one, as on AVX2.
    using OneRegister = Lanes::Pack<1>;
    using Sse2Vec = Lanes::Pack<Sse2Kernels::kFilterLanes / 4>;
    static_assert(Sse2Vec::kLanes == Sse2Kernels::kFilterLanes);
    if (size <= OneRegister::kLanes)
        RenderLevel<OneRegister, Level>(group, size, fourPole, oversampled);
    else
        RenderLevel<Sse2Vec, Level>(group, size, fourPole, oversampled);
}

#ifdef MORV_LANES_AVX2
template <int Level>
void RenderAvx2Level(FilterBatch::Block* const* group, uint32_t size, bool fourPole, bool oversampled)
{
    using OneRegister = Lanes::Pack<1, Lanes::Avx2Ops>;
    using FilterVec = Lanes::Pack<Avx2Kernels::kFilterLanes / 8, Lanes::Avx2Ops>;
    static_assert(FilterVec::kLanes == Avx2Kernels::kFilterLanes);
    // A group that fits one register runs in one: the second would cost
    // about as much again for lanes that write nothing.
    if (size <= OneRegister::kLanes)
        RenderLevel<OneRegister, Level>(group, size, fourPole, oversampled);
    else
        RenderLevel<FilterVec, Level>(group, size, fourPole, oversampled);
}
#endif

#ifdef MORV_LANES_AVX512
// More filters than an AVX2 register holds, up to sixteen, in one register:
// its circuit's chain costs about what eight lanes' does, where two AVX2
// registers side by side cost nearly twice one.
template <int Level>
void RenderAvx512Level(FilterBatch::Block* const* group, uint32_t size, bool fourPole, bool oversampled)
{
    using FilterVec = Lanes::Pack<1, Lanes::Avx512Ops>;
    static_assert(FilterVec::kLanes == Avx512Kernels::kFilterLanes);
    RenderGroup<FilterVec, Level>(group, size, fourPole, oversampled);
}
#endif

} // namespace Brenvik::Processor::FilterBatchKernel
