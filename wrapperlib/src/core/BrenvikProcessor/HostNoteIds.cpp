/*
 * Keeps the started notes in a ring: mNext is the entry written next and mCount how many are in
 * use. Resolve fills it from note-ons and rewrites the note-offs and pressures whose id Find still
 * knows, so events have to come in the order they are played.
 */
#include "wrapperlib/src/core/BrenvikProcessor/HostNoteIds.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr int32_t kNoNoteId = -1;

} // namespace

void HostNoteIds::Resolve(Steinberg::Vst::Event& event)
{
    if (event.type == Steinberg::Vst::Event::kNoteOnEvent && event.noteOn.noteId != kNoNoteId)
    {
        Started* started = Find(event.noteOn.noteId);
        if (started == nullptr)
        {
            // Only an id not found takes a new entry; a known one is rewritten in place, so no id
            // is held twice.
            started = &mStarted[mNext];
            mNext = (mNext + 1) % kCapacity;
            if (mCount < kCapacity)
                ++mCount;
        }
        *started = {event.noteOn.noteId, event.noteOn.channel, event.noteOn.pitch};
        return;
    }
    if (event.type == Steinberg::Vst::Event::kNoteOffEvent && event.noteOff.noteId != kNoNoteId)
    {
        // Kept after its note-off, so that a second reading ends the same note.
        if (const Started* started = Find(event.noteOff.noteId))
        {
            event.noteOff.channel = started->channel;
            event.noteOff.pitch = started->pitch;
        }
        return;
    }
    if (event.type == Steinberg::Vst::Event::kPolyPressureEvent && event.polyPressure.noteId != kNoNoteId)
    {
        if (const Started* started = Find(event.polyPressure.noteId))
        {
            event.polyPressure.channel = started->channel;
            event.polyPressure.pitch = started->pitch;
        }
    }
}

void HostNoteIds::Clear()
{
    // The entries themselves stay, but Find looks at no more than mCount of them.
    mCount = 0;
    mNext = 0;
}

HostNoteIds::Started* HostNoteIds::Find(int32_t id)
{
    // The newest first: an id a host gives again names its latest note.
    for (size_t k = 1; k <= mCount; ++k)
    {
        // Adding kCapacity first keeps the unsigned index from going below zero: with mNext 0 and
        // k 1 it gives 511, the last entry.
        Started& started = mStarted[(mNext + kCapacity - k) % kCapacity];
        if (started.id == id)
            return &started;
    }
    return nullptr;
}

} // namespace Brenvik::WrapperLib
