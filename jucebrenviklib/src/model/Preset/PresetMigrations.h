#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jucebrenviklib/src/model/Preset/PresetData.h"

// The update rules of single instruments: when an instrument changed the
// meaning, range or layout of its parameters, its old presets are brought up
// to date as they are read. Each rule is keyed by the instrument and by the
// version the preset was saved with, which reading never changes.
namespace Brenvik::JuceBrenvikLib
{

// What one update pass works on: the preset itself or one of its slots.
struct UpdatePass
{
    uint32_t childIndex = 0;
    int32_t instrumentId = 0;
    std::string version;
    std::string prefix; // before the names of the slot's parameters
};

// The value rescales (std::out_of_range when instrument 25's "Algorithm" is
// missing), the factory repairs, the re-encoding of old mapping entries and
// the macro target migrations.
void ApplyValueRescales(PresetData& preset, const UpdatePass& pass);
void ApplyFactoryRepairs(PresetData& preset, const UpdatePass& pass);
void ReencodeMappingEntries(PresetData& preset);
void ApplyMacroTargetMigrations(PresetData& preset, const UpdatePass& pass);

// Targets of macro (prefix + "Macro1" to "Macro4") found in oldIndexes move
// to base + their distance from the list's first index; others stay.
void RemapMacroTargets(PresetData& preset, const std::string& prefix, const std::string& macro,
                       const std::vector<uint32_t>& oldIndexes, int32_t base);
// Each target at or above a threshold moves up by its delta, thresholds in
// turn. Lists of unequal length change nothing.
void ShiftMacroTargets(PresetData& preset, const std::string& prefix, const std::string& macro,
                       const std::vector<uint32_t>& thresholds, const std::vector<uint32_t>& deltas);

} // namespace Brenvik::JuceBrenvikLib
