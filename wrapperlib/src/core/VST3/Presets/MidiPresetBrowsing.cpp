#include "wrapperlib/src/core/VST3/Presets/MidiPresetBrowsing.h"

#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/UserPresets/PlaylistController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::WrapperLib
{

void MidiPresetBrowsing::OnBrowseFromMidi(JuceBrenvikLib::PresetBrowserController& browser,
                                          BrowseTarget target, int32_t index)
{
    // Every browsing message counts, whether or not it finds what it names.
    // The browser's manager is the controller's.
    if (PresetManager* manager = browser.GetPresetManager())
    {
        const char* event = target == BrowseTarget::kPlaylist ? "CC MSB"
                            : target == BrowseTarget::kSong   ? "CC LSB"
                                                              : "CC Program Change";
        manager->GetStatistics().Record("Preset", event, 1);
    }
    auto* playlists = dynamic_cast<JuceBrenvikLib::PlaylistController*>(browser.GetPlaylistController());
    if (playlists == nullptr || index < 0)
        return;
    switch (target)
    {
    case BrowseTarget::kPlaylist:
        if (static_cast<size_t>(index) < playlists->GetPlaylists().size())
            playlists->SetPlaylist(playlists->GetPlaylists()[static_cast<size_t>(index)].name);
        break;
    case BrowseTarget::kSong:
        playlists->SetSongCursor(index);
        break;
    case BrowseTarget::kPresetInSong:
        playlists->SelectPresetFromSongCursor(index);
        break;
    }
}

} // namespace Brenvik::WrapperLib
