/*
 * Passes the library's preset hooks on to the browser controller held in mController, which may be
 * null at any time before Set. The null test in each method lets presets be saved and opened
 * without a browser.
 */
#include "wrapperlib/src/core/VST3/Presets/PresetBrowserLink.h"

#include "jucebrenviklib/src/core/UserPresets/IPlaylistController.h"

namespace Brenvik::WrapperLib
{

std::string PresetBrowserLink::FindPresetFilePath(const JuceBrenvikLib::PresetDataId& id)
{
    return mController != nullptr ? mController->FindPresetFilePath(id) : std::string();
}

bool PresetBrowserLink::AddOrUpdatePresetInBrowser(const JuceBrenvikLib::PresetDataId& id,
                                                   const std::string& path)
{
    // With no browser there is nothing to update, which counts as success, so that a save does not
    // look failed.
    return mController == nullptr || mController->AddOrUpdatePreset(id, path);
}

void PresetBrowserLink::RefreshPresetBrowser(bool viewFlag)
{
    if (mController != nullptr)
        mController->ListState().RequestRefresh(viewFlag);
}

JuceBrenvikLib::PresetBrowserModel* PresetBrowserLink::GetPresetDatabase()
{
    return mController != nullptr ? mController->GetModel() : nullptr;
}

void PresetBrowserLink::UpdatePresetBrowserLists()
{
    if (mController != nullptr)
        mController->UpdateSmartFilledControllers(true);
}

void PresetBrowserLink::NotifyPresetSavedToBrowser(const JuceBrenvikLib::PresetData& preset)
{
    if (mController != nullptr)
        mController->Host().NotifyPresetSaved(preset);
}

std::string PresetBrowserLink::GetPlaylistPresetPath()
{
    const JuceBrenvikLib::IPlaylistController* playlists =
        mController != nullptr ? mController->GetPlaylistController() : nullptr;
    // A browser may also be without a playlist controller; that answers empty as well.
    if (playlists == nullptr)
        return {};
    const int32_t current = playlists->GetCurrentElement();
    const std::vector<JuceBrenvikLib::PlaylistElement>& elements = playlists->GetElements();
    // The range is tested before the element is read: with 3 elements, a current of -1 or 3 ends
    // here. A song entry holds no preset of its own to name.
    if (current < 0 || static_cast<size_t>(current) >= elements.size() ||
        elements[static_cast<size_t>(current)].isSong)
        return {};
    return elements[static_cast<size_t>(current)].preset.filePath;
}

void PresetBrowserLink::RecordPresetOpened(const std::string& path)
{
    if (mController != nullptr)
        SetTimeLastOpen(*mController, path);
}

} // namespace Brenvik::WrapperLib
