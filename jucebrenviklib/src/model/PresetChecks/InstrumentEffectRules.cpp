/*
 * Applies effect, level, voice and macro rules to the instruments they belong to; a rule returns
 * at once when the preset's instrument id is not its own. The Gorsel, section volume and Keldra
 * rules read through ReadOrInsertPresetValue, so even looking at a missing value changes the copy,
 * and they repair the preset after reporting it. The Ormund, macro name, Halvec and Morv rules
 * only report. The repairing rules share presetModified: they set it to true and never clear it.
 */
#include <algorithm>
#include <array>
#include <vector>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/PresetChecks/GuidelineInstruments.h"
#include "jucebrenviklib/src/model/PresetChecks/InstrumentGuidelineRules.h"
#include "jucebrenviklib/src/model/PresetChecks/PresetPartChecks.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

struct GorselEffect
{
    const char* name;
    // Value an "FX n" parameter holds to select this effect; whether the effect sounds depends on
    // the separate switch called name.
    float slotValue;
};

// Quarter steps have exact float forms, which is what lets FindGorselEffect compare with ==. Table
// order also decides how inactive effects fill the slots left over after a reorder.
constexpr std::array<GorselEffect, 5> kGorselEffects = {{
    {"Flanger On/Off", 0.0f},
    {"Phaser On/Off", 0.25f},
    {"Chorus On/Off", 0.5f},
    {"Delay On/Off", 0.75f},
    {"Overdrive On/Off", 1.0f},
}};
// Equals the number of effects in the table, so a reorder can give each effect exactly one slot.
constexpr int32_t kGorselSlots = 5;

std::string GorselSlot(int32_t slot)
{
    return "FX " + std::to_string(slot);
}

// Matches exactly, without rounding to the nearest effect: 0.25 gives Phaser, 0.3 gives null. The
// pointer refers to the constant table, so it stays valid after the call.
const GorselEffect* FindGorselEffect(float slotValue)
{
    for (const GorselEffect& effect : kGorselEffects)
    {
        if (effect.slotValue == slotValue)
            return &effect;
    }
    return nullptr;
}

// A section is silent in the player when its level is 0, whatever plays in it.
struct PlayerSection
{
    std::vector<const char*> players;
    const char* level;
    // Holds the same instruments as players, in the order they are set to 0. Keep the two lists in
    // step, or an instrument could count as playing without being switched off.
    std::vector<const char*> switchOffOrder;
    const char* advice;
};

const std::array<PlayerSection, 2> kPlayerSections = {{
    {{"Contrabass", "Cello"},
     "Bass Volume",
     {"Contrabass", "Cello"},
     "Some Bass instrument active but Bass Volume is 0 => disable Contrabass and Cello and set "
     "Bass Volume to 0.5 for Quenz integration"},
    {{"Violin", "Viola", "Trumpet", "Humana", "Horn"},
     "Upper Volume",
     {"Violin", "Viola", "Trumpet", "Horn", "Humana"},
     "Some Upper instrument active but Upper Volume is 0 => disable Violin, Viola, Trumpet, Horn and "
     "Humana and set Upper Volume to 0.5 for Quenz integration"},
}};

constexpr size_t kOrmundVoices = 10;
constexpr int32_t kOrmundMixerVoices = 4;
constexpr int32_t kOrmundFaders = 8;

// Compared with != and written back as the same constant, so a repaired Q passes the next run.
constexpr float kKeldraDefaultQ = 0.1f;

constexpr int32_t kMorvModDestinations = 50;
constexpr int32_t kMorvModWheelSource = 8;

constexpr int32_t kHalvecMacros = 4;
constexpr int32_t kHalvecMacroTargets = 4;

// Reports a switch only when it is present and exactly 0; an absent one gives no line and is not
// added.
void AdviseSwitchOff(const PresetData& preset, PresetCheckResultContainer& advice, const char* name)
{
    const float* value = FindPresetValue(preset, name);
    if (value != nullptr && *value == 0.0f)
        ReportGuidelineAdvice(advice, preset, std::string(": ") + name + " is OFF");
}

} // namespace

// Resolves the slot to an effect, then asks that effect's switch. A missing slot reads as 0, which
// is Flanger's value, so it counts as active when Flanger is on. A value that matches no effect is
// reported in advice and counts as inactive.
bool IsGorselFxSlotActive(PresetData& preset, PresetCheckResultContainer& advice, int32_t slot)
{
    const GorselEffect* effect = FindGorselEffect(ReadOrInsertPresetValue(preset, GorselSlot(slot)));
    if (effect == nullptr)
    {
        FindOrInsertPresetCheckEntry(advice, PresetCheckCode::kEffectSlotValue, "[Gorsel] " + preset.id.name,
                                     preset);
        return false;
    }
    return ReadOrInsertPresetValue(preset, effect->name) > 0.0f;
}

// Names come in slot order, and an effect held by two active slots appears twice, which
// CheckGorselFxSlots relies on. Slot values that match no effect are skipped without a report.
std::vector<std::string> GetGorselActiveFx(PresetData& preset)
{
    std::vector<std::string> active;
    for (int32_t slot = 1; slot <= kGorselSlots; ++slot)
    {
        const GorselEffect* effect = FindGorselEffect(ReadOrInsertPresetValue(preset, GorselSlot(slot)));
        if (effect != nullptr && ReadOrInsertPresetValue(preset, effect->name) != 0.0f)
            active.emplace_back(effect->name);
    }
    return active;
}

// Moves the active effects forward so that slot 5 ends up with an inactive one. With slots 0,
// 0.25, 0.5, 0.75, 1 and only Phaser off, the new order is 0, 0.5, 0.75, 1, 0.25.
void CheckGorselFxSlots(PresetCheckResultContainer& error, PresetCheckResultContainer& advice,
                        PresetData& preset, bool& presetModified)
{
    if (preset.id.instrumentId != 14)
        return;
    const std::vector<std::string> active = GetGorselActiveFx(preset);
    bool allActive = true;
    for (int32_t slot = 1; slot <= kGorselSlots && allActive; ++slot)
        allActive = IsGorselFxSlotActive(preset, advice, slot);
    // With five effects on, one has to sit in slot 5 whatever the order, so the preset is reported
    // but not changed.
    if (allActive)
    {
        ReportGuidelineAdvice(advice, preset, "All slots active. Knob 5 will not be accessible on Halvec");
        return;
    }
    if (!IsGorselFxSlotActive(preset, advice, kGorselSlots))
        return;
    ReportGuidelineAdvice(advice, preset,
                          "FX 5 active will not be accessible on Halvec - please reorder your fx");
    // Active effects first, in their order, then the others in table order.
    std::vector<float> order;
    for (const std::string& name : active)
    {
        for (const GorselEffect& effect : kGorselEffects)
        {
            if (name == effect.name)
                order.push_back(effect.slotValue);
        }
    }
    for (const GorselEffect& effect : kGorselEffects)
    {
        if (std::find(active.begin(), active.end(), effect.name) == active.end())
            order.push_back(effect.slotValue);
    }
    // Slots 0, 0, 0.25, 0.75, 1 with only Phaser off give 0, 0, 0.75, 1 for the active part, then
    // 0.25 and 0.5 for the rest: six values for five slots. Returning here leaves the slots as
    // they were.
    if (order.size() != static_cast<size_t>(kGorselSlots))
    {
        // One effect runs in two slots: no order holds them all.
        FindOrInsertPresetCheckEntry(error, PresetCheckCode::kRuleAlgorithm, "[Gorsel] " + preset.id.name,
                                     preset);
        return;
    }
    for (int32_t slot = 1; slot <= kGorselSlots; ++slot)
        SetPresetValue(preset, GorselSlot(slot), order[static_cast<size_t>(slot - 1)]);
    presetModified = true;
    // Reading the slots again must give the same active effects in the same order. The flag is set
    // before this test because the slots have been written whatever its outcome.
    if (GetGorselActiveFx(preset) != active)
        ReportGuidelineFailure(error, preset, "Conversion failed");
}

void CheckSectionVolumes(PresetCheckResultContainer& advice, PresetData& preset, bool& presetModified)
{
    if (preset.id.instrumentId != 12)
        return;
    for (const PlayerSection& section : kPlayerSections)
    {
        bool plays = false;
        for (const char* instrument : section.players)
        {
            if (ReadOrInsertPresetValue(preset, instrument) > 0.0f)
            {
                plays = true;
                break;
            }
        }
        // A missing level reads as 0 too. The players go to 0 as the level rises to 0.5, otherwise
        // instruments that were silent so far would become audible.
        if (ReadOrInsertPresetValue(preset, section.level) == 0.0f && plays)
        {
            ReportGuidelineAdvice(advice, preset, section.advice);
            SetPresetValue(preset, section.level, 0.5f);
            for (const char* instrument : section.switchOffOrder)
                SetPresetValue(preset, instrument, 0.0f);
            presetModified = true;
        }
        ReadOrInsertPresetValue(preset, section.level);
    }
}

void CheckOrmundVoices(PresetCheckResultContainer& advice, const PresetData& preset)
{
    if (preset.id.instrumentId != GuidelineIds::kOrmund || preset.children.size() != kOrmundVoices)
        return;
    int32_t lastEmpty = -1;
    int32_t defined = 0;
    for (int32_t voice = 0; voice < static_cast<int32_t>(kOrmundVoices); ++voice)
    {
        if (preset.children[static_cast<size_t>(voice)].name == "Empty")
        {
            lastEmpty = voice;
            continue;
        }
        ++defined;
        // Indices start at 0, so this pairs a defined voice at index 4 or above with a latest
        // empty one at 0 to 3.
        if (voice >= kOrmundMixerVoices && lastEmpty >= 0 && lastEmpty < kOrmundMixerVoices)
            BRENVIK_LOG(
                "common", kLogWarning, "[Ormund] ", preset.id.name,
                " (failed). There is an empty slot on the 4 first slot, but more than 4 slot defined.");
    }
    // Eight defined voices still fit the faders; nine are reported.
    if (defined > kOrmundFaders)
        ReportGuidelineAdvice(
            advice, preset,
            "More than 8 Voices defined, cannot access all voices level in Halvec (8 faders "
            "available)");
}

void CheckDefaultMacroNames(PresetCheckResultContainer& advice, const PresetData& preset)
{
    if (preset.id.instrumentId != 25)
        return;
    if (GetPresetTextValue(preset, "Macro 3 Name") == "Carr Env RM" ||
        GetPresetTextValue(preset, "Macro 4 Name") == "Mods Env RM")
        ReportGuidelineAdvice(
            advice, preset,
            "Default Macro. Probably no real effect => please make sure the macros are well "
            "connected and update the name to what the macro do");
}

void CheckKeldraEqualizer(PresetCheckResultContainer& advice, PresetData& preset, bool& presetModified)
{
    if (preset.id.instrumentId != 28)
        return;
    for (const char* shelf : {"Low", "High"})
    {
        const std::string active = std::string("Equalizer ") + shelf + " Shelf Active";
        // A missing switch reads as 0, so that shelf is reported and turned on as well.
        if (ReadOrInsertPresetValue(preset, active) != 0.0f)
            continue;
        ReportGuidelineAdvice(advice, preset, std::string("Equalizer ") + shelf + " Shelf Not Active");
        SetPresetValue(preset, active, 1.0f);
        SetPresetValue(preset, std::string("Equalizer ") + shelf + " Shelf Gain", 0.5f);
        presetModified = true;
    }
    for (int32_t band = 1; band <= 3; ++band)
    {
        const std::string head = "Equalizer Band " + std::to_string(band);
        // A band with its gain off 0.5 and its switch on is in use and keeps its own Q. At a gain
        // of 0.5 the switch is not read, so it is not added to the preset either.
        if (ReadOrInsertPresetValue(preset, head + " Gain") != 0.5f &&
            ReadOrInsertPresetValue(preset, head + " Active") != 0.0f)
            continue;
        if (ReadOrInsertPresetValue(preset, head + " Q") != kKeldraDefaultQ)
        {
            ReportGuidelineAdvice(advice, preset, "Bad " + head + " Q default value -> set to 0.1f");
            SetPresetValue(preset, head + " Q", kKeldraDefaultQ);
            presetModified = true;
        }
    }
    if (presetModified)
        BRENVIK_LOG("common", kLogWarning, "[Keldra] ", preset.id.name, " (modified).");
}

void CheckHalvecMacrosAndFx(PresetCheckResultContainer& advice, const PresetData& preset)
{
    if (preset.id.instrumentId != GuidelineIds::kHalvec)
        return;
    // Gives target keys such as "_Slot1_Macro2_Mapped3", or "Macro2_Mapped3" in a full multi. The
    // name key below takes no slot prefix in either case.
    const std::string prefix = IsFullMultiPreset(preset) ? "" : "_Slot1_";
    for (int32_t macro = 1; macro <= kHalvecMacros; ++macro)
    {
        bool mapped = false;
        for (int32_t target = 1; target <= kHalvecMacroTargets && !mapped; ++target)
            mapped = IsMacroTargetMapped(preset, prefix + "Macro" + std::to_string(macro) + "_Mapped" +
                                                     std::to_string(target));
        const std::string label = GetPresetTextValue(preset, "__Macro" + std::to_string(macro) + "_Name");
        if (!label.empty() && !mapped)
            ReportGuidelineAdvice(advice, preset,
                                  "Macro " + std::to_string(macro) +
                                      " has a defined name but no assigned paramaters");
    }
    for (const char* name : {"FX1_OnOff", "FX2_OnOff", "MasterDelay_OnOff", "MasterReverb_OnOff"})
        AdviseSwitchOff(preset, advice, name);
}

void CheckMorvRules(PresetCheckResultContainer& error, PresetCheckResultContainer& advice, PresetData& preset)
{
    if (preset.id.instrumentId != GuidelineIds::kMorv || IsDefaultPreset(preset))
        return;
    // This instrument's matrix has a fixed route per destination and source,
    // its amount centred when unused; values a preset lacks are the
    // instrument's defaults, so a repaired copy never gains a wrong one.
    const auto value = [&preset](const std::string& name, float fallback)
    {
        const float* found = FindPresetValue(preset, name);
        return found != nullptr ? *found : fallback;
    };
    bool modWheelRouted = false;
    for (int32_t destination = 1; destination <= kMorvModDestinations && !modWheelRouted; ++destination)
    {
        const std::string route =
            "Modulations_Dst" + std::to_string(destination) + "_Src" + std::to_string(kMorvModWheelSource);
        // An absent amount falls back to 0.5 and means no route, while an absent Activated counts
        // as on, so an amount of 0.75 alone is enough.
        modWheelRouted = value(route + "_Amount", 0.5f) != 0.5f && value(route + "_Activated", 1.0f) != 0.0f;
    }
    if (!modWheelRouted)
        ReportGuidelineFailure(error, preset, ": Modwheel is not assigned");
    for (int32_t slot = 1; slot <= 2; ++slot)
    {
        const std::string fx = "FX" + std::to_string(slot);
        if (value(fx + "_ModuleType", 0.0f) == 0.0f)
            ReportGuidelineFailure(error, preset, ": No FX is selected on slot " + std::to_string(slot));
        // The switch reads "Off" at 0 and "On" (bypassed) at 1.
        if (value(fx + "_Bypass", 0.0f) > 0.5f)
            ReportGuidelineFailure(error, preset, ": FX " + std::to_string(slot) + " is bypassed");
    }
    // Stored values are fractions of the option range: UnisonNb 0.4 gives 3.2, so index 3 and 4
    // voices. A missing Polyphony falls back to 1, the top choice, which ends the rule at the next
    // test.
    const int32_t unison = SelectIndex(8.0f * value("UnisonNb", 0.0f), 8) + 1;
    const int32_t polyphonyIndex = SelectIndex(10.0f * value("Polyphony", 1.0f), 10);
    // The two largest voice counts leave room for any unison.
    if (polyphonyIndex > 7)
        return;
    const int32_t polyphony = polyphonyIndex + 1;
    if (polyphony < unison)
        ReportGuidelineAdvice(advice, preset,
                              "Uni = " + std::to_string(unison) + " and poly = " + std::to_string(polyphony) +
                                  ". You should consider changing the poly to " +
                                  std::to_string(polyphony * unison));
    // Equal counts pass the test above, so 4 and 4 needs its own line, given only while the unison
    // switch is off.
    if (polyphony == 4 && unison == 4 && value("UnisonOn", 0.0f) <= 0.5f)
        ReportGuidelineAdvice(advice, preset,
                              "Poly and unison are equal to 4. Maybe switch to 8/8 configuration");
}

} // namespace Brenvik::JuceBrenvikLib
