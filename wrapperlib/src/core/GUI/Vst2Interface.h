/*
 * Fixes the memory layout and the numbers that a VST 2 host and the plug-in share. The host calls
 * the plug-in through the functions in the Effect record, mostly the dispatcher with an
 * EffectOpcode; the plug-in calls back through HostCallback with a HostOpcode. Both calls have the
 * same six arguments, and the opcode decides what index, value, ptr and opt mean. Field order,
 * field types and enum values are therefore binary contract and cannot be changed freely.
 */
#pragma once

// The VST 2 binary interface as far as the plug-in uses it: the effect record
// a host receives from VSTPluginMain, the two callback shapes and the opcode
// numbers. Written for this project (no VST 2 SDK is available); the layout
// is pinned by the static_asserts below.

#include <cstddef>
#include <cstdint>

namespace Brenvik::WrapperLib::Vst2
{

using VstInt32 = int32_t;
using VstIntPtr = intptr_t;

// Declared ahead because the function types below take an Effect pointer and the record in turn
// holds those function types.
struct Effect;

using HostCallback = VstIntPtr (*)(Effect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                   void* ptr, float opt);
using DispatcherFunction = VstIntPtr (*)(Effect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                         void* ptr, float opt);
using ProcessFunction = void (*)(Effect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);
using ProcessDoubleFunction = void (*)(Effect* effect, double** inputs, double** outputs,
                                       VstInt32 sampleFrames);
using SetParameterFunction = void (*)(Effect* effect, VstInt32 index, float value);
using GetParameterFunction = float (*)(Effect* effect, VstInt32 index);

// Packs the first character into the highest byte: 'V', 's', 't', 'P' gives 0x56737450. Going
// through unsigned char keeps a negative char from spreading its sign over the other bytes.
constexpr VstInt32 FourCharCode(char a, char b, char c, char d)
{
    return static_cast<VstInt32>((static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                 (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                 (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                 static_cast<uint32_t>(static_cast<unsigned char>(d)));
}

constexpr VstInt32 kEffectMagic = FourCharCode('V', 's', 't', 'P');
constexpr VstInt32 kVstVersion = 2400;
// Text sizes the interface allows, without the terminating NUL.
constexpr size_t kMaxParamStrLen = 8;
// A buffer for the longest text needs one byte more, here 33.
constexpr size_t kMaxEffectNameLen = 32;
constexpr size_t kMaxVendorStrLen = 64;
constexpr size_t kMaxProductStrLen = 64;
constexpr size_t kMaxProgNameLen = 24;

// The effect record.
struct Effect
{
    // Four bytes of padding follow, since the dispatcher pointer must start at offset 8.
    VstInt32 magic;
    // Receives the EffectOpcode calls.
    DispatcherFunction dispatcher;
    ProcessFunction process; // the accumulating process of old hosts
    SetParameterFunction setParameter;
    GetParameterFunction getParameter;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    // A combination of EffectFlags bits. It ends at offset 60, and padding brings resvd1 to 64.
    VstInt32 flags;
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    VstInt32 initialDelay;
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;
    void* object; // the plug-in's own object
    void* user;   // the host's
    // The two pointers before it fill offsets 96 to 111, so this starts at 112.
    VstInt32 uniqueID;
    VstInt32 version;
    ProcessFunction processReplacing;
    ProcessDoubleFunction processDoubleReplacing;
    // Fills the record from offset 136 to its full 192 bytes.
    char future[56];
};

// These offsets hold for 8-byte pointers; a 32-bit build stops here. A field added, removed or
// resized moves the later ones and fails one of the checks.
static_assert(offsetof(Effect, dispatcher) == 8);
static_assert(offsetof(Effect, numPrograms) == 40);
static_assert(offsetof(Effect, flags) == 56);
static_assert(offsetof(Effect, resvd1) == 64);
static_assert(offsetof(Effect, initialDelay) == 80);
static_assert(offsetof(Effect, ioRatio) == 92);
static_assert(offsetof(Effect, object) == 96);
static_assert(offsetof(Effect, uniqueID) == 112);
static_assert(offsetof(Effect, processReplacing) == 120);
static_assert(sizeof(Effect) == 192);

// Single bits to be joined with | and tested with &: an effect with an editor that is a synth has
// 1 + 256 = 257.
enum EffectFlags : VstInt32
{
    // NKSHostNotifier sends nothing through the VST 2 callback without this bit.
    kFlagsHasEditor = 1 << 0,
    kFlagsCanReplacing = 1 << 4,
    kFlagsProgramChunks = 1 << 5,
    kFlagsIsSynth = 1 << 8,
    kFlagsNoSoundInStop = 1 << 9,
    kFlagsCanDoubleReplacing = 1 << 12,
};

// Calls of the host on the effect's dispatcher.
enum EffectOpcode : VstInt32
{
    // The numbers have gaps, so each value is written out; a new entry must not rely on counting
    // on from the one before.
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effGetProgramNameIndexed = 29,
    effGetPlugCategory = 35,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effGetVstVersion = 58,
    effStartProcess = 71,
    effStopProcess = 72,
};

// Calls of the effect on the host callback.
enum HostOpcode : VstInt32
{
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterIdle = 3,
    audioMasterIOChanged = 13,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    // NKSHostNotifier passes the message code as index, the byte count as value and the payload as
    // ptr.
    audioMasterVendorSpecific = 35,
    // The ptr argument is the name of the capability asked about.
    audioMasterCanDo = 37,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

// Answers to effGetPlugCategory.
enum PlugCategory : VstInt32
{
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
};

// Events handed to effProcessEvents.
enum EventType : VstInt32
{
    kVstMidiType = 1,
};

// The common shape of an event: four integers, then 16 bytes whose meaning depends on type. Read
// type before casting to a specific event such as MidiEvent.
struct Event
{
    VstInt32 type;
    VstInt32 byteSize;
    // Position of the event in sample frames from the start of the current block.
    VstInt32 deltaFrames;
    VstInt32 flags;
    char data[16];
};

// Begins with the same four integers as Event, so a pointer to one can be read as the other once
// type is kVstMidiType.
struct MidiEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};
// Both take 32 bytes: 16 for the shared integers, and here 8 for the two note fields and 8 for the
// single bytes.
static_assert(sizeof(MidiEvent) == sizeof(Event));

// The list a host passes with effProcessEvents. The array is declared with two entries but is read
// up to numEvents, so sizeof does not give the real size of a list.
struct Events
{
    VstInt32 numEvents;
    VstIntPtr reserved;
    Event* events[2]; // numEvents entries in practice
};
// numEvents and its padding take 8 bytes and reserved another 8, so the pointers start at 16.
static_assert(offsetof(Events, events) == 16);

// The editor rectangle of effEditGetRect.
struct EditorRect
{
    // Edges rather than a size: the width is right minus left and the height bottom minus top. The
    // vertical edge comes first in each pair.
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

} // namespace Brenvik::WrapperLib::Vst2
