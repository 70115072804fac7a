/*
 * Covers what the manager keeps for its slots: fixed-size queues, the arena for message payloads,
 * mirrored parameter values, overflow flags and feedback rings. Queued messages own their
 * payloads, so flushing a slot or destroying the manager has to free them, arena payloads strictly
 * in allocation order. The arena tests follow its write and free offsets by number, and the queue
 * tests check capacity, order and use from two threads. The remaining tests attach a controller or
 * an owner and check what set-up, an engine change or a new sample rate does to that state.
 */
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataWithBuffers.h"
#include "wrapperlib/src/core/BrenvikProcessor/fixtures/ProcessDataRig.h"
#include "wrapperlib/src/core/Midi/fixtures/FakeMidiPorts.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"

namespace Brenvik::WrapperLib
{
namespace
{

using Queues = ProcessDataManager::SlotQueues;

// Fills a queue with default items until it refuses; the count it took.
template <typename Ring> size_t FillUntilRefused(Ring& ring)
{
    size_t count = 0;
    // The element type is taken from what Peek points to; decltype doesn't run the call. The
    // braces zero the item, so message payload pointers are null.
    typename std::remove_reference_t<decltype(*ring.Peek())> item{};
    while (ring.Push(item))
        ++count;
    return count;
}

TEST(ProcessDataManagerTest, EveryQueueHoldsItsCapacityAndRefusesMore)
{
    ProcessDataManager manager;
    for (uint32_t slot = 0; slot < ProcessDataManager::kQueueSlotCount; ++slot)
    {
        Queues& queues = manager.GetQueues(slot);
        EXPECT_EQ(FillUntilRefused(queues.mMessageInputQueue), 4096u);
        EXPECT_EQ(FillUntilRefused(queues.mParamInputQueue), 16384u);
        EXPECT_EQ(FillUntilRefused(queues.mForwardedParamQueue), 1792u);
        EXPECT_EQ(FillUntilRefused(queues.mUiMidiQueue), 1024u);
        EXPECT_EQ(FillUntilRefused(queues.mHeldBackMidiQueue), 1024u);
        EXPECT_EQ(FillUntilRefused(queues.mMessageOutputQueue), 512u);
        EXPECT_EQ(FillUntilRefused(queues.mParamOutputQueue), 4096u);
        EXPECT_EQ(FillUntilRefused(queues.mReleaseQueue), 4096u);
        // Null payloads: nothing to free at destruction.
    }
}

TEST(ProcessDataManagerTest, QueuesKeepOrderAndRoomAfterPops)
{
    ProcessDataManager manager;
    auto& ring = manager.GetQueues(0).mParamOutputQueue;
    // All 4096 places are usable here, unlike in the feedback rings, which keep one free to tell
    // full from empty.
    for (int32_t i = 0; i < 4096; ++i)
        ASSERT_TRUE(ring.Push({i, i, static_cast<float>(i)}));
    EXPECT_FALSE(ring.Push({-5, 0, 0.0f}));
    ProcessDataManager::ReportedChange change;
    ASSERT_TRUE(ring.Pop(change));
    EXPECT_EQ(change.id, 0);
    // One popped, one more fits, and wrapping keeps the order.
    EXPECT_TRUE(ring.Push({4096, 0, 0.0f}));
    for (int32_t expected = 1; expected <= 4096; ++expected)
    {
        ASSERT_TRUE(ring.Pop(change));
        ASSERT_EQ(change.id, expected);
    }
    EXPECT_FALSE(ring.Pop(change));
    EXPECT_TRUE(ring.IsEmpty());
}

TEST(ProcessDataManagerTest, OneProducerOneConsumerAcrossThreads)
{
    ProcessDataManager manager;
    auto& ring = manager.GetQueues(1).mForwardedParamQueue;
    constexpr int32_t kCount = 200000;
    std::thread producer(
        [&]
        {
            // The index moves on only after a successful push, so a full queue makes the producer
            // try the same item again. 200000 items through 1792 places take the queue round more
            // than 111 times.
            for (int32_t i = 0; i < kCount;)
            {
                if (ring.Push({i, 0.0f, i}))
                    ++i;
            }
        });
    int32_t expected = 0;
    ProcessDataManager::ForwardedParamChange change;
    while (expected < kCount)
    {
        if (!ring.Pop(change))
            continue;
        // Both fields carry the same number, so a lost, repeated or half-written item shows up as
        // a mismatch.
        ASSERT_EQ(change.mParamId, expected);
        ASSERT_EQ(change.mSampleOffset, expected);
        ++expected;
    }
    producer.join();
    EXPECT_TRUE(ring.IsEmpty());
}

TEST(RingArenaTest, WrapsToTheStartOnlyPastTheRing)
{
    RingArena arena;
    // Bring the offsets to W = 32760, F = 100.
    const void* first = arena.Allocate(100);
    arena.Release(first, 100);
    // The sizes add up to 32660, which takes the write offset from 100 to 32760. The released 100
    // bytes at the start are the room used after wrapping.
    for (uint64_t size : {8192u, 8192u, 8192u, 8084u})
        ASSERT_NE(arena.Allocate(size), nullptr);
    ASSERT_EQ(arena.GetWriteOffset(), 32760u);
    ASSERT_EQ(arena.GetFreeOffset(), 100u);

    // Placed at 32760, the tail taking what runs past the ring.
    auto* late = static_cast<uint8_t*>(arena.Allocate(200));
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(arena.GetWriteOffset(), 32960u);
    std::memset(late, 0xAB, 200);
    // Beyond the ring: back to 0, since 50 < 100.
    auto* wrapped = static_cast<uint8_t*>(arena.Allocate(50));
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(late - wrapped, 32760);
    EXPECT_EQ(arena.GetWriteOffset(), 50u);
    // Up to the oldest payload, never onto it.
    EXPECT_EQ(arena.Allocate(50), nullptr);
    EXPECT_NE(arena.Allocate(49), nullptr);
    EXPECT_EQ(arena.Allocate(1), nullptr);
    // Released in order, the late payload first, then the wrapped ones.
    arena.Release(arena.GetOldestPosition(), 32660);
    EXPECT_EQ(arena.GetOldestPosition(), late);
    arena.Release(late, 200);
    EXPECT_EQ(arena.GetOldestPosition(), wrapped);
}

TEST(RingArenaTest, RefusesOversizeAndFullAllocations)
{
    RingArena arena;
    // The limit applies to a single allocation, so this fails although the arena is empty.
    EXPECT_EQ(arena.Allocate(RingArena::kMaxAllocation + 1), nullptr);
    const void* a = arena.Allocate(8192);
    ASSERT_NE(a, nullptr);
    // The fifth block starts at exactly 32768 and is still placed there instead of wrapping, which
    // is how the write offset reaches 40960.
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(arena.Allocate(8192), nullptr);
    // W = 40960, F = 0: nothing fits until the oldest is released.
    EXPECT_EQ(arena.Allocate(1), nullptr);
    arena.Release(a, 8192);
    // With the free offset at 8192, the wrapped block must stay below it: 8191 bytes fit, and they
    // start where the first block was.
    EXPECT_EQ(arena.Allocate(8191), a);
}

TEST(RingArenaTest, ReleasesOnlyInAllocationOrder)
{
    RingArena arena;
    const void* a = arena.Allocate(16);
    const void* b = arena.Allocate(16);
    // Turns the outcome of a release into text: the exception's message, or an empty string when
    // the arena accepted it.
    const auto messageOf = [&](const void* payload)
    {
        try
        {
            arena.Release(payload, 16);
        }
        catch (const std::logic_error& error)
        {
            return std::string(error.what());
        }
        return std::string();
    };
    // Anything but the oldest payload counts as a double free, even one that is still allocated. A
    // refused release changes nothing, so both blocks can still be released in order below.
    EXPECT_EQ(messageOf(b), "double free");
    EXPECT_EQ(messageOf(nullptr), "invalid free");
    EXPECT_EQ(messageOf(a), "");
    EXPECT_EQ(messageOf(a), "double free");
    EXPECT_EQ(messageOf(b), "");
}

// A packet as the tear-down queues it: its payload in the slot's arena, or on
// the heap when the arena is full.
Processor::OutputPacket QueuedPacket(ProcessDataManager& manager, uint32_t slot, uint64_t size, bool inArena)
{
    Processor::OutputPacket packet;
    packet.id = 7;
    packet.size = size;
    // An arena payload takes its place in the release order here, at allocation. Packets must
    // therefore be queued in the order they were made, or flushing the slot will throw.
    packet.data =
        inArena ? manager.GetArena(slot).Allocate(size) : ProcessDataManager::AllocateHeapPayload(size);
    DataPacketArenaFlag(packet) = inArena ? 1 : 0;
    return packet;
}

ProcessDataManager::DataMessage HeapMessage(uint64_t size)
{
    // The queue that takes this message becomes the owner of the payload; whoever empties it has
    // to free the memory.
    return {3, size, ProcessDataManager::AllocateHeapPayload(size)};
}

TEST(ProcessDataManagerTest, DestructionFreesEverythingStillQueued)
{
    auto manager = std::make_unique<ProcessDataManager>();
    for (uint32_t slot = 0; slot < ProcessDataManager::kQueueSlotCount; ++slot)
    {
        Queues& queues = manager->GetQueues(slot);
        ASSERT_TRUE(queues.mMessageInputQueue.Push(HeapMessage(40)));
        ASSERT_TRUE(queues.mReleaseQueue.Push(HeapMessage(3)));
        ASSERT_TRUE(queues.mMessageOutputQueue.Push(QueuedPacket(*manager, slot, 64, true)));
        // A heap packet between two arena packets makes the destructor look at the flag of each
        // one and still release the arena payloads in order, 64 bytes and then 32.
        ASSERT_TRUE(queues.mMessageOutputQueue.Push(QueuedPacket(*manager, slot, 900, false)));
        ASSERT_TRUE(queues.mMessageOutputQueue.Push(QueuedPacket(*manager, slot, 32, true)));
        ASSERT_TRUE(queues.mParamInputQueue.Push({51, 4, 0.5f}));
        ASSERT_TRUE(queues.mUiMidiQueue.Push({}));
    }
    // Capturing starts after construction, so the single "In" and "Out" lines come from the
    // destructor.
    Brenvik::testing::LogCapture capture({"internal", "exit"});
    manager.reset();
    EXPECT_TRUE(capture.Matching("failed").empty());
    EXPECT_EQ(capture.Matching("In : ProcessDataManager:").size(), 1u);
    EXPECT_EQ(capture.Matching("Out : ProcessDataManager:").size(), 1u);
}

TEST(ProcessDataManagerTest, FlushEmptiesTheSlotAndKeepsMidiUnlessAll)
{
    ProcessDataManager manager;
    Queues& queues = manager.GetQueues(2);
    ASSERT_TRUE(queues.mMessageInputQueue.Push(HeapMessage(20)));
    ASSERT_TRUE(queues.mMessageOutputQueue.Push(QueuedPacket(manager, 2, 10, true)));
    ASSERT_TRUE(queues.mParamInputQueue.Push({51, 4, 0.5f}));
    ASSERT_TRUE(queues.mForwardedParamQueue.Push({4, 0.5f, 3}));
    ASSERT_TRUE(queues.mParamOutputQueue.Push({4, 0, 0.5f}));
    ASSERT_TRUE(queues.mUiMidiQueue.Push({}));
    ASSERT_TRUE(queues.mHeldBackMidiQueue.Push({}));
    // A value in a neighbouring slot, to show that the flush stays within slot 2.
    ASSERT_TRUE(manager.GetQueues(1).mParamInputQueue.Push({51, 4, 0.5f}));

    // With false, the UI and held-back MIDI events survive while the other queues are emptied; the
    // call with true further down clears them as well.
    manager.FlushSlot(2, false);
    EXPECT_TRUE(queues.mMessageInputQueue.IsEmpty());
    EXPECT_TRUE(queues.mMessageOutputQueue.IsEmpty());
    EXPECT_TRUE(queues.mParamInputQueue.IsEmpty());
    EXPECT_TRUE(queues.mForwardedParamQueue.IsEmpty());
    EXPECT_TRUE(queues.mParamOutputQueue.IsEmpty());
    EXPECT_EQ(queues.mUiMidiQueue.Size(), 1u);
    EXPECT_EQ(queues.mHeldBackMidiQueue.Size(), 1u);
    // Equal offsets mean that the flushed packet's 10 bytes were released in the arena and not
    // just dropped from the queue.
    EXPECT_EQ(manager.GetArena(2).GetFreeOffset(), manager.GetArena(2).GetWriteOffset());
    // Other slots are left alone.
    EXPECT_EQ(manager.GetQueues(1).mParamInputQueue.Size(), 1u);

    manager.FlushSlot(2, true);
    EXPECT_TRUE(queues.mUiMidiQueue.IsEmpty());
    EXPECT_TRUE(queues.mHeldBackMidiQueue.IsEmpty());
}

TEST(ProcessDataManagerTest, FlushRefusesAnArenaPayloadOutOfOrder)
{
    ProcessDataManager manager;
    Queues& queues = manager.GetQueues(0);
    const Processor::OutputPacket first = QueuedPacket(manager, 0, 16, true);
    const Processor::OutputPacket second = QueuedPacket(manager, 0, 16, true);
    // The older payload was never queued: the message thread lost track.
    ASSERT_TRUE(queues.mMessageOutputQueue.Push(second));
    try
    {
        // The flush meets the second payload while the first is still the oldest in the arena. It
        // must throw then, since releasing out of order would free bytes that are still in use.
        manager.FlushSlot(0, true);
        FAIL() << "no exception";
    }
    catch (const std::logic_error& error)
    {
        EXPECT_EQ(std::string(error.what()), "forgot to free");
    }
    // Once the first 16 bytes are released, the second payload is the oldest, so nothing blocks
    // its release any more.
    manager.GetArena(0).Release(first.data, first.size);
}

class ProcessDataManagerSetUpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fixture::EnsureStandardInstrument();
        fixture::InstrumentBuilder product(ControllerDescriptors::kProductInstrumentId);
        // The descriptors outlast a single test, so the parameters are added only while there are
        // none. Their order matters: it gives the two controls the ids 1 and 2 that the engine
        // change test expects.
        if (product.IsEmpty())
        {
            product.AddVst("Gain");
            product.AddVst("VST3_CtrlAllNotesOff");
            product.AddVst("VST3_CtrlAllSoundsOff");
        }
    }

    // The false makes the smart pointer take over the reference the new object starts with. Adding
    // another would keep the controller alive for good.
    Steinberg::IPtr<fixture::TestController> mController{new fixture::TestController, false};
};

TEST_F(ProcessDataManagerSetUpTest, SetUpFindsTheHelpersOfSlot0)
{
    ProcessDataManager manager;
    // Without an engine host the call leaves the manager not set up, so a later call with a host
    // still counts as the first.
    manager.SetUp(nullptr, nullptr);
    EXPECT_FALSE(manager.IsSetUp());

    {
        Brenvik::testing::LogCapture capture({"internal"});
        // No instrument is loaded yet, so the channel parameter can't be found. That is logged but
        // doesn't fail the set-up.
        manager.SetUp(&mController->GetEngineHost(), nullptr);
        EXPECT_EQ(capture.Matching("Couldn't find \"MIDI Channel\" reserved param.").size(), 1u);
    }
    EXPECT_TRUE(manager.IsSetUp());
    EXPECT_FALSE(manager.GetMidiChannelParam());

    mController->Load(0, fixture::Standard::kInstrument);
    Brenvik::testing::LogCapture capture({"internal"});
    // The second call logs a complaint yet still looks everything up again, which is how the ids
    // of the instrument loaded in between are found.
    manager.SetUp(&mController->GetEngineHost(), nullptr);
    EXPECT_EQ(
        capture.Matching("second call to this function processDataManager::SetUp should not happen").size(),
        1u);
    EXPECT_EQ(manager.GetMidiChannelParam(), fixture::Standard::kMidiChannel);
    EXPECT_EQ(manager.GetNoteParamBase(0), fixture::Standard::kKeyboardNote);
    EXPECT_EQ(manager.GetController(), &mController->GetEngineHost());
}

TEST_F(ProcessDataManagerSetUpTest, AnEngineChangeMirrorsTheSlotsValues)
{
    ProcessDataManager manager;
    manager.SetUp(&mController->GetEngineHost(), nullptr);
    // Slot 1 has no instrument at this point: the value table stays empty and no id for the
    // notes-off control is known.
    manager.OnSlotEngineChanged(1);
    EXPECT_TRUE(manager.GetValueTables(1).mVstValues.empty());
    EXPECT_FALSE(manager.GetAllNotesOffId());

    mController->Load(1, fixture::Standard::kInstrument);
    manager.OnSlotEngineChanged(1);
    const ProcessDataManager::ValueTables& tables = manager.GetValueTables(1);
    const ParameterDescriptors& descriptors =
        ParameterDescriptors::GetDescriptors(fixture::Standard::kInstrument);
    ASSERT_EQ(tables.mVstValues.size(), descriptors.GetVstParamDescriptors().size());
    ASSERT_EQ(tables.mInternalValues.size(), descriptors.GetInternalParamDescriptors().size());
    EXPECT_FLOAT_EQ(tables.mVstValues[fixture::Standard::kCutoff], 0.25f);
    // Internal parameters have a table of their own, so their ids must go through GetTableIndex,
    // while the VST parameter above is indexed by its id directly.
    EXPECT_FLOAT_EQ(tables.mInternalValues[GetTableIndex(fixture::Standard::kMpeNoteChannels)], 1.0f);
    // Data values have no float to mirror.
    EXPECT_FLOAT_EQ(tables.mInternalValues[GetTableIndex(fixture::Standard::kData)], 0.0f);
    EXPECT_EQ(manager.GetAllNotesOffId(), 1u);
    EXPECT_EQ(manager.GetAllSoundsOffId(), 2u);
    // Ids of slot 1 lie 1000000 above those of slot 0.
    EXPECT_EQ(manager.GetNoteParamBase(1), fixture::Standard::kKeyboardNote + 1000000u);
    EXPECT_TRUE(manager.GetValueTables(0).mVstValues.empty());
}

// An owner whose MIDI output speaks to a fake keyboard port.
class KeyboardOwner : public testing::FakeOwner
{
public:
    OutputMidiManager* GetOutputMidiManager() override { return &keyboard; }

    // Must stay declared before the keyboard: members are initialised in declaration order, and
    // the port factory below is built from this pointer.
    std::shared_ptr<testing::FakePortLog> port = std::make_shared<testing::FakePortLog>();
    // The test runs the send thread's pass itself.
    OutputMidiManager keyboard{nullptr, MidiRPN::kUnsigned,
                               std::make_unique<testing::FakeMidiOutputPortFactory>(port),
                               /*startSendThread=*/false};
};

TEST(ProcessDataManagerTest, AnEngineChangeOfSlot0EndsTheNotesOfAControllerInTheSecondMode)
{
    using Bytes = std::vector<std::vector<uint8_t>>;
    struct Case
    {
        uint32_t slot;
        bool enabled;
        int32_t mode;
        bool told;
    };
    for (const Case& c :
         {Case{0, true, 2, true}, Case{0, true, 1, false}, Case{0, false, 2, false}, Case{1, true, 2, false}})
    {
        SCOPED_TRACE(::testing::Message()
                     << "slot " << c.slot << " mode " << c.mode << " enabled " << c.enabled);
        KeyboardOwner owner;
        ASSERT_TRUE(owner.keyboard.OpenOutputPort(0, "Keys"));
        owner.keyboard.SetEnabled(c.enabled);
        owner.keyboard.SetProtocolMode(c.mode);
        ProcessDataManager manager;
        manager.SetOwner(&owner);
        manager.OnSlotEngineChanged(c.slot);
        EXPECT_EQ(owner.keyboard.TakeWakeFlag(), c.told);
        // No send thread runs here, so the queued messages reach the fake port only through this
        // call.
        owner.keyboard.ProcessMidiOutputQueue();
        // Controller 0x7B is "all notes off" in MIDI, sent on the first two channels.
        const Bytes told{{0xB0, 0x7B, 0x00}, {0xB1, 0x7B, 0x00}};
        EXPECT_EQ(owner.port->Messages(), c.told ? told : Bytes{});
    }

    // A full ring refuses each message with a line of its own.
    KeyboardOwner owner;
    owner.keyboard.SetEnabled(true);
    owner.keyboard.SetProtocolMode(2);
    ProcessDataManager manager;
    manager.SetOwner(&owner);
    // An engine change queues two messages, so half the capacity in calls fills the queue, which
    // nothing drains here. The next call then has both of its messages refused.
    for (size_t k = 0; k < OutputMidiManager::kQueueCapacity / 2; ++k)
        manager.OnSlotEngineChanged(0);
    Brenvik::testing::LogCapture capture({"parameters"});
    manager.OnSlotEngineChanged(0);
    EXPECT_EQ(capture.Matching("No more space available in the midi notes outputqueue").size(), 2u);
}

TEST(ProcessDataManagerTest, OverflowFlagsAndFeedbackRingsPerSlot)
{
    ProcessDataManager manager;
    manager.SetOutputOverflow(2);
    EXPECT_TRUE(manager.HasOutputOverflow(2));
    EXPECT_FALSE(manager.HasOutputOverflow(1));
    manager.ClearOutputOverflow(2);
    EXPECT_FALSE(manager.HasOutputOverflow(2));

    manager.ResizeFeedbackRings(1, 3);
    ASSERT_EQ(manager.GetFeedbackRings(1).size(), 3u);
    for (const auto& ring : manager.GetFeedbackRings(1))
        EXPECT_NE(ring, nullptr);
    // Shrinking drops the surplus rings, so a reference to one of those must not be used
    // afterwards.
    manager.ResizeFeedbackRings(1, 1);
    EXPECT_EQ(manager.GetFeedbackRings(1).size(), 1u);
    EXPECT_TRUE(manager.IsMidiOutEnabled());
}

TEST(ProcessDataManagerTest, FeedbackRingsFollowTheSampleRate)
{
    ProcessDataManager manager;
    manager.ResizeFeedbackRings(0, 1);
    manager.ResizeFeedbackRings(2, 2);
    ProcessDataManager::FeedbackRing& ring = *manager.GetFeedbackRings(0)[0];
    EXPECT_EQ(ring.mCapacity, 1u);
    EXPECT_EQ(ring.mBuffer.size(), 1u);

    // A ring holds a fifth of a second plus the one place that stays free: 48000 / 5 + 1 = 9601,
    // and 44100 / 5 + 1 = 8821 below. At rate 0 just that one place is left.
    manager.SetFeedbackRingsRate(48000.0f);
    EXPECT_EQ(ring.mCapacity, 9601u);
    EXPECT_EQ(ring.mBuffer.size(), 9601u);
    for (const auto& other : manager.GetFeedbackRings(2))
        EXPECT_EQ(other->mCapacity, 9601u);

    // The same rate keeps the storage and what it holds.
    ring.mWrite = 5;
    const float* storage = ring.mBuffer.data();
    manager.SetFeedbackRingsRate(48000.0f);
    EXPECT_EQ(ring.mBuffer.data(), storage);
    EXPECT_EQ(ring.mWrite.load(), 5u);

    // A new rate starts empty; a rate that is no number gives one value.
    manager.SetFeedbackRingsRate(44100.0f);
    EXPECT_EQ(ring.mCapacity, 8821u);
    EXPECT_EQ(ring.mWrite.load(), ring.mRead.load());
    manager.SetFeedbackRingsRate(std::nanf(""));
    EXPECT_EQ(ring.mCapacity, 1u);
    // Engine initialisation sets the rings back to rate 0.
    manager.SetFeedbackRingsRate(96000.0f);
    // The count doesn't change, so the ring object itself stays and the reference taken at the
    // start is still valid; its capacity alone goes back to 1.
    manager.ResizeFeedbackRings(0, 1);
    EXPECT_EQ(ring.mCapacity, 1u);
    EXPECT_FALSE(ring.mLock.load());
}

} // namespace
} // namespace Brenvik::WrapperLib
