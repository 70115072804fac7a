#include <array>
#include <string_view>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/PresetChecks/GuidelineInstruments.h"
#include "jucebrenviklib/src/model/PresetChecks/InstrumentGuidelineRules.h"

// The parameter families are told apart by plain prefix, infix and suffix
// tests with the meaning of their patterns ("^Highlight_.*" and so on):
// the library's regular expressions recurse per character and overflow the
// stack on a long name.
namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr int32_t kFewestHighlights = 2;
constexpr int32_t kMostHighlights = 8;
constexpr int32_t kMacros = 4;

struct SourceTier
{
    const char* below; // first version of the next tier; null for the last
    int32_t sources;
    int32_t modWheel;
    int32_t firstMacro;
};

constexpr std::array<SourceTier, 4> kSourceTiers = {{
    {"1.2", 26, 18, 12},
    {"2.81.1", 27, 18, 12},
    {"3.1.2", 29, 20, 14},
    {nullptr, 31, 22, 16},
}};

// "." of the patterns matches anything but a line end.
bool HasPatternLineEnd(std::string_view text)
{
    return text.find_first_of("\n\r") != std::string_view::npos;
}

bool HasHead(std::string_view text, std::string_view head)
{
    return text.substr(0, head.size()) == head;
}

// "^<head>.*" matched whole.
bool MatchesHead(std::string_view name, std::string_view head)
{
    return HasHead(name, head) && !HasPatternLineEnd(name.substr(head.size()));
}

// "^<head>.*?<tail>" matched whole.
bool MatchesHeadTail(std::string_view name, std::string_view head, std::string_view tail)
{
    return name.size() >= head.size() + tail.size() && HasHead(name, head) &&
           name.substr(name.size() - tail.size()) == tail && !HasPatternLineEnd(name);
}

// "^<head>.*?<infix>.*" matched whole.
bool MatchesHeadInfix(std::string_view name, std::string_view head, std::string_view infix)
{
    return HasHead(name, head) && name.find(infix, head.size()) != std::string_view::npos &&
           !HasPatternLineEnd(name);
}

// The macro number of the first "_Macro <n>_Amount" after "Modulations_"
// with no line end before it (a search of "^Modulations_.*?_Macro ([1-4])_Amount.*"); 0 for none.
int32_t MacroAmountNumber(std::string_view name)
{
    constexpr std::string_view head = "Modulations_";
    constexpr std::string_view before = "_Macro ";
    constexpr std::string_view after = "_Amount";
    if (!HasHead(name, head))
        return 0;
    for (size_t at = name.find(before, head.size()); at != std::string_view::npos;
         at = name.find(before, at + 1))
    {
        if (HasPatternLineEnd(name.substr(head.size(), at - head.size())))
            return 0;
        const size_t digit = at + before.size();
        if (digit < name.size() && name[digit] >= '1' && name[digit] <= '4' &&
            name.substr(digit + 1, after.size()) == after)
            return name[digit] - '0';
    }
    return 0;
}

bool IsModulationSource(std::string_view name)
{
    return MatchesHeadTail(name, "Modulations_", "_SideChain") ||
           MatchesHeadTail(name, "Combinate", "_Source") || MatchesHeadTail(name, "Combinate", "_Mod") ||
           name == "VCA_Source";
}

// Versions compare as plain text, as the instrument stores them.
const SourceTier& TierOf(const std::string& version)
{
    for (const SourceTier& tier : kSourceTiers)
    {
        if (tier.below == nullptr || version < tier.below)
            return tier;
    }
    return kSourceTiers.back();
}

} // namespace

void CheckOlvaneRules(PresetCheckResultContainer& error, PresetCheckResultContainer& advice,
                      const PresetData& preset)
{
    if (preset.id.instrumentId != GuidelineIds::kOlvane || IsDefaultPreset(preset))
        return;
    int32_t highlighted = 0;
    int32_t modWheel = 0;
    std::array<int32_t, kMacros> macros{};
    bool fx1 = false;
    bool fx2 = false;
    bool versionMissing = false;

    for (const auto& [name, text] : preset.paramTexts)
    {
        if (MatchesHead(name, "Highlight_"))
            ++highlighted;
    }
    const std::string& version = preset.id.instrumentVersion;
    for (const auto& [name, value] : preset.paramValues)
    {
        if (MatchesHeadInfix(name, "Modulations_", "_MW_Amount"))
            ++modWheel;
        if (IsModulationSource(name))
        {
            if (version.empty())
            {
                versionMissing = true;
            }
            else
            {
                const SourceTier& tier = TierOf(version);
                const int32_t source = SelectIndex(static_cast<float>(tier.sources) * value, tier.sources);
                if (source == tier.modWheel)
                    ++modWheel;
                if (source >= tier.firstMacro && source < tier.firstMacro + kMacros)
                    ++macros[static_cast<size_t>(source - tier.firstMacro)];
            }
        }
        if (const int32_t macro = MacroAmountNumber(name); macro != 0)
            ++macros[static_cast<size_t>(macro - 1)];
        if (name == "FX1_ModuleType" && value > 0.0f)
            fx1 = true;
        if (name == "FX2_ModuleType" && value > 0.0f)
            fx2 = true;
    }

    if (versionMissing)
    {
        BRENVIK_LOG("Preset Guideline", kLogError, "No Olvane version in the preset");
        ReportGuidelineFailure(error, preset, "ERROR : No Olvane version in the preset");
    }
    if (highlighted < kFewestHighlights || highlighted > kMostHighlights)
        ReportGuidelineAdvice(advice, preset,
                              ": Invalid number (2-8) of highlighted parameters. Current: " +
                                  std::to_string(highlighted));
    if (modWheel == 0)
        ReportGuidelineAdvice(advice, preset, ": Modwheel is not assigned");
    for (int32_t macro = 1; macro <= kMacros; ++macro)
    {
        if (macros[static_cast<size_t>(macro - 1)] == 0)
            ReportGuidelineAdvice(advice, preset, ": Macro" + std::to_string(macro) + " is not assigned");
    }
    if (!fx1 || !fx2)
        ReportGuidelineAdvice(advice, preset, ": Invalid FX configuration");
}

void RunInstrumentGuidelineRules(PresetCheckResultContainer& error, PresetCheckResultContainer& advice,
                                 PresetData& preset, bool& presetModified)
{
    CheckGorselFxSlots(error, advice, preset, presetModified);
    CheckSectionVolumes(advice, preset, presetModified);
    CheckPardoRules(advice, preset, presetModified);
    CheckModWheelRule(advice, preset);
    CheckTrelmRules(error, advice, preset, presetModified);
    CheckSarvelRules(advice, preset, presetModified);
    CheckVaskoRules(advice, preset, presetModified);
    CheckAdsrAmountRule(advice, preset);
    CheckQuilletRules(error, advice, preset, presetModified);
    CheckOrmundVoices(advice, preset);
    CheckDefaultMacroNames(advice, preset);
    CheckKeldraEqualizer(advice, preset, presetModified);
    CheckHalvecMacrosAndFx(advice, preset);
    CheckOlvaneRules(error, advice, preset);
    CheckMorvRules(error, advice, preset);
}

} // namespace Brenvik::JuceBrenvikLib
