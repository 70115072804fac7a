#pragma once

#include <string>
#include <vector>

#include "tools/morv-render/MidiFile.h"

namespace Brenvik::render
{

// Notes to play and how long to render.
struct Workload
{
    std::vector<TimedMidiEvent> events;
    double seconds = 0.0;
};

// Rendered after the last event of a song so that releases and effects ring out.
constexpr double kTailSeconds = 2.0;

// The first notes of a chord of sixteen (four octaves of a major seventh
// from C2), struck together and held for seconds; the render ends before
// they are released. No note renders the idle engine.
Workload ChordWorkload(double seconds = 10.0, int notes = 16);
// Four bars of chords with a melody on top at 120 beats per minute.
Workload PhraseWorkload();
// A song's events with the tail after its last event.
Workload SongWorkload(std::vector<TimedMidiEvent> events);

// "chord0" to "chord16" (that many notes of the chord) or "phrase"; throws
// CException on any other name.
Workload NamedWorkload(const std::string& name);

} // namespace Brenvik::render
