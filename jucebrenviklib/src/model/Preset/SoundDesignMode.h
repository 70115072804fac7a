#pragma once

#include <string>

namespace Brenvik::JuceBrenvikLib
{

// Which tools the marker files in the maker's program-data folder switch on.
struct SoundDesignModeFlags
{
    // "sounddesignmode.txt" exists.
    bool markerPresent = false;
    // The marker exists and does not begin with "0" (an empty one is on):
    // saves become factory presets.
    bool soundDesignMode = false;
    // "validatormode.txt" exists and the sound-design marker does not.
    bool validatorMode = false;
};

// The flags from the markers in folder.
SoundDesignModeFlags GetSoundDesignMode(const std::string& folder);
// The flags from the program-data folder + "/Brenvik/".
SoundDesignModeFlags GetSoundDesignMode();
// Writes "1" or "0" into folder's "sounddesignmode.txt" (through a
// temporary file); false when it cannot be written.
bool WriteSoundDesignModeMarker(const std::string& folder, bool on);
// The same in the program-data folder + "/Brenvik/".
bool WriteSoundDesignModeMarker(bool on);

} // namespace Brenvik::JuceBrenvikLib
