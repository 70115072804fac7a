#pragma once

#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

namespace Brenvik::JuceBrenvikLib
{

// Appends value as a SysEx data byte: its top bit cleared.
void AppendSysExDataByte(std::vector<unsigned char>& bytes, int value);

// Frames bytes in place (a leading 0xF0 when missing, a closing 0xF7) and
// returns them as one MIDI message stamped 0. The data bytes are the
// caller's to keep 7-bit (AppendSysExDataByte).
juce::MidiMessage MakeSysExMessage(std::vector<unsigned char>& bytes);

} // namespace Brenvik::JuceBrenvikLib
