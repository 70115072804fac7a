// The filter batch's kernel for groups of nine to sixteen filters at fine
// accuracy in one AVX-512 register (compiled with -ffp-contract=off, so it
// computes the bits of the SSE2 kernel). Every header that is not lane code
// comes before the target options: their inline functions stay baseline.
#include <algorithm>
#include <cstdint>
#include <immintrin.h>

#include "engine/voice/Avx2Region.h"
#include "engine/voice/Decimator.h"
#include "engine/voice/Filter.h"
#include "engine/voice/FilterBatch.h"
#include "engine/voice/LaneKernels.h"

MORV_AVX512_REGION_BEGIN
#define MORV_LANES_AVX2 1
#define MORV_LANES_AVX512 1

#include "engine/voice/FilterBatchKernel.h"

namespace Brenvik::Processor::Avx512Kernels
{

void RenderFilterGroupFine(FilterBatch::Block* const* group, uint32_t size, bool fourPole, bool oversampled)
{
    FilterBatchKernel::RenderAvx512Level<kFilterAccuracyFine>(group, size, fourPole, oversampled);
}

} // namespace Brenvik::Processor::Avx512Kernels

MORV_AVX512_REGION_END
