/*
 * Fades a stereo pair to zero as a small state machine whose state is the module's own parameter.
 * A caller starts a kill by writing Fading; PrepareProcess then rearms the ramp before Process
 * uses it in the same block. Process writes Silent itself once the ramp has landed, and only a
 * reset or another write of the parameter leaves that state. Idle writes no output at all, so the
 * voice passes through only where input and output share their buffers.
 */
#include "engine/voice/VoiceKiller.h"

#include <algorithm>
#include <vector>

namespace Brenvik::Processor
{

namespace
{

// The record's position is its parameter index: it must stay first to match kStateParam.
std::vector<dsp::ModuleParam> KillerParams()
{
    std::vector<dsp::ModuleParam> records;
    records.emplace_back("State", 3, 0.0f, 1.0f);
    return records;
}

} // namespace

VoiceKiller::VoiceKiller() : UnitModule("VoiceKiller", 2, 2, KillerParams())
{
    // Only settings that do not depend on the rate are made here; the coefficients wait for
    // OnSampleRateChanged, and the start and end values for Prime.
    ramp.rampTime = kFadeTime;
    ramp.samplesPerTick = 1;
    ramp.range = 1.0f;
    SetParameterValue(kStateParam, static_cast<float>(Idle));
}

void VoiceKiller::Prime()
{
    ramp.target = 0.0f;
    ramp.current = 1.0f;
}

void VoiceKiller::OnSampleRateChanged(float sampleRate, uint32_t blockSize)
{
    // The rate has to be in place before the coefficients are computed from it.
    ramp.sampleRate = sampleRate;
    ramp.samplesPerTick = 1;
    ramp.UpdateCoefficients();
    // Rounding up keeps Process's whole groups of four inside the buffer: a block size of 50 gives
    // 52 gains. The pointer is taken again because resizing can move the storage.
    dsp::ResizeExactly(gainBuffer, dsp::RoundUpToFour(blockSize));
    gains = gainBuffer.empty() ? nullptr : gainBuffer.data();
}

void VoiceKiller::OnReset(bool /*hard*/)
{
    Prime();
    SetParameterValue(kStateParam, static_cast<float>(Idle));
}

bool VoiceKiller::PrepareProcess(const dsp::ProcessContext& /*context*/)
{
    // A new kill, even in the middle of a fade, starts again from full gain.
    if (paramChanged[kStateParam] != 0 && GetState() == Fading)
        Prime();
    return true;
}

bool VoiceKiller::Process(const dsp::ProcessContext& context)
{
    const State state = GetState();
    if (state == Idle)
        return true;
    if (context.outputs == nullptr || context.outputCount < 2)
        return true;
    float* left = context.outputs[0];
    float* right = context.outputs[1];
    const uint32_t frames = context.frameCount;

    if (state == Silent)
    {
        if (left != nullptr)
            std::fill(left, left + frames, 0.0f);
        if (right != nullptr)
            std::fill(right, right + frames, 0.0f);
        return true;
    }

    if (context.inputs == nullptr || context.inputCount < 2 || gains == nullptr)
        return true;
    const float* inLeft = context.inputs[0];
    const float* inRight = context.inputs[1];
    const uint32_t capacity = static_cast<uint32_t>(gainBuffer.size());
    // Whole groups of four; a block longer than the buffer is faded in pieces.
    uint32_t done = 0;
    uint32_t remaining = frames & ~3u;
    while (remaining > 0)
    {
        // With 64 gains, a block of 160 frames is faded as 64, 64 and 32. A capacity of zero would
        // never reduce the remainder, hence the break.
        const uint32_t count = std::min(remaining, capacity & ~3u);
        if (count == 0)
            break;
        // One run of gains serves both channels, which keeps them in step, and the ramp carries on
        // from piece to piece.
        ramp.ProcessBlock(gains, count);
        for (uint32_t i = 0; i < count; ++i)
        {
            if (left != nullptr && inLeft != nullptr)
                left[done + i] = gains[i] * inLeft[done + i];
            if (right != nullptr && inRight != nullptr)
                right[done + i] = gains[i] * inRight[done + i];
        }
        done += count;
        remaining -= count;
    }
    // An exact comparison, so it relies on the ramp landing on its target. The state was read at
    // the top, so Silent takes effect from the next block.
    if (ramp.current == ramp.target)
        SetParameterValue(kStateParam, static_cast<float>(Silent));
    return true;
}

} // namespace Brenvik::Processor
