#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace Brenvik::Processor
{

// The voices sounding on each MIDI channel while MPE is on, so that a
// channel's bend, pressure and brightness reach only its own notes. Fixed
// storage: the note path never allocates.
class MpeChannelVoices
{
public:
    static constexpr uint32_t kChannels = 16;
    static constexpr uint32_t kCapacity = 32;

    // Audio thread. A voice belongs to one channel at a time: it leaves every
    // list before joining its new channel's, so a restarted or stolen voice
    // never keeps following its old channel. A full list takes no more voices
    // (the voice still plays).
    void Add(uint8_t channel, uint8_t voice)
    {
        Remove(voice);
        if (channel >= kChannels)
            return;
        List& list = mLists[channel];
        if (list.count < kCapacity)
            list.voices[list.count++] = voice;
    }

    // Audio thread. The voice ended: it leaves whichever list holds it.
    void Remove(uint8_t voice)
    {
        for (List& list : mLists)
        {
            uint8_t* end = list.voices.data() + list.count;
            uint8_t* kept = std::remove(list.voices.data(), end, voice);
            list.count = static_cast<uint8_t>(kept - list.voices.data());
        }
    }

    // Audio thread. Reset and MPE switching leave no voice behind.
    void Clear()
    {
        for (List& list : mLists)
            list.count = 0;
    }

    uint32_t Count(uint8_t channel) const { return channel < kChannels ? mLists[channel].count : 0; }
    const uint8_t* begin(uint8_t channel) const { return channel < kChannels ? mLists[channel].voices.data() : nullptr; }
    const uint8_t* end(uint8_t channel) const { return begin(channel) + Count(channel); }

private:
    struct List
    {
        std::array<uint8_t, kCapacity> voices{};
        uint8_t count = 0;
    };

    std::array<List, kChannels> mLists{};
};

// What one MPE channel gives its voices, from the processor's normalized
// values: the global part is added to the channel's own and the sum is kept
// within the source's range.
inline float MpeChannelPressure(float channelAftertouch, float globalAftertouch)
{
    return std::clamp(channelAftertouch + globalAftertouch, 0.0f, 1.0f);
}

inline float MpeChannelBrightness(float channelBrightness, float globalBrightness)
{
    return std::clamp(channelBrightness + globalBrightness, 0.0f, 1.0f);
}

// Semitones a channel's bend adds to the global bend of its voices.
inline float MpeChannelBend(float pitchRangeSemitones, float channelBend)
{
    return pitchRangeSemitones * channelBend;
}

// Pressure of one key from a polyphonic aftertouch value 0 to 127.
inline float PolyAftertouchPressure(uint8_t value)
{
    const float x = static_cast<float>(std::min<uint8_t>(value, 127)) * (1.0f / 127.0f);
    return x * x * x;
}

} // namespace Brenvik::Processor
