// Counts heap allocations while the engine library renders. The counting
// operator new (allocation_counter) replaces the global one for the whole
// test binary and for the engine library it loads.

#include <gtest/gtest.h>

#include "basictools/testing/AllocationCounter.h"
#include "engine/testing/EngineDriver.h"

namespace Brenvik::Processor
{
namespace
{

using Brenvik::testing::CountedAllocations;
using Brenvik::testing::ResetAllocationCount;
using Brenvik::testing::StartCountingAllocations;
using Brenvik::testing::StopCountingAllocations;
using Brenvik::testing::SwitchAllocationCounting;
using engine::testing::EngineDriver;

TEST(DsplibProcessorAllocationTest, RenderingAllocatesNothing)
{
    EngineDriver driver;
    ASSERT_TRUE(driver.Loaded()) << driver.Error();

    // The counter sees the engine library's own allocations.
    StartCountingAllocations();
    IProcessor* probe = driver.Factory()->CreateProcessor();
    const long probeAllocations = StopCountingAllocations();
    delete probe;
    ASSERT_GT(probeAllocations, 0) << "the counting operator new is not in use";

    driver.SetSampleRate(44100.0f);
    driver.SetAudioThreadHook(&SwitchAllocationCounting);
    ResetAllocationCount();
    for (int round = 0; round < 20; ++round)
    {
        for (uint32_t id = 2341; id < 2490; id += 7)
            driver.SendParameter(id, static_cast<float>(round % 3) * 0.5f);
        driver.SendParameter(2490, 36.0f);
        driver.SendParameter(2347, round % 2 == 0 ? 1.0f : 0.0f);
        driver.SendMidi(0x90, 60 + round, 100);
        driver.SendMidi(0xA0, 60 + round, 50);
        driver.Render(4);
    }
    EXPECT_EQ(CountedAllocations(), 0);
}

} // namespace
} // namespace Brenvik::Processor
