#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"

// The parts of a multi preset: which instrument and version sits in a slot,
// and the part fields of the id that the preset database indexes.
namespace Brenvik::JuceBrenvikLib
{
namespace
{

bool HasSlot(const PresetData& preset, uint32_t slot)
{
    if (slot <= preset.children.size())
        return true;
    BRENVIK_LOG("preset", kLogInfo, "Cannot get instrument on slot ", slot, " - only ",
                preset.children.size(), " slots availables");
    return false;
}

int32_t SlotVariationIndex(const PresetData& preset, uint32_t slot)
{
    return HasSlot(preset, slot) ? std::max(0, preset.children[slot - 1].variationIndex) : -1;
}

} // namespace

int32_t PresetData::GetSlotInstrumentId(const PresetData& preset, uint32_t slot)
{
    if (slot == 0)
        return preset.id.instrumentId;
    return HasSlot(preset, slot) ? preset.children[slot - 1].instrumentId : 0;
}

std::vector<int32_t> PresetData::GetInstrumentIds(const PresetData& preset)
{
    std::vector<int32_t> ids{preset.id.instrumentId};
    for (const PresetDataId& child : preset.children)
        ids.push_back(child.instrumentId);
    return ids;
}

std::string PresetData::GetSlotInstrumentVersion(const PresetData& preset, uint32_t slot)
{
    if (slot == 0)
        return preset.id.instrumentVersion;
    return HasSlot(preset, slot) ? preset.children[slot - 1].instrumentVersion : std::string();
}

Version PresetData::GetSlotInstrumentVersionNumber(const PresetData& preset, uint32_t slot)
{
    std::string version = GetSlotInstrumentVersion(preset, slot);
    if (version.empty())
        return {};
    // A build number after the third number takes no part.
    while (std::count(version.begin(), version.end(), '.') > 2)
        version.erase(version.rfind('.'));
    return ParseVersion(version);
}

void FillPartInstruments(PresetData& preset)
{
    if (!IsMultiSlotInstrument(preset.id.instrumentId))
        return;
    PresetDataId& id = preset.id;
    id.instrumentPart1 = HasSlot(preset, 1) ? preset.children[0].instrumentId : 0;
    id.instrumentPart2 = HasSlot(preset, 2) ? preset.children[1].instrumentId : 0;
    id.variationIndexPart1 = SlotVariationIndex(preset, 1);
    id.variationIndexPart2 = SlotVariationIndex(preset, 2);
    id.instrumentVersionPart1 = PresetData::GetSlotInstrumentVersion(preset, 1);
    id.instrumentVersionPart2 = PresetData::GetSlotInstrumentVersion(preset, 2);
}

bool PresetData::ReplaceHalvecSlotWithPluginSingle(PresetData& target, const PresetData& source,
                                                   uint32_t slot)
{
    const auto refuse = [&target](const char* message)
    {
        BRENVIK_LOG("preset", kLogError, "[ReplaceHalvecSlotWithPluginSingle] ", message,
                    PresetDataId::ToString(target.id));
        return false;
    };
    if (slot == 0)
    {
        BRENVIK_LOG("preset", kLogInfo, "Cannot load a preset on slot 0 ", PresetDataId::ToString(target.id));
        return false;
    }
    if (slot > 2)
        return refuse("Cannot convert on slot bigger than 2 (halvec slots nb)");
    if (target.id.instrumentId != kPresetPlayerInstrument)
        return refuse("Cannot replace a slot in a preset that is not an halvec preset.");
    if (source.id.instrumentId == kPresetPlayerInstrument)
        return refuse("Must replace an halvec slot with a single instrument preset data source.");
    if (target.id.mode != 1)
        return refuse("Halvec presets must have eMode_Multi.");

    if (target.children.size() < 2)
        target.children.resize(2);
    if (target.childrenParts.size() < 2)
        target.childrenParts.resize(2);
    target.children[slot - 1] = source.id;
    target.childrenParts[slot - 1] = source.children;
    PresetDataId& id = target.id;
    SetPartFields(id, slot, &source.id);
    BRENVIK_LOG("preset", kLogError, "[ReplaceHalvecSlotWithPluginSingle] VERSION_STRING not defined !");
    id.instrumentVersion = std::to_string(GetInstrumentTable()[kPresetPlayerInstrument].version);

    const std::string prefix = GetPresetChildKeyAndName(slot, kPresetPlayerInstrument).first;
    std::vector<std::string> values;
    for (const auto& entry : target.paramValues)
    {
        if (entry.first.compare(0, prefix.size(), prefix) == 0)
            values.push_back(entry.first);
    }
    std::vector<std::string> texts;
    for (const auto& entry : target.paramTexts)
    {
        if (entry.first.compare(0, prefix.size(), prefix) == 0)
            texts.push_back(entry.first);
    }
    RemoveParameters(target, values, texts);
    for (const auto& [name, value] : source.paramValues)
        target.paramValues[prefix + name] = value;
    for (const auto& [name, text] : source.paramTexts)
        target.paramTexts[prefix + name] = text;
    return true;
}

std::pair<int32_t, int32_t> GetDefaultFxSelectors(int32_t instrumentId)
{
    switch (instrumentId)
    {
    case 0:
        return {0, 0};
    case 9:
    case 12:
    case 23:
    case 88:
        return {6, 4};
    case 11:
    case 14:
    case 18:
    case 38:
    case 57:
    case 87:
    case 98:
    case 103:
        return {4, 7};
    case 13:
    case 27:
    case 36:
        return {5, 4};
    case 17:
    case 59:
        return {5, 6};
    default:
        return {5, 7};
    }
}

bool PresetData::SetFxSelectorsFromChild(PresetData& preset)
{
    if (preset.children.empty() || preset.id.instrumentId != kPresetPlayerInstrument)
        return false;
    // The selectors step through twelve effects.
    constexpr float kSelectorStep = 0.083333336f;
    const auto [first, second] = GetDefaultFxSelectors(preset.children[0].instrumentId);
    preset.paramValues["FX1_SELECTOR"] = static_cast<float>(first) * kSelectorStep;
    preset.paramValues["FX2_SELECTOR"] = static_cast<float>(second) * kSelectorStep;
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
