// The oscillator batch's kernel compiled for AVX2 (no fused multiply-add, so
// it computes the bits of the SSE2 kernel). Every header that is not lane
// code comes before the target options: their inline functions stay baseline.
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

MORV_AVX2_REGION_BEGIN
#define MORV_LANES_AVX2 1

#include "engine/voice/DecimatorWave.h"
#include "engine/voice/OscLanes.h"

namespace Brenvik::Processor::Avx2Kernels
{

using OscVec = Lanes::Pack<kOscLanes / 8, Lanes::Avx2Ops>;
using OneRegister = Lanes::Pack<1, Lanes::Avx2Ops>;

// A group that fits one register runs in one: the second would cost about
// as much again for lanes that write nothing.
void RunDecimatorWaves(const DecimatorWaves& waves)
{
    Processor::RunDecimatorWaves(waves);
}

void RenderOscGroup(OscBatch::Block* const* group, uint32_t size, bool oversampled)
{
    if (size <= OneRegister::kLanes)
        Processor::RenderOscGroup<OneRegister>(group, size, oversampled);
    else
        Processor::RenderOscGroup<OscVec>(group, size, oversampled);
}

void RenderFreePair(MorvOsc& osc, const OscBatch::Block& block)
{
    PairLoops<Lanes::Pack<1>>::RenderFree(osc, block);
}

void RenderTwoFreePairs(const OscBatch::Block& a, const OscBatch::Block& b)
{
    PairLoops<Lanes::Pack<1>>::RenderTwoFree(a, b);
}

} // namespace Brenvik::Processor::Avx2Kernels

MORV_AVX2_REGION_END
