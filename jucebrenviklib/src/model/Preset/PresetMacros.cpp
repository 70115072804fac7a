/*
 * Erases macro entries from a preset's two maps or gives the macros their default names. Both
 * operations build entry names from a child prefix, a macro number and a slot number, so the
 * spelling here has to match the names under which the entries were stored. Removal first collects
 * the names of values and texts and then hands both lists to RemoveParameters, whose result it
 * returns.
 */
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"

// The four macros live in a preset as ordinary entries of its maps: values
// and names, and per macro 36 mapping slots with a range and a 32-point
// envelope each.
namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr uint32_t kMacroCount = 4;
constexpr uint32_t kMappingSlots = 36;
constexpr uint32_t kEnvelopePoints = 32;
// These entries are numbered from 0, unlike macros, slots and envelope points, which start at 1.
constexpr uint32_t kSharedMappings = 20;
constexpr std::array<const char*, kMacroCount> kDefaultMacroNames = {"Brightness", "Timbre", "Time",
                                                                     "Movement"};

// A mapping slot maps a target when its entry holds a number other than -1;
// an entry too short to hold one maps nothing.
bool MapsTarget(const std::map<std::string, std::string>& texts, const std::string& name)
{
    const auto it = texts.find(name);
    if (it == texts.end() || it->second.size() < sizeof(int32_t))
        return false;
    int32_t target = 0;
    // Copied bytewise because a string's data need not be aligned for an int32_t.
    std::memcpy(&target, it->second.data(), sizeof target);
    return target != -1;
}

} // namespace

bool PresetData::RemoveMacrosParameters(PresetData& preset, uint32_t child, bool onlyUnmapped,
                                        uint32_t macroIndex, bool singleMacro)
{
    const std::string prefix =
        child != 0 ? GetPresetChildKeyAndName(child, preset.id.instrumentId).first : "";
    if (singleMacro && macroIndex >= kMacroCount)
    {
        BRENVIK_LOG("preset", kLogError, "Cannot remove macro at index ", macroIndex);
        return false;
    }
    // The index counts from 0 and the names from 1: index 1 gives first = last = 2, that is
    // Macro2. Without singleMacro the index is ignored.
    const uint32_t first = singleMacro ? macroIndex + 1 : 1;
    const uint32_t last = singleMacro ? macroIndex + 1 : kMacroCount;
    std::vector<std::string> values;
    std::vector<std::string> texts;
    for (uint32_t n = first; n <= last; ++n)
    {
        const std::string macro = prefix + "Macro" + std::to_string(n);
        if (!onlyUnmapped)
        {
            values.push_back(prefix + "__Macro" + std::to_string(n));
            texts.push_back(prefix + "__Macro" + std::to_string(n) + "_Name");
        }
        // One slot contributes one text and 70 values: five fields, the point index and 32 points
        // with X and Y.
        for (uint32_t k = 1; k <= kMappingSlots; ++k)
        {
            const std::string slot = std::to_string(k);
            const std::string mapped = macro + "_Mapped" + slot;
            // A mapped slot is kept whole, with its range and envelope. A slot without a mapping
            // entry counts as unmapped, so values left over from it go too.
            if (onlyUnmapped && MapsTarget(preset.paramTexts, mapped))
                continue;
            texts.push_back(mapped);
            for (const char* field : {"_Amount", "_MinValue", "_MaxValue", "_BaseValue", "_TotalValue"})
                values.push_back(macro + field + slot);
            const std::string envelope = macro + "_Env" + slot;
            values.push_back(envelope + "_LastActivePointIndex");
            for (uint32_t j = 1; j <= kEnvelopePoints; ++j)
            {
                values.push_back(envelope + "_PointX" + std::to_string(j));
                values.push_back(envelope + "_PointY" + std::to_string(j));
            }
        }
    }
    // These mappings belong to no single macro, so they go only when all four macros are removed
    // entirely.
    if (!singleMacro && !onlyUnmapped)
    {
        for (uint32_t h = 0; h < kSharedMappings; ++h)
        {
            texts.push_back(prefix + "__HW_Mapped__" + std::to_string(h));
            texts.push_back(prefix + "__Mapped__" + std::to_string(h));
        }
    }
    return RemoveParameters(preset, values, texts);
}

bool PresetData::ResetMacroNames(PresetData& preset, uint32_t macroIndex, bool singleMacro)
{
    const PresetDataId& id = preset.id;
    // The macros a player preset shows are those of its only filled part.
    uint32_t child = 0;
    // In mode 1, instruments 60 and 1 with both parts filled keep child 0, the preset's own
    // macros. Otherwise the first filled part wins: parts 0 and 13 give child 2. If both part ids
    // are 0, the children's own ids decide, and with none set child 0 remains.
    if (IsMultiSlotInstrument(id.instrumentId) &&
        !(id.mode == 1 && (id.instrumentId == 60 || id.instrumentId == 1) && id.instrumentPart1 != 0 &&
          id.instrumentPart2 != 0))
    {
        if (id.instrumentPart1 != 0)
            child = 1;
        else if (id.instrumentPart2 != 0)
            child = 2;
        else if (preset.children.size() < 2)
            child = 0;
        else if (preset.children[0].instrumentId != 0)
            child = 1;
        else if (preset.children[1].instrumentId != 0)
            child = 2;
    }
    const std::string prefix = GetPresetChildKeyAndName(child, id.instrumentId).first;
    for (uint32_t n = 1; n <= kMacroCount; ++n)
    {
        // An index of 4 or more matches no macro: nothing is written and the result is still true.
        if (!singleMacro || macroIndex == n - 1)
            preset.paramTexts[prefix + "__Macro" + std::to_string(n) + "_Name"] = kDefaultMacroNames[n - 1];
    }
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
