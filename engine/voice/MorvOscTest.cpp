/*
 * Checks the oscillator by rendering blocks and measuring the result: pitch from zero crossings,
 * waveform and aliasing from power spectra. OscRig supplies a neutral patch, each test changes a
 * few parameters, and Tail cuts off the onset before a steady measurement. Expected pitches come
 * from the same fast exponential the oscillator is specified by, so its small error does not count
 * as a tuning fault. Fresh rigs start from the same generator seeds, which lets some tests compare
 * renders sample for sample.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "engine/testing/ModuleRig.h"
#include "engine/testing/SignalAnalysis.h"
#include "engine/voice/MorvOsc.h"
#include "engine/voice/VoiceMath.h"

namespace Brenvik::Processor
{
namespace
{

using dsp::testing::ModuleRig;

constexpr uint32_t kOscBlock = 64;

// One oscillator at a neutral patch: no coarse offset, no tuning, no detune,
// no pitch envelope, oscillator 1 saw at full level, oscillator 2 silent.
class OscRig
{
public:
    explicit OscRig(float rate) : sampleRate(rate)
    {
        osc.SetParameter(MorvOsc::KeyCV1, 3.75f);
        osc.SetParameter(MorvOsc::KeyCV2, 3.75f);
        osc.SetParameter(MorvOsc::Freq1, 0.5f);
        osc.SetParameter(MorvOsc::MasterTune, 0.5f);
        osc.SetParameter(MorvOsc::Detune2, 0.5f);
        osc.SetParameter(MorvOsc::Fenv, 0.5f);
        osc.SetParameter(MorvOsc::Saw1, 1.0f);
        osc.SetParameter(MorvOsc::Level1, 1.0f);
        osc.SetSampleRate(rate, kOscBlock);
    }

    // Renders whole blocks and returns one output.
    std::vector<float> Render(double seconds, uint32_t output)
    {
        // Rounds up to whole blocks, so the result can be longer than asked: 0.01 s at 48 kHz is
        // 7.5 blocks and gives 8, or 512 samples. Nothing is reset here, so a second call
        // continues where the first stopped.
        const size_t blocks = static_cast<size_t>(std::ceil(seconds * sampleRate / kOscBlock));
        std::vector<float> signal;
        signal.reserve(blocks * kOscBlock);
        for (size_t b = 0; b < blocks; ++b)
        {
            dsp::ProcessSubModule(osc, buffers.Context(kOscBlock));
            signal.insert(signal.end(), buffers.Output(output), buffers.Output(output) + kOscBlock);
        }
        return signal;
    }

    // The frequency the oscillator is specified to play for a pitch in octaves.
    double ExpectedFrequency(float pitch) const
    {
        // Works out the phase step per oversampled frame in float, then scales it back to hertz.
        // At 48 kHz the factor is 2, so the step is taken at 96 kHz. The result carries the
        // rounding and the error of FastExp2, which an exact power of two would not.
        const int32_t n = OversamplingFactor(sampleRate);
        const float increment = kPitchBaseHz / (static_cast<float>(n) * sampleRate) * FastExp2(pitch);
        return static_cast<double>(increment) * n * sampleRate;
    }

    float sampleRate;
    MorvOsc osc{"Osc"};
    ModuleRig buffers{MorvOsc::kInputCount, MorvOsc::kOutputCount, kOscBlock};
};

// Drops the first skip samples, where the smoothed level and the filters are still settling; 4096
// samples are about 85 ms at 48 kHz. The signal must hold at least skip samples.
std::vector<float> Tail(const std::vector<float>& signal, size_t skip)
{
    return std::vector<float>(signal.begin() + static_cast<long>(skip), signal.end());
}

TEST(MorvOscTest, OversamplingFactorReachesEightyEightKilohertz)
{
    // The expected factor is the smallest integer that brings the rate to 88.2 kHz, but no more
    // than 8: 32 kHz needs 3, since 2 gives only 64 kHz, while 8 kHz stops at 8 and runs at 64
    // kHz.
    const struct
    {
        float rate;
        int32_t factor;
    } cases[] = {{8000.0f, 8},  {11025.0f, 8}, {22050.0f, 4}, {32000.0f, 3}, {44100.0f, 2},
                 {48000.0f, 2}, {88200.0f, 1}, {96000.0f, 1}, {192000.0f, 1}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(OversamplingFactor(c.rate), c.factor) << c.rate;
        MorvOsc osc("");
        osc.SetSampleRate(c.rate, kOscBlock);
        EXPECT_EQ(osc.OversamplingFactor(), c.factor) << c.rate;
    }
}

TEST(MorvOscTest, FastExp2FollowsItsPolynomial)
{
    // Whole octaves are exact, and the extremes must stay usable as a phase step: very low pitches
    // and NaN give 0, and huge ones stay finite.
    EXPECT_EQ(FastExp2(0.0f), 1.0f);
    EXPECT_EQ(FastExp2(-127.0f), 0.0f);
    EXPECT_EQ(FastExp2(std::nanf("")), 0.0f);
    EXPECT_TRUE(std::isfinite(FastExp2(1e9f)));
    for (float z = -20.0f; z < 20.0f; z += 0.37f)
        EXPECT_NEAR(FastExp2(z) / std::exp2(z), 1.0, 7e-4) << z; // about a cent
    // The approximation puts A4 half a cent flat.
    EXPECT_NEAR(kPitchBaseHz * FastExp2(3.75f), 439.87, 0.01);
}

TEST(MorvOscTest, SawAtA4PlaysTheSpecifiedFrequency)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
    {
        OscRig rig(rate);
        const std::vector<float> saw = rig.Render(2.1, 0);
        const double measured = dsp::testing::ZeroCrossingFrequency(Tail(saw, 4096), rate);
        const double expected = rig.ExpectedFrequency(3.75f);
        // A difference in cents, 1200 to the octave, so the tolerance means the same at any pitch;
        // 0.1 cent is about 0.025 Hz here.
        EXPECT_NEAR(1200.0 * std::log2(measured / expected), 0.0, 0.1) << rate;
        // The absolute value guards against an error in the base frequency or the exponential,
        // which the check above would miss because both of its sides share them.
        EXPECT_NEAR(measured, 439.87, 0.03) << rate;
    }
}

TEST(MorvOscTest, SawHarmonicsFallAsOneOverK)
{
    OscRig rig(48000.0f);
    rig.osc.SetParameter(MorvOsc::KeyCV1, 3.0f); // about 261 Hz
    const std::vector<float> saw = Tail(rig.Render(3.0, 0), 4096);
    const size_t fftSize = 65536;
    const std::vector<double> power = dsp::testing::PowerSpectrum(saw, fftSize);
    const double f0 = rig.ExpectedFrequency(3.0f);
    const double binHz = 48000.0 / fftSize;
    // The fundamental rarely falls on a bin: 261.6 Hz over 0.732 Hz per bin is about 357.2. Power
    // is therefore summed over a band around it rather than read from one bin.
    const double first = dsp::testing::BandPower(power, f0 / binHz, 6);
    for (int k = 2; k <= 30; ++k)
    {
        // The root turns a power ratio into an amplitude ratio. An ideal saw has amplitude 1/k, so
        // ratio * k is 1 and reads 0 dB: harmonic 4 at a quarter of the fundamental gives 0.25 *
        // 4.
        const double ratio = std::sqrt(dsp::testing::BandPower(power, k * f0 / binHz, 6) / first);
        // Within half a decibel of the ideal saw up to about 8 kHz.
        EXPECT_NEAR(20.0 * std::log10(ratio * k), 0.0, 0.5) << "harmonic " << k;
    }
}

// A naive saw at the base rate, the reference for the aliasing checks.
std::vector<float> NaiveSaw(double frequency, double rate, size_t length)
{
    std::vector<float> signal(length);
    double phase = 0.0;
    for (float& s : signal)
    {
        phase += frequency / rate;
        phase -= std::floor(phase);
        // Runs from -5 to just under 5; phase 0.25 gives -2.5. The jump at the wrap is left
        // unsmoothed, which is what makes it alias. The scale drops out, because only power ratios
        // are compared.
        s = static_cast<float>(5.0 * (2.0 * phase - 1.0));
    }
    return signal;
}

TEST(MorvOscTest, FiveKilohertzSawAliasesFarLessThanANaiveSaw)
{
    const float rate = 48000.0f;
    // At 5 kHz the aliases are easy to tell from the harmonics: the fifth, at 25 kHz, lies above
    // the 24 kHz Nyquist limit and folds to 23 kHz, between the fourth harmonic and the limit.
    // Such power lands in the split's other part.
    const float pitch = std::log2(5000.0f / kPitchBaseHz);
    OscRig rig(rate);
    rig.osc.SetParameter(MorvOsc::KeyCV1, pitch);
    const std::vector<float> saw = Tail(rig.Render(3.0, 0), 4096);
    const double f0 = rig.ExpectedFrequency(pitch);
    const size_t fftSize = 32768;

    const dsp::testing::HarmonicSplit ours =
        dsp::testing::SplitHarmonics(dsp::testing::PowerSpectrum(saw, fftSize), f0, rate, fftSize, 8);
    const dsp::testing::HarmonicSplit naive = dsp::testing::SplitHarmonics(
        dsp::testing::PowerSpectrum(NaiveSaw(f0, rate, saw.size()), fftSize), f0, rate, fftSize, 8);
    const double oursDb = dsp::testing::PowerDecibels(ours.other / ours.harmonic);
    const double naiveDb = dsp::testing::PowerDecibels(naive.other / naive.harmonic);
    EXPECT_LT(oursDb, naiveDb - 30.0) << "ours " << oursDb << " dB, naive " << naiveDb << " dB";
}

TEST(MorvOscTest, HardSyncGivesTheSlaveTheMastersPeriod)
{
    const float rate = 48000.0f;
    const size_t fftSize = 32768;
    const double binHz = rate / fftSize;
    // Routing 0: oscillator 1 resets oscillator 2; routing 1: the other way.
    for (float routing : {0.0f, 1.0f})
    {
        for (bool sync : {false, true})
        {
            OscRig rig(rate);
            rig.osc.SetParameter(MorvOsc::Saw2, 1.0f);
            rig.osc.SetParameter(MorvOsc::Level2, 1.0f);
            rig.osc.SetParameter(MorvOsc::Freq2, 0.0f);
            // Master at about 220 Hz, slave 0.73 octaves above it.
            const float masterPitch = 2.75f;
            const float slavePitch = masterPitch + 0.73f;
            const bool oneIsMaster = routing < 0.5f;
            rig.osc.SetParameter(MorvOsc::KeyCV1, oneIsMaster ? masterPitch : slavePitch);
            rig.osc.SetParameter(MorvOsc::KeyCV2, (oneIsMaster ? slavePitch : masterPitch));
            rig.osc.SetParameter(MorvOsc::Detune2, 0.5f);
            rig.osc.SetParameter(MorvOsc::SyncRouting, routing);
            rig.osc.SetParameter(MorvOsc::Sync, sync ? 1.0f : 0.0f);

            const uint32_t masterOut = oneIsMaster ? 0 : 1;
            const uint32_t slaveOut = oneIsMaster ? 1 : 0;
            std::vector<float> master;
            std::vector<float> slave;
            // Both outputs have to come from the same run, so this loop collects them side by side
            // instead of calling Render, which keeps one output and would advance the oscillator
            // for the second.
            for (int block = 0; block < static_cast<int>(3.0 * rate / kOscBlock); ++block)
            {
                dsp::ProcessSubModule(rig.osc, rig.buffers.Context(kOscBlock));
                master.insert(master.end(), rig.buffers.Output(masterOut),
                              rig.buffers.Output(masterOut) + kOscBlock);
                slave.insert(slave.end(), rig.buffers.Output(slaveOut),
                             rig.buffers.Output(slaveOut) + kOscBlock);
            }
            const double masterHz = dsp::testing::ZeroCrossingFrequency(Tail(master, 4096), rate);
            // The split below is built on this frequency, so a silent or mistuned master ends the
            // test here instead of producing a meaningless ratio.
            ASSERT_GT(masterHz, 200.0);
            const std::vector<double> power = dsp::testing::PowerSpectrum(Tail(slave, 4096), fftSize);
            const dsp::testing::HarmonicSplit split =
                dsp::testing::SplitHarmonics(power, masterHz, rate, fftSize, 6);
            const double onMasterHarmonics = split.harmonic / (split.harmonic + split.other);
            if (sync)
            {
                // All of the slave's power sits on the master's harmonics,
                // including the fundamental: its period is the master's.
                EXPECT_GT(onMasterHarmonics, 0.999) << "routing " << routing;
                // The share on harmonics alone would also pass for a slave that repeats twice per
                // master period, since its partials are multiples of the master's too. Requiring
                // one percent of the power at the fundamental rules that out.
                EXPECT_GT(dsp::testing::BandPower(power, masterHz / binHz, 6) /
                              (split.harmonic + split.other),
                          0.01);
            }
            else
            {
                // Running free, the slave sits near 365 Hz and its partials mostly miss the
                // multiples of 220 Hz. Its third, near 1094 Hz, comes close to the master's fifth
                // at 1100 Hz, so part of the power may still count as shared.
                EXPECT_LT(onMasterHarmonics, 0.5) << "routing " << routing;
            }
        }
    }
}

// The synced slave is band-limited too, whatever its shape: a hard-synced
// wave aliases far less than the same sync computed naively at the base rate.
TEST(MorvOscTest, HardSyncStaysBandLimited)
{
    const float rate = 48000.0f;
    const size_t fftSize = 32768;
    const float masterPitch = std::log2(1234.0f / kPitchBaseHz);
    // The slave passes through 2.37 cycles per master period, so each reset cuts it off at phase
    // 0.37. A saw then drops from -1.3 to -5 and a triangle from 1.92 to -4, jumps the
    // free-running waves do not have there.
    const float ratio = 2.37f;
    enum Shape
    {
        Saw,
        Pulse,
        Triangle
    };
    const struct
    {
        Shape shape;
        float width; // pulse width knob
        // How many decibels lower than the naive version the ratio of stray to harmonic power must
        // be.
        double margin;
    } cases[] = {{Saw, 0.0f, 40.0}, {Pulse, 0.0f, 40.0}, {Pulse, 0.6f, 40.0}, {Triangle, 0.0f, 40.0}};
    for (const auto& c : cases)
    {
        OscRig rig(rate);
        rig.osc.SetParameter(MorvOsc::KeyCV1, masterPitch);
        rig.osc.SetParameter(MorvOsc::KeyCV2, masterPitch + std::log2(ratio));
        // With both switches at 0 the oscillator plays the triangle, so that case needs no switch
        // of its own.
        rig.osc.SetParameter(MorvOsc::Saw2, c.shape == Saw ? 1.0f : 0.0f);
        rig.osc.SetParameter(MorvOsc::Square2, c.shape == Pulse ? 1.0f : 0.0f);
        rig.osc.SetParameter(MorvOsc::PW, c.width);
        rig.osc.SetParameter(MorvOsc::Level2, 1.0f);
        rig.osc.SetParameter(MorvOsc::Sync, 1.0f);
        const std::vector<float> slave = Tail(rig.Render(3.0, 1), 4096);
        const double f0 = rig.ExpectedFrequency(masterPitch);
        const double slaveHz = rig.ExpectedFrequency(masterPitch + std::log2(ratio));
        // The knob moves the width up from one half: 0 gives 0.5 and 0.6 gives 0.74.
        const double width = 0.5 + 0.4 * c.width;

        std::vector<float> naive(slave.size());
        double master = 0.0;
        double phase = 0.0;
        for (float& s : naive)
        {
            master += f0 / rate;
            phase += slaveHz / rate;
            phase -= std::floor(phase);
            if (master >= 1.0)
            {
                master -= 1.0;
                // What is left of master after the wrap, divided by its step, is the fraction of a
                // sample since the reset; the slave has advanced by that fraction of its own step.
                // With steps of 0.0257 and 0.0609, a remainder of 0.01 is 0.39 of a sample and
                // sets the phase to 0.0237. The reference thus has exact reset times, and its
                // aliasing comes from the unsmoothed edges.
                phase = master / (f0 / rate) * (slaveHz / rate);
            }
            if (c.shape == Saw)
                s = static_cast<float>(5.0 * (2.0 * phase - 1.0));
            else if (c.shape == Pulse)
                s = phase >= width ? 4.0f : -4.0f;
            else
                s = static_cast<float>(8.0 * (2.0 * std::min(phase, 1.0 - phase) - 0.5));
        }
        // Split at the master's frequency, not the slave's: a synced wave repeats with the master,
        // so its true partials are multiples of f0 and whatever lies elsewhere is aliasing.
        const auto ours =
            dsp::testing::SplitHarmonics(dsp::testing::PowerSpectrum(slave, fftSize), f0, rate, fftSize, 8);
        const auto reference =
            dsp::testing::SplitHarmonics(dsp::testing::PowerSpectrum(naive, fftSize), f0, rate, fftSize, 8);
        const double oursDb = dsp::testing::PowerDecibels(ours.other / ours.harmonic);
        const double naiveDb = dsp::testing::PowerDecibels(reference.other / reference.harmonic);
        EXPECT_LT(oursDb, naiveDb - c.margin)
            << "shape " << c.shape << ": ours " << oursDb << " dB, naive " << naiveDb << " dB";
    }
}

TEST(MorvOscTest, WaveformSwitchesPickTheShape)
{
    const float rate = 48000.0f;
    const size_t fftSize = 32768;
    const double binHz = rate / fftSize;
    // Neither harmonic settles the shape alone: square and saw share the third at -9.54 dB,
    // triangle and square both lack the second. The levels are 20 log10 of the amplitude ratio, so
    // 1/9 gives -19.08 and 1/2 gives -6.02.
    const struct
    {
        float saw;
        float square;
        float width;
        double secondDb; // second harmonic against the fundamental
        double thirdDb;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, -200.0, -19.08}, // triangle: odd harmonics at 1/k^2
        {0.0f, 1.0f, 0.0f, -200.0, -9.54},  // square at width 0.5: odd harmonics at 1/k
        {1.0f, 0.0f, 0.0f, -6.02, -9.54},   // saw
    };
    for (const auto& c : cases)
    {
        OscRig rig(rate);
        rig.osc.SetParameter(MorvOsc::KeyCV1, 2.0f);
        rig.osc.SetParameter(MorvOsc::Saw1, c.saw);
        rig.osc.SetParameter(MorvOsc::Square1, c.square);
        rig.osc.SetParameter(MorvOsc::PW, c.width);
        const std::vector<float> signal = Tail(rig.Render(2.0, 0), 4096);
        const std::vector<double> power = dsp::testing::PowerSpectrum(signal, fftSize);
        const double f0 = rig.ExpectedFrequency(2.0f);
        const double first = dsp::testing::BandPower(power, f0 / binHz, 6);
        const double second =
            dsp::testing::PowerDecibels(dsp::testing::BandPower(power, 2 * f0 / binHz, 6) / first);
        const double third =
            dsp::testing::PowerDecibels(dsp::testing::BandPower(power, 3 * f0 / binHz, 6) / first);
        // An expected -200 dB stands for an absent harmonic. Leakage and rounding leave some power
        // in the band, so it only has to stay below -50 dB.
        if (c.secondDb < -100.0)
            EXPECT_LT(second, -50.0) << c.saw << c.square;
        else
            EXPECT_NEAR(second, c.secondDb, 0.3);
        EXPECT_NEAR(third, c.thirdDb, 0.3) << c.saw << c.square;
    }
}

// The block reads copies of the records: every way of writing a record
// between blocks must reach the next block.
TEST(MorvOscTest, AWriteBetweenBlocksReachesTheNextBlockByEveryPath)
{
    constexpr float kFreq = 0.7f;
    const struct
    {
        const char* name;
        void (*write)(MorvOsc& osc);
    } paths[] = {
        {"SetParameter", [](MorvOsc& osc) { osc.SetParameter(MorvOsc::Freq1, kFreq); }},
        {"SetParameterValue", [](MorvOsc& osc) { osc.SetParameterValue(MorvOsc::Freq1, kFreq); }},
        {"through ParameterRecord",
         [](MorvOsc& osc)
         {
             // This path raises no change flag itself; the write arrives only if handing out the
             // record already counts as a change.
             dsp::ModuleParam* record = osc.ParameterRecord(MorvOsc::Freq1);
             record->normalized = kFreq;
             record->valueState = dsp::NormalizedNewer;
         }},
        {"into the record, flagged",
         [](MorvOsc& osc)
         {
             // A direct write into params goes unnoticed, so the writer sets the flags too.
             // NormalizedNewer says that the plain value has to be derived from the normalized
             // one.
             osc.params[MorvOsc::Freq1].normalized = kFreq;
             osc.params[MorvOsc::Freq1].valueState = dsp::NormalizedNewer;
             osc.paramChanged[MorvOsc::Freq1] = 1;
             osc.anyParamChanged = true;
         }},
    };
    // The control: two renders with no write between them. Its second stretch covers the same
    // frames as the stretch after each write below, so a difference can only come from the write.
    OscRig unchanged(48000.0f);
    unchanged.Render(0.01, 0);
    const std::vector<float> before = unchanged.Render(0.01, 0);
    std::vector<float> reference;
    for (const auto& path : paths)
    {
        OscRig rig(48000.0f);
        rig.Render(0.01, 0);
        path.write(rig.osc);
        const std::vector<float> after = rig.Render(0.01, 0);
        EXPECT_NE(after, before) << path.name;
        // The first path supplies the reference and the others must match it exactly. That works
        // because each new oscillator seeds its own generator with the same two constants and so
        // gets the same start phases.
        if (reference.empty())
            reference = after;
        EXPECT_EQ(after, reference) << path.name;
    }
}

TEST(MorvOscTest, UnisonOffsetFollowsTheStackPlace)
{
    const float rate = 48000.0f;
    // The expected offsets fit (i + 0.5 - n / 2) / 42 octaves times the spread, for index i in a
    // stack of n. The lowest of eight gets -3.5 / 42, which is -0.5 / 6, and a single voice gets
    // 0. Neighbours are thus about 29 cents apart at full spread. The small excess in the
    // normalized values keeps them clear of a step's edge: 0.26 * 8 is 2.08, step 2, a count of
    // three.
    const struct
    {
        float unison;
        float count; // normalized: count n is (n - 1) / 8 + a little
        float index; // normalized: index i is i / 8 + a little
        float spread;
        double octaves;
    } cases[] = {
        {0.0f, 0.99f, 0.01f, 1.0f, 0.0},                // off: the place does nothing
        {1.0f, 0.01f, 0.01f, 1.0f, 0.0},                // one voice at index 0
        {1.0f, 0.99f, 0.01f, 1.0f, -0.5 / 6.0},         // lowest of eight
        {1.0f, 0.99f, 0.99f, 1.0f, 0.5 / 6.0},          // highest of eight
        {1.0f, 0.99f, 0.99f, 0.5f, 0.25 / 6.0},         // half spread
        {1.0f, 0.26f, 0.01f, 1.0f, (0.5 - 1.5) / 42.0}, // lowest of three
    };
    for (const auto& c : cases)
    {
        OscRig rig(rate);
        rig.osc.SetParameter(MorvOsc::Unison, c.unison);
        rig.osc.SetParameter(MorvOsc::UnisonNb, c.count);
        rig.osc.SetParameter(MorvOsc::VoiceIndex, c.index);
        rig.osc.SetParameter(MorvOsc::UnisonSpread, c.spread);
        const double measured = dsp::testing::ZeroCrossingFrequency(Tail(rig.Render(1.0, 0), 4096), rate);
        const double expected = rig.ExpectedFrequency(3.75f + static_cast<float>(c.octaves));
        EXPECT_NEAR(1200.0 * std::log2(measured / expected), 0.0, 0.2)
            << c.unison << " " << c.count << " " << c.index << " " << c.spread;
    }
}

TEST(MorvOscTest, PitchEnvelopeScalesWithFenv)
{
    const float rate = 48000.0f;
    const struct
    {
        float fenv;
        double octaves; // with an envelope input of 0.5
    } cases[] = {{0.5f, 0.0}, {1.0f, 0.5}, {0.0f, -0.5}, {0.75f, 0.25}};
    for (const auto& c : cases)
    {
        OscRig rig(rate);
        rig.osc.SetParameter(MorvOsc::Fenv, c.fenv);
        // Render writes no inputs, so this one fill has to serve all of its blocks.
        std::fill(rig.buffers.Input(MorvOsc::PitchEnvelope),
                  rig.buffers.Input(MorvOsc::PitchEnvelope) + kOscBlock, 0.5f);
        const double measured = dsp::testing::ZeroCrossingFrequency(Tail(rig.Render(1.0, 0), 4096), rate);
        // The envelope enters as a separate factor: Fenv 0.75 with an input of 0.5 gives 0.25
        // octaves. Adding the octaves before one FastExp2 call would give a slightly different
        // number, because the approximation of a sum is not exactly the product of the
        // approximations.
        const double expected = rig.ExpectedFrequency(3.75f) * FastExp2(0.5f * (2.0f * c.fenv - 1.0f));
        EXPECT_NEAR(1200.0 * std::log2(measured / expected), 0.0, 0.2) << c.fenv;
    }
}

TEST(MorvOscTest, ResetsDrawNewStartPhases)
{
    OscRig rig(48000.0f);
    rig.osc.Reset(false);
    const std::vector<float> first = rig.Render(0.01, 0);
    rig.osc.Reset(false);
    const std::vector<float> second = rig.Render(0.01, 0);
    // The first sample already depends on the start phase, so it is enough to show that the second
    // reset drew a new one.
    EXPECT_NE(first[0], second[0]);

    // Two oscillators that share one generator take turns drawing from it.
    uint32_t words[2] = {MorvOsc::kGeneratorSeedA, MorvOsc::kGeneratorSeedB};
    MorvOsc a("");
    MorvOsc b("");
    // The oscillators keep these pointers, so the words must outlive both; declared first, they
    // are destroyed last.
    a.SetGeneratorState(&words[0], &words[1]);
    b.SetGeneratorState(&words[0], &words[1]);
    const int32_t fromA = a.Draw();
    const int32_t fromB = b.Draw();
    // Draw returns the first word as it was before the step, so the first draw is the seed itself.
    // The second oscillator has to see the words already moved on, which it would not if it still
    // drew from its own.
    EXPECT_EQ(fromA, static_cast<int32_t>(MorvOsc::kGeneratorSeedA));
    EXPECT_NE(fromA, fromB);
}

// Includes rates below 30 kHz, where the noise's 15 kHz low-pass corner would
// lie above the Nyquist frequency.
TEST(MorvOscTest, OutputsStayFiniteUnderExtremeModulation)
{
    for (float rate : {11025.0f, 22050.0f, 44100.0f, 192000.0f})
    {
        OscRig rig(rate);
        rig.osc.SetParameter(MorvOsc::Square1, 1.0f);
        rig.osc.SetParameter(MorvOsc::Saw2, 1.0f);
        rig.osc.SetParameter(MorvOsc::Level2, 1.0f);
        rig.osc.SetParameter(MorvOsc::NoiseLevel, 1.0f);
        rig.osc.SetParameter(MorvOsc::Sync, 1.0f);
        rig.osc.SetParameter(MorvOsc::Xmod, 1.0f);
        rig.osc.SetParameter(MorvOsc::Fenv, 1.0f);
        // Input 40 on each port, together with sync and full cross-modulation, drives pitch, width
        // and level far outside their normal range at once.
        for (uint32_t i = 0; i < MorvOsc::kInputCount; ++i)
            std::fill(rig.buffers.Input(i), rig.buffers.Input(i) + kOscBlock, 40.0f);
        for (uint32_t out = 0; out < MorvOsc::kOutputCount; ++out)
        {
            // The rig is not rebuilt between outputs, so each one is checked over a later two
            // seconds of the same run.
            const std::vector<float> signal = rig.Render(2.0, out);
            // A sample that is not finite turns the peak into infinity, which then sticks and
            // fails the limit. A plain maximum would lose a NaN, since std::max(m, NaN) compares
            // false and returns m.
            const float peak = std::accumulate(
                signal.begin(), signal.end(), 0.0f,
                [](float m, float v) { return std::isfinite(v) ? std::max(m, std::abs(v)) : INFINITY; });
            EXPECT_LT(peak, 100.0f) << rate << " output " << out;
        }
    }
}

} // namespace
} // namespace Brenvik::Processor
