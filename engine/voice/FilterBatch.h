#pragma once

#include <cstdint>

namespace Brenvik::Processor
{

class Filter;

// Sample loops of several filters, collected during a block and run eight
// (SSE2) or sixteen (AVX2, see LaneSet.h) at a time in the lanes of vector
// registers. Each filter's circuit is a long chain of dependent operations,
// so many chains side by side cost little more than one. Every lane
// computes exactly what the filter's own loop would.
class FilterBatch
{
public:
    // Two filters for each of sixteen voices.
    static constexpr uint32_t kCapacity = 32;

    // One filter's block, prepared by its Process.
    struct Block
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

    // False when the batch is full: the caller renders the block itself.
    // Audio thread.
    bool Add(const Block& block);

    // Runs every collected block and empties the batch. Audio thread.
    void Render();

    uint32_t Count() const { return count; }

private:
    Block blocks[kCapacity];
    uint32_t count = 0;
};

} // namespace Brenvik::Processor
