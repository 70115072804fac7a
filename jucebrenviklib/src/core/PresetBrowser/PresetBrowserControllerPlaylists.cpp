#include <exception>
#include <memory>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/UserPresets/PlaylistController.h"
#include "jucebrenviklib/src/model/Json/TagFile.h"
#include "jucebrenviklib/src/model/UserPresets/ImportLegacyQHN.h"

// What the browser keeps of the playlists: whether the playlist view leads
// and the playlists the hardware browsing tree offers.
namespace Brenvik::JuceBrenvikLib
{

bool PresetBrowserController::IsPlaylistActive() const
{
    return mPlaylistController != nullptr && mPlaylistController->IsPlaylistViewOpen();
}

void PresetBrowserController::RefreshPlaylistEntries()
{
    if (mPlaylistController == nullptr || mPlaylistController->GetPlaylists().empty())
        return;
    BrowsingNode& entry = FindOrAddBrowsingNode(mBrowsingRoot, "My Playlists", kPlaylistsNode);
    // The hardware may be browsing inside the entry being rebuilt.
    for (const BrowsingNode* node = mCurrentBrowsingNode; node != nullptr; node = node->parent)
    {
        if (node->parent == &entry)
        {
            mCurrentBrowsingNode = &entry;
            break;
        }
    }
    entry.children.clear();
    for (const PlaylistInfo& playlist : mPlaylistController->GetPlaylists())
        AddBrowsingNode(entry, playlist.name, kPlaylistNode, nullptr, nullptr);
}

void PresetBrowserController::PreparePlaylists(const std::string& resourcesFolder)
{
    auto* playlists = dynamic_cast<PlaylistController*>(mPlaylistController.get());
    if (playlists == nullptr || mModel == nullptr)
        return;
    try
    {
        if (!resourcesFolder.empty())
        {
            ImportedPlaylistMap imported;
            if (ImportLegacyQHN(TagFile::GetRootFolder(*mModel))
                    .ImportLegacyProjects(resourcesFolder, imported))
            {
                if (!imported.empty())
                    playlists->WriteImportedPlaylists(imported);
            }
            else
                BRENVIK_LOG("init", kLogError,
                            "[PresetBrowserController::populateDatabase] Couldn't parse legacy playlists");
        }
        playlists->RemovePlaylistsWithoutFolder();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("init", kLogError, "[PresetBrowserController::populateDatabase] ", error.what());
    }
}

} // namespace Brenvik::JuceBrenvikLib
