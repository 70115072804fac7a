/*
 * Sets up the synth processor around the module tree and handles a few parameter events at run
 * time. Construction builds the processor's own records from a table, links some of them to
 * parameters inside the tree, and then configures the modules, the voice lists and the smoothers.
 * Later, the end of a preset load releases the sustain and settles the dispersion amounts, and a
 * display request turns the filter knob into a frequency. Tree parameters and own parameters share
 * one range of engine ids, with the own ones after the tree's.
 */
#include "engine/processor/MorvProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include "engine/framework/SeedClock.h"
#include "engine/processor/DispersionConditions.h"
#include "engine/processor/MtsNoteTuning.h"

namespace Brenvik::Processor
{

namespace
{

using dsp::ModuleParam;

using OwnParamForms::kExponential;
using OwnParamForms::kLinear;

ModuleParam MakeRecord(const OwnParamRow& row, std::string name)
{
    ModuleParam record;
    switch (row.form)
    {
    case OwnParamRow::Form::kPlain:
        record = ModuleParam(std::move(name));
        break;
    case OwnParamRow::Form::kSteps:
        record = ModuleParam(std::move(name), row.steps, row.first, 1.0f);
        break;
    case OwnParamRow::Form::kMapped:
        record =
            ModuleParam(std::move(name), row.mapping, /*reversed=*/false, row.min, row.max, row.shape, 0.5f);
        break;
    }
    // Writing the field directly goes past the setters, so the state has to say that the plain
    // value is the current one.
    if (row.startsAtZero)
    {
        record.value = 0.0f;
        record.valueState = dsp::ValueNewer;
    }
    return record;
}

// The records of the table's rows, in engine id order.
std::vector<ModuleParam> OwnRecords()
{
    // A record's position here plus kFirstProcessorParamId is its engine id, so moving a row of
    // the table renumbers the parameters after it.
    std::vector<ModuleParam> params;
    params.reserve(kOwnParamCount);
    for (const OwnParamRow& row : kOwnParamRows)
    {
        // Zero copies means one parameter named by the bare stem, not an absent one. A row with
        // firstNumber 1 and 3 copies gives three records, numbered 1 to 3 between stem and suffix.
        if (row.copies == 0)
        {
            params.push_back(MakeRecord(row, std::string(row.stem)));
            continue;
        }
        for (uint32_t n = row.firstNumber; n < row.firstNumber + row.copies; ++n)
            params.push_back(
                MakeRecord(row, std::string(row.stem) + std::to_string(n) + std::string(row.suffix)));
    }
    return params;
}

} // namespace

// After the own records, the base takes one argument per module, in the order of the container's
// module list. Swapping two of them would give a module another one's name or dispersions.
MorvProcessor::MorvProcessor()
    : MorvSynthProcessor(
          OwnRecords(), std::make_tuple(std::string("Osc"), OscDispersions()),
          std::make_tuple(std::string("Filter"), FilterDispersions()),
          std::make_tuple(std::string(), EnvelopeDispersions()),
          std::make_tuple(std::string(), FunctionsCloner::Dispersions{}),
          std::make_tuple(std::string(), VoiceKillerCloner::Dispersions{}), "VCA_Left", "VCA_Right",
          std::make_tuple(std::string("ArpSeq"), static_cast<engine::ArpSeq<1>::INoteHelper*>(this)),
          std::forward_as_tuple(soundingVoices), std::tuple<>())
{
    spreadRandomState = dsp::ReadSeedClock(dsp::SeedClock::Microseconds);
    LinkAndRemap();
    ConfigureTree();

    // Room for every voice is taken once here. ResetVoiceList adds at most kVoiceCount entries
    // after a clear, so refilling enabledVoices doesn't allocate.
    soundingVoices.reserve(kVoiceCount);
    enabledVoices.reserve(kVoiceCount);
    ResetVoiceList();

    spreadWidthSmoother.rampTime = 0.01f;
    stereoCrossfade.rampTime = 0.1f;
    panSpreadSmoother.rampTime = 0.1f;
    for (dsp::SmootherSRL& pan : panSmoothers)
        pan.rampTime = 0.1f;
    volumeSmoother.smoothingTime = 0.008;
    voiceSpreadFactor.fill(1.0f);
    customDispersion.fill(0.0f);

    tuningClient = std::make_unique<MtsNoteTuning>();
    // Borrowed from tuningClient, which owns the object, so this pointer is valid only while
    // tuningClient keeps it.
    tuning = tuningClient.get();
}

MorvProcessor::~MorvProcessor() = default;

void MorvProcessor::LinkAndRemap()
{
    ChangeParameterMapping(kMasterVolumeId, kLinear, -60.0f, 0.0f, 1.0f);

    // The source of a link is an index among the processor's own parameters, while the targets
    // stay engine ids, hence the subtraction on one side only.
    auto link = [this](uint32_t id, std::initializer_list<uint32_t> targets)
    {
        for (uint32_t target : targets)
            AddParameterLink(id - kFirstProcessorParamId, target);
    };
    // Each target id is the module's first id plus the local index, for example 545 + 21 = 566 for
    // the arpeggiator's hold.
    constexpr uint32_t kHold = TreeIds::kArp + engine::ArpSeq<1>::kHold;
    constexpr uint32_t kEnv1Retrig = TreeIds::kEnvelopes + LoudnessEnvelope::kHardRetrig;
    constexpr uint32_t kEnv2Retrig = kEnv1Retrig + LoudnessEnvelope::kParameterCount;
    constexpr uint32_t kOscSpread = TreeIds::kOsc + MorvOscSpreaded::kActivationParam;
    constexpr uint32_t kFilterSpread = TreeIds::kFilter + FilterSpreaded::kActivationParam;
    // The matrix's 1100 parameters come before the LFO's, so the LFO starts at 645 + 1100 = 1745
    // and its stereo switch is 18 further on.
    constexpr uint32_t kLFOStereo = TreeIds::kModulation + ModulationMatrix::kParameterCount + LFO::kStereo;
    constexpr uint32_t kLFODepth = TreeIds::kModulation + ModulationManager::kModulationDepth;
    constexpr uint32_t kLFOVolume = TreeIds::kModulation + ModulationManager::kVolumeMod;
    constexpr uint32_t kGlobalSpread = TreeIds::kModulation + ModulationManager::kGlobalSpreadAmount;
    // A link is only a pair of numbers, so a shifted layout would quietly drive some other
    // parameter. These checks make it a compile error instead.
    static_assert(kHold == 566 && kEnv1Retrig == 60 && kEnv2Retrig == 78);
    static_assert(kOscSpread == 31 && kFilterSpread == 48 && kLFOStereo == 1763);
    static_assert(kLFODepth == 1817 && kLFOVolume == 1823 && kGlobalSpread == 1832);

    link(kSustainId, {kHold});
    link(kEnvRetrigModeId, {kEnv1Retrig, kEnv2Retrig});
    link(kSpreadModeId, {kOscSpread, kFilterSpread, kLFOStereo});
    link(kModulationDepthId,
         {kLFODepth, TreeIds::kVCALeft + dsp::VCA::Depth, TreeIds::kVCARight + dsp::VCA::Depth});
    // The depth's exponential response reaches the module depths it drives.
    ChangeParameterMapping(kModulationDepthId, kExponential, 0.0f, 1.0f, 6.5f);
    link(kVolumeModId, {kLFOVolume, TreeIds::kVCALeft + dsp::VCA::LFOModBypass,
                        TreeIds::kVCARight + dsp::VCA::LFOModBypass});
    link(kUnisonOnId, {TreeIds::kOsc + MorvOsc::Unison});
    link(kSpreadGlobalAmountId, {kGlobalSpread});
}

void MorvProcessor::ConfigureTree()
{
    Arp().ApplyProductSettings();

    // Two records with one name map the same knob to different ranges: halfway is 0.5 in the wide
    // one and 0.08 in the narrow one.
    unisonSpreadWide = ModuleParam("UnisonSpread", kLinear, /*reversed=*/false, 0.0f, 1.0f, 1.0f, 0.5f);
    unisonSpreadNarrow = ModuleParam("UnisonSpread", kLinear, /*reversed=*/false, 0.0f, 0.16f, 1.0f, 0.5f);

    // Voices k and k + 8 share a pan position.
    for (uint32_t k = 0; k < kVoiceCount; ++k)
        OscModule().Clone(k).SetParameterValue(MorvOsc::VoiceIndex, static_cast<float>(k % kPanVoiceCount));

    // Each envelope seed parameter holds an envelope seed plus 0, 100 or 200.
    constexpr uint32_t kEnvelopeSeeds = 300;
    for (uint32_t seed = 0; seed < EnvelopesCloner::kSeedCount; ++seed)
        EnvelopesModule().SetSeedSteps(seed, kEnvelopeSeeds);
}

// Fills in the last two fields of the mapping change with fixed values and forwards it. The result
// is the min argument handed back as it came, not a value read from the parameter.
float MorvProcessor::ChangeParameterMapping(uint32_t id, int32_t type, float min, float max, float shape)
{
    ChangeParameterMapping(id, dsp::MappingChange{type, min, max, shape, 0.5f, false});
    return min;
}

void MorvProcessor::ResetVoiceList()
{
    enabledVoices.clear();
    // A voiceCount above kVoiceCount lists just the existing voices, and zero leaves the list
    // empty.
    for (uint32_t v = 0; v < voiceCount && v < kVoiceCount; ++v)
        enabledVoices.push_back(v);
    // A voice let in has not rested with the others.
    functionsRest.resting = false;
    envelopesRest.resting = false;
    glidesSettled = false;
}

// Audio thread.
void MorvProcessor::PresetLoadingChanged(bool loading)
{
    // Only the end of a load matters, when the preset's values are in place to be read.
    if (loading)
        return;
    // The sustain is released whatever the preset holds. It is linked to the arpeggiator's hold,
    // which would otherwise stay on as well.
    SetParameter(kSustainId, 0.0f);
    AddParameterChange(kSustainId, 0.0f);

    // A value the host wrote out of range reads as the custom amounts.
    const float conditionValue = ProcessorParam(kConditionId).GetValue();
    // The range is checked before the cast because converting a negative or too large float to an
    // unsigned integer is undefined. NaN fails both comparisons and so ends up as custom too.
    const uint32_t condition = conditionValue >= 0.0f && conditionValue < static_cast<float>(kCustomCondition)
                                   ? static_cast<uint32_t>(conditionValue)
                                   : kCustomCondition;
    SetParameter(kDispersionAmounts[0].treeId,
                 ProcessorParam(kDispersionAmounts[0].processorId).GetNormalizedValue());
    for (size_t k = 0; k < kDispersionAmounts.size(); ++k)
    {
        const DispersionAmount& amount = kDispersionAmounts[k];
        const float current = ProcessorParam(amount.processorId).GetNormalizedValue();
        // The first amount was already written to the tree before the loop.
        if (k > 0)
            SetParameter(amount.treeId, current);
        // With the custom condition the loaded amount is remembered as it is, and no parameter
        // change is added.
        if (condition == kCustomCondition)
        {
            customDispersion[k] = current;
            continue;
        }
        // A fixed condition replaces the loaded amount: both the remembered value and the added
        // change come from the condition's table entry.
        customDispersion[k] = amount.conditions[condition];
        AddParameterChange(static_cast<int32_t>(amount.processorId), amount.conditions[condition]);
    }
}

// Audio thread: formats into the caller's buffer without allocating.
void MorvProcessor::ParameterText(uint32_t id, char* text, size_t capacity)
{
    // Without room for even the terminator, nothing may be written.
    if (capacity == 0)
        return;
    // Only the cutoff gets a text here; any other id yields an empty string.
    if (id != kFilterCutoffId)
    {
        text[0] = '\0';
        return;
    }
    // The cutoff frequency as the filter computes it from its knob, in the
    // four-pole or the two-pole law.
    const float knob = GetParameter(kFilterCutoffId);
    float frequency;
    if (GetParameter(kFilterModeId) >= 0.5f)
    {
        const float d = std::exp(3.65f * knob - 4.9615383f);
        // The limit joins the curve without a jump: it takes over at d = 3.333, where 5252.113 * d
        // is already 17507.04.
        frequency = 0.9f * d < 3.0f ? 5252.113f * d : 17507.043f;
    }
    else
    {
        // A knob at 0 gives about 29.1 Hz and at 1 about 1373.8 Hz.
        frequency = std::exp(3.8550234f * knob + 3.3703325f);
    }
    // Prints one decimal. Text longer than the buffer is cut, and snprintf still terminates it.
    std::snprintf(text, capacity, "%.*lf Hz", 1, static_cast<double>(frequency));
}

} // namespace Brenvik::Processor
