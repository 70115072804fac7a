#pragma once

#include <string_view>

// Keys of the preset manager's preference store (slot 0) that the preset
// browser, its controller, the sound store and the sound-design tools share.
namespace Brenvik::JuceBrenvikLib::PresetBrowserPreferenceKeys
{

// Index 0, 1 or 2 of the content chosen for the result list's second column.
inline constexpr std::string_view kResultListColumn2Type = "Pref_presetbrowserresultlist_column2_type";
// Above 0: the filter is on.
inline constexpr std::string_view kResultListFavorites = "Pref_presetbrowserresultlist_favorites";
inline constexpr std::string_view kResultListFeatured = "Pref_presetbrowserresultlist_featured";
// Distinct packs of the store catalogue when the store was last shown.
inline constexpr std::string_view kSoundStorePacksViewedCount = "Pref_SoundStore_PacksViewedCount";
// A text: the folder last chosen for sound-design exports.
inline constexpr std::string_view kSoundDesignExportFolderPath = "SoundDesign_export_folder_path";

} // namespace Brenvik::JuceBrenvikLib::PresetBrowserPreferenceKeys
