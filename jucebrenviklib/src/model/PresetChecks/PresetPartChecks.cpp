/*
 * Checks the values stored in a preset: variation parameters, macro mappings and ranges, part
 * switches and hardware mapping marks. Parameters are found by names built from a slot prefix, a
 * macro number and a target number, so the spelling of those pieces has to match the stored names
 * exactly. The checks that take a context add their findings to its container, while the variation
 * and mapping functions only answer true or false. Outside the variation check, a parameter that
 * is absent gives no finding.
 */
#include "jucebrenviklib/src/model/PresetChecks/PresetPartChecks.h"

#include <array>
#include <cmath>
#include <cstring>

#include "jucebrenviklib/src/model/PresetChecks/GuidelineInstruments.h"
#include "jucebrenviklib/src/model/basics/InstrumentVariations.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr int32_t kCheckedMacroCount = 4;
constexpr int32_t kMacroTargetCount = 36;
// Lets rounding noise at the ends of the range pass: 1.000005 is accepted, 1.00002 is reported.
constexpr float kMacroRangeTolerance = 0.00001f;
constexpr std::array<const char*, 3> kSlotPrefixes = {"", "_Slot1_", "_Slot2_"};
constexpr std::array<const char*, 3> kHardwareMappingMarks = {
    "HardwareMappingChanged", "_Slot1_HardwareMappingChanged", "_Slot2_HardwareMappingChanged"};

// Any slot other than 1 or 2 gets the empty prefix of the main slot, so the array is never read
// out of bounds.
const char* SlotPrefix(int32_t slot)
{
    return slot >= 1 && slot <= 2 ? kSlotPrefixes[static_cast<size_t>(slot)] : kSlotPrefixes[0];
}

// MacroName(2, "_Mapped", 7) gives "Macro2_Mapped7". A slot prefix, if needed, is put in front by
// the caller.
std::string MacroName(int32_t macro, const char* what, int32_t target)
{
    return "Macro" + std::to_string(macro) + what + std::to_string(target);
}

} // namespace

// Reads the first four bytes of the stored text as a little-endian signed number, where -1 stands
// for no mapping. Zero therefore counts as mapped, and a missing or shorter text as not mapped.
bool IsMacroTargetMapped(const PresetData& preset, const std::string& name)
{
    const auto it = preset.paramTexts.find(name);
    if (it == preset.paramTexts.end() || it->second.size() < 4)
        return false;
    uint32_t bits = 0;
    // The cast to unsigned char prevents sign extension. Where char is signed, the bytes FF 00 00
    // 00 would otherwise fill all the upper bits and read as -1 instead of 255.
    for (size_t i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(static_cast<unsigned char>(it->second[i])) << (8 * i);
    return static_cast<int32_t>(bits) != -1;
}

bool IsFullMultiPreset(const PresetData& preset)
{
    const PresetDataId& id = preset.id;
    return id.mode == 1 &&
           (id.instrumentId == GuidelineIds::kHalvec || id.instrumentId == GuidelineIds::kHalvecLegacy) &&
           id.instrumentPart1 != 0 && id.instrumentPart2 != 0;
}

// Compares the variation chosen by the stored parameter with the index recorded in the preset's
// id. 1 and 2 select a part, any other value the preset's own instrument. Without a variation
// table, an instrument or a row for it there is nothing to compare, and the answer is true.
bool CheckPresetVariation(const PresetData& preset, int32_t which)
{
    if (InstrumentVariations().empty())
        return true;
    const PresetDataId& id = preset.id;
    const int32_t instrument = which == 1   ? id.instrumentPart1
                               : which == 2 ? id.instrumentPart2
                                            : id.instrumentId;
    const VariationInfo* row = instrument == 0 ? nullptr : FindInstrumentVariations(instrument);
    if (row == nullptr)
        return true;
    const bool fullMulti = IsFullMultiPreset(preset);
    const float* value = FindPresetValue(
        preset, std::string(SlotPrefix(which == 1 || which == 2 ? which : 0)) + row->parameterName);
    // A missing parameter counts as a mismatch, except for kOrmund outside a full multi preset.
    if (value == nullptr)
        return instrument == GuidelineIds::kOrmund && !fullMulti;

    const int32_t count = static_cast<int32_t>(row->variationNames.size());
    // The stored value is a fraction of the list: with 4 variations, 0.5 is passed on as 2.0.
    const int32_t index = SelectIndex(static_cast<float>(count) * *value, count);
    if (which != 1 && which != 2)
        return index == id.variationIndex && IsVariationIndexInRange(instrument, index);
    const int32_t recorded = which == 1 ? id.variationIndexPart1 : id.variationIndexPart2;
    if (index != recorded || !IsVariationIndexInRange(instrument, index))
        return false;
    if (!fullMulti)
        return true;
    // A full multi preset must carry both parts; one that lacks them cannot match.
    const size_t child = static_cast<size_t>(which - 1);
    // Part 1 is children[0] and part 2 is children[1]. The size test comes first so that a preset
    // with too few children gives false instead of an invalid read.
    return child < preset.children.size() && preset.children[child].variationIndex == index;
}

// An instrument without a row accepts any index, even -1. With three variation names, 0 to 2 are
// in range.
bool IsVariationIndexInRange(int32_t instrumentId, int32_t index)
{
    const VariationInfo* row = FindInstrumentVariations(instrumentId);
    if (row == nullptr)
        return true;
    if (index == -1)
        return false;
    return index >= 0 && static_cast<size_t>(index) < row->variationNames.size();
}

void CheckMacroRanges(const PresetCheckContext& context, int32_t slot)
{
    const std::string prefix = SlotPrefix(slot);
    for (int32_t macro = 1; macro <= kCheckedMacroCount; ++macro)
    {
        for (int32_t target = 1; target <= kMacroTargetCount; ++target)
        {
            // Asks only whether the mapping entry exists, not whether it holds a target as
            // IsMacroTargetMapped does, so the range of an entry holding -1 is checked too.
            if (context.preset.paramTexts.count(prefix + MacroName(macro, "_Mapped", target)) == 0)
                continue;
            CheckMacroRangeValue(context, prefix + MacroName(macro, "_MinValue", target));
            CheckMacroRangeValue(context, prefix + MacroName(macro, "_MaxValue", target));
        }
    }
}

void CheckMacroRangeValue(const PresetCheckContext& context, const std::string& name)
{
    const float* value = FindPresetValue(context.preset, name);
    if (value == nullptr)
        return;
    const float x = *value;
    // Not-a-number fails both comparisons here, so it can't slip through as being near a bound.
    const bool nearBound = std::fabs(x) < kMacroRangeTolerance || std::fabs(x - 1.0f) < kMacroRangeTolerance;
    // A value that is not a number is outside every range.
    const bool outside = !(x >= 0.0f && x <= 1.0f);
    if (!nearBound && outside)
        FindOrInsertPresetCheckEntry(context.container, PresetCheckCode::kMacroRange,
                                     name + " " + FormatCheckValue(x) + " in " + context.key, context.preset);
}

void CheckPartIsOn(const PresetCheckContext& context, int32_t part)
{
    const float* value = FindPresetValue(context.preset, "Part" + std::to_string(part) + "_OnOff");
    // Exactly 0.5 still counts as off.
    if (value != nullptr && *value <= 0.5f)
        FindOrInsertPresetCheckEntry(context.container, PresetCheckCode::kPartOff,
                                     "Part " + std::to_string(part) + " should be ON in " + context.key,
                                     context.preset);
}

void CheckPlayerMainMacroTargets(const PresetCheckContext& context)
{
    const PresetDataId& id = context.preset.id;
    if (id.instrumentId != GuidelineIds::kHalvec)
        return;
    // The instrument is already known to be kHalvec, so this skips just the full multi presets.
    // For the rest, a mapping under a name without slot prefix is reported, once per target.
    if (id.mode == 1 && id.instrumentPart1 != 0 && id.instrumentPart2 != 0)
        return;
    for (int32_t macro = 1; macro <= kCheckedMacroCount; ++macro)
    {
        for (int32_t target = 1; target <= kMacroTargetCount; ++target)
        {
            const std::string name = MacroName(macro, "_Mapped", target);
            if (IsMacroTargetMapped(context.preset, name))
                FindOrInsertPresetCheckEntry(context.container, PresetCheckCode::kMacroOnMainSlot,
                                             name + " mapped in " + context.key, context.preset);
        }
    }
}

void CheckHardwareMappings(const PresetCheckContext& context)
{
    for (const char* mark : kHardwareMappingMarks)
    {
        const float* value = FindPresetValue(context.preset, mark);
        // Only exactly 1 counts as changed. The message doesn't say which of the three marks was
        // set.
        if (value != nullptr && *value == 1.0f)
            FindOrInsertPresetCheckEntry(context.container, PresetCheckCode::kHardwareMapping,
                                         "QHN mappings changed in preset " + context.key, context.preset);
    }
}

} // namespace Brenvik::JuceBrenvikLib
