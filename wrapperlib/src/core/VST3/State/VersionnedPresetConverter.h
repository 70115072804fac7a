#pragma once

#include <cstdint>
#include <string>

namespace Brenvik::JuceBrenvikLib
{
struct PresetData;
struct PresetDataId;
} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::WrapperLib
{

class ParameterDescriptors;

// What a converter is handed for one slot of a preset about to be applied.
// Nothing is owned.
struct PresetConversionContext
{
    // Passed through unchanged (the controller's slot descriptor tables).
    const void* source = nullptr;
    const ParameterDescriptors* descriptors = nullptr;
    // The slot's key prefix in a player preset; empty for slot 0.
    std::string key;
    // 0 the whole instrument, 1 and 2 the parts.
    uint32_t slot = 0;
    JuceBrenvikLib::PresetData* preset = nullptr;
    // The preset's id for slot 0, its child slot - 1 otherwise.
    JuceBrenvikLib::PresetDataId* partId = nullptr;
};

// The hook through which a product brings a preset (or one part of it) to
// what its current version expects before the values are applied. The
// default converts nothing.
class VersionnedPresetConverter
{
public:
    virtual ~VersionnedPresetConverter() = default;
    // 0 when nothing was converted.
    virtual uint32_t Convert(PresetConversionContext& /*context*/) { return 0; }

    // The process-wide converter that changes nothing.
    static VersionnedPresetConverter& GetDefault();
};

// Fills the context for the slot and calls the converter. The caller makes
// sure the preset has the child of the slot; an instrument without
// descriptor tables throws std::out_of_range.
uint32_t RunVersionedConverter(VersionnedPresetConverter& converter, JuceBrenvikLib::PresetData& preset,
                               uint32_t slot, const void* source, uint32_t instrumentId);

} // namespace Brenvik::WrapperLib
