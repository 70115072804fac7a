#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/core/PresetBrowser/LivePlaylistSteps.h"
#include "jucebrenviklib/src/core/UserPresets/PlaylistController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

// What the browser keeps of the playlists: whether the playlist view leads.
namespace Brenvik::JuceBrenvikLib
{

bool PresetBrowserController::IsPlaylistActive() const
{
    return mPlaylistController != nullptr && mPlaylistController->IsPlaylistViewOpen();
}

bool PresetBrowserController::SelectPlaylist(int32_t index)
{
    auto* playlists = dynamic_cast<PlaylistController*>(mPlaylistController.get());
    if (playlists == nullptr || index < 0 || static_cast<size_t>(index) >= playlists->GetPlaylists().size())
        return false;
    playlists->SetPlaylist(playlists->GetPlaylists()[static_cast<size_t>(index)].name);
    // A song chosen in the former playlist names none of this one.
    playlists->SetSongCursor(-1);
    return true;
}

bool PresetBrowserController::SelectSong(int32_t index)
{
    auto* playlists = dynamic_cast<PlaylistController*>(mPlaylistController.get());
    if (playlists == nullptr || index < 0 || static_cast<size_t>(index) >= playlists->GetSongs().size())
        return false;
    playlists->SetSongCursor(index);
    return true;
}

bool PresetBrowserController::SelectPlaylistPreset(int32_t index)
{
    auto* playlists = dynamic_cast<PlaylistController*>(mPlaylistController.get());
    if (playlists == nullptr || playlists->GetElements().empty())
        return false;
    return playlists->SelectPresetFromSongCursor(index);
}

bool PresetBrowserController::HandleKeyPress(const juce::KeyPress& key)
{
    if (!IsPlaylistActive() || key.getModifiers().isAnyModifierKeyDown())
        return false;
    if (key.getKeyCode() != juce::KeyPress::upKey && key.getKeyCode() != juce::KeyPress::downKey)
        return false;
    LivePlaylistSteps::StepAndLoad(*mPlaylistController, key.getKeyCode() == juce::KeyPress::upKey ? -1 : 1);
    return true;
}

void PresetBrowserController::OnHardwareBrowsingStarted()
{
    // The plug-in's browsing parameter tells the host the filters are browsed.
    if (mPresetManager != nullptr)
        mPresetManager->SetControlParameterA(0.0f);
}

} // namespace Brenvik::JuceBrenvikLib
