#pragma once

#include <array>
#include <cstdint>

namespace Brenvik::Processor
{

enum VoiceState : uint8_t
{
    Free = 0,
    Playing = 1,
    Killing = 2,
};

// One of the 16 voices: the note it plays, the note queued while its voice
// killer silences it, and the block in which it last started (its age when a
// voice has to be stolen).
struct VoiceSlot
{
    uint8_t note = 0;
    uint8_t velocity = 0;
    uint8_t channel = 0;
    uint8_t pendingNote = 0;
    uint8_t pendingVelocity = 0;
    uint8_t pendingChannel = 0;
    uint8_t state = Free;
    uint64_t startBlock = 1;
};

struct HeldNote
{
    uint8_t note = 0;
    uint8_t velocity = 0;
    uint8_t channel = 0;
};

// The keys that are down, oldest first.
struct HeldNotes
{
    static constexpr uint64_t kCapacity = 120;

    std::array<HeldNote, kCapacity> entries{};
    uint64_t count = 0;

    bool Contains(uint8_t note) const
    {
        for (uint64_t i = 0; i < count && i < kCapacity; ++i)
        {
            if (entries[i].note == note)
                return true;
        }
        return false;
    }

    void Clear() { count = 0; }
};

} // namespace Brenvik::Processor
