#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace Brenvik::engine
{

// One remembered note of the arpeggiator.
struct NoteEntry
{
    // Above 127 only in the octave-repeated list.
    uint8_t note = 0;
    uint8_t velocity = 0;
    uint8_t channel = 0;
    // Press order; for a sounding note, the base note it was played from.
    int32_t order = 0;
    // For a sounding note, the gate left, in steps.
    float value = 0.0f;
};

// A fixed list of 128 notes that never allocates. When it is full, appends
// overwrite the earliest slots through the wrapping write index while the
// count stays at 128.
struct NoteList
{
    static constexpr uint32_t kCapacity = 128;
    static constexpr uint32_t kNotFound = kCapacity;

    uint32_t Size() const { return count; }
    bool Empty() const { return count == 0; }
    bool Full() const { return count == kCapacity; }
    NoteEntry& operator[](uint32_t index) { return entries[index]; }
    const NoteEntry& operator[](uint32_t index) const { return entries[index]; }

    void Append(const NoteEntry& entry)
    {
        entries[writeIndex] = entry;
        writeIndex = (writeIndex + 1) % kCapacity;
        if (count < kCapacity)
            ++count;
    }

    // Later entries move down and the freed last slot is zeroed.
    void RemoveAt(uint32_t index)
    {
        if (index >= count)
            return;
        for (uint32_t i = index; i + 1 < count; ++i)
            entries[i] = entries[i + 1];
        entries[--count] = NoteEntry{};
        writeIndex = count;
    }

    // Slots from the count on are always zero.
    void Clear()
    {
        std::fill(entries.begin(), entries.begin() + count, NoteEntry{});
        count = 0;
        writeIndex = 0;
    }

    // The entry appended last.
    const NoteEntry& MostRecent() const { return entries[(writeIndex + kCapacity - 1) % kCapacity]; }

    uint32_t Find(uint8_t note, uint8_t channel) const
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            if (entries[i].note == note && entries[i].channel == channel)
                return i;
        }
        return kNotFound;
    }

    uint32_t Find(uint8_t note, uint8_t channel, int32_t order) const
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            if (entries[i].note == note && entries[i].channel == channel && entries[i].order == order)
                return i;
        }
        return kNotFound;
    }

    // The first entry with this note on any channel.
    uint32_t FindNote(uint8_t note) const
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            if (entries[i].note == note)
                return i;
        }
        return kNotFound;
    }

    std::array<NoteEntry, kCapacity> entries{};
    uint32_t count = 0;
    uint32_t writeIndex = 0;
};

} // namespace Brenvik::engine
