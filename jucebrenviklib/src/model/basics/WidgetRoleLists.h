#pragma once

#include <string>
#include <vector>

// The ordered role names of the widgets that bind several parameters: a
// role's position is its parameter's index in the widget's list. Built on
// first use, read-only afterwards.
namespace Brenvik::JuceBrenvikLib::WidgetRoleLists
{

// "ChordSelected", "PresetLoading", "ChordPresetLocked", then "ChordNote1"
// to "ChordNote25".
const std::vector<std::string>& ChordSelectorRoles();
const std::vector<std::string>& FunctionEditorRoles();
// The function editor's roles followed by "function-data".
const std::vector<std::string>& ParamDataFunctionEditorRoles();
// The extra roles of the function editor whose shape lives in a parameter
// per coordinate: "last-point-index", "point-x-0" to "point-x-15",
// "point-y-0" to "point-y-15", "tension-0" to "tension-14".
const std::vector<std::string>& ParamListFunctionEditorRoles();
// The position role is spelled with a single r, as stored descriptions do.
const std::vector<std::string>& FreePianoRollRoles();
const std::vector<std::string>& FreeVelocityRollRoles();
// "XYPad X", "XYPad Y", "XYPad Lock".
const std::vector<std::string>& XYPadRoles();
// The head of the multi-column browser dispatcher's list.
const std::vector<std::string>& SelectedItemRole();

} // namespace Brenvik::JuceBrenvikLib::WidgetRoleLists
