/*
 * Checks the overdrive from outside by rendering sines and comparing samples, single-frequency
 * amplitudes and the reported lamp value. Configure sets the four knobs before the sample rate,
 * and ScreamerRig then feeds whole blocks through the module with audio and modulation buffers
 * wired up. Module state carries over between runs on one rig, which the modulation and reset
 * tests rely on. Amplitudes are measured on the tail of a signal so that start-up transients do
 * not count.
 */
#include "engine/fx/overdrive/TubeScreamer808.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/testing/SignalAnalysis.h"
#include "engine/testing/TestRates.h"
#include "engine/testing/TestSignals.h"

namespace Brenvik::dsp
{
namespace
{

using testing::Decibels;
using testing::Sine;
using testing::ToneAmplitude;

using Brenvik::dsp::testing::kBlock;
using Brenvik::dsp::testing::kRate;

// Stereo audio in, stereo out, and one modulation buffer (with its activity
// marker in front) per modulated parameter.
struct ScreamerRig
{
    // Keeps only a reference, so the module must outlive the rig. Each marker starts at 0, meaning
    // not driven.
    explicit ScreamerRig(TubeScreamer808& module) : fx(module)
    {
        for (auto& buffer : modulation)
            buffer.assign(kBlock + 1, 0.0f);
        // Points at the first sample, leaving the marker one float before it. Resizing a buffer
        // later could leave these pointers dangling.
        for (uint32_t k = 0; k < 4; ++k)
            inputPointers[2 + k] = modulation[k].data() + 1;
    }

    // Renders the signals block by block; returns the two outputs.
    std::vector<std::vector<float>> Run(const std::vector<float>& left, const std::vector<float>& right)
    {
        // The output starts at -7, a value outside the range of the test sines, so samples left
        // unwritten stand out. Samples after the last whole block keep it too, so signal lengths
        // should be multiples of kBlock.
        std::vector<std::vector<float>> result(2, std::vector<float>(left.size(), -7.0f));
        for (size_t start = 0; start + kBlock <= left.size(); start += kBlock)
        {
            inputPointers[0] = const_cast<float*>(left.data() + start);
            inputPointers[1] = const_cast<float*>(right.data() + start);
            float* outputPointers[2] = {result[0].data() + start, result[1].data() + start};
            ProcessContext context;
            context.inputs = inputPointers;
            context.inputCount = 6;
            context.outputs = outputPointers;
            context.outputCount = 2;
            context.frameCount = kBlock;
            ProcessSubModule(fx, context);
        }
        return result;
    }

    void Modulate(uint32_t param, float amount)
    {
        // Marker and samples change together here; a test can then clear the marker alone to offer
        // data that counts as not driven.
        modulation[param][0] = amount != 0.0f ? 1.0f : 0.0f;
        std::fill(modulation[param].begin() + 1, modulation[param].end(), amount);
    }

    TubeScreamer808& fx;
    std::vector<float> modulation[4];
    float* inputPointers[6] = {};
};

// Amplitude of one frequency over the last `span` samples (a whole number of periods).
double Amplitude(const std::vector<float>& signal, double frequency, size_t span)
{
    return ToneAmplitude(signal, frequency, kRate, signal.size() - span, signal.size());
}

// Parameters set before the rate is given take effect without a glide.
void Configure(TubeScreamer808& fx, float dryWet, float drive, float tone, float level)
{
    fx.SetParameter(TubeScreamer808::kDryWet, dryWet);
    fx.SetParameter(TubeScreamer808::kDrive, drive);
    fx.SetParameter(TubeScreamer808::kTone, tone);
    fx.SetParameter(TubeScreamer808::kLevel, level);
    fx.SetSampleRate(kRate, kBlock);
}

TEST(TubeScreamer808Test, DeclaresItsParameters)
{
    TubeScreamer808 fx;
    const char* names[] = {"DryWet", "Drive", "Tone", "Level", "Stereo", "InGainCompensated", "ClippingLED"};
    ASSERT_EQ(fx.params.size(), TubeScreamer808::kParameterCount);
    for (uint32_t i = 0; i < TubeScreamer808::kParameterCount; ++i)
    {
        char text[64] = {};
        NameBuffer buffer{sizeof text, text};
        fx.GetParameterName(i, buffer);
        EXPECT_EQ(std::string(text), std::string("TS808_") + names[i]);
    }
    EXPECT_EQ(fx.GetParameter(TubeScreamer808::kStereo), 1.0f);
    // The range runs from -40 to 40, so the midpoint 0.5 stands for a gain of 0.
    EXPECT_FLOAT_EQ(fx.GetParameter(TubeScreamer808::kInGainCompensated), 0.5f);
    EXPECT_EQ(fx.params[TubeScreamer808::kInGainCompensated].GetValue(), 0.0f);
}

TEST(TubeScreamer808Test, DryOnlyPassesTheInputExactly)
{
    TubeScreamer808 fx;
    // Drive and level are at full, so a leak from the wet path would show. With wet at 0 the mix
    // is x * 1 + o * 0, which is why exact equality can be asked for.
    Configure(fx, 0.0f, 1.0f, 0.5f, 1.0f);
    ScreamerRig rig(fx);
    const auto left = Sine(440.0f, kRate, 4800, 0.7f);
    const auto right = Sine(220.0f, kRate, 4800, -0.3f);
    const auto out = rig.Run(left, right);
    EXPECT_EQ(out[0], left);
    EXPECT_EQ(out[1], right);
}

TEST(TubeScreamer808Test, FullDriveClipsSymmetrically)
{
    TubeScreamer808 fx;
    Configure(fx, 1.0f, 1.0f, 1.0f, 1.0f);
    ScreamerRig rig(fx);
    const auto in = Sine(1000.0f, kRate, 48000, 0.5f);
    const auto out = rig.Run(in, in);
    const double fundamental = Amplitude(out[0], 1000.0, 4800);
    const double second = Amplitude(out[0], 2000.0, 4800);
    const double third = Amplitude(out[0], 3000.0, 4800);
    EXPECT_GT(third, 0.1 * fundamental) << "strong odd harmonic";
    // -40 dB means the second harmonic stays below 1/100 of the third.
    EXPECT_LT(Decibels(second / third), -40.0) << "antiparallel diodes keep even harmonics down";
    EXPECT_EQ(out[0], out[1]);
}

TEST(TubeScreamer808Test, GainCompensationDrivesTheClipperHarderButNotTheDryPath)
{
    const auto in = Sine(500.0f, kRate, 9600, 0.05f);
    double distortion[2] = {};
    const float gains[2] = {0.0f, 16.0f};
    for (int k = 0; k < 2; ++k)
    {
        TubeScreamer808 fx;
        fx.SetParameterValue(TubeScreamer808::kInGainCompensated, gains[k]);
        Configure(fx, 1.0f, 0.0f, 0.5f, 1.0f);
        ScreamerRig rig(fx);
        const auto out = rig.Run(in, in)[0];
        // Dividing by the fundamental removes the overall level, so only the shape counts. The 16
        // dB setting multiplies the clipper input by about 6.3.
        distortion[k] = Amplitude(out, 1500.0, 4800) / Amplitude(out, 500.0, 4800);
    }
    EXPECT_GT(distortion[1], 4.0 * distortion[0]);

    TubeScreamer808 fx;
    fx.SetParameterValue(TubeScreamer808::kInGainCompensated, 16.0f);
    Configure(fx, 0.0f, 1.0f, 0.5f, 1.0f);
    ScreamerRig rig(fx);
    EXPECT_EQ(rig.Run(in, in)[0], in);
}

TEST(TubeScreamer808Test, MonoWritesTheLeftChannelToBothOutputs)
{
    TubeScreamer808 fx;
    fx.SetParameter(TubeScreamer808::kStereo, 0.0f);
    Configure(fx, 1.0f, 0.5f, 0.5f, 1.0f);
    ScreamerRig rig(fx);
    const auto left = Sine(300.0f, kRate, 960, 0.5f);
    // A different frequency on the right makes any use of that input visible.
    const auto right = Sine(700.0f, kRate, 960, 0.5f);
    const auto out = rig.Run(left, right);
    EXPECT_EQ(out[1], out[0]);
    EXPECT_NE(out[0], left);
}

TEST(TubeScreamer808Test, ModulationIsReadOnlyFromLiveInputs)
{
    TubeScreamer808 fx;
    // The knob is fully dry, so wet signal can appear only through modulation.
    Configure(fx, 0.0f, 1.0f, 0.5f, 1.0f);
    ScreamerRig rig(fx);
    const auto in = Sine(1000.0f, kRate, 480, 0.5f);

    // A driven buffer whose marker says "not driven" is ignored.
    rig.Modulate(TubeScreamer808::kDryWet, 1.0f);
    rig.modulation[TubeScreamer808::kDryWet][0] = 0.0f;
    EXPECT_EQ(rig.Run(in, in)[0], in);

    // A live one moves the smoothed mix away from dry within a few blocks.
    rig.Modulate(TubeScreamer808::kDryWet, 1.0f);
    EXPECT_NE(rig.Run(in, in)[0], in);
}

TEST(TubeScreamer808Test, ClippingLedFollowsDriveAndInput)
{
    struct Case
    {
        float drive;
        float amplitude;
        float low;
        float high;
    };
    // Envelope of a full-scale sine is 2/pi of its amplitude.
    const Case cases[] = {{0.0f, 0.5f, 0.0f, 0.0f},
                          {1.0f, 0.0f, 0.0f, 0.0f},
                          {0.5f, 0.5f, 0.45f, 0.55f},
                          {1.0f, 0.5f, 0.95f, 1.0f}};
    // Drive 0 and silence each zero the product, leaving a negative offset that clamps to 0. The
    // other two cases settle near 0.49 and 0.99, inside their bands.
    for (const Case& c : cases)
    {
        TubeScreamer808 fx;
        Configure(fx, 1.0f, c.drive, 0.5f, 1.0f);
        ScreamerRig rig(fx);
        // Five time constants of the envelope follower.
        const auto in = Sine(1000.0f, kRate, 48000, c.amplitude);
        rig.Run(in, in);
        const float led = fx.GetParameter(TubeScreamer808::kClippingLED);
        EXPECT_GE(led, c.low) << c.drive << " " << c.amplitude;
        EXPECT_LE(led, c.high) << c.drive << " " << c.amplitude;

        fx.Reset(false);
        EXPECT_EQ(fx.GetParameter(TubeScreamer808::kClippingLED), 0.0f);
    }
}

TEST(TubeScreamer808Test, ResetRecomputesTheToneFilter)
{
    // Reset at a tone of 0 after running at 0.9 must sound like a fresh module at 0.
    const auto in = Sine(2000.0f, kRate, 4800, 0.3f);
    TubeScreamer808 used;
    Configure(used, 1.0f, 0.3f, 0.9f, 1.0f);
    ScreamerRig usedRig(used);
    usedRig.Run(in, in);
    // Set before the reset, so the smoother jumps to 0 instead of gliding down from 0.9. The tone
    // then equals the 0 that the reset stores, and only the invalid last tone forces new
    // coefficients; without it the filter for 0.9 would stay in use.
    used.SetParameter(TubeScreamer808::kTone, 0.0f);
    used.Reset(false);

    TubeScreamer808 fresh;
    Configure(fresh, 1.0f, 0.3f, 0.0f, 1.0f);
    ScreamerRig freshRig(fresh);
    EXPECT_EQ(usedRig.Run(in, in)[0], freshRig.Run(in, in)[0]);
}

TEST(TubeScreamer808Test, WrightOmegaSolvesItsEquation)
{
    // omega + ln(omega) = z where the diodes conduct, continuous across the pieces.
    for (float z : {-0.5f, 0.0f, 1.0f, 5.0f, 10.0f, 19.9f, 20.1f, 40.0f})
    {
        const float w = TubeScreamer808::WrightOmega(z);
        // The tolerance grows with z because the logarithmic tail is only approximate: at 20.1 it
        // returns about 17.10, which plus its logarithm makes about 19.94, an error of 0.16 where
        // 0.40 is allowed.
        EXPECT_NEAR(w + std::log(w), z, 2e-2f * std::max(1.0f, std::abs(z))) << z;
    }
    float previous = 0.0f;
    // Steps of 0.25 are exact in binary, so the loop lands precisely on the seam at 0 and on 20.
    for (float z = -7.0f; z <= 20.0f; z += 0.25f)
    {
        const float w = TubeScreamer808::WrightOmega(z);
        EXPECT_GE(w, previous) << z;
        previous = w;
    }
    EXPECT_NEAR(TubeScreamer808::WrightOmega(0.0f), 0.56714329f, 1e-6f);
    EXPECT_EQ(TubeScreamer808::WrightOmega(-7.5f), 0.0f);
    // The two inputs fall on either side of the switch to the logarithm, so this bounds the jump
    // there.
    EXPECT_NEAR(TubeScreamer808::WrightOmega(20.0f), TubeScreamer808::WrightOmega(20.0001f), 0.02f);
}

} // namespace
} // namespace Brenvik::dsp
