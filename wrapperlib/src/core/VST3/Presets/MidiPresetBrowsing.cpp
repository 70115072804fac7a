/*
 * Turns a browsing message from the host into a selection in the preset browser, after counting it
 * in the preset manager's statistics. A browser without a manager still selects; just the count is
 * left out.
 */
#include "wrapperlib/src/core/VST3/Presets/MidiPresetBrowsing.h"

#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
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
        // The event is named after the MIDI message behind the target: kSong, for example, is
        // counted as "CC LSB".
        const char* event = target == BrowseTarget::kPlaylist ? "CC MSB"
                            : target == BrowseTarget::kSong   ? "CC LSB"
                                                              : "CC Program Change";
        manager->GetStatistics().Record("Preset", event, 1);
    }
    switch (target)
    {
    case BrowseTarget::kPlaylist:
        browser.SelectPlaylist(index);
        break;
    case BrowseTarget::kSong:
        browser.SelectSong(index);
        break;
    case BrowseTarget::kPresetInSong:
        browser.SelectPlaylistPreset(index);
        break;
    }
}

} // namespace Brenvik::WrapperLib
