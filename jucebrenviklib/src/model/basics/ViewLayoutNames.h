#pragma once

#include <array>
#include <string_view>

// The layout variables that view descriptions' expressions may use, the
// macros of image and view paths, and the shared popups' titles and
// attributes.
namespace Brenvik::JuceBrenvikLib::ViewLayoutNames
{

inline constexpr std::string_view ParentWidthVar = "PW";
inline constexpr std::string_view ParentHeightVar = "PH";
// The previous sibling's edges and centres.
inline constexpr std::string_view PrevLeftVar = "PXB";
inline constexpr std::string_view PrevRightVar = "PXE";
inline constexpr std::string_view PrevCentreXVar = "PXC";
inline constexpr std::string_view PrevTopVar = "PYB";
inline constexpr std::string_view PrevBottomVar = "PYE";
inline constexpr std::string_view PrevCentreYVar = "PYC";
// The room left for the size being read; never negative.
inline constexpr std::string_view FillVar = "FILL";

// What a builder's reset sets to 0; the centres keep their last values.
inline constexpr std::array<std::string_view, 7> ResetLayoutVars{
    ParentWidthVar, ParentHeightVar, PrevLeftVar, PrevRightVar, PrevTopVar, PrevBottomVar, FillVar,
};

inline constexpr std::string_view ViewComponentName = "View Component";
inline constexpr std::string_view SkinsFolder = "gui_xml/skins/";
inline constexpr std::string_view SkinMacro = "__SKIN__";
inline constexpr std::string_view SizeMacro = "__SIZE__";
inline constexpr std::string_view SharedMacro = "__SHARED__";

} // namespace Brenvik::JuceBrenvikLib::ViewLayoutNames

namespace Brenvik::JuceBrenvikLib::PopupNames
{

inline constexpr std::string_view TextInputPopupTitle = "TextInputPopup";
inline constexpr std::string_view ProgressBarPopupTitle = "ProgressBarPopup";
inline constexpr std::string_view BrowserComboboxMessagePopupTitle = "BrowserComboboxMessagePopup";
inline constexpr std::string_view SampleMissingPopupTitle = "SampleMissingPopup";

inline constexpr std::string_view SampleBgColorAttr = "sample-bg-color";
inline constexpr std::string_view SampleFontAttr = "sample-font";
inline constexpr std::string_view SampleTextColorAttr = "sample-text-color";
inline constexpr std::string_view SampleTextboxFontsizeAttr = "sample-textbox-fontsize";
inline constexpr std::string_view SampleButtonHoverAttr = "sample-button-hover";
inline constexpr std::string_view SampleButtonFontsizeAttr = "sample-button-fontsize";
inline constexpr std::string_view CopyNoRelocateAttr = "copy-no-relocate";

} // namespace Brenvik::JuceBrenvikLib::PopupNames
