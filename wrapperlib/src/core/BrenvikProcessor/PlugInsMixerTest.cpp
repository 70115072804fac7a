#include "wrapperlib/src/core/BrenvikProcessor/PlugInsMixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "basictools/log/RealtimeLog.h"
#include "basictools/testing/AllocationCounter.h"
#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInHandler.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsMixerTestRig.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"

namespace Brenvik::WrapperLib
{
namespace
{

using testing::HostBlock;
using testing::MixerRig;

// 48 kHz gives the fake engine blocks of 48 samples; a promised block of 96
// renders without lag, so a fresh engine's counter shows as 1, 2, 3...
constexpr float kRate = 48000.0f;
constexpr int32_t kMixerBlock = 96;

float Counter(int32_t i)
{
    return static_cast<float>(i + 1);
}

TEST(PlugInsMixerTest, ThreeSlotsRenderAndFeedSlot0sSideChain)
{
    MixerRig rig;
    rig.mixer->SetSampleRate(kMixerBlock, kRate);
    HostBlock host;
    EngineTransitionState ts;
    ASSERT_TRUE(rig.mixer->Process(host.Block(kMixerBlock), ts));

    for (int32_t i = 0; i < kMixerBlock; ++i)
    {
        ASSERT_EQ(host.left[static_cast<size_t>(i)], Counter(i)) << i;
        ASSERT_EQ(host.right[static_cast<size_t>(i)], Counter(i)) << i;
        // Slots 1 and 2 render into their own buffers, never into the host's.
        ASSERT_EQ(rig.mixer->GetSlotBuffer(0, 0)[i], Counter(i)) << i;
        ASSERT_EQ(rig.mixer->GetSlotBuffer(1, 1)[i], Counter(i)) << i;
    }
    const ProcessDataWithBuffers& main = *rig.mixer->GetLane(0).record;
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

// An engine that loads in the background gets its load step once a block
// while it loads, from interface version 8 on (older ones have none).
TEST(PlugInsMixerTest, ALoadingEngineTakesOneLoadStepPerBlock)
{
    const auto steps = [](const std::string& log)
    {
        size_t count = 0;
        for (size_t at = log.find("37"); at != std::string::npos; at = log.find("37", at + 1))
            count += (at == 0 || log[at - 1] == ' ') && (at + 2 == log.size() || log[at + 2] == ' ');
        return count;
    };
    for (const int32_t version : {9, 7})
    {
        MixerRig rig(4, /*fillSlots=*/true, 1,
                     [version](FakeEngineConfig& config)
                     {
                         config.quiet = 0;
                         config.version = version;
                         config.loadingBlocks = 1000;
                     });
        rig.mixer->SetSampleRate(kMixerBlock, kRate);
        HostBlock host;
        EngineTransitionState ts;
        ts.phase[0] = EngineTransitionState::kPhaseLoading;
        for (size_t block = 1; block <= 3; ++block)
        {
            rig.fake.ClearLog();
            // Nothing sounds while the engine loads.
            EXPECT_FALSE(rig.mixer->Process(host.Block(kMixerBlock), ts));
            EXPECT_EQ(ts.slotLoading[0], 1) << version;
            EXPECT_EQ(steps(rig.fake.CallLog()), version >= 8 ? 1u : 0u)
                << version << " block " << block << ": " << rig.fake.CallLog();
        }
    }
}

TEST(PlugInsMixerTest, OneSlotSetsNoSideChain)
{
    MixerRig rig(0, false, 1);
    ASSERT_EQ(rig.manager->GetSlotCount(), 1u);
    rig.mixer->SetSampleRate(kMixerBlock, kRate);
    HostBlock host;
    EngineTransitionState ts;
    EXPECT_TRUE(rig.mixer->Process(host.Block(kMixerBlock), ts));
    EXPECT_EQ(rig.mixer->GetLane(0).record->inputCount, 0u);
    EXPECT_EQ(host.left[5], Counter(5));
    EXPECT_FALSE(rig.mixer->GetLane(1).active);
}

// A steady slot's own engine fading for new values: a fade-out that ends in
// the block ends with it, so that the fade-in of the next block, from 0,
// follows without silence; a longer one ramps on from the block's start.
TEST(PlugInsMixerTest, ASteadySlotsFadeOutEndsWithItsBlockAndItsFadeInRisesFromZero)
{
    struct Case
    {
        const char* name;
        int32_t kind;
        float gain;
        float step;
        std::function<float(int32_t)> factor;
    };
    const Case cases[] = {
        {"fade-out ending in the block", EngineTransitionState::kFadeFast, 1.0f, 0.02f,
         [](int32_t i) { return std::min(1.0f, static_cast<float>(kMixerBlock - i) * 0.02f); }},
        {"fade-out going on", EngineTransitionState::kFadeFast, 1.0f, 0.005f,
         [](int32_t i) { return 1.0f - static_cast<float>(i) * 0.005f; }},
        {"fade-in", EngineTransitionState::kFadeIn, 0.0f, 0.02f,
         [](int32_t i) { return std::min(1.0f, static_cast<float>(i) * 0.02f); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MixerRig rig(0, false, 1);
        rig.mixer->SetSampleRate(kMixerBlock, kRate);
        HostBlock host;
        EngineTransitionState ts;
        ts.fadeKind[0] = c.kind;
        ts.fadeGain[0] = c.gain;
        ts.fastStep = c.step;
        ASSERT_TRUE(rig.mixer->Process(host.Block(kMixerBlock), ts));
        for (const int32_t i : {0, 1, 40, 46, 60, 94, 95})
            EXPECT_FLOAT_EQ(host.left[static_cast<size_t>(i)], Counter(i) * c.factor(i)) << i;
    }
}

// A fade-in from silence holds at 0 while the output still carries what the
// engine rendered before the block's new values, then rises at its pace.
TEST(PlugInsMixerTest, AFadeInFromSilenceWaitsForTheEnginesSoundOfTheNewValues)
{
    MixerRig rig(0, /*fillSlots=*/false, 1);
    rig.mixer->SetSampleRate(std::nullopt, kRate);
    HostBlock host;
    EngineTransitionState ts;
    // As a plug-in host: no promised block size. Blocks of 80 lag one engine
    // block and leave one under way, 32 of its 48 samples done.
    constexpr int32_t kBlock = 80;
    ASSERT_TRUE(rig.mixer->Process(host.Block(kBlock), ts));
    ts.fadeKind[0] = EngineTransitionState::kFadeIn;
    ts.fadeGain[0] = 0.0f;
    ts.fadeInFromSilence[0] = 1;
    ts.fastStep = 0.02f;
    ASSERT_TRUE(rig.mixer->Process(host.Block(kBlock), ts));
    // The values join the engine block under way, heard a lag after its
    // start: 16 samples on.
    constexpr int32_t kWait = 16;
    for (const int32_t i : {0, 40, kWait - 1, kWait, kWait + 1, kBlock - 1})
    {
        const float factor = std::clamp(static_cast<float>(i - kWait) * 0.02f, 0.0f, 1.0f);
        EXPECT_NEAR(host.left[static_cast<size_t>(i)], Counter(kBlock + i - 48) * factor, 1e-3f) << i;
    }
    EXPECT_NEAR(ts.fadeGain[0], -kWait * 0.02f, 1e-6f);
    EXPECT_EQ(ts.fadeInFromSilence[0], 0);
}

TEST(PlugInsMixerTest, ALockedSlotIsSkippedAndALockedSlot0RendersNothing)
{
    MixerRig rig;
    rig.mixer->SetSampleRate(kMixerBlock, kRate);
    HostBlock host;
    EngineTransitionState ts;
    rig.manager->LockActiveSlot(1);
    ASSERT_TRUE(rig.mixer->Process(host.Block(kMixerBlock), ts));
    EXPECT_FALSE(rig.mixer->GetLane(1).active);
    EXPECT_EQ(ts.slotReady[1], 0);
    EXPECT_EQ(rig.mixer->GetSlotBuffer(0, 0)[10], 0.0f);
    EXPECT_EQ(rig.mixer->GetSlotBuffer(1, 0)[10], Counter(10));
    rig.manager->UnlockActiveSlot(1);

    rig.manager->LockActiveSlot(0);
    EXPECT_FALSE(rig.mixer->Process(host.Block(kMixerBlock), ts));
    EXPECT_EQ(host.left[3], 0.0f);
    rig.manager->UnlockActiveSlot(0);
    // The slot is back the next block.
    EXPECT_TRUE(rig.mixer->Process(host.Block(kMixerBlock), ts));
    EXPECT_TRUE(rig.mixer->GetLane(1).active);
}

TEST(PlugInsMixerTest, BlocksUpTo4096SamplesAreRendered)
{
    MixerRig rig;
    rig.mixer->SetSampleRate(std::nullopt, kRate);
    HostBlock host;
    EngineTransitionState ts;
    EXPECT_TRUE(rig.mixer->Process(host.Block(4096), ts));
    Brenvik::testing::LogCapture capture({"process"});
    EXPECT_FALSE(rig.mixer->Process(host.Block(4097), ts));
    EXPECT_EQ(capture.Matching("PlugInsMixer : the requested buffer period is too high : 4097").size(), 1u);
}

// The outgoing engine of slot 0 plays beside the new one: it hears only the
// releases of its notes and fades slowly once they are all released.
TEST(PlugInsMixerTest, OutgoingEngineGetsNoteOffsOnlyAndFadesWhenItsNotesEnd)
{
    MixerRig rig(0, false, 1);
    rig.mixer->SetSampleRate(kMixerBlock, kRate);
    rig.AddOutgoingEngine(0);
    HostBlock host;
    EngineTransitionState ts;
    ts.policy = 2;
    ts.phase[0] = 2;
    ts.heldNotes.set(60);
    ts.heldNotes.set(64);
    ts.heldNoteCount = 2;
    host.events.AddNote(true, 67, 1.0f);
    host.events.AddNote(false, 60, 0.0f);
    ASSERT_TRUE(rig.mixer->Process(host.Block(kMixerBlock), ts));

    const ProcessDataWithBuffers& main = *rig.mixer->GetLane(0).record;
    const ProcessDataWithBuffers& outgoing = *rig.mixer->GetLane(3).record;
    ASSERT_TRUE(rig.mixer->GetLane(3).active);
    EXPECT_EQ(main.midiEventCount, 2u);
    ASSERT_EQ(outgoing.midiEventCount, 1u);
    EXPECT_EQ(outgoing.midiEvents[0].data[0] & 0xF0, 0x80);
    EXPECT_EQ(outgoing.midiEvents[0].data[1], 60);
    EXPECT_EQ(ts.heldNoteCount, 1);
    EXPECT_FALSE(ts.heldNotes.test(60));
    EXPECT_EQ(ts.fadeKind[0], 0);
    // Both engines sound: the outgoing one through B2 on top of the new one.
    EXPECT_EQ(host.left[7], 2.0f * Counter(7));

    host.events.Clear();
    host.events.AddNote(false, 64, 0.0f);
    ASSERT_TRUE(rig.mixer->Process(host.Block(kMixerBlock), ts));
    EXPECT_EQ(ts.heldNoteCount, 0);
    ASSERT_TRUE(rig.mixer->Process(host.Block(kMixerBlock), ts));
    EXPECT_EQ(ts.fadeKind[0], 2);
    EXPECT_EQ(ts.fadeGain[0], 1.0f);
}

TEST(PlugInsMixerTest, FadesScaleTheOutgoingEngineAndClearItAtZeroGain)
{
    MixerRig rig(0, false, 1);
    rig.mixer->SetSampleRate(kMixerBlock, kRate);
    rig.AddOutgoingEngine(0);
    HostBlock host;
    EngineTransitionState ts;
    ts.policy = 1;
    ts.phase[0] = 2;
    ts.fadeKind[0] = 1;
    ts.fadeGain[0] = 0.5f;
    ts.fastStep = 0.01f;
    ASSERT_TRUE(rig.mixer->Process(host.Block(kMixerBlock), ts));
    for (int32_t i : {0, 10, 49, 50, 95})
    {
        const float gain = std::clamp(0.5f - static_cast<float>(i) * 0.01f, 0.0f, 1.0f);
        EXPECT_FLOAT_EQ(host.left[static_cast<size_t>(i)], Counter(i) + Counter(i) * gain) << i;
    }

    ts.fadeGain[0] = 0.0f;
    ASSERT_TRUE(rig.mixer->Process(host.Block(kMixerBlock), ts));
    // Only the new engine is heard, its second block.
    EXPECT_EQ(host.left[3], Counter(kMixerBlock + 3));
    EXPECT_EQ(host.right[95], Counter(2 * kMixerBlock - 1));
}

TEST(PlugInsMixerTest, AMissingOutgoingEngineEndsTheFade)
{
    MixerRig rig(0, false, 1);
    rig.mixer->SetSampleRate(kMixerBlock, kRate);
    HostBlock host;
    EngineTransitionState ts;
    ts.policy = 2;
    ts.phase[0] = 2;
    ts.fadeRequest = 1;
    ASSERT_TRUE(rig.mixer->Process(host.Block(kMixerBlock), ts));
    EXPECT_FALSE(rig.mixer->GetLane(3).active);
    EXPECT_EQ(ts.fadeKind[0], 1);
    EXPECT_EQ(ts.fadeGain[0], 1.0f);
    EXPECT_EQ(ts.fadeRequest, 0);
}

TEST(PlugInsMixerTest, ReadBackEvery1440SamplesAndCpuEvery24000At48kHz)
{
    MixerRig rig(0, false, 1);
    rig.mixer->SetSampleRate(std::nullopt, kRate);
    EXPECT_EQ(rig.mixer->GetReadBackPeriod(), 1440);
    EXPECT_EQ(rig.mixer->GetPerformanceMeasures().GetName(), "process@48000");
    constexpr uint32_t kCpuId = 0x80000000u | 77;
    rig.mixer->SetCpuParamId(kCpuId);
    HostBlock host;
    EngineTransitionState ts;
    auto& queue = rig.processData->GetQueues(0).mParamOutputQueue;
    const auto cpuReports = [&]
    {
        size_t count = 0;
        ProcessDataManager::ReportedChange change;
        while (queue.Pop(change))
            count += static_cast<uint32_t>(change.id) == kCpuId ? 1 : 0;
        return count;
    };
    for (int block = 0; block < 49; ++block)
        ASSERT_TRUE(rig.mixer->Process(host.Block(480), ts));
    EXPECT_EQ(cpuReports(), 0u);
    ASSERT_TRUE(rig.mixer->Process(host.Block(480), ts));
    EXPECT_EQ(cpuReports(), 1u);

    // The transport start resets the controller's MIDI values once.
    EXPECT_EQ(rig.host.tableResets, 1);
    EXPECT_TRUE(rig.host.latched);
    host.context.state = 0;
    ASSERT_TRUE(rig.mixer->Process(host.Block(480), ts));
    EXPECT_FALSE(rig.host.latched);
}

// The lines that the audio thread logs on an oversized block and for every
// note it sets up are queued without a single allocation, and reach the log
// once the queue is drained.
TEST(PlugInsMixerTest, AudioThreadLinesAllocateNothingAndReachTheLogLater)
{
    MixerRig rig;
    rig.mixer->SetSampleRate(kMixerBlock, kRate);
    HostBlock notes;
    HostBlock oversized;
    EngineTransitionState ts;
    Steinberg::Vst::ProcessData& noteBlock = notes.Block(kMixerBlock);
    Steinberg::Vst::ProcessData& oversizedBlock = oversized.Block(4097);
    ASSERT_TRUE(rig.mixer->Process(noteBlock, ts));
    notes.events.AddNote(true, 60, 0.8f, 4);
    notes.events.AddNote(false, 64, 0.0f, 50);
    Brenvik::testing::LogCapture capture({"process", "midi"}, kLogDebug);

    Brenvik::testing::StartCountingAllocations();
    EXPECT_TRUE(rig.mixer->Process(noteBlock, ts));
    EXPECT_FALSE(rig.mixer->Process(oversizedBlock, ts));
    EXPECT_EQ(Brenvik::testing::StopCountingAllocations(), 0);

    // The audio thread's lines came through the queue (a direct line would
    // have allocated above); under load the rig's other threads may add
    // lines of their own, or drain some first.
    const size_t queued = DrainRealtimeLog();
    EXPECT_LE(queued, capture.Lines().size());
    // Three slots took the host's two notes.
    EXPECT_EQ(capture.Matching(" send note ON 60 vel 101").size(), 3u);
    EXPECT_EQ(capture.Matching(" send note OFF 64 vel 0").size(), 3u);
    EXPECT_EQ(capture.Matching("Note on channel 0 - selected channel = 0").size(), 6u);
    const auto tooHigh = capture.Matching("PlugInsMixer : the requested buffer period is too high : 4097");
    ASSERT_EQ(tooHigh.size(), 1u);
    EXPECT_NE(tooHigh[0].find("| process     | error   | "), std::string::npos) << tooHigh[0];
}

// Folds bytes into a 64-bit FNV-1a checksum.
struct Checksum
{
    uint64_t value = 1469598103934665603ull;
    void Add(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i)
            value = (value ^ bytes[i]) * 1099511628211ull;
    }
    template <typename T> void Add(const T& item) { Add(&item, sizeof(item)); }
};

// A scripted session through every mixing path (side chains, sums of the
// slot buffers, outgoing engines and their fades, note routing, engine
// changes starting on a note) must render the same bits as the checksum
// recorded from the mixer as it was first written.
TEST(PlugInsMixerTest, ScriptedSessionRendersToTheRecordedChecksum)
{
    MixerRig rig;
    rig.mixer->SetSampleRate(std::nullopt, kRate);
    for (size_t slot = 0; slot < 3; ++slot)
        rig.AddOutgoingEngine(slot);
    HostBlock host;
    EngineTransitionState ts;
    ts.fastStep = 0.004f;
    ts.slowStep = 0.0005f;
    Checksum sum;
    // Identifies where an input pointer leads, by buffer rather than address.
    const auto source = [&](const float* pointer)
    {
        for (uint32_t buffer = 0; buffer < 3; ++buffer)
            for (uint32_t channel = 0; channel < 2; ++channel)
                if (pointer == rig.mixer->GetSlotBuffer(buffer, channel))
                    return static_cast<int32_t>(1 + 2 * buffer + channel);
        return pointer == rig.mixer->GetSinkBuffer() ? 10 : 0;
    };
    const auto render = [&](int32_t samples)
    {
        sum.Add(rig.mixer->Process(host.Block(samples), ts));
        const auto n = static_cast<size_t>(samples);
        sum.Add(host.left.data(), n * sizeof(float));
        sum.Add(host.right.data(), n * sizeof(float));
        for (uint32_t buffer = 0; buffer < 3; ++buffer)
            for (uint32_t channel = 0; channel < 2; ++channel)
                sum.Add(rig.mixer->GetSlotBuffer(buffer, channel), n * sizeof(float));
        for (uint32_t index = 0; index < PlugInsMixer::kLaneCount; ++index)
        {
            const MixerLane& lane = rig.mixer->GetLane(index);
            sum.Add(lane.active);
            sum.Add(lane.slot);
            sum.Add(lane.fromTransition);
            sum.Add(lane.record->midiEventCount);
            for (uint32_t event = 0; event < lane.record->midiEventCount; ++event)
                sum.Add(lane.record->midiEvents[event].data);
            sum.Add(lane.record->inputCount);
            for (const float* input : lane.inputs)
                sum.Add(source(input));
        }
        sum.Add(ts.phase);
        sum.Add(ts.fadeKind);
        sum.Add(ts.fadeGain);
        sum.Add(ts.startCrossfade);
        sum.Add(ts.slotReady);
        sum.Add(ts.slotLoading);
        sum.Add(ts.heldNoteCount);
        sum.Add(ts.fadeRequest);
        host.events.Clear();
        // The controller lowers the fade gains between blocks.
        for (size_t slot = 0; slot < 3; ++slot)
            if (ts.fadeKind[slot] != 0)
                ts.fadeGain[slot] -=
                    (ts.fadeKind[slot] == 1 ? ts.fastStep : ts.slowStep) * static_cast<float>(samples);
    };

    for (const int32_t samples : {96, 37, 480, 1, 4096})
        render(samples);
    // Play both on slot 1, then on slot 2.
    ts.policy = 2;
    ts.phase[1] = 2;
    host.events.AddNote(true, 60, 0.8f, 3);
    render(96);
    host.events.AddNote(false, 60, 0.0f, 10);
    render(200);
    render(64);
    ts.phase[1] = 0;
    ts.fadeKind = {};
    ts.fadeGain = {1.0f, 1.0f, 1.0f};
    ts.phase[2] = 2;
    render(128);
    render(300);
    // Slot 0's outgoing engine holds a chord while the new one plays.
    ts.phase[2] = 0;
    ts.fadeKind = {};
    ts.fadeGain = {1.0f, 1.0f, 1.0f};
    ts.phase[0] = 2;
    ts.heldNotes.set(48);
    ts.heldNotes.set(52);
    ts.heldNoteCount = 2;
    host.events.AddNote(true, 72, 1.0f);
    host.events.AddNote(false, 48, 0.0f, 5);
    render(96);
    host.events.AddNote(false, 52, 0.0f, 90);
    render(256);
    for (const int32_t samples : {256, 512, 1024})
        render(samples);
    // Switch at the first note: slot 1's new engine loads, a note starts it.
    ts = EngineTransitionState{};
    ts.fastStep = 0.004f;
    ts.slowStep = 0.0005f;
    ts.policy = 1;
    ts.phase[1] = 1;
    ts.fadeRequest = 1;
    render(96);
    host.events.AddNote(true, 64, 0.5f, 7);
    render(96);
    for (const int32_t samples : {160, 160, 33})
        render(samples);
    // Slot 0 changes engine without a policy, then steady again, offline.
    ts = EngineTransitionState{};
    ts.fastStep = 0.01f;
    ts.phase[0] = 1;
    ts.fadeRequest = 1;
    render(96);
    ts.phase[0] = 2;
    ts.startCrossfade = 1;
    render(96);
    render(96);
    ts = EngineTransitionState{};
    host.data.processMode = Steinberg::Vst::kOffline;
    for (const int32_t samples : {4096, 1000, 7})
        render(samples);
    EXPECT_EQ(sum.value, 0x085a424081e1d5d6ull) << std::hex << sum.value;
}

TEST(PlugInsMixerTest, RenderingAllocatesNothing)
{
    MixerRig rig;
    rig.mixer->SetSampleRate(kMixerBlock, kRate);
    HostBlock host;
    EngineTransitionState ts;
    ts.workerEnabled = 1;
    rig.mixer->SetThreadCount(true);
    Steinberg::Vst::ProcessData& data = host.Block(kMixerBlock);
    ASSERT_TRUE(rig.mixer->Process(data, ts));
    Brenvik::testing::StartCountingAllocations();
    for (int block = 0; block < 50; ++block)
        rig.mixer->Process(data, ts);
    EXPECT_EQ(Brenvik::testing::StopCountingAllocations(), 0);
    rig.mixer->SetThreadCount(false);
}

// The process data manager's timer runs on the message thread while the
// controller may end on the host's: a mixer that goes is forgotten, so a
// later tick reaches no freed mixer.
TEST(PlugInsMixerTest, AMixerThatGoesIsForgottenByTheProcessDataManager)
{
    MixerRig rig;
    ASSERT_EQ(rig.processData->GetMixer(), rig.mixer.get());
    rig.mixer.reset();
    EXPECT_EQ(rig.processData->GetMixer(), nullptr);
    // Where the timer ticks, so that this tick does not race one of its own.
    ASSERT_TRUE(MessageThread::IsRunning());
    MessageThread::CallSync([&] { rig.processData->timerCallback(); });
}

} // namespace
} // namespace Brenvik::WrapperLib
