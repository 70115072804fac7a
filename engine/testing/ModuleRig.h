#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/framework/Module.h"
#include "engine/framework/ProcessContext.h"

namespace Brenvik::dsp::testing
{

// Drives one module in tests and benchmarks: input buffers, each preceded by
// its activity marker (0: not live until marked), output buffers, and the
// pointer arrays and context a block hands over.
class ModuleRig
{
public:
    static constexpr float kLiveMarker = 1.23456f;

    ModuleRig(uint32_t inputs, uint32_t outputs, uint32_t blockSize, float tempo = 0.0f)
        : block(blockSize), inputStorage(inputs, std::vector<float>(blockSize + 4, 0.0f)),
          outputStorage(outputs, std::vector<float>(blockSize, 0.0f)), inputPointers(inputs),
          outputPointers(outputs)
    {
        for (uint32_t i = 0; i < inputs; ++i)
            inputPointers[i] = inputStorage[i].data() + 4;
        for (uint32_t i = 0; i < outputs; ++i)
            outputPointers[i] = outputStorage[i].data();
        context.inputs = inputPointers.data();
        context.outputs = outputPointers.data();
        context.inputCount = inputs;
        context.outputCount = outputs;
        context.frameCount = blockSize;
        context.tempo = tempo;
    }

    // The pointers point into the rig's own storage.
    ModuleRig(const ModuleRig&) = delete;
    ModuleRig& operator=(const ModuleRig&) = delete;

    float* Input(uint32_t index) { return inputPointers[index]; }
    float* Output(uint32_t index) { return outputPointers[index]; }

    void SetActive(uint32_t input, bool active) { inputPointers[input][-1] = active ? kLiveMarker : 0.0f; }

    // A constant modulation value on input for every following block.
    void SetModulation(uint32_t input, float value)
    {
        std::fill(inputPointers[input], inputPointers[input] + block, value);
        SetActive(input, true);
    }

    void Disconnect(uint32_t input) { inputPointers[input] = nullptr; }

    // The rig's context for a block of frames.
    ProcessContext Context(uint32_t frames) const
    {
        ProcessContext blockContext = context;
        blockContext.frameCount = frames;
        return blockContext;
    }

    // Renders left (and right, when given) through the module; returns the
    // output channels, each as long as left rounded down to whole blocks.
    std::vector<std::vector<float>> Render(Module& module, const std::vector<float>& left,
                                           const std::vector<float>* right = nullptr)
    {
        const size_t blocks = left.size() / block;
        std::vector<std::vector<float>> result(outputPointers.size(), std::vector<float>(blocks * block));
        for (size_t b = 0; b < blocks; ++b)
        {
            std::copy_n(left.begin() + b * block, block, inputPointers[0]);
            if (right != nullptr && inputPointers.size() > 1 && inputPointers[1] != nullptr)
                std::copy_n(right->begin() + b * block, block, inputPointers[1]);
            ProcessSubModule(module, context);
            for (size_t c = 0; c < outputPointers.size(); ++c)
                if (outputPointers[c] != nullptr)
                    std::copy_n(outputPointers[c], block, result[c].begin() + b * block);
        }
        return result;
    }

    uint32_t block;
    std::vector<std::vector<float>> inputStorage;
    std::vector<std::vector<float>> outputStorage;
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    ProcessContext context;
};

} // namespace Brenvik::dsp::testing
