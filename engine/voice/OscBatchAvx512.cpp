// The oscillator batch's kernel for groups of nine to sixteen pairs in one
// AVX-512 register (compiled with -ffp-contract=off, so it computes the bits
// of the SSE2 kernel). Every header that is not lane code comes before the
// target options: their inline functions stay baseline.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#include "engine/voice/Avx2Region.h"
#include "engine/voice/Decimator.h"
#include "engine/voice/LaneKernels.h"
#include "engine/voice/MorvOsc.h"
#include "engine/voice/OscBatch.h"
#include "engine/voice/VoiceMath.h"

MORV_AVX512_REGION_BEGIN
#define MORV_LANES_AVX2 1
#define MORV_LANES_AVX512 1

#include "engine/voice/DecimatorWave.h"
#include "engine/voice/OscLanes.h"

namespace Brenvik::Processor::Avx512Kernels
{

void RenderOscGroup(OscBatch::Block* const* group, uint32_t size, bool oversampled)
{
    using OscVec = Lanes::Pack<1, Lanes::Avx512Ops>;
    static_assert(OscVec::kLanes == kOscLanes);
    Processor::RenderOscGroup<OscVec>(group, size, oversampled);
}

} // namespace Brenvik::Processor::Avx512Kernels

MORV_AVX512_REGION_END
