#pragma once

#include <cstdint>

namespace Brenvik::JuceBrenvikLib
{
class PresetBrowserController;
}

namespace Brenvik::WrapperLib
{

// Browsing the presets by MIDI from the host: bank select MSB picks a
// playlist, LSB a song of the current playlist, a program change a preset of
// the current song. The host edits hold one; a product may give its own.
// Message thread.
class MidiPresetBrowsing
{
public:
    enum class BrowseTarget
    {
        kPlaylist,
        kSong,
        kPresetInSong,
    };

    MidiPresetBrowsing() = default;
    MidiPresetBrowsing(const MidiPresetBrowsing&) = delete;
    MidiPresetBrowsing& operator=(const MidiPresetBrowsing&) = delete;
    virtual ~MidiPresetBrowsing() = default;

    // The playlist of the index, the song that later program changes count
    // in, or the preset of that song (the preset loads).
    virtual void OnBrowseFromMidi(JuceBrenvikLib::PresetBrowserController& browser, BrowseTarget target,
                                  int32_t index);
    // A MIDI controller arrived from the host, for the browser's view.
    virtual void OnIncomingMidiController(JuceBrenvikLib::PresetBrowserController& /*browser*/,
                                          int32_t /*controller*/, int32_t /*channel*/)
    {
    }
};

} // namespace Brenvik::WrapperLib
