#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/framework/ProcessContext.h"

namespace Brenvik::Processor
{

// Renders one block of frames into left and right (cleared first) as the
// plug-in's bridge does: prepare, process, clear the change marks, then
// forget the block's events.
template <typename EngineProcessor, typename Events>
void RenderProcessorBlock(EngineProcessor& processor, Events& events, std::vector<float>& left,
                          std::vector<float>& right, uint32_t frames)
{
    left.assign(frames, 0.0f);
    right.assign(frames, 0.0f);
    float* outputs[2] = {left.data(), right.data()};
    dsp::ProcessContext context;
    context.outputs = outputs;
    context.outputCount = 2;
    context.frameCount = frames;
    context.midiInput = &events;
    context.tempo = 120.0f;
    if (processor.PrepareProcess(context))
        processor.Process(context);
    processor.dirty = false;
    processor.MarkParametersChanged(false);
    events.count = 0;
}

} // namespace Brenvik::Processor
