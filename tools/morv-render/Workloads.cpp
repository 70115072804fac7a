#include "tools/morv-render/Workloads.h"

#include <algorithm>

#include "basictools/CException.h"

namespace Brenvik::render
{
namespace
{

constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kNoteOff = 0x80;

void AddNote(std::vector<TimedMidiEvent>& events, double start, double length, int note, int velocity)
{
    events.push_back({start, kNoteOn, static_cast<uint8_t>(note), static_cast<uint8_t>(velocity)});
    events.push_back({start + length, kNoteOff, static_cast<uint8_t>(note), 0});
}

} // namespace

Workload ChordWorkload(double seconds)
{
    Workload workload;
    // Four octaves of a major seventh chord from C2.
    const int intervals[4] = {0, 4, 7, 11};
    for (int octave = 0; octave < 4; ++octave)
        for (int interval : intervals)
            workload.events.push_back({0.0, kNoteOn, static_cast<uint8_t>(36 + 12 * octave + interval), 100});
    workload.seconds = seconds;
    return workload;
}

Workload PhraseWorkload()
{
    constexpr double kBeat = 0.5;
    constexpr double kBar = 4 * kBeat;
    std::vector<TimedMidiEvent> events;
    // C major, A minor, F major, G major.
    const int chords[4][3] = {{48, 52, 55}, {45, 48, 52}, {41, 45, 48}, {43, 47, 50}};
    const int melody[4][4] = {{72, 71, 67, 64}, {69, 72, 76, 72}, {69, 65, 69, 72}, {71, 74, 79, 74}};
    for (int bar = 0; bar < 4; ++bar)
    {
        const double start = bar * kBar;
        for (int note : chords[bar])
            AddNote(events, start, kBar * 0.9, note, 80);
        for (int beat = 0; beat < 4; ++beat)
            AddNote(events, start + beat * kBeat, kBeat * 0.8, melody[bar][beat], 100);
    }
    return SongWorkload(std::move(events));
}

Workload SongWorkload(std::vector<TimedMidiEvent> events)
{
    std::stable_sort(events.begin(), events.end(),
                     [](const TimedMidiEvent& a, const TimedMidiEvent& b) { return a.seconds < b.seconds; });
    Workload workload;
    workload.seconds = (events.empty() ? 0.0 : events.back().seconds) + kTailSeconds;
    workload.events = std::move(events);
    return workload;
}

Workload NamedWorkload(const std::string& name)
{
    if (name == "chord16")
        return ChordWorkload();
    if (name == "phrase")
        return PhraseWorkload();
    BRENVIK_THROW("unknown workload \"" + name + "\" (chord16 or phrase)");
}

} // namespace Brenvik::render
