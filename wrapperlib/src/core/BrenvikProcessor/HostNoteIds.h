#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <pluginterfaces/vst/ivstevents.h>

namespace Brenvik::WrapperLib
{

// The channel and pitch each note id of a host started: a host that gives
// note ids ends a note, and presses it, by its id, whatever pitch its
// note-off or polyphonic pressure carries, and the engine, which takes MIDI,
// finds notes by pitch. A note-off or a pressure is given the pitch its id
// started; one without an id (-1), or with an id never started, keeps its
// own. Reading one host block again (two lanes of a slot read it) gives the
// same events. Fixed storage, the oldest id giving way when full. Audio
// thread.
class HostNoteIds
{
public:
    static constexpr size_t kCapacity = 512;

    // Notes a note-on's id; gives a note-off or a polyphonic pressure its
    // note-on's channel and pitch.
    void Resolve(Steinberg::Vst::Event& event);
    // Processing has stopped: no note of before sounds on.
    void Clear();

private:
    struct Started
    {
        int32_t id = -1;
        int16_t channel = 0;
        int16_t pitch = 0;
    };

    Started* Find(int32_t id);

    std::array<Started, kCapacity> mStarted{};
    size_t mCount = 0;
    size_t mNext = 0;
};

} // namespace Brenvik::WrapperLib
