/*
 * Runs a ModulationManager block by block and checks what the voices read afterwards: the
 * voiceModulation rows, the volume and spread values and the matrix buffers. The fixture owns the
 * voice list and the manager; a test sets parameters, calls Run and then compares, because
 * switches, depths and LFO modes take effect while a block is processed. Many expected values are
 * built from the manager's own state after the same block, such as lfoOutput, the smoothers and
 * the dispersers, so the tests need not predict the LFO's phase.
 */
#include "engine/modulation/ModulationManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/testing/ParameterName.h"
#include "engine/testing/TestRates.h"

namespace Brenvik::Processor
{
namespace
{

using dsp::IGenerator;

using Brenvik::dsp::testing::kBlock;
using Brenvik::dsp::testing::kRate;
// Compared exactly with the slot ahead of a destination buffer, so it has to be the same float
// literal as kActiveMarker in the matrix policy.
constexpr float kMarker = 1.23456f;

// Index of a child parameter in the manager's index space.
constexpr uint32_t kLFOBase = ModulationMatrix::kParameterCount;
// The children's parameters lie end to end in the order of the container's template arguments: the
// matrix takes 0 to 1099, the instrument LFO 1100 to 1120, the vibrato 1121 to 1145 and the
// movement LFO 1146 to 1170.
constexpr uint32_t kVibratoBase = kLFOBase + LFO::kParameterCount;
constexpr uint32_t kSpreadBase = kVibratoBase + dsp::LFO::kParameterCount;

// Holds one manager with voices 0 and 3 listed. Neither is active in the matrix until a test calls
// PrepareVoice, so their per-voice destinations are not computed before that.
class ModulationManagerTest : public ::testing::Test
{
protected:
    // The matrix buffers are allocated here; before this call the buffer getters return a null
    // pointer, which the tests would dereference.
    ModulationManagerTest() { manager.SetSampleRate(kRate, kBlock); }

    // Processes whole blocks of constant length. A constant frameCount matters: the matrix
    // recomputes all destinations when the length changes, and so would overwrite values a test
    // has written by hand. A failed ASSERT_TRUE leaves this function but not the calling test.
    void Run(uint32_t blocks = 1)
    {
        for (uint32_t b = 0; b < blocks; ++b)
        {
            dsp::ProcessContext context;
            context.frameCount = kBlock;
            context.tempo = 120.0f;
            ASSERT_TRUE(dsp::ProcessSubModule(manager, context));
        }
    }

    std::string NameOf(uint32_t index) { return dsp::testing::ParameterName(manager, index); }

    // Reads the one value a per-voice destination holds per block. The voice must be below 16 and
    // d below 50, or the getter returns a null buffer.
    float VoiceDestination(uint32_t voice, uint32_t d)
    {
        return manager.Matrix().GetVoiceDestinationBuffer(voice, d).second[0];
    }

    // A loud, steady instrument LFO: the drooping square at its lowest rate.
    void SquareLFO()
    {
        // SetParameterValue takes the plain value, here an enumerator, whereas SetParameter takes
        // a normalized 0 to 1. The rate is left at the manager's default of 0.067.
        manager.SetParameterValue(kLFOBase + LFO::kWaveform, LFO::kDroopSquare);
        manager.SetParameterValue(kLFOBase + LFO::kStereo, 1.0f);
    }

    // Declared ahead of the manager, which keeps a reference to this vector: it must be
    // constructed first and destroyed last, and entries added later are seen in the next block.
    std::vector<uint32_t> voices{0, 3};
    ModulationManager manager{voices};
};

TEST_F(ModulationManagerTest, LaysOutElevenHundredNinetyParameters)
{
    // 2 * 11 * 50 = 1100 for the matrix, 21 for the instrument LFO, 25 for each of the other two
    // LFOs and 19 own parameters.
    EXPECT_EQ(ModulationManager::kParameterCount, 1190u);
    EXPECT_EQ(manager.GetParameterCount(), 1190u);
    struct Case
    {
        uint32_t index;
        const char* name;
    };
    // First and last index of the blocks, where a shifted base would show. Index 1099 is switch
    // 549, and 549 = 49 * 11 + 10, hence Dst50 and Src11. Index 1190 is one past the end and must
    // give an empty name.
    const Case cases[] = {
        {0, "Modulations_Dst1_Src1_Amount"},
        {1099, "Modulations_Dst50_Src11_Activated"},
        {1100, "LFO_Mode"},
        {1120, "LFO_SnHRatio"},
        {1121, "Vibrato_Mode"},
        {1145, "Vibrato_CurrentValueLFeedback"},
        {1146, "LFOSpread_Mode"},
        {1170, "LFOSpread_CurrentValueLFeedback"},
        {1171, "Frequency_Depth"},
        {1179, "Vibrato_Wave"},
        {1182, "LFO_KeyRetrig"},
        {1187, "Global_Spread_Amount_Internal"},
        {1188, "ModDispersion"},
        {1189, "ModDispersionSeed"},
        {1190, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameOf(c.index), c.name) << c.index;
}

TEST_F(ModulationManagerTest, ConfiguresItsLFOs)
{
    LFO& lfo = manager.MainLFO();
    EXPECT_FLOAT_EQ(lfo.GetParameterValue(IGenerator::kRateUnSynced), 0.067f);
    // Normalized 1 reads back as the top of the rate range, so this pins the range the manager
    // gives the LFO.
    lfo.SetParameter(IGenerator::kRateUnSynced, 1.0f);
    EXPECT_FLOAT_EQ(lfo.GetParameterValue(IGenerator::kRateUnSynced), 50.0f);
    EXPECT_EQ(lfo.syncRates.size(), 12u);
    EXPECT_EQ(lfo.allRates.size(), 36u);

    dsp::LFO& vibrato = manager.Vibrato();
    EXPECT_FLOAT_EQ(vibrato.GetParameterValue(IGenerator::kRateUnSynced), 0.063f);
    vibrato.SetParameter(IGenerator::kRateUnSynced, 1.0f);
    EXPECT_FLOAT_EQ(vibrato.GetParameterValue(IGenerator::kRateUnSynced), 13.5f);
    EXPECT_FLOAT_EQ(manager.SpreadLFO().GetParameterValue(dsp::LFO::kAmp), 0.5f);
    EXPECT_EQ(manager.SpreadLFO().GetParameterValue(dsp::LFO::kStereo), 1.0f);
    // Control rate and mode are read from the LFOs' working state, so a block has to run before
    // they are checked.
    Run();
    EXPECT_TRUE(vibrato.controlRate && lfo.controlRate && manager.SpreadLFO().controlRate);
    EXPECT_EQ(lfo.mode, IGenerator::kSongLocked) << "key retrigger off: free running";
    manager.SetParameter(ModulationManager::kKeyRetrig, 1.0f);
    Run();
    EXPECT_EQ(lfo.mode, IGenerator::kLoop);
}

TEST_F(ModulationManagerTest, VibratoSwitchesSetTheirRoutes)
{
    // 41 = 3 * 11 + 8, the amount from the vibrato source to destination 3; 52 further down is the
    // same source into destination 4.
    EXPECT_EQ(manager.GetParameter(41), 1.0f) << "amount 1 until the first block";
    Run();
    // Normalized 0.5 is amount 0: with the switch off the route stays on but contributes nothing,
    // and the marker of destination 3 is cleared.
    EXPECT_EQ(manager.GetParameter(41), 0.5f);
    EXPECT_FALSE(manager.Matrix().IsDestinationModulated(3));

    manager.SetParameter(ModulationManager::kVibratoOsc1, 1.0f);
    Run();
    // An amount of 0.25 normalizes to (0.25 + 1) / 2 = 0.625. The other oscillator's route keeps
    // 0.5, so the two switches act independently.
    EXPECT_EQ(manager.GetParameter(41), 0.625f);
    EXPECT_EQ(manager.GetParameter(52), 0.5f);
    // The marker is already set after the same block, so the route must be updated before the
    // matrix processes. Destination 3 is per voice, but UpdateMarkers marks its global buffer too,
    // which is the one read here.
    EXPECT_TRUE(manager.Matrix().IsDestinationModulated(3));

    manager.SetParameter(ModulationManager::kVibratoOsc1, 0.0f);
    Run();
    EXPECT_EQ(manager.GetParameter(41), 0.5f);
    EXPECT_FALSE(manager.Matrix().IsDestinationModulated(3));
}

TEST_F(ModulationManagerTest, VibratoWaveSelectsSawSineOrSquare)
{
    // The control's value is not the waveform number: 0, 1 and 2 map to 2, 0 and 4.
    for (const auto& [wave, waveform] : {std::pair{0.0f, 2}, std::pair{1.0f, 0}, std::pair{2.0f, 4}})
    {
        manager.SetParameterValue(ModulationManager::kVibratoWave, wave);
        Run();
        EXPECT_EQ(manager.Vibrato().waveform, waveform) << wave;
    }
}

TEST_F(ModulationManagerTest, VibratoDrivesSourceEightIntoTheOscillatorDestinations)
{
    ModulationMatrix& matrix = manager.Matrix();
    // Per-voice destinations are computed for active voices; without this, destination 4 of voice
    // 0 would stay 0.
    matrix.PrepareVoice(0);
    manager.SetParameterValue(ModulationManager::kVibratoWave, 2.0f); // square: +1 in the first half
    manager.SetParameter(ModulationManager::kVibratoOsc2, 1.0f);
    Run(3);
    EXPECT_EQ(matrix.GetSourceBuffer(8).second[0], 1.0f);
    // Source value 1 times the route amount 0.25; destination 3 stays 0 because its switch is off.
    EXPECT_FLOAT_EQ(VoiceDestination(0, 4), 0.25f);
    EXPECT_EQ(VoiceDestination(0, 3), 0.0f);
    // With no LFO depth set, the row carries the matrix destination alone.
    EXPECT_FLOAT_EQ(manager.voiceModulation[ModulationManager::kOsc2FreqA][0], 0.25f);
}

TEST_F(ModulationManagerTest, PerSampleLFOsStayInsideTheirBuffers)
{
    // The host may switch control rate off on every LFO; each still writes
    // only its own block-sized buffer.
    manager.SetParameter(kVibratoBase + IGenerator::kControlRate, 0.0f);
    manager.SetParameter(kSpreadBase + IGenerator::kControlRate, 0.0f);
    manager.SetParameter(kLFOBase + IGenerator::kControlRate, 0.0f);
    manager.SetParameterValue(ModulationManager::kVibratoWave, 2.0f);
    // Both heard, so both render.
    manager.SetParameter(ModulationManager::kVibratoOsc2, 1.0f);
    manager.SetParameter(ModulationManager::kMovementLeft, 1.0f);
    Run(4);
    EXPECT_FALSE(manager.Vibrato().controlRate);
    // A matrix source buffer holds a single value, so just the first sample of the vibrato's block
    // is handed on.
    EXPECT_EQ(manager.Matrix().GetSourceBuffer(8).second[0], 1.0f);
    EXPECT_EQ(manager.spreadLeft, manager.spreadOutput[0][0]);
}

TEST_F(ModulationManagerTest, StereoOffGivesEqualAAndBAndDepthsScaleTheLFO)
{
    SquareLFO();
    manager.SetParameterValue(kLFOBase + LFO::kStereo, 0.0f);
    // Relies on the enumerators from kOsc1FreqMod to kVolumeMod being consecutive: six switches.
    // Both depths are set to 1 as well, so every row should equal the LFO whichever depth scales
    // it.
    for (uint32_t index = ModulationManager::kOsc1FreqMod; index <= ModulationManager::kVolumeMod; ++index)
        manager.SetParameter(index, 1.0f);
    manager.SetParameter(ModulationManager::kFrequencyDepth, 1.0f);
    manager.SetParameter(ModulationManager::kModulationDepth, 1.0f);
    Run(200);
    const float lfo = manager.lfoOutput[0][0];
    ASSERT_GT(std::abs(lfo), 0.9f);
    // Steps by two because rows come in A and B pairs, as in rows 0 and 1 for the first
    // oscillator's frequency.
    for (uint32_t row = 0; row < ModulationManager::kRowCount; row += 2)
        for (const uint32_t voice : voices)
        {
            EXPECT_EQ(manager.voiceModulation[row][voice], manager.voiceModulation[row + 1][voice]) << row;
            EXPECT_NEAR(manager.voiceModulation[row][voice], lfo, 1e-4f)
                << "depth 1 after smoothing, row " << row;
        }
    // The volume is limited to -1 to 1, while the rows above are compared with the unclamped LFO
    // value.
    EXPECT_NEAR(manager.volumeModulation[0], std::clamp(lfo, -1.0f, 1.0f), 1e-4f);
    EXPECT_EQ(manager.volumeModulation[0], manager.volumeModulation[1]);

    manager.SetParameterValue(kLFOBase + LFO::kStereo, 1.0f);
    Run(10);
    EXPECT_NE(manager.voiceModulation[ModulationManager::kOsc1FreqA][0],
              manager.voiceModulation[ModulationManager::kOsc1FreqB][0])
        << "the second channel runs half a cycle apart";
}

TEST_F(ModulationManagerTest, DepthIsSmoothedAndModulatedByItsGlobalDestination)
{
    SquareLFO();
    manager.SetParameter(ModulationManager::kOsc1FreqMod, 1.0f);
    Run(10);
    EXPECT_EQ(manager.voiceModulation[ModulationManager::kOsc1FreqA][0], 0.0f) << "depth 0";

    manager.SetParameter(ModulationManager::kFrequencyDepth, 1.0f);
    Run(1);
    // Dividing by the LFO value of the same block leaves the smoothed depth, about 0.632 after one
    // block.
    const float first = manager.voiceModulation[ModulationManager::kOsc1FreqA][0] / manager.lfoOutput[0][0];
    // 5 ms are five time constants: one 1 ms block covers 1 - e^-1 of the way.
    EXPECT_NEAR(first, 1.0f - std::exp(-1.0f), 1e-4f);
    // After 21 blocks the remaining distance is e^-21, about 1e-9, well inside the tolerance.
    Run(20);
    EXPECT_NEAR(manager.frequencyDepthSmoother.current, 1.0, 1e-6);

    // Destination 27 (index 26) moves the modulation depth by its value.
    manager.Matrix().GetDestinationBuffer(ModulationManager::kModulationDepthDestination).second[0] = 1.0f;
    Run(20);
    EXPECT_NEAR(manager.modulationDepthSmoother.current, 1.0, 1e-6);
}

TEST_F(ModulationManagerTest, DispersionSpreadsEachVoicesDepths)
{
    SquareLFO();
    manager.SetParameter(ModulationManager::kOsc1FreqMod, 1.0f);
    manager.SetParameter(ModulationManager::kFilterFreqMod, 1.0f);
    manager.SetParameter(ModulationManager::kFrequencyDepth, 1.0f);
    Run(30);
    EXPECT_EQ(manager.voiceModulation[ModulationManager::kOsc1FreqA][0],
              manager.voiceModulation[ModulationManager::kOsc1FreqA][3])
        << "no dispersion: every factor is 1";

    manager.SetParameter(ModulationManager::kModDispersion, 1.0f);
    manager.SetParameterValue(ModulationManager::kModDispersionSeed, 7.0f);
    Run(1);
    const float lfo = manager.lfoOutput[0][0];
    const double depth = manager.frequencyDepthSmoother.current;
    for (const uint32_t voice : voices)
    {
        // Each voice's depth is scaled by 1 plus its random value; the oscillator row uses
        // disperser 0 and the filter row disperser 2, both with the frequency depth.
        const float osc1 = (1.0f + manager.dispersers[0].values[voice]) * lfo * static_cast<float>(depth);
        const float filter = (1.0f + manager.dispersers[2].values[voice]) * lfo * static_cast<float>(depth);
        EXPECT_FLOAT_EQ(manager.voiceModulation[ModulationManager::kOsc1FreqA][voice], osc1) << voice;
        EXPECT_FLOAT_EQ(manager.voiceModulation[ModulationManager::kFilterFreqA][voice], filter) << voice;
    }
    EXPECT_NE(manager.voiceModulation[ModulationManager::kOsc1FreqA][0],
              manager.voiceModulation[ModulationManager::kOsc1FreqA][3]);
    // Seed 7 plus the disperser's index 3.
    EXPECT_EQ(manager.dispersers[3].lastSeed, 10);
}

// A voice past the tables would write into the next row (voice 16 of one row
// is voice 0 of the next) or beyond: the listed voices must come out exactly
// as without the strays.
TEST_F(ModulationManagerTest, VoicesOutsideTheTablesAreSkipped)
{
    // Copied before the strays are added; the copy must outlive the reference manager, which
    // refers to it.
    std::vector<uint32_t> listedOnly = voices;
    ModulationManager reference{listedOnly};
    reference.SetSampleRate(kRate, kBlock);
    // 16 is the first index past the 16 voices, 1000 lies far beyond. The manager sees both
    // through its reference to the list.
    voices.push_back(16);
    voices.push_back(1000);
    for (ModulationManager* m : {&manager, &reference})
    {
        m->SetParameterValue(kLFOBase + LFO::kWaveform, LFO::kDroopSquare);
        m->SetParameterValue(kLFOBase + LFO::kStereo, 1.0f);
        m->SetParameter(ModulationManager::kOsc1FreqMod, 1.0f);
        m->SetParameter(ModulationManager::kFilterFreqMod, 1.0f);
        m->SetParameter(ModulationManager::kFrequencyDepth, 1.0f);
        m->SetParameter(ModulationManager::kModDispersion, 1.0f);
    }
    // Both managers run the same number of identical blocks, which keeps their LFOs and smoothers
    // in step for exact comparison.
    for (int block = 0; block < 30; ++block)
    {
        Run();
        dsp::ProcessContext context;
        context.frameCount = kBlock;
        context.tempo = 120.0f;
        ASSERT_TRUE(dsp::ProcessSubModule(reference, context));
    }
    // Without this, two managers that output nothing but zeros would pass.
    ASSERT_NE(reference.voiceModulation[ModulationManager::kOsc1FreqA][3], 0.0f) << "the rows carry values";
    for (size_t row = 0; row < manager.voiceModulation.size(); ++row)
    {
        for (uint32_t voice = 0; voice < ModulationManager::kVoiceCount; ++voice)
            EXPECT_EQ(manager.voiceModulation[row][voice], reference.voiceModulation[row][voice])
                << "row " << row << ", voice " << voice;
    }
    for (uint32_t voice = 0; voice < ModulationManager::kVoiceCount; ++voice)
        EXPECT_EQ(VoiceDestination(voice, ModulationManager::kFilterSpreadDestination),
                  reference.Matrix()
                      .GetVoiceDestinationBuffer(voice, ModulationManager::kFilterSpreadDestination)
                      .second[0])
            << voice;
}

TEST_F(ModulationManagerTest, StaticRouteToTheFilterSpreadKeepsContributing)
{
    ModulationMatrix& matrix = manager.Matrix();
    matrix.PrepareVoice(0);
    matrix.SetParameterValue(ModulationMatrix::Route(ModulationManager::kFilterSpreadDestination, 4), 1.0f);
    manager.SetParameter(ModulationManager::kGlobalSpreadAmount, 0.5f);
    matrix.GetVoiceSourceBuffer(0, 4).second[0] = 0.8f; // velocity, written once at note start
    // Source 4 is not among the default dynamic sources (0 to 3, 8 and 9), and Process resets the
    // mask, so this flag lasts for one block.
    matrix.dynamicSources |= 1u << 4;
    for (int block = 0; block < 5; ++block)
    {
        Run();
        // 0.8 * 1 * 0.5 = 0.4 in each block. Scaling the stored result again without a fresh sum
        // would give 0.2 in the second block.
        EXPECT_FLOAT_EQ(VoiceDestination(0, ModulationManager::kFilterSpreadDestination), 0.4f) << block;
    }
    EXPECT_EQ(matrix.GetVoiceDestinationBuffer(0, ModulationManager::kFilterSpreadDestination).second[-1],
              kMarker);

    // The movement LFO rides on top.
    manager.SetParameter(ModulationManager::kMovementFilter, 1.0f);
    manager.SetParameter(kSpreadBase + IGenerator::kRateUnSynced, 1.0f);
    Run(100);
    const float movement = manager.spreadOutput[0][0];
    ASSERT_NE(movement, 0.0f);
    // The movement is added before the global spread scales the sum: a movement of 0.2 would give
    // (0.8 + 0.2) * 0.5 = 0.5.
    EXPECT_FLOAT_EQ(VoiceDestination(0, ModulationManager::kFilterSpreadDestination),
                    (0.8f + movement) * 0.5f);
}

TEST_F(ModulationManagerTest, MovementAmountsScaleTheSpreadChannels)
{
    manager.SetParameter(kSpreadBase + IGenerator::kRateUnSynced, 1.0f);
    manager.SetParameter(ModulationManager::kMovementLeft, 1.0f);
    manager.SetParameter(ModulationManager::kMovementRight, 0.5f);
    Run(150);
    EXPECT_NE(manager.spreadOutput[0][0], 0.0f);
    EXPECT_EQ(manager.spreadLeft, manager.spreadOutput[0][0]);
    // Exact comparison holds because multiplying by 0.5 does not round ordinary floats.
    EXPECT_EQ(manager.spreadRight, 0.5f * manager.spreadOutput[1][0]);
    EXPECT_LE(std::abs(manager.spreadLeft), 0.5f) << "the movement LFO runs at half amplitude";
}

} // namespace
} // namespace Brenvik::Processor
