#pragma once

#include <cstdint>

#include "engine/voice/BlockBatch.h"

namespace Brenvik::Processor
{

class Filter;

// One filter's block, prepared by its Process.
struct FilterBatchBlock
{
    Filter* filter = nullptr;
    const float* inputA = nullptr;
    const float* inputB = nullptr;
    const float* inputC = nullptr;
    const float* envelope = nullptr;
    float* output = nullptr;
    uint32_t frames = 0;
    float cutoffTarget = 0.0f;
    float resonanceTarget = 0.0f;
    float keyTerm = 0.0f;
    bool fourPole = false;
};

// Sample loops of several filters, collected during a block and run eight
// (SSE2) or sixteen (AVX2, see LaneSet.h) at a time in the lanes of vector
// registers; two filters for each of sixteen voices. Each filter's circuit
// is a long chain of dependent operations, so many chains side by side cost
// little more than one. Every lane computes exactly what the filter's own
// loop would.
class FilterBatch : public BlockBatch<FilterBatchBlock, &FilterBatchBlock::filter, 32>
{
public:
    using Block = FilterBatchBlock;

    // Runs every collected block and empties the batch. Audio thread.
    void Render();
};

} // namespace Brenvik::Processor
