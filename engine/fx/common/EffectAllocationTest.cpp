// Counts heap allocations while the effects render.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "basictools/testing/AllocationCounter.h"
#include "engine/fx/chorus/Chorus.h"
#include "engine/fx/chorus/Flanger.h"
#include "engine/fx/common/EffectTestRig.h"
#include "engine/fx/delay/Delay.h"
#include "engine/fx/filter/MultiModeFilterPresetOlvaneFX.h"
#include "engine/fx/phaser/Phaser.h"

namespace Brenvik::dsp
{
namespace
{

using Brenvik::testing::StartCountingAllocations;
using Brenvik::testing::StopCountingAllocations;

// Renders blocks while changing parameters between them, as the host does.
long AllocationsWhileRendering(Module& module, uint32_t inputs,
                               const std::function<void(Module&, int)>& changeBetweenBlocks)
{
    testing::EffectRig rig(inputs, 2, 48);
    // The rig leaves inputs from 2 up unconnected; a steady 0.1 gives the modulation inputs a
    // signal as well.
    for (uint32_t i = 2; i < inputs; ++i)
        rig.SetModulation(i, 0.1f);
    // Set-up may allocate, so it comes before counting starts. The 48 frames match the rig's block
    // length.
    module.SetSampleRate(48000.0f, 48);
    StartCountingAllocations();
    // 200 blocks of 48 frames are 9600 samples, 0.2 seconds at 48 kHz.
    for (int block = 0; block < 200; ++block)
    {
        // Changes fall inside the counted stretch, so setting a parameter is held to zero
        // allocations just as rendering is. The std::function around the callback is built before
        // the call and does not count.
        changeBetweenBlocks(module, block);
        ProcessSubModule(module, rig.context);
    }
    return StopCountingAllocations();
}

TEST(EffectAllocationTest, RenderingAndParameterChangesAllocateNothing)
{
    // The counter sees allocations at all.
    StartCountingAllocations();
    auto probe = std::make_unique<std::vector<float>>(16);
    // A counter that saw nothing would let every check below pass, so the test stops here if the
    // probe goes unnoticed.
    ASSERT_GT(StopCountingAllocations(), 0);

    // Gives 0 for blocks 0 to 19 and 1 for 20 to 39, then repeats, so a switch flips every 20
    // blocks. Callers add an offset to move the flips of one switch away from another's.
    const auto toggle = [](int block) { return block % 40 < 20 ? 0.0f : 1.0f; };
    Delay delay("Delay");
    EXPECT_EQ(AllocationsWhileRendering(delay, 10,
                                        [&](Module& m, int b)
                                        {
                                            m.SetParameter(Delay::kStereoMode, toggle(b));
                                            // Sync flips at blocks 10, 30 and so on, halfway
                                            // between the stereo flips at 20 and 40, so all four
                                            // combinations get rendered.
                                            m.SetParameter(Delay::kMidiSync, toggle(b + 10));
                                            // Climbs from 0 to 0.995 at block 199, a new delay
                                            // time for every block.
                                            m.SetParameter(Delay::kDelayTimeMs, b * 0.005f);
                                            m.SetParameter(Delay::kFeedback, 0.7f);
                                        }),
              0);
    Chorus chorus("Chorus");
    EXPECT_EQ(AllocationsWhileRendering(chorus, 5,
                                        [&](Module& m, int b)
                                        {
                                            m.SetParameter(Chorus::kVoices, toggle(b));
                                            m.SetParameter(Chorus::kStereoMode, toggle(b + 10));
                                            // The filter switch flips at blocks 15 and 35, apart
                                            // from the voices at 20 and the stereo mode at 10.
                                            m.SetParameter(Chorus::kLPFOn, toggle(b + 5));
                                            m.SetParameter(Chorus::kDryWet, b * 0.005f);
                                        }),
              0);
    Flanger flanger;
    EXPECT_EQ(AllocationsWhileRendering(
                  flanger, 5, [&](Module& m, int b) { m.SetParameter(Flanger::kMinDelay, b * 0.005f); }),
              0);
    Phaser phaser;
    EXPECT_EQ(AllocationsWhileRendering(phaser, 6,
                                        [&](Module& m, int b)
                                        {
                                            m.SetParameter(Phaser::kNPoles, toggle(b));
                                            m.SetParameter(Phaser::kLFOAmount, 0.5f);
                                            // The integer remainder is taken first and then
                                            // divided as a float: block 7 gives 1 / 6, about
                                            // 0.167. The waveform value thus changes at every
                                            // block and stays below 1.
                                            m.SetParameter(Phaser::kLFOWaveform, b % 6 / 6.0f);
                                        }),
              0);
    MultiModeFilterPresetOlvaneFX filter;
    EXPECT_EQ(
        AllocationsWhileRendering(filter, 5,
                                  [&](Module& m, int b)
                                  {
                                      // Rises in steps of 0.02 from 0 to 0.98 and drops back to 0
                                      // every 50 blocks, four sweeps in all.
                                      m.SetParameter(MultiModeFilterPresetOlvaneFX::kMode, b % 50 / 50.0f);
                                      m.SetParameter(MultiModeFilterPresetOlvaneFX::kSlope, toggle(b));
                                      // On from block 13 to 32 of each 40, so the mode changes
                                      // above happen both with and without this setting.
                                      m.SetParameter(MultiModeFilter::kConfFadeOnModeChange, toggle(b + 7));
                                      m.SetParameter(MultiModeFilter::kBassComp, toggle(b + 3));
                                      m.SetParameter(MultiModeFilterPresetOlvaneFX::kWet, 0.5f);
                                  }),
        0);
}

} // namespace
} // namespace Brenvik::dsp
