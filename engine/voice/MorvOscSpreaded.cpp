/*
 * Builds one voice's pair of oscillator copies: it maps their ports onto the wrapper's, replaces
 * some parameter records with differently ranged ones, and lets the unison spread's range be
 * exchanged later. A copy renders from controls cached from its records, so Redefine and
 * SetUnisonSpreadRange flag what they write. The wrapper's own params receive the same records,
 * which keeps its ranges equal to the copies'.
 */
#include "engine/voice/MorvOscSpreaded.h"

#include <string>

namespace Brenvik::Processor
{

namespace
{

// Bipolar exponential knob mapping with curvature 1.
constexpr int32_t kBipolarExponential = 5;
constexpr int32_t kLinear = 1;

MorvOscSpreaded::Layout OscillatorLayout()
{
    MorvOscSpreaded::Layout layout;
    // Copy B has its own pitch and pulse-width modulation inputs and its own
    // two oscillator outputs; the rest (envelope, tuning, levels) is shared.
    // Both copies write the one noise output; the copy that runs last leaves
    // its noise there.
    layout.inputsA = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // Position in a list is the copy's port, the entry is the wrapper's: copy B's PWMod1, port 2,
    // reads wrapper input 14.
    layout.inputsB = {12, 13, 14, 15, 4, 5, 6, 7, 8, 9, 10, 11};
    layout.outputsA = {0, 1, 2};
    layout.outputsB = {3, 4, 2};
    layout.amountInputs = {17, 18};
    layout.globalInput = 16;
    return layout;
}

// Replaces the whole record, range included, and raises both flags by hand, because a plain
// assignment into params does not tell the copy that its cached controls are stale.
void Redefine(MorvOsc& copy, uint32_t index, const dsp::ModuleParam& record)
{
    copy.params[index] = record;
    copy.paramChanged[index] = 1;
    copy.anyParamChanged = true;
}

dsp::ModuleParam OscSpreadAmount(const std::string& name, float range)
{
    return dsp::ModuleParam(name, kBipolarExponential, false, -range, range, 1.0f, 0.0f);
}

} // namespace

MorvOscSpreaded::MorvOscSpreaded()
    : ModuleSpreader("", kInputCount, kOutputCount,
                     {{{MorvOsc::Freq1, MorvOsc::PitchMod1}, {MorvOsc::Freq2, MorvOsc::PitchMod2}}},
                     OscillatorLayout(), std::string())
{
    params[kFirstAmountParam] = OscSpreadAmount("SpreadAmount1", 0.25f);
    params[kFirstAmountParam + 1] = OscSpreadAmount("SpreadAmount2", 0.25f);
    params[kGlobalAmountParam] = OscSpreadAmount("SpreadGlobalAmount", 0.25f);

    // The keyboard pitch arrives in octaves above the oscillator's base
    // frequency.
    for (uint32_t index : {static_cast<uint32_t>(MorvOsc::KeyCV1), static_cast<uint32_t>(MorvOsc::KeyCV2)})
    {
        const dsp::ModuleParam key(index == MorvOsc::KeyCV1 ? "KeyCV1" : "KeyCV2", kLinear, false, -2.0f,
                                   9.0f, 0.0f, 0.0f);
        Redefine(copyA, index, key);
        Redefine(copyB, index, key);
        params[index] = key;
    }

    const dsp::ModuleParam voiceIndex("VoiceIndex", 8, 0.0f, 1.0f);
    copyA.params[MorvOsc::VoiceIndex] = voiceIndex;
    copyB.params[MorvOsc::VoiceIndex] = voiceIndex;
    params[MorvOsc::VoiceIndex] = voiceIndex;
    const dsp::ModuleParam stack("UnisonNb", 8, 1.0f, 1.0f);
    Redefine(copyA, MorvOsc::UnisonNb, stack);
    Redefine(copyB, MorvOsc::UnisonNb, stack);
    params[MorvOsc::UnisonNb] = stack;

    SetParameter(MorvOsc::Fenv, 0.5f);
    SetParameter(MorvOsc::Unison, 1.0f);

    // These narrower records replace the two set at the top, so the per-pitch amounts end at plus
    // or minus 0.03 while the global amount keeps 0.25.
    params[kFirstAmountParam] = OscSpreadAmount("SpreadAmount1", kAmountRange);
    params[kFirstAmountParam + 1] = OscSpreadAmount("SpreadAmount2", kAmountRange);
}

void MorvOscSpreaded::AdoptRange(dsp::ModuleParam& record, const dsp::ModuleParam& range)
{
    record.mapping = range.mapping;
    record.kind = range.kind;
    record.stepCount = range.stepCount;
    record.stepSize = range.stepSize;
    record.minValue = range.minValue;
    record.maxValue = range.maxValue;
    // Normalized 0 and the minimum are the same point of the range, so InSync is right: neither
    // has to be recomputed from the other.
    record.normalized = 0.0f;
    record.value = range.minValue;
    record.valueState = dsp::InSync;
}

void MorvOscSpreaded::SetUnisonSpreadRange(const dsp::ModuleParam& range)
{
    for (MorvOsc* copy : {&copyA, &copyB})
    {
        AdoptRange(copy->params[MorvOsc::UnisonSpread], range);
        copy->paramChanged[MorvOsc::UnisonSpread] = 1;
        copy->anyParamChanged = true;
    }
    AdoptRange(params[MorvOsc::UnisonSpread], range);
}

} // namespace Brenvik::Processor
