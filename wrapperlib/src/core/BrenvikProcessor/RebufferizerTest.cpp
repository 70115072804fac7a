/*
 * Drives the rebufferizer with host blocks of many lengths and checks what the engine receives and
 * what the host gets back. Host fills an input block and hands it to Process, which calls
 * Engine::Render when an engine block is complete; the engine logs a SeenBlock and writes
 * predictable output, and Run appends the first output channel to one long record. Rig pairs a
 * fresh rebufferizer with a fresh engine. A test calls Begin, then adds parameters and MIDI, then
 * calls Run, because Begin clears the events of the block before.
 */
#include "wrapperlib/src/core/BrenvikProcessor/Rebufferizer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <tuple>
#include <utility>
#include <vector>

#include "basictools/testing/LogCapture.h"

namespace Brenvik::WrapperLib
{
namespace
{

using Processor::MidiEvent;
using Processor::ParamChange;

// The block size declared here stays 44 even when a Rig asks for another one; the size the
// rebufferizer works with is set separately through SetBlockSize. The version matters to the test
// of the musical position, which declares 2 instead of 9.
Processor::Info_V6 MakeInfo(int32_t inputs, int32_t outputs, int32_t version = 9)
{
    Processor::Info_V6 info;
    info.mParameterNumber = 16;
    info.mInputNumber = inputs;
    info.mOutputNumber = outputs;
    info.mAuxOutputNumber = 0;
    info.mBlockSize = 44;
    info.mVersion = version;
    return info;
}

// What the engine saw in one rendered block.
struct SeenBlock
{
    // Copies rather than pointers into the record, since the same engine record is filled again
    // for the next block.
    std::vector<ParamChange> params;
    std::vector<std::pair<uint8_t, int32_t>> midi;
    float position = 0.0f;
    float tempo = 0.0f;
    uint8_t playing = 0;
    // Where in the block, in samples, refPosition holds. It is 0 while the position runs on, and
    // the sample of the jump when the host moves.
    int32_t refOffset = 0;
    float refPosition = 0.0f;
};

// A stand-in engine: echoes its input (or, without input, writes a sample
// counter) and may report output events at fixed offsets every block.
struct Engine
{
    std::vector<SeenBlock> blocks;
    uint64_t counter = 1;
    std::vector<ParamChange> emitParams;
    std::vector<std::pair<uint8_t, int32_t>> emitMidi;
    // When set, the output is this parameter's value instead.
    int32_t echoed = -1;
    // Kept from block to block, so a block without a change goes on sounding the last value. The
    // start level of 0.25 differs both from silence and from the 0.75 that a test searches for.
    float echoLevel = 0.25f;

    // Has the signature of BlockRenderer, so the engine object comes in through the context
    // pointer that Host::Run passes along.
    static int32_t Render(void* context, ProcessDataWithBuffers& data)
    {
        auto& engine = *static_cast<Engine*>(context);
        SeenBlock seen;
        // Logged before any output is written, and in the order received, so the tests can check
        // order as well as values.
        seen.params.assign(data.paramChanges, data.paramChanges + data.paramChangeCount);
        for (uint32_t i = 0; i < data.midiEventCount; ++i)
            seen.midi.emplace_back(data.midiEvents[i].data[0], GetMidiEventOffset(data.midiEvents[i]));
        seen.position = data.position;
        seen.tempo = data.tempo;
        seen.playing = data.playing;
        seen.refOffset = data.refOffset;
        seen.refPosition = data.refPosition;
        engine.blocks.push_back(std::move(seen));
        // Echo mode returns before the counter and the emitted events are handled, so emitParams
        // and emitMidi have no effect while a parameter is echoed.
        if (engine.echoed >= 0)
        {
            engine.Echo(data);
            return 1;
        }
        for (uint32_t channel = 0; channel < data.outputCount; ++channel)
        {
            // A channel without a matching input gets the running counter. Input values and
            // counter are whole numbers small enough for a float to hold exactly, which lets the
            // tests compare with plain equality.
            for (uint32_t i = 0; i < data.frameCount; ++i)
                data.outputs[channel][i] = channel < data.inputCount ? data.inputs[channel][i]
                                                                     : static_cast<float>(engine.counter + i);
        }
        // Advanced after the channel loop, so that the channels without input carry the same
        // numbers within a block.
        engine.counter += data.frameCount;
        // The counts start from zero on each render, because the events are appended to a record
        // that is used again. Their offsets count from the start of the engine block, not of the
        // host block.
        data.outParamChangeCount = 0;
        for (const ParamChange& change : engine.emitParams)
            data.outParamChanges[data.outParamChangeCount++] = change;
        data.midiOutCount = 0;
        for (const auto& [status, offset] : engine.emitMidi)
        {
            MidiEvent& event = data.midiOut[data.midiOutCount++];
            event = MidiEvent{};
            event.data[0] = status;
            SetMidiEventOffset(event, offset);
        }
        return 1;
    }

    // As the plug-in's engine does: a block's values apply from its start.
    void Echo(ProcessDataWithBuffers& data)
    {
        // Sample offsets are ignored and the last matching change wins: two changes of the echoed
        // parameter in one block make the whole block sound the second value.
        for (uint32_t k = 0; k < data.paramChangeCount; ++k)
            if (data.paramChanges[k].id == echoed)
                echoLevel = data.paramChanges[k].value;
        std::fill_n(data.outputs[0], data.frameCount, echoLevel);
    }
};

// The host side: a slot record with its own channel buffers, fed with a
// running sample count (1, 2, 3, ...) on every input.
struct Host
{
    ProcessDataWithBuffers data;
    std::vector<std::vector<float>> in;
    std::vector<std::vector<float>> out;
    std::vector<float*> inPointers;
    std::vector<float*> outPointers;
    // Samples fed so far over all calls. Begin numbers its input from here: after a block of 64
    // the next one starts at 65.
    uint64_t fed = 0;
    // The first output channel of the calls so far, end to end, so an index into it is a sample
    // position on the host's time line.
    std::vector<float> heard;

    // The channel buffers get their full size before their addresses are taken. Resizing one later
    // would leave the pointers in the record dangling. With 4096 samples per channel, Begin takes
    // at most 4096 frames.
    Host(uint32_t inputs, uint32_t outputs)
        : in(inputs, std::vector<float>(4096)), out(outputs, std::vector<float>(4096))
    {
        for (auto& buffer : in)
            inPointers.push_back(buffer.data());
        for (auto& buffer : out)
            outPointers.push_back(buffer.data());
        data.inputs = inputs > 0 ? inPointers.data() : nullptr;
        data.inputCount = inputs;
        data.outputs = outPointers.data();
        data.outputCount = outputs;
    }

    // Must come before AddParam and AddMidi, whose entries it would otherwise wipe. Tempo,
    // position and playing are left alone, so a test sets them once and they hold for the
    // following calls.
    void Begin(uint32_t frames)
    {
        data.frameCount = frames;
        data.paramChangeCount = 0;
        data.midiEventCount = 0;
        data.outParamChangeCount = 0;
        data.midiOutCount = 0;
        for (auto& buffer : in)
        {
            for (uint32_t i = 0; i < frames; ++i)
                buffer[i] = static_cast<float>(fed + i + 1);
        }
        fed += frames;
    }
    // The offset counts from the start of the current host block. Changes are stored in call
    // order, without sorting or merging.
    void AddParam(int32_t id, int32_t offset, float value)
    {
        data.paramChanges[data.paramChangeCount++] = ParamChange{id, offset, value};
    }
    // The event is zeroed first so that nothing remains from an earlier block that used the same
    // slot; then just the status byte and the offset are set.
    void AddMidi(uint8_t status, int32_t offset)
    {
        MidiEvent& event = data.midiEvents[data.midiEventCount++];
        event = MidiEvent{};
        event.data[0] = status;
        SetMidiEventOffset(event, offset);
    }
    // Appends the output even when Process returns false, so the length of the record follows the
    // frames fed. The output events stay in the record for the test to read until the next Begin.
    bool Run(Rebufferizer& rebufferizer, Engine& engine)
    {
        const bool result = rebufferizer.Process(data, &Engine::Render, &engine);
        heard.insert(heard.end(), out[0].begin(), out[0].begin() + data.frameCount);
        return result;
    }
};

// Init comes first, then the block size, before any audio is processed. The constructor uses
// EXPECT_TRUE because the fatal ASSERT macros contain a return that a constructor does not allow.
struct Rig
{
    Rebufferizer rebufferizer;
    Engine engine;

    Rig(int32_t inputs, int32_t outputs, uint32_t blockSize = 44, int32_t version = 9)
    {
        EXPECT_TRUE(rebufferizer.Init(MakeInfo(inputs, outputs, version), 0));
        rebufferizer.SetBlockSize(blockSize);
    }
};

// With 64 samples per call and engine blocks of 44, the boundaries drift against each other: the
// fill goes 20, 40 and then 16, as 40 + 64 = 104 completes two blocks.
TEST(RebufferizerTest, UnalignedHostBlocksHearTheEngineExactlyOneEngineBlockLate)
{
    Rig rig(1, 1);
    Host host(1, 1);
    host.Begin(64);
    ASSERT_TRUE(host.Run(rig.rebufferizer, rig.engine));
    EXPECT_EQ(rig.rebufferizer.GetBlocksThisCall(), 1u);
    EXPECT_EQ(rig.rebufferizer.GetFill(), 20u);
    host.Begin(64);
    ASSERT_TRUE(host.Run(rig.rebufferizer, rig.engine));
    // 20 carried samples and 24 new ones complete the second engine block.
    EXPECT_EQ(rig.engine.blocks.size(), 2u);
    EXPECT_EQ(rig.rebufferizer.GetFill(), 40u);
    for (int block = 0; block < 30; ++block)
    {
        host.Begin(64);
        ASSERT_TRUE(host.Run(rig.rebufferizer, rig.engine));
    }
    // The 2048 samples begin with 44 zeros, the silent output bank. From there sample n holds
    // input n - 44, whose value is one higher: sample 44 holds 1 and sample 100 holds 57.
    ASSERT_EQ(host.heard.size(), 32u * 64u);
    for (size_t n = 0; n < host.heard.size(); ++n)
        ASSERT_EQ(host.heard[n], n < 44 ? 0.0f : static_cast<float>(n - 44 + 1)) << "sample " << n;
    // The lag it reports is the lag just heard.
    EXPECT_EQ(rig.rebufferizer.GetLag(), 44u);
}

// A host block of 88 is exactly two engine blocks, so both are rendered inside the call and their
// output is returned in the same call.
TEST(RebufferizerTest, FixedHostBlocksOfWholeEngineBlocksHaveNoLag)
{
    Rig rig(1, 1);
    ASSERT_TRUE(rig.rebufferizer.SetFixedHostBlockSize(88, true));
    Host host(1, 1);
    for (int block = 0; block < 5; ++block)
    {
        host.Begin(88);
        ASSERT_TRUE(host.Run(rig.rebufferizer, rig.engine));
        EXPECT_EQ(rig.rebufferizer.GetBlocksThisCall(), 2u);
    }
    for (size_t n = 0; n < host.heard.size(); ++n)
        ASSERT_EQ(host.heard[n], static_cast<float>(n + 1)) << "sample " << n;
    EXPECT_EQ(rig.rebufferizer.GetLag(), 0u);

    // A promise that is no whole number of engine blocks keeps the lag.
    ASSERT_TRUE(rig.rebufferizer.SetFixedHostBlockSize(100, true));
    // 100 is two engine blocks and 12 samples over, so a call cannot always be served from its own
    // input.
    EXPECT_EQ(rig.rebufferizer.GetLag(), 44u);
    // A promise of 4096 or more is refused and ends fixed mode.
    EXPECT_FALSE(rig.rebufferizer.SetFixedHostBlockSize(4096, true));
    EXPECT_FALSE(rig.rebufferizer.IsFixedMode());
    EXPECT_EQ(rig.rebufferizer.GetLag(), 44u);
    // The size limit applies only with the flag on, so switching fixed mode off succeeds with any
    // size, even the one just refused.
    EXPECT_TRUE(rig.rebufferizer.SetFixedHostBlockSize(4096, false));
}

// When the sound of a value that came at a host block's start comes out,
// for the engine block then under way, and the lag.
TEST(RebufferizerTest, ItTellsWhenTheSoundOfABlocksNewValuesComesOut)
{
    // A fixedSize of 0 means that no promise is made. The fill when the value arrives decides the
    // delay: one earlier block of 64 leaves 20 samples under way, and 44 - 20 = 24.
    struct Case
    {
        const char* name;
        uint32_t fixedSize;
        uint32_t blockSize;
        int blocksBefore;
        uint32_t delay;
    };
    const Case cases[] = {
        // 20 samples of an engine block are under way: the value joins it,
        // heard a lag after its start.
        {"an engine block under way", 0, 64, 1, 24},
        {"an engine block starting", 0, 88, 1, 44},
        {"whole engine blocks promised", 88, 88, 1, 0},
        // A short block's values go into the engine block under way too.
        {"a short block", 0, 20, 1, 24},
        {"the first block", 0, 64, 0, 44},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig(0, 1);
        // The rig has no inputs and the output is the parameter itself, so the first sample at the
        // new level marks the moment its sound comes out.
        rig.engine.echoed = 7;
        if (c.fixedSize != 0)
        {
            ASSERT_TRUE(rig.rebufferizer.SetFixedHostBlockSize(c.fixedSize, true));
        }
        Host host(0, 1);
        for (int block = 0; block < c.blocksBefore; ++block)
        {
            host.Begin(c.blockSize);
            ASSERT_TRUE(host.Run(rig.rebufferizer, rig.engine));
        }
        // Where the host block that brings the value begins; the measured delay counts from here.
        const size_t start = host.heard.size();
        host.Begin(c.blockSize);
        host.AddParam(7, 0, 0.75f);
        ASSERT_TRUE(host.Run(rig.rebufferizer, rig.engine));
        // Read straight after the call that brought the value, because the figure describes the
        // last host block and the calls below replace it.
        const uint32_t delay = rig.rebufferizer.GetNewValuesDelay();
        // Further blocks are needed because the sound may come out after the call has ended: a
        // block of 20 samples is over before a delay of 24.
        for (int block = 0; block < 8; ++block)
        {
            host.Begin(c.blockSize);
            ASSERT_TRUE(host.Run(rig.rebufferizer, rig.engine));
        }
        // If the level never shows up, the search ends at the end of the record and the distance
        // does not match the expected delay, so the check fails.
        const auto first =
            std::find(host.heard.begin() + static_cast<std::ptrdiff_t>(start), host.heard.end(), 0.75f);
        EXPECT_EQ(first - host.heard.begin() - static_cast<std::ptrdiff_t>(start),
                  static_cast<std::ptrdiff_t>(c.delay));
        EXPECT_EQ(delay, c.delay);
    }
}

// Three calls of 16 make 48 samples, 4 more than an engine block. The third call is therefore
// split: 12 samples complete the block and 4 open the next.
TEST(RebufferizerTest, ShortHostBlocksGatherIntoOneEngineBlock)
{
    Rig rig(1, 1);
    Host host(1, 1);
    const float values[] = {0.1f, 0.2f, 0.3f};
    for (int call = 0; call < 3; ++call)
    {
        host.Begin(16);
        host.AddParam(5, 0, values[call]);
        host.AddMidi(0x90, 0);
        host.AddMidi(0x80, 15);
        ASSERT_TRUE(host.Run(rig.rebufferizer, rig.engine));
        // After two calls 32 samples are gathered, too few for a block, so the engine must not
        // have run yet.
        EXPECT_EQ(rig.engine.blocks.size(), call < 2 ? 0u : 1u) << "call " << call;
    }
    ASSERT_EQ(rig.engine.blocks.size(), 1u);
    const SeenBlock& block = rig.engine.blocks[0];
    using Event = std::pair<uint8_t, int32_t>;
    // The offsets are moved by the fill at the start of each call: 0, 16 and 32. The third
    // note-off would land at 32 + 15 = 47, past the end, and so is missing here.
    EXPECT_THAT(block.midi, ::testing::ElementsAre(Event{0x90, 0}, Event{0x80, 15}, Event{0x90, 16},
                                                   Event{0x80, 31}, Event{0x90, 32}));
    ASSERT_EQ(block.params.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(block.params[i].id, 5);
        // The three points stay separate although they belong to one parameter and one engine
        // block; each is placed where its host block joined.
        EXPECT_EQ(block.params[i].sampleOffset, static_cast<int32_t>(16 * i));
        EXPECT_FLOAT_EQ(block.params[i].value, values[i]);
    }
    // The last 4 samples of the third call start the next engine block, with
    // its note-off.
    EXPECT_EQ(rig.rebufferizer.GetFill(), 4u);
    EXPECT_EQ(rig.rebufferizer.GetEngineData().midiEventCount, 1u);
    // Sample 15 of the third call is sample 3 of the new block, as the first 12 went to the block
    // before.
    EXPECT_EQ(GetMidiEventOffset(rig.rebufferizer.GetEngineData().midiEvents[0]), 3);
}

// The events lie in the first engine block, in the part that begins the second, and past the end
// of a host block of 64.
TEST(RebufferizerTest, LateMidiPlaysAtTheLastSampleAndEarlierChunksKeepTheirOwn)
{
    Rig rig(1, 1);
    Host host(1, 1);
    host.Begin(64);
    host.AddMidi(0x90, 10);
    host.AddMidi(0x91, 50);
    host.AddMidi(0x92, 70);
    ASSERT_TRUE(host.Run(rig.rebufferizer, rig.engine));
    // Brings the 24 samples that complete the second engine block; without it the moved events
    // would stay unseen in the gathered record.
    host.Begin(64);
    ASSERT_TRUE(host.Run(rig.rebufferizer, rig.engine));
    ASSERT_EQ(rig.engine.blocks.size(), 2u);
    using Event = std::pair<uint8_t, int32_t>;
    EXPECT_THAT(rig.engine.blocks[0].midi, ::testing::ElementsAre(Event{0x90, 10}));
    // Sample 50 is 6 past the boundary at 44. Offset 70 is held to the last sample, 63, which
    // becomes 63 - 44 = 19.
    EXPECT_THAT(rig.engine.blocks[1].midi, ::testing::ElementsAre(Event{0x91, 6}, Event{0x92, 19}));
}

TEST(RebufferizerTest, MusicalPositionStaysContinuousAndReportsAJump)
{
    // 120 BPM at 48000 Hz: a quarter note is 24000 samples.
    Rig rig(0, 1, 48);
    Host host(0, 1);
    host.data.sampleRate = 48000.0f;
    host.data.tempo = 120.0f;
    host.data.playing = 1;
    // Quarter notes per sample: 120 / 2880000, or 1 / 24000.
    const float rate = 120.0f / (48000.0f * 60.0f);
    for (int call = 0; call < 4; ++call)
    {
        host.Begin(100);
        host.data.position = static_cast<float>(call * 100) * rate;
        ASSERT_TRUE(host.Run(rig.rebufferizer, rig.engine));
    }
    // 400 samples fill eight blocks of 48 and leave 16 over.
    ASSERT_EQ(rig.engine.blocks.size(), 8u);
    for (size_t block = 0; block < rig.engine.blocks.size(); ++block)
    {
        const SeenBlock& seen = rig.engine.blocks[block];
        // Most engine blocks start inside a host block, so their position is worked out from the
        // tempo. Block 3 starts at sample 144, which is 44 samples into the second call.
        EXPECT_NEAR(seen.position, static_cast<float>(block * 48) * rate, 1e-6f) << block;
        // Also 0 where a host block begins in the middle of an engine block, as long as the
        // position it brings agrees with the running one.
        EXPECT_EQ(seen.refOffset, 0);
        EXPECT_EQ(seen.refPosition, seen.position);
        EXPECT_EQ(seen.playing, 1);
        EXPECT_EQ(seen.tempo, 120.0f);
    }

    // The host jumps to bar 10 while 16 samples of an engine block are buffered.
    EXPECT_EQ(rig.rebufferizer.GetFill(), 16u);
    host.Begin(100);
    host.data.position = 40.0f;
    ASSERT_TRUE(host.Run(rig.rebufferizer, rig.engine));
    const SeenBlock& jumped = rig.engine.blocks[8];
    // The 16 buffered samples still belong to the old place, so the new position is tied to sample
    // 16 of the block instead of its start.
    EXPECT_EQ(jumped.refOffset, 16);
    EXPECT_EQ(jumped.refPosition, 40.0f);
    // The jump block takes 48 - 16 = 32 samples of this call, so the next block starts 32 samples
    // after position 40. The tolerance is wider than above because floats near 40 are spaced more
    // coarsely.
    EXPECT_NEAR(rig.engine.blocks[9].position, 40.0f + 32.0f * rate, 1e-5f);
    EXPECT_EQ(rig.engine.blocks[9].refOffset, 0);
}

// The declared version is 2 here. The host's position of 12 must then not reach the engine, while
// the tempo and playing values in the record's header still must.
TEST(RebufferizerTest, StoppedTransportAndOldVersionsReadNoPosition)
{
    Rig rig(0, 1, 44, 2);
    Host host(0, 1);
    host.data.position = 12.0f;
    host.data.playing = 1;
    host.data.Header().tempo = 90.0f;
    host.data.Header().playing = 1;
    host.Begin(44);
    ASSERT_TRUE(host.Run(rig.rebufferizer, rig.engine));
    ASSERT_EQ(rig.engine.blocks.size(), 1u);
    EXPECT_EQ(rig.engine.blocks[0].position, 0.0f);
    EXPECT_EQ(rig.rebufferizer.GetEngineData().Header().tempo, 90.0f);
    EXPECT_EQ(rig.rebufferizer.GetEngineData().Header().playing, 1);
}

// Points of one parameter at the same sample are not reduced to the last one, so the engine sees
// 0.1, 0.7 and 0.4 in turn before the change of the other parameter.
TEST(RebufferizerTest, SeveralPointsAtTheFirstSampleAllReachTheEngineInOrder)
{
    Rig rig(0, 1);
    Host host(0, 1);
    host.Begin(44);
    host.AddParam(3, 0, 0.1f);
    host.AddParam(3, 0, 0.7f);
    host.AddParam(3, 0, 0.4f);
    host.AddParam(4, 0, 0.9f);
    ASSERT_TRUE(host.Run(rig.rebufferizer, rig.engine));
    ASSERT_EQ(rig.engine.blocks.size(), 1u);
    const auto& params = rig.engine.blocks[0].params;
    ASSERT_EQ(params.size(), 4u);
    EXPECT_EQ(params[0].value, 0.1f);
    EXPECT_EQ(params[1].value, 0.7f);
    EXPECT_EQ(params[2].value, 0.4f);
    EXPECT_EQ(params[3].id, 4);
    for (const ParamChange& change : params)
        EXPECT_EQ(change.sampleOffset, 0);
}

// Between two points of one host block the engine block starts take the
// line they draw; a point reaches the engine block it falls in, and before
// the first point of a host block the value holds.
TEST(RebufferizerTest, AutomationIsSampledAtEngineBlockStarts)
{
    Rig rig(0, 1);
    Host host(0, 1);
    // 0.0 at 100 rising to 0.9 at 1000, then falling to 0.5 at 2000.
    host.Begin(4096);
    // The first point lies in engine block 2, samples 88 to 131, so blocks 0 and 1 have nothing to
    // report.
    host.AddParam(7, 100, 0.0f);
    host.AddParam(7, 1000, 0.9f);
    host.AddParam(7, 2000, 0.5f);
    ASSERT_TRUE(host.Run(rig.rebufferizer, rig.engine));

    // Engine block k starts at 44 k.
    ASSERT_EQ(rig.engine.blocks.size(), 4096u / 44u);
    // Returns the values one engine block received and checks on the way that they belong to
    // parameter 7 and sit at the block's start.
    auto valuesOf = [&](size_t block) -> std::vector<float>
    {
        std::vector<float> values;
        for (const ParamChange& change : rig.engine.blocks[block].params)
        {
            EXPECT_EQ(change.id, 7);
            EXPECT_EQ(change.sampleOffset, 0);
            values.push_back(change.value);
        }
        return values;
    };
    EXPECT_TRUE(valuesOf(0).empty());
    EXPECT_THAT(valuesOf(2), ::testing::ElementsAre(0.0f));
    // 132 lies a 900th of the ramp of 0.9 past its start: 32 / 900 of it.
    EXPECT_THAT(valuesOf(3), ::testing::ElementsAre(::testing::FloatNear(0.9f * 32.0f / 900.0f, 1e-6f)));
    EXPECT_THAT(valuesOf(21), ::testing::ElementsAre(::testing::FloatNear(0.9f * 824.0f / 900.0f, 1e-6f)));
    // Block 22 covers samples 968 to 1011. The line would give 0.868 at its start, but the point
    // at 1000 falls inside the block, so its own value is sent and the line's is not.
    EXPECT_THAT(valuesOf(1000 / 44), ::testing::ElementsAre(0.9f));
    // Down to 0.5 at 2000: 1936 lies 936 samples into that line.
    EXPECT_THAT(valuesOf(44), ::testing::ElementsAre(::testing::FloatNear(0.9f - 0.4f * 0.936f, 1e-6f)));
    EXPECT_THAT(valuesOf(2000 / 44), ::testing::ElementsAre(0.5f));
    // After the last point the value holds, so nothing more is sent to the engine.
    for (size_t block = 2000 / 44 + 1; block < rig.engine.blocks.size(); ++block)
        EXPECT_TRUE(valuesOf(block).empty()) << block;
}

// A host (a MIDI controller turned into a parameter, a step of automation)
// gives one point where the value changes: whatever the host's block size,
// the engine gets it with the engine block it falls in, never earlier and
// never as a ramp from the host block's start; a pulse (on, then off at the
// same sample) reaches it whole.
TEST(RebufferizerTest, AValueReachesTheEngineBlockItFallsInAtEveryHostBlockSize)
{
    struct Point
    {
        int32_t id;
        uint32_t at;
        float value;
    };
    // No two points of one parameter share a host block at different samples, even at 4096, so no
    // line is drawn and just the given values may arrive. Sample 6143 is the last one of a host
    // block at sizes 16, 64 and 512.
    const Point points[] = {
        {7, 3000, 0.8f}, {8, 5000, 1.0f}, {8, 5000, 0.0f}, {9, 22, 0.6f}, {9, 6143, 0.2f}};
    constexpr uint32_t kTotal = 8192;
    // Per engine block, what it got: (block, id, value).
    using Seen = std::tuple<size_t, int32_t, float>;
    std::vector<Seen> expected;
    // The engine block is the sample divided by 44, rounded down: 3000 gives 68, 5000 gives 113
    // and 6143 gives 139.
    for (const Point& point : points)
        expected.emplace_back(point.at / 44, point.id, point.value);
    // Sorted by block alone and stably, so the two points at 5000 keep their order, on before off.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Seen& a, const Seen& b) { return std::get<0>(a) < std::get<0>(b); });

    for (const uint32_t hostBlock : {16u, 44u, 64u, 100u, 512u, 4096u})
    {
        SCOPED_TRACE(hostBlock);
        Rig rig(0, 1);
        Host host(0, 1);
        // For 44 and 100 the last call runs past 8192, which adds blocks without points and leaves
        // the comparison unchanged.
        for (uint32_t start = 0; start < kTotal; start += hostBlock)
        {
            host.Begin(hostBlock);
            for (const Point& point : points)
            {
                // The range excludes its end, so a point on a boundary goes to the later host
                // block and is fed exactly once.
                if (point.at >= start && point.at < start + hostBlock)
                    host.AddParam(point.id, static_cast<int32_t>(point.at - start), point.value);
            }
            ASSERT_TRUE(host.Run(rig.rebufferizer, rig.engine));
        }
        std::vector<Seen> seen;
        for (size_t block = 0; block < rig.engine.blocks.size(); ++block)
        {
            // The offset inside the engine block is not recorded, as the test compares just the
            // block, the parameter and the value.
            for (const ParamChange& change : rig.engine.blocks[block].params)
                seen.emplace_back(block, change.id, change.value);
        }
        EXPECT_EQ(seen, expected);
    }
}

TEST(RebufferizerTest, EngineOutputEventsReachTheHostOneEngineBlockLate)
{
    Rig rig(0, 1);
    rig.engine.emitParams = {ParamChange{11, 10, 0.5f}, ParamChange{12, 30, 0.75f}};
    rig.engine.emitMidi = {{0xB0, 5}};
    Host host(0, 1);
    std::vector<std::pair<int32_t, int64_t>> changes;
    std::vector<int64_t> events;
    for (int call = 0; call < 3; ++call)
    {
        host.Begin(64);
        ASSERT_TRUE(host.Run(rig.rebufferizer, rig.engine));
        // Turns offsets within a call into positions on the host's time line, so events from
        // different calls can be compared in one list.
        for (uint32_t i = 0; i < host.data.outParamChangeCount; ++i)
            changes.emplace_back(host.data.outParamChanges[i].id,
                                 call * 64 + host.data.outParamChanges[i].sampleOffset);
        for (uint32_t i = 0; i < host.data.midiOutCount; ++i)
            events.push_back(call * 64 + GetMidiEventOffset(host.data.midiOut[i]));
    }
    // Engine block k covers samples 44k..44k+43 and is heard 44 samples later.
    using Change = std::pair<int32_t, int64_t>;
    // The change at offset 10 of the first block comes out at 44 + 10 = 54, still in the first
    // call, and the one at 30 comes out at 74, in the second. The fourth block's second change
    // would fall at 206, past the 192 samples played, so seven are expected.
    EXPECT_THAT(changes,
                ::testing::ElementsAre(Change{11, 54}, Change{12, 74}, Change{11, 98}, Change{12, 118},
                                       Change{11, 142}, Change{12, 162}, Change{11, 186}));
    EXPECT_THAT(events, ::testing::ElementsAre(49, 93, 137, 181));
}

// The mismatch is repeated to show that each such call fails while the message is printed once.
TEST(RebufferizerTest, ChannelCountsBeyondTheDeclarationRenderNothing)
{
    Rig rig(2, 2);
    Host host(3, 2);
    host.Begin(64);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(host.Run(rig.rebufferizer, rig.engine));
    EXPECT_FALSE(host.Run(rig.rebufferizer, rig.engine));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // Once while the mismatch lasts.
    EXPECT_EQ(printed, "Data input (3) bigger than rebufferizer init (2)\n");
    EXPECT_TRUE(rig.engine.blocks.empty());

    // This host has no inputs where two are declared, which draws no message; the feedback count
    // must match exactly. Being a different mismatch from the one before, it is printed at once.
    Host feedback(0, 2);
    feedback.data.auxOutputCount = 1;
    feedback.Begin(64);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(feedback.Run(rig.rebufferizer, rig.engine));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Data feedback (1) not equal to rebufferizer init (0)\n");
}

TEST(RebufferizerTest, AtMostFourSlotMidiOutputs)
{
    // Created before Init so that the messages written during Init are caught.
    Brenvik::testing::LogCapture capture({"midi"});
    Rebufferizer rebufferizer;
    Processor::Info_V6 info = MakeInfo(0, 2);
    info.mMidiOutputNumber = 6;
    ASSERT_TRUE(rebufferizer.Init(info, 0));
    EXPECT_EQ(capture
                  .Matching("The engine requires 6 slot midi outputs, but ProcessDataWithBuffers supports a "
                            "maximum of 4")
                  .size(),
              2u);
    // Too many MIDI outputs are cut down to 4 and Init still succeeds, in both the engine record
    // and the carry record.
    EXPECT_EQ(rebufferizer.GetEngineData().midiOutPortCount, 4u);
    EXPECT_EQ(rebufferizer.GetCarry().midiOutPortCount, 4u);

    // Channel counts are handled differently from MIDI outputs: a count beyond kMaxChannels makes
    // Init fail instead of being reduced.
    info.mOutputNumber = 100000;
    EXPECT_FALSE(rebufferizer.Init(info, 0));
}

// After 64 samples the host has heard 20 of the first engine block's 44. Without Reset the next
// call would begin with the remaining 24, the values 21 to 44.
TEST(RebufferizerTest, ResetSilencesTheCarriedOutput)
{
    Rig rig(1, 1);
    Host host(1, 1);
    host.Begin(64);
    ASSERT_TRUE(host.Run(rig.rebufferizer, rig.engine));
    rig.rebufferizer.Reset();
    EXPECT_EQ(rig.rebufferizer.GetFill(), 0u);
    // One full engine block is rendered here, but with the lag its sound would come out in the
    // next call, so these 44 samples must be silent.
    host.Begin(44);
    ASSERT_TRUE(host.Run(rig.rebufferizer, rig.engine));
    for (uint32_t i = 0; i < 44; ++i)
        EXPECT_EQ(host.out[0][i], 0.0f);
}

} // namespace
} // namespace Brenvik::WrapperLib
