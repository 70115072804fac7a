#include "engine/voice/LevelMeter.h"
#include "engine/testing/TestRates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Brenvik::dsp
{
namespace
{

using Brenvik::dsp::testing::kBlock;
using Brenvik::dsp::testing::kRate;

// Feeds a stereo signal to the meter in blocks, as the processor does.
class MeterRig
{
public:
    MeterRig() : meter("DigitalPPM") { meter.SetSampleRate(kRate, kBlock); }

    // Runs one block with every sample of both channels at the given values.
    void Block(float left, float right, uint32_t frames = kBlock)
    {
        std::vector<float> l(frames + 1, left);
        std::vector<float> r(frames + 1, right);
        Run(l.data(), r.data(), frames);
    }

    void Run(float* left, float* right, uint32_t frames)
    {
        float* inputs[2] = {left, right};
        ProcessContext context;
        context.inputs = inputs;
        context.inputCount = 2;
        context.frameCount = frames;
        EXPECT_TRUE(ProcessSubModule(meter, context));
    }

    float Level(uint32_t channel) { return meter.GetParameter(channel); }

    DigitalPPMN<2> meter;
};

TEST(LevelMeterTest, FullScaleReadsOneFromTheFirstSample)
{
    MeterRig rig;
    EXPECT_EQ(rig.meter.inputCount, 2u);
    EXPECT_EQ(rig.meter.outputCount, 0u);
    for (int block = 0; block < 5; ++block)
    {
        rig.Block(1.0f, -1.0f, 4);
        EXPECT_EQ(rig.Level(0), 1.0f);
        EXPECT_EQ(rig.Level(1), 1.0f);
    }
    rig.Block(0.25f, -0.5f, 4);
    EXPECT_GT(rig.Level(0), 0.99f) << "the fall is slow";
}

TEST(LevelMeterTest, PeakFallsTwentyDecibelsInOnePointSevenSeconds)
{
    MeterRig rig;
    std::vector<float> left(kBlock, 0.0f);
    std::vector<float> right(kBlock, 0.0f);
    left[0] = 1.0f;
    right[0] = -0.5f; // counts by its magnitude
    rig.Run(left.data(), right.data(), kBlock);
    const double alpha = 1.3544618 / kRate;
    EXPECT_NEAR(rig.Level(0), std::exp(-alpha * (kBlock - 1)), 1e-6);
    EXPECT_NEAR(rig.Level(1), 0.5 * std::exp(-alpha * (kBlock - 1)), 1e-6);

    // 1.7 s in all: 1700 blocks of 48 samples.
    for (int block = 1; block < 1700; ++block)
        rig.Block(0.0f, 0.0f);
    EXPECT_NEAR(rig.Level(0), 0.1f, 0.001f);
    EXPECT_NEAR(rig.Level(1), 0.05f, 0.0005f);
}

TEST(LevelMeterTest, OverloadIsPublishedAsOneAndFallsLater)
{
    MeterRig rig;
    rig.Block(4.0f, 1.0f, 4);
    EXPECT_EQ(rig.Level(0), 1.0f);
    EXPECT_EQ(rig.meter.peak[0], 4.0f);
    EXPECT_EQ(rig.meter.peak[2], 0.0f);
    EXPECT_EQ(rig.meter.peak[3], 0.0f);
    // After 0.1 s the full-scale channel has fallen, the overloaded one not yet.
    for (int block = 0; block < 100; ++block)
        rig.Block(0.0f, 0.0f);
    EXPECT_EQ(rig.Level(0), 1.0f);
    EXPECT_LT(rig.Level(1), 1.0f);
}

TEST(LevelMeterTest, EmptyBlockRepublishesAndResetClears)
{
    MeterRig rig;
    rig.Block(0.5f, 0.25f, 4);
    rig.meter.params[0].normalized = 0.0f;
    rig.Block(0.0f, 0.0f, 0);
    EXPECT_EQ(rig.Level(0), 0.5f);
    EXPECT_EQ(rig.Level(1), 0.25f);

    // A reset clears the peaks; the published values wait for the next block.
    rig.meter.Reset(false);
    EXPECT_EQ(rig.Level(0), 0.5f);
    rig.Block(0.0f, 0.0f, 0);
    EXPECT_EQ(rig.Level(0), 0.0f);
}

TEST(LevelMeterTest, BadSamplesDoNotStopTheMeter)
{
    MeterRig rig;
    rig.Block(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 4);
    EXPECT_EQ(rig.Level(0), 0.0f);
    EXPECT_EQ(rig.Level(1), 1.0f);
    EXPECT_TRUE(std::isfinite(rig.meter.peak[1]));
    rig.Block(0.5f, 0.0f, 4);
    EXPECT_EQ(rig.Level(0), 0.5f);
}

} // namespace
} // namespace Brenvik::dsp
