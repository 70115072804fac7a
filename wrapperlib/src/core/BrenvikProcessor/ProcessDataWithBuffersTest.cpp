/*
 * Checks a freshly constructed ProcessDataWithBuffers from two sides: the values it starts with,
 * and the byte positions of its fields and of its lists in the storage block. The expected
 * positions are written out as plain numbers, so a change of a record size, a capacity or the
 * carving order in the constructor shows up here. A last test covers the helpers that read and
 * write the sample offset of a MIDI event.
 */
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataWithBuffers.h"

#include <gtest/gtest.h>

namespace Brenvik::WrapperLib
{
namespace
{

using Processor::MidiEvent;

// Byte position of a field inside the record.
template <typename T> ptrdiff_t OffsetOf(const ProcessDataWithBuffers& record, const T& field)
{
    // Works for references from Header(), DataIn() and DataOut() too, because these refer to bytes
    // inside the record itself.
    return reinterpret_cast<const std::byte*>(&field) - reinterpret_cast<const std::byte*>(&record);
}

ptrdiff_t StorageOffset(const ProcessDataWithBuffers& record, const void* pointer)
{
    // Positions count from the start of the separate storage block, not from the record, which
    // holds only the owning pointer.
    return static_cast<const std::byte*>(pointer) - record.storage.get();
}

TEST(ProcessDataWithBuffersTest, AFreshRecordIsAStoppedBlockAt44100And120WithEmptyLists)
{
    const ProcessDataWithBuffers record;
    EXPECT_EQ(record.Header().offline, 0);
    EXPECT_EQ(record.Header().sampleRate, 44100.0f);
    EXPECT_EQ(record.Header().tempo, 120.0f);
    EXPECT_EQ(record.Header().playing, 0);
    EXPECT_EQ(record.processState, 0);
    EXPECT_EQ(record.sampleRate, 44100.0f);
    EXPECT_EQ(record.tempo, 120.0f);
    EXPECT_EQ(record.playing, 0);
    EXPECT_EQ(record.outputs, nullptr);
    EXPECT_EQ(record.inputs, nullptr);
    EXPECT_EQ(record.inputCount + record.outputCount + record.frameCount + record.auxOutputCount, 0u);
    EXPECT_EQ(record.position, 0.0f);
    EXPECT_EQ(record.refOffset, 0);
    EXPECT_EQ(record.midiOutPortCount, 0u);

    EXPECT_EQ(record.midiEventCount + record.paramChangeCount + record.outParamChangeCount +
                  record.midiOutCount,
              0u);
    EXPECT_EQ(record.DataIn().count, 0u);
    EXPECT_EQ(record.DataOut().count, 0u);
    EXPECT_EQ(record.DataOut().items, nullptr);
    // An id of -1 rather than 0 shows that Carve ran the constructors over the zeroed pages;
    // looking at the last item as well shows that it covered the whole capacity.
    EXPECT_EQ(record.DataIn().items[0].id, -1);
    EXPECT_EQ(record.DataIn().items[ProcessDataWithBuffers::kDataPacketCapacity - 1].id, -1);
    EXPECT_EQ(record.paramChanges[0].id, -1);
    EXPECT_EQ(record.paramChanges[ProcessDataWithBuffers::kParamCapacity - 1].id, -1);
    EXPECT_EQ(record.outParamChanges[ProcessDataWithBuffers::kParamOutCapacity - 1].id, -1);
    EXPECT_EQ(record.outParamChanges[0].value, 0.0f);
    for (uint32_t slot = 0; slot < ProcessDataWithBuffers::kSlotMidiListCount; ++slot)
        EXPECT_EQ(record.SlotMidiList(slot).count, 0u);
}

TEST(ProcessDataWithBuffersTest, LayoutIsTheOneTheEngineReads)
{
    const ProcessDataWithBuffers record;
    // The shared part takes 216 bytes and the owning pointer 8 more.
    EXPECT_EQ(sizeof(ProcessDataWithBuffers), 224u);
    EXPECT_EQ(OffsetOf(record, record.Header().tempo), 8);
    EXPECT_EQ(OffsetOf(record, record.Header().playing), 12);
    EXPECT_EQ(OffsetOf(record, record.midiEventCount), 48);
    EXPECT_EQ(OffsetOf(record, record.paramChangeCount), 64);
    EXPECT_EQ(OffsetOf(record, record.DataIn().count), 80);
    // The list header starts at 80, and its item pointer follows a 4-byte count and 4 unused
    // bytes.
    EXPECT_EQ(OffsetOf(record, record.DataIn().items), 88);
    EXPECT_EQ(OffsetOf(record, record.outParamChangeCount), 96);
    EXPECT_EQ(OffsetOf(record, record.DataOut().items), 120);
    EXPECT_EQ(OffsetOf(record, record.midiOutCount), 128);
    EXPECT_EQ(OffsetOf(record, record.processState), 156);
    EXPECT_EQ(OffsetOf(record, record.midiOutPorts), 192);
    EXPECT_EQ(OffsetOf(record, record.refPosition), 208);
    EXPECT_EQ(OffsetOf(record, record.storage), 216);

    // The storage block in its fixed order.
    EXPECT_EQ(StorageOffset(record, record.DataIn().items), 0);
    // A packet takes 24 bytes and a MIDI event 16, so the first MIDI list starts at 98304.
    EXPECT_EQ(StorageOffset(record, record.midiEvents), 4096 * 24);
    EXPECT_EQ(StorageOffset(record, record.midiOut), 4096 * 24 + 1024 * 16);
    EXPECT_EQ(StorageOffset(record, record.SlotMidiList(0).events), 4096 * 24 + 2 * 1024 * 16);
    EXPECT_EQ(StorageOffset(record, record.SlotMidiList(3).events), 4096 * 24 + 5 * 1024 * 16);
    EXPECT_EQ(StorageOffset(record, &record.SlotMidiList(0)), 4096 * 24 + 6 * 1024 * 16);
    // Four list headers of 16 bytes give the 64; the four 8-byte pointers after them bring the
    // next sum to 96.
    EXPECT_EQ(StorageOffset(record, record.midiOutPorts), 4096 * 24 + 6 * 1024 * 16 + 64);
    EXPECT_EQ(StorageOffset(record, record.paramChanges), 4096 * 24 + 6 * 1024 * 16 + 96);
    EXPECT_EQ(StorageOffset(record, record.outParamChanges), 4096 * 24 + 6 * 1024 * 16 + 96 + 16384 * 12);
    // One past the last outgoing change is the end of the block, so this equals kStorageSize.
    EXPECT_EQ(StorageOffset(record, record.outParamChanges + 4096), 442464);
}

TEST(ProcessDataWithBuffersTest, MidiEventsCarryTheirOffsetAfterThePackedMessage)
{
    MidiEvent event;
    event.data[0] = 0x90;
    event.data[1] = 60;
    event.data[2] = 100;
    SetMidiEventOffset(event, 37);
    EXPECT_EQ(GetMidiEventOffset(event), 37);
    uint32_t message = 0;
    std::memcpy(&message, &event, sizeof(message));
    // On a little-endian machine the first byte is the lowest: 0x90, then 60 as 0x3C, then 100 as
    // 0x64. The top byte must be zero, so the offset has not spilled into the message.
    EXPECT_EQ(message, 0x643C90u);
    EXPECT_EQ(event.length, 3u);
}

} // namespace
} // namespace Brenvik::WrapperLib
