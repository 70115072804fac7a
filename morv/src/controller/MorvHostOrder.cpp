/*
 * Sorts parameter names into sections by pattern and turns the section into a number that orders a
 * host's list. The name is tried against a table of patterns from top to bottom, and the same
 * small matcher then tests it against the names the panels bind. Those panel names are collected
 * from the view files' XML, with template counters rewritten into the matcher's digit wildcard, so
 * they can be passed straight to the ranking. The automation test is a threshold on the resulting
 * rank, so it depends on the order of the sections.
 */
#include "morv/src/controller/MorvHostOrder.h"
#include "basictools/files/RegularFileStream.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <system_error>

namespace Brenvik::Morv
{
namespace
{

// Sections of the host's list, in their order.
enum Section : int64_t
{
    // The enumerators' values are the ranks themselves, from 0 here to 13 for the matrix. Moving
    // or inserting one shifts the host's order and the comparisons made against kMacros and
    // kFunctionPoints below.
    kMaster,
    kMacros,
    kOscillators,
    kFilter,
    kEnvelopes,
    kLfos,
    kEffectControls,
    kArpeggiator,
    kFunctionControls,
    kEffectSettings,
    // The amounts of the routes a player drives from the keys and the wheel.
    kPlayedRoutes,
    kFunctionPoints,
    kRest,
    kModulationMatrix,
};

struct Pattern
{
    std::string_view text;
    Section section;
};

// The first pattern a name matches places it; '#' stands for one or more
// digits, a final '*' for any rest.
constexpr Pattern kPatterns[] = {
    {"Func#_PointX#", kFunctionPoints},
    {"Func#_PointY#", kFunctionPoints},
    {"Func#_Tension#", kFunctionPoints},
    {"Func#_RandomX#", kFunctionPoints},
    {"Func#_RandomY#", kFunctionPoints},
    {"Func#_LastActivePointIndex", kFunctionPoints},
    {"Modulations_Dst#_Src5_Amount", kPlayedRoutes},
    {"Modulations_Dst#_Src8_Amount", kPlayedRoutes},
    {"Modulations_*", kModulationMatrix},
    // Stored for older sounds, read by nothing that plays.
    {"Func#_Destination", kRest},
    {"Func#_CntrlSrc", kRest},
    {"Func#_Amount", kRest},
    {"Master_Volume", kMaster},
    {"Synth_Master_Volume", kMaster},
    {"MasterTune", kMaster},
    {"Polyphony", kMaster},
    {"UnisonOn", kMaster},
    {"UnisonNb", kMaster},
    {"Portamento*", kMaster},
    {"PitchBendRange", kMaster},
    {"BendOsc2Only", kMaster},
    {"Legato*", kMaster},
    {"Aftertouch Type", kMaster},
    {"MPE_PitchRange", kMaster},
    {"MTS_Retuning_Mode", kMaster},
    {"Spread_*", kMaster},
    {"EnvRetrigMode", kMaster},
    {"Chord", kMaster},
    {"Condition", kMaster},
    {"PitchDispersionAmount", kMaster},
    {"PWDispersionAmount", kMaster},
    {"CutoffDispersionAmount", kMaster},
    {"ResoDispersionAmount", kMaster},
    {"EnvDispersionAmount", kMaster},
    {"ModDispersionAmount", kMaster},
    {"Macro#", kMacros},
    {"Osc_*", kOscillators},
    {"Osc#_*", kOscillators},
    {"Filter_*", kFilter},
    {"Env#_*", kEnvelopes},
    {"Env_*", kEnvelopes},
    {"Envelope#_*", kEnvelopes},
    {"LFO_*", kLfos},
    {"LFOSpread_*", kLfos},
    {"Vibrato_*", kLfos},
    {"Frequency_Depth", kLfos},
    {"Modulation_Depth", kLfos},
    {"VolumeMod", kLfos},
    {"Movement_*", kLfos},
    {"ModDispersionSeed", kLfos},
    // The effects panel's controls; the types' other settings come after
    // the first group.
    {"FX_*", kEffectControls},
    {"FX#_ModuleType", kEffectControls},
    {"FX#_Bypass", kEffectControls},
    {"FX#_Dry_Wet", kEffectControls},
    {"FX#_Dattorro_E_Size", kEffectControls},
    {"FX#_Dattorro_Decay", kEffectControls},
    {"FX#_Phaser_Freq", kEffectControls},
    {"FX#_Phaser_NPoles", kEffectControls},
    {"FX#_TS808_Drive", kEffectControls},
    {"FX#_BitCrusher_Frequency", kEffectControls},
    {"FX#_BitCrusher_Jitter", kEffectControls},
    {"ArpSeq_*", kArpeggiator},
    {"SelectedFunc", kFunctionControls},
    {"Func#_*", kFunctionControls},
    {"FX#_*", kEffectSettings},
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Walks both strings once without backtracking: n is the next unread character of name.
// "Func#_PointX#" takes "Func12_PointX3", reading 12 and 3 as the two digit runs.
bool Matches(std::string_view pattern, std::string_view name)
{
    size_t n = 0;
    for (size_t p = 0; p < pattern.size(); ++p)
    {
        // Whatever is left of name is accepted, even nothing, so "Legato*" also matches plain
        // "Legato".
        if (pattern[p] == '*')
            return true;
        if (pattern[p] == '#')
        {
            if (n >= name.size() || !IsDigit(name[n]))
                return false;
            // The whole run of digits is consumed, so a pattern with a literal digit right after
            // '#' could not match.
            while (n < name.size() && IsDigit(name[n]))
                ++n;
            continue;
        }
        if (n >= name.size() || name[n] != pattern[p])
            return false;
        ++n;
    }
    // Leftover characters mean no match: "Macro#" takes "Macro12" but not "Macro1_X".
    return n == name.size();
}

} // namespace

int64_t HostOrderRankOf(std::string_view name)
{
    // Table order decides between overlapping patterns: "FX1_Bypass" fits both "FX#_Bypass" and
    // "FX#_*", and gets the effect controls only because that entry stands first.
    for (const Pattern& pattern : kPatterns)
    {
        if (Matches(pattern.text, name))
            return pattern.section;
    }
    // A name no pattern knows still gets a rank, ahead of the modulation matrix.
    return kRest;
}

bool IsOfferedForAutomation(std::string_view name, const std::vector<std::string>& panelNames)
{
    // Off-panel ranks start at 16 and function points stand at 11, so one comparison excludes
    // both.
    return HostOrderRankOf(name, panelNames) < kFunctionPoints;
}

int64_t HostOrderRankOf(std::string_view name, const std::vector<std::string>& panelNames)
{
    // One more than the highest section, so an off-panel parameter ranks after every on-panel one:
    // an oscillator parameter has 2 on a panel and 2 + 14 = 16 off it.
    constexpr int64_t kOffPanel = kModulationMatrix + 1;
    const int64_t section = HostOrderRankOf(name);
    // The master's settings (voices, unison, tune) and the played routes
    // are reached for on any panel or none.
    if (section <= kMacros || section == kPlayedRoutes)
        return section;
    const bool onPanel = std::any_of(panelNames.begin(), panelNames.end(),
                                     [&](const std::string& pattern) { return Matches(pattern, name); });
    return section + (onPanel ? 0 : kOffPanel);
}

std::vector<std::string> PanelNamesInViewFiles(const std::string& folder)
{
    // With the error code, a folder that can't be opened yields an empty list instead of an
    // exception; ranking with that list treats everything past the macros, except the played
    // routes, as off panel.
    std::vector<std::string> names;
    std::error_code error;
    const std::regex binding(R"re(\bparam="([^"]+)")re");
    // Turns a binding such as "Osc${i}_X" into "Osc#_X", the form Matches reads.
    const std::regex counter(R"re(\$\{[^}]*\})re");
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    {
        if (entry.path().extension() != ".xml")
            continue;
        RegularFileStream file(entry.path());
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), binding); it != std::sregex_iterator();
             ++it)
            names.push_back(std::regex_replace((*it)[1].str(), counter, "#"));
    }
    // Directory order is unspecified and several views may bind one name; sorting fixes the order
    // and brings duplicates together, which std::unique needs.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

} // namespace Brenvik::Morv
