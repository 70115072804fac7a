#include "tools/morv-render/Workloads.h"

#include <algorithm>

#include "basictools/CException.h"

namespace Brenvik::render
{
namespace
{

constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kNoteOff = 0x80;
constexpr int kChordNotes = 16;
constexpr char kChordPrefix[] = "chord";

// The note count of "chord<N>", N from 0 to 16 in plain decimal; -1 otherwise.
int ChordNotes(const std::string& name)
{
    const size_t prefix = sizeof kChordPrefix - 1;
    if (name.compare(0, prefix, kChordPrefix) != 0 || name.size() == prefix || name.size() > prefix + 2)
        return -1;
    int notes = 0;
    for (size_t i = prefix; i < name.size(); ++i)
    {
        if (name[i] < '0' || name[i] > '9' || (i == prefix && name[i] == '0' && name.size() > prefix + 1))
            return -1;
        notes = notes * 10 + (name[i] - '0');
    }
    return notes <= kChordNotes ? notes : -1;
}

void AddNote(std::vector<TimedMidiEvent>& events, double start, double length, int note, int velocity)
{
    events.push_back({start, kNoteOn, static_cast<uint8_t>(note), static_cast<uint8_t>(velocity)});
    events.push_back({start + length, kNoteOff, static_cast<uint8_t>(note), 0});
}

} // namespace

Workload ChordWorkload(double seconds, int notes)
{
    Workload workload;
    const int intervals[4] = {0, 4, 7, 11};
    for (int note = 0; note < std::min(notes, kChordNotes); ++note)
    {
        const int pitch = 36 + 12 * (note / 4) + intervals[note % 4];
        workload.events.push_back({0.0, kNoteOn, static_cast<uint8_t>(pitch), 100});
    }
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
    const int notes = ChordNotes(name);
    if (notes >= 0)
        return ChordWorkload(10.0, notes);
    if (name == "phrase")
        return PhraseWorkload();
    BRENVIK_THROW("unknown workload \"" + name + "\" (chord0 to chord16, or phrase)");
}

} // namespace Brenvik::render
