/*
 * Copies up to two channels from input to output unaltered and keeps no state between blocks, so
 * the rate and reset hooks have nothing to do.
 */
#include "engine/fx/rack/BypassedModule.h"

#include <algorithm>

namespace Brenvik::Processor
{

BypassedModule::BypassedModule() : UnitModule("", 3, 2, std::vector<std::string>{"BypassUselessParam"})
{
}

void BypassedModule::OnSampleRateChanged(float /*sampleRate*/, uint32_t /*blockSize*/)
{
}

void BypassedModule::OnReset(bool /*hard*/)
{
}

bool BypassedModule::PrepareProcess(const dsp::ProcessContext& /*context*/)
{
    return true;
}

bool BypassedModule::Process(const dsp::ProcessContext& context)
{
    if (context.inputs == nullptr || context.outputs == nullptr)
        return true;
    const uint32_t channels = std::min({context.inputCount, context.outputCount, 2u});
    for (uint32_t c = 0; c < channels; ++c)
    {
        const float* in = context.inputs[c];
        float* out = context.outputs[c];
        // A null input leaves the output untouched. Equal pointers are skipped because std::copy
        // must not write to a destination that starts inside its source range.
        if (in != nullptr && out != nullptr && in != out)
            std::copy(in, in + context.frameCount, out);
    }
    return true;
}

} // namespace Brenvik::Processor
