#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/framework/NameBuffer.h"
#include "engine/framework/SeedClock.h"
#include "engine/modulation/arpeggiator/ArpSeq.h"

namespace Brenvik::engine::testing
{

using Arp = ArpSeq<1u>;
using Processor::EventEntry;
using Processor::EventList;

constexpr float kRate = 48000.0f;
constexpr uint32_t kBlock = 48;
// "RateSynced" of a sixteenth note in the product's sync list.
constexpr float kSixteenth = 7.0f;
// The same in the list the module is built with.
constexpr float kBuiltSixteenth = 3.0f;
// One sixteenth at 120 bpm and 48 kHz.
constexpr uint32_t kSixteenthBlocks = 6000 / kBlock;

struct Event
{
    uint32_t block;
    uint8_t status;
    uint8_t note;
    uint8_t velocity;

    bool IsNoteOn() const { return (status & 0xF0) == 0x90 && velocity > 0; }
    bool IsNoteOff() const { return (status & 0xF0) == 0x80; }
};

inline uint32_t FixedSeed(dsp::SeedClock)
{
    return 0x12345678u;
}

// An arpeggiator with the product's settings at 48 kHz in 48-sample blocks,
// clocked in sixteenths at 120 bpm, with note input and the events it sends.
struct ArpRig
{
    explicit ArpRig(bool productSettings = true, Arp::INoteHelper* helper = nullptr) : arp("ArpSeq", helper)
    {
        if (productSettings)
            arp.ApplyProductSettings();
        arp.SetSampleRate(kRate, kBlock);
        arp.SetParameter(dsp::IGenerator::kMidiSync, 1.0f);
        SetValue(dsp::IGenerator::kRateSynced, productSettings ? kSixteenth : kBuiltSixteenth);
    }

    void SetValue(uint32_t index, float value) { arp.SetParameterValue(index, value); }
    void Set(uint32_t index, float normalized) { arp.SetParameter(index, normalized); }
    float Value(uint32_t index) { return arp.ParameterRecord(index)->GetValue(); }

    void Send(uint8_t status, uint8_t data1, uint8_t data2)
    {
        EventEntry& entry = input.entries[input.count++];
        entry = EventEntry{};
        entry.type = EventEntry::kMidiType;
        entry.message[0] = status;
        entry.message[1] = data1;
        entry.message[2] = data2;
    }
    void NoteOn(uint8_t note, uint8_t velocity = 100, uint8_t channel = 0)
    {
        Send(static_cast<uint8_t>(0x90 | channel), note, velocity);
    }
    void NoteOff(uint8_t note, uint8_t channel = 0) { Send(static_cast<uint8_t>(0x80 | channel), note, 0); }

    // One block; returns the events the arpeggiator sent in it.
    std::vector<Event> Block(uint32_t frames = kBlock)
    {
        dsp::ProcessContext context;
        context.midiInput = &input;
        context.midiOutput = &output;
        context.frameCount = frames;
        context.tempo = tempo;
        context.playing = playing ? 1 : 0;
        context.position = static_cast<float>(position);
        output.count = 0;
        dsp::ProcessSubModule(arp, context);
        input.count = 0;
        if (playing)
            position += static_cast<double>(frames) * tempo / 60.0 / kRate;
        std::vector<Event> events;
        for (uint32_t i = 0; i < output.count; ++i)
        {
            const EventEntry& entry = output.entries[i];
            events.push_back(Event{blocks, entry.message[0], entry.message[1], entry.message[2]});
        }
        ++blocks;
        return events;
    }

    // Runs blocks and collects every event.
    std::vector<Event> Run(uint32_t count)
    {
        std::vector<Event> all;
        for (uint32_t i = 0; i < count; ++i)
        {
            const std::vector<Event> events = Block();
            all.insert(all.end(), events.begin(), events.end());
        }
        return all;
    }

    // The note numbers of the first count note ons from now on.
    std::vector<int> PlayedNotes(size_t count, uint32_t maxBlocks = 40 * kSixteenthBlocks)
    {
        std::vector<int> notes;
        for (uint32_t i = 0; i < maxBlocks && notes.size() < count; ++i)
        {
            for (const Event& event : Block())
            {
                if (event.IsNoteOn() && notes.size() < count)
                    notes.push_back(event.note);
            }
        }
        return notes;
    }

    std::string Name(uint32_t index)
    {
        char text[128] = {};
        dsp::NameBuffer buffer{sizeof(text), text, 0, 1};
        arp.GetParameterName(index, buffer);
        return text;
    }

    Arp arp;
    EventList input;
    EventList output;
    float tempo = 120.0f;
    bool playing = false;
    // Quarter notes; it runs on while playing.
    double position = 0.0;
    uint32_t blocks = 0;
};

// Counts what a note memory sends in one block.
inline int CountOf(const std::vector<Event>& events, bool noteOn)
{
    int count = 0;
    for (const Event& event : events)
        count += (noteOn ? event.IsNoteOn() : event.IsNoteOff()) ? 1 : 0;
    return count;
}

} // namespace Brenvik::engine::testing
