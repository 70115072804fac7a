/*
 * Lists the preset browser's signals and slots by name, each with the signature it connects with.
 * The names are the ones that connect entries in view files use, so renaming one breaks the views
 * that mention it. Both tables are compile-time constants.
 */
#pragma once

#include <array>
#include <string_view>

#include "jucebrenviklib/src/model/actions/Signals.h"

// The signals and slots through which the view files wire the preset browser
// to the rest of the editor, in the order the browser registers them.
namespace Brenvik::JuceBrenvikLib
{

// The type has to agree with the object given out under the name. Receivers cast that object to
// the exact signature, for example e_void_string to a function taking a const std::string&, and a
// mismatch makes the cast throw.
struct PresetBrowserEndpoint
{
    std::string_view name;
    SignalType type;
};

// The size is written out by hand. An entry beyond 19 does not compile, while a size larger than
// the list leaves an entry with an empty name at the end.
inline constexpr std::array<PresetBrowserEndpoint, 19> PresetBrowserSignals{{
    {"NewPresetToDisplay", e_void_string_int},
    {"ResultListSelectionChanged", e_void_void},
    {"ShowHideBanksPanel", e_void_int},
    {"ShowHideSearchAndFiltersPanel", e_void_int},
    {"SetBankName", e_void_string},
    {"SetBankImage", e_void_string},
    {"CloseFilterPanels", e_void_void},
    {"OpenGuiPageLibrary", e_void_void},
    {"OpenGuiPageExplore", e_void_void},
    {"OpenGuiPageInstrument", e_void_void},
    {"OpenGuiPageLiked", e_void_void},
    {"ShowHideResultButton", e_void_int},
    {"OpenSidePanelSettings", e_void_void},
    {"CloseSidePanelSettings", e_void_void},
    {"HideShowMidiAssignPanel", e_void_int},
    {"ChangeMidiFocusBtnState", e_void_int},
    {"ChangeMidiController", e_void_string},
    {"ShowLinkMidiControllerBtn", e_void_int},
    {"FlashMidiLed", e_void_void},
}};

// The size has to grow with each new slot, as above. SetSelectedPreset stays in front, which the
// unit test of these tables checks.
inline constexpr std::array<PresetBrowserEndpoint, 26> PresetBrowserSlots{{
    {"SetSelectedPreset", e_void_string_int},
    {"ClearAllFilters", e_void_void},
    {"UpdateSearchBar", e_void_void},
    {"UpdateResultListToCurrentPreset", e_void_void},
    {"SelectPackInBrowser", e_void_string},
    {"SelectVariation", e_void_string},
    {"ScrollToCurrentPresetOnResultList", e_void_void},
    {"SetRandomPresetMode", e_void_int},
    {"SwitchToFilterModePreset", e_void_void},
    {"SetHomeMode", e_void_void},
    {"SetExploreMode", e_void_void},
    {"SetLikedMode", e_void_void},
    {"SetTagsMode", e_void_void},
    {"ToggleUserMode", e_void_int},
    {"SelectFirstPreset", e_void_void},
    {"FocusResultList", e_void_void},
    {"FocusSearchBar", e_void_int},
    {"HandleTabSwitch", e_void_int},
    {"SetVariationsFilterVisible", e_void_int},
    {"SetTypesFilterVisible", e_void_int},
    {"SetCharacteristicsFilterVisible", e_void_int},
    {"SetPacksFilterVisible", e_void_int},
    {"SetDesignersFilterVisible", e_void_int},
    {"SetArtistsFilterVisible", e_void_int},
    {"SetCurrentTag", e_void_string},
    {"SelectMidiController", e_void_string},
}};

} // namespace Brenvik::JuceBrenvikLib
