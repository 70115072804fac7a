#pragma once

#include <array>
#include <cstddef>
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

    // Appends unless the note is present or the list is full.
    void Push(uint8_t note, uint8_t velocity, uint8_t channel)
    {
        if (count >= kCapacity || Contains(note))
            return;
        entries[count++] = HeldNote{note, velocity, channel};
    }

    // Removes the first entry of the note, keeping the order.
    void Erase(uint8_t note)
    {
        for (uint64_t i = 0; i < count && i < kCapacity; ++i)
        {
            if (entries[i].note != note)
                continue;
            for (uint64_t j = i + 1; j < count; ++j)
                entries[j - 1] = entries[j];
            --count;
            return;
        }
    }

    void Clear() { count = 0; }
};

// A short list of small values with a fixed capacity (chord intervals, the
// voices of one MIDI channel).
template <size_t Capacity> struct SmallList
{
    std::array<uint8_t, Capacity> items{};
    uint32_t count = 0;

    bool Contains(uint8_t value) const
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            if (items[i] == value)
                return true;
        }
        return false;
    }
    bool Append(uint8_t value)
    {
        if (count >= Capacity)
            return false;
        items[count++] = value;
        return true;
    }
    // Removes every entry of value.
    bool Remove(uint8_t value)
    {
        uint32_t kept = 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            if (items[i] != value)
                items[kept++] = items[i];
        }
        const bool removed = kept != count;
        count = kept;
        return removed;
    }
    void Clear() { count = 0; }
    const uint8_t* begin() const { return items.data(); }
    const uint8_t* end() const { return items.data() + count; }
};

} // namespace Brenvik::Processor
