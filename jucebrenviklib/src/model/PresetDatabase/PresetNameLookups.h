#pragma once

#include <string>

#include "jucebrenviklib/src/model/Preset/PresetData.h"

namespace Brenvik::JuceBrenvikLib
{

class PresetBrowserModel;

// Whether the preset database already knows a preset or a bank, for
// choosing names that leave what is there alone. Every answer is false
// without a database.

// A preset shown in the browser with the id's name and instrument in a bank
// of the id's bank name; with checkFactory the bank's factory flag must
// also be the id's.
bool PresetExists(PresetBrowserModel& model, const PresetDataId& id, bool checkFactory);
// A factory or user bank of that name.
bool BankExists(PresetBrowserModel& model, const std::string& name);
// A preset of that name in any bank, of any instrument, shown or not.
bool PresetNameExists(PresetBrowserModel& model, const std::string& name);

} // namespace Brenvik::JuceBrenvikLib
