/*
 * Stands in for the engine's block loop so that tests can look at a generator's output as one long
 * signal. The constructor sizes the buffers and sets the sample rate, Modulate fills an input, and
 * Run renders blocks and appends them to recorded, which keeps growing over repeated runs. The
 * generator is held by reference and must outlive the rig.
 */
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/framework/Module.h"
#include "engine/modulation/IGenerator.h"

namespace Brenvik::dsp::testing
{

// Renders a generator block by block into two recorded channels, with three
// optional modulation inputs (live when given a value).
class LFORig
{
public:
    static constexpr float kLiveMarker = 1.23456f;

    LFORig(IGenerator& lfo, float sampleRate, uint32_t blockSize) : generator(lfo), block(blockSize)
    {
        for (auto& channel : outputs)
            channel.assign(blockSize, 0.0f);
        for (auto& input : inputs)
            input.assign(blockSize + 1, 0.0f);
        generator.SetSampleRate(sampleRate, blockSize);
    }

    // Input channel index carries value (one block, first sample read).
    void Modulate(uint32_t index, float value)
    {
        // Run passes each input from its second element on, so the marker lies just before the
        // first sample the generator is given. The input stays live for all later blocks.
        inputs[index][0] = kLiveMarker;
        std::fill(inputs[index].begin() + 1, inputs[index].end(), value);
    }

    void Run(uint32_t blocks)
    {
        for (uint32_t b = 0; b < blocks; ++b)
        {
            float* in[3] = {inputs[0].data() + 1, inputs[1].data() + 1, inputs[2].data() + 1};
            float* out[2] = {outputs[0].data(), outputs[1].data()};
            ProcessContext context;
            context.inputs = in;
            context.inputCount = 3;
            context.outputs = out;
            context.outputCount = 2;
            context.frameCount = block;
            context.tempo = tempo;
            ProcessSubModule(generator, context);
            // At control rate a block yields a single value; the rest of the buffer would be
            // stale, so one element is recorded per block.
            const uint32_t written = generator.controlRate ? 1u : block;
            for (uint32_t c = 0; c < 2; ++c)
                recorded[c].insert(recorded[c].end(), outputs[c].begin(), outputs[c].begin() + written);
        }
    }

    IGenerator& generator;
    uint32_t block;
    float tempo = 120.0f;
    std::array<std::vector<float>, 3> inputs;
    std::array<std::vector<float>, 2> outputs;
    std::array<std::vector<float>, 2> recorded;
};

} // namespace Brenvik::dsp::testing
