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

// Sixteen notes struck together and held for seconds; the render ends
// before they are released.
Workload ChordWorkload(double seconds = 10.0);
// Four bars of chords with a melody on top at 120 beats per minute.
Workload PhraseWorkload();
// A song's events with the tail after its last event.
Workload SongWorkload(std::vector<TimedMidiEvent> events);

// "chord16" or "phrase"; throws CException on any other name.
Workload NamedWorkload(const std::string& name);

} // namespace Brenvik::render
