#pragma once

#include <cstdint>

#include "engine/voice/BlockBatch.h"

namespace Brenvik::Processor
{

class MorvOsc;

// One oscillator pair's block, prepared by its Process.
struct OscBatchBlock
{
    MorvOsc* osc = nullptr;
    const float* envelope = nullptr;
    float* output1 = nullptr;
    float* output2 = nullptr;
    uint32_t frames = 0;
    float widthMod1 = 0.0f;
    float widthMod2 = 0.0f;
    float levelMod1 = 0.0f;
    float levelMod2 = 0.0f;
};

// Sample loops of free-running oscillator pairs (MorvOsc without hard sync),
// collected during a block and run eight (SSE2) or sixteen (AVX2 where the
// processor has it: see LaneSet.h) at a time in the lanes of vector
// registers, two pairs for each of sixteen voices; two registers side by
// side hide each other's latency. A pair alone runs the oscillator's own
// loop. The rare samples near a waveform's jump take the oscillator's own
// corrections, so every lane computes exactly what the oscillator's own
// loop would.
class OscBatch : public BlockBatch<OscBatchBlock, &OscBatchBlock::osc, 32>
{
public:
    using Block = OscBatchBlock;

    // Runs every collected block and empties the batch. Audio thread.
    void Render();
};

} // namespace Brenvik::Processor
