#pragma once

#include <cstdint>
#include <string>

#include "jucebrenviklib/src/model/PresetChecks/PresetCheckResults.h"

// Checks of a preset's stored metadata against its own values: the
// instrument variation, macro ranges and targets, the parts of a player
// preset and the marks of changed hardware assignments. None changes the
// preset; every read is a find.
namespace Brenvik::JuceBrenvikLib
{

// What a check reports into: the preset, the container and the preset key.
struct PresetCheckContext
{
    const PresetData& preset;
    PresetCheckResultContainer& container;
    const std::string& key;
};

// Whether the macro target text of name holds a parameter index: four bytes,
// little-endian, -1 for none; a shorter text holds none.
bool IsMacroTargetMapped(const PresetData& preset, const std::string& name);

// A player preset holding both its parts as children 0 and 1.
bool IsFullMultiPreset(const PresetData& preset);

// Whether the variation recorded for the instrument (which 0), part 1 or
// part 2 matches the variation parameter.
bool CheckPresetVariation(const PresetData& preset, int32_t which);
bool IsVariationIndexInRange(int32_t instrumentId, int32_t index);

// Macro ranges outside 0..1 of the preset (slot 0) or a player slot (code 12).
void CheckMacroRanges(const PresetCheckContext& context, int32_t slot);
void CheckMacroRangeValue(const PresetCheckContext& context, const std::string& name);
// A player part switched off (code 14).
void CheckPartIsOn(const PresetCheckContext& context, int32_t part);
// Targets left on the main macros of a player preset that is no full multi
// preset (code 13).
void CheckPlayerMainMacroTargets(const PresetCheckContext& context);
// Hardware control assignments the user changed (code 16).
void CheckHardwareMappings(const PresetCheckContext& context);

} // namespace Brenvik::JuceBrenvikLib
