/*
 * Checks the crusher by rendering whole signals and comparing the samples with worked values, with
 * a second render or with the library functions. Most tests set a module up with Configure, wrap
 * it in a CrusherRig, which sets the sample rate, and call Run, which feeds the signal block by
 * block. Module state carries over between Run calls on the same rig, and some tests rely on that.
 * The jitter test fixes the random seed through the clock hook, so its renders can be repeated.
 */
#include "engine/fx/bitcrusher/BitCrusher.h"

#include "engine/framework/SeedClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/testing/SignalAnalysis.h"
#include "engine/testing/TestSignals.h"

namespace Brenvik::dsp
{
namespace
{

using testing::Sine;
using testing::ToneAmplitude;

constexpr uint32_t kCrusherBlock = 64;

// Renders stereo signals block by block through a crusher; the feedback
// channels are connected only when asked.
struct CrusherRig
{
    // Holds the crusher by reference, so the module has to outlive the rig.
    CrusherRig(BitCrusher& module, float sampleRate, uint32_t blockSize = kCrusherBlock)
        : fx(module), block(blockSize)
    {
        fx.SetSampleRate(sampleRate, block);
    }

    std::vector<std::vector<float>> Run(const std::vector<float>& left, const std::vector<float>& right,
                                        uint32_t outputs = 2, const std::vector<float>* feedback = nullptr)
    {
        // The fill of -7 lies outside anything the crusher writes in these tests, which exposes a
        // channel it left untouched. Frames after the last whole block would keep it too, so the
        // signals used here are whole numbers of blocks long.
        std::vector<std::vector<float>> result(4, std::vector<float>(left.size(), -7.0f));
        for (size_t start = 0; start + block <= left.size(); start += block)
        {
            // The remaining entries are null, which leaves modulation and the feedback return
            // unconnected.
            float* inputs[10] = {const_cast<float*>(left.data() + start),
                                 const_cast<float*>(right.data() + start)};
            if (feedback != nullptr)
                inputs[8] = inputs[9] = const_cast<float*>(feedback->data() + start);
            // Outputs beyond the requested number stay null although outputCount is 4, so the
            // module has to test the pointers and not just the count.
            float* outs[4] = {};
            for (uint32_t ch = 0; ch < outputs; ++ch)
                outs[ch] = result[ch].data() + start;
            ProcessContext context;
            context.inputs = inputs;
            context.inputCount = 10;
            context.outputs = outs;
            context.outputCount = 4;
            context.frameCount = block;
            ProcessSubModule(fx, context);
        }
        result.resize(outputs);
        return result;
    }

    BitCrusher& fx;
    uint32_t block;
};

// Input that leaves the 10 Hz DC blocker with the wanted values.
std::vector<float> ThroughDcBlocker(const std::vector<float>& wanted, float rate)
{
    // The same coefficients as in OnSampleRateChanged; if the blocker changes there, this has to
    // change with it.
    const float b = rate / (rate + 31.415928f);
    const float a = (31.415928f - rate) / (rate + 31.415928f);
    float state = 0.0f;
    std::vector<float> input(wanted.size());
    for (size_t i = 0; i < wanted.size(); ++i)
    {
        // Solves the blocker's equation for its input. A constant wanted value needs a slowly
        // rising input, because the filter keeps pulling a steady level towards zero.
        input[i] = (wanted[i] - state) / b;
        // Recomputed from the rounded input, so that the state follows what the module will
        // calculate and not the ideal value.
        const float y = b * input[i] + state;
        state = -(a * y + b * input[i]);
    }
    return input;
}

// Full wet, 16 bits, sample and hold at the given divisor.
void Configure(BitCrusher& fx, float downsample)
{
    fx.SetParameter(BitCrusher::kWet, 1.0f);
    // The knob runs backwards, so its zero position is the 16-bit end.
    fx.SetParameter(BitCrusher::kBitdepth, 0.0f);
    fx.SetParameterValue(BitCrusher::kDownsample, downsample);
    fx.SetParameterValue(BitCrusher::kMode, 1.0f);
}

TEST(BitCrusherTest, QuantizerUsesOddMultiplesWithADeadZone)
{
    struct Case
    {
        float bits;
        float in;
        float out;
    };
    // Inputs sit inside a quantizer bin so that the blocker's rounding cannot move them.
    const float q16 = std::ldexp(1.0f, -16);
    // For 2 bits, quantHalf is 2: 0.9 gives trunc(1.8) = 1, then 1/2 + 1/4 = 0.75. At 16 bits the
    // dead zone reaches up to q16, so q16 / 2 becomes 0 while 3 * q16 / 2 becomes q16.
    const Case cases[] = {
        {16.0f, 0.5f + q16 / 2, 0.5f + q16},
        {16.0f, -0.5f - q16 / 2, -0.5f - q16},
        {16.0f, q16 / 2, 0.0f},
        {16.0f, 3 * q16 / 2, q16},
        {4.0f, 0.3f, 0.3125f},
        {4.0f, 0.003f, 0.0f}, // inside the 2^-8 dead zone
        {2.0f, 0.9f, 0.75f},
        {1.5f, 0.1f, 0.35355339f}, // fractional depths are valid
    };
    for (const Case& c : cases)
    {
        BitCrusher fx;
        Configure(fx, 1.0f);
        fx.SetParameterValue(BitCrusher::kBitdepth, c.bits);
        // At 44.1 kHz a divisor of 1 makes the hold period exactly one frame, so the quantizer
        // sees every sample after the first.
        CrusherRig rig(fx, 44100.0f);
        // The hold stage takes its first sample one frame late at a period of 1.
        std::vector<float> wanted(kCrusherBlock, c.in);
        const auto out = rig.Run(ThroughDcBlocker(wanted, 44100.0f), ThroughDcBlocker(wanted, 44100.0f));
        EXPECT_FLOAT_EQ(out[0][5], c.out) << c.bits << " " << c.in;
    }
}

TEST(BitCrusherTest, DownsamplingHoldsRunsOfEqualSamples)
{
    BitCrusher fx;
    Configure(fx, 4.0f);
    CrusherRig rig(fx, 44100.0f);
    // The phase has to exceed 4 before a sample is taken. It counts 1 to 4 over frames 0 to 3,
    // which still hold the initial zero, and reaches 5 at frame 4.
    const auto in = Sine(300.0f, 44100.0f, 1024, 0.8f);
    const auto out = rig.Run(in, in)[0];
    // Periods start at frame 4: 4 frames stay on the value taken there.
    for (size_t i = 4; i + 4 <= out.size(); i += 4)
    {
        EXPECT_EQ(out[i + 1], out[i]) << i;
        EXPECT_EQ(out[i + 3], out[i]) << i;
        if (i + 8 <= out.size())
        {
            EXPECT_NE(out[i + 4], out[i]) << i;
        }
    }
}

TEST(BitCrusherTest, DryPathIsExactAndWetRampsOverOneBlock)
{
    BitCrusher fx;
    Configure(fx, 8.0f);
    fx.SetParameter(BitCrusher::kWet, 0.0f);
    // A large gain shows that the dry path bypasses it: any leak would break the exact comparison
    // below.
    fx.SetParameterValue(BitCrusher::kInGainCompensated, 36.0f);
    CrusherRig rig(fx, 48000.0f);
    const auto in = Sine(1000.0f, 48000.0f, 4 * kCrusherBlock, 0.5f);
    EXPECT_EQ(rig.Run(in, in)[0], in);

    // The input gain pins the crushed constant at full scale, which the
    // output gain brings down to 10^(-36/20): the output glides from the
    // dry 0.25 to that level, starting within the first block.
    fx.SetParameter(BitCrusher::kWet, 1.0f);
    // Over these 512 frames the DC blocker lets the constant sink to about half, but 36 dB
    // multiplies it by about 63, so the held value stays clamped at 1 to the end.
    const std::vector<float> constant(8 * kCrusherBlock, 0.25f);
    const auto out = rig.Run(constant, constant)[0];
    EXPECT_LT(out[kCrusherBlock - 1], 0.2f);
    for (size_t i = 1; i < out.size(); ++i)
        ASSERT_LE(out[i], out[i - 1]) << i;
    EXPECT_NEAR(out.back(), std::pow(10.0f, -36.0f / 20.0f), 1e-4f);
}

TEST(BitCrusherTest, MonoCopiesTheLeftChannel)
{
    BitCrusher fx;
    Configure(fx, 3.0f);
    // Truncated to 0, which selects a single channel; the right input is then ignored.
    fx.SetParameter(BitCrusher::kStereoBC, 0.4f);
    CrusherRig rig(fx, 48000.0f);
    const auto left = Sine(440.0f, 48000.0f, 512, 0.5f);
    const auto right = Sine(880.0f, 48000.0f, 512, 0.5f);
    const auto out = rig.Run(left, right);
    EXPECT_EQ(out[1], out[0]);

    // Values beyond the range still give at most two channels.
    fx.SetParameter(BitCrusher::kStereoBC, 2.0f);
    // Four outputs connect the send buffers, so the check on the fill value proves that the module
    // skipped them by choice and not for a null pointer.
    const auto stereo = rig.Run(left, right, 4);
    EXPECT_NE(stereo[1], stereo[0]);
    EXPECT_EQ(stereo[2], std::vector<float>(512, -7.0f)) << "feedback send is off";
}

// The hook is a plain function pointer and cannot carry a value, so the seed travels through this
// global.
uint32_t gSeed = 0;

uint32_t FixedClock(SeedClock)
{
    return gSeed;
}

// A crusher whose jitter source starts from the given clock reading.
std::unique_ptr<BitCrusher> SeededCrusher(uint32_t seed)
{
    // Has to be set before the module is built, since the constructor is where the crusher reads
    // the clock. The hook is removed right after, so later modules are not seeded by it.
    gSeed = seed;
    SetSeedClockHook(&FixedClock);
    auto fx = std::make_unique<BitCrusher>();
    SetSeedClockHook(nullptr);
    return fx;
}

TEST(BitCrusherTest, JitterFollowsTheSeed)
{
    struct Case
    {
        float mode;
        bool channelsDiffer;
    };
    // Mode 0 draws one offset for both channels, so equal inputs stay equal. Mode 1 draws for each
    // channel on its own and they drift apart.
    for (const Case c : {Case{0.0f, false}, Case{1.0f, true}})
    {
        std::vector<float> renders[2];
        for (int k = 0; k < 2; ++k)
        {
            auto crusher = SeededCrusher(k == 0 ? 1234u : 99u);
            BitCrusher& fx = *crusher;
            Configure(fx, 6.0f);
            fx.SetParameterValue(BitCrusher::kJitter, 80.0f);
            fx.SetParameterValue(BitCrusher::kJitterMode, c.mode);
            // 1000 Hz at 48 kHz is an interval of 48 frames, shorter than a block of 64, so mode 0
            // draws a new offset at each block after the first.
            fx.SetParameterValue(BitCrusher::kJitterRate, 1000.0f);
            CrusherRig rig(fx, 48000.0f);
            const auto in = Sine(200.0f, 48000.0f, 4800, 0.7f);
            const auto out = rig.Run(in, in);
            EXPECT_EQ(out[0] != out[1], c.channelsDiffer) << c.mode;
            renders[k] = out[0];

            auto again = SeededCrusher(k == 0 ? 1234u : 99u);
            BitCrusher& same = *again;
            Configure(same, 6.0f);
            same.SetParameterValue(BitCrusher::kJitter, 80.0f);
            same.SetParameterValue(BitCrusher::kJitterMode, c.mode);
            same.SetParameterValue(BitCrusher::kJitterRate, 1000.0f);
            CrusherRig sameRig(same, 48000.0f);
            EXPECT_EQ(sameRig.Run(in, in)[0], renders[k]) << "a seed reproduces the render";
        }
        EXPECT_NE(renders[0], renders[1]) << c.mode;
    }
}

TEST(BitCrusherTest, CompanderRefinesSmallSignals)
{
    // A peak of 0.02 is far below the 4-bit step of 0.125. Without the compander it comes out as 0
    // or 0.0625 in size.
    const auto in = Sine(100.0f, 48000.0f, 9600, 0.02f);
    auto error = [&](bool on, float scale)
    {
        BitCrusher fx;
        Configure(fx, 1.0f);
        fx.SetParameterValue(BitCrusher::kBitdepth, 4.0f);
        fx.SetParameter(BitCrusher::kConfScale, on ? 1.0f : 0.0f);
        fx.SetParameterValue(BitCrusher::kScale, scale);
        CrusherRig rig(fx, 48000.0f);
        const auto out = rig.Run(in, in)[0];
        double sum = 0.0;
        // Starts halfway, once the DC blocker has settled, so that its start-up does not count as
        // error.
        for (size_t i = 4800; i < in.size(); ++i)
            sum += std::abs(out[i] - in[i]);
        return sum;
    };
    EXPECT_LT(error(true, 255.0f), 0.5 * error(false, 255.0f));
    // Exact equality holds because the compander needs a scale strictly above the minimum of 0.1.
    EXPECT_EQ(error(true, 0.1f), error(false, 0.1f)) << "scale at its minimum leaves the compander off";
}

TEST(BitCrusherTest, FeedbackSendsTheCrushedSignalAndReadsTheReturn)
{
    BitCrusher fx;
    Configure(fx, 2.0f);
    fx.SetParameter(BitCrusher::kConfFeedbackOn, 1.0f);
    CrusherRig rig(fx, 48000.0f);
    const auto in = Sine(500.0f, 48000.0f, 1024, 0.5f);
    const std::vector<float> silence(1024, 0.0f);

    // Unconnected send and return, as inside the rack.
    const auto rackLike = rig.Run(in, in, 2);
    EXPECT_NE(rackLike[0], in);

    const auto out = rig.Run(in, in, 4);
    EXPECT_EQ(out[2], out[0]) << "full wet at 0 dB: the send equals the output";
    // Both inputs are silent, so any signal in the output must have come through the return.
    const auto returned = rig.Run(silence, silence, 2, &in);
    EXPECT_GT(*std::max_element(returned[0].begin() + 512, returned[0].end()), 0.3f);
}

TEST(BitCrusherTest, AntiAliasFilterRunsAcrossBlocks)
{
    // The filter keeps its state while its cutoff is refreshed every block,
    // so the render does not depend on the block length.
    const auto in = Sine(150.0f, 48000.0f, 4096, 0.6f);
    std::vector<float> renders[2];
    const uint32_t blocks[2] = {16, 256};
    for (int k = 0; k < 2; ++k)
    {
        BitCrusher fx;
        Configure(fx, 40.0f);
        fx.SetParameter(BitCrusher::kConfAliasing, 1.0f);
        // With aliasing at 0 the cutoff follows the reduced rate: 44100 / 40 is 1102.5 Hz, which
        // puts it near 550 Hz, well above the 150 Hz tone.
        fx.SetParameterValue(BitCrusher::kAliasing, 0.0f);
        CrusherRig rig(fx, 48000.0f, blocks[k]);
        renders[k] = rig.Run(in, in)[0];
    }
    ASSERT_EQ(renders[0].size(), renders[1].size());
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR(renders[0][i], renders[1][i], 1e-6f) << i;
}

TEST(BitCrusherTest, AntiAliasFilterStaysStableBelowTheReferenceRate)
{
    for (float rate : {22050.0f, 32000.0f, 44100.0f})
    {
        BitCrusher fx;
        Configure(fx, 1.0f);
        fx.SetParameter(BitCrusher::kConfAliasing, 1.0f);
        // Full aliasing asks for the 44.1 kHz reference. At 22050 Hz, without the limit to the
        // engine rate, the tangent's argument would be about 3.134 and its result about -0.007.
        fx.SetParameterValue(BitCrusher::kAliasing, 1.0f);
        CrusherRig rig(fx, rate);
        const auto in = Sine(1000.0f, rate, 8192, 0.9f);
        const auto out = rig.Run(in, in);
        // Held values are clamped, so an unstable filter shows as lost signal.
        EXPECT_NEAR(ToneAmplitude(out[0], 1000.0, rate, 4096, out[0].size()), 0.9, 0.1) << rate;
    }
}

TEST(BitCrusherTest, FastApproximationsTrackTheLibrary)
{
    // 256 is the largest argument the compander produces, 1 + 255 at the top of the scale range.
    for (float v : {0.01f, 0.5f, 1.0f, 1.7f, 3.0f, 100.0f, 256.0f})
    {
        EXPECT_NEAR(BitCrusher::FastLog2(v), std::log2(v), 1e-3f) << v;
        EXPECT_NEAR(BitCrusher::CompanderLog2(v), std::log2(v), 1e-2f) << v;
    }
    // Compared as a ratio, because the results span from about 0.001 to 256 and one absolute
    // tolerance would not suit both ends.
    for (float t : {-10.0f, -1.5f, 0.0f, 0.3f, 2.7f, 8.0f})
        EXPECT_NEAR(BitCrusher::CompanderPow2(t) / std::exp2(t), 1.0f, 2e-3f) << t;
    EXPECT_EQ(BitCrusher::CompanderPow2(-127.0f), 0.0f);
}

} // namespace
} // namespace Brenvik::dsp
