/*
 * Runs the tear-down that ends an audio block and checks where the block's results go: data
 * packets to the slot's message queue, parameter changes and note reports to its parameter queue,
 * editor payloads to the release queue, audio to feedback rings and histories, engine MIDI to the
 * host's event list. A test typically fills the rig's process data, calls Run and then pops what
 * the manager queued. Popping a message takes over its payload, which must go back to the arena in
 * allocation order or to the heap. Calling Run again on one rig shows what lasts between blocks,
 * such as the overflow flag and the ring positions.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "basictools/testing/AllocationCounter.h"
#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/BrenvikProcessor/fixtures/ProcessDataRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

using namespace Steinberg;
using Brenvik::testing::LogCapture;
using testing::FakeEventList;
using testing::ProcessDataRig;

constexpr int32_t kTearDownInstrument = 7112;
constexpr uint32_t kNoteBase = 200;

struct TearDownRig : ProcessDataRig
{
    std::vector<Processor::OutputPacket> packets;
    // The packets point into these inner vectors. When the outer vector grows, the inner ones are
    // moved and keep their buffers, so pointers taken earlier stay valid.
    std::vector<std::vector<uint8_t>> payloads;
    FakeEventList hostOut;

    TearDownRig() : ProcessDataRig(kTearDownInstrument)
    {
        owner.noteBase = kNoteBase;
        manager->SetOwner(&owner);
        vst.outputEvents = &hostOut;
    }
    void AddPacket(int32_t engineId, size_t size)
    {
        // The fill byte is the number of payloads added before: the first is all 0, the third all
        // 2.
        payloads.emplace_back(size, static_cast<uint8_t>(payloads.size()));
        Processor::OutputPacket packet;
        packet.id = engineId;
        packet.size = size;
        packet.data = payloads.back().data();
        packets.push_back(packet);
        // Pushing may have moved the packet array, so pointer and count are set again after each
        // added packet.
        pd.DataOut().items = packets.data();
        pd.DataOut().count = static_cast<uint32_t>(packets.size());
    }
    // Appends after the changes already waiting, with ids cycling from 0 to kBoundCount - 1. Run
    // leaves the count at 0, so a later call starts at the front again.
    void AddOutChanges(uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            pd.outParamChanges[pd.outParamChangeCount++] = {static_cast<int32_t>(i % kBoundCount), 0, 0.5f};
    }
    bool Run(uint32_t slot = 0) { return manager->TearDownBrenvikProcessData(pd, vst, slot, *handler, true); }
    void DrainMessages(uint32_t slot = 0)
    {
        Processor::OutputPacket message;
        while (manager->GetQueues(slot).mMessageOutputQueue.Pop(message))
        {
            // The flag tells which allocator owns the payload. Popping from the front also
            // releases arena payloads in the order they were allocated, which the arena insists
            // on.
            if (DataPacketArenaFlag(message) == 1)
                manager->GetArena(slot).Release(message.data, message.size);
            else
                ProcessDataManager::FreeHeapPayload(message.data);
        }
    }
};

TEST(ProcessDataManagerTearDown, SlotAndInstrumentChecks)
{
    TearDownRig rig;
    LogCapture capture;
    EXPECT_FALSE(rig.Run(4));
    EXPECT_EQ(capture.Matching("Wrong slot id in TearDownBrenvikProcessData: 4").size(), 1u);
    // Id 7999 differs from the rig's 7112, so a valid slot is still refused when the handler
    // belongs to another instrument.
    PlugInHandler stranger("Fake", 7999, rig.factories.processorFactory, nullptr);
    EXPECT_FALSE(rig.manager->TearDownBrenvikProcessData(rig.pd, rig.vst, 0, stranger, true));
    EXPECT_EQ(capture.Matching("Wrong InstrumentId in TearDownBrenvikProcessData: ").size(), 1u);
}

TEST(ProcessDataManagerTearDown, DataPacketsGoThroughTheArenaOrTheHeap)
{
    TearDownRig rig;
    const uint32_t lossy = rig.AddVst(
        []
        {
            ParamDescriptor descriptor = ProcessDataRig::Bound("Lossy", 6);
            descriptor.mCanLoseMessageFromProcessor = true;
            return descriptor;
        }());
    (void)lossy;
    // Four packets for four outcomes: 100 bytes fit the arena, 10000 bytes are too many for it and
    // are either dropped (id 6, which may lose messages) or put on the heap (id 3), and id 42 has
    // no parameter and is logged.
    rig.AddPacket(2, 100);
    rig.AddPacket(6, 10000);
    rig.AddPacket(3, 10000);
    rig.AddPacket(42, 8);
    LogCapture capture;
    EXPECT_TRUE(rig.Run());

    auto& queue = rig.manager->GetQueues(0).mMessageOutputQueue;
    Processor::OutputPacket message;
    ASSERT_TRUE(queue.Pop(message));
    EXPECT_EQ(message.id, 2);
    EXPECT_EQ(DataPacketArenaFlag(message), 1);
    EXPECT_EQ(std::memcmp(message.data, rig.payloads[0].data(), 100), 0);
    rig.manager->GetArena(0).Release(message.data, message.size);
    // The lossy parameter's oversized packet is dropped; the other's goes to the heap.
    ASSERT_TRUE(queue.Pop(message));
    EXPECT_EQ(message.id, 3);
    EXPECT_EQ(DataPacketArenaFlag(message), 0);
    EXPECT_EQ(message.size, 10000u);
    ProcessDataManager::FreeHeapPayload(message.data);
    EXPECT_FALSE(queue.Pop(message));
    EXPECT_EQ(capture.Matching("Audio Engine parameter not found on processor (ProcessorParamId =42)").size(),
              1u);
    // The count goes back to 0 even though two of the four packets were never queued, so the next
    // block doesn't handle them again.
    EXPECT_EQ(rig.pd.DataOut().count, 0u);
}

TEST(ProcessDataManagerTearDown, TooManyPacketsAreCutAtTheQueueCapacity)
{
    TearDownRig rig;
    // The message queue takes 512, so 88 of the 600 packets are left over, and they share a single
    // log line instead of having one each.
    for (int i = 0; i < 600; ++i)
        rig.AddPacket(1, 4);
    LogCapture capture;
    EXPECT_TRUE(rig.Run());
    EXPECT_EQ(capture.Matching("overflow too many output messages").size(), 1u);
    EXPECT_EQ(rig.manager->GetQueues(0).mMessageOutputQueue.Size(), 512u);
    rig.DrainMessages();
}

TEST(ProcessDataManagerTearDown, FullOutputQueueStopsConversionUntilCleared)
{
    TearDownRig rig;
    auto& queue = rig.manager->GetQueues(0).mParamOutputQueue;
    for (int i = 0; i < 4000; ++i)
        ASSERT_TRUE(queue.Push({1, 0, 0.0f}));
    // With 4000 entries queued, 96 of the 200 changes fit before the queue is full at 4096. The
    // other 104 are discarded, not kept for the next block: the change count is 0 afterwards.
    rig.AddOutChanges(200);
    LogCapture capture;
    EXPECT_TRUE(rig.Run());
    EXPECT_EQ(queue.Size(), 4096u);
    EXPECT_EQ(capture.Matching("No more space available in the parameter output queue").size(), 1u);
    EXPECT_TRUE(rig.manager->HasOutputOverflow(0));
    EXPECT_EQ(rig.pd.outParamChangeCount, 0u);

    queue.Flush();
    rig.AddOutChanges(10);
    // The queue is empty by now, yet these ten changes are dropped too: the overflow flag alone
    // blocks the conversion, and it stays set until ClearOutputOverflow.
    EXPECT_TRUE(rig.Run());
    EXPECT_EQ(queue.Size(), 0u);
    rig.manager->ClearOutputOverflow(0);
    rig.AddOutChanges(10);
    EXPECT_TRUE(rig.Run());
    EXPECT_EQ(queue.Size(), 10u);
}

TEST(ProcessDataManagerTearDown, EditorDataIsReleasedAndFeedbackCopied)
{
    TearDownRig rig;
    Processor::OutputPacket incoming;
    incoming.id = 3;
    incoming.size = 4;
    // Allocated with the manager's own heap function because the payload ends in the release
    // queue, where the receiver frees it with FreeHeapPayload.
    incoming.data = ProcessDataManager::AllocateHeapPayload(4);
    rig.pd.DataIn().items[0] = incoming;
    rig.pd.DataIn().count = 1;

    rig.manager->ResizeFeedbackRings(0, 1);
    ProcessDataManager::FeedbackRing& ring = *rig.manager->GetFeedbackRings(0)[0];
    // Capacity and buffer are set by hand and must agree. A ring of 8 holds 7 samples at most,
    // since equal read and write positions mean empty.
    ring.mCapacity = 8;
    ring.mBuffer.assign(8, 0.0f);
    float stream[6] = {1, 2, 3, 4, 5, 6};
    float* streams[1] = {stream};
    rig.pd.auxOutputs = streams;
    rig.pd.auxOutputCount = 1;
    rig.pd.frameCount = 6;
    EXPECT_TRUE(rig.Run());
    EXPECT_TRUE(rig.Run());

    ProcessDataManager::DataMessage released;
    ASSERT_TRUE(rig.manager->GetQueues(0).mReleaseQueue.Pop(released));
    // The same pointer comes out, so the tear-down hands the payload on instead of copying or
    // freeing it.
    EXPECT_EQ(released.mPayload, incoming.data);
    ProcessDataManager::FreeHeapPayload(released.mPayload);
    EXPECT_EQ(rig.pd.DataIn().count, 0u);
    // Six samples, then the one free of the remaining two (one slot stays free).
    EXPECT_EQ(ring.mWrite.load(), 7u);
    EXPECT_EQ(ring.mBuffer[6], 1.0f);
}

// The slot's output, as one channel, for the editor's oscilloscope.
TEST(ProcessDataManagerTearDown, TheOutputReachesItsHistoriesAsTheMeanOfTheChannels)
{
    TearDownRig rig;
    const std::shared_ptr<JuceBrenvikLib::AudioHistoryBuffer>& history = rig.manager->GetOutputHistory(0);
    // The rate sizes the output history as well: 40 / 5 + 1 = 9 samples.
    rig.manager->SetFeedbackRingsRate(40.0f);
    ASSERT_EQ(history->mCapacity, 9u);
    float left[4] = {1, 2, 3, 4};
    float right[4] = {3, 2, 1, 0};
    float* channels[2] = {left, right};
    rig.pd.outputs = channels;
    rig.pd.outputCount = 2;
    rig.pd.frameCount = 4;
    EXPECT_TRUE(rig.Run());
    std::vector<float> out;
    // The means are (1+3)/2, (2+2)/2, (3+1)/2 and (4+0)/2, all 2. This read also takes the samples
    // out, so the next one finds four and not eight.
    EXPECT_EQ(history->Read(out, 100), 4u);
    EXPECT_EQ(out, (std::vector<float>{2, 2, 2, 2}));
    // One channel goes as it is; another slot's history stays empty.
    rig.pd.outputCount = 1;
    EXPECT_TRUE(rig.Run());
    out.clear();
    EXPECT_EQ(history->Read(out, 100), 4u);
    EXPECT_EQ(out, (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(rig.manager->GetOutputHistory(1)->Available(), 0u);
}

TEST(ProcessDataManagerTearDown, EngineMidiReachesTheHost)
{
    TearDownRig rig;
    // Six messages give five events, as the program change (0xC0) has no counterpart. The note-on
    // with velocity 0 becomes a note-off, and pressure and bend travel as the VST3 controller
    // numbers 131 and 129.
    const uint8_t messages[][3] = {{0x91, 60, 100}, {0x91, 61, 0}, {0xA0, 62, 50},
                                   {0xB2, 7, 90},   {0xE0, 1, 64}, {0xC0, 5, 0}};
    for (const auto& bytes : messages)
    {
        Processor::MidiEvent& event = rig.pd.midiOut[rig.pd.midiOutCount++];
        std::memcpy(event.data, bytes, 3);
        SetMidiEventOffset(event, 7);
    }
    EXPECT_TRUE(rig.Run());
    const std::vector<Vst::Event>& out = rig.hostOut.events;
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0].type, Vst::Event::kNoteOnEvent);
    EXPECT_EQ(out[0].noteOn.channel, 1);
    EXPECT_EQ(out[0].sampleOffset, 7);
    EXPECT_FLOAT_EQ(out[0].noteOn.velocity, 100.0f / 127.0f);
    EXPECT_EQ(out[1].type, Vst::Event::kNoteOffEvent);
    EXPECT_EQ(out[2].midiCCOut.controlNumber, 131);
    EXPECT_EQ(out[2].midiCCOut.value, 62);
    EXPECT_EQ(out[3].midiCCOut.controlNumber, 7);
    EXPECT_EQ(out[3].midiCCOut.channel, 2);
    EXPECT_EQ(out[4].midiCCOut.controlNumber, 129);
    EXPECT_EQ(out[4].midiCCOut.value2, 64);

    rig.hostOut.events.clear();
    rig.manager->SetMidiOutEnabled(false);
    rig.pd.midiOutCount = 1;
    EXPECT_TRUE(rig.Run());
    EXPECT_TRUE(rig.hostOut.events.empty());
}

TEST(ProcessDataManagerTearDown, NotesOfAnotherSlotAreReportedForItAndForSlotZero)
{
    TearDownRig rig;
    rig.owner.output.SetEnabled(true);
    rig.owner.output.SetProtocolMode(1);
    const uint8_t on[3] = {0x90, 60, 127};
    // The note goes in as an input event of the block, not as engine output. Note 60 on base 200
    // is parameter 260, reported first under slot 1's id and then under the plain id of slot 0,
    // with velocity 127 scaled to 1.
    std::memcpy(rig.pd.midiEvents[0].data, on, 3);
    rig.pd.midiEventCount = 1;
    EXPECT_TRUE(rig.Run(1));

    auto& queue = rig.manager->GetQueues(1).mParamOutputQueue;
    ProcessDataManager::ReportedChange change;
    ASSERT_TRUE(queue.Pop(change));
    EXPECT_EQ(change.id, static_cast<int32_t>(MakeParamId(1, kNoteBase + 60)));
    EXPECT_FLOAT_EQ(change.value, 1.0f);
    ASSERT_TRUE(queue.Pop(change));
    EXPECT_EQ(change.id, static_cast<int32_t>(kNoteBase + 60));
    EXPECT_FLOAT_EQ(change.value, 1.0f);

    OutputMidiManager::ParamPacket packet;
    ASSERT_TRUE(rig.owner.output.GetEngineParamQueue().Pop(packet));
    EXPECT_EQ(packet.mParamId, MakeParamId(1, kNoteBase + 60));
    uint32_t note = 0;
    ASSERT_TRUE(rig.owner.output.GetMidiOutputQueue().Pop(note));
    // The message is packed with the status in the lowest byte, then note and velocity: 0x7F3C90.
    EXPECT_EQ(note, 0x90u | (60u << 8) | (127u << 16));
    EXPECT_TRUE(rig.owner.output.TakeWakeFlag());

    const uint8_t off[3] = {0x80, 60, 0};
    std::memcpy(rig.pd.midiEvents[0].data, off, 3);
    rig.pd.midiEventCount = 1;
    EXPECT_TRUE(rig.Run(1));
    ASSERT_TRUE(queue.Pop(change));
    EXPECT_FLOAT_EQ(change.value, 0.0f);
    ASSERT_TRUE(queue.Pop(change));
    EXPECT_EQ(change.id, static_cast<int32_t>(kNoteBase + 60));
    EXPECT_FLOAT_EQ(change.value, 0.0f);
}

TEST(ProcessDataManagerTearDown, BlockWithOutputsAllocatesNothing)
{
    TearDownRig rig;
    rig.AddPacket(2, 64);
    rig.AddOutChanges(20);
    rig.pd.midiOut[0].data[0] = 0x90;
    rig.pd.midiOut[0].data[1] = 60;
    rig.pd.midiOut[0].data[2] = 90;
    rig.pd.midiOutCount = 1;
    // Room is made before counting starts, since growth of the fake host's own vector would
    // otherwise be counted. The 64-byte packet must likewise land in the arena, because a heap
    // payload would be an allocation.
    rig.hostOut.events.reserve(8);
    Brenvik::testing::StartCountingAllocations();
    EXPECT_TRUE(rig.Run());
    EXPECT_EQ(Brenvik::testing::StopCountingAllocations(), 0);
    rig.DrainMessages();
}

} // namespace
} // namespace Brenvik::WrapperLib
