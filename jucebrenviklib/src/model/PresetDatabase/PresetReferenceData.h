#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"

// The reference data of the preset database that does not come from the
// preset files: featured presets, filter-item descriptions and the built-in
// colour tags. The population runs these on its own connection.
namespace Brenvik::JuceBrenvikLib
{

constexpr const char* kFeaturedPresetsFileName = "presets.featured.xml";
constexpr const char* kDescriptionsFileName = "descriptions.xml";

// Replaces the instrument's featured rows by the items of file, whose
// "path" attributes follow presetsRoot directly. The first item gets the
// highest index, so that sorting by index descending shows file order. A
// missing or unreadable file leaves the rows as they are; a malformed item
// throws before any row changes.
void ImportFeaturedPresets(PresetBrowserModel& model, const std::string& file, const std::string& presetsRoot,
                           int32_t instrumentKey);

// Inserts or rewrites the descriptions of file, all in one transaction; a
// missing file does nothing. A malformed item throws and changes nothing.
void ImportDescriptions(PresetBrowserModel& model, const std::string& file);

// presetsRoot/"Shared"/"Tags".
std::string GetTagsFolder(const std::string& presetsRoot);

// Creates the tags folder, rebuilds every built-in tag's rows from its tag
// file (writing the file), drops the tag links of presets that are gone, and
// removes every other tag with its links. Throws a filesystem error when the
// folder cannot be created.
void SyncBuiltInTags(PresetBrowserModel& model, const std::string& presetsRoot);

} // namespace Brenvik::JuceBrenvikLib
