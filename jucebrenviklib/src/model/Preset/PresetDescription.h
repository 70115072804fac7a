#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "jucebrenviklib/src/model/Preset/PresetData.h"

namespace Brenvik::JuceBrenvikLib
{

// The preset as the browser and the playlist menus describe it: its path
// from the instrument folder on, and for a user preset its name, type and
// instrument; "preset_modified" "1" when modified.
nlohmann::json GetPresetDescriptionJson(const PresetDataId& id, bool modified);

// The name without a final "_" and digits ("Bank_12" gives "Bank"); any
// other name unchanged.
std::string StripNumberSuffix(const std::string& text);

// At most maximum bytes, never ending inside a UTF-8 sequence.
std::string CutAtCodePoint(const std::string& text, size_t maximum);

} // namespace Brenvik::JuceBrenvikLib
