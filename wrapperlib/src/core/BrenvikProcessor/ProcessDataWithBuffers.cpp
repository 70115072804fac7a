#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataWithBuffers.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace Brenvik::WrapperLib
{

using Processor::MidiEvent;
using Processor::OutputPacket;
using Processor::ParamChange;
using Processor::PortEvents;

namespace
{

// Objects of T constructed at the cursor, which then moves past them. The
// storage is zeroed: a type that needs no construction keeps those zeros,
// unwritten, so that its pages stay unmapped until used.
template <typename T> T* Carve(std::byte*& cursor, size_t count)
{
    T* items = reinterpret_cast<T*>(cursor);
    if constexpr (std::is_trivially_default_constructible_v<T>)
        std::uninitialized_default_construct_n(items, count);
    else
        std::uninitialized_value_construct_n(items, count);
    cursor += count * sizeof(T);
    return items;
}

} // namespace

ProcessDataWithBuffers::ProcessDataWithBuffers()
    : BrenvikProcessData{}, storage(static_cast<std::byte*>(stlutils::AllocateZeroPages(kStorageSize)))
{
    if (storage == nullptr)
        throw std::bad_alloc();
    ::new (static_cast<void*>(hostReserved0)) ProcessHeader{0, 44100.0f, 120.0f, 0, {}};
    ::new (static_cast<void*>(hostReserved80)) DataPacketList{0, {}, nullptr};
    ::new (static_cast<void*>(hostReserved112)) DataPacketList{0, {}, nullptr};
    processState = 0;
    sampleRate = 44100.0f;
    tempo = 120.0f;
    playing = 0;

    // The order of the block is fixed: packets, MIDI in, MIDI out, the slot
    // lists, their headers and pointer array, parameter changes in and out.
    std::byte* cursor = storage.get();
    DataIn().items = Carve<OutputPacket>(cursor, kDataPacketCapacity);
    midiEvents = reinterpret_cast<MidiEvent*>(cursor);
    cursor += kMidiCapacity * sizeof(MidiEvent);
    midiOut = reinterpret_cast<MidiEvent*>(cursor);
    cursor += kMidiCapacity * sizeof(MidiEvent);
    MidiEvent* slotEvents = reinterpret_cast<MidiEvent*>(cursor);
    cursor += kSlotMidiListCount * kMidiCapacity * sizeof(MidiEvent);
    PortEvents* slotLists = Carve<PortEvents>(cursor, kSlotMidiListCount);
    midiOutPorts = Carve<PortEvents*>(cursor, kSlotMidiListCount);
    for (uint32_t slot = 0; slot < kSlotMidiListCount; ++slot)
    {
        slotLists[slot].events = slotEvents + slot * kMidiCapacity;
        midiOutPorts[slot] = &slotLists[slot];
    }
    paramChanges = Carve<ParamChange>(cursor, kParamCapacity);
    outParamChanges = Carve<ParamChange>(cursor, kParamOutCapacity);
}

} // namespace Brenvik::WrapperLib
