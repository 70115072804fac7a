// The filter batch's kernel compiled for AVX2 (no fused multiply-add, so it
// computes the bits of the SSE2 kernel). Every header that is not lane code
// comes before the target options: their inline functions stay baseline.
#include <algorithm>
#include <cstdint>
#include <immintrin.h>

#include "engine/voice/Decimator.h"
#include "engine/voice/Filter.h"
#include "engine/voice/FilterBatch.h"
#include "engine/voice/LaneKernels.h"

#pragma GCC push_options
#pragma GCC target("avx2")
#define MORV_LANES_AVX2 1

#include "engine/voice/FilterLanes.h"

namespace Brenvik::Processor::Avx2Kernels
{

using FilterVec = Lanes::Pack<kFilterLanes / 8, Lanes::Avx2Ops>;
using OneRegister = Lanes::Pack<1, Lanes::Avx2Ops>;

// A group that fits one register runs in one: the second would cost about
// as much again for lanes that write nothing.
void RenderFilterGroup(FilterBatch::Block* const* group, uint32_t size, int level, bool fourPole, bool oversampled)
{
    if (size <= OneRegister::kLanes)
        Processor::RenderFilterGroup<OneRegister>(group, size, level, fourPole, oversampled);
    else
        Processor::RenderFilterGroup<FilterVec>(group, size, level, fourPole, oversampled);
}

} // namespace Brenvik::Processor::Avx2Kernels

#pragma GCC pop_options
