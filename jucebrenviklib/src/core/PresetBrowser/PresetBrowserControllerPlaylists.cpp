#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/UserPresets/PlaylistController.h"

// What the browser keeps of the playlists: whether the playlist view leads.
namespace Brenvik::JuceBrenvikLib
{

bool PresetBrowserController::IsPlaylistActive() const
{
    return mPlaylistController != nullptr && mPlaylistController->IsPlaylistViewOpen();
}

} // namespace Brenvik::JuceBrenvikLib
