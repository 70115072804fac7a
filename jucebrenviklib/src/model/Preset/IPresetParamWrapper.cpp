/*
 * Applies a preset to the live parameters of a slot and stamps it with the instrument versions the
 * wrapper reports. ApplyPresetToSlot chooses slot and ids, ApplyPresetToParameters sets values,
 * child state and versions, and the extras follow once the values are in. The caller's preset is
 * changed, as its version fields are rewritten.
 */
#include "jucebrenviklib/src/model/Preset/IPresetParamWrapper.h"

#include "jucebrenviklib/src/model/Preset/PresetData.h"

namespace Brenvik::JuceBrenvikLib
{

bool IPresetParamWrapper::ApplyPresetToSlot(PresetData& preset, uint32_t slot, int32_t source)
{
    // For a multi-slot instrument, mode 0 sends a request for slot 2 to slot 0; mode 1 keeps slot
    // 2.
    const uint32_t target = IsMultiSlotInstrument(preset.id.instrumentId) && preset.id.mode == 0 ? 0 : slot;
    const std::vector<uint32_t> ids = GetParameterIds(target, source);
    ApplyPresetToParameters(*this, ids, preset, target, source);
    // Runs even if the call above returned early for an empty child.
    for (const uint32_t id : ids)
        ApplyParameterExtras(preset, id, source);
    return true;
}

std::vector<uint32_t> GetChildParameterIds(const IPresetParamWrapper& wrapper, int32_t part, uint32_t slot,
                                           int32_t source)
{
    std::vector<uint32_t> ids;
    for (const uint32_t id : wrapper.GetParameterIds(slot, source))
    {
        if (wrapper.GetParameterPart(id) == part)
            ids.push_back(id);
    }
    return ids;
}

void ApplyPresetToParameters(IPresetParamWrapper& wrapper, const std::vector<uint32_t>& parameterIds,
                             PresetData& preset, uint32_t slot, int32_t source)
{
    // Slots count children from 1, so slot 2 reads children[1]. Slot 0 and slots past the list
    // skip this check and are applied.
    if (slot != 0 && slot <= preset.children.size())
    {
        const PresetDataId& child = preset.children[slot - 1];
        if (child.name.empty() || child.pack.empty())
            return;
    }
    for (const uint32_t id : parameterIds)
        wrapper.ApplyParameter(preset, id, source);
    wrapper.ApplyChildState(preset, slot, source);
    SetPresetInstrumentVersion(wrapper, preset);
}

void SetPresetInstrumentVersion(const IPresetParamWrapper& wrapper, PresetData& preset)
{
    SetPresetInstrumentVersion(
        [&wrapper](int32_t instrument) { return wrapper.GetInstrumentVersion(instrument); }, preset);
}

void SetPresetInstrumentVersion(const std::function<std::string(int32_t)>& versionOf, PresetData& preset)
{
    preset.id.instrumentVersion = versionOf(preset.id.instrumentId);
    // With fewer than two children, the part version fields without a child keep their old values.
    for (size_t k = 0; k < preset.children.size(); ++k)
    {
        PresetDataId& child = preset.children[k];
        child.instrumentVersion = versionOf(child.instrumentId);
        if (k == 0)
            preset.id.instrumentVersionPart1 = child.instrumentVersion;
        else if (k == 1)
            preset.id.instrumentVersionPart2 = child.instrumentVersion;
    }
    for (std::vector<PresetDataId>& parts : preset.childrenParts)
    {
        for (PresetDataId& part : parts)
            part.instrumentVersion = versionOf(part.instrumentId);
    }
}

} // namespace Brenvik::JuceBrenvikLib
