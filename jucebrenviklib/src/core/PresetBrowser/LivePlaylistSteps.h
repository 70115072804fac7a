#pragma once

#include <cstdint>
#include <string>

#include "jucebrenviklib/src/model/Preset/PresetData.h"

// How the encoders, the previous and next buttons and the arrow keys step
// through the live playlist instead of the result list: song headers are
// passed over, the ends stop the walk. Message thread.
namespace Brenvik::JuceBrenvikLib
{

class IPlaylistController;

namespace LivePlaylistSteps
{

// The preset element nearest to from towards the end (direction above 0)
// or the start, from itself excluded; from -1 towards the end starts at the
// first element. -1 when there is none.
int32_t NearestPresetElement(const IPlaylistController& playlist, int32_t from, int32_t direction);
// The current element's preset as the browser knows presets; a default id
// when no preset element is current.
PresetDataId CurrentPresetId(const IPlaylistController& playlist);
// A preset element becomes current (without loading) unless one of a known
// preset is: the first element, or the second behind a song header.
void UseCurrentElementPreset(IPlaylistController& playlist);
// With no element current, the first preset element becomes current
// without loading (the playlist's views follow); nothing when every element
// is a song header.
void UseFirstPresetElementIfNone(IPlaylistController& playlist);
// The encoder's step: one preset element back or forward becomes current
// without loading; 0 steps make sure one is current.
void Browse(IPlaylistController& playlist, int32_t steps);
// The previous or next preset element is made current and loaded; false at
// the start or end, where nothing changes.
bool StepAndLoad(IPlaylistController& playlist, int32_t direction);
// Loads the current element when it is a preset; false otherwise.
bool LoadCurrent(IPlaylistController& playlist);
// The current preset element's name as the hardware display shows it
// (numbered: its place in its song first), with the playlist's modified
// mark; empty when none is current.
std::string CurrentPresetName(const IPlaylistController& playlist, bool numbered);
// The name of the song that holds the current element; empty when none.
std::string CurrentSongName(const IPlaylistController& playlist);

} // namespace LivePlaylistSteps
} // namespace Brenvik::JuceBrenvikLib
