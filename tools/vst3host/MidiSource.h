#pragma once

#include <string>

#include <juce_audio_basics/juce_audio_basics.h>

namespace Brenvik::vst3host
{

// Largest Standard MIDI File the host reads.
constexpr std::size_t kMaxMidiFileBytes = 16u << 20;

// Notes written as "time:note:velocity:duration" items separated by ";"
// (seconds, MIDI note 0-127, velocity 1-127, seconds), on channel 1. Empty
// items are skipped. Throws CException naming the item at fault.
juce::MidiMessageSequence ParseNoteList(const std::string& text);

// The channel and system-exclusive events of every track of a Standard MIDI
// File, merged, with time stamps in seconds. Throws CException on a file
// that cannot be read.
juce::MidiMessageSequence ReadMidiFile(const std::string& path);

} // namespace Brenvik::vst3host
