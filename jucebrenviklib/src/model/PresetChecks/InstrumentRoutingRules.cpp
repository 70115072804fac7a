#include <array>
#include <cmath>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/PresetChecks/GuidelineInstruments.h"
#include "jucebrenviklib/src/model/PresetChecks/InstrumentGuidelineRules.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

bool IsTemplate(const PresetData& preset)
{
    return preset.id.type == GuidelineIds::kTemplateType;
}

void LogModified(const char* tag, const PresetData& preset)
{
    BRENVIK_LOG("common", kLogWarning, tag, preset.id.name, " (modified)");
}

// Players reach these instruments' vibrato through the wheel; say when a
// preset leaves it raised.
void AdviseModWheel(PresetCheckResultContainer& advice, PresetData& preset)
{
    const float wheel = ReadOrInsertPresetValue(preset, "VST3_CtrlModWheel");
    if (wheel != 0.0f)
        ReportGuidelineAdvice(advice, preset, "Mod Wheel activated " + FormatCheckValue(wheel));
}

std::string Numbered(const char* head, int32_t n, const char* tail)
{
    return head + std::to_string(n) + tail;
}

constexpr float kPardoLfoInput = 0.53333336f;
constexpr float kPardoCutoffOutput = 0.31428573f;
constexpr float kPardoFreeInput = 0.8f;

constexpr float kTrelmLfoSource = 0.875f;
constexpr float kTrelmFilterDestination = 0.30769232f;

constexpr int32_t kQuilletSlots = 40;
constexpr float kQuilletTolerance = 0.00001f;
const std::array<float, 5> kQuilletEnvSources = {11.0f / 27.0f, 12.0f / 27.0f, 13.0f / 27.0f, 14.0f / 27.0f,
                                                 15.0f / 27.0f};
// The last LFO sits one step above 20/27, as the instrument stores it.
const std::array<float, 5> kQuilletLfoSources = {16.0f / 27.0f, 17.0f / 27.0f, 18.0f / 27.0f, 19.0f / 27.0f,
                                                 0.7407408f};
const std::array<float, 2> kQuilletFilterDestinations = {7.0f / 47.0f, 8.0f / 47.0f};
const float kQuilletCutoffDestination = 7.0f / 47.0f;
const float kQuilletVca2Destination = 10.0f / 47.0f;
const float kQuilletNewEnvDecay = 26.0f / 63.0f;

template <size_t N> bool IsOneOf(float value, const std::array<float, N>& values)
{
    for (float candidate : values)
    {
        if (value == candidate)
            return true;
    }
    return false;
}

std::string QuilletSlot(int32_t slot, const char* what)
{
    return Numbered("Voice1_ModSlot", slot, what);
}

std::string QuilletEnv(int32_t env, const char* what)
{
    return Numbered("Voice1_Env", env, what);
}

} // namespace

void CheckModWheelRule(PresetCheckResultContainer& advice, PresetData& preset)
{
    if (preset.id.instrumentId != 7 || IsTemplate(preset))
        return;
    AdviseModWheel(advice, preset);
}

void CheckPardoRules(PresetCheckResultContainer& advice, PresetData& preset, bool& presetModified)
{
    if (preset.id.instrumentId != 3 || IsTemplate(preset))
        return;
    bool routed = false;
    int32_t freeSlot = 0;
    for (int32_t i = 1; i <= 8; ++i)
    {
        const float input = ReadOrInsertPresetValue(preset, Numbered("MODULATION0", i, "_INPUT"));
        const float output = ReadOrInsertPresetValue(preset, Numbered("MODULATION0", i, "_OUTPUT"));
        if (input == kPardoLfoInput && output == kPardoCutoffOutput)
            routed = true;
        if (input == kPardoFreeInput)
            freeSlot = i;
    }
    if (!routed)
    {
        std::string text = "LFO must be connected on CUTOFF on modulation matrix";
        if (freeSlot != 0)
            text += " (Slot " + std::to_string(freeSlot) + " Available)";
        ReportGuidelineAdvice(advice, preset, text);
        if (freeSlot != 0)
        {
            SetPresetValue(preset, Numbered("MODULATION0", freeSlot, "_INPUT"), kPardoLfoInput);
            SetPresetValue(preset, Numbered("MODULATION0", freeSlot, "_AMOUNT"), 0.5f);
            SetPresetValue(preset, Numbered("MODULATION0", freeSlot, "_OUTPUT"), kPardoCutoffOutput);
            LogModified("[Pardo] ", preset);
            presetModified = true;
        }
    }
    if (ReadOrInsertPresetValue(preset, "TRAPPE_MODUL") == 0.0f)
        ReportGuidelineAdvice(advice, preset, "Modulation Matrix OFF");
    AdviseModWheel(advice, preset);
}

void CheckTrelmRules(PresetCheckResultContainer& error, PresetCheckResultContainer& advice,
                     PresetData& preset, bool& presetModified)
{
    if (preset.id.instrumentId != 8 || IsTemplate(preset))
        return;
    if (ReadOrInsertPresetValue(preset, "VCF Modulation Source") != 0.0f)
        return;
    if (ReadOrInsertPresetValue(preset, "VCO1 Modulation Source") != 0.0f &&
        ReadOrInsertPresetValue(preset, "VCO1 Mix") != 0.5f)
        return;
    if (ReadOrInsertPresetValue(preset, "VCO2 Modulation Source") != 0.0f &&
        ReadOrInsertPresetValue(preset, "VCO2 Mix") != 0.5f)
        return;
    for (const float lfo : {kTrelmLfoSource, 1.0f})
    {
        for (int32_t i = 1; i <= 8; ++i)
        {
            if (ReadOrInsertPresetValue(preset, Numbered("Modulation ", i, " Source")) == lfo)
                return;
        }
    }
    ReportGuidelineAdvice(advice, preset, "LFO not connected on modulation matrix / filter / vco1 / vco2");
    // A pack that is already being repaired keeps its other fixes first.
    if (presetModified)
        return;
    for (int32_t i = 1; i <= 8; ++i)
    {
        if (ReadOrInsertPresetValue(preset, Numbered("Modulation ", i, " Source")) != 0.0f)
            continue;
        SetPresetValue(preset, Numbered("Modulation ", i, " Source"), kTrelmLfoSource);
        SetPresetValue(preset, Numbered("Modulation ", i, " Amount"), 0.5f);
        SetPresetValue(preset, Numbered("Modulation ", i, " Destination"), kTrelmFilterDestination);
        LogModified("[Trelm] ", preset);
        presetModified = true;
        return;
    }
    ReportGuidelineFailure(error, preset, "LFO not connected - no empty slot");
}

void CheckSarvelRules(PresetCheckResultContainer& advice, PresetData& preset, bool& presetModified)
{
    if (preset.id.instrumentId != 6 || IsTemplate(preset))
        return;
    if (ReadOrInsertPresetValue(preset, "SYNTH_MODE") != 0.0f &&
        ReadOrInsertPresetValue(preset, "MATRIX_LINE_1") == 0.0f)
    {
        ReportGuidelineAdvice(advice, preset, "LFO not connected");
        SetPresetValue(preset, "MATRIX_LINE_1", 64.0f);
        SetPresetValue(preset, "MATRIX_AMOUNT1", 0.0f);
        LogModified("[Sarvel] ", preset);
        presetModified = true;
    }
    AdviseModWheel(advice, preset);
}

void CheckVaskoRules(PresetCheckResultContainer& advice, PresetData& preset, bool& presetModified)
{
    if (preset.id.instrumentId != 4)
        return;
    if (ReadOrInsertPresetValue(preset, "SUSTAIN_TIME") != 0.0f &&
        ReadOrInsertPresetValue(preset, "PEDALE_SUSTAIN_ON") == 0.0f)
        ReportGuidelineAdvice(advice, preset, "Sustain Time defined but Pedal not activated");
    if (ReadOrInsertPresetValue(preset, "SUSTAIN_TIME") == 0.0f)
    {
        ReportGuidelineAdvice(advice, preset, "Sustain Time = 0, No Sustain Effect");
        LogModified("[Vasko] ", preset);
        SetPresetValue(preset, "SUSTAIN_TIME", 1.0f);
        SetPresetValue(preset, "PEDALE_SUSTAIN_ON", 1.0f);
        presetModified = true;
    }
    if (ReadOrInsertPresetValue(preset, "ON_CHORUS") == 0.0f &&
        ReadOrInsertPresetValue(preset, "TYPE_CHORUS") == 0.0f &&
        ReadOrInsertPresetValue(preset, "DEPTH_CHORUS") == 0.0f)
        ReportGuidelineAdvice(advice, preset,
                              "Chorus Off / Tremolo Off / Depth = 0. Set the depth to a value > 0 to improve "
                              "efficiency into Halvec");
    AdviseModWheel(advice, preset);
}

void CheckAdsrAmountRule(PresetCheckResultContainer& advice, PresetData& preset)
{
    if (preset.id.instrumentId != 5)
        return;
    bool empty = true;
    for (const char* amount :
         {"AMOUNT_FM3_OSC1", "AMOUNT_FM3_OSC2", "AMOUNT_FM3_OSC3", "AMOUNT_FM2_FILTER", "AMOUNT_AM_EXP_VCA"})
    {
        if (ReadOrInsertPresetValue(preset, amount) != 0.0f)
        {
            empty = false;
            break;
        }
    }
    if (empty)
        ReportGuidelineAdvice(advice, preset, "Amount ADSR empty");
    AdviseModWheel(advice, preset);
}

void CheckQuilletRules(PresetCheckResultContainer& error, PresetCheckResultContainer& advice,
                       PresetData& preset, bool& presetModified)
{
    if (preset.id.instrumentId != 13)
        return;
    bool envelopeOnFilter = false;
    for (int32_t slot = 1; slot <= kQuilletSlots; ++slot)
    {
        if (IsOneOf(ReadOrInsertPresetValue(preset, QuilletSlot(slot, "_dest")),
                    kQuilletFilterDestinations) &&
            IsOneOf(ReadOrInsertPresetValue(preset, QuilletSlot(slot, "_src")), kQuilletEnvSources))
            envelopeOnFilter = true;
    }
    if (!envelopeOnFilter)
    {
        ReportGuidelineAdvice(advice, preset, "No Envelope assigned to filter");
        int32_t emptySlot = 0;
        for (int32_t slot = 1; slot <= kQuilletSlots && emptySlot == 0; ++slot)
        {
            if (ReadOrInsertPresetValue(preset, QuilletSlot(slot, "_src")) == 0.0f)
                emptySlot = slot;
        }
        std::array<bool, 5> used{};
        const auto markUse = [&](float source)
        {
            for (size_t k = 0; k < used.size(); ++k)
            {
                if (source == kQuilletEnvSources[k])
                    used[k] = true;
            }
        };
        for (int32_t slot = 1; slot <= kQuilletSlots; ++slot)
            markUse(ReadOrInsertPresetValue(preset, QuilletSlot(slot, "_src")));
        markUse(ReadOrInsertPresetValue(preset, "Voice1_Lag_In"));
        for (int32_t track = 1; track <= 2; ++track)
            markUse(ReadOrInsertPresetValue(preset, Numbered("Voice1_Track", track, "_Input")));
        for (int32_t lfo = 1; lfo <= 4; ++lfo)
            markUse(ReadOrInsertPresetValue(preset, Numbered("Voice1_LFO", lfo, "_Input")));
        int32_t freeEnv = 0;
        for (size_t k = 0; k < used.size() && freeEnv == 0; ++k)
        {
            if (!used[k])
                freeEnv = static_cast<int32_t>(k) + 1;
        }
        if (freeEnv == 0 || emptySlot == 0)
        {
            ReportGuidelineFailure(error, preset, "No Env mapped on Filter Freq/Res - no Env available");
        }
        else
        {
            BRENVIK_LOG("common", kLogWarning, "[Quillet] ", preset.id.name, " (failed). Assign unused Env ",
                        freeEnv, " to Filter Freq on modulation slot ", emptySlot);
            SetPresetValue(preset, QuilletSlot(emptySlot, "_src"),
                           kQuilletEnvSources[static_cast<size_t>(freeEnv - 1)]);
            SetPresetValue(preset, QuilletSlot(emptySlot, "_dest"), kQuilletCutoffDestination);
            SetPresetValue(preset, QuilletSlot(emptySlot, "_amount"), 0.5f);
            for (const char* stage : {"_Delay", "_Attack", "_Sustain", "_Release"})
                SetPresetValue(preset, QuilletEnv(freeEnv, stage), 0.0f);
            SetPresetValue(preset, QuilletEnv(freeEnv, "_Decay"), kQuilletNewEnvDecay);
            SetPresetValue(preset, QuilletEnv(freeEnv, "_Amp"), 1.0f);
            presetModified = true;
        }
    }

    bool envelopeOnVca2 = false;
    for (int32_t slot = 1; slot <= kQuilletSlots && !envelopeOnVca2; ++slot)
    {
        envelopeOnVca2 =
            std::fabs(ReadOrInsertPresetValue(preset, QuilletSlot(slot, "_dest")) - kQuilletVca2Destination) <
                kQuilletTolerance &&
            IsOneOf(ReadOrInsertPresetValue(preset, QuilletSlot(slot, "_src")), kQuilletEnvSources);
    }
    if (!envelopeOnVca2)
        ReportGuidelineFailure(error, preset, "No Env mapped on VCA2");

    bool lfoOnCutoff = false;
    for (int32_t slot = 1; slot <= kQuilletSlots && !lfoOnCutoff; ++slot)
    {
        lfoOnCutoff =
            IsOneOf(ReadOrInsertPresetValue(preset, QuilletSlot(slot, "_src")), kQuilletLfoSources) &&
            std::fabs(ReadOrInsertPresetValue(preset, QuilletSlot(slot, "_dest")) -
                      kQuilletCutoffDestination) < kQuilletTolerance;
    }
    if (!lfoOnCutoff)
        ReportGuidelineAdvice(advice, preset, "No LFO as input of CUTOFF on modulation");
}

} // namespace Brenvik::JuceBrenvikLib
