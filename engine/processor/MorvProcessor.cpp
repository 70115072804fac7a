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

constexpr int32_t kLinear = 1;
constexpr int32_t kExponential = 4;
constexpr int32_t kBipolarExponential = 5;

ModuleParam Plain(std::string name)
{
    return ModuleParam(std::move(name));
}

ModuleParam Steps(std::string name, uint32_t count, float first = 0.0f)
{
    return ModuleParam(std::move(name), count, first, 1.0f);
}

ModuleParam Mapped(std::string name, int32_t type, float min, float max, float shape = 1.0f)
{
    return ModuleParam(std::move(name), type, false, min, max, shape, 0.5f);
}

// Real value 0 with the normalized value derived on first read.
ModuleParam ValueSetToZero(ModuleParam record)
{
    record.value = 0.0f;
    record.valueState = dsp::ValueNewer;
    return record;
}

std::vector<ModuleParam> FirstBlock()
{
    std::vector<ModuleParam> params;
    params.reserve(MorvProcessor::kProcessorParameterCount);
    params.push_back(Mapped("VST3_PitchBend", kLinear, -1.0f, 1.0f));
    params.push_back(Plain("VST3_CtrlModWheel"));
    params.push_back(Plain("VST3_CtrlSustainOnOff"));
    params.push_back(Plain("VST3_CtrlAllNotesOff"));
    params.push_back(Plain("VST3_AfterTouch"));
    params.push_back(Steps("Panic", 2));
    params.push_back(Steps("PresetLoading", 2));
    params.push_back(Plain("GUI Visible"));
    params.push_back(ValueSetToZero(Mapped("Synth_Master_Volume", kExponential, -60.0f, 0.0f, -3.0f)));
    params.push_back(Steps("MPE_Enabled", 2));
    params.push_back(Mapped("MPE_PitchRange", kLinear, 2.0f, 96.0f));
    params.push_back(Steps("MPE_SlideMode", 3));
    params.push_back(Plain("MPE_GlobalBrightness"));
    params.push_back(Steps("MTS_HasMaster", 2));
    params.push_back(Steps("MTS_Retuning_Mode", 2));
    params.push_back(Plain("VU_LevelLeft"));
    params.push_back(Plain("VU_LevelRight"));
    return params;
}

void AddNumbered(std::vector<ModuleParam>& params, const std::string& stem, const std::string& suffix,
                 int count, const ModuleParam& prototype)
{
    for (int n = 1; n <= count; ++n)
    {
        ModuleParam record = prototype;
        record.name = stem + std::to_string(n) + suffix;
        params.push_back(std::move(record));
    }
}

std::vector<ModuleParam> ThirdBlock()
{
    std::vector<ModuleParam> params;
    // Declared plain; construction re-maps it to decibels.
    params.push_back(Plain("Master_Volume"));
    params.push_back(Plain("Chord"));
    params.push_back(Plain("MasterTune"));
    params.push_back(Steps("PitchBendRange", 9));
    params.push_back(Steps("UnisonNb", 8, 1.0f));
    params.push_back(Steps("Polyphony", 10));
    params.push_back(Steps("ArpSeq_ArpModeInternal", 6));
    params.push_back(Mapped("Portamento", kExponential, 0.0f, 3.8f, 2.8f));
    params.push_back(Steps("Portamento_Quantized", 2));
    params.push_back(Plain("Osc2_Detune"));
    params.push_back(Plain("LFO_TriWave"));
    params.push_back(Plain("LFO_SquareWave"));
    params.push_back(Plain("LFO_SawWave"));
    params.push_back(Plain("UnisonOn"));
    params.push_back(Steps("Aftertouch Type", 2));
    params.push_back(Steps("Spread_Mode", 2));
    params.push_back(Plain("Spread_Global_Amount"));
    params.push_back(Plain("Spread_Global_Amount_WithModulation"));
    params.push_back(Mapped("Osc_Spread_Global_Amount", kBipolarExponential, -0.25f, 0.25f));
    params.push_back(Mapped("Filter_Spread_Global_Amount", kBipolarExponential, -0.25f, 0.25f));
    params.push_back(Steps("ArpSeq_On", 2));
    AddNumbered(params, "Func", "_Poly", 4, Steps("", 2));
    params.push_back(Steps("Legato_Modulations_Mode", 2));
    params.push_back(Steps("BendOsc2Only", 2));
    params.push_back(Mapped("Modulation_Depth", kExponential, 0.0f, 1.0f, 6.5f));
    params.push_back(Steps("VolumeMod", 2));
    params.push_back(Steps("SelectedFunc", 4));
    AddNumbered(params, "Chord_Key", "", 25, Steps("", 2));
    AddNumbered(params, "Pan_Voice", "", 8, Mapped("", kLinear, -1.0f, 1.0f));
    AddNumbered(params, "VoicePlaying", "", 8, Steps("", 2));
    // No spread until the engine reports one: an engine at rest reads narrow.
    params.push_back(ValueSetToZero(Mapped("OutOscSpread", kLinear, -1.0f, 1.0f)));
    params.push_back(ValueSetToZero(Mapped("OutFilterSpread", kLinear, -1.0f, 1.0f)));
    params.push_back(ValueSetToZero(Mapped("OutLFOSpread", kLinear, -1.0f, 1.0f)));
    params.push_back(Steps("Envelope1_Dispersion_Seed", 100));
    params.push_back(Steps("Envelope2_Dispersion_Seed", 100));
    params.push_back(Steps("EnvRetrigMode", 2));
    params.push_back(Steps("Condition", 4));
    params.push_back(Plain("PitchDispersionAmount"));
    params.push_back(Plain("PWDispersionAmount"));
    params.push_back(Plain("CutoffDispersionAmount"));
    params.push_back(Plain("ResoDispersionAmount"));
    params.push_back(Plain("EnvDispersionAmount"));
    params.push_back(Plain("ModDispersionAmount"));
    return params;
}

} // namespace

MorvProcessor::MorvProcessor()
    : MorvSynthProcessor(
          FirstBlock(), std::make_tuple(std::string("Osc"), OscDispersions()),
          std::make_tuple(std::string("Filter"), FilterDispersions()),
          std::make_tuple(std::string(), EnvelopeDispersions()),
          std::make_tuple(std::string(), FunctionsCloner::Dispersions{}),
          std::make_tuple(std::string(), VoiceKillerCloner::Dispersions{}), "VCA_Left", "VCA_Right",
          std::make_tuple(std::string("ArpSeq"), static_cast<engine::ArpSeq<1>::INoteHelper*>(this)),
          std::forward_as_tuple(soundingVoices), std::tuple<>())
{
    constexpr int kChannels = 16;
    for (int channel = 0; channel < kChannels; ++channel)
        AddProcessorParameter(
            ValueSetToZero(Mapped("MPE_PitchBend_" + std::to_string(channel), kLinear, -1.0f, 1.0f)));
    for (int channel = 0; channel < kChannels; ++channel)
        AddProcessorParameter(Plain("MPE_Aftertouch_" + std::to_string(channel)));
    for (int channel = 0; channel < kChannels; ++channel)
        AddProcessorParameter(Plain("MPE_Brightness_" + std::to_string(channel)));
    for (ModuleParam& record : ThirdBlock())
        AddProcessorParameter(std::move(record));

    spreadRandomState = dsp::ReadSeedClock(dsp::SeedClock::Microseconds);
    LinkAndRemap();
    ConfigureTree();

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
    tuning = tuningClient.get();
}

MorvProcessor::~MorvProcessor() = default;

void MorvProcessor::LinkAndRemap()
{
    ChangeParameterMapping(kMasterVolumeId, kLinear, -60.0f, 0.0f, 1.0f);

    auto link = [this](uint32_t id, std::initializer_list<uint32_t> targets)
    {
        for (uint32_t target : targets)
            AddParameterLink(id - kFirstProcessorParamId, target);
    };
    constexpr uint32_t kHold = TreeIds::kArp + engine::ArpSeq<1>::kHold;
    constexpr uint32_t kEnv1Retrig = TreeIds::kEnvelopes + LoudnessEnvelope::kHardRetrig;
    constexpr uint32_t kEnv2Retrig = kEnv1Retrig + LoudnessEnvelope::kParameterCount;
    constexpr uint32_t kOscSpread = TreeIds::kOsc + MorvOscSpreaded::kActivationParam;
    constexpr uint32_t kFilterSpread = TreeIds::kFilter + FilterSpreaded::kActivationParam;
    constexpr uint32_t kLFOStereo = TreeIds::kModulation + ModulationMatrix::kParameterCount + LFO::kStereo;
    constexpr uint32_t kLFODepth = TreeIds::kModulation + ModulationManager::kModulationDepth;
    constexpr uint32_t kLFOVolume = TreeIds::kModulation + ModulationManager::kVolumeMod;
    constexpr uint32_t kGlobalSpread = TreeIds::kModulation + ModulationManager::kGlobalSpreadAmount;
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

    unisonSpreadWide = Mapped("UnisonSpread", kLinear, 0.0f, 1.0f);
    unisonSpreadNarrow = Mapped("UnisonSpread", kLinear, 0.0f, 0.16f);

    // Voices k and k + 8 share a pan position.
    for (uint32_t k = 0; k < kVoiceCount; ++k)
        OscModule().Clone(k).SetParameterValue(MorvOsc::VoiceIndex, static_cast<float>(k % kPanVoiceCount));

    // Each envelope seed parameter holds an envelope seed plus 0, 100 or 200.
    constexpr uint32_t kEnvelopeSeeds = 300;
    for (uint32_t seed = 0; seed < EnvelopesCloner::kSeedCount; ++seed)
        EnvelopesModule().SetSeedSteps(seed, kEnvelopeSeeds);
}

float MorvProcessor::ChangeParameterMapping(uint32_t id, int32_t type, float min, float max, float shape)
{
    ChangeParameterMapping(id, dsp::MappingChange{type, min, max, shape, 0.5f, false});
    return min;
}

void MorvProcessor::AddProcessorParameter(ModuleParam param)
{
    extraParams.push_back(std::move(param));
    paramLinks.resize(extraParams.size());
    paramChanged.resize(extraParams.size(), 0);
}

void MorvProcessor::ResetVoiceList()
{
    enabledVoices.clear();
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
    if (loading)
        return;
    SetParameter(kSustainId, 0.0f);
    AddParameterChange(kSustainId, 0.0f);

    // A value the host wrote out of range reads as the custom amounts.
    const float conditionValue = ProcessorParam(kConditionId).GetValue();
    const uint32_t condition = conditionValue >= 0.0f && conditionValue < static_cast<float>(kCustomCondition)
                                   ? static_cast<uint32_t>(conditionValue)
                                   : kCustomCondition;
    SetParameter(kDispersionAmounts[0].treeId,
                 ProcessorParam(kDispersionAmounts[0].processorId).GetNormalizedValue());
    for (size_t k = 0; k < kDispersionAmounts.size(); ++k)
    {
        const DispersionAmount& amount = kDispersionAmounts[k];
        const float current = ProcessorParam(amount.processorId).GetNormalizedValue();
        if (k > 0)
            SetParameter(amount.treeId, current);
        if (condition == kCustomCondition)
        {
            customDispersion[k] = current;
            continue;
        }
        customDispersion[k] = amount.conditions[condition];
        AddParameterChange(static_cast<int32_t>(amount.processorId), amount.conditions[condition]);
    }
}

// Audio thread: formats into the caller's buffer without allocating.
void MorvProcessor::ParameterText(uint32_t id, char* text, size_t capacity)
{
    if (capacity == 0)
        return;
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
        frequency = 0.9f * d < 3.0f ? 5252.113f * d : 17507.043f;
    }
    else
    {
        frequency = std::exp(3.8550234f * knob + 3.3703325f);
    }
    std::snprintf(text, capacity, "%.*lf Hz", 1, static_cast<double>(frequency));
}

} // namespace Brenvik::Processor
