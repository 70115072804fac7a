#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "engine/framework/ProcessContext.h"
#include "engine/fx/common/Silence.h"

namespace Brenvik::dsp
{

// The channels of one effect block: the left ones are always there, a right
// one may be absent (null).
struct StereoBlock
{
    uint32_t frames = 0;
    const float* inL = nullptr;
    const float* inR = nullptr;
    float* outL = nullptr;
    float* outR = nullptr;

    // Both inputs hold +0 throughout.
    bool IsSilent() const
    {
        return AllPositiveZero(inL, frames) && (inR == nullptr || AllPositiveZero(inR, frames));
    }

    // Both outputs hold +0 throughout.
    bool WroteSilence() const
    {
        return AllPositiveZero(outL, frames) && (outR == nullptr || AllPositiveZero(outR, frames));
    }

    // Writes +0 to both outputs: what a settled effect makes of silence.
    // Audio thread.
    void WriteSilence() const
    {
        std::fill(outL, outL + frames, 0.0f);
        if (outR != nullptr)
            std::fill(outR, outR + frames, 0.0f);
    }
};

// The block's channels; none when it has no frames, more than the effect's
// buffers hold, or no left channels. Audio thread.
inline std::optional<StereoBlock> GetStereoBlock(const ProcessContext& context, uint32_t capacity)
{
    StereoBlock block;
    block.frames = context.frameCount;
    block.inL = context.inputCount > 0 ? context.inputs[0] : nullptr;
    block.outL = context.outputCount > 0 ? context.outputs[0] : nullptr;
    if (block.frames == 0 || block.frames > capacity || block.inL == nullptr || block.outL == nullptr)
        return std::nullopt;
    block.inR = context.inputCount > 1 ? context.inputs[1] : nullptr;
    block.outR = context.outputCount > 1 ? context.outputs[1] : nullptr;
    return block;
}

} // namespace Brenvik::dsp
