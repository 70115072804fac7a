#include "engine/processor/SynthProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/processor/MorvProcessor.h"
#include "engine/testing/TestRates.h"

namespace Brenvik::Processor
{
namespace
{

using Brenvik::dsp::testing::kBlock;
using Brenvik::dsp::testing::kRate;
constexpr uint32_t kPanicId = 2346;
constexpr uint32_t kPresetLoadingId = 2347;
constexpr uint32_t kGuiVisibleId = 2348;
constexpr uint32_t kSynthVolumeId = 2349;
constexpr uint32_t kLevelLeftId = 2356;
constexpr uint32_t kLevelRightId = 2357;

// The product processor with a render that writes a given stereo signal,
// and hooks that record their calls.
class SignalProcessor : public MorvProcessor
{
public:
    bool RenderBlock(const dsp::ProcessContext& context) override
    {
        for (uint32_t i = 0; i < context.frameCount; ++i)
        {
            context.outputs[0][i] = left.empty() ? 0.0f : left[(rendered + i) % left.size()];
            context.outputs[1][i] = right.empty() ? 0.0f : right[(rendered + i) % right.size()];
        }
        rendered += context.frameCount;
        return true;
    }
    void ResetVoices(bool hard) override
    {
        calls.push_back(hard ? "hardReset" : "softReset");
        MorvProcessor::ResetVoices(hard);
    }
    void Panic() override
    {
        calls.push_back("panic");
        MorvProcessor::Panic();
    }
    void PresetLoadingChanged(bool loading) override
    {
        calls.push_back(loading ? "loading" : "loaded");
        MorvProcessor::PresetLoadingChanged(loading);
    }

    std::vector<float> left;
    std::vector<float> right;
    uint32_t rendered = 0;
    std::vector<std::string> calls;
};

struct Block
{
    std::vector<float> left;
    std::vector<float> right;
};

// One block as the processor adapter runs it.
Block Render(SignalProcessor& processor, int32_t stateIsOne = 0)
{
    Block block{std::vector<float>(kBlock), std::vector<float>(kBlock)};
    float* outputs[2] = {block.left.data(), block.right.data()};
    dsp::ProcessContext context;
    context.outputs = outputs;
    context.outputCount = 2;
    context.frameCount = kBlock;
    context.stateIsOne = stateIsOne;
    EXPECT_TRUE(dsp::ProcessSubModule(processor, context));
    return block;
}

std::vector<float> Noise(size_t count)
{
    std::mt19937 generator(7);
    std::uniform_real_distribution<float> distribution(-1.0f, 1.0f);
    std::vector<float> samples(count);
    for (float& sample : samples)
        sample = distribution(generator);
    return samples;
}

class SynthProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor.SetSampleRate(kRate, kBlock);
        processor.calls.clear();
    }

    SignalProcessor processor;
};

TEST_F(SynthProcessorTest, ZeroDecibelsPassesTheRenderThroughBitForBit)
{
    processor.left = Noise(kBlock);
    processor.right = Noise(3 * kBlock);
    const Block block = Render(processor);
    EXPECT_EQ(block.left, std::vector<float>(processor.left.begin(), processor.left.begin() + kBlock));
    EXPECT_EQ(block.right, std::vector<float>(processor.right.begin(), processor.right.begin() + kBlock));
}

TEST_F(SynthProcessorTest, MasterVolumeScalesAndGlidesWithAOneMillisecondTimeConstant)
{
    processor.left = {1.0f};
    processor.right = Noise(kBlock);
    processor.SetParameterValue(kSynthVolumeId, -60.0f);
    // A reset takes the volume at once, without a ramp.
    processor.Reset(false);
    const float quiet = SignalProcessor::GainForDecibels(-60.0f);
    EXPECT_NEAR(quiet, 0.001f, 1e-7f);
    Block block = Render(processor);
    EXPECT_EQ(block.left, std::vector<float>(kBlock, quiet));
    for (uint32_t i = 0; i < kBlock; ++i)
        EXPECT_EQ(block.right[i], processor.right[i] * quiet) << i;

    // -60 dB to 0 dB between two blocks: the next block rises from 0.001 and
    // is still e^-1 of the step away from 1 after 48 samples (1 ms).
    processor.SetParameterValue(kSynthVolumeId, 0.0f);
    block = Render(processor);
    EXPECT_GT(block.left[0], quiet);
    EXPECT_LT(block.left[0], 0.03f);
    for (uint32_t i = 1; i < kBlock; ++i)
        EXPECT_GT(block.left[i], block.left[i - 1]) << i;
    EXPECT_NEAR((1.0 - block.left[kBlock - 1]) / (1.0 - quiet), std::exp(-1.0), 1e-5);

    // The ramp ends exactly on the target, and the render passes unchanged.
    for (int i = 0; i < 40; ++i)
        Render(processor);
    EXPECT_EQ(processor.masterGain.current, 1.0);
    processor.right = Noise(kBlock);
    block = Render(processor);
    EXPECT_EQ(block.left, std::vector<float>(kBlock, 1.0f));
    EXPECT_EQ(block.right, processor.right);
}

TEST_F(SynthProcessorTest, SampleRateChangeJumpsToTheVolume)
{
    processor.left = {1.0f};
    processor.SetParameterValue(kSynthVolumeId, -20.0f);
    processor.SetSampleRate(44100.0f, 44);
    EXPECT_EQ(processor.masterGain.current, processor.masterGain.target);
    EXPECT_NEAR(processor.masterGain.current, 0.1, 1e-6);
    EXPECT_NEAR(processor.masterGain.Pole(), std::exp(-1000.0 / 44100.0), 1e-12);

    // A gain of 0 (as before the first reset) clears rather than multiplies.
    processor.MarkParametersChanged(false);
    processor.masterGain.SetValue(0.0f);
    processor.left = {std::nanf("")};
    EXPECT_EQ(Render(processor).left, std::vector<float>(kBlock, 0.0f));
}

TEST_F(SynthProcessorTest, PanicResetsHardOnlyWhenSet)
{
    processor.SetParameter(kPanicId, 0.0f);
    EXPECT_TRUE(processor.calls.empty());
    processor.SetParameter(kPanicId, 1.0f);
    // Nothing sounds: the reset comes at once, and the product's panic hook
    // resets hard once more.
    EXPECT_EQ(processor.calls, (std::vector<std::string>{"hardReset", "panic", "hardReset"}));
    // Every write of 1 acts, changed or not.
    processor.SetParameter(kPanicId, 1.0f);
    EXPECT_EQ(processor.calls.size(), 6u);
    EXPECT_EQ(processor.GetParameter(kPanicId), 1.0f);
}

// A panic over a sounding output fades it out in 3 ms (144 samples at
// 48 kHz, three blocks), with no step larger than the fade's own, and resets
// hard at the start of the next block; a second panic meanwhile neither
// restarts the fade nor resets early.
TEST_F(SynthProcessorTest, APanicFadesASoundingOutputOutBeforeItsReset)
{
    processor.left = {0.5f};
    processor.right = {-0.5f};
    Render(processor);
    processor.calls.clear();

    processor.SetParameter(kPanicId, 1.0f);
    processor.SetParameter(kPanicId, 0.0f);
    EXPECT_TRUE(processor.calls.empty());
    std::vector<float> faded;
    for (int b = 0; b < 3; ++b)
    {
        if (b == 1)
        {
            processor.SetParameter(kPanicId, 1.0f);
            processor.SetParameter(kPanicId, 0.0f);
        }
        const Block block = Render(processor);
        faded.insert(faded.end(), block.left.begin(), block.left.end());
        for (uint32_t i = 0; i < kBlock; ++i)
            EXPECT_EQ(block.right[i], -block.left[i]);
    }
    EXPECT_TRUE(processor.calls.empty()) << "no reset while the fade runs";
    const float step = 0.5f / (0.003f * kRate);
    for (size_t i = 0; i < faded.size(); ++i)
        EXPECT_NEAR(faded[i], 0.5f - step * static_cast<float>(i + 1), 1e-5f) << i;
    EXPECT_EQ(faded.back(), 0.0f);

    // The next block starts on the reset voices.
    const Block after = Render(processor);
    ASSERT_GE(processor.calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(processor.calls.begin(), processor.calls.begin() + 3),
              (std::vector<std::string>{"hardReset", "panic", "hardReset"}));
    EXPECT_EQ(std::count(processor.calls.begin(), processor.calls.end(), "panic"), 1);
    EXPECT_EQ(after.left, std::vector<float>(kBlock, 0.5f)) << "the render passes again";
    EXPECT_FALSE(processor.IsSilencing());
}

TEST_F(SynthProcessorTest, PresetLoadingHoldsReportsAndEndsWithASoftReset)
{
    processor.SetParameter(kPresetLoadingId, 1.0f);
    EXPECT_TRUE(processor.presetLoading);
    EXPECT_EQ(processor.calls, (std::vector<std::string>{"loading"}));
    processor.AddParameterChange(2400, 0.5f);
    uint64_t count = 0;
    processor.outputParams.Drain(count);
    EXPECT_EQ(count, 0u);

    processor.SetParameter(kPresetLoadingId, 0.0f);
    EXPECT_FALSE(processor.presetLoading);
    EXPECT_TRUE(processor.loadedOnce);
    EXPECT_EQ(processor.calls, (std::vector<std::string>{"loading", "softReset", "loaded"}));
    // The product reports the released pedal and the six dispersion amounts.
    processor.outputParams.Drain(count);
    EXPECT_EQ(count, 7u);
    processor.AddParameterChange(2400, 0.5f);
    processor.outputParams.Drain(count);
    EXPECT_EQ(count, 1u);
}

TEST_F(SynthProcessorTest, MeterRunsAfterTheFirstPresetWhileTheEditorIsVisible)
{
    processor.left = {1.0f};
    processor.right = {-0.5f};

    // Neither loaded nor visible yet: the VU parameters stay at 0.
    Render(processor);
    processor.SetParameter(kGuiVisibleId, 1.0f);
    Render(processor);
    EXPECT_EQ(processor.GetParameter(kLevelLeftId), 0.0f);

    processor.SetParameter(kPresetLoadingId, 1.0f);
    processor.SetParameter(kPresetLoadingId, 0.0f);
    Render(processor);
    EXPECT_EQ(processor.GetParameter(kLevelLeftId), 1.0f);
    EXPECT_EQ(processor.GetParameter(kLevelRightId), 0.5f);

    // Hidden editor, offline state or a loading preset: the values are kept.
    processor.left = {0.0f};
    processor.right = {0.0f};
    processor.SetParameter(kGuiVisibleId, 0.0f);
    Render(processor);
    processor.SetParameter(kGuiVisibleId, 1.0f);
    Render(processor, 1);
    processor.SetParameter(kPresetLoadingId, 1.0f);
    Render(processor);
    EXPECT_EQ(processor.GetParameter(kLevelLeftId), 1.0f);
    processor.SetParameter(kPresetLoadingId, 0.0f);

    // An impulse reads 0.1 (-20 dB) 1.7 s later.
    processor.left = std::vector<float>(1700 * kBlock, 0.0f);
    processor.left[0] = 1.0f;
    processor.rendered = 0;
    for (int i = 0; i < 1700; ++i)
        Render(processor);
    EXPECT_NEAR(processor.GetParameter(kLevelLeftId), 0.1f, 0.001f);
    EXPECT_EQ(processor.GetParameter(kLevelRightId), 0.0f);
}

} // namespace
} // namespace Brenvik::Processor
