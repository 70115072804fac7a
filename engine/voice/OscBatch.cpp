#include "engine/voice/OscBatch.h"

#include <algorithm>

#include "engine/voice/DecimatorWave.h"
#include "engine/voice/LaneKernels.h"
#include "engine/voice/LaneSet.h"
#include "engine/voice/MorvOsc.h"
#include "engine/voice/OscLanes.h"

namespace Brenvik::Processor
{

namespace
{

// Two SSE registers of four lanes: two groups of four pairs interleave; a
// group that fits one register runs in one.
using Sse2Vec = Lanes::Pack<2>;
using Sse2OneRegister = Lanes::Pack<1>;
constexpr uint32_t kMaxLanes = std::max({Sse2Vec::kLanes, Avx2Kernels::kOscLanes, Avx512Kernels::kOscLanes});

} // namespace

void Sse2Kernels::RunDecimatorWaves(const DecimatorWaves& waves)
{
    Processor::RunDecimatorWaves(waves);
}

void RunDecimatorWavesWidest(const DecimatorWaves& waves)
{
    if (ActiveLaneSet() != LaneSet::Sse2)
        Avx2Kernels::RunDecimatorWaves(waves);
    else
        Sse2Kernels::RunDecimatorWaves(waves);
}

void OscBatch::Render()
{
    const LaneSet set = ActiveLaneSet();
    const bool wide = set != LaneSet::Sse2;
    // A register's worth and one or two pairs more: the one or two run in
    // a lone pair's register, for less than a second register of lanes.
    // AVX-512 holds more, up to sixteen, in one register.
    constexpr uint32_t kOneRegister = 8;
    const bool oneWideRegister = set == LaneSet::Avx512 && count > kOneRegister + 2;
    const uint32_t lanes =
        oneWideRegister ? Avx512Kernels::kOscLanes
        : wide ? (count > kOneRegister && count <= kOneRegister + 2 ? kOneRegister : Avx2Kernels::kOscLanes)
               : Sse2Vec::kLanes;
    RunGroups<kMaxLanes>([lanes](const Block&) { return lanes; },
                         [](const Block& lead, const Block& other)
                         {
                             return other.frames == lead.frames &&
                                    other.osc->decimation == lead.osc->decimation &&
                                    other.osc->oversampling == lead.osc->oversampling;
                         },
                         [wide, oneWideRegister](Block* const* group, uint32_t size)
                         {
                             const bool oversampled = group[0]->osc->decimation != nullptr;
                             // A pair alone: the oscillator's own loop takes less time than
                             // lanes that, all but one, write nothing.
                             if (size == 1)
                                 group[0]->osc->RenderOscillators(*group[0]);
                             else if (size == 2 && MorvOsc::RenderTwoPairs(*group[0], *group[1]))
                                 return;
                             else if (oneWideRegister && size > kOneRegister)
                                 Avx512Kernels::RenderOscGroup(group, size, oversampled);
                             else if (wide)
                                 Avx2Kernels::RenderOscGroup(group, size, oversampled);
                             else if (size <= Sse2OneRegister::kLanes)
                                 RenderOscGroup<Sse2OneRegister>(group, size, oversampled);
                             else
                                 RenderOscGroup<Sse2Vec>(group, size, oversampled);
                         });
}

} // namespace Brenvik::Processor
