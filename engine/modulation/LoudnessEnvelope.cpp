/*
 * Adapts the ADSR to loudness by giving it its own time ranges and curves and by letting each
 * stage time be spread around its set value. The three increment methods share DispersedIncrement,
 * which turns a time in seconds into a step per sample. They read the cached dispersionAmount,
 * which PrepareProcess refreshes before the base class prepares the block.
 */
#include "engine/modulation/LoudnessEnvelope.h"

#include <algorithm>
#include <utility>

#include "basictools/math/mapping/PotardMappingUtils.h"

namespace Brenvik::Processor
{

namespace
{

using MappingTools::kMappingExponential;
using MappingTools::kMappingLinear;

} // namespace

LoudnessEnvelope::LoudnessEnvelope(std::string moduleName) : ADSR(std::move(moduleName))
{
    params[kAttack] =
        dsp::ModuleParam("Attack", kMappingExponential, false, kMinimumTime, 10.7f, 3.63f, 0.0f);
    params[kDecay] = dsp::ModuleParam("Decay", kMappingExponential, false, kMinimumTime, 17.5f, 4.5f, 0.0f);
    params[kSustain] = dsp::ModuleParam("Sustain", kMappingLinear, false, 0.0f, 1.0f, 0.0f, 0.0f);
    params[kRelease] =
        dsp::ModuleParam("Release", kMappingExponential, false, kMinimumTime, 13.2f, 4.5f, 0.0f);
    // The records above were replaced directly, not through a setter, so their change flags are
    // raised by hand.
    for (uint32_t index : {kAttack, kDecay, kSustain, kRelease})
        paramChanged[index] = 1;
    anyParamChanged = true;

    AddParameter(dsp::ModuleParam("__AttackDispersion", kMappingLinear, false, -1.0f, 1.0f, 0.0f, 0.0f));
    AddParameter(dsp::ModuleParam("__DecayDispersion", kMappingLinear, false, -1.0f, 1.0f, 0.0f, 0.0f));
    AddParameter(dsp::ModuleParam("__ReleaseDispersion", kMappingLinear, false, -1.0f, 1.0f, 0.0f, 0.0f));
    AddParameter(dsp::ModuleParam("DispersionAmount", kMappingExponential, false, 0.0f, 1.0f, 2.0f, 0.0f));

    SetParameterValue(kAttackCurve, -1.2f);
    SetParameterValue(kDecayCurve, -2.25f);
    SetParameterValue(kReleaseCurve, -2.63f);
    SetParameter(kControlRate, 0.0f);
}

float LoudnessEnvelope::DispersedIncrement(float seconds, float factor, uint32_t offsetParam)
{
    // With factor 3.2, offset 0.5 and amount 0.25 the scale is 1.4, so 1 s becomes 1.4 s. Offset
    // -1 at full amount gives -2.2, and the floor below then keeps the time, and so the increment,
    // positive.
    const float scale = 1.0f + factor * GetParameterValue(offsetParam) * dispersionAmount;
    return 1.0f / (std::max(scale * seconds, kMinimumTime) * sampleRate);
}

float LoudnessEnvelope::AttackIncrement(float seconds)
{
    return DispersedIncrement(seconds, 3.2f, kAttackDispersion);
}

float LoudnessEnvelope::DecayIncrement(float seconds)
{
    return DispersedIncrement(seconds, 3.2f, kDecayDispersion);
}

float LoudnessEnvelope::ReleaseIncrement(float seconds)
{
    return DispersedIncrement(seconds, 2.0f, kReleaseDispersion);
}

bool LoudnessEnvelope::PrepareProcess(const dsp::ProcessContext& context)
{
    if (anyParamChanged && paramChanged[kDispersionAmount] != 0)
    {
        // Stored before the update, because DispersedIncrement reads this member and not the
        // parameter.
        dispersionAmount = GetParameterValue(kDispersionAmount);
        UpdateTimeIncrements();
    }
    return ADSR::PrepareProcess(context);
}

} // namespace Brenvik::Processor
