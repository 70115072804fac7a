#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "basictools/stlutils/ZeroPages.h"
#include "processorsdk/ProcessorRecords.h"

namespace Brenvik::WrapperLib
{

// The host's header of a block (offline flag, rate, tempo, transport state),
// kept in the first bytes that the processor interface leaves to the host.
struct ProcessHeader
{
    int32_t offline;
    float sampleRate;
    float tempo;
    uint8_t playing;
    uint8_t unused[3];
};

// A list of data packets, kept in bytes the processor interface leaves to
// the host. The flag byte of a packet (its first unused byte) tells that the
// payload lies in a queue's ring arena rather than on the heap.
struct DataPacketList
{
    uint32_t count;
    uint8_t unused[4];
    Processor::OutputPacket* items;
};

static_assert(sizeof(ProcessHeader) == 16);
static_assert(sizeof(DataPacketList) == 16);
static_assert(offsetof(Processor::BrenvikProcessData, hostReserved0) == 0);
static_assert(offsetof(Processor::BrenvikProcessData, hostReserved80) == 80);
static_assert(offsetof(Processor::BrenvikProcessData, hostReserved112) == 112);

// The one record that carries a block of work between the host side and a
// processor. The processor reads it through BrenvikProcessData by address, so
// the host's own fields live in the bytes reserved for it and the owning
// pointer of the storage block follows the shared part. Every list points
// into one preallocated storage block; writers check the capacities.
class ProcessDataWithBuffers : public Processor::BrenvikProcessData
{
public:
    static constexpr uint32_t kMidiCapacity = 1024;
    static constexpr uint32_t kParamCapacity = 16384;
    static constexpr uint32_t kDataPacketCapacity = 4096;
    static constexpr uint32_t kParamOutCapacity = 4096;
    static constexpr uint32_t kSlotMidiListCount = 4;
    static constexpr size_t kStorageSize = kDataPacketCapacity * sizeof(Processor::OutputPacket) +
                                           2 * kMidiCapacity * sizeof(Processor::MidiEvent) +
                                           kSlotMidiListCount * kMidiCapacity * sizeof(Processor::MidiEvent) +
                                           kSlotMidiListCount * sizeof(Processor::PortEvents) +
                                           kSlotMidiListCount * sizeof(Processor::PortEvents*) +
                                           kParamCapacity * sizeof(Processor::ParamChange) +
                                           kParamOutCapacity * sizeof(Processor::ParamChange);

    // 44100 Hz, 120 BPM, stopped, no channels, empty lists.
    ProcessDataWithBuffers();
    ~ProcessDataWithBuffers() = default;
    ProcessDataWithBuffers(const ProcessDataWithBuffers&) = delete;
    ProcessDataWithBuffers& operator=(const ProcessDataWithBuffers&) = delete;

    ProcessHeader& Header() { return *std::launder(reinterpret_cast<ProcessHeader*>(hostReserved0)); }
    const ProcessHeader& Header() const
    {
        return *std::launder(reinterpret_cast<const ProcessHeader*>(hostReserved0));
    }
    DataPacketList& DataIn() { return *std::launder(reinterpret_cast<DataPacketList*>(hostReserved80)); }
    const DataPacketList& DataIn() const
    {
        return *std::launder(reinterpret_cast<const DataPacketList*>(hostReserved80));
    }
    // The processor's own packets of the last block; its items belong to it.
    DataPacketList& DataOut() { return *std::launder(reinterpret_cast<DataPacketList*>(hostReserved112)); }
    const DataPacketList& DataOut() const
    {
        return *std::launder(reinterpret_cast<const DataPacketList*>(hostReserved112));
    }

    // One of the four per-slot MIDI output lists.
    Processor::PortEvents& SlotMidiList(uint32_t slot) { return *midiOutPorts[slot]; }
    const Processor::PortEvents& SlotMidiList(uint32_t slot) const { return *midiOutPorts[slot]; }

    // Frees a storage block.
    struct FreeStorage
    {
        void operator()(std::byte* block) const { stlutils::FreeZeroPages(block, kStorageSize); }
    };
    // Owns the storage block of every list: zeroed pages that the system
    // hands out as they are first written, so the MIDI lists take memory
    // only as far as events reach.
    std::unique_ptr<std::byte[], FreeStorage> storage;
};

static_assert(ProcessDataWithBuffers::kStorageSize == 442464);
static_assert(sizeof(Processor::BrenvikProcessData) == 216);
static_assert(sizeof(ProcessDataWithBuffers) == 224);

// The sample offset of a MIDI event: bytes 4 to 7, after the packed message.
inline int32_t GetMidiEventOffset(const Processor::MidiEvent& event)
{
    int32_t offset;
    std::memcpy(&offset, reinterpret_cast<const std::byte*>(&event) + 4, sizeof(offset));
    return offset;
}

inline void SetMidiEventOffset(Processor::MidiEvent& event, int32_t offset)
{
    std::memcpy(reinterpret_cast<std::byte*>(&event) + 4, &offset, sizeof(offset));
}

// The payload-in-arena flag byte of a data packet.
inline uint8_t& DataPacketArenaFlag(Processor::OutputPacket& packet)
{
    return packet.unused[0];
}

} // namespace Brenvik::WrapperLib
