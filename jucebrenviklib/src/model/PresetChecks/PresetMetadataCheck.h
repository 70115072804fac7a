#pragma once

#include <string>
#include <vector>

#include "jucebrenviklib/src/model/PresetChecks/PresetCheckResults.h"
#include "jucebrenviklib/src/model/basics/PresetTaxonomies.h"
#include "jucebrenviklib/src/model/basics/PresetValidationNames.h"

// The main guideline check of one preset: the metadata the browser and the
// store rely on, then the form of its texts and its macros, parts and
// hardware marks. The only change to the preset is the trimmed comment.
namespace Brenvik::JuceBrenvikLib
{

// types and characteristics are the tables of the preset's instrument kind;
// packNames are always accepted as pack.
void CheckPresetMetadata(PresetCheckResultContainer& error, PresetCheckResultContainer& advice,
                         PresetData& preset, const TaxonomyMap& types, const TaxonomyMap& characteristics,
                         const std::vector<std::string>& packNames, bool& presetModified, bool checkDesigner,
                         const PresetValidationNames& names = GetPresetValidationNames());

} // namespace Brenvik::JuceBrenvikLib
