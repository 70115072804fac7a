/*
 * Exercises both directions of ProcessDataManager against a fake host and a fake engine. The
 * fixture registers a few parameters, sets the manager up and stops its timer, so that each tick
 * comes from DrainOnce. Tests of the way down push values and look into the queues or the engine's
 * call log; tests of the way up fill the output queues by hand and look at what the host received.
 * The last test leaves setup out on purpose and so does not use the fixture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsMixerTestRig.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{
namespace
{

using testing::FakeEngineHost;
using testing::HostBlock;
using testing::MixerRig;

// An internal float parameter of slot 1 and a data parameter of slot 0, both
// bound to engine parameters of the fake engine.
constexpr uint32_t kFloatId = 1000000u + (kInternalParamFlag | 20u);
// No slot offset is added, so this id and the next belong to slot 0.
constexpr uint32_t kDataId = kInternalParamFlag | 21u;
constexpr uint32_t kVariableId = kInternalParamFlag | 22u;

// One tick of the drain, on the message thread as its timer runs it (where
// one runs); the tick restarts the timer at the pace it chose, so the timer
// is stopped again, lest a tick of its own fall between the test's steps.
// That pace.
int DrainOnce(ProcessDataManager& manager)
{
    // Written inside the lambda and returned after it, so the helper relies on RunForHostCall
    // finishing the work before it returns.
    int period = 0;
    MessageThread::RunForHostCall(
        [&]
        {
            manager.timerCallback();
            // Must be read before stopTimer, which sets the interval to 0. That 0 also makes the
            // next tick start the timer again, whatever pace it chooses.
            period = manager.getTimerInterval();
            manager.stopTimer();
        });
    return period;
}

// Order in SetUp matters: parameters are registered and the instrument is loaded before the
// manager is set up, and the recorded traffic is cleared last.
class UiPathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ParamDescriptor& cutoff = mRig.host.Add(kFloatId, "Cutoff", ParamValue(0.5f));
        // The engine's own index, unrelated to the id; the call log shows it as the 3 in
        // "8:3=0.5".
        cutoff.mEngineParamIndex = 3;
        // The default's 8 bytes are the size limit for this parameter, which the refusal test
        // exceeds by one.
        ParamDescriptor& sample = mRig.host.Add(kDataId, "SampleData", ParamValue(std::string(8, 'x')));
        sample.mEngineParamIndex = 5;
        ParamDescriptor& variable =
            mRig.host.Add(kVariableId, "VariableData", ParamValue(std::string("abc")));
        // Lifts the size limit, so the 3 bytes of "abc" bound nothing.
        variable.mStorageFlags = kVariableSizeData;
        variable.mEngineParamIndex = 6;
        mRig.controller->Load(0, fixture::Standard::kInstrument);
        mRig.processData->SetUp(&mRig.controller->GetEngineHost(), mRig.mixer.get());
        // The keyboard test builds its ids on this base, so a different one would make it fail for
        // the wrong reason.
        ASSERT_EQ(mRig.processData->GetNoteParamBase(0), fixture::Standard::kKeyboardNote);
        // The tests run the drain themselves: the periodic one would race them.
        // A tick may already have come while the rig was set up (the message
        // thread outlives earlier tests of the process): forget what it did.
        MessageThread::RunForHostCall(
            [this]
            {
                // On the message thread, where the timer runs, so no tick can be halfway through
                // while the records are cleared.
                Manager().stopTimer();
                mRig.host.received.clear();
                mRig.host.resends = 0;
            });
    }

    // Passes the 4 bytes of the float, which is exactly the size of a float parameter's default.
    bool Push(uint32_t id, float value)
    {
        return Manager().PushParamDataToProcessorFromUIThread(id, &value, 4);
    }
    ProcessDataManager& Manager() { return *mRig.processData; }

    MixerRig mRig{0, true};
};

TEST_F(UiPathTest, KeyboardNotesGoToEveryUiMidiQueueOfSlot0)
{
    const uint32_t note60 = fixture::Standard::kKeyboardNote + 60;
    mRig.host.Add(note60, "KeyboardNote61", ParamValue(0.0f)).mTransmission = kNotTransmitted;
    // A value of 1.0 becomes 127 and a note-on, 0.0 becomes 0 and a note-off. The note is 60 both
    // times, the id's distance from the base.
    for (const auto& [value, status, velocity] : {std::tuple{1.0f, 0x90, 127}, {0.0f, 0x80, 0}})
    {
        ASSERT_TRUE(Push(note60, value));
        for (uint32_t slot = 0; slot < ProcessDataManager::kQueueSlotCount; ++slot)
        {
            Processor::MidiEvent event;
            // Popping in every slot leaves the queues empty for the second round and for the
            // IsEmpty check at the end.
            ASSERT_TRUE(Manager().GetQueues(slot).mUiMidiQueue.Pop(event)) << slot;
            EXPECT_EQ(event.data[0], status);
            EXPECT_EQ(event.data[1], 60);
            EXPECT_EQ(event.data[2], velocity);
        }
    }
    // Another parameter that never reaches the engine is accepted as is.
    mRig.host.Add(kInternalParamFlag | 200u, "ViewOnly", ParamValue(0.0f)).mTransmission = kNotTransmitted;
    Brenvik::testing::LogCapture capture({"internal"});
    EXPECT_TRUE(Push(kInternalParamFlag | 200u, 1.0f));
    EXPECT_EQ(capture.Matching("this message is not handled yet for param ViewOnly").size(), 1u);
    // The notes were popped above, so an entry here could only come from ViewOnly being taken for
    // a key.
    EXPECT_TRUE(Manager().GetQueues(0).mUiMidiQueue.IsEmpty());
}

TEST_F(UiPathTest, RefusalsAreLoggedAndAnswerFalse)
{
    struct Case
    {
        uint32_t id;
        uint64_t size;
        const char* category;
        const char* text;
    };
    // Each case gets past the checks before its own: the first id lies in a slot that does not
    // exist, the second has a valid slot but no descriptor, the third has a descriptor but 9 bytes
    // where the default holds 8.
    const Case cases[] = {
        {3000000u + 5u, 4, "internal", "out of range param id "},
        {kInternalParamFlag | 99u, 4, "internal",
         "message could not be delivered because descriptor does not exist for param "},
        {kDataId, 9, "internal", "message and data size are not coherent for param SampleData"},
    };
    // As long as the largest size pushed below, 16, so no push reads past its end.
    const std::string bytes(16, 'b');
    for (const Case& c : cases)
    {
        Brenvik::testing::LogCapture capture({c.category});
        EXPECT_FALSE(Manager().PushParamDataToProcessorFromUIThread(c.id, bytes.data(), c.size)) << c.text;
        // Exactly one line: a refusal must neither be silent nor go on to a later check that logs
        // too.
        EXPECT_EQ(capture.Matching(c.text).size(), 1u) << c.text;
    }
    // A variable-size parameter takes more than its default holds.
    mRig.host.processing = true;
    // With processing on, this takes the queue route; 16 bytes against a default of 3 would be
    // refused without the flag.
    EXPECT_TRUE(Manager().PushParamDataToProcessorFromUIThread(kVariableId, bytes.data(), 16));
}

TEST_F(UiPathTest, NotProcessingReachesTheEngineAtOnce)
{
    // Drops the calls made while the rig was set up, so that a match below comes from the two
    // pushes.
    mRig.fake.ClearLog();
    FakeEngineConfig config = mRig.fake.DefaultConfig();
    mRig.fake.Configure(config);
    // The host is not processing here, so the push returns only after the handler has taken the
    // value.
    EXPECT_TRUE(Push(kFloatId, 0.5f));
    const std::string payload(8, 'd');
    EXPECT_TRUE(Manager().PushParamDataToProcessorFromUIThread(kDataId, payload.data(), payload.size()));
    const std::string log = mRig.fake.CallLog();
    // 3 is Cutoff's engine index; in the data call below, 5 is that of SampleData and 8 the
    // payload's size.
    EXPECT_NE(log.find("8:3=0.5"), std::string::npos) << log;
    EXPECT_NE(log.find("10:5:8"), std::string::npos) << log;
    // The direct route must leave nothing queued, or the change would reach the engine a second
    // time once processing starts.
    EXPECT_TRUE(Manager().GetQueues(1).mParamInputQueue.IsEmpty());
    EXPECT_TRUE(Manager().GetQueues(0).mMessageInputQueue.IsEmpty());
}

TEST_F(UiPathTest, ProcessingQueues16384ValuesAndRefusesTheRest)
{
    mRig.host.processing = true;
    Brenvik::testing::LogCapture capture({"message"}, kLogError);
    int accepted = 0;
    // No block runs in this test, so nothing is popped and the queue fills up: 16384 values fit
    // and the other 3616 are refused, each with its own log line.
    for (int i = 0; i < 20000; ++i)
        accepted += Push(kFloatId, static_cast<float>(i) / 20000.0f) ? 1 : 0;
    EXPECT_EQ(accepted, 16384);
    EXPECT_EQ(capture.Matching(" Push failed in mParamInputQueue for param Cutoff").size(), 20000u - 16384u);
    ProcessDataManager::UiParamChange change;
    // The oldest entry is the one pushed with i = 0, hence the value 0.0 below: a full queue
    // refuses new values and keeps the old ones.
    ASSERT_TRUE(Manager().GetQueues(1).mParamInputQueue.Pop(change));
    EXPECT_EQ(change.mInstrumentId, fixture::Standard::kInstrument);
    EXPECT_EQ(change.mParamId, static_cast<int32_t>(kFloatId));
    EXPECT_EQ(change.mValue, 0.0f);
}

TEST_F(UiPathTest, ProcessingQueuesDataCopiesAndFreesTheRefusedOne)
{
    mRig.host.processing = true;
    auto& queue = Manager().GetQueues(0).mMessageInputQueue;
    const std::string payload = "12345678";
    ASSERT_TRUE(Manager().PushParamDataToProcessorFromUIThread(kDataId, payload.data(), payload.size()));
    // Peek leaves the message in the queue, which goes on owning the payload.
    const ProcessDataManager::DataMessage* queued = queue.Peek();
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->mProcessorParamId, 5);
    // An assertion that stops the test, because the comparison below reads 8 bytes of the payload.
    ASSERT_EQ(queued->mSize, 8u);
    // A different address shows that the caller's buffer was copied and not merely referred to.
    EXPECT_NE(queued->mPayload, reinterpret_cast<const uint8_t*>(payload.data()));
    EXPECT_EQ(std::memcmp(queued->mPayload, payload.data(), 8), 0);
    // Fills what room is left with null payloads, so the filler itself holds no memory to be
    // freed.
    while (queue.Push({5, 0, nullptr}))
    {
    }
    // The refused copy is freed at once (the leak checker would see it).
    EXPECT_FALSE(Manager().PushParamDataToProcessorFromUIThread(kDataId, payload.data(), payload.size()));
}

// Engine outputs travel to the controller with source 3; payloads of up to
// 16 bytes become inline data values.
TEST_F(UiPathTest, TimerHandsEngineOutputsToTheController)
{
    ProcessDataManager& manager = Manager();
    auto& queues = manager.GetQueues(1);
    RingArena& arena = manager.GetArena(1);
    // The two sizes lie on either side of the inline limit: 16 bytes still fit, 17 do not.
    for (const uint64_t size : {16u, 17u})
    {
        Processor::OutputPacket packet;
        packet.id = static_cast<int32_t>(1000000u + size);
        packet.size = size;
        auto* bytes = static_cast<uint8_t*>(arena.Allocate(size));
        // Every byte holds the payload's own size, so the first byte tells the two messages apart
        // on arrival.
        std::memset(bytes, static_cast<int>(size), size);
        packet.data = bytes;
        DataPacketArenaFlag(packet) = 1;
        ASSERT_TRUE(queues.mMessageOutputQueue.Push(packet));
    }
    // More than the 514 a tick takes, so that one tick must leave some behind.
    for (int32_t i = 0; i < 1000; ++i)
        ASSERT_TRUE(queues.mParamOutputQueue.Push({1000007, i, 0.25f}));
    // Nothing of this reaches the host: the tick only frees it, which is why the counts below
    // leave it out.
    ASSERT_TRUE(queues.mReleaseQueue.Push({5, 3, ProcessDataManager::AllocateHeapPayload(3)}));
    manager.SetOutputOverflow(1);

    DrainOnce(manager);
    // Messages are drained before parameter changes, so the two payloads come first and 514
    // changes follow.
    ASSERT_EQ(mRig.host.received.size(), 2u + 514u);
    for (size_t i = 0; i < 2; ++i)
    {
        const FakeEngineHost::Received& message = mRig.host.received[i];
        EXPECT_EQ(message.source, ParamSource::kEngine);
        EXPECT_EQ(message.value.GetDataSize(), 16u + i);
        EXPECT_EQ(message.inlineData, i == 0);
        EXPECT_EQ(message.value.GetData()[0], 16 + i);
    }
    EXPECT_EQ(mRig.host.received[2].id, 1000007u);
    EXPECT_EQ(mRig.host.received[2].value.GetFloat(), 0.25f);
    // The free offset has caught up with the write offset, so both payloads were given back.
    EXPECT_EQ(arena.GetFreeOffset(), arena.GetWriteOffset());
    EXPECT_FALSE(manager.HasOutputOverflow(1));
    // Resending happens once per tick, not once per slot or message.
    EXPECT_EQ(mRig.host.resends, 1);

    DrainOnce(manager);
    // The second tick brings the remaining 486 changes.
    EXPECT_EQ(mRig.host.received.size(), 2u + 1000u);
    EXPECT_EQ(mRig.host.resends, 2);
}

TEST_F(UiPathTest, TimerSkipsABrokenSlotAndDrainsTheOthers)
{
    ProcessDataManager& manager = Manager();
    // Slot 0's arena payload is not the oldest one: the message thread lost track.
    void* lost = manager.GetArena(0).Allocate(8);
    Processor::OutputPacket packet;
    packet.id = 1;
    packet.size = 8;
    packet.data = manager.GetArena(0).Allocate(8);
    DataPacketArenaFlag(packet) = 1;
    ASSERT_TRUE(manager.GetQueues(0).mMessageOutputQueue.Push(packet));
    ASSERT_TRUE(manager.GetQueues(2).mParamOutputQueue.Push({2000001, 0, 0.5f}));

    Brenvik::testing::LogCapture capture({"message"}, kLogError);
    DrainOnce(manager);
    // One line for slot 0; slots without trouble log no error.
    EXPECT_EQ(capture.Matching("ProcessDataManager::timerCallback working quit unexpectedly").size(), 1u);
    ASSERT_EQ(mRig.host.received.size(), 1u);
    EXPECT_EQ(mRig.host.received[0].id, 2000001u);
    // The tick threw before it released anything, so the test gives both payloads back, oldest
    // first as the arena requires.
    manager.GetArena(0).Release(lost, 8);
    manager.GetArena(0).Release(packet.data, 8);
}

// A host keeps an instance processing silence while its transport is
// stopped, and the musician may play at any block: quiet blocks keep the
// drain's pace, and a scope resting on the output is woken.
TEST_F(UiPathTest, TheDrainKeepsItsPaceWhileQuietBlocksComeAndWakesARestingScope)
{
    ProcessDataManager& manager = Manager();
    mRig.mixer->SetSampleRate(96, 48000.0f);
    manager.SetFeedbackRingsRate(48000.0f);
    // Makes the change pushed in each tick a load report, which does not count as work. Only the
    // processed block can then keep the pace.
    mRig.mixer->SetCpuParamId(kFloatId);
    HostBlock host;
    EngineTransitionState transition;
    int pace = 0;
    // Returns nothing because ASSERT_TRUE needs a void function, so the pace is handed out through
    // a captured variable.
    const auto tick = [&]
    {
        ASSERT_TRUE(mRig.mixer->Process(host.Block(96), transition));
        ASSERT_TRUE(manager.GetQueues(0).mParamOutputQueue.Push({static_cast<int32_t>(kFloatId), 0, 0.01f}));
        pace = DrainOnce(manager);
    };
    // More than twice the quiet ticks after which a drain without blocks slows down.
    for (int i = 0; i <= 2 * ProcessDataManager::kQuietDrainTicks; ++i)
        tick();
    EXPECT_EQ(pace, ProcessDataManager::kDrainPeriodMs);

    const std::shared_ptr<JuceBrenvikLib::AudioHistoryBuffer>& scope = manager.GetOutputHistory(0);
    // Empties the history and puts the reader to rest before the next block, so the wake-up can
    // only come from the tick that follows.
    scope->Discard();
    bool woken = false;
    scope->SetRestingReader([&woken] { woken = true; });
    tick();
    EXPECT_TRUE(woken);
    EXPECT_EQ(pace, ProcessDataManager::kDrainPeriodMs);
}

// A host that stops processing leaves nothing to hand over: the drain rests,
// then looks once a second, and the first block brings back its pace.
TEST_F(UiPathTest, TheDrainLooksOnceASecondWhileTheHostDoesNotProcess)
{
    ProcessDataManager& manager = Manager();
    mRig.mixer->SetSampleRate(96, 48000.0f);
    HostBlock host;
    EngineTransitionState transition;
    ASSERT_TRUE(mRig.mixer->Process(host.Block(96), transition));
    EXPECT_EQ(DrainOnce(manager), ProcessDataManager::kDrainPeriodMs) << "a block";
    // The tick above saw a block, so the quiet count starts here: kQuietDrainTicks - 1 quiet ticks
    // still keep the full pace, and the next one is the first to rest.
    for (int i = 1; i < ProcessDataManager::kQuietDrainTicks; ++i)
        EXPECT_EQ(DrainOnce(manager), ProcessDataManager::kDrainPeriodMs) << i;
    // The timer changes to the stopped pace at the resting tick that brings its count to
    // kStoppedHostDrainTicks, so one tick fewer still reports the idle period.
    for (int i = 1; i < ProcessDataManager::kStoppedHostDrainTicks; ++i)
        EXPECT_EQ(DrainOnce(manager), ProcessDataManager::kIdleDrainPeriodMs) << i;
    EXPECT_EQ(DrainOnce(manager), ProcessDataManager::kStoppedHostDrainPeriodMs);
    // Once reached, the slow pace holds for as long as no block or work comes.
    EXPECT_EQ(DrainOnce(manager), ProcessDataManager::kStoppedHostDrainPeriodMs);

    ASSERT_TRUE(mRig.mixer->Process(host.Block(96), transition));
    EXPECT_EQ(DrainOnce(manager), ProcessDataManager::kDrainPeriodMs) << "a block came";
    // No block came before this tick, yet one quiet tick is not enough to slow down again.
    EXPECT_EQ(DrainOnce(manager), ProcessDataManager::kDrainPeriodMs);
    ASSERT_TRUE(manager.GetQueues(0).mParamOutputQueue.Push({static_cast<int32_t>(kFloatId), 0, 0.25f}));
    EXPECT_EQ(DrainOnce(manager), ProcessDataManager::kDrainPeriodMs) << "work came";
}

TEST(UiPathWithoutSetUpTest, TimerReleasesButDeliversNothing)
{
    FakeEngineHost host;
    ProcessDataManager manager;
    // With no host the tick returns early, but it must still pass through without a crash.
    DrainOnce(manager);
    // Gives the manager a host but no setup, so the tick gets as far as the queues and then has
    // nobody it may deliver to.
    manager.SetEngineHost(&host);
    auto& queues = manager.GetQueues(0);
    for (int i = 0; i < 2; ++i)
    {
        // A heap payload, not an arena one, so the tick frees it directly without the order check.
        ASSERT_TRUE(queues.mMessageOutputQueue.Push({7, {}, 4, ProcessDataManager::AllocateHeapPayload(4)}));
        ASSERT_TRUE(queues.mParamOutputQueue.Push({7, 0, 0.5f}));
    }
    // Started after the first tick, whose own complaint about setup would otherwise make the count
    // 2.
    Brenvik::testing::LogCapture capture({"message"}, kLogError);
    DrainOnce(manager);
    EXPECT_EQ(capture.Matching("you need to call setup first").size(), 1u);
    EXPECT_TRUE(host.received.empty());
    EXPECT_EQ(host.resends, 0);
    // One of each per tick.
    EXPECT_EQ(queues.mMessageOutputQueue.Size(), 1u);
    EXPECT_EQ(queues.mParamOutputQueue.Size(), 1u);
}

} // namespace
} // namespace Brenvik::WrapperLib
