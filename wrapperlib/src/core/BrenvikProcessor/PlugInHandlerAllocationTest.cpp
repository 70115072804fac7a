// Counts heap allocations while the engine host renders host blocks. The
// counting operator new (allocation_counter) replaces the global one for the
// whole test binary and the engine library it loads.

#include <gtest/gtest.h>

#include <vector>

#include "basictools/testing/AllocationCounter.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInHandler.h"
#include "wrapperlib/src/core/BrenvikProcessor/fixtures/FakeEngineLibrary.h"
#include "wrapperlib/src/core/BrenvikProcessor/fixtures/LoadedEngine.h"

namespace Brenvik::WrapperLib
{
namespace
{

using Brenvik::testing::CountedAllocations;
using Brenvik::testing::ResetAllocationCount;
using Brenvik::testing::StartCountingAllocations;
using Brenvik::testing::StopCountingAllocations;
using Brenvik::testing::SwitchAllocationCounting;
using Processor::MidiEvent;
using Processor::ParamChange;

// The proof is the single count read at the end: it is reset once before the loop and adds up over
// 10 frame sizes times 4 repeats, so one allocation in one of the 40 blocks fails the test.
TEST(PlugInHandlerAllocationTest, RenderingHostBlocksAllocatesNothing)
{
    testing::FakeEngineLibrary fake;
    FakeEngineConfig config = fake.DefaultConfig();
    config.parameterCount = 64;
    config.quiet = 1;
    // Gives the collecting of output changes, packets and events something to carry; with empty
    // lists those paths would return early and go unmeasured.
    config.outputChangesPerBlock = 20;
    config.outputPacketsPerBlock = 2;
    config.outputEventsPerBlock = 3;
    config.outputEventsAnswer = 1;
    fake.Configure(config);
    testing::LoadedEngine engine(fake.Path());
    ASSERT_TRUE(engine.handler->Initialize(false));
    float rate = 48000.0f;
    ASSERT_TRUE(engine.handler->SetUpProcessing(rate));

    // The counter sees allocations made in the engine library.
    StartCountingAllocations();
    // Without this probe, a final count of zero could also mean that the counter was not linked
    // in.
    Processor::IProcessor* probe = engine.factories.processorFactory->CreateProcessor();
    const long probeAllocations = StopCountingAllocations();
    delete probe;
    ASSERT_GT(probeAllocations, 0) << "the counting operator new is not in use";

    ProcessDataWithBuffers data;
    // Sized for the largest host block below, 4000 frames, and allocated before the count is
    // reset.
    std::vector<float> left(4096);
    std::vector<float> right(4096);
    float* outputs[2] = {left.data(), right.data()};
    data.outputs = outputs;
    data.outputCount = 2;
    data.playing = 1;
    data.sampleRate = 48000.0f;
    const char text[] = "data";

    ResetAllocationCount();
    uint32_t round = 0;
    for (const uint32_t frames : {32u, 64u, 100u, 16u, 512u, 4000u, 7u, 48u, 1024u, 333u})
    {
        for (int repeat = 0; repeat < 4; ++repeat, ++round)
        {
            data.frameCount = frames;
            data.outParamChangeCount = 0;
            data.midiOutCount = 0;
            data.paramChangeCount = 0;
            // Ramps, points after the block start, parameters that stop.
            for (int32_t id = 0; id < 48; id += 3)
            {
                // Leaves out 3 or 4 of the 16 ids, a different set from round to round: id 0 gets
                // no points in rounds 0, 5 and 10, id 3 none in rounds 2 and 7.
                if ((round + static_cast<uint32_t>(id)) % 5 == 0)
                    continue;
                data.paramChanges[data.paramChangeCount++] = ParamChange{id, 0, 0.1f};
                data.paramChanges[data.paramChangeCount++] =
                    ParamChange{id, static_cast<int32_t>(frames / 2), 0.6f};
                data.paramChanges[data.paramChangeCount++] =
                    ParamChange{id, static_cast<int32_t>(frames - 1), 0.9f};
            }
            // A parameter outside the loop's ids (0 to 45) with one point inside the block and
            // none at its start.
            data.paramChanges[data.paramChangeCount++] =
                ParamChange{50, static_cast<int32_t>(frames / 3), 0.4f};
            data.midiEventCount = 2;
            data.midiEvents[0] = MidiEvent{{0x90, 60, 100}, {}, 3};
            data.midiEvents[1] = MidiEvent{{0x80, 60, 0}, {}, 3};
            // Lies past the end of the block: with 7 frames the offset is 12.
            SetMidiEventOffset(data.midiEvents[1], static_cast<int32_t>(frames + 5));
            data.DataIn().items[0] = Processor::OutputPacket{3, {}, sizeof(text), text};
            data.DataIn().count = round % 2;

            // Counting covers the call alone, so that filling the record and the assertion below,
            // which may allocate, stay out of the sum.
            SwitchAllocationCounting(true);
            const bool rendered = engine.handler->Process(data);
            SwitchAllocationCounting(false);
            ASSERT_TRUE(rendered);
        }
    }
    EXPECT_EQ(CountedAllocations(), 0);
}

} // namespace
} // namespace Brenvik::WrapperLib
