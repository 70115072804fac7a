/*
 * Drives the mixer through a rig of fake engines whose output is a running sample count, so an
 * expected sample can be worked out by hand and a wrong route, a missed block or a doubled engine
 * shows up as a wrong number. The tests set the sample rate first, then pass a host block and a
 * transition state to Process. Results are read from the host's buffers, from the record of a lane
 * (the events and side-chain inputs its engine was given) and from the transition state. That
 * state lives in the test and carries fades and held notes from one block to the next.
 */
#include "wrapperlib/src/BrenvikProcessor/PlugInsMixer.h"

#include <gtest/gtest.h>

#include <string>

#include "basictools/testing/AllocationCounter.h"
#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/BrenvikProcessor/PlugInHandler.h"
#include "wrapperlib/src/BrenvikProcessor/PlugInsMixerTestRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

using testing::HostBlock;
using testing::MixerRig;

// 48 kHz gives the fake engine blocks of 48 samples; a promised block of 96
// renders without lag, so a fresh engine's counter shows as 1, 2, 3...
constexpr float kRate = 48000.0f;
constexpr int32_t kBlock = 96;

// Counting starts at 1, so 0 can only mean silence. The count runs on across blocks: with blocks
// of 96, the second one starts at Counter(96) = 97.
float Counter(int32_t i)
{
    return static_cast<float>(i + 1);
}

TEST(PlugInsMixerTest, ThreeSlotsRenderAndFeedSlot0sSideChain)
{
    MixerRig rig;
    rig.mixer->SetSampleRate(kBlock, kRate);
    HostBlock host;
    EngineTransitionState ts;
    ASSERT_TRUE(rig.mixer->Process(host.Block(kBlock), ts));

    for (int32_t i = 0; i < kBlock; ++i)
    {
        ASSERT_EQ(host.left[static_cast<size_t>(i)], Counter(i)) << i;
        ASSERT_EQ(host.right[static_cast<size_t>(i)], Counter(i)) << i;
        // Slots 1 and 2 render into their own buffers, never into the host's.
        ASSERT_EQ(rig.mixer->GetSlotBuffer(0, 0)[i], Counter(i)) << i;
        // The first index of GetSlotBuffer is the slot number minus one, because slot 0 renders
        // straight into the host's buffers.
        ASSERT_EQ(rig.mixer->GetSlotBuffer(1, 1)[i], Counter(i)) << i;
    }
    const ProcessDataWithBuffers& main = *rig.mixer->GetLane(0).record;
    // Two side-chain slots with two channels each, ordered by slot and then by channel. The checks
    // below compare pointers: slot 0 reads the other slots' buffers in place, so those have to be
    // rendered before it.
    ASSERT_EQ(main.inputCount, 4u);
    EXPECT_EQ(main.inputs[0], rig.mixer->GetSlotBuffer(0, 0));
    EXPECT_EQ(main.inputs[1], rig.mixer->GetSlotBuffer(0, 1));
    EXPECT_EQ(main.inputs[2], rig.mixer->GetSlotBuffer(1, 0));
    EXPECT_EQ(main.inputs[3], rig.mixer->GetSlotBuffer(1, 1));
    for (uint32_t slot = 0; slot < 3; ++slot)
        EXPECT_EQ(ts.slotReady[slot], 1) << slot;
    // Every lock went back at the end of the block.
    for (size_t slot = 0; slot < 3; ++slot)
        EXPECT_TRUE(rig.manager->TryLockActiveSlotFromAudio(slot)) << slot;
}

TEST(PlugInsMixerTest, OneSlotSetsNoSideChain)
{
    // The third argument is the number of slots, as the next check confirms.
    MixerRig rig(0, false, 1);
    ASSERT_EQ(rig.manager->GetSlotCount(), 1u);
    rig.mixer->SetSampleRate(kBlock, kRate);
    HostBlock host;
    EngineTransitionState ts;
    EXPECT_TRUE(rig.mixer->Process(host.Block(kBlock), ts));
    EXPECT_EQ(rig.mixer->GetLane(0).record->inputCount, 0u);
    EXPECT_EQ(host.left[5], Counter(5));
    EXPECT_FALSE(rig.mixer->GetLane(1).active);
}

TEST(PlugInsMixerTest, ALockedSlotIsSkippedAndALockedSlot0RendersNothing)
{
    MixerRig rig;
    rig.mixer->SetSampleRate(kBlock, kRate);
    HostBlock host;
    EngineTransitionState ts;
    // The test holds the lock on the same thread that calls Process, so the mixer has to skip the
    // slot instead of waiting for it.
    rig.manager->LockActiveSlot(1);
    ASSERT_TRUE(rig.mixer->Process(host.Block(kBlock), ts));
    EXPECT_FALSE(rig.mixer->GetLane(1).active);
    EXPECT_EQ(ts.slotReady[1], 0);
    // Buffer 0 belongs to the locked slot 1 and stays silent, while slot 2 still renders. Losing a
    // side-chain slot does not make the block fail.
    EXPECT_EQ(rig.mixer->GetSlotBuffer(0, 0)[10], 0.0f);
    EXPECT_EQ(rig.mixer->GetSlotBuffer(1, 0)[10], Counter(10));
    rig.manager->UnlockActiveSlot(1);

    rig.manager->LockActiveSlot(0);
    // Without slot 0 there is no main output, so Process returns false and the host gets silence.
    EXPECT_FALSE(rig.mixer->Process(host.Block(kBlock), ts));
    EXPECT_EQ(host.left[3], 0.0f);
    rig.manager->UnlockActiveSlot(0);
    // The slot is back the next block.
    EXPECT_TRUE(rig.mixer->Process(host.Block(kBlock), ts));
    EXPECT_TRUE(rig.mixer->GetLane(1).active);
}

TEST(PlugInsMixerTest, BlocksUpTo4096SamplesAreRendered)
{
    MixerRig rig;
    rig.mixer->SetSampleRate(std::nullopt, kRate);
    HostBlock host;
    EngineTransitionState ts;
    EXPECT_TRUE(rig.mixer->Process(host.Block(4096), ts));
    // Capturing starts after the accepted block, so the single match can only come from the
    // refused one.
    Brenvik::testing::LogCapture capture({"process"});
    EXPECT_FALSE(rig.mixer->Process(host.Block(4097), ts));
    EXPECT_EQ(capture.Matching("PlugInsMixer : the requested buffer period is too high : 4097").size(), 1u);
}

// The outgoing engine of slot 0 plays beside the new one: it hears only the
// releases of its notes and fades slowly once they are all released.
TEST(PlugInsMixerTest, OutgoingEngineGetsNoteOffsOnlyAndFadesWhenItsNotesEnd)
{
    MixerRig rig(0, false, 1);
    rig.mixer->SetSampleRate(kBlock, kRate);
    rig.AddOutgoingEngine(0);
    HostBlock host;
    EngineTransitionState ts;
    ts.policy = 2;
    ts.phase[0] = 2;
    // The note set and its count are kept in step by hand here; Process lowers both when a release
    // arrives.
    ts.heldNotes.set(60);
    ts.heldNotes.set(64);
    ts.heldNoteCount = 2;
    host.events.AddNote(true, 67, 1.0f);
    host.events.AddNote(false, 60, 0.0f);
    ASSERT_TRUE(rig.mixer->Process(host.Block(kBlock), ts));

    const ProcessDataWithBuffers& main = *rig.mixer->GetLane(0).record;
    // Lane 3 carries the outgoing engine of slot 0, after the lanes of the three slots.
    const ProcessDataWithBuffers& outgoing = *rig.mixer->GetLane(3).record;
    ASSERT_TRUE(rig.mixer->GetLane(3).active);
    EXPECT_EQ(main.midiEventCount, 2u);
    ASSERT_EQ(outgoing.midiEventCount, 1u);
    // The mask drops the MIDI channel from the status byte; 0x80 is a note-off. The new note 67
    // reached only the new engine.
    EXPECT_EQ(outgoing.midiEvents[0].data[0] & 0xF0, 0x80);
    EXPECT_EQ(outgoing.midiEvents[0].data[1], 60);
    EXPECT_EQ(ts.heldNoteCount, 1);
    EXPECT_FALSE(ts.heldNotes.test(60));
    // Note 64 is still held, so no fade may start yet.
    EXPECT_EQ(ts.fadeKind[0], 0);
    // Both engines sound: the outgoing one through B2 on top of the new one.
    EXPECT_EQ(host.left[7], 2.0f * Counter(7));

    host.events.Clear();
    host.events.AddNote(false, 64, 0.0f);
    ASSERT_TRUE(rig.mixer->Process(host.Block(kBlock), ts));
    EXPECT_EQ(ts.heldNoteCount, 0);
    ASSERT_TRUE(rig.mixer->Process(host.Block(kBlock), ts));
    // The fade is chosen once no note is held, and it starts from full gain.
    EXPECT_EQ(ts.fadeKind[0], 2);
    EXPECT_EQ(ts.fadeGain[0], 1.0f);
}

TEST(PlugInsMixerTest, FadesScaleTheOutgoingEngineAndClearItAtZeroGain)
{
    MixerRig rig(0, false, 1);
    rig.mixer->SetSampleRate(kBlock, kRate);
    rig.AddOutgoingEngine(0);
    HostBlock host;
    EngineTransitionState ts;
    ts.policy = 1;
    ts.phase[0] = 2;
    ts.fadeKind[0] = 1;
    ts.fadeGain[0] = 0.5f;
    ts.fastStep = 0.01f;
    ASSERT_TRUE(rig.mixer->Process(host.Block(kBlock), ts));
    // The indices straddle the point where the gain reaches zero. Sample 10 has gain 0.4 and gives
    // 11 + 4.4 = 15.4; from sample 50 on only the new engine is left.
    for (int32_t i : {0, 10, 49, 50, 95})
    {
        // Without the lower clamp the gain would turn negative after sample 50 and subtract the
        // outgoing engine.
        const float gain = std::clamp(0.5f - static_cast<float>(i) * 0.01f, 0.0f, 1.0f);
        EXPECT_FLOAT_EQ(host.left[static_cast<size_t>(i)], Counter(i) + Counter(i) * gain) << i;
    }

    ts.fadeGain[0] = 0.0f;
    ASSERT_TRUE(rig.mixer->Process(host.Block(kBlock), ts));
    // Only the new engine is heard, its second block.
    EXPECT_EQ(host.left[3], Counter(kBlock + 3));
    EXPECT_EQ(host.right[95], Counter(2 * kBlock - 1));
}

TEST(PlugInsMixerTest, AMissingOutgoingEngineEndsTheFade)
{
    MixerRig rig(0, false, 1);
    rig.mixer->SetSampleRate(kBlock, kRate);
    HostBlock host;
    EngineTransitionState ts;
    ts.policy = 2;
    ts.phase[0] = 2;
    // No outgoing engine was added although the phase is set as if there were one. The request
    // must still be taken over into the fade kind and cleared.
    ts.fadeRequest = 1;
    ASSERT_TRUE(rig.mixer->Process(host.Block(kBlock), ts));
    EXPECT_FALSE(rig.mixer->GetLane(3).active);
    EXPECT_EQ(ts.fadeKind[0], 1);
    EXPECT_EQ(ts.fadeGain[0], 1.0f);
    EXPECT_EQ(ts.fadeRequest, 0);
}

TEST(PlugInsMixerTest, ReadBackEvery1440SamplesAndCpuEvery24000At48kHz)
{
    MixerRig rig(0, false, 1);
    rig.mixer->SetSampleRate(std::nullopt, kRate);
    // 1440 samples are 30 ms at 48 kHz.
    EXPECT_EQ(rig.mixer->GetReadBackPeriod(), 1440);
    // The top bit is set, so the id is compared as unsigned when the reports are counted.
    constexpr uint32_t kCpuId = 0x80000000u | 77;
    rig.mixer->SetCpuParamId(kCpuId);
    HostBlock host;
    EngineTransitionState ts;
    auto& queue = rig.processData->GetQueues(0).mParamOutputQueue;
    // Empties the queue, so each call counts only the reports made since the call before.
    const auto cpuReports = [&]
    {
        size_t count = 0;
        Processor::ParamChange change;
        while (queue.Pop(change))
            count += static_cast<uint32_t>(change.id) == kCpuId ? 1 : 0;
        return count;
    };
    // 49 blocks of 480 are 23520 samples, just short of 24000; the next block reaches it exactly.
    for (int block = 0; block < 49; ++block)
        ASSERT_TRUE(rig.mixer->Process(host.Block(480), ts));
    EXPECT_EQ(cpuReports(), 0u);
    ASSERT_TRUE(rig.mixer->Process(host.Block(480), ts));
    EXPECT_EQ(cpuReports(), 1u);

    // The transport start resets the controller's MIDI values once.
    EXPECT_EQ(rig.host.tableResets, 1);
    EXPECT_TRUE(rig.host.latched);
    // With its state flags cleared the transport no longer plays, and the next block must release
    // the latch.
    host.context.state = 0;
    ASSERT_TRUE(rig.mixer->Process(host.Block(480), ts));
    EXPECT_FALSE(rig.host.latched);
}

TEST(PlugInsMixerTest, RenderingAllocatesNothing)
{
    MixerRig rig;
    rig.mixer->SetSampleRate(kBlock, kRate);
    HostBlock host;
    EngineTransitionState ts;
    ts.workerEnabled = 1;
    rig.mixer->SetThreadCount(true);
    // The block is built once, outside the counted stretch, so that only the mixer's own work is
    // measured.
    Steinberg::Vst::ProcessData& data = host.Block(kBlock);
    // One block runs before counting starts, which keeps first-use allocations out of the result.
    ASSERT_TRUE(rig.mixer->Process(data, ts));
    Brenvik::testing::StartCountingAllocations();
    for (int block = 0; block < 50; ++block)
        rig.mixer->Process(data, ts);
    EXPECT_EQ(Brenvik::testing::StopCountingAllocations(), 0);
    rig.mixer->SetThreadCount(false);
}

} // namespace
} // namespace Brenvik::WrapperLib
