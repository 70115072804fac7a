/*
 * Runs two loudness envelopes and scales each by its own smoothed volume, doing as little as
 * possible while nothing moves. Process tries three paths in order: the outputs already hold this
 * block's values, both envelopes and gains hold so constants are filled in, or everything is
 * rendered and scaled in place. The first path depends on the frame count and output pointers the
 * second one recorded. Rested blocks are only a frame count until the pair next runs or resets, so
 * writes, resets and sizing leave the shared rest before they touch the container.
 */
#include "engine/modulation/Envelopes.h"

#include <algorithm>
#include <utility>

#include "engine/modulation/UnitClampBlock.h"

namespace Brenvik::Processor
{

namespace
{

constexpr double kGainSmoothingTime = 0.005;
constexpr uint32_t kEnvelopeInputs = 7;

float* InputAt(const dsp::ProcessContext& context, uint32_t index)
{
    return context.inputs != nullptr && index < context.inputCount ? context.inputs[index] : nullptr;
}

float* OutputAt(const dsp::ProcessContext& context, uint32_t index)
{
    return context.outputs != nullptr && index < context.outputCount ? context.outputs[index] : nullptr;
}

// NaN fails the first comparison and comes out as 0, where std::clamp would pass it on.
float Clamp01(float x)
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

// The coefficients are computed last because they follow from the fields set above. One tick per
// sample matches ApplyGain, which calls Next once per sample.
void PrepareGain(dsp::SmootherLPF& gain, float sampleRate)
{
    gain.sampleRate = sampleRate;
    gain.smoothingTime = kGainSmoothingTime;
    gain.samplesPerTick = 1;
    gain.UpdateCoefficients();
}

// A volume plus half the first sample of its modulation input, if live.
float GainTarget(dsp::ModuleParam& volume, const dsp::ProcessContext& context, uint32_t input)
{
    const float* modulation = context.ActiveInput(input);
    const float offset = modulation != nullptr ? 0.5f * modulation[0] : 0.0f;
    return std::clamp(volume.GetNormalizedValue() + offset, 0.0f, 1.0f);
}

// Whether any input modulates the envelopes in this block.
bool Modulated(const dsp::ProcessContext& context)
{
    if (context.inputs == nullptr)
        return false;
    // ProcessContext::ActiveInput of each input, in one pass.
    for (uint32_t input = 0; input < context.inputCount; ++input)
    {
        const float* buffer = context.inputs[input];
        // The activity marker sits one float before the first sample, so a connected buffer must
        // have a readable element at index -1.
        if (buffer != nullptr && buffer[-1] != 0.0f)
            return true;
    }
    return false;
}

// Whether the smoother holds its target and value would not move it.
bool SettledOn(const dsp::SmootherLPF& gain, float value)
{
    // The comparison is exact, so value has to come from GainTarget just as the stored target did;
    // a nearly equal value counts as a move.
    return gain.current == gain.target && static_cast<double>(value) == gain.target;
}

// Scales an envelope by its volume smoother, clamping it to 0..1 first. A
// settled smoother gives the same constant as stepping it would; an envelope
// that held one value (held) then gives one product.
void ApplyGain(dsp::SmootherLPF& gain, float* out, uint32_t frames, bool held)
{
    if (gain.current == gain.target)
    {
        const float constant = static_cast<float>(gain.current);
        // out[0] is read here, so an empty block must take the other branch. The product is
        // computed before the fill overwrites out[0].
        if (held && frames > 0)
            std::fill(out, out + frames, constant * Clamp01(out[0]));
        else
            dsp::ScaleUnitClampedBlock(out, out, frames, constant);
        return;
    }
    for (uint32_t i = 0; i < frames; ++i)
        out[i] = gain.Next() * Clamp01(out[i]);
}

} // namespace

Envelopes::Envelopes(std::string moduleName)
    : ModuleContainer(std::move(moduleName), 10, 3, OwnParams(), "Env1", "Env2")
{
    SetParameter(kEnv2Volume, 0.5f);
    // The pair's own parameters are indexed after the children's 36, so this one is 38 - 36 = 2.
    // Its links go to 17 in the first envelope and 18 + 17 = 35 in the second.
    AddParameterLink(kEnvDispersionAmount - kChildParameterCount, LoudnessEnvelope::kDispersionAmount);
    AddParameterLink(kEnvDispersionAmount - kChildParameterCount,
                     LoudnessEnvelope::kParameterCount + LoudnessEnvelope::kDispersionAmount);
}

// The order must match enum Param, since extraParams is indexed by the enum value less the
// children's count. Being static, it can be called for the base class before the object exists.
std::vector<dsp::ModuleParam> Envelopes::OwnParams()
{
    std::vector<dsp::ModuleParam> params;
    params.emplace_back("Env1_Volume");
    params.emplace_back("Env2_Volume");
    params.emplace_back("Env_DispersionAmount");
    return params;
}

void Envelopes::OnSampleRateChanged(float sampleRate, uint32_t /*blockSize*/)
{
    heldFrames = 0;
    restedFrames = 0;
    PrepareGain(env1Gain, sampleRate);
    PrepareGain(env2Gain, sampleRate);
}

void Envelopes::Reset(bool hard)
{
    // Leaving comes first because it adds the shared count to restedFrames, which the next call
    // then hands to the envelopes.
    LeaveRest();
    TakeRestedBlocks();
    ModuleContainer::Reset(hard);
}

void Envelopes::ResetState()
{
    LeaveRest();
    ModuleContainer::ResetState();
}

void Envelopes::SetSampleRate(float sampleRate, uint32_t blockSize)
{
    LeaveRest();
    ModuleContainer::SetSampleRate(sampleRate, blockSize);
}

bool Envelopes::SetParameter(uint32_t index, float normalizedValue)
{
    LeaveRest();
    return ModuleContainer::SetParameter(index, normalizedValue);
}

bool Envelopes::SetParameterValue(uint32_t index, float realValue)
{
    LeaveRest();
    return ModuleContainer::SetParameterValue(index, realValue);
}

void Envelopes::ChangeParameterMapping(uint32_t index, const dsp::MappingChange& change)
{
    LeaveRest();
    ModuleContainer::ChangeParameterMapping(index, change);
}

void Envelopes::MarkParametersChanged(bool changed)
{
    // Only setting the mark ends the rest; clearing it lets the shared count run on.
    if (changed)
        LeaveRest();
    ModuleContainer::MarkParametersChanged(changed);
}

bool Envelopes::InputsModulated(const dsp::ProcessContext& context)
{
    return Modulated(context);
}

// Hands the whole count to both envelopes in one step and clears it, so no frame is taken twice.
// Frames still in a joined rest are not included, hence LeaveRest before it.
void Envelopes::TakeRestedBlocks()
{
    if (restedFrames == 0)
        return;
    Child<0>().SkipHeldBlock(restedFrames);
    Child<1>().SkipHeldBlock(restedFrames);
    restedFrames = 0;
}

void Envelopes::OnReset(bool /*hard*/)
{
    heldFrames = 0;
    // The gain jumps to the plain volume without a glide; modulation joins in at the next rendered
    // block.
    env1Gain.SetValue(extraParams[kEnv1Volume - kChildParameterCount].GetValue());
    env2Gain.SetValue(0.5f);
}

bool Envelopes::PrepareProcess(const dsp::ProcessContext& /*context*/)
{
    return true;
}

bool Envelopes::Process(const dsp::ProcessContext& context)
{
    LeaveRest();
    TakeRestedBlocks();
    float* out0 = OutputAt(context, 0);
    float* out1 = OutputAt(context, 1);
    if (out0 == nullptr || out1 == nullptr)
        return false;
    const uint32_t frames = context.frameCount;
    // out0 and out1 are not written here: they must still contain what the recorded hold put
    // there. Output 2 is not part of that record, so it is written again.
    if (HoldingAsBefore(context, out0, out1))
    {
        Child<0>().SkipHeldBlock(frames);
        Child<1>().SkipHeldBlock(frames);
        Child<0>().dirty = Child<1>().dirty = false;
        if (float* out2 = OutputAt(context, 2))
            out2[0] = Child<0>().HeldLevel();
        return true;
    }
    heldFrames = 0;

    // Four consecutive context inputs per envelope reach its attack, decay,
    // sustain and release inputs; the curvature inputs stay unconnected.
    constexpr uint32_t kRouted[4] = {0, 2, 4, 5};
    std::fill(env1Inputs, env1Inputs + kEnvelopeInputs, nullptr);
    std::fill(env2Inputs, env2Inputs + kEnvelopeInputs, nullptr);
    for (uint32_t j = 0; j < 4; ++j)
    {
        // With j = 2, context input 4 goes to slot 4 of Env1 and input 8 to slot 4 of Env2, the
        // sustain of each.
        env1Inputs[kRouted[j]] = InputAt(context, 2 + j);
        env2Inputs[kRouted[j]] = InputAt(context, 6 + j);
    }

    // Each envelope on its own input table and one output channel, through
    // one context.
    dsp::ProcessContext own = context;
    own.inputCount = kEnvelopeInputs;
    own.outputCount = 1;
    own.inputs = env1Inputs;
    own.outputs = &context.outputs[0];
    // An ended voice waiting for its next note, or a held note in its
    // sustain: nothing to do but write the values its block would write.
    if (frames > 0 && Holding(context, own))
    {
        Child<0>().SkipHeldBlock(frames);
        Child<1>().SkipHeldBlock(frames);
        Child<0>().dirty = Child<1>().dirty = false;
        const float level0 = Child<0>().HeldLevel();
        const float level1 = Child<1>().HeldLevel();
        env2Level = level1;
        if (float* out2 = OutputAt(context, 2))
            out2[0] = level0;
        // As ApplyGain scales a held level by a settled gain.
        std::fill(out0, out0 + frames, static_cast<float>(env1Gain.current) * Clamp01(level0));
        std::fill(out1, out1 + frames, Clamp01(level1) * static_cast<float>(env2Gain.current));
        // A modulated hold is not recorded, as its inputs may differ in the next block and have to
        // be evaluated again.
        if (!Modulated(context))
        {
            heldFrames = frames;
            heldOutput0 = out0;
            heldOutput1 = out1;
        }
        return true;
    }
    const bool first = dsp::ProcessSubModule(Child<0>(), own);
    own.inputs = env2Inputs;
    own.outputs = &context.outputs[1];
    // Kept apart from the first result so that the second envelope runs even if the first one
    // fails.
    const bool second = dsp::ProcessSubModule(Child<1>(), own);

    if (frames > 0)
    {
        // The raw levels must be read before ApplyGain scales the buffers in place.
        env2Level = out1[0];
        if (float* out2 = OutputAt(context, 2))
            out2[0] = out0[0];
    }

    // The volume inputs are crossed: input 1 belongs to Env1 and input 0 to Env2. A volume of 0.8
    // with a modulation of 1 gives 1.3, clamped to 1.
    env1Gain.SetTarget(GainTarget(extraParams[kEnv1Volume - kChildParameterCount], context, 1));
    env2Gain.SetTarget(GainTarget(extraParams[kEnv2Volume - kChildParameterCount], context, 0));
    ApplyGain(env1Gain, out0, frames, Child<0>().constantOutput);
    ApplyGain(env2Gain, out1, frames, Child<1>().constantOutput);
    return first && second;
}

bool Envelopes::HoldingAsBefore(const dsp::ProcessContext& context, const float* out0, const float* out1)
{
    return heldFrames != 0 && context.frameCount == heldFrames && out0 == heldOutput0 &&
           out1 == heldOutput1 && !anyParamChanged && !Child<0>().anyParamChanged &&
           !Child<1>().anyParamChanged && !Modulated(context);
}

bool Envelopes::Holding(const dsp::ProcessContext& context, const dsp::ProcessContext& own)
{
    if (anyParamChanged ||
        !SettledOn(env1Gain, GainTarget(extraParams[kEnv1Volume - kChildParameterCount], context, 1)) ||
        !SettledOn(env2Gain, GainTarget(extraParams[kEnv2Volume - kChildParameterCount], context, 0)) ||
        !Child<0>().Holding(own))
        return false;
    // own is const and carries Env1's inputs, so a copy is pointed at Env2's table.
    dsp::ProcessContext second = own;
    second.inputs = env2Inputs;
    return Child<1>().Holding(second);
}

} // namespace Brenvik::Processor
