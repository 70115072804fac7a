#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Brenvik::JuceBrenvikLib
{

struct PresetData;

// The bridge between preset records and the live parameters that a preset
// manager owns. Parameter identifiers are the instrument's (processor slot =
// identifier / 1000000). The neutral answers are those of a wrapper over an
// instrument without such state.
class IPresetParamWrapper
{
public:
    virtual ~IPresetParamWrapper() = default;

    // Before the live values are read into a preset, or a preset is applied.
    virtual void PrepareForPresetCapture() {}
    virtual void PrepareForPresetApply() {}
    // Before the settings of one part are moved to another part: the writes
    // are edits of the preset, which the host hears of.
    virtual void BeginSlotTransfer() {}
    virtual void PrepareSlot(uint32_t /*slot*/, int32_t /*options*/) {}
    // The state of a child that is not a parameter, written or applied.
    virtual void CaptureChildState(PresetData& /*preset*/, uint32_t /*child*/, int32_t /*mode*/) {}
    virtual void ApplyChildState(const PresetData& /*preset*/, uint32_t /*child*/, int32_t /*source*/) {}
    // The preset's value of the parameter to the live parameter.
    virtual void ApplyParameter(const PresetData& /*preset*/, uint32_t /*parameterId*/, int32_t /*source*/) {}
    // What belongs to a parameter besides its value, once all values are in.
    virtual void ApplyParameterExtras(const PresetData& /*preset*/, uint32_t /*parameterId*/,
                                      int32_t /*source*/)
    {
    }
    // The live value into the preset, under the parameter's name (with its
    // slot's key prefix for slot parameters).
    virtual void CaptureParameter(PresetData& /*preset*/, uint32_t /*parameterId*/, int32_t /*mode*/) {}
    virtual std::string GetParameterDisplayText(uint32_t /*parameterId*/, int32_t /*options*/) const
    {
        return {};
    }
    virtual std::string GetParameterName(uint32_t /*parameterId*/, int32_t /*options*/) const { return {}; }
    // The part (child) of the instrument the parameter belongs to.
    virtual int32_t GetParameterPart(uint32_t /*parameterId*/) const { return 0; }
    virtual std::vector<uint32_t> GetParameterIds(uint32_t /*child*/, int32_t /*mode*/) const { return {}; }
    // The installed version of an instrument; empty when it is not known.
    virtual std::string GetInstrumentVersion(int32_t instrumentId) const = 0;

    // Applies a preset to the parameters of a slot, then finishes each of
    // them; a single preset of a multi-slot player goes to slot 0. True.
    virtual bool ApplyPresetToSlot(PresetData& preset, uint32_t slot, int32_t source);

    // A requested preset load: the load mode is chosen first, then the
    // preset is applied to the slot. The plain wrapper has one mode.
    virtual void PrepareMainLoad() {}
    virtual void PrepareAlternateLoad() {}
    virtual bool ApplyPreset(PresetData& preset, uint32_t slot, bool /*asynchronous*/)
    {
        return ApplyPresetToSlot(preset, slot, 0);
    }
};

// The slot's parameters of one part, in the wrapper's order.
std::vector<uint32_t> GetChildParameterIds(const IPresetParamWrapper& wrapper, int32_t part, uint32_t slot,
                                           int32_t source);

// Applies the preset's values of the listed parameters and the slot's child
// state, and stamps the running instruments' versions into the preset. A
// child of the preset that names no preset (no name or bank) is not applied.
void ApplyPresetToParameters(IPresetParamWrapper& wrapper, const std::vector<uint32_t>& parameterIds,
                             PresetData& preset, uint32_t slot, int32_t source);

// The running instruments' versions into the preset's id, its children's
// and their parts'.
void SetPresetInstrumentVersion(const IPresetParamWrapper& wrapper, PresetData& preset);
// The same with the versions versionOf gives (a table taken from a wrapper,
// for a thread that may not ask it).
void SetPresetInstrumentVersion(const std::function<std::string(int32_t)>& versionOf, PresetData& preset);

} // namespace Brenvik::JuceBrenvikLib
