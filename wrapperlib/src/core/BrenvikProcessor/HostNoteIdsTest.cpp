/*
 * Checks how note ids are resolved by running short event sequences through a HostNoteIds and
 * looking at the channel and pitch the last event ends up with. The builders give note-offs and
 * pressures a channel or pitch that mostly differs from the note-on's, so that a rewritten event
 * can be told from an untouched one. A second test fills the table past its capacity and then
 * clears it.
 */
#include "wrapperlib/src/core/BrenvikProcessor/HostNoteIds.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace Brenvik::WrapperLib
{
namespace
{

using Steinberg::Vst::Event;

Event NoteOn(int32_t id, int16_t channel, int16_t pitch)
{
    Event event{};
    event.type = Event::kNoteOnEvent;
    // The braces follow the SDK's member order, which differs between event types: the id comes
    // last here and in a pressure, but fourth in a note-off, before the tuning.
    event.noteOn = {channel, pitch, 0.0f, 0.8f, 0, id};
    return event;
}

Event NoteOff(int32_t id, int16_t channel, int16_t pitch)
{
    Event event{};
    event.type = Event::kNoteOffEvent;
    event.noteOff = {channel, pitch, 0.0f, id, 0.0f};
    return event;
}

Event Pressure(int32_t id, int16_t channel, int16_t pitch)
{
    Event event{};
    event.type = Event::kPolyPressureEvent;
    event.polyPressure = {channel, pitch, 0.5f, id};
    return event;
}

// The channel and pitch a note-off ends or a pressure presses.
std::pair<int16_t, int16_t> NoteOf(const Event& event)
{
    // Reads the union member the type names; anything but a note-off is taken for a pressure, so a
    // case must not end with a note-on.
    return event.type == Event::kNoteOffEvent
               ? std::pair{event.noteOff.channel, event.noteOff.pitch}
               : std::pair{event.polyPressure.channel, event.polyPressure.pitch};
}

TEST(HostNoteIdsTest, ANoteOffOrAPressureTakesThePitchItsIdStarted)
{
    struct Case
    {
        const char* what;
        std::vector<Event> events;
        // The channel and pitch of the last event, a note-off or a pressure.
        int16_t channel;
        int16_t pitch;
    };
    const Case cases[] = {
        {"by id", {NoteOn(7, 2, 60), NoteOff(7, 0, 61)}, 2, 60},
        {"without an id", {NoteOn(7, 2, 60), NoteOff(-1, 0, 61)}, 0, 61},
        {"an id never started", {NoteOn(7, 2, 60), NoteOff(8, 0, 61)}, 0, 61},
        {"an id given again",
         {NoteOn(7, 0, 60), NoteOff(7, 0, 60), NoteOn(7, 0, 64), NoteOff(7, 0, 60)},
         0,
         64},
        {"a note-on of another id between", {NoteOn(7, 0, 60), NoteOn(8, 0, 64), NoteOff(7, 0, 64)}, 0, 60},
        {"a pressure by id", {NoteOn(7, 2, 60), Pressure(7, 0, 61)}, 2, 60},
        {"a pressure without an id", {NoteOn(7, 2, 60), Pressure(-1, 0, 61)}, 0, 61},
        {"a pressure of an id never started", {NoteOn(7, 2, 60), Pressure(8, 0, 61)}, 0, 61},
        {"a pressure of an earlier id", {NoteOn(7, 0, 60), NoteOn(8, 0, 64), Pressure(7, 0, 64)}, 0, 60},
        {"a pressure after its note-off", {NoteOn(7, 0, 60), NoteOff(7, 0, 60), Pressure(7, 0, 61)}, 0, 60},
    };
    for (const Case& c : cases)
    {
        // A fresh table for each case, as the cases use the same ids.
        HostNoteIds ids;
        std::vector<Event> events = c.events;
        for (Event& event : events)
            ids.Resolve(event);
        EXPECT_EQ(NoteOf(events.back()), std::pair(c.channel, c.pitch)) << c.what;
        if (events.back().type == Event::kPolyPressureEvent)
            EXPECT_FLOAT_EQ(events.back().polyPressure.pressure, 0.5f) << c.what;

        // A second lane reading the same block finds the same note.
        std::vector<Event> again = c.events;
        // Starts from the case's own events, since Resolve has already rewritten the first copy,
        // but keeps the table: its entries from the first reading must not change the result.
        for (Event& event : again)
            ids.Resolve(event);
        EXPECT_EQ(NoteOf(again.back()), std::pair(c.channel, c.pitch)) << c.what << ", read again";
    }
}

TEST(HostNoteIdsTest, TheOldestIdGivesWayWhenFullAndAClearForgetsThemAll)
{
    HostNoteIds ids;
    // Runs up to and including kCapacity, which makes 513 note-ons for 512 entries: the last one
    // overwrites id 0.
    for (int32_t id = 0; id <= static_cast<int32_t>(HostNoteIds::kCapacity); ++id)
    {
        Event on = NoteOn(id, 0, static_cast<int16_t>(id % 100));
        ids.Resolve(on);
    }
    // Pitch 120 is never stored, as id % 100 stays below 100; a note-off that still has it was not
    // resolved. Id 1 is now the oldest one left and gives its pitch 1.
    Event oldest = NoteOff(0, 0, 120);
    ids.Resolve(oldest);
    EXPECT_EQ(oldest.noteOff.pitch, 120);
    Event second = NoteOff(1, 0, 120);
    ids.Resolve(second);
    EXPECT_EQ(second.noteOff.pitch, 1);

    ids.Clear();
    Event cleared = NoteOff(1, 0, 120);
    ids.Resolve(cleared);
    EXPECT_EQ(cleared.noteOff.pitch, 120);
}

} // namespace
} // namespace Brenvik::WrapperLib
