#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/DeclarativeUI/BasicShared.h"

namespace juce
{
class Font;
} // namespace juce

// The fixed names of the preset loader components, the preset pop-up menu,
// the multi-column browser's selection and the help links.
namespace Brenvik::JuceBrenvikLib
{

namespace LoaderAttributes
{
inline constexpr std::string_view kMode = "mode";
inline constexpr std::string_view kDisplayMultiChild = "display-multi-child";
inline constexpr std::string_view kDisplayPresetName = "display-preset-name";
} // namespace LoaderAttributes

// Which presets a loader's menu offers.
enum class LoaderMode : int32_t
{
    kSingle = 0,
    kMulti = 1,
    kAll = 2,
};

struct LoaderModeName
{
    std::string_view name;
    LoaderMode mode;
};

// Sorted by name, as lookups compare them.
inline constexpr std::array<LoaderModeName, 3> LoaderModes{{
    {"all", LoaderMode::kAll},
    {"multi", LoaderMode::kMulti},
    {"single", LoaderMode::kSingle},
}};

// The mode a "mode" attribute names, exactly and case-sensitively; an absent
// attribute or an unknown value offers every preset.
LoaderMode ReadLoaderMode(const XmlNode* node, const XmlNode* style);

namespace LoaderSignals
{
inline constexpr std::string_view kOpenPopup = "PresetLoader_OpenPopup";
inline constexpr std::string_view kCurrentPresetNameHovered = "CurrentPresetNameHovered";
} // namespace LoaderSignals

namespace MultiLoaderAttributeNames
{
inline constexpr std::string_view kNbChild = "nb-child";
inline constexpr std::string_view kSingleType = "single-type";
inline constexpr std::string_view kResetPresetName = "reset-preset-name";
} // namespace MultiLoaderAttributeNames

struct MultiLoaderAttributes
{
    int32_t nbChild = 0;
    std::string singleType = "single";
    std::string resetPresetName;
};

// Reads the attributes of a multi-preset loader before the component is
// made: "nb-child" is required and may be neither negative nor above the
// int32 range. Throws CException otherwise.
MultiLoaderAttributes ReadMultiLoaderAttributes(const XmlNode* node, const XmlNode* style,
                                                const NumericConstants& variables);

namespace MultiLoaderSignalsAndSlots
{
inline constexpr std::string_view kChildrenStateChanged = "Children_State_Changed";
inline constexpr std::string_view kCurrentGroupChangedPresetName = "CurrentGroupChanged_PresetName";
inline constexpr std::string_view kCurrentGroupChangedId = "CurrentGroupChanged_Id";
inline constexpr std::string_view kSingleWasReset = "SingleWasReset";
inline constexpr std::string_view kPresetChanged = "presetchanged";
inline constexpr std::string_view kPresetModified = "presetmodified";
inline constexpr std::string_view kEditPreviousGroup = "EditPreviousGroup";
inline constexpr std::string_view kEditNextGroup = "EditNextGroup";
inline constexpr std::string_view kSetSingleName = "SetSingleName";
} // namespace MultiLoaderSignalsAndSlots

namespace PresetMenuTitles
{
inline constexpr std::string_view kAllPacks = "All Packs";
inline constexpr std::string_view kAllPresets = "All Presets";
inline constexpr std::string_view kFilter = "Filter";
} // namespace PresetMenuTitles

inline constexpr std::string_view ModifiedPresetMarker = "*";

// The name a display shows: a modified preset gets the marker once, even
// when its name already ends with it.
std::string WithModifiedPresetMarker(const std::string& name, bool modified);
// The name and its mark as a name button width pixels wide shows them in
// font: too wide, its first characters, "..." and the mark, as many as fit
// (the shortest when none does); a one-character name bare. Empty for an
// empty name.
std::string FitPresetNameToWidth(const std::string& name, bool modified, const juce::Font& font, int width);

inline constexpr std::array<std::string_view, 5> SelectionKeys{
    "selected-item", "pre-selected-item", "selected-item-name", "pre-selected-item-name", "legacy-activated",
};

inline constexpr std::string_view LegacyItemId = "##LEGACY";
inline constexpr std::string_view RootItemId = "##ROOT";

namespace HelpLinkKeys
{
inline constexpr std::string_view kResourcesUrl = "ResourcesUrl";
inline constexpr std::string_view kFaqUrl = "FAQUrl";
} // namespace HelpLinkKeys

} // namespace Brenvik::JuceBrenvikLib
