#include "engine/processor/MorvProcessor.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "basictools/math/mapping/PotardMappingUtils.h"

namespace Brenvik::Processor {

namespace {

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

std::vector<ModuleParam> MpeBlock()
{
    constexpr int kChannels = 16;
    std::vector<ModuleParam> params;
    for (int channel = 0; channel < kChannels; ++channel)
        params.push_back(ValueSetToZero(Mapped("MPE_PitchBend_" + std::to_string(channel), kLinear, -1.0f, 1.0f)));
    for (int channel = 0; channel < kChannels; ++channel)
        params.push_back(Plain("MPE_Aftertouch_" + std::to_string(channel)));
    for (int channel = 0; channel < kChannels; ++channel)
        params.push_back(Plain("MPE_Brightness_" + std::to_string(channel)));
    return params;
}

void AddNumbered(std::vector<ModuleParam>& params, const std::string& stem, const std::string& suffix, int count,
                 const ModuleParam& prototype)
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
    params.push_back(Mapped("OutOscSpread", kLinear, -1.0f, 1.0f));
    params.push_back(Mapped("OutFilterSpread", kLinear, -1.0f, 1.0f));
    params.push_back(Mapped("OutLFOSpread", kLinear, -1.0f, 1.0f));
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
    : MorvSynthProcessor(FirstBlock(), std::tuple<>())
{
    for (ModuleParam& record : MpeBlock())
        extraParams.push_back(std::move(record));
    for (ModuleParam& record : ThirdBlock())
        extraParams.push_back(std::move(record));
    paramLinks.resize(extraParams.size());
    paramChanged.resize(extraParams.size(), 0);

    ChangeParameterMapping(kMasterVolumeId, kLinear, -60.0f, 0.0f, 1.0f);
    ChangeParameterMapping(kModulationDepthId, kExponential, 0.0f, 1.0f, 6.5f);
}

MorvProcessor::~MorvProcessor() = default;

float MorvProcessor::ChangeParameterMapping(uint32_t id, int32_t type, float min, float max, float shape)
{
    const uint32_t own = id - kFirstProcessorParamId;
    if (id < kFirstProcessorParamId || own >= extraParams.size())
        return 0.0f;
    ModuleParam& record = extraParams[own];
    record.kind = type;
    record.minValue = min;
    record.maxValue = max;
    record.value = min;
    record.normalized = 0.0f;
    record.valueState = dsp::InSync;
    record.mapping = MappingTools::CreatePotardMapping(static_cast<MappingTools::MappingType>(type), -1, min, max,
                                                       shape, 0.5f);
    record.mapping.flipped = false;
    paramChanged[own] = 1;
    anyParamChanged = true;
    return min;
}

void MorvProcessor::PrepareBuffers(uint32_t, float) {}

void MorvProcessor::ResetVoices(bool) {}

// Audio thread.
bool MorvProcessor::UpdateControls(const dsp::ProcessContext&)
{
    return true;
}

// Audio thread. No voices yet: the outputs stay as the interface cleared them.
bool MorvProcessor::RenderBlock(const dsp::ProcessContext&)
{
    return true;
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
