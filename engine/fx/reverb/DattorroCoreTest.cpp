/*
 * Checks the reverb core through whole renders in a test rig, mostly by comparing two renders that
 * must agree or by measuring the level of the tail window by window. Where the arithmetic should
 * be identical the samples are compared exactly, and elsewhere a bound is used. A parameter set
 * before SetSampleRate is part of the starting state, while one set later has to glide or switch
 * during the render. The last test measures the sine and cosine approximation by itself.
 */
#include "engine/fx/reverb/DattorroCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/fx/common/EffectTestRig.h"
#include "engine/fx/reverb/FastTrig.h"

namespace Brenvik::dsp
{
namespace
{

using testing::EffectRig;
using testing::Rms;
using testing::UniformNoise;

constexpr uint32_t kDattorroBlock = 64;

// The noise seed of every test that does not pick its own.
constexpr uint32_t kNoiseSeed = 5;

// Index of the first sample whose magnitude exceeds a threshold.
size_t Onset(const std::vector<float>& signal, float threshold = 1e-6f)
{
    for (size_t i = 0; i < signal.size(); ++i)
        if (std::abs(signal[i]) > threshold)
            return i;
    // A signal that never passes the threshold yields its length, so callers have to tell that
    // apart from a real index.
    return signal.size();
}

TEST(DattorroCoreTest, ImpulseGivesADecayingStereoTail)
{
    testing::ScopedFlushDenormals flush;
    const float rate = 44100.0f;
    DattorroCore core;
    core.SetSampleRate(rate, kDattorroBlock);
    EffectRig rig(6, 2, kDattorroBlock);
    const auto out = rig.Render(core, testing::Impulse(static_cast<size_t>(2 * rate)));
    // A window is 11025 samples, so the two seconds hold eight of them, and each must be quieter
    // than the one before but not silent. The huge starting levels let the first window pass.
    const size_t window = static_cast<size_t>(0.25f * rate);
    double previous[2] = {1e9, 1e9};
    for (size_t start = 0; start + window <= out[0].size(); start += window)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            const double level = Rms(out[ch], start, start + window);
            EXPECT_GT(level, 0.0) << ch << " " << start;
            EXPECT_LT(level, previous[ch]) << ch << " " << start;
            previous[ch] = level;
        }
    }
    EXPECT_NE(out[0], out[1]) << "the two outputs tap different points of the tank";
}

// A tank that holds silence (every line and damping at +0, as after a reset)
// and meets silence takes the same silent block again without work, its
// oscillators and lines moving on; one fed -0 instead, never silence to it,
// gives the same values through a new size, a modulation, an impulse and a
// reset. (A tail that has died away leaves a cycle of the smallest floats:
// that is not silence.)
TEST(DattorroCoreTest, HeldSilenceIsTheSameBlockAgain)
{
    testing::ScopedFlushDenormals flush;
    const float rate = 48000.0f;
    DattorroCore resting;
    DattorroCore busy;
    EffectRig restingRig(6, 2, kDattorroBlock);
    EffectRig busyRig(6, 2, kDattorroBlock);
    for (DattorroCore* core : {&resting, &busy})
        core->SetSampleRate(rate, kDattorroBlock);
    const auto run = [&](uint32_t blocks, bool impulse)
    {
        for (uint32_t b = 0; b < blocks; ++b)
        {
            for (uint32_t i = 0; i < kDattorroBlock; ++i)
            {
                const float x = impulse && b == 0 && i == 0 ? 1.0f : 0.0f;
                restingRig.Input(0)[i] = x;
                // -0 equals 0 in value but differs in its bits, so the busy core fails the silence
                // test in Process and renders each block in full, as a reference for the resting
                // one.
                busyRig.Input(0)[i] = x == 0.0f ? -0.0f : x;
            }
            ProcessSubModule(resting, restingRig.context);
            ProcessSubModule(busy, busyRig.context);
            // A fatal assertion in a lambda only leaves the lambda, so after a mismatch the later
            // steps of the test still run.
            ASSERT_TRUE(SameOutputs(restingRig, busyRig, 2, kDattorroBlock));
        }
    };
    run(20, false);
    EXPECT_TRUE(resting.HoldsSilence()) << "a fresh tank";
    for (DattorroCore* core : {&resting, &busy})
        core->SetParameterValue(DattorroCore::kSize, 1.3f);
    run(1, false);
    EXPECT_FALSE(resting.HoldsSilence()) << "the size glides";
    // 1500 blocks of 64 are two seconds at 48000 Hz, four times the size smoother's time of 0.5 s.
    run(1500, false);
    EXPECT_TRUE(resting.HoldsSilence()) << "the size has settled";
    // Input 4 modulates the damping. The first block with the new value no longer matches
    // silentDamping and is rendered in full; it stays silent, so the shortcut holds again from the
    // next block.
    restingRig.SetModulation(4, 0.2f);
    busyRig.SetModulation(4, 0.2f);
    run(10, false);
    EXPECT_TRUE(resting.HoldsSilence()) << "a new damping";
    run(600, true);
    EXPECT_FALSE(resting.HoldsSilence()) << "a tail";
    for (DattorroCore* core : {&resting, &busy})
        core->Reset(false);
    run(10, false);
    EXPECT_TRUE(resting.HoldsSilence()) << "after a reset";
    run(300, true);
}

TEST(DattorroCoreTest, FreezeHoldsTheTailWhateverTheInput)
{
    testing::ScopedFlushDenormals flush;
    const float rate = 48000.0f;
    DattorroCore core;
    // A long decay leaves a loud tail to freeze after half a second of noise.
    core.SetParameterValue(DattorroCore::kDecay, 0.9f);
    core.SetSampleRate(rate, kDattorroBlock);
    EffectRig rig(6, 2, kDattorroBlock);
    rig.Render(core, UniformNoise(static_cast<size_t>(0.5f * rate), 0.5f, kNoiseSeed));

    // Freeze while loud noise keeps arriving: it must not get in.
    core.SetParameter(DattorroCore::kFreeze, 1.0f);
    // This render is not measured: it gives the decay gain, smoothed over 0.05 s, time to reach 1
    // before the reference level is taken.
    rig.Render(core, UniformNoise(static_cast<size_t>(0.5f * rate), 0.5f, 9));
    EXPECT_TRUE(core.Frozen());
    const auto out = rig.Render(core, UniformNoise(static_cast<size_t>(10 * rate), 0.9f, 11));
    const size_t window = static_cast<size_t>(0.25f * rate);
    const double reference = Rms(out[0], 0, window);
    // Rules out a tank that is merely silent, and keeps the ratio below from dividing by zero.
    ASSERT_GT(reference, 1e-3);
    // Ten seconds hold 40 windows; the 39 after the first must stay within 1 dB of it, so even a
    // slow loss or gain adds up and shows.
    for (size_t start = window; start + window <= out[0].size(); start += window)
    {
        const double level = Rms(out[0], start, start + window);
        ASSERT_NEAR(testing::Decibels(level / reference), 0.0, 1.0) << start;
    }

    // Unfreezing lets the tail decay again.
    core.SetParameter(DattorroCore::kFreeze, 0.0f);
    const auto released = rig.Render(core, std::vector<float>(static_cast<size_t>(3 * rate), 0.0f));
    EXPECT_LT(Rms(released[0], released[0].size() - window, released[0].size()), 0.5 * reference);
}

TEST(DattorroCoreTest, LowRatesRunTheReferenceNetwork)
{
    std::vector<float> renders[2];
    // 8000 Hz lies under the 10000 Hz limit and is replaced by the reference rate, while 29761 Hz
    // is used as it stands. Both cores then do the same arithmetic, so the samples must match
    // exactly.
    const float rates[2] = {8000.0f, 29761.0f};
    for (int k = 0; k < 2; ++k)
    {
        DattorroCore core;
        core.SetSampleRate(rates[k], kDattorroBlock);
        EXPECT_EQ(core.WorkingRate(), 29761.0f);
        EffectRig rig(6, 2, kDattorroBlock);
        renders[k] = rig.Render(core, UniformNoise(4096, 0.5f, kNoiseSeed))[1];
    }
    EXPECT_EQ(renders[0], renders[1]);
}

TEST(DattorroCoreTest, PredelayShiftsTheTail)
{
    const float rate = 48000.0f;
    size_t onsets[2] = {};
    const float predelays[2] = {0.0f, 0.1f};
    for (int k = 0; k < 2; ++k)
    {
        DattorroCore core;
        core.SetParameterValue(DattorroCore::kPredelay, predelays[k]);
        core.SetSampleRate(rate, kDattorroBlock);
        EffectRig rig(6, 2, kDattorroBlock);
        onsets[k] = Onset(rig.Render(core, testing::Impulse(16384))[0]);
    }
    // Onset returns 16384 when it finds nothing, so this makes sure that the undelayed render has
    // a tail at all.
    ASSERT_LT(onsets[0], 16384u);
    // 0.1 s at 48000 Hz is 4800 samples. A predelay of zero passes the input straight through, so
    // the difference is the whole delay, without an extra sample.
    EXPECT_EQ(onsets[1] - onsets[0], 4800u);
}

TEST(DattorroCoreTest, SettingsThatMustNotChangeTheSound)
{
    // E_Excursion 0 removes the modulation, so the oscillator rate is moot;
    // InterpType is read by nothing.
    struct Case
    {
        const char* what;
        uint32_t param;
        float value;
        bool normalized;
    };
    const Case cases[] = {
        {"oscillator rate without excursion", DattorroCore::kMKFosc, 0.3f, false},
        {"rate offset without excursion", DattorroCore::kMDFosc, 0.5f, false},
        {"interpolation type", DattorroCore::kInterpType, 1.0f, true},
    };
    const auto in = UniformNoise(8192, 0.5f, kNoiseSeed);
    auto render = [&](const Case* c)
    {
        DattorroCore core;
        core.SetParameterValue(DattorroCore::kExcursion, 0.0f);
        if (c != nullptr)
        {
            // The interpolation type is given as a normalized position, the two oscillator
            // settings as plain values.
            if (c->normalized)
                core.SetParameter(c->param, c->value);
            else
                core.SetParameterValue(c->param, c->value);
        }
        core.SetSampleRate(48000.0f, kDattorroBlock);
        EffectRig rig(6, 2, kDattorroBlock);
        return rig.Render(core, in)[0];
    };
    const auto reference = render(nullptr);
    // The null case rendered above is the same core with nothing but the excursion set to 0, so
    // each case differs from it in one parameter.
    for (const Case& c : cases)
        EXPECT_EQ(render(&c), reference) << c.what;
}

TEST(DattorroCoreTest, BlockSizeDoesNotChangeTheSound)
{
    // Without excursion nothing depends on where blocks start. Blocks of 64
    // read the output taps after each block, blocks as long as the lines
    // cannot; both only once every line was written through.
    const auto in = UniformNoise(3 * 16384, 0.5f, kNoiseSeed);
    auto render = [&](uint32_t block)
    {
        DattorroCore core;
        core.SetParameterValue(DattorroCore::kExcursion, 0.0f);
        core.SetSampleRate(48000.0f, block);
        EffectRig rig(6, 2, block);
        return rig.Render(core, in);
    };
    const auto shortBlocks = render(kDattorroBlock);
    const auto longBlocks = render(16384);
    ASSERT_EQ(shortBlocks.size(), 2u);
    // Equal outputs would prove little if both were silent, so the last third has to carry sound.
    EXPECT_GT(Rms(shortBlocks[0], 32768, shortBlocks[0].size()), 1e-3);
    EXPECT_EQ(shortBlocks[0], longBlocks[0]);
    EXPECT_EQ(shortBlocks[1], longBlocks[1]);
}

TEST(DattorroCoreTest, SizeGlidesToItsTargetAndTheOffsetInputAddsToIt)
{
    struct Case
    {
        const char* what;
        float size;
        float offset; // on input 5; NaN: not connected
        bool live;
        float expected;
    };
    // An offset of 5 adds 0.5. In the last case 1.8 + 0.9 = 2.7 is held at the largest size, 1.9.
    const Case cases[] = {
        {"plain size", 1.5f, 0.0f, false, 1.5f},
        {"offset adds a tenth", 1.0f, 5.0f, true, 1.5f},
        {"offset with a silent marker is ignored", 1.0f, 5.0f, false, 1.0f},
        {"sum is clamped", 1.8f, 9.0f, true, 1.9f},
    };
    for (const Case& c : cases)
    {
        DattorroCore core;
        core.SetParameterValue(DattorroCore::kSmoothTimeDelay, 0.05f);
        core.SetSampleRate(48000.0f, kDattorroBlock);
        // Set after the sample rate, so the smoother still stands at 1 and has to glide to the new
        // size.
        core.SetParameterValue(DattorroCore::kSize, c.size);
        EffectRig rig(6, 2, kDattorroBlock);
        rig.SetModulation(5, c.offset);
        rig.SetActive(5, c.live);
        const auto out = rig.Render(core, UniformNoise(kDattorroBlock, 0.5f, kNoiseSeed));
        // When the expected size is the starting one nothing moves, so there is no glide to catch
        // after the first block.
        if (c.expected != 1.0f)
        {
            EXPECT_NE(core.Size(), 1.0f) << c.what;
            EXPECT_NE(core.Size(), c.expected) << c.what << ": still gliding after one block";
        }
        // One second is twenty times the smoothing time of 0.05 s, enough for the size to arrive.
        const auto later = rig.Render(core, UniformNoise(48000, 0.5f, kNoiseSeed));
        EXPECT_FLOAT_EQ(core.Size(), c.expected) << c.what;
        for (float x : later[0])
            ASSERT_TRUE(std::isfinite(x)) << c.what;
    }
}

TEST(DattorroCoreTest, EmptyBlockLeavesTheOutputsAlone)
{
    DattorroCore core;
    core.SetSampleRate(48000.0f, kDattorroBlock);
    EffectRig rig(6, 2, kDattorroBlock);
    rig.context.frameCount = 0;
    // 3 is a marker that an untouched buffer keeps.
    std::fill(rig.outputPointers[0], rig.outputPointers[0] + kDattorroBlock, 3.0f);
    ProcessSubModule(core, rig.context);
    EXPECT_EQ(rig.outputPointers[0][0], 3.0f);
    // Frozen blocks take their offsets from entry n - 1 of the last oscillator block, which does
    // not exist for n = 0, so the empty block is tried in this state too.
    core.SetParameter(DattorroCore::kFreeze, 1.0f);
    ProcessSubModule(core, rig.context);
    EXPECT_EQ(rig.outputPointers[0][0], 3.0f);
}

TEST(DattorroCoreTest, ResetDiscardsTheTail)
{
    DattorroCore core;
    core.SetSampleRate(48000.0f, kDattorroBlock);
    EffectRig rig(6, 2, kDattorroBlock);
    // Long enough that every line was written through before the reset.
    rig.Render(core, UniformNoise(48000, 0.5f, kNoiseSeed));
    core.Reset(false);
    const auto out = rig.Render(core, std::vector<float>(4800, 0.0f));
    // After the reset not even a tiny remainder may come out, so the comparison is with exact
    // zeros.
    EXPECT_EQ(out[0], std::vector<float>(4800, 0.0f));
}

TEST(DattorroCoreTest, FastTrigIsAccurateToSinglePrecision)
{
    float worst = 0.0f;
    // The range covers a little over three turns to each side of zero, while the core wraps its
    // phases once a block. The reference is computed in double, so its own rounding hardly counts.
    for (float x = -20.0f; x < 20.0f; x += 0.001f)
    {
        // _mm_store_ps needs a 16-byte aligned target. All four lanes get the same x, and the
        // first one is checked.
        alignas(16) float values[4];
        _mm_store_ps(values, FastTrig::Sin(_mm_set1_ps(x)));
        worst = std::max(worst, std::abs(values[0] - static_cast<float>(std::sin(static_cast<double>(x)))));
        _mm_store_ps(values, FastTrig::Cos(_mm_set1_ps(x)));
        worst = std::max(worst, std::abs(values[0] - static_cast<float>(std::cos(static_cast<double>(x)))));
    }
    EXPECT_LT(worst, 4e-7f);
}

} // namespace
} // namespace Brenvik::dsp
