#pragma once

#include <cstdint>

namespace Brenvik::Processor
{

class MorvOsc;

// Sample loops of free-running oscillator pairs (MorvOsc without hard sync),
// collected during a block and run eight (SSE2) or sixteen (AVX2 where the
// processor has it: see LaneSet.h) at a time in the lanes of vector
// registers; two registers side by side hide each other's latency. A pair
// alone runs the oscillator's own loop. The
// rare samples near a waveform's jump take the oscillator's own corrections,
// so every lane computes exactly what the oscillator's own loop would.
class OscBatch
{
public:
    // Two oscillator pairs for each of sixteen voices.
    static constexpr uint32_t kCapacity = 32;

    // One oscillator pair's block, prepared by its Process.
    struct Block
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
