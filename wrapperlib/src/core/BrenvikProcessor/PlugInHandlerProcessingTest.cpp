/*
 * Drives PlugInHandler through set-up and host blocks, mostly against a fake engine library and at
 * the end against a real one. A test writes the fake's configuration, loads the engine, calls
 * Initialize and SetUpProcessing, and then sends blocks that SlotBlock builds. The configuration
 * comes before the load, and the fake's call log is cleared just before the step under test, so
 * that it shows that step alone. Results are read from the host record, from the call log with its
 * numbered operations, and from captured log lines. At 44100 Hz the fake's engine block is 44
 * samples unless configured otherwise, so a host block of 44 renders exactly one.
 */
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInHandler.h"
#include "wrapperlib/src/core/BrenvikProcessor/fixtures/FakeEngineLibrary.h"
#include "wrapperlib/src/core/BrenvikProcessor/fixtures/LoadedEngine.h"

namespace Brenvik::WrapperLib
{
namespace
{

using Processor::MidiEvent;
using Processor::ParamChange;
using testing::FakeEngineLibrary;
using testing::LoadedEngine;

// The slot's record for one host block: stereo output buffers of its own.
struct SlotBlock
{
    ProcessDataWithBuffers data;
    // Holds the largest host block used here, 4000 frames.
    std::vector<float> left = std::vector<float>(4096);
    std::vector<float> right = std::vector<float>(4096);
    // Points into this object's own vectors, and data.outputs points to this array. A copied
    // SlotBlock would still write to the first one's buffers, so it is used in place.
    float* outputs[2] = {left.data(), right.data()};
    // The left channel of the blocks sent through Run, joined end to end, so that an index is a
    // sample position since the first one.
    std::vector<float> heard;

    SlotBlock()
    {
        data.outputs = outputs;
        data.outputCount = 2;
    }
    // Comes before the Add calls of a block, since it sets the counts they append to back to zero.
    // Array contents stay, but the counts hide them.
    void Begin(uint32_t frames)
    {
        data.frameCount = frames;
        data.paramChangeCount = 0;
        data.midiEventCount = 0;
        data.midiOutCount = 0;
        data.outParamChangeCount = 0;
        data.DataIn().count = 0;
    }
    void AddParam(int32_t id, int32_t offset, float value)
    {
        data.paramChanges[data.paramChangeCount++] = ParamChange{id, offset, value};
    }
    void AddMidi(uint8_t status, uint8_t note, int32_t offset)
    {
        MidiEvent& event = data.midiEvents[data.midiEventCount++];
        // The slot may still hold an event of an earlier block.
        event = MidiEvent{};
        event.data[0] = status;
        event.data[1] = note;
        // The velocity, when the status is a note-on.
        event.data[2] = 100;
        SetMidiEventOffset(event, offset);
    }
    bool Run(PlugInHandler& handler)
    {
        // The engine's feedback streams, as the processor hands them over.
        data.auxOutputCount = handler.GetFeedbackCount();
        data.auxOutputs = handler.GetFeedbackBuffers();
        const bool result = handler.Process(data);
        // Appended whatever the result, so callers assert on the return value before they trust
        // the samples.
        heard.insert(heard.end(), left.begin(), left.begin() + data.frameCount);
        return result;
    }
};

// Returns the configuration it has applied, so that a test can change more fields and call
// Configure again without losing the version.
FakeEngineConfig Configured(const FakeEngineLibrary& fake, int32_t version)
{
    FakeEngineConfig config = fake.DefaultConfig();
    config.version = version;
    fake.Configure(config);
    return config;
}

TEST(PlugInHandlerProcessingTest, SetUpGivesTheEngineBlockSizeForTheRate)
{
    FakeEngineLibrary fake;
    Configured(fake, 9);
    LoadedEngine engine(fake.Path());
    ::Brenvik::testing::LogCapture capture({"init", "process"});
    float rate = 48000.0f;
    // Set-up before Initialize must fail and log, without needing a processor.
    EXPECT_FALSE(engine.handler->SetUpProcessing(rate));
    EXPECT_EQ(capture.Matching("PlugInHandler : audio engine not yet initialized").size(), 1u);

    ASSERT_TRUE(engine.handler->Initialize(false));
    fake.ClearLog();
    EXPECT_TRUE(engine.handler->SetUpProcessing(rate));
    // Operation 27 is the query for the block size and 2 sets the sample rate, so the size is
    // settled first.
    EXPECT_EQ(fake.CallLog(), "27 2:48000");
    EXPECT_EQ(capture.Matching("Changed rebufferized buffer size to 48 samples").size(), 1u);
    EXPECT_EQ(capture.Matching("SetUpProcessing to audio engine, samplerate=48000").size(), 1u);
    // The size has to arrive in three places: the rebufferizer, the handler's info and the
    // engine's own record.
    EXPECT_EQ(engine.handler->GetRebufferizer().GetInfo().mBlockSize, 48);
    EXPECT_EQ(engine.handler->GetInfo().mBlockSize, 48);
    EXPECT_EQ(fake.RecordBlockSize(), 48);
}

TEST(PlugInHandlerProcessingTest, TheEngineRecordGetsTheBlockSizeFromVersion4)
{
    struct Case
    {
        int32_t version;
        int32_t handlerBlockSize;
        int32_t engineRecordBlockSize;
    };
    // Initialize leaves 44 everywhere. Set-up then gives the rebufferizer 32 for all these
    // versions, while the handler's info and the engine's record follow from version 4 on.
    const Case cases[] = {{2, 44, 44}, {3, 44, 44}, {4, 32, 32}, {5, 32, 32},
                          {6, 32, 32}, {8, 32, 32}, {9, 32, 32}};
    FakeEngineLibrary fake;
    for (const Case& c : cases)
    {
        FakeEngineConfig config = Configured(fake, c.version);
        config.controlBlockSize = 32;
        fake.Configure(config);
        LoadedEngine engine(fake.Path());
        ASSERT_TRUE(engine.handler->Initialize(false));
        float rate = 44100.0f;
        ASSERT_TRUE(engine.handler->SetUpProcessing(rate)) << c.version;
        EXPECT_EQ(engine.handler->GetRebufferizer().GetInfo().mBlockSize, 32) << c.version;
        EXPECT_EQ(engine.handler->GetInfo().mBlockSize, c.handlerBlockSize) << c.version;
        EXPECT_EQ(fake.RecordBlockSize(), c.engineRecordBlockSize) << c.version;
    }
}

TEST(PlugInHandlerProcessingTest, BlockSizesOf4096AndMoreAreRefused)
{
    FakeEngineLibrary fake;
    FakeEngineConfig config = Configured(fake, 9);
    config.controlBlockSize = 4096;
    fake.Configure(config);
    ::Brenvik::testing::LogCapture capture({"process"});
    {
        LoadedEngine engine(fake.Path());
        ASSERT_TRUE(engine.handler->Initialize(false));
        fake.ClearLog();
        float rate = 44100.0f;
        EXPECT_FALSE(engine.handler->SetUpProcessing(rate));
        EXPECT_EQ(capture.Matching("New buffer size (4096) is bigger than max allowed (4096)").size(), 1u);
        // The query alone is logged: the refusal comes before the sample rate is sent, and the
        // sizes below are still those from Initialize.
        EXPECT_EQ(fake.CallLog(), "27");
        EXPECT_EQ(engine.handler->GetRebufferizer().GetInfo().mBlockSize, 44);
        EXPECT_EQ(fake.RecordBlockSize(), 44);
    }
    // The largest size that passes. The first engine is gone by now, and the next one is loaded
    // with the new value.
    config.controlBlockSize = 4095;
    fake.Configure(config);
    LoadedEngine engine(fake.Path());
    ASSERT_TRUE(engine.handler->Initialize(false));
    float rate = 44100.0f;
    EXPECT_TRUE(engine.handler->SetUpProcessing(rate));
    EXPECT_EQ(engine.handler->GetRebufferizer().GetInfo().mBlockSize, 4095);
}

TEST(PlugInHandlerProcessingTest, AFixedHostBlockSizeIsHeldToItsPromise)
{
    FakeEngineLibrary fake;
    LoadedEngine engine(fake.Path());
    ASSERT_TRUE(engine.handler->Initialize(false));
    float rate = 44100.0f;
    ASSERT_TRUE(engine.handler->SetUpProcessing(rate));

    // The limit is the same as for engine blocks: 4096 is refused and leaves fixed mode off, 4095
    // is accepted.
    EXPECT_FALSE(engine.handler->SetFixedBlockSize(4096u));
    EXPECT_FALSE(engine.handler->GetRebufferizer().IsFixedMode());
    EXPECT_TRUE(engine.handler->SetFixedBlockSize(std::nullopt));
    EXPECT_TRUE(engine.handler->SetFixedBlockSize(4095u));
    EXPECT_TRUE(engine.handler->SetFixedBlockSize(512u));
    EXPECT_EQ(engine.handler->GetRebufferizer().GetFill(), 0u);

    ::Brenvik::testing::LogCapture capture({"process"});
    SlotBlock block;
    // Half of the promised 512 frames. The empty call log shows that the refusal comes before
    // packets or rendering reach the engine.
    block.Begin(256);
    fake.ClearLog();
    EXPECT_FALSE(engine.handler->Process(block.data));
    EXPECT_EQ(fake.CallLog(), "");
    EXPECT_EQ(
        capture
            .Matching(
                "Standalone error: called setUpProcessing with a buffer size of 512, but called process "
                "with a buffer size of 256.")
            .size(),
        1u);
    // A wrong block does not end fixed mode; the next one of the right size is rendered.
    block.Begin(512);
    EXPECT_TRUE(engine.handler->Process(block.data));
}

// One host block of one engine block, with one parameter change and one
// note, through every interface version: the operations come in the same
// order, only the process operation differs.
TEST(PlugInHandlerProcessingTest, EveryVersionCallsTheOperationsInOrder)
{
    struct Case
    {
        int32_t version;
        const char* calls;
    };
    // Reading a log: 22 begins the block, 8:3=0.5 sets parameter 3, 23 ends the parameter input,
    // 18:90 pushes the event with status 0x90, then comes the process operation, and 24, 25 and 26
    // fetch output changes, packets and events. The lone 1 is the whole-block call of the oldest
    // interfaces.
    const Case cases[] = {
        {0, "1"},
        {1, "1"},
        {2, "22 8:3=0.5 23 18:90 17 24 25 26"},
        {3, "22 8:3=0.5 23 18:90 28 24 25 26"},
        {4, "22 8:3=0.5 23 18:90 29 24 25 26"},
        {5, "22 8:3=0.5 23 18:90 29 24 25 26"},
        {6, "22 8:3=0.5 23 18:90 32 24 25 26"},
        {7, "22 8:3=0.5 23 18:90 32 24 25 26"},
        {8, "22 8:3=0.5 23 18:90 38 24 25 26"},
        {9, "22 8:3=0.5 23 18:90 38 24 25 26"},
        // An unknown version is driven like the oldest.
        {12, "1"},
    };
    FakeEngineLibrary fake;
    for (const Case& c : cases)
    {
        Configured(fake, c.version);
        LoadedEngine engine(fake.Path());
        ASSERT_TRUE(engine.handler->Initialize(false)) << c.version;
        float rate = 44100.0f;
        ASSERT_TRUE(engine.handler->SetUpProcessing(rate)) << c.version;
        SlotBlock block;
        // Exactly one engine block, so each operation of the sub-block is logged once.
        block.Begin(44);
        block.AddParam(3, 0, 0.5f);
        block.AddMidi(0x90, 60, 0);
        fake.ClearLog();
        engine.handler->Process(block.data);
        EXPECT_EQ(fake.CallLog(), c.calls) << "version " << c.version;
    }
}

TEST(PlugInHandlerProcessingTest, HostBlocksHearTheEngineOneEngineBlockLateUnlessAligned)
{
    FakeEngineLibrary fake;
    // None of these is a multiple of 44, so host and engine blocks keep drifting against each
    // other; 16 is shorter than an engine block and 4000 spans about 90.
    for (const uint32_t hostBlock : {64u, 100u, 16u, 4000u})
    {
        LoadedEngine engine(fake.Path());
        // Before Initialize there is no latency to report.
        EXPECT_EQ(engine.handler->GetLatency(), 0u);
        ASSERT_TRUE(engine.handler->Initialize(false));
        float rate = 44100.0f;
        ASSERT_TRUE(engine.handler->SetUpProcessing(rate));
        // The latency a host compensates is the lag measured below.
        EXPECT_EQ(engine.handler->GetLatency(), 44u);
        SlotBlock block;
        for (int call = 0; call < 8; ++call)
        {
            block.Begin(hostBlock);
            ASSERT_TRUE(block.Run(*engine.handler));
        }
        // The fake writes 1, 2, 3, ... from its first engine block on.
        const size_t rendered = (block.heard.size() / 44) * 44;
        // Looks at whole engine blocks only: 8 calls of 64 give 512 samples, of which 484 are
        // compared. Samples 0 to 43 are silence, and sample 44 is the fake's first value, 1.
        for (size_t n = 0; n < rendered; ++n)
            ASSERT_EQ(block.heard[n], n < 44 ? 0.0f : static_cast<float>(n - 43)) << hostBlock << " at " << n;
    }

    LoadedEngine aligned(fake.Path());
    ASSERT_TRUE(aligned.handler->Initialize(false));
    float rate = 44100.0f;
    ASSERT_TRUE(aligned.handler->SetUpProcessing(rate));
    // 88 is two engine blocks, so each host block can be filled from engine blocks rendered within
    // it. The lag drops to 0 and the first sample heard is already 1.
    ASSERT_TRUE(aligned.handler->SetFixedBlockSize(88u));
    EXPECT_EQ(aligned.handler->GetLatency(), 0u);
    SlotBlock block;
    for (int call = 0; call < 4; ++call)
    {
        block.Begin(88);
        ASSERT_TRUE(block.Run(*aligned.handler));
    }
    for (size_t n = 0; n < block.heard.size(); ++n)
        ASSERT_EQ(block.heard[n], static_cast<float>(n + 1)) << n;
}

TEST(PlugInHandlerProcessingTest, DataPacketsGoToTheProcessorFirst)
{
    FakeEngineLibrary fake;
    LoadedEngine engine(fake.Path());
    ASSERT_TRUE(engine.handler->Initialize(false));
    float rate = 44100.0f;
    ASSERT_TRUE(engine.handler->SetUpProcessing(rate));
    SlotBlock block;
    // Shorter than an engine block, so no rendering can hide when the packet is sent.
    block.Begin(20);
    const char text[] = "preset";
    DataPacketList& packets = block.data.DataIn();
    // Logged as 10:5:7, where 7 is the size of the text with its terminating zero.
    packets.items[0] = Processor::OutputPacket{5, {}, sizeof(text), text};
    // Below the id offset of 0, so this one must not show up in the call log.
    packets.items[1] = Processor::OutputPacket{-1, {}, 3, text};
    packets.count = 2;
    fake.ClearLog();
    ASSERT_TRUE(engine.handler->Process(block.data));
    // Nothing rendered yet (20 of 44 samples), the packet is sent at once.
    EXPECT_EQ(fake.CallLog(), "10:5:7 25 26");
    // The handler reads the input list but does not empty it; that is left to the caller.
    EXPECT_EQ(block.data.DataIn().count, 2u);
}

TEST(PlugInHandlerProcessingTest, IdentifierMinusOneIsLoggedAndSkipped)
{
    FakeEngineLibrary fake;
    LoadedEngine engine(fake.Path());
    ASSERT_TRUE(engine.handler->Initialize(false));
    float rate = 44100.0f;
    ASSERT_TRUE(engine.handler->SetUpProcessing(rate));
    ::Brenvik::testing::LogCapture capture({"process"});
    SlotBlock block;
    block.Begin(44);
    // The bad change costs neither the block nor its neighbours: Process still succeeds and
    // parameter 2 arrives.
    block.AddParam(-1, 0, 0.3f);
    block.AddParam(2, 0, 0.7f);
    fake.ClearLog();
    ASSERT_TRUE(engine.handler->Process(block.data));
    EXPECT_EQ(fake.CallLog(), "22 8:2=0.7 23 38 24 25 26");
    EXPECT_EQ(capture.Matching("Trying to send param id -1 to engine").size(), 1u);
}

TEST(PlugInHandlerProcessingTest, FullOutputListsCountTheLostItems)
{
    FakeEngineLibrary fake;
    FakeEngineConfig config = Configured(fake, 9);
    // Both lists overflow on purpose: 5000 changes against room for 4096 lose 904, and 1100 events
    // against room for 1024 lose 76.
    config.outputChangesPerBlock = 5000;
    config.outputEventsPerBlock = 1100;
    config.outputEventsAnswer = 1;
    config.outputPacketsPerBlock = 3;
    config.quiet = 1;
    fake.Configure(config);
    LoadedEngine engine(fake.Path());
    ASSERT_TRUE(engine.handler->Initialize(false));
    float rate = 44100.0f;
    ASSERT_TRUE(engine.handler->SetUpProcessing(rate));
    ::Brenvik::testing::LogCapture capture({""});
    SlotBlock block;
    block.Begin(44);
    ASSERT_TRUE(engine.handler->Process(block.data));
    EXPECT_EQ(
        capture.Matching("Failed to push parameters from engine, queue is full. 904 packets lost.").size(),
        1u);
    // The changes are still in the rebufferizer's carry record after this block, while events and
    // packets, which Process collects after rendering, are already in the host's.
    EXPECT_EQ(engine.handler->GetRebufferizer().GetCarry().outParamChangeCount, 4096u);
    EXPECT_EQ(
        capture.Matching("Failed to push Midi Output from engine, queue is full. 76 packets lost.").size(),
        1u);
    EXPECT_EQ(block.data.midiOutCount, 1024u);
    // The last slot is filled too, so the copy stops at the capacity and not before it.
    EXPECT_EQ(block.data.midiOut[1023].data[0], 0xB0);
    // Packets are handed over as the engine's array, so no capacity applies and all three arrive.
    EXPECT_EQ(block.data.DataOut().count, 3u);
    EXPECT_EQ(block.data.DataOut().items[2].id, 2);
}

TEST(PlugInHandlerProcessingTest, OutputEventsFollowTheEnginesAnswer)
{
    FakeEngineLibrary fake;
    for (const bool noEventOutput : {false, true})
    {
        FakeEngineConfig config = Configured(fake, 9);
        config.noEventOutput = noEventOutput ? 1 : 0;
        fake.Configure(config);
        LoadedEngine engine(fake.Path());
        ASSERT_TRUE(engine.handler->Initialize(false));
        float rate = 44100.0f;
        ASSERT_TRUE(engine.handler->SetUpProcessing(rate));
        SlotBlock block;
        block.Begin(44);
        // A leftover count that shows the difference between a list that was emptied (0) and one
        // that was not touched (7).
        block.data.midiOutCount = 7;
        fake.ClearLog();
        ASSERT_TRUE(engine.handler->Process(block.data));
        // Answered false: the slot's list is emptied, unless events are not fetched at all.
        EXPECT_EQ(block.data.midiOutCount, noEventOutput ? 7u : 0u);
        // Operation 26, the fetching of events, is missing when the engine declares that it has
        // none.
        EXPECT_EQ(fake.CallLog(), noEventOutput ? "22 23 38 24 25" : "22 23 38 24 25 26");
    }
}

TEST(PlugInHandlerProcessingTest, DenormalsAreFlushedInsideTheEngineOnly)
{
    FakeEngineLibrary fake;
    LoadedEngine engine(fake.Path());
    ASSERT_TRUE(engine.handler->Initialize(false));
    float rate = 44100.0f;
    ASSERT_TRUE(engine.handler->SetUpProcessing(rate));
    SlotBlock block;
    block.Begin(44);
    const uint32_t original = _mm_getcsr();
    // The x86 default with all exceptions masked, plus rounding toward zero: a mode unlike both
    // the default and the engine's, so that a missing restore would show.
    const uint32_t caller = 0x1F80u | 0x6000u;
    _mm_setcsr(caller);
    const bool result = engine.handler->Process(block.data);
    const uint32_t after = _mm_getcsr();
    // Put back before the first assertion, because a failing ASSERT returns at once and would
    // leave the thread in the odd rounding mode.
    _mm_setcsr(original);
    ASSERT_TRUE(result);
    // The engine must see flush-to-zero (0x8000) and denormals-are-zero (0x0040) with default
    // rounding, so the caller's rounding does not reach it. The mask removes the six sticky
    // exception flags, which depend on the arithmetic done.
    EXPECT_EQ(fake.LastProcessMxcsr() & ~0x3Fu, 0x1F80u | 0x8000u | 0x0040u);
    // Exception flags raised by the host side after the block may differ.
    EXPECT_EQ(after & ~0x3Fu, caller);
}

TEST(PlugInHandlerProcessingTest, TheRealEngineRendersANote)
{
    LoadedEngine engine(MORV_PROCESSOR_LIBRARY_PATH);
    ASSERT_TRUE(engine.handler);
    EXPECT_EQ(engine.handler->GetName(), "Morv V");
    ASSERT_TRUE(engine.handler->HasProcessor());
    {
        ::Brenvik::testing::LogCapture capture({"process"});
        // Runs under a log capture so that, if the engine is refused, the failure message can show
        // the handler's reasons.
        const bool initialized = engine.handler->Initialize(false);
        std::string log;
        for (const std::string& line : capture.Lines())
            log += line;
        ASSERT_TRUE(initialized) << "the handler refused the engine:\n" << log;
    }
    EXPECT_EQ(engine.handler->GetInfo().mVersion, 9);
    EXPECT_EQ(engine.handler->GetInfo().mParameterNumber, 2492);
    EXPECT_EQ(engine.handler->GetParamIds().at("ToolTipUpdate"), 2490u);
    EXPECT_TRUE(engine.handler->AllContinuous());
    float rate = 44100.0f;
    ASSERT_TRUE(engine.handler->SetUpProcessing(rate));
    EXPECT_EQ(engine.handler->GetRebufferizer().GetInfo().mBlockSize, 44);

    SlotBlock block;
    block.Begin(64);
    // The engine's own start is silent: oscillator 1's saw at full level.
    constexpr int32_t kOscSaw1 = 5;
    constexpr int32_t kOscLevel1 = 9;
    // Both changes and the note go into the first block; the later blocks are sent empty and let
    // the note sound on.
    block.AddParam(kOscSaw1, 0, 1.0f);
    block.AddParam(kOscLevel1, 0, 1.0f);
    block.AddMidi(0x90, 60, 0);
    ASSERT_TRUE(block.Run(*engine.handler));
    // Together with the first block this gives 41 times 64, or 2624 samples, far beyond the 44
    // samples of lag.
    for (int call = 0; call < 40; ++call)
    {
        block.Begin(64);
        ASSERT_TRUE(block.Run(*engine.handler));
    }
    // Silence first, one engine block long; then the note.
    for (size_t n = 0; n < 44; ++n)
        ASSERT_EQ(block.heard[n], 0.0f) << n;
    float loudest = 0.0f;
    for (float sample : block.heard)
    {
        // Needed next to the maximum: std::max with a NaN as its second argument keeps the first,
        // so a NaN would pass unnoticed.
        ASSERT_TRUE(std::isfinite(sample));
        loudest = std::max(loudest, std::fabs(sample));
    }
    // The master volume starts at -60 dB, but a note that was dropped would
    // leave exact silence.
    EXPECT_GT(loudest, 0.0f) << "the note is heard";
}

} // namespace
} // namespace Brenvik::WrapperLib
