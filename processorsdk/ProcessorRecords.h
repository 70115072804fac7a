#pragma once

#include <cstddef>
#include <cstdint>

// Plain fixed-layout records that cross the boundary between the plug-in and
// the engine library. Both are built separately against these definitions,
// so every field keeps its width and byte position.
namespace Brenvik::Processor
{

// Filled by GetParameterDescription; the caller sets the defaults below and
// the engine changes only what it knows.
struct ParamDescription
{
    char name[256] = {};
    float minValue = 0.0f;
    float maxValue = 1.0f;
    int32_t flags = 0;
    uint8_t unused1[4] = {};
    int32_t isNumeric = 1;
    uint8_t unused2[4] = {};
    uint64_t textSize = 0;
};

// One parameter change in either direction; host values are normalized.
struct ParamChange
{
    int32_t id = -1;
    int32_t sampleOffset = 0;
    float value = 0.0f;
};

// One MIDI message in either direction; the engine reads bytes 0 to 2 only.
struct MidiEvent
{
    uint8_t data[3] = {};
    uint8_t zero[5] = {};
    uint64_t length = 3;
};

// A block of data for the host; the pointer stays valid until the next block.
struct OutputPacket
{
    int32_t id = -1;
    uint8_t unused[4] = {};
    uint64_t size = 0;
    const void* data = nullptr;
};

// One MIDI output port's events of a block, as the host reads them.
struct PortEvents
{
    uint32_t count = 0;
    uint8_t unused[4] = {};
    MidiEvent* events = nullptr;
};

// The engine's internal MIDI list entry.
struct EventEntry
{
    static constexpr int32_t kMidiType = 1;

    int32_t type = 0;
    int32_t sampleOffset = 0;
    uint8_t message[3] = {};
    uint8_t unused[13] = {};
};

struct EventList
{
    static constexpr uint32_t kCapacity = 256;

    uint32_t count = 0;
    EventEntry entries[kCapacity];
};

// The host's per-block record. The engine touches only the named fields; the
// reserved bytes belong to the host.
struct BrenvikProcessData
{
    uint8_t hostReserved0[16];
    float** outputs;
    float** inputs;
    uint32_t inputCount;
    uint32_t outputCount;
    uint32_t frameCount;
    uint8_t hostReserved44[4];
    uint32_t midiEventCount;
    uint8_t hostReserved52[4];
    MidiEvent* midiEvents;
    uint32_t paramChangeCount;
    uint8_t hostReserved68[4];
    ParamChange* paramChanges;
    uint8_t hostReserved80[16];
    uint32_t outParamChangeCount;
    uint8_t hostReserved100[4];
    ParamChange* outParamChanges;
    uint8_t hostReserved112[16];
    uint32_t midiOutCount;
    uint8_t hostReserved132[4];
    MidiEvent* midiOut;
    float** auxOutputs;
    uint32_t auxOutputCount;
    int32_t processState;
    float sampleRate;
    float tempo;
    uint8_t playing;
    uint8_t hostReserved169[3];
    float position;
    float** sideInputs;
    uint32_t sideInputCount;
    uint8_t hostReserved188[4];
    PortEvents** midiOutPorts;
    uint32_t midiOutPortCount;
    int32_t refOffset;
    float refPosition;
    uint8_t hostReserved212[4];
};

static_assert(sizeof(ParamDescription) == 288);
static_assert(offsetof(ParamDescription, minValue) == 256);
static_assert(offsetof(ParamDescription, flags) == 264);
static_assert(offsetof(ParamDescription, isNumeric) == 272);
static_assert(offsetof(ParamDescription, textSize) == 280);
static_assert(sizeof(ParamChange) == 12);
static_assert(sizeof(MidiEvent) == 16);
static_assert(offsetof(MidiEvent, length) == 8);
static_assert(sizeof(OutputPacket) == 24);
static_assert(offsetof(OutputPacket, size) == 8);
static_assert(offsetof(OutputPacket, data) == 16);
static_assert(offsetof(PortEvents, events) == 8);
static_assert(sizeof(EventEntry) == 24);
static_assert(sizeof(EventList) == 4 + 256 * 24);
static_assert(offsetof(BrenvikProcessData, outputs) == 16);
static_assert(offsetof(BrenvikProcessData, inputs) == 24);
static_assert(offsetof(BrenvikProcessData, inputCount) == 32);
static_assert(offsetof(BrenvikProcessData, outputCount) == 36);
static_assert(offsetof(BrenvikProcessData, frameCount) == 40);
static_assert(offsetof(BrenvikProcessData, midiEventCount) == 48);
static_assert(offsetof(BrenvikProcessData, midiEvents) == 56);
static_assert(offsetof(BrenvikProcessData, paramChangeCount) == 64);
static_assert(offsetof(BrenvikProcessData, paramChanges) == 72);
static_assert(offsetof(BrenvikProcessData, outParamChangeCount) == 96);
static_assert(offsetof(BrenvikProcessData, outParamChanges) == 104);
static_assert(offsetof(BrenvikProcessData, midiOutCount) == 128);
static_assert(offsetof(BrenvikProcessData, midiOut) == 136);
static_assert(offsetof(BrenvikProcessData, auxOutputs) == 144);
static_assert(offsetof(BrenvikProcessData, auxOutputCount) == 152);
static_assert(offsetof(BrenvikProcessData, processState) == 156);
static_assert(offsetof(BrenvikProcessData, sampleRate) == 160);
static_assert(offsetof(BrenvikProcessData, tempo) == 164);
static_assert(offsetof(BrenvikProcessData, playing) == 168);
static_assert(offsetof(BrenvikProcessData, position) == 172);
static_assert(offsetof(BrenvikProcessData, sideInputs) == 176);
static_assert(offsetof(BrenvikProcessData, sideInputCount) == 184);
static_assert(offsetof(BrenvikProcessData, midiOutPorts) == 192);
static_assert(offsetof(BrenvikProcessData, midiOutPortCount) == 200);
static_assert(offsetof(BrenvikProcessData, refOffset) == 204);
static_assert(offsetof(BrenvikProcessData, refPosition) == 208);

} // namespace Brenvik::Processor
