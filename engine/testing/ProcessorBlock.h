#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/framework/ProcessContext.h"

namespace Brenvik::Processor
{

// The host's transport during a block.
struct BlockTransport
{
    float tempo = 120.0f;
    float position = 0.0f;
    bool playing = false;
};

// Renders one block of frames into left and right (cleared first) as the
// plug-in's bridge does: prepare, process, clear the change marks, then
// forget the block's events.
template <typename EngineProcessor, typename Events>
void RenderProcessorBlock(EngineProcessor& processor, Events& events, std::vector<float>& left,
                          std::vector<float>& right, uint32_t frames, const BlockTransport& transport = {})
{
    left.assign(frames, 0.0f);
    right.assign(frames, 0.0f);
    float* outputs[2] = {left.data(), right.data()};
    dsp::ProcessContext context;
    context.outputs = outputs;
    context.outputCount = 2;
    context.frameCount = frames;
    context.midiInput = &events;
    context.tempo = transport.tempo;
    context.position = transport.position;
    context.playing = transport.playing ? 1 : 0;
    if (processor.PrepareProcess(context))
        processor.Process(context);
    processor.dirty = false;
    processor.MarkParametersChanged(false);
    events.count = 0;
}

} // namespace Brenvik::Processor
