/*
 * Checks the effect from the outside: that type and slope end up as the right mode and list
 * position in the inner filter, that the wet amount blends filtered and dry signal, and that
 * linked controls, names and indices line up. Parameters are set before the sample rate, then
 * blocks are run through a rig with five inputs and two outputs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/fx/common/EffectTestRig.h"
#include "engine/fx/filter/MultiModeFilterPresetOlvaneFX.h"
#include "engine/testing/TestRates.h"

namespace Brenvik::dsp
{
namespace
{

using testing::EffectRig;
using testing::ScopedFlushDenormals;
using testing::Sine;
using testing::ToneAmplitude;
using Effect = MultiModeFilterPresetOlvaneFX;

using Brenvik::dsp::testing::kBlock;
using Brenvik::dsp::testing::kRate;

void RunBlock(Effect& effect)
{
    EffectRig rig(5, 2, kBlock);
    ProcessSubModule(effect, rig.context);
}

TEST(MultiModeFilterPresetOlvaneFXTest, TypeAndSlopeSelectTheFilterMode)
{
    Effect fresh;
    fresh.SetSampleRate(kRate, kBlock);
    RunBlock(fresh);
    EXPECT_EQ(fresh.GetFilter().mode, 1);
    EXPECT_EQ(fresh.GetFilter().GetParameterValue(MultiModeFilter::kMode), 0.0f);

    // The mode is type * 4 + slope / 12 and the position is its index in the effect's list of
    // eleven modes: type 2 at 24 dB gives mode 10 at position 7. Type 3 appears with two slopes
    // because a comb ignores the slope.
    const struct
    {
        float type;
        float slope;
        int32_t mode;
        float position;
    } cases[] = {{0, 24, 2, 1},  {0, 36, 3, 2},  {1, 12, 5, 3},  {1, 36, 7, 5},  {2, 12, 9, 6},
                 {2, 24, 10, 7}, {3, 12, 19, 9}, {3, 36, 19, 9}, {4, 24, 20, 10}};
    for (const auto& c : cases)
    {
        Effect effect;
        effect.SetParameterValue(Effect::kMode, c.type);
        effect.SetParameterValue(Effect::kSlope, c.slope);
        effect.SetSampleRate(kRate, kBlock);
        RunBlock(effect);
        RunBlock(effect);
        EXPECT_EQ(effect.GetFilter().GetParameterValue(MultiModeFilter::kMode), c.position)
            << c.type << " " << c.slope;
        EXPECT_EQ(effect.GetFilter().mode, c.mode) << c.type << " " << c.slope;
    }

    // With a comb type a slope change re-sends the same position: no change.
    Effect comb;
    comb.SetParameterValue(Effect::kMode, 3.0f);
    comb.SetSampleRate(kRate, kBlock);
    RunBlock(comb);
    comb.SetParameterValue(Effect::kSlope, 24.0f);
    // PrepareProcess is called alone so that the flag is read before the filter has processed
    // another block.
    comb.PrepareProcess(EffectRig(5, 2, kBlock).context);
    EXPECT_EQ(comb.GetFilter().paramChanged[MultiModeFilter::kMode], 0);
}

TEST(MultiModeFilterPresetOlvaneFXTest, WetMixesFilteredAndDry)
{
    ScopedFlushDenormals flush;
    const std::vector<float> in = Sine(5000.0f, kRate, 9600);
    for (float wet : {0.0f, 0.5f, 1.0f})
    {
        Effect effect;
        effect.SetParameterValue(Effect::kWet, wet);
        effect.SetParameterValue(Effect::kFreq, 500.0f);
        effect.SetSampleRate(kRate, kBlock);
        EffectRig rig(5, 2, kBlock);
        const auto out = rig.Render(effect, in, &in);
        // in + (out - in) * 0 is exactly in, so the dry case can compare for equality.
        if (wet == 0.0f)
        {
            EXPECT_EQ(out[0], in);
            EXPECT_EQ(out[1], in);
            continue;
        }
        // The 500 Hz low-pass leaves almost nothing of 5 kHz.
        const double level = ToneAmplitude(out[0], 5000.0, kRate, 4800, 9600);
        // A decade above the cutoff the 12 dB slope leaves about (500 / 5000)^2 = 0.01 of the
        // tone, so the dry share 1 - wet dominates and the tolerance covers the rest.
        EXPECT_NEAR(level, 1.0 - wet, 0.015) << wet;
        EXPECT_EQ(out[0], out[1]);
    }
}

TEST(MultiModeFilterPresetOlvaneFXTest, LinkedControlsReachTheFilter)
{
    Effect effect;
    effect.SetParameter(Effect::kFreq, 0.4f);
    effect.SetParameter(Effect::kQ, 0.3f);
    effect.SetParameter(Effect::kCombFreq, 0.7f);
    // Indices below 12 address the filter's own parameters, so these reads show the normalized
    // value after it has passed through the link.
    EXPECT_EQ(effect.GetParameter(MultiModeFilter::kFreq), 0.4f);
    EXPECT_EQ(effect.GetParameter(MultiModeFilter::kQ), 0.3f);
    EXPECT_EQ(effect.GetParameter(MultiModeFilter::kCombFreq), 0.7f);
    EXPECT_EQ(effect.GetParameter(MultiModeFilter::kStereo), 1.0f);

    char text[80];
    const struct
    {
        // The effect's own parameters follow the filter's twelve: 14 is 12 + 2 and 17 is 12 + 5.
        // Index 2 belongs to the child, so its name carries both module names.
        uint32_t index;
        const char* name;
    } cases[] = {{2, "MultiModeFilter_MultiModeFilter_Freq"},
                 {14, "MultiModeFilter_Freq"},
                 {17, "MultiModeFilter_CombFreq"}};
    for (const auto& c : cases)
    {
        NameBuffer name{sizeof text, text};
        effect.GetParameterName(c.index, name);
        EXPECT_STREQ(text, c.name);
    }
    EXPECT_EQ(effect.GetParameterCount(), 18u);
}

} // namespace
} // namespace Brenvik::dsp
