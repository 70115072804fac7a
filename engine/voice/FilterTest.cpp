/*
 * Checks the voice filter by rendering noise and tones through it in fixed blocks and measuring
 * what comes out. A FilterSetup describes the settings, a FilterRig applies them to a filter with
 * its own buffers, and NoiseTransfer turns a long noise render into a frequency response for the
 * slope and cutoff tests. The remaining tests look at coefficients, peak level, offset and mode
 * switching, and call the saturating curves directly. Filter state carries on from block to block
 * within a rig, so cases that must start from rest build a new one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/testing/ModuleRig.h"
#include "engine/testing/SignalAnalysis.h"
#include "engine/voice/Filter.h"
#include "engine/voice/FilterSaturators.h"

namespace Brenvik::Processor
{
namespace
{

using dsp::testing::ModuleRig;

// One size serves SetSampleRate, the rig's buffers and the render loops; a loop longer than the
// buffers would write past them.
constexpr uint32_t kFilterBlock = 64;

struct FilterSetup
{
    float freq = 0.7f;
    float res = 0.0f;
    bool fourPole = true;
    float level = 0.0f; // normalized OptimLevel: 0, 0.5, 1 give levels 0, 1, 2
    bool keyTrack = false;
    float keyCV = -2.0f;
};

class FilterRig
{
public:
    FilterRig(float rate, const FilterSetup& setup) : sampleRate(rate)
    {
        filter.SetParameter(Filter::Freq, setup.freq);
        filter.SetParameter(Filter::Res, setup.res);
        filter.SetParameter(Filter::FourPoleMode, setup.fourPole ? 1.0f : 0.0f);
        filter.SetParameter(Filter::OptimLevel, setup.level);
        filter.SetParameter(Filter::KeyTrack, setup.keyTrack ? 1.0f : 0.0f);
        // The key goes in as a plain value in octaves, through SetParameterValue, where the other
        // settings are normalized.
        filter.SetParameterValue(Filter::KeyCV, setup.keyCV);
        filter.SetSampleRate(rate, kFilterBlock);
    }

    // Feeds white noise of the given peak into the first audio input and
    // returns input and output.
    void RenderNoise(double seconds, float peak, std::vector<float>& in, std::vector<float>& out,
                     float envelope = 0.0f)
    {
        // The seed is fixed and the generator restarts on each call, so two rigs rendered with the
        // same peak and length hear identical noise and their results can be compared directly.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> noise(-peak, peak);
        std::fill(buffers.Input(Filter::CutoffEnvelope), buffers.Input(Filter::CutoffEnvelope) + kFilterBlock,
                  envelope);
        // A partial block is dropped: 0.5 s at 44100 Hz is 22050 samples, which gives 344 blocks
        // or 22016 samples. Samples are appended to the caller's vectors, which are not cleared
        // here.
        const size_t blocks = static_cast<size_t>(seconds * sampleRate / kFilterBlock);
        for (size_t b = 0; b < blocks; ++b)
        {
            float* input = buffers.Input(Filter::AudioC);
            for (uint32_t i = 0; i < kFilterBlock; ++i)
                input[i] = noise(random);
            in.insert(in.end(), input, input + kFilterBlock);
            dsp::ProcessSubModule(filter, buffers.Context(kFilterBlock));
            out.insert(out.end(), buffers.Output(0), buffers.Output(0) + kFilterBlock);
        }
    }

    // A sine of the given peak into the first audio input: the output.
    std::vector<float> RenderTone(double seconds, float peak, double hz)
    {
        std::vector<float> out;
        const size_t blocks = static_cast<size_t>(seconds * sampleRate / kFilterBlock);
        double phase = 0.0;
        for (size_t b = 0; b < blocks; ++b)
        {
            float* input = buffers.Input(Filter::AudioC);
            // The phase counts cycles and lives outside the block loop, so the sine runs on
            // without a jump at block edges. It is kept in double because it is never wrapped and
            // grows with the length of the tone.
            for (uint32_t i = 0; i < kFilterBlock; ++i, phase += hz / sampleRate)
                input[i] = peak * static_cast<float>(std::sin(2.0 * M_PI * phase));
            dsp::ProcessSubModule(filter, buffers.Context(kFilterBlock));
            out.insert(out.end(), buffers.Output(0), buffers.Output(0) + kFilterBlock);
        }
        return out;
    }

    // The render loops derive block counts and phase steps from this, so it has to stay the rate
    // that was given to the filter.
    float sampleRate;
    Filter filter{""};
    ModuleRig buffers{Filter::kInputCount, Filter::kOutputCount, kFilterBlock};
};

dsp::testing::Transfer NoiseTransfer(float rate, const FilterSetup& setup, float peak = 5.0f)
{
    FilterRig rig(rate, setup);
    std::vector<float> in;
    std::vector<float> out;
    rig.RenderNoise(8.0, peak, in, out);
    return dsp::testing::Transfer(in, out, rate, 8192);
}

TEST(FilterTest, SampleRateCoefficientsMatchTheCircuit)
{
    Filter filter("");
    filter.SetSampleRate(44100.0f, kFilterBlock);
    EXPECT_EQ(filter.OversamplingFactor(), 2);
    const Filter::Coefficients& k = filter.GetCoefficients();
    const struct
    {
        const char* name;
        float value;
        float expected;
    } cases[] = {
        {"Pc", k.pc, 0.98878926f},  {"Pr", k.pr, 0.99548531f},  {"Gin", k.gin, 0.99999648f},
        {"E4", k.e4, 115541.99f},   {"O1", k.o1, 1.0287902f},   {"O2", k.o2, -0.028803613f},
        {"O3", k.o3, 0.092837267f}, {"O4", k.o4, -0.12164088f}, {"Ro", k.twoPole.ro, 0.99998617f},
    };
    // Comparing the ratio with 1 makes the tolerance relative, which suits values from about 0.03
    // to 115542. A wrong sign gives a ratio near -1 and fails too.
    for (const auto& c : cases)
        EXPECT_NEAR(c.value / c.expected, 1.0f, 2e-6f) << c.name;

    // Reuses the same filter, so the coefficients have to be recomputed on a rate change. With the
    // factor at 1, e2 is the plain sample rate.
    filter.SetSampleRate(96000.0f, kFilterBlock);
    EXPECT_EQ(filter.OversamplingFactor(), 1);
    EXPECT_EQ(filter.GetCoefficients().e2, 96000.0f);
}

TEST(FilterTest, SlopeAboveCutoffOnWhiteNoise)
{
    const struct
    {
        bool fourPole;
        double dbPerOctave;
        double tolerance;
    } cases[] = {{true, -24.0, 2.0}, {false, -12.0, 1.0}};
    for (const auto& c : cases)
    {
        for (float level : {0.0f, 0.5f, 1.0f})
        {
            FilterSetup setup;
            setup.fourPole = c.fourPole;
            setup.level = level;
            const dsp::testing::Transfer transfer = NoiseTransfer(48000.0f, setup);
            // Two octaves well above the cutoff (about 280 Hz here).
            const double slope = (transfer.At(8000.0) - transfer.At(2000.0)) / 2.0;
            EXPECT_NEAR(slope, c.dbPerOctave, c.tolerance)
                << (c.fourPole ? "four-pole" : "two-pole") << " level " << level;
        }
    }
}

TEST(FilterTest, CutoffMovesAnOctavePerKeyOctaveAndPerFreqStep)
{
    const float rate = 48000.0f;
    for (bool fourPole : {true, false})
    {
        FilterSetup base;
        base.fourPole = fourPole;
        base.freq = 0.5f;
        base.keyTrack = true;
        base.keyCV = 0.0f;
        // Three dB per pole, the loss of a single pole at its cutoff: 12 for four poles, 6 for
        // two.
        const double drop = fourPole ? 12.0 : 6.0;
        const double reference = NoiseTransfer(rate, base).FrequencyBelow(40.0, drop);
        // The reference divides the later cutoffs, so the test stops here if it is not clearly
        // above the 40 Hz passed to FrequencyBelow.
        ASSERT_GT(reference, 60.0);
        for (float octaves : {1.0f, 2.0f})
        {
            FilterSetup moved = base;
            moved.keyCV = octaves;
            const double cutoff = NoiseTransfer(rate, moved).FrequencyBelow(40.0, drop);
            // The tolerance is 5 percent of the expected ratio: a key two octaves up must land
            // between 3.8 and 4.2 times the reference.
            EXPECT_NEAR(cutoff / reference, std::exp2(octaves), 0.05 * std::exp2(octaves))
                << (fourPole ? "four-pole" : "two-pole") << " key " << octaves;
        }

        // Without key tracking the key does nothing.
        FilterSetup untracked = base;
        untracked.keyTrack = false;
        const double still = NoiseTransfer(rate, untracked).FrequencyBelow(40.0, drop);
        untracked.keyCV = 2.0f;
        // A key that still acted would show here as a ratio near 4, since it moves by two octaves.
        EXPECT_NEAR(NoiseTransfer(rate, untracked).FrequencyBelow(40.0, drop) / still, 1.0, 0.02);
    }

    // In four-pole mode 0.19 of "Freq" is one octave.
    FilterSetup low;
    low.freq = 0.4f;
    FilterSetup high = low;
    high.freq = 0.59f;
    const double ratio = NoiseTransfer(rate, high).FrequencyBelow(40.0, 3.0) /
                         NoiseTransfer(rate, low).FrequencyBelow(40.0, 3.0);
    EXPECT_NEAR(ratio, 2.0, 0.2);
}

TEST(FilterTest, MaximumResonanceStaysFiniteAtEveryLevel)
{
    for (float rate : {44100.0f, 96000.0f, 192000.0f})
    {
        for (bool fourPole : {true, false})
        {
            for (float level : {0.0f, 0.5f, 1.0f})
            {
                for (float peak : {0.0f, 1e-3f, 5.0f, 1e6f})
                {
                    for (float envelope : {0.0f, 5.0f})
                    {
                        FilterSetup setup;
                        setup.res = 1.0f;
                        setup.freq = 1.0f;
                        setup.fourPole = fourPole;
                        setup.level = level;
                        setup.keyTrack = true;
                        setup.keyCV = 4.0f;
                        // A new rig for each combination keeps a blown-up state from spilling into
                        // the next case.
                        FilterRig rig(rate, setup);
                        std::vector<float> in;
                        std::vector<float> out;
                        rig.RenderNoise(0.5, peak, in, out, envelope);
                        float worst = 0.0f;
                        // INFINITY sticks once set, because std::max keeps it against later finite
                        // samples. The isfinite check is needed: std::max(worst, NaN) returns
                        // worst, so a NaN would otherwise go unnoticed.
                        for (float v : out)
                            worst = std::isfinite(v) ? std::max(worst, std::abs(v)) : INFINITY;
                        // The same bound holds for a noise peak of 1e6 as for silence, so the
                        // output must not scale with the input.
                        EXPECT_LT(worst, 5.0f) << rate << (fourPole ? " four-pole" : " two-pole") << " level "
                                               << level << " peak " << peak << " env " << envelope;
                    }
                }
            }
        }
    }
}

// Both circuits block DC at their outputs: a voice starts from rest with no
// low thump, and a held tone carries no offset, at every accuracy and rate.
TEST(FilterTest, OutputCarriesNoDcAfterAResetOrUnderATone)
{
    const auto mean = [](const std::vector<float>& v, size_t from, size_t to)
    {
        // Summing in double keeps a small offset from drowning in rounding over many thousands of
        // samples. The range must not be empty, as its length is the divisor.
        double sum = 0.0;
        for (size_t k = from; k < to; ++k)
            sum += v[k];
        return sum / static_cast<double>(to - from);
    };
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
    {
        for (bool fourPole : {true, false})
        {
            for (float level : {0.0f, 0.5f, 1.0f})
            {
                SCOPED_TRACE(::testing::Message()
                             << rate << (fourPole ? " four-pole" : " two-pole") << " level " << level);
                FilterSetup setup;
                setup.fourPole = fourPole;
                setup.freq = 1.0f;
                setup.res = 0.3f;
                setup.level = level;
                FilterRig silent(rate, setup);
                std::vector<float> in;
                std::vector<float> out;
                // A peak of zero gives silence, and the mean covers the output from its first
                // sample, so a start-up thump counts in full.
                silent.RenderNoise(0.6, 0.0f, in, out);
                EXPECT_LT(std::abs(mean(out, 0, out.size())), 2e-4);

                // Ten whole periods a window: a sine's own mean is zero.
                FilterRig tone(rate, setup);
                // At rate / 480 a period is exactly 480 samples at each of the rates.
                const std::vector<float> held = tone.RenderTone(4.0, 0.5f, rate / 480.0);
                // Both window ends are multiples of 4800. At 44100 Hz the 176384 samples round
                // down to 172800 and the window is 43200 long, so it starts at 129600 and holds 90
                // whole periods. The first seconds, with the onset of the tone, stay out of it.
                const size_t last = held.size() / 4800 * 4800;
                const size_t first = last - static_cast<size_t>(rate) / 4800 * 4800;
                double power = 0.0;
                for (size_t k = first; k < last; ++k)
                    power += static_cast<double>(held[k]) * held[k];
                const double rms = std::sqrt(power / static_cast<double>(last - first));
                // The next bound is relative to the rms, so it says something only if the tone
                // gets through.
                ASSERT_GT(rms, 1e-3);
                EXPECT_LT(std::abs(mean(held, first, last)), 0.02 * rms);
            }
        }
    }
}

TEST(FilterTest, SwitchingModeRestartsTheCircuit)
{
    const float rate = 48000.0f;
    FilterSetup setup;
    setup.res = 0.8f;
    FilterRig switched(rate, setup);
    std::vector<float> in;
    std::vector<float> out;
    // Loud, resonant noise leaves the four-pole circuit with plenty of state, which would show in
    // the comparison if any survived the switch.
    switched.RenderNoise(0.2, 5.0f, in, out);
    switched.filter.SetParameter(Filter::FourPoleMode, 0.0f);

    setup.fourPole = false;
    FilterRig fresh(rate, setup);
    dsp::ProcessSubModule(fresh.filter,
                          fresh.buffers.Context(kFilterBlock)); // settles the changed flags alike
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-5.0f, 5.0f);
    // Must follow the settling block above, so that the fresh filter starts the comparison from
    // rest with its changed flags already handled.
    fresh.filter.Reset(false);
    for (int block = 0; block < 100; ++block)
    {
        for (uint32_t i = 0; i < kFilterBlock; ++i)
            switched.buffers.Input(Filter::AudioC)[i] = fresh.buffers.Input(Filter::AudioC)[i] =
                noise(random);
        dsp::ProcessSubModule(switched.filter, switched.buffers.Context(kFilterBlock));
        dsp::ProcessSubModule(fresh.filter, fresh.buffers.Context(kFilterBlock));
        // Exact equality is fair because both filters now get the same samples and settings;
        // ASSERT stops at the first difference, before it repeats down the block.
        for (uint32_t i = 0; i < kFilterBlock; ++i)
            ASSERT_EQ(switched.buffers.Output(0)[i], fresh.buffers.Output(0)[i]) << block << " " << i;
    }
}

TEST(FilterTest, SaturatorsAndLimiterAreContinuousAndBounded)
{
    const float eps = 1e-4f;
    // Joins of the piecewise forms.
    EXPECT_NEAR(SaturateFine(1.395f - eps), SaturateFine(1.395f + eps), 1e-3f);
    // On either side of the join both forms give a magnitude of about 0.884.
    EXPECT_NEAR(SaturateFine(-1.395f - eps), SaturateFine(-1.395f + eps), 1e-3f);
    // Above 2.1 the curve is the constant 1, so the polynomial has to arrive there by itself.
    EXPECT_NEAR(SaturateMedium(2.1f - eps), 1.0f, 1e-3f);
    EXPECT_NEAR(Limiter<0>(-3.3414595f + eps), 0.0f, 1e-3f);
    // 8 itself belongs to the logarithmic branch, so this compares the cubic just below it with
    // LimiterLog; both give about 5.9206.
    EXPECT_NEAR(Limiter<0>(8.0f - eps), Limiter<0>(8.0f), 1e-3f);
    EXPECT_NEAR(Limiter<0>(8.0f), 8.0f - std::log(8.0f), 1e-3f);
    // Far from the join this tests LimiterLog's exponent handling: 1000 - ln 1000 is about
    // 993.092.
    EXPECT_NEAR(Limiter<0>(1000.0f), 1000.0f - std::log(1000.0f), 1e-3f);
    EXPECT_EQ(Limiter<1>(-2.0f), 0.0f);
    EXPECT_EQ(Limiter<2>(3.0f), 3.0f);
    // Sweeps magnitudes in factors of three: from -1e6 towards zero until z passes -1e-3, at about
    // -0.00086, then a jump to about 0.9997 and on up to 1e6. The jump saves the endless small
    // steps near zero.
    for (float z = -1e6f; z <= 1e6f; z = z < 0 ? z / 3.0f + (z > -1e-3f ? 1.0f : 0.0f) : z * 3.0f + 1e-3f)
    {
        // Equality is allowed because the medium and cheap curves reach exactly 1, and the fine
        // one can round to it far out.
        for (float s : {SaturateFine(z), SaturateMedium(z), SaturateCheap(z)})
            EXPECT_LE(std::abs(s), 1.0f) << z;
        // The match can be exact because each negative branch mirrors the operations of the
        // positive one.
        EXPECT_EQ(SaturateFine(-z), -SaturateFine(z));
    }
}

} // namespace
} // namespace Brenvik::Processor
