// The filter batch's kernel for medium accuracy compiled for AVX2 (no fused
// multiply-add, so it computes the bits of the SSE2 kernel). Every header
// that is not lane code comes before the target options: their inline
// functions stay baseline.
#include <algorithm>
#include <cstdint>
#include <immintrin.h>

#include "engine/voice/Avx2Region.h"
#include "engine/voice/Decimator.h"
#include "engine/voice/Filter.h"
#include "engine/voice/FilterBatch.h"
#include "engine/voice/LaneKernels.h"

MORV_AVX2_REGION_BEGIN
#define MORV_LANES_AVX2 1

#include "engine/voice/FilterBatchKernel.h"

namespace Brenvik::Processor::Avx2Kernels
{

void RenderFilterGroupMedium(FilterBatch::Block* const* group, uint32_t size, bool fourPole, bool oversampled)
{
    FilterBatchKernel::RenderAvx2Level<kFilterAccuracyMedium>(group, size, fourPole, oversampled);
}

} // namespace Brenvik::Processor::Avx2Kernels

MORV_AVX2_REGION_END
