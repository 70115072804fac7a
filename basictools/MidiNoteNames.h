#pragma once

#include <array>
#include <string>

namespace Brenvik
{

// Name of MIDI note n: pitch name and octave, note 0 being "C-2" and 60 "C3".
// Built once when the library loads; notes of 128 and above have no name.
const std::array<std::string, 128>& MidiNoteNames();

// The name of a note, or the empty text for a number outside 0..127.
const std::string& MidiNoteName(int note);

} // namespace Brenvik
