#pragma once

#include <cstdint>

#include "processorsdk/ProcessorRecords.h"

namespace Brenvik::dsp
{

// One block as a module sees it. Owners copy it and replace the buffer
// fields with each child's share; the timing fields pass through unchanged.
// Every input buffer is preceded by one float, its activity marker: non-zero
// while the buffer carries a modulation signal.
struct ProcessContext
{
    float** inputs = nullptr;
    float** sideInputs = nullptr;
    float** outputs = nullptr;
    float** auxOutputs = nullptr;
    Processor::EventList* midiInput = nullptr;
    Processor::EventList* midiOutput = nullptr;
    uint32_t inputCount = 0;
    uint32_t sideInputCount = 0;
    uint32_t outputCount = 0;
    uint32_t auxOutputCount = 0;
    uint32_t frameCount = 0;
    float tempo = 0.0f;
    float position = 0.0f;
    uint8_t playing = 0;
    int32_t stateIsOne = 0;
    int32_t refOffset = 0;
    float refPosition = 0.0f;

    // The input buffer at index when it is connected and marked active.
    const float* ActiveInput(uint32_t index) const
    {
        if (index >= inputCount || inputs == nullptr)
            return nullptr;
        const float* buffer = inputs[index];
        return buffer != nullptr && buffer[-1] != 0.0f ? buffer : nullptr;
    }
};

} // namespace Brenvik::dsp
