#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/testing/ModuleRig.h"
#include "engine/testing/TestRates.h"
#include "engine/voice/VCA.h"

namespace Brenvik::dsp
{
namespace
{

using testing::ModuleRig;

using Brenvik::dsp::testing::kBlock;

class VcaRig
{
public:
    VcaRig() { vca.SetSampleRate(48000.0f, kBlock); }

    // One block of a constant input; modulation is the value of input 1, or
    // absent when null.
    std::vector<float> Block(float input, const float* modulation)
    {
        std::fill(buffers.Input(0), buffers.Input(0) + kBlock, input);
        if (modulation != nullptr)
            buffers.Input(1)[0] = *modulation;
        dsp::ProcessContext context = buffers.Context(kBlock);
        float* pointers[2] = {buffers.Input(0), modulation != nullptr ? buffers.Input(1) : nullptr};
        context.inputs = pointers;
        ProcessSubModule(vca, context);
        return std::vector<float>(buffers.Output(0), buffers.Output(0) + kBlock);
    }

    VCA vca{"VCA_Left"};
    ModuleRig buffers{2, 1, kBlock};
};

TEST(VCATest, ShapeMatchesTheAmplifierCurve)
{
    VcaRig rig;
    const struct
    {
        float v;
        float expected;
        float tolerance;
    } cases[] = {
        {1.0f, 1.0f, 1e-6f},       // linear segment through (1, 1)
        {-1.0f, -0.7015f, 1e-4f},  // tail
        {0.09f, 0.0902f, 1e-4f},   // threshold takes the line
        {0.0899f, 0.0897f, 1e-4f}, // just below: tanh
        {-0.5f, std::tanh(-0.5f), 1e-6f},
        {-100.0f, -0.70159f, 1e-4f}, // negative peaks flatten
        {3.0f, 3.0f - 2.0f * (1.0f - 0.999778f), 1e-4f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(rig.vca.Shape(c.v), c.expected, c.tolerance) << c.v;

    // The join cubic meets tanh at -0.84 and the tail at -0.90, in value and slope.
    for (float edge : {-0.84f, -0.90f})
    {
        const float d = 1e-3f;
        EXPECT_NEAR(rig.vca.Shape(edge - d), rig.vca.Shape(edge + d), 3e-3f) << edge;
        const float slopeBelow = (rig.vca.Shape(edge - d) - rig.vca.Shape(edge - 2 * d)) / d;
        const float slopeAbove = (rig.vca.Shape(edge + 2 * d) - rig.vca.Shape(edge + d)) / d;
        EXPECT_NEAR(slopeBelow, slopeAbove, 0.02f) << edge;
    }
}

TEST(VCATest, UnityGainShapesATwentiethOfTheInput)
{
    VcaRig rig;
    // Input 1 absent: the gain stays 1.
    for (float input : {20.0f, -20.0f, 1.0f})
    {
        const std::vector<float> out = rig.Block(input, nullptr);
        for (float v : out)
            EXPECT_EQ(v, rig.vca.Shape(0.05f * input)) << input;
    }
    EXPECT_NEAR(rig.Block(20.0f, nullptr)[0], 1.0f, 1e-6f);
    EXPECT_NEAR(rig.Block(-20.0f, nullptr)[0], -0.7015f, 1e-4f);
}

// A block takes its tanh stretch apart from the curve's other pieces: every
// sample of a block across all of them is what Shape gives, and the stretch
// is tanh to within a float's rounding.
TEST(VCATest, ABlockAcrossEveryPieceShapesAsTheCurveAndItsTanhIsExact)
{
    VcaRig rig;
    std::vector<float> inputs(kBlock);
    for (uint32_t i = 0; i < kBlock; ++i)
        inputs[i] = -30.0f + 34.0f * static_cast<float>(i) / static_cast<float>(kBlock - 1);
    inputs[1] = 1.79f;  // 0.0895: just below the line
    inputs[2] = -16.9f; // the join cubic
    inputs[3] = NAN;
    std::copy(inputs.begin(), inputs.end(), rig.buffers.Input(0));
    dsp::ProcessContext context = rig.buffers.Context(kBlock);
    ProcessSubModule(rig.vca, context);
    for (uint32_t i = 0; i < kBlock; ++i)
    {
        const float expected = rig.vca.Shape(inputs[i] * 0.05f * 1.0f);
        const float got = rig.buffers.Output(0)[i];
        EXPECT_TRUE(got == expected || (std::isnan(got) == std::isnan(expected) && std::isnan(got)))
            << inputs[i] << ": " << got << " against " << expected;
    }
    for (float v = -0.84f; v < 0.09f; v += 1.3e-4f)
    {
        const double exact = std::tanh(static_cast<double>(v));
        EXPECT_LE(std::abs(rig.vca.Shape(v) - exact), std::abs(exact) * 1.2e-7 + 1e-30) << v;
    }
}

// A lone sample off the tanh stretch anywhere in the block, in any of the
// block's groups of four, takes the curve's other pieces.
TEST(VCATest, ALoneSampleOffTheTanhStretchIsShapedWhereverItLies)
{
    const struct
    {
        uint32_t at;
        float input;
    } cases[] = {{0, 30.0f}, {5, -30.0f}, {kBlock - 1, 30.0f}, {kBlock - 2, NAN}};
    for (const auto& c : cases)
    {
        VcaRig rig;
        std::vector<float> inputs(kBlock, 0.4f);
        inputs[c.at] = c.input;
        std::copy(inputs.begin(), inputs.end(), rig.buffers.Input(0));
        dsp::ProcessContext context = rig.buffers.Context(kBlock);
        ProcessSubModule(rig.vca, context);
        for (uint32_t i = 0; i < kBlock; ++i)
        {
            const float expected = rig.vca.Shape(inputs[i] * 0.05f);
            const float got = rig.buffers.Output(0)[i];
            EXPECT_TRUE(got == expected || (std::isnan(got) && std::isnan(expected)))
                << "sample " << i << " with " << c.input << " at " << c.at << ": " << got;
        }
    }
}

TEST(VCATest, GainTargetFollowsModulationDepthAndBypass)
{
    const struct
    {
        float m;
        float depth;  // normalized; 1 gives the value 1
        float bypass; // normalized LFOModBypass
        double target;
    } cases[] = {
        {0.0f, 1.0f, 0.5f, 0.5}, {0.0f, 1.0f, 0.49f, 1.0}, {-1.0f, 0.0f, 0.0f, 0.0},
        {0.5f, 0.0f, 1.0f, 1.5}, {-3.0f, 0.0f, 0.0f, 0.0},
    };
    for (const auto& c : cases)
    {
        VcaRig rig;
        rig.vca.SetParameter(VCA::Depth, c.depth);
        rig.vca.SetParameter(VCA::LFOModBypass, c.bypass);
        rig.Block(1.0f, &c.m);
        EXPECT_EQ(rig.vca.GainSmoother().target, c.target) << c.m << " " << c.depth << " " << c.bypass;
    }
}

TEST(VCATest, RampMatchesTickingTheSmootherAndEndsExactlyAtZero)
{
    VcaRig rig;
    SmootherLPF reference = rig.vca.GainSmoother();
    const float m = -1.0f;
    reference.SetTarget(0.0f);
    bool reachedZero = false;
    for (int block = 0; block < 2000 && !reachedZero; ++block)
    {
        const std::vector<float> out = rig.Block(1.0f, &m);
        for (uint32_t i = 0; i < kBlock; ++i)
        {
            const float gain = reference.Next();
            ASSERT_NEAR(out[i], rig.vca.Shape(0.05f * gain), 1e-6f) << block << " " << i;
        }
        reachedZero = rig.vca.GainSmoother().current == 0.0;
    }
    EXPECT_TRUE(reachedZero);
    for (float v : rig.Block(1.0f, &m))
        EXPECT_EQ(v, 0.0f);

    // A target equal to the current value gives a flat ramp.
    const float rest = -1.0f;
    EXPECT_EQ(rig.Block(20.0f, &rest), std::vector<float>(kBlock, 0.0f));
}

TEST(VCATest, ResetRestoresUnityGain)
{
    VcaRig rig;
    const float m = -1.0f;
    rig.Block(1.0f, &m);
    rig.vca.Reset(false);
    EXPECT_EQ(rig.vca.GainSmoother().current, 1.0);
    EXPECT_EQ(rig.vca.GainSmoother().target, 1.0);
    EXPECT_NEAR(rig.Block(20.0f, nullptr)[0], 1.0f, 1e-6f);
}

// An amplifier that takes its twin's blocks of the same input and level ends
// each where processing would have, so its own blocks after them are the
// same; any difference in gain, depth or bypass keeps it processing.
TEST(VCATest, AmplifierFollowsOnlyATwinAndEndsWhereProcessingWould)
{
    VcaRig led;
    VcaRig follower;
    VcaRig processed;
    const float levels[] = {-0.4f, -0.4f, 0.3f, 0.0f, 0.0f, -1.0f};
    for (const float level : levels)
    {
        ASSERT_TRUE(follower.vca.RespondsAs(led.vca)) << level;
        const std::vector<float> out = led.Block(12.0f, &level);
        follower.vca.FollowBlockOf(led.vca);
        EXPECT_EQ(processed.Block(12.0f, &level), out) << level;
    }
    // Mid-glide: only the gain's state carries the block over.
    const float last = 0.5f;
    EXPECT_EQ(follower.Block(-9.0f, &last), processed.Block(-9.0f, &last));

    const struct
    {
        const char* what;
        uint32_t parameter; // of the second amplifier, or none
        float value;
        float level; // of the second amplifier's last block
    } cases[] = {
        {"twins", VCA::kParameterCount, 0.0f, -0.2f},
        {"depth", VCA::Depth, 0.3f, -0.2f},
        {"bypass", VCA::LFOModBypass, 1.0f, -0.2f},
        {"gain", VCA::kParameterCount, 0.0f, -0.3f},
    };
    for (const auto& c : cases)
    {
        VcaRig a;
        VcaRig b;
        const float level = -0.2f;
        a.Block(1.0f, &level);
        b.Block(1.0f, &c.level);
        if (c.parameter < VCA::kParameterCount)
            b.vca.SetParameter(c.parameter, c.value);
        EXPECT_EQ(b.vca.RespondsAs(a.vca), c.parameter == VCA::kParameterCount && c.level == level) << c.what;
    }
}

TEST(VCATest, LongerBlocksThanTheWorkAreaAreRenderedWhole)
{
    VCA vca("");
    vca.SetSampleRate(48000.0f, 4); // work area of 40 samples per buffer
    const uint32_t frames = 128;
    ModuleRig buffers(2, 1, frames);
    std::fill(buffers.Input(0), buffers.Input(0) + frames, 20.0f);
    buffers.Disconnect(1);
    ProcessSubModule(vca, buffers.Context(frames));
    for (uint32_t i = 0; i < frames; ++i)
        EXPECT_NEAR(buffers.Output(0)[i], 1.0f, 1e-6f) << i;
}

} // namespace
} // namespace Brenvik::dsp
