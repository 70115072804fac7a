#include <exception>
#include <memory>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/UserPresets/PlaylistController.h"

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
    BrowsingNode& entry = FindOrAddBrowsingNode(mBrowsingTree.Root(), "My Playlists", kPlaylistsNode);
    // The hardware may be browsing inside the entry being rebuilt.
    for (const BrowsingNode* node = mBrowsingTree.Current(); node != nullptr; node = node->parent)
    {
        if (node->parent == &entry)
        {
            mBrowsingTree.SetCurrent(&entry);
            break;
        }
    }
    entry.children.clear();
    for (const PlaylistInfo& playlist : mPlaylistController->GetPlaylists())
        AddBrowsingNode(entry, playlist.name, kPlaylistNode, nullptr, nullptr);
}

} // namespace Brenvik::JuceBrenvikLib
