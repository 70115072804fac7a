/*
 * Measures the filter through its audio output and compares it with closed-form expectations:
 * analog prototypes for the frequency responses, echo distances for the combs, a straight ramp for
 * the fades and decibel tables for the level compensation. Most tests configure a filter first,
 * set the sample rate, which freezes the mode list, and then render a signal block by block. Where
 * a filter is reused for a second tone, a hard reset separates the two runs. Public fields are
 * read directly to confirm the state behind the sound.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "engine/fx/common/EffectTestRig.h"
#include "engine/fx/filter/MultiModeFilter.h"
#include "engine/testing/TestRates.h"

namespace Brenvik::dsp
{
namespace
{

using testing::Decibels;
using testing::EffectRig;
using testing::Impulse;
using testing::ScopedFlushDenormals;
using testing::Sine;
using testing::ToneAmplitude;

using Brenvik::dsp::testing::kBlock;
using Brenvik::dsp::testing::kRate;

// Lists the modes in ascending order so that position and mode number coincide, which lets a test
// write a mode number straight into "Mode".
std::vector<uint32_t> AllModes()
{
    std::vector<uint32_t> modes(MultiModeFilter::kModeCount);
    std::iota(modes.begin(), modes.end(), 0u);
    return modes;
}

// A filter that can take every mode, stereo, without level compensation.
void PlainFilter(MultiModeFilter& filter, uint32_t mode, float freq, float q = 0.70710677f)
{
    // The list has to be set before the caller's SetSampleRate; afterwards the call would be
    // ignored and "Mode" would select from the old list.
    filter.SetAllowedModes(AllModes());
    filter.SetParameterValue(MultiModeFilter::kMode, static_cast<float>(mode));
    filter.SetParameterValue(MultiModeFilter::kFreq, freq);
    filter.SetParameterValue(MultiModeFilter::kQ, q);
    // SetParameter takes the normalized value from 0 to 1, SetParameterValue the value in the
    // parameter's own unit, such as hertz.
    filter.SetParameter(MultiModeFilter::kStereo, 1.0f);
    filter.SetParameterValue(MultiModeFilter::kConfGainCompensationOn, 0.0f);
}

// Steady-state gain in decibels of a sine through the filter, left channel.
double GainDb(MultiModeFilter& filter, float frequency, float rate = kRate)
{
    EffectRig rig(7, 2, kBlock);
    const std::vector<float> in = Sine(frequency, rate, 19200);
    const auto out = rig.Render(filter, in, &in);
    // Only the second half is measured, which leaves 9600 samples for smoothers and transients to
    // settle. Dividing by the input over the same window removes its level from the result.
    return Decibels(ToneAmplitude(out[0], frequency, rate, 9600, 19200) /
                    ToneAmplitude(in, frequency, rate, 9600, 19200));
}

TEST(MultiModeFilterTest, AllowedModesOfTheFilterEffect)
{
    MultiModeFilter filter;
    filter.SetAllowedModes({1, 2, 3, 5, 6, 7, 9, 10, 11, 19, 20});
    EXPECT_EQ(filter.params[MultiModeFilter::kMode].stepCount, 11.0f);
    EXPECT_EQ(filter.modePosition[19], 9.0f);
    EXPECT_EQ(filter.modePosition[20], 10.0f);
    EXPECT_EQ(filter.modePosition[0], -1.0f);
    // "Mode" takes a position, not a mode number: entry 9 of this list is mode 19.
    filter.SetParameterValue(MultiModeFilter::kMode, 9.0f);
    filter.SetSampleRate(44100.0f, 44);
    EffectRig rig(7, 2, 44);
    ProcessSubModule(filter, rig.context);
    EXPECT_EQ(filter.mode, 19);
    EXPECT_EQ(filter.topology, MultiModeFilter::kComb);
    // Frozen from the first sample rate on.
    filter.SetAllowedModes({1});
    // The size still being 11 shows that the one-entry list was ignored.
    EXPECT_EQ(filter.allowedModes.size(), 11u);
}

// Gain in decibels of a mode's analog prototype at f for cutoff fc and q,
// through the bilinear transform (prewarped at the cutoff except mode 4).
double PrototypeDb(uint32_t mode, double f, double fc, double q)
{
    const double warped = std::tan(M_PI * f / kRate);
    // w is the frequency relative to the cutoff after the bilinear transform and equals 1 at the
    // cutoff. Mode 4 divides by the plain angle pi * fc / rate instead of its tangent, so its
    // corner lies slightly off fc.
    const double w = mode == 4 ? warped * kRate / (M_PI * fc) : warped / std::tan(M_PI * fc / kRate);
    const double k = 1.0 / q;
    const double w2 = w * w;
    // Magnitude of the second-order denominator 1 - w^2 + jkw. At w = 1 it is k, so one low-pass
    // stage has gain q there: 0.707, or -3 dB.
    const double poles = std::sqrt((1.0 - w2) * (1.0 - w2) + k * k * w2);
    // The number of cascaded stages: modes 1 to 3 have that many, and mode 7 has 7 - 4 = 3.
    // Identical stages multiply, so three of them at the cutoff give about -9 dB.
    const double stages = mode <= 3 ? mode : mode <= 7 ? mode - 4.0 : 1.0;
    double gain = 1.0;
    switch (mode)
    {
    case 0:
        gain = 1.0 / std::sqrt(1.0 + w2);
        break;
    case 4:
        gain = w / std::sqrt(1.0 + w2);
        break;
    case 1:
    case 2:
    case 3:
        gain = std::pow(1.0 / poles, stages);
        break;
    case 5:
    case 6:
    case 7:
        gain = std::pow(w2 / poles, stages);
        break;
    case 9:
        // The band-pass is not normalized: its peak at w = 1 is 1 / k = q, not 1.
        gain = w / poles;
        break;
    case 12:
        gain = 1.0;
        break;
    case 15:
        gain = std::abs(1.0 - w2) / poles;
        break;
    // A mode without a case keeps gain 1 and would be expected at 0 dB, so a mode added to the
    // response test needs a case here first.
    default:
        break;
    }
    return 20.0 * std::log10(gain);
}

TEST(MultiModeFilterTest, ResponsesOfTheModes)
{
    ScopedFlushDenormals flush;
    // Cutoff 1 kHz, q 0.707, no level compensation.
    const uint32_t modes[] = {0, 1, 2, 3, 4, 5, 7, 9, 12, 15};
    for (uint32_t mode : modes)
    {
        for (float probe : {100.0f, 1000.0f, 3000.0f, 10000.0f})
        {
            // A new filter for each probe keeps the ringing of the previous tone out of the
            // measurement.
            MultiModeFilter filter;
            PlainFilter(filter, mode, 1000.0f);
            filter.SetSampleRate(kRate, kBlock);
            const double expected = PrototypeDb(mode, probe, 1000.0, 0.70710677);
            const double gain = GainDb(filter, probe);
            // Very deep attenuation is only bounded, not matched. The notch at its own cutoff has
            // gain 0 and so expects minus infinity, and mode 3 at 10 kHz expects less than -120
            // dB, where a 0.05 dB tolerance would be meaningless.
            if (expected < -60.0)
                EXPECT_LT(gain, -60.0) << mode << " at " << probe;
            else
                EXPECT_NEAR(gain, expected, 0.05) << mode << " at " << probe;
        }
    }
}

TEST(MultiModeFilterTest, LowPassAttenuatesADecadeAbove)
{
    ScopedFlushDenormals flush;
    MultiModeFilter filter;
    filter.SetAllowedModes({1, 2, 3, 5, 6, 7, 9, 10, 11, 19, 20});
    filter.SetParameterValue(MultiModeFilter::kFreq, 1000.0f);
    filter.SetSampleRate(kRate, kBlock);
    const double pass = GainDb(filter, 100.0f);
    filter.Reset(true);
    // A two-pole low-pass falls about 40 dB over a decade, so 35 leaves a margin. Level
    // compensation stays on here, but it scales both tones alike and drops out of the difference.
    EXPECT_LE(GainDb(filter, 10000.0f), pass - 35.0);
}

TEST(MultiModeFilterTest, PeakModeBoostsAtTheCutoff)
{
    ScopedFlushDenormals flush;
    for (float gain : {6.0f, -9.0f})
    {
        MultiModeFilter filter;
        PlainFilter(filter, 18, 1000.0f, 2.0f);
        filter.SetParameterValue(MultiModeFilter::kGain, gain);
        filter.SetSampleRate(kRate, kBlock);
        // At the centre frequency the gain equals the "Gain" setting in decibels, for a boost as
        // well as a cut; at 50 Hz, far below it, the peak filter has to leave the level alone.
        EXPECT_NEAR(GainDb(filter, 1000.0f), gain, 0.1) << gain;
        filter.Reset(true);
        EXPECT_NEAR(GainDb(filter, 50.0f), 0.0, 0.1) << gain;
    }
}

TEST(MultiModeFilterTest, CombLinesAndTheirEchoes)
{
    MultiModeFilter filter;
    filter.SetAllowedModes({19, 20});
    filter.SetSampleRate(44100.0f, 44);
    // The longest delay is 44100 / 20 = 2205 samples, for the lowest comb frequency tested below;
    // the line is a few samples larger.
    EXPECT_EQ(filter.leftComb.Size(), 2210);

    // Comb frequency 2000 Hz: 22 samples; 20 Hz: 2205.
    const struct
    {
        float position; // 0: mode 19, 1: mode 20
        // The echo distance is the sample rate divided by this frequency, in whole samples: 44100
        // / 2000 = 22.05 becomes 22.
        float combFreq;
        int32_t distance;
    } cases[] = {{0, 2000.0f, 22}, {1, 2000.0f, 22}, {1, 20.0f, 2205}, {0, 20.0f, 2205}};
    for (const auto& c : cases)
    {
        MultiModeFilter comb;
        comb.SetAllowedModes({19, 20});
        comb.SetParameterValue(MultiModeFilter::kMode, c.position);
        comb.SetParameterValue(MultiModeFilter::kCombFreq, c.combFreq);
        comb.SetParameter(MultiModeFilter::kQ, 0.5f);
        comb.SetParameter(MultiModeFilter::kStereo, 1.0f);
        comb.SetSampleRate(44100.0f, 44);
        EffectRig rig(7, 2, 44);
        const auto out = rig.Render(comb, Impulse(6600));
        // The normalized "Q" of 0.5 scaled by 0.99 gives an echo level of 0.495. The second echo
        // of the feedback comb is then 0.495^2, about 0.245.
        const float feedback = 0.5f * 0.99f;
        // The feedback comb passes through level compensation, which is left on here; the
        // feed-forward comb is expected at unity.
        const float level = c.position == 0 ? comb.CompensationGain() : 1.0f;
        EXPECT_NEAR(out[0][0], level, 1e-6f) << c.combFreq;
        // Exact zeros before the echo show that the delay falls on a whole sample, without
        // interpolation spreading it to its neighbours. ASSERT stops at the first failure instead
        // of reporting thousands.
        for (int32_t i = 1; i < c.distance; ++i)
            ASSERT_EQ(out[0][i], 0.0f) << i;
        EXPECT_NEAR(out[0][c.distance], feedback * level, 1e-6f) << c.combFreq;
        // Only the feedback comb repeats.
        EXPECT_NEAR(out[0][2 * c.distance], c.position == 0 ? feedback * feedback * level : 0.0f, 1e-6f);
    }
}

TEST(MultiModeFilterTest, OpenLowPassIsBypassedUntilTheOptionGoesOff)
{
    MultiModeFilter filter;
    filter.SetAllowedModes({1, 2, 3, 5, 6, 7, 9, 10, 11, 19, 20});
    filter.SetParameter(MultiModeFilter::kConfBypassOnOpen, 1.0f);
    filter.SetParameter(MultiModeFilter::kStereo, 1.0f);
    filter.SetSampleRate(44100.0f, 44);
    EffectRig rig(7, 2, 44);
    const std::vector<float> in = Sine(15000.0f, 44100.0f, 4400);
    auto out = rig.Render(filter, in, &in);
    EXPECT_TRUE(filter.bypassed);
    // A running low-pass would at least alter the phase of a 15 kHz tone, so sample-exact equality
    // shows that the input was copied.
    EXPECT_EQ(out[0], std::vector<float>(in.begin(), in.begin() + 4400));
    EXPECT_EQ(out[1], out[0]);

    // Switching the option off while bypassed filters again.
    filter.SetParameter(MultiModeFilter::kConfBypassOnOpen, 0.0f);
    out = rig.Render(filter, in, &in);
    // The cutoff has not moved, so the option alone has to end the bypass.
    EXPECT_FALSE(filter.bypassed);
    EXPECT_NE(out[0], std::vector<float>(in.begin(), in.begin() + 4400));
}

TEST(MultiModeFilterTest, MonoCopiesTheFilteredChannel)
{
    ScopedFlushDenormals flush;
    MultiModeFilter filter;
    PlainFilter(filter, 1, 1000.0f);
    filter.SetParameter(MultiModeFilter::kStereo, 0.0f);
    filter.SetSampleRate(kRate, kBlock);
    EffectRig rig(7, 2, kBlock);
    // The marker value exposes a second output that is never written, which zeros might hide.
    std::fill(rig.outputStorage[1].begin(), rig.outputStorage[1].end(), 7.0f);
    // The two channels differ on purpose: the right tone lies below the cutoff, so a separately
    // filtered right channel could not equal the left output.
    const std::vector<float> left = Sine(5000.0f, kRate, 4800);
    const std::vector<float> right = Sine(100.0f, kRate, 4800);
    const auto out = rig.Render(filter, left, &right);
    EXPECT_EQ(out[1], out[0]);
    // 5 kHz through a 1 kHz two-pole low-pass leaves about (1 / 5)^2 = 0.04.
    EXPECT_LT(ToneAmplitude(out[0], 5000.0, kRate, 2400, 4800), 0.05);
}

TEST(MultiModeFilterTest, FadeAroundAModeChange)
{
    ScopedFlushDenormals flush;
    MultiModeFilter filter;
    PlainFilter(filter, 1, 15000.0f);
    filter.SetParameter(MultiModeFilter::kConfFadeOnModeChange, 1.0f);
    filter.SetSampleRate(kRate, kBlock);
    EffectRig rig(7, 2, kBlock);
    // Twenty blocks of a constant 1 let the low-pass settle at 1, so that the samples measured
    // later show the fade envelope itself.
    const std::vector<float> dc(kBlock * 20, 1.0f);
    rig.Render(filter, dc);

    filter.SetParameterValue(MultiModeFilter::kMode, 2.0f);
    const auto out = rig.Render(filter, std::vector<float>(kBlock * 50, 1.0f));
    // The ramp starts at exactly 1 and ends at exactly 0, so N samples make N - 1 steps; dividing
    // by N would leave the last sample just above zero.
    const float step = 1.0f / (25.0f * kBlock - 1.0f);
    // 25 blocks fading out in the old mode (DC passes at 1), to exactly 0.
    for (size_t i = 0; i < 25 * kBlock; i += 97)
        EXPECT_NEAR(out[0][i], 1.0f - static_cast<float>(i) * step, 1e-4f) << i;
    EXPECT_EQ(out[0][25 * kBlock - 1], 0.0f);
    // Then 25 blocks fading in in the new mode, reaching its level.
    EXPECT_EQ(filter.mode, 2);
    // The mode is swapped while the output is silent, and the last sample of the second 25 blocks
    // is back at full level.
    EXPECT_NEAR(out[0][50 * kBlock - 1], 1.0f, 1e-4f);
    EXPECT_EQ(filter.fadeState, 0);

    // A "BassComp" change fades even with the option off.
    filter.SetParameter(MultiModeFilter::kConfFadeOnModeChange, 0.0f);
    filter.SetParameter(MultiModeFilter::kBassComp, 1.0f);
    rig.Render(filter, std::vector<float>(kBlock, 1.0f));
    EXPECT_EQ(filter.fadeState, 1);
    // The new setting waits until the fade-out has finished: after one block the old value still
    // applies, after 25 more it has been taken over.
    EXPECT_FALSE(filter.bassComp);
    rig.Render(filter, std::vector<float>(kBlock * 25, 1.0f));
    EXPECT_TRUE(filter.bassComp);
}

TEST(MultiModeFilterTest, CompensationAndDriveLevels)
{
    // The expected level depends on mode, q and "BassComp" together. Mode 3 goes from 0 dB at q
    // 0.5 to -48 dB at q 15, but stays at 0 dB with "BassComp" on; the all-pass mode 12 stays at 0
    // dB even at q 15.
    const struct
    {
        uint32_t mode;
        float q;
        bool bassComp;
        double decibels;
    } cases[] = {
        {3, 15.0f, false, -48.0}, {3, 0.5f, false, 0.0},     {9, 0.5f, false, 6.0}, {2, 2.5f, false, -3.0},
        {2, 3.75f, false, -7.0},  {11, 10.0f, false, -36.0}, {3, 15.0f, true, 0.0}, {12, 15.0f, false, 0.0},
    };
    for (const auto& c : cases)
    {
        MultiModeFilter filter;
        filter.SetAllowedModes(AllModes());
        filter.SetParameterValue(MultiModeFilter::kMode, static_cast<float>(c.mode));
        filter.SetParameterValue(MultiModeFilter::kQ, c.q);
        filter.SetParameter(MultiModeFilter::kBassComp, c.bassComp ? 1.0f : 0.0f);
        filter.SetSampleRate(kRate, kBlock);
        EffectRig rig(7, 2, kBlock);
        // One block has to run first, because CompensationGain reads the mode and resonance that
        // processing takes over from the parameters.
        ProcessSubModule(filter, rig.context);
        EXPECT_NEAR(Decibels(filter.CompensationGain()), c.decibels, 1e-3) << c.mode << " q " << c.q;
    }

    // A resonant 36 dB low-pass at DC: unity filter gain times the compensation.
    ScopedFlushDenormals flush;
    MultiModeFilter filter;
    filter.SetAllowedModes(AllModes());
    filter.SetParameterValue(MultiModeFilter::kMode, 3.0f);
    filter.SetParameterValue(MultiModeFilter::kQ, 15.0f);
    filter.SetParameterValue(MultiModeFilter::kFreq, 5000.0f);
    filter.SetSampleRate(kRate, kBlock);
    EffectRig rig(7, 2, kBlock);
    const auto out = rig.Render(filter, std::vector<float>(48000, 1.0f));
    // 0.1660964 is log2(10) / 20, so exp2 of decibels times it is the linear gain: -48 dB gives
    // about 0.004. A low-pass has unity gain at DC whatever its q, which leaves the compensation
    // alone in the output.
    EXPECT_NEAR(out[0].back(), std::exp2(-48.0f * 0.1660964f), 1e-5f);

    // Drive at q 15 reads the last two table entries: -6 dB.
    EXPECT_NEAR(Decibels(filter.DriveGain()), -6.0, 1e-3);
}

TEST(MultiModeFilterTest, FrequencyModulationAtBlockAndAudioRate)
{
    ScopedFlushDenormals flush;
    // One unit of input at "FMAmount" 0.1 doubles the cutoff: a 2 kHz tone
    // through a 1 kHz low-pass is then at -3 dB instead of about -12 dB.
    for (float audioRate : {0.0f, 1.0f})
    {
        MultiModeFilter filter;
        PlainFilter(filter, 1, 1000.0f);
        filter.SetParameterValue(MultiModeFilter::kFMAmount, 0.1f);
        filter.SetParameterValue(MultiModeFilter::kConfFMAudioRate, audioRate);
        filter.SetSampleRate(kRate, kBlock);
        EffectRig rig(7, 2, kBlock);
        // A constant modulation signal makes both settings converge on the same cutoff, so one
        // expected level serves block rate and audio rate.
        rig.SetModulation(2, 1.0f);
        const std::vector<float> in = Sine(2000.0f, kRate, 19200);
        const auto out = rig.Render(filter, in, &in);
        EXPECT_NEAR(Decibels(ToneAmplitude(out[0], 2000.0, kRate, 9600, 19200)), -3.0, 0.1) << audioRate;
    }

    // Without input 2 the cutoff follows "Freq" alone.
    MultiModeFilter filter;
    PlainFilter(filter, 1, 1000.0f);
    filter.SetParameterValue(MultiModeFilter::kFMAmount, 0.1f);
    filter.SetSampleRate(kRate, kBlock);
    EffectRig rig(7, 2, kBlock);
    rig.Disconnect(2);
    rig.Render(filter, std::vector<float>(kBlock * 100, 0.0f));
    // The exact comparison needs the cutoff smoother to land on its target within the 100 blocks,
    // not merely to approach it. "FMAmount" is still 0.1, so the missing input alone removes the
    // modulation.
    EXPECT_EQ(filter.cutoff, 1000.0f);
}

TEST(MultiModeFilterTest, SoftClipMeetsTanhAndIsOdd)
{
    const float values[] = {0.0f, 0.3f, 1.0f, 1.5f, 2.0f, 3.0f, 50.0f};
    for (float v : values)
    {
        EXPECT_EQ(MultiModeFilter::SoftClip(-v), -MultiModeFilter::SoftClip(v)) << v;
        alignas(16) float lanes[4];
        // Mixing signs in one vector checks that the sign is handled per lane. The vector version
        // is compared within 1e-6 rather than exactly, so its rounding may differ from the scalar
        // one.
        _mm_store_ps(lanes, MultiModeFilter::SoftClip(_mm_setr_ps(v, -v, v, v)));
        EXPECT_NEAR(lanes[0], MultiModeFilter::SoftClip(v), 1e-6f) << v;
        EXPECT_NEAR(lanes[1], -MultiModeFilter::SoftClip(v), 1e-6f) << v;
    }
    EXPECT_NEAR(MultiModeFilter::SoftClip(1.0f), 0.7615942f, 1e-6f);
    EXPECT_NEAR(MultiModeFilter::SoftClip(2.0f), 0.9640276f, 1e-6f);
    // Just past 2 the value must stay close to tanh(2), which shows that the curve has no jump
    // there.
    EXPECT_NEAR(MultiModeFilter::SoftClip(2.0001f), 0.9640276f, 1e-4f);
    // Strictly below 1 even for a huge input: the curve approaches full scale without reaching it.
    EXPECT_LT(MultiModeFilter::SoftClip(1000.0f), 1.0f);
}

} // namespace
} // namespace Brenvik::dsp
