/*
 * Tests the wrappers that run two copies of a voice's oscillator or filter, detuned in opposite
 * directions around the unspread setting. The first tests check parameter layout, defaults and the
 * random generator shared across a whole bank. The next ones render audio and measure where copy A
 * and copy B land in frequency. The last ones use OscPair and FilterPair to render block by block
 * and compare outputs bit for bit, first while copy B is marked unheard and then after it is heard
 * again.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/testing/ModuleRig.h"
#include "engine/testing/ParameterName.h"
#include "engine/testing/SignalAnalysis.h"
#include "engine/voice/FilterBatch.h"
#include "engine/voice/FilterSpreaded.h"
#include "engine/voice/MorvOscSpreaded.h"
#include "engine/voice/Osc.h"
#include "engine/voice/OscBatch.h"
#include "engine/voice/VoiceMath.h"

namespace Brenvik::Processor
{
namespace
{

using dsp::testing::ModuleRig;
using dsp::testing::ParameterName;

constexpr uint32_t kSpreadBlock = 64;

TEST(SpreadWrappersTest, OscillatorWrapperStartsWithItsDefaults)
{
    MorvOscSpreaded voice;
    EXPECT_EQ(voice.inputCount, 21u);
    EXPECT_EQ(voice.outputCount, 5u);
    // The wrapper's own spread parameters sit at 28 to 31, while MorvOsc's indices, such as
    // KeyCV1, also address the wrapper directly.
    EXPECT_EQ(ParameterName(voice, 28), "SpreadAmount1");
    EXPECT_EQ(ParameterName(voice, 29), "SpreadAmount2");
    EXPECT_EQ(ParameterName(voice, 30), "SpreadGlobalAmount");
    EXPECT_EQ(ParameterName(voice, 31), "Spread_Activated");
    EXPECT_EQ(ParameterName(voice, MorvOsc::KeyCV1), "KeyCV1");

    // The defaults must have reached both inner copies, since these do the rendering; checking the
    // wrapper's own parameters alone would not show that.
    for (MorvOsc* copy : {&voice.copyA, &voice.copyB})
    {
        EXPECT_EQ(copy->GetParameter(MorvOsc::Fenv), 0.5f);
        EXPECT_EQ(copy->GetParameter(MorvOsc::Unison), 1.0f);
        EXPECT_EQ(copy->GetParameterValue(MorvOsc::UnisonNb), 1.0f);
        EXPECT_EQ(copy->GetParameterValue(MorvOsc::VoiceIndex), 0.0f);
        // The two key parameters are probed at opposite ends of their range: KeyCV1 starts at the
        // bottom, -2, and KeyCV2 is asked for its top, 9.
        EXPECT_EQ(copy->GetParameterValue(MorvOsc::KeyCV1), -2.0f);
        EXPECT_EQ(copy->params[MorvOsc::KeyCV2].ToValue(1.0f), 9.0f);
        EXPECT_EQ(copy->params[MorvOsc::UnisonNb].ToValue(1.0f), 8.0f);
        EXPECT_EQ(copy->params[MorvOsc::VoiceIndex].ToValue(1.0f), 7.0f);
        EXPECT_EQ(copy->paramChanged[MorvOsc::KeyCV1], 1);
        EXPECT_EQ(copy->paramChanged[MorvOsc::UnisonNb], 1);
    }
    EXPECT_EQ(voice.GetParameter(MorvOsc::Fenv), 0.5f);
    EXPECT_EQ(voice.params[MorvOsc::KeyCV1].ToValue(0.0f), -2.0f);
    // Spread amounts: +-0.03 of the normalized coarse pitch; global +-0.25.
    for (uint32_t amount : {28u, 29u})
    {
        EXPECT_NEAR(voice.params[amount].ToValue(1.0f), 0.03f, 1e-7f);
        EXPECT_NEAR(voice.params[amount].ToValue(0.0f), -0.03f, 1e-7f);
        // The centre of a bipolar knob has to mean no spread: -0.03 + 0.5 * 0.06 = 0.
        EXPECT_NEAR(voice.params[amount].ToValue(0.5f), 0.0f, 1e-7f);
    }
    EXPECT_NEAR(voice.params[30].ToValue(1.0f), 0.25f, 1e-7f);
}

TEST(SpreadWrappersTest, FilterWrapperStartsWithItsDefaults)
{
    FilterSpreaded voice;
    EXPECT_EQ(voice.inputCount, 13u);
    EXPECT_EQ(voice.outputCount, 2u);
    EXPECT_EQ(ParameterName(voice, 10), "SpreadAmount1");
    EXPECT_EQ(ParameterName(voice, 11), "SpreadGlobalAmount");
    EXPECT_EQ(ParameterName(voice, 12), "Spread_Activated");
    // The filter's single amount starts fully up, unlike a centred bipolar knob, so the global
    // amount by itself sets the spread.
    EXPECT_EQ(voice.GetParameter(10), 1.0f);
    EXPECT_EQ(voice.params[10].GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(voice.params[10].ToValue(0.0f), -1.0f);
    EXPECT_FLOAT_EQ(voice.params[11].ToValue(1.0f), 1.0f);
    for (Filter* copy : {&voice.copyA, &voice.copyB})
    {
        EXPECT_EQ(copy->params[Filter::KeyCV].ToValue(0.0f), -2.0f);
        EXPECT_EQ(copy->params[Filter::KeyCV].ToValue(1.0f), 9.0f);
        EXPECT_EQ(copy->paramChanged[Filter::KeyCV], 1);
    }
}

TEST(SpreadWrappersTest, VoiceOscillatorsShareOneGenerator)
{
    Osc::Dispersions seeds{dsp::MakeGaussianDispersion(22, 0.005f), dsp::MakeGaussianDispersion(23, 0.005f),
                           dsp::MakeGaussianDispersion(24, 0.02f), dsp::MakeGaussianDispersion(25, 0.02f)};
    Osc oscillators("Osc", std::move(seeds));
    // Sixteen voices with the wrapper's 21 inputs and 5 outputs each give 16 * 21 = 336 and 16 * 5
    // = 80.
    EXPECT_EQ(oscillators.inputCount, 336u);
    EXPECT_EQ(oscillators.outputCount, 80u);
    EXPECT_EQ(ParameterName(oscillators, 0), "Osc_KeyCV1");
    EXPECT_EQ(ParameterName(oscillators, 32), "Osc_DispersionSeed1");

    // Every reset of the 32 oscillators draws twice from the shared words.
    uint32_t expected[2] = {MorvOsc::kGeneratorSeedA, MorvOsc::kGeneratorSeedB};
    MorvOsc reference("");
    // The reference draws through these pointers, so the expected words themselves advance with
    // every draw.
    reference.SetGeneratorState(&expected[0], &expected[1]);
    // 16 voices * 2 copies * 2 draws make 64 draws. One reset too many or too few in the bank
    // would leave its words at another point of the sequence.
    for (int draw = 0; draw < 16 * 2 * 2; ++draw)
        reference.Draw();
    oscillators.SetSampleRate(48000.0f, kSpreadBlock);
    EXPECT_EQ(oscillators.generatorState[0], expected[0]);
    EXPECT_EQ(oscillators.generatorState[1], expected[1]);
}

// A voice oscillator at A4 with the saw of oscillator 1; returns the
// frequencies of copy A and copy B.
std::pair<double, double> RenderSpreadSaw(MorvOscSpreaded& voice, float rate)
{
    voice.SetParameterValue(MorvOsc::KeyCV1, 3.75f);
    // Coarse pitch, master tune and detune rest at their centres, so that the key value alone sets
    // the pitch the callers compare against.
    voice.SetParameter(MorvOsc::Freq1, 0.5f);
    voice.SetParameter(MorvOsc::MasterTune, 0.5f);
    voice.SetParameter(MorvOsc::Detune2, 0.5f);
    voice.SetParameter(MorvOsc::Saw1, 1.0f);
    voice.SetParameter(MorvOsc::Level1, 1.0f);
    voice.SetSampleRate(rate, kSpreadBlock);
    ModuleRig buffers(MorvOscSpreaded::kInputCount, MorvOscSpreaded::kOutputCount, kSpreadBlock);
    // Output 3 belongs to copy B. The marker value 123 survives there if copy B never writes,
    // which is how a silent copy is told from a sounding one.
    std::fill(buffers.Output(3), buffers.Output(3) + kSpreadBlock, 123.0f);
    std::vector<float> a;
    std::vector<float> b;
    // Two seconds at 48 kHz make 1500 blocks of 64 frames. The first 64 blocks, 4096 samples, are
    // left out so that the start of the sound does not disturb the zero-crossing count.
    for (int block = 0; block < static_cast<int>(2.0 * rate / kSpreadBlock); ++block)
    {
        dsp::ProcessSubModule(voice, buffers.Context(kSpreadBlock));
        if (block >= 64)
        {
            a.insert(a.end(), buffers.Output(0), buffers.Output(0) + kSpreadBlock);
            b.insert(b.end(), buffers.Output(3), buffers.Output(3) + kSpreadBlock);
        }
    }
    // An untouched marker yields exactly 0, which a caller can compare without a tolerance.
    const double fb = b.front() == 123.0f ? 0.0 : dsp::testing::ZeroCrossingFrequency(b, rate);
    return {dsp::testing::ZeroCrossingFrequency(a, rate), fb};
}

// Signed distance in hundredths of a semitone: twice the reference gives 1200, half of it -1200.
// Both frequencies must be above zero.
double Cents(double f, double reference)
{
    return 1200.0 * std::log2(f / reference);
}

TEST(SpreadWrappersTest, OscillatorCopiesSitSymmetricallyAroundTheUnspreadPitch)
{
    const float rate = 48000.0f;
    const double unspread = kPitchBaseHz * static_cast<double>(FastExp2(3.75f));
    const struct
    {
        float amount; // normalized SpreadAmount1
        float global; // normalized SpreadGlobalAmount
        // Shift of copy B in octaves; copy A is expected at the same distance with the opposite
        // sign.
        double octaves;
    } cases[] = {
        {1.0f, 1.0f, 4.0 * 0.03 * 0.25},  // widest: +-0.03 octaves
        {0.0f, 1.0f, -4.0 * 0.03 * 0.25}, // negative amount swaps the copies
        {0.5f, 1.0f, 0.0},                // centre of the bipolar knob
    };
    for (const auto& c : cases)
    {
        // A new voice for each case keeps phases and smoothed values of the previous case out of
        // the measurement.
        MorvOscSpreaded voice;
        voice.SetParameter(28, c.amount);
        voice.SetParameter(30, c.global);
        const auto [fa, fb] = RenderSpreadSaw(voice, rate);
        // In the widest case 4 * 0.03 * 0.25 = 0.03 octaves, or 36 cents: copy A is expected at
        // -36 and copy B at +36. The second case exchanges the two.
        EXPECT_NEAR(Cents(fa, unspread), -1200.0 * c.octaves, 0.3) << c.amount;
        EXPECT_NEAR(Cents(fb, unspread), 1200.0 * c.octaves, 0.3) << c.amount;
        // The sum has a tighter bound than the single pitches, so the copies must mirror each
        // other more closely than each must meet its target.
        EXPECT_NEAR(Cents(fa, unspread) + Cents(fb, unspread), 0.0, 0.1) << c.amount;
    }

    // With spreading off only copy A plays, at the unspread pitch.
    MorvOscSpreaded off;
    // Both amounts stay at full, so it is the switch at 31 that removes the spread. Its normalized
    // 0.5 still counts as off.
    off.SetParameter(28, 1.0f);
    off.SetParameter(30, 1.0f);
    off.SetParameter(31, 0.5f);
    const auto [fa, fb] = RenderSpreadSaw(off, rate);
    EXPECT_NEAR(Cents(fa, unspread), 0.0, 0.1);
    EXPECT_EQ(fb, 0.0);
}

TEST(SpreadWrappersTest, FilterCopiesSitSymmetricallyAroundTheUnspreadCutoff)
{
    const float rate = 48000.0f;
    // Runs noise through a fresh filter pair and returns one frequency per copy, read from its
    // measured transfer function. The callers use ratios of these frequencies, so the reading need
    // not be the cutoff itself, as long as every run takes it the same way.
    auto cutoffs = [rate](float globalValue, bool active)
    {
        FilterSpreaded voice;
        voice.SetParameter(Filter::Freq, 0.7f);
        voice.SetParameter(Filter::FourPoleMode, 1.0f);
        voice.SetParameterValue(11, globalValue);
        voice.SetParameter(12, active ? 1.0f : 0.0f);
        voice.SetSampleRate(rate, kSpreadBlock);
        ModuleRig buffers(FilterSpreaded::kInputCount, FilterSpreaded::kOutputCount, kSpreadBlock);
        // The fixed seed gives the spread and the unspread run identical noise, which leaves the
        // spread as the difference between them.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> noise(-5.0f, 5.0f);
        std::vector<float> in;
        std::vector<float> a;
        std::vector<float> b;
        // Six seconds, or 4500 blocks, give the transfer estimate many 8192-sample stretches to
        // average over.
        for (int block = 0; block < static_cast<int>(6.0 * rate / kSpreadBlock); ++block)
        {
            // Inputs 0 and 6 feed copy A and copy B. They carry the same samples, so the recording
            // of input 0 can serve as the reference for both outputs.
            for (uint32_t i = 0; i < kSpreadBlock; ++i)
                buffers.Input(0)[i] = buffers.Input(6)[i] = noise(random);
            dsp::ProcessSubModule(voice, buffers.Context(kSpreadBlock));
            in.insert(in.end(), buffers.Input(0), buffers.Input(0) + kSpreadBlock);
            a.insert(a.end(), buffers.Output(0), buffers.Output(0) + kSpreadBlock);
            b.insert(b.end(), buffers.Output(1), buffers.Output(1) + kSpreadBlock);
        }
        return std::make_pair(dsp::testing::Transfer(in, a, rate, 8192).FrequencyBelow(40.0, 12.0),
                              dsp::testing::Transfer(in, b, rate, 8192).FrequencyBelow(40.0, 12.0));
    };
    const double unspread = cutoffs(0.05f, false).first;
    // The ratios below divide by this value, so the test stops here if the measurement failed.
    ASSERT_GT(unspread, 100.0);
    const auto [fa, fb] = cutoffs(0.05f, true);
    // 0.05 of "Freq" each way; 0.19 of it is an octave.
    const double expected = 0.05 / 0.19;
    EXPECT_NEAR(std::log2(fa / unspread), -expected, 0.1 * expected);
    EXPECT_NEAR(std::log2(fb / unspread), expected, 0.1 * expected);
    EXPECT_NEAR(std::log2(fa / unspread) + std::log2(fb / unspread), 0.0, 0.05 * expected);
}

// Bit patterns, so that -0 and NaN compare as the renders wrote them.
std::vector<uint32_t> Bits(const float* samples, uint32_t count)
{
    std::vector<uint32_t> bits(count);
    for (uint32_t i = 0; i < count; ++i)
        bits[i] = std::bit_cast<uint32_t>(samples[i]);
    return bits;
}

// A voice oscillator pair as the processor runs it: both copies draw from
// one pair of generator words, copy B spread upwards.
struct OscPair
{
    explicit OscPair(bool noise, bool sync)
    {
        // The words must be attached before SetSampleRate and Reset below, because a reset draws
        // from the generator. Attached later, those draws would miss the shared words.
        for (MorvOsc* copy : {&voice.copyA, &voice.copyB})
            copy->SetGeneratorState(&words[0], &words[1]);
        voice.SetParameterValue(MorvOsc::KeyCV1, 3.75f);
        voice.SetParameterValue(MorvOsc::KeyCV2, 3.75f);
        voice.SetParameter(MorvOsc::Saw1, 1.0f);
        voice.SetParameter(MorvOsc::Square2, 1.0f);
        voice.SetParameter(MorvOsc::Level1, 0.8f);
        voice.SetParameter(MorvOsc::Level2, 0.6f);
        voice.SetParameter(MorvOsc::NoiseLevel, noise ? 0.7f : 0.0f);
        voice.SetParameter(MorvOsc::Sync, sync ? 1.0f : 0.0f);
        voice.SetParameter(MorvOscSpreaded::kFirstAmountParam, 1.0f);
        voice.SetParameter(MorvOscSpreaded::kGlobalAmountParam, 1.0f);
        voice.SetSampleRate(48000.0f, kSpreadBlock);
        voice.Reset(false);
    }

    // One block, its oscillator loops batched like the processor's when asked.
    void Render(bool batched)
    {
        // The batch lives for one call, so each Render points both copies at the current one, or
        // at none, before processing.
        OscBatch batch;
        for (MorvOsc* copy : {&voice.copyA, &voice.copyB})
            copy->DeferTo(batched ? &batch : nullptr);
        dsp::ProcessSubModule(voice, rig.Context(kSpreadBlock));
        // Deferred loops run here, after both copies have been processed; the outputs of a batched
        // block are complete only once this returns.
        batch.Render();
    }

    // Both copies hold pointers to these words, so a pair has to stay where it was constructed; a
    // copied or moved one would still draw from the old object's words.
    uint32_t words[2] = {MorvOsc::kGeneratorSeedA, MorvOsc::kGeneratorSeedB};
    MorvOscSpreaded voice;
    ModuleRig rig{MorvOscSpreaded::kInputCount, MorvOscSpreaded::kOutputCount, kSpreadBlock};
};

// A voice filter pair fed a different noise on each copy's input.
struct FilterPair
{
    explicit FilterPair(bool fourPole)
    {
        voice.SetParameter(Filter::Freq, 0.6f);
        voice.SetParameter(Filter::Res, 0.4f);
        voice.SetParameter(Filter::FourPoleMode, fourPole ? 1.0f : 0.0f);
        voice.SetParameterValue(FilterSpreaded::kGlobalAmountParam, 0.05f);
        voice.SetSampleRate(48000.0f, kSpreadBlock);
        voice.Reset(false);
    }

    // Copy B receives copy A's noise scaled by differenceB. The default of 1 feeds both the same
    // samples, while another factor drives their states apart.
    void Render(bool batched, float differenceB = 1.0f)
    {
        for (uint32_t i = 0; i < kSpreadBlock; ++i)
        {
            rig.Input(0)[i] = noise(random);
            rig.Input(6)[i] = differenceB * rig.Input(0)[i];
        }
        FilterBatch batch;
        for (Filter* copy : {&voice.copyA, &voice.copyB})
            copy->DeferTo(batched ? &batch : nullptr);
        dsp::ProcessSubModule(voice, rig.Context(kSpreadBlock));
        batch.Render();
    }

    FilterSpreaded voice;
    ModuleRig rig{FilterSpreaded::kInputCount, FilterSpreaded::kOutputCount, kSpreadBlock};
    // Each pair starts from the same seed, so two pairs rendered in step receive the same noise
    // and can be compared bit for bit.
    std::mt19937 random{5};
    std::uniform_real_distribution<float> noise{-3.0f, 3.0f};
};

TEST(SpreadWrappersTest, UnheardSecondCopyLeavesEveryHeardOutputUnchangedToTheBit)
{
    constexpr int kBlocks = 12;
    const struct
    {
        const char* name;
        bool noise;
        bool sync; // the oscillators run unbatched while synced
        bool batched;
    } oscCases[] = {
        {"batched, noise on", true, false, true},
        {"batched, noise off", false, false, true},
        {"synced, noise on", true, true, true},
        {"unbatched, noise on", true, false, false},
    };
    for (const auto& c : oscCases)
    {
        // Two identical pairs run in step and differ in one setting, whether copy B is heard. Any
        // differing bit is therefore caused by skipping copy B.
        OscPair full(c.noise, c.sync);
        OscPair skipped(c.noise, c.sync);
        skipped.voice.SetCopyBHeard(false);
        for (int block = 0; block < kBlocks; ++block)
        {
            full.Render(c.batched);
            skipped.Render(c.batched);
            // Copy A's two oscillators and the noise both copies write.
            for (uint32_t out : {0u, 1u, 2u})
                ASSERT_EQ(Bits(skipped.rig.Output(out), kSpreadBlock),
                          Bits(full.rig.Output(out), kSpreadBlock))
                    << c.name << ", output " << out << ", block " << block;
        }
        // Skipping copy B must still advance the shared generator as if it had run. Otherwise
        // whatever draws from these words next would get different noise.
        EXPECT_EQ(skipped.words[0], full.words[0]) << c.name;
        EXPECT_EQ(skipped.words[1], full.words[1]) << c.name;
    }

    for (const bool fourPole : {true, false})
    {
        for (const bool batched : {true, false})
        {
            FilterPair full(fourPole);
            FilterPair skipped(fourPole);
            skipped.voice.SetCopyBHeard(false);
            for (int block = 0; block < kBlocks; ++block)
            {
                full.Render(batched);
                skipped.Render(batched);
                // Output 1 is copy B's and is left out of the comparison, as it is the one nobody
                // hears.
                ASSERT_EQ(Bits(skipped.rig.Output(0), kSpreadBlock), Bits(full.rig.Output(0), kSpreadBlock))
                    << "four-pole " << fourPole << ", batched " << batched << ", block " << block;
            }
        }
    }
}

TEST(SpreadWrappersTest, HeardAgainSecondCopyContinuesFromTheFirstCopysState)
{
    // Unspread, the copies compute the same samples once in the same state.
    for (const bool batched : {true, false})
    {
        OscPair pair(false, false);
        // SetParameter takes a normalized value: 0.5 is the centre of -0.25 to 0.25, hence no
        // spread.
        pair.voice.SetParameter(MorvOscSpreaded::kGlobalAmountParam, 0.5f);
        // Copy B is deliberately put at other phases. Unless it takes over copy A's state when
        // heard again, the outputs below would stay apart.
        pair.voice.copyB.SetPhases(0.37f, 0.81f);
        pair.Render(batched);
        pair.voice.SetCopyBHeard(false);
        for (int block = 0; block < 5; ++block)
            pair.Render(batched);
        pair.voice.SetCopyBHeard(true);
        for (int block = 0; block < 3; ++block)
        {
            pair.Render(batched);
            // Outputs 3 and 4 are copy B's two oscillators, 0 and 1 are copy A's. They have to
            // match from the first block after the switch, with no time to converge.
            EXPECT_EQ(Bits(pair.rig.Output(3), kSpreadBlock), Bits(pair.rig.Output(0), kSpreadBlock))
                << "batched " << batched << ", block " << block;
            EXPECT_EQ(Bits(pair.rig.Output(4), kSpreadBlock), Bits(pair.rig.Output(1), kSpreadBlock))
                << "batched " << batched << ", block " << block;
        }
    }

    const struct
    {
        const char* name;
        bool fourPole;
        bool switchModeWhileUnheard; // the mode's reset reached copy A only
    } filterCases[] = {
        {"four-pole", true, false},
        {"two-pole", false, false},
        {"switched to four-pole while unheard", false, true},
    };
    for (const auto& c : filterCases)
    {
        FilterPair pair(c.fourPole);
        // SetParameterValue takes the value itself, so here 0 means no spread, where the
        // normalized call for the oscillator needed 0.5.
        pair.voice.SetParameterValue(FilterSpreaded::kGlobalAmountParam, 0.0f);
        // Copy B's state drifts away on its own input first.
        for (int block = 0; block < 4; ++block)
            pair.Render(true, 0.3f);
        pair.voice.SetCopyBHeard(false);
        for (int block = 0; block < 5; ++block)
        {
            // The switch comes at the third of five unheard blocks, so copy A has built up three
            // blocks of four-pole state that copy B must take over.
            if (c.switchModeWhileUnheard && block == 2)
                pair.voice.SetParameter(Filter::FourPoleMode, 1.0f);
            // From here on both inputs carry the same noise again, which the comparison needs:
            // with equal state but unequal input the outputs would differ anyway.
            pair.Render(true);
        }
        pair.voice.SetCopyBHeard(true);
        for (int block = 0; block < 3; ++block)
        {
            pair.Render(true);
            EXPECT_EQ(Bits(pair.rig.Output(1), kSpreadBlock), Bits(pair.rig.Output(0), kSpreadBlock))
                << c.name << ", block " << block;
        }
    }
}

} // namespace
} // namespace Brenvik::Processor
