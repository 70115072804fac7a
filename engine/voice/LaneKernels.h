#pragma once

#include <cstdint>

#include "engine/voice/Decimator.h"
#include "engine/voice/FilterBatch.h"
#include "engine/voice/OscBatch.h"

namespace Brenvik::Processor
{

// The filter kernel of each accuracy level is a unit of its own: they are the
// largest lane code, and apart they compile in parallel.

// The SSE2 compilations of the filter batch's lane kernels.
namespace Sse2Kernels
{

constexpr uint32_t kFilterLanes = 8;

void RenderFilterGroupFine(FilterBatch::Block* const* group, uint32_t size, bool fourPole, bool oversampled);
void RenderFilterGroupMedium(FilterBatch::Block* const* group, uint32_t size, bool fourPole,
                             bool oversampled);
void RenderFilterGroupCheap(FilterBatch::Block* const* group, uint32_t size, bool fourPole, bool oversampled);
void RunDecimatorWaves(const DecimatorWaves& waves);

} // namespace Sse2Kernels

// The AVX2 compilations of the batches' lane kernels; call them only when
// ActiveLaneSet() is LaneSet::Avx2 or wider. Audio thread.
namespace Avx2Kernels
{

// Blocks one call renders at most: two registers of eight lanes each, whose
// independent dependency chains interleave.
constexpr uint32_t kFilterLanes = 16;
constexpr uint32_t kOscLanes = 16;

void RenderFilterGroupFine(FilterBatch::Block* const* group, uint32_t size, bool fourPole, bool oversampled);
void RenderFilterGroupMedium(FilterBatch::Block* const* group, uint32_t size, bool fourPole,
                             bool oversampled);
void RenderFilterGroupCheap(FilterBatch::Block* const* group, uint32_t size, bool fourPole, bool oversampled);
void RenderOscGroup(OscBatch::Block* const* group, uint32_t size, bool oversampled);
// MorvOsc::RenderOscillators for a pair without hard sync.
void RenderFreePair(MorvOsc& osc, const OscBatch::Block& block);
// MorvOsc::RenderTwoPairs for two pairs that run free.
void RenderTwoFreePairs(const OscBatch::Block& a, const OscBatch::Block& b);
void RunDecimatorWaves(const DecimatorWaves& waves);

} // namespace Avx2Kernels

// The AVX-512 compilations of the batches' kernels for groups of nine to
// sixteen filters at fine accuracy or oscillator pairs; call them only when
// ActiveLaneSet() is LaneSet::Avx512. Audio thread.
namespace Avx512Kernels
{

constexpr uint32_t kFilterLanes = 16;
constexpr uint32_t kOscLanes = 16;

void RenderFilterGroupFine(FilterBatch::Block* const* group, uint32_t size, bool fourPole, bool oversampled);
void RenderOscGroup(OscBatch::Block* const* group, uint32_t size, bool oversampled);

} // namespace Avx512Kernels

// The waves (DecimatorWave.h) in the widest lane set there is. Audio thread.
void RunDecimatorWavesWidest(const DecimatorWaves& waves);

} // namespace Brenvik::Processor
