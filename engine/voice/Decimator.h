#pragma once

#include <cstdint>

namespace Brenvik::Processor
{

// One row of the decimation table: an input gain and eight biquad sections
// (1 + t1 z^-1 + z^-2) / (1 - t2 z^-1 - t3 z^-2), unity gain at DC.
struct DecimationRow
{
    float gain;
    float sections[8][3];
};

// The row for an oversampling factor of 2 to 8; null for anything else (no
// decimation is needed at factor 1).
const DecimationRow* DecimationRowFor(int32_t factor);

// The state of one chain of the eight sections. Oscillator and filter each
// keep their own chains; the row is shared and read-only.
struct DecimatorChain
{
    float state[8][2] = {};

    void Clear()
    {
        for (auto& section : state)
            section[0] = section[1] = 0.0f;
    }

    // Audio thread.
    float Process(const DecimationRow& row, float sample)
    {
        float x = row.gain * sample;
        for (int i = 0; i < 8; ++i)
        {
            const float* t = row.sections[i];
            float* s = state[i];
            const float y = x + s[0];
            s[0] = t[0] * x + t[1] * y + s[1];
            s[1] = x + t[2] * y;
            x = y;
        }
        return x;
    }
};

// A stretch of samples run through several chains of one row: each chain
// takes one sample a step (an input every inputEvery steps, zeros between)
// and gives one output a step, of which every outputEvery-th is kept. The
// lane kernels run the chains as waves (DecimatorWave.h).
// Left unset: a run reads only its first count jobs, and the waves are set
// up anew every block.
struct DecimatorWaveJob
{
    DecimatorChain* chain;
    // The chain's inputs, already scaled by the row's gain.
    const float* input;
    float* output;
};

struct DecimatorWaves
{
    static constexpr uint32_t kCapacity = 32;

    const DecimationRow* row = nullptr;
    DecimatorWaveJob jobs[kCapacity];
    uint32_t count = 0;
    // Samples (steps) of each chain's stretch.
    uint32_t steps = 0;
    // Input i at input[i * inputStride], taken at step i * inputEvery.
    uint32_t inputStride = 1;
    uint32_t inputEvery = 1;
    // The output of step i * outputEvery + outputEvery - 1 goes to
    // output[i * outputStride].
    uint32_t outputStride = 1;
    uint32_t outputEvery = 1;
};

} // namespace Brenvik::Processor
