#pragma once

#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include <cstdint>
#include <string>
#include <vector>

namespace Brenvik::JuceBrenvikLib
{

// What the product's preset manager does for a slot: its mappings and
// macros, its parameter file, its stored preferences and its instrument's
// name; the base answers neutrally.
class ISlotHooks
{
public:
    virtual ~ISlotHooks() = default;

    virtual void UpdatePresetModeParameter(int32_t /*child*/) {}
    // The main slot's macros from the keyboard parts' hardware mappings: part 1 or
    // 2, a macro without destination from both; single: macroIndex only.
    virtual bool GenerateMacro(int32_t /*part*/, uint64_t /*macroIndex*/, bool /*single*/) { return true; }
    // The slot's mappings and macros (single: macroIndex only) reloaded.
    virtual bool LoadSlotMappings(uint32_t /*slot*/, uint64_t /*macroIndex*/, bool /*single*/)
    {
        return true;
    }
    // Macro ranges a loaded preset left outside 0..1 mapped afresh; true
    // when any was.
    virtual bool RemapSlotParameters() { return false; }
    virtual bool ApplyPresetData(const PresetData& /*preset*/) { return true; }
    // The running instrument's sound as a preset of its own.
    virtual PresetData GetInstrumentPresetData() { return {}; }
    virtual bool LoadSlotParameterFile(int32_t /*slot*/) { return false; }
    // Whether the instrument's parameter descriptions are loaded (read now
    // when they were not); false for id 0. Message thread.
    virtual bool LoadInstrumentParameterFile(int32_t /*instrumentId*/) { return false; }
    virtual bool GetSlotPreferenceValue(const std::string& /*name*/, float& /*value*/, int32_t /*slot*/)
    {
        return false;
    }
    virtual void SetSlotPreferenceValue(const std::string& /*name*/, bool /*flag*/, int32_t /*slot*/,
                                        float /*value*/)
    {
    }
    virtual bool GetSlotPreferenceText(const std::string& /*name*/, std::string& /*text*/, int32_t /*slot*/)
    {
        return false;
    }
    virtual void SetSlotPreferenceText(const std::string& /*name*/, const std::string& /*value*/,
                                       bool /*flag*/, int32_t /*slot*/)
    {
    }
    virtual void SetSlotPreferenceBytes(const std::string& /*name*/, const std::vector<char>& /*value*/,
                                        bool /*flag*/, int32_t /*slot*/)
    {
    }
    // The versioned name of the instrument of a processor slot.
    virtual std::string GetSlotInstrumentName(int32_t /*slot*/) const { return {}; }
    // The name of the parameter that a macro or hardware mapping designates
    // by its id, with its slot's prefix when withPrefix; empty for none.
    // Message thread.
    virtual std::string GetMappedParameterName(int32_t /*id*/, bool /*withPrefix*/) { return {}; }
};

} // namespace Brenvik::JuceBrenvikLib
