/*
 * Gives a rack slot its effect-specific setup. The constructor builds the child effects and then
 * applies a fixed profile: links from one mix control to the effects, new parameter ranges and a
 * few preset values. Ranges are written straight into the parameter records by Rerange and
 * RerangeOwn, which raise the changed flags themselves because no ordinary write takes place.
 * Reshaping puts a parameter at normalized 0, so a preset value has to be written after its range.
 * At run time the code adds one step to the base's preparation, the clearing of the compressor
 * meter.
 */
#include "engine/fx/FXVariant.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "basictools/math/mapping/PotardMappingUtils.h"

namespace Brenvik::Processor
{

namespace
{

using dsp::ModuleParam;

using MappingTools::kMappingBipolarExp;
using MappingTools::kMappingExponential;
using MappingTools::kMappingLinear;
using MappingTools::kMappingReverse;

// The name stays empty, as Reshape keeps the name of the record it overwrites.
ModuleParam Mapped(int32_t type, float min, float max, float curve)
{
    return ModuleParam("", type, false, min, max, curve, 0.5f);
}

// One value per step, starting at first: Stepped(3, 12, 12) gives 12, 24 and 36.
ModuleParam Stepped(uint32_t steps, float first, float step)
{
    return ModuleParam("", steps, first, step);
}

// The record takes the new kind, range and curve and sits at its minimum
// (normalized 0, the plain value valid); its owner reads it as changed.
void Reshape(ModuleParam& record, const ModuleParam& shape)
{
    // Saved first, since the assignment replaces the whole record, name included, with the empty
    // one of shape.
    std::string name = std::move(record.name);
    record = shape;
    record.name = std::move(name);
}

// For a parameter held directly by a module. An index outside the table is ignored, and the flag
// is set without comparing values.
void Rerange(dsp::UnitModule& module, uint32_t index, const ModuleParam& shape)
{
    if (index >= module.params.size())
        return;
    Reshape(module.params[index], shape);
    module.paramChanged[index] = 1;
    module.anyParamChanged = true;
}

// An own parameter of a container effect, and every parameter of its inner
// module that follows it.
template <typename Container> void RerangeOwn(Container& container, uint32_t index, const ModuleParam& shape)
{
    // For an index below kChildParameterCount this unsigned subtraction wraps to a huge number;
    // the test below rejects it before own is used. The flanger's kMinDelay is 16 with 16 chorus
    // parameters before it, so own is 0.
    const uint32_t own = index - Container::kChildParameterCount;
    if (index < Container::kChildParameterCount || own >= container.extraParams.size())
        return;
    Reshape(container.extraParams[own], shape);
    container.paramChanged[own] = 1;
    container.anyParamChanged = true;
    // Links are numbered across the children, so a target can serve as the child's own index when
    // there is a single child. Containers with another child count get just their own record
    // changed.
    if constexpr (Container::kChildCount == 1)
    {
        // A linked write passes on the normalized value, so the inner record needs the same range
        // to reach the same real value.
        for (uint32_t target : container.paramLinks[own])
        {
            if (target < Container::kChildParameterCount)
                Rerange(container.template Child<0>(), target, shape);
        }
    }
}

std::vector<ModuleParam> DryWet()
{
    std::vector<ModuleParam> records;
    records.emplace_back("Dry_Wet");
    return records;
}

} // namespace

// 162 effect parameters come first, then five of the generic slot, then Dry_Wet. Inserting a
// parameter in an effect moves the indexes behind it and stops the build here.
static_assert(FXVariant::kParameterCount == 168);
static_assert(FXVariant::kDryWetIndex == 167 && FXVariant::kBypassIndex == 163);
static_assert(FXVariant::FirstIndex(FXVariant::kReverb) == 1 &&
              FXVariant::FirstIndex(FXVariant::kDelay) == 19);
static_assert(FXVariant::FirstIndex(FXVariant::kChorus) == 32 &&
              FXVariant::FirstIndex(FXVariant::kFlanger) == 48);
static_assert(FXVariant::FirstIndex(FXVariant::kPhaser) == 66 &&
              FXVariant::FirstIndex(FXVariant::kOverdrive) == 98);
static_assert(FXVariant::FirstIndex(FXVariant::kCompressor) == 105);
static_assert(FXVariant::FirstIndex(FXVariant::kBitCrusher) == 128 &&
              FXVariant::FirstIndex(FXVariant::kFilter) == 144);

// After the Dry_Wet record come the arguments for the child types in type order, with an empty
// tuple for the pass-through. The profile needs the children, so it runs in the body.
FXVariant::FXVariant(std::string moduleName)
    : FXVariantBase(std::move(moduleName), DryWet(), std::tuple<>(), "Dattorro", "Delay", "Chorus", "Flanger",
                    "Phaser", "TS808", "Compressor", "BitCrusher", "MultiModeFilter")
{
    ApplyProfile();
}

void FXVariant::ApplyProfile()
{
    SetParameter(kCopyOnBypassIndex, 1.0f);

    // One knob drives the mix of every type, in this order.
    const uint32_t mixes[] = {
        FirstIndex(kReverb) + dsp::Reverb::kWet,
        FirstIndex(kOverdrive) + dsp::TubeScreamer808::kDryWet,
        FirstIndex(kChorus) + dsp::Chorus::kDryWet,
        FirstIndex(kPhaser) + dsp::Phaser::kGain,
        FirstIndex(kDelay) + dsp::Delay::kWet,
        FirstIndex(kFlanger) + dsp::Chorus::kDryWet,
        FirstIndex(kBitCrusher) + dsp::BitCrusher::kWet,
        FirstIndex(kCompressor) + dsp::Compressor::kWet,
        FirstIndex(kFilter) + dsp::MultiModeFilterPresetOlvaneFX::kWet,
    };
    for (uint32_t target : mixes)
        AddParameterLink(kDryWetOwn, target);

    dsp::Reverb& reverb = GetReverb();
    dsp::DattorroCore& core = reverb.Core();
    // Parameters held by the core are changed there; those of the reverb itself go through
    // RerangeOwn, so that inner parameters linked to them can follow.
    Rerange(core, dsp::DattorroCore::kPredelay, Mapped(kMappingExponential, 0.0f, 0.2f, 3.0f));
    RerangeOwn(reverb, dsp::Reverb::kLPBandWith, Mapped(kMappingExponential, 100.0f, 20000.0f, 6.0f));
    RerangeOwn(reverb, dsp::Reverb::kHPBandWith, Mapped(kMappingExponential, 30.0f, 10000.0f, 6.0f));
    Rerange(core, dsp::DattorroCore::kSize, Mapped(kMappingLinear, 0.1f, 1.9f, 1.0f));
    Rerange(core, dsp::DattorroCore::kDecay, Mapped(kMappingLinear, 0.0f, 0.925f, 1.0f));
    RerangeOwn(reverb, dsp::Reverb::kWet, Mapped(kMappingBipolarExp, 0.0f, 1.0f, -3.0f));

    dsp::Phaser& phaser = GetPhaser();
    RerangeOwn(phaser, dsp::Phaser::kFreq, Mapped(kMappingExponential, 30.0f, 15000.0f, 6.0f));
    RerangeOwn(phaser, dsp::Phaser::kFeedback, Mapped(kMappingLinear, 0.0f, 0.99f, 1.0f));
    RerangeOwn(phaser, dsp::Phaser::kLFOAmount, Mapped(kMappingExponential, 0.0f, 1.0f, 2.6f));
    RerangeOwn(phaser, dsp::Phaser::kStereo, Mapped(kMappingLinear, 0.0f, 180.0f, 1.0f));
    Rerange(phaser.GetLFO(), dsp::LFO::kRateUnSynced, Mapped(kMappingExponential, 0.05f, 10.0f, 6.0f));
    // Whole notes: 4 bars down to a 1/32, with the triplet-like 1/6, 1/12 and 1/24.
    phaser.GetLFO().SetSyncRates(
        {4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.16666667f, 0.125f, 0.083333336f, 0.0625f, 0.041666668f, 0.03125f},
        {});

    dsp::Delay& delay = GetDelay();
    Rerange(delay, dsp::Delay::kDelayTimeMs, Mapped(kMappingExponential, 2.0f, 2000.0f, 3.0f));
    Rerange(delay, dsp::Delay::kHPFreq, Mapped(kMappingExponential, 20.0f, 10000.0f, 6.0f));
    Rerange(delay, dsp::Delay::kLPFreq, Mapped(kMappingExponential, 250.0f, 20000.0f, 6.0f));
    Rerange(delay, dsp::Delay::kStereoWidth, Mapped(kMappingLinear, 0.0f, 0.2f, 1.0f));

    dsp::Chorus& chorus = GetChorus();
    Rerange(chorus, dsp::Chorus::kDelay, Mapped(kMappingLinear, 0.6f, 20.0f, 1.0f));
    Rerange(chorus, dsp::Chorus::kDepth, Mapped(kMappingLinear, 0.0f, 10.0f, 1.0f));
    Rerange(chorus, dsp::Chorus::kFreq, Mapped(kMappingExponential, 0.1f, 5.0f, 1.0f));
    Rerange(chorus, dsp::Chorus::kFeedback, Mapped(kMappingLinear, 0.0f, 0.9f, 1.0f));
    Rerange(chorus, dsp::Chorus::kLPFfc, Mapped(kMappingLinear, 20.0f, 20000.0f, 1.0f));
    Rerange(chorus, dsp::Chorus::kVoices, Stepped(3, 1.0f, 1.0f));
    chorus.SetParameter(dsp::Chorus::kLPFOn, 1.0f);
    chorus.SetParameter(dsp::Chorus::kHPFOn, 0.0f);
    // Has to follow the Rerange above, which leaves the cutoff at 20. On the linear range 20 to
    // 20000 this is normalized (10000 - 20) / 19980, about 0.4995.
    chorus.SetParameterValue(dsp::Chorus::kLPFfc, 10000.0f);

    dsp::Flanger& flanger = GetFlanger();
    dsp::Chorus& flangerChorus = flanger.GetChorus();
    RerangeOwn(flanger, dsp::Flanger::kMinDelay, Mapped(kMappingLinear, 0.001f, 10.0f, 1.0f));
    RerangeOwn(flanger, dsp::Flanger::kDepthFlanger, Mapped(kMappingLinear, 0.0f, 10.0f, 1.0f));
    Rerange(flangerChorus, dsp::Chorus::kFeedback, Mapped(kMappingExponential, 0.0f, 0.99f, -1.0f));
    Rerange(flangerChorus, dsp::Chorus::kFreq, Mapped(kMappingExponential, 0.005f, 10.0f, 3.0f));
    Rerange(flangerChorus, dsp::Chorus::kLPFfc, Mapped(kMappingExponential, 1000.0f, 20000.0f, 4.0f));
    Rerange(flangerChorus, dsp::Chorus::kHPFfc, Mapped(kMappingExponential, 30.0f, 800.0f, 4.0f));
    flangerChorus.SetParameter(dsp::Chorus::kLPFOn, 1.0f);
    flangerChorus.SetParameter(dsp::Chorus::kHPFOn, 1.0f);

    dsp::BitCrusher& crusher = GetBitCrusher();
    // Reversed: normalized 0 is 16 bits and 1 is 1.5, so a higher setting crushes harder.
    Rerange(crusher, dsp::BitCrusher::kBitdepth, Mapped(kMappingReverse, 1.5f, 16.0f, 1.0f));
    Rerange(crusher, dsp::BitCrusher::kDownsample, Mapped(kMappingExponential, 1.0f, 80.0f, 3.0f));
    crusher.SetParameterValue(dsp::BitCrusher::kInGainCompensated, 36.0f);

    GetOverdrive().SetParameterValue(dsp::TubeScreamer808::kInGainCompensated, 16.0f);

    dsp::Compressor& compressor = GetCompressor();
    RerangeOwn(compressor, dsp::Compressor::kThreshold, Mapped(kMappingLinear, -80.0f, 0.0f, 1.0f));
    RerangeOwn(compressor, dsp::Compressor::kRatio, Mapped(kMappingExponential, 1.0f, 100.0f, 9.0f));
    RerangeOwn(compressor, dsp::Compressor::kAttack, Mapped(kMappingExponential, 0.01f, 1000.0f, 10.0f));
    RerangeOwn(compressor, dsp::Compressor::kRelease, Mapped(kMappingExponential, 1.0f, 2000.0f, 3.0f));
    RerangeOwn(compressor, dsp::Compressor::kOutputGain, Mapped(kMappingBipolarExp, -36.0f, 36.0f, 2.0f));
    // The middle of the control, 0.5, is a gain of 0, while normalized 0, where Reshape leaves it,
    // is -18.
    RerangeOwn(compressor, dsp::Compressor::kInputGain, Mapped(kMappingLinear, -18.0f, 18.0f, 1.0f));

    using Filter = dsp::MultiModeFilterPresetOlvaneFX;
    Filter& filter = GetFilter();
    RerangeOwn(filter, Filter::kFreq, Mapped(kMappingExponential, 20.0f, 20000.0f, 6.0f));
    RerangeOwn(filter, Filter::kCombFreq, Mapped(kMappingExponential, 20.0f, 2000.0f, 6.0f));
    RerangeOwn(filter, Filter::kQ, Mapped(kMappingExponential, 0.5f, 15.0f, 5.0f));
    RerangeOwn(filter, Filter::kSlope, Stepped(3, 12.0f, 12.0f));
}

bool FXVariant::PrepareProcess(const dsp::ProcessContext& context)
{
    // The base prepares first and its result is returned unchanged. The meter write that follows
    // needs both a changed bypass flag and a bypass above 0.5, so a block in which bypass did not
    // change leaves the meter alone.
    const bool result = FXVariantBase::PrepareProcess(context);
    // A bypassed slot shows no gain reduction, whatever type it holds.
    if (Changed(kBypass) && GetParameter(kBypassIndex) > 0.5f)
        GetCompressor().SetParameterValue(dsp::Compressor::kOutGainReduction, 0.0f);
    return result;
}

} // namespace Brenvik::Processor
