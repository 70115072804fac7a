/*
 * Tests one effect slot by itself and three of them in the rack. Slot tests read indexes, names,
 * ranges and preset values from a fresh slot. Rack tests set parameters, call SetSampleRate, and
 * then let RackRig feed a sine and a cosine block by block, after which the last block can be
 * inspected in the rig's buffers. Slot s of the rack starts at index s * kSlotSize, so bare
 * indexes below 168 address the first slot. The last test repeats such a run while counting heap
 * allocations.
 */
#include "engine/fx/FXVariant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "basictools/testing/AllocationCounter.h"
#include "engine/testing/ParameterName.h"
#include "engine/testing/TestRates.h"

namespace Brenvik::Processor
{
namespace
{

using dsp::testing::ParameterName;

using Brenvik::dsp::testing::kBlock;
using Brenvik::dsp::testing::kRate;
constexpr uint32_t kSlotSize = FXVariant::kParameterCount;
// The rack's own parameters follow the 3 * 168 = 504 of its slots: routing at 504, enable at 505.
constexpr uint32_t kEnable = 3 * kSlotSize + 1;
constexpr uint32_t kRouting = 3 * kSlotSize;

// The rack's eight inputs, each with its activity marker, and two outputs.
class RackRig
{
public:
    // Each input buffer has one float in front of its samples, and the input pointers start behind
    // it: inputs[k][-1] is storage[k][0], the activity marker. The pointers refer to the rig's own
    // vectors, so those must not be resized, and a copied rig would still point into the first
    // one.
    RackRig() : storage(8, std::vector<float>(1 + kBlock, 0.0f)), left(kBlock), right(kBlock)
    {
        for (uint32_t k = 0; k < 8; ++k)
            inputs[k] = storage[k].data() + 1;
        outputs[0] = left.data();
        outputs[1] = right.data();
    }

    // Blocks are rendered into the same outputs, so a test sees the last one. This method fills
    // inputs 0 and 1 and leaves the others alone.
    void Run(dsp::Module& rack, int blocks, float** auxOutputs = nullptr, uint32_t auxOutputCount = 0)
    {
        dsp::ProcessContext context;
        context.inputs = inputs;
        context.inputCount = 8;
        context.outputs = outputs;
        context.outputCount = 2;
        context.auxOutputs = auxOutputs;
        context.auxOutputCount = auxOutputCount;
        context.frameCount = kBlock;
        context.tempo = 120.0f;
        for (int b = 0; b < blocks; ++b)
        {
            for (uint32_t i = 0; i < kBlock; ++i)
            {
                inputs[0][i] = 0.5f * std::sin(0.05f * static_cast<float>(frame + i));
                inputs[1][i] = 0.5f * std::cos(0.031f * static_cast<float>(frame + i));
            }
            // Carries the phase on, so the signal has no jump between blocks or between two Run
            // calls.
            frame += kBlock;
            dsp::ProcessSubModule(rack, context);
        }
    }

    std::vector<std::vector<float>> storage;
    std::vector<float> left;
    std::vector<float> right;
    float* inputs[8] = {};
    float* outputs[2] = {};
    uint32_t frame = 0;
};

TEST(FXVariantTest, SlotLayoutAndNames)
{
    auto slot = std::make_unique<FXVariant>("FX1");
    EXPECT_EQ(slot->GetParameterCount(), 168u);
    EXPECT_EQ(slot->inputCount, 42u);
    struct Name
    {
        uint32_t index;
        const char* name;
    };
    // Prefixes stack with nesting: slot, effect, inner module. Index 14 is the reverb's 1 plus 13;
    // 143 is the last of the crusher's 16; 162 is the first index behind the effects.
    const Name names[] = {
        {0, "FX1_BypassUselessParam"},
        {1, "FX1_Dattorro_Predelay"},
        {14, "FX1_Dattorro_LPBandWith"},
        {19, "FX1_Delay_DelayTimeMs"},
        {32, "FX1_Chorus_DryWet"},
        {48, "FX1_Flanger_Chorus_DryWet"},
        {64, "FX1_Flanger_MinDelay"},
        {68, "FX1_Phaser_LFO_RateUnSynced"},
        {91, "FX1_Phaser_Gain"},
        {98, "FX1_TS808_DryWet"},
        {108, "FX1_Compressor_InputGain"},
        {128, "FX1_BitCrusher_Wet"},
        {143, "FX1_BitCrusher_InGainCompensated"},
        {156, "FX1_MultiModeFilter_Wet"},
        {162, "FX1_ModuleType"},
        {163, "FX1_Bypass"},
        {167, "FX1_Dry_Wet"},
    };
    for (const Name& n : names)
        EXPECT_EQ(ParameterName(*slot, n.index), n.name) << n.index;
}

TEST(FXVariantTest, DryWetSetsEveryMixOfItsSlotOnly)
{
    auto rack = std::make_unique<FXContainer>();
    // The mix of each effect as slot index, in the order of the profile: the delay starts at 19
    // and its wet is its third parameter, so 21.
    const uint32_t mixes[] = {16, 98, 32, 91, 21, 48, 128, 106, 156};
    // The second slot serves as control; its values are read before the write to the first.
    std::vector<float> before;
    for (uint32_t index : mixes)
        before.push_back(rack->GetParameter(kSlotSize + index));

    EXPECT_EQ(ParameterName(*rack, 167), "FX1_Dry_Wet");
    rack->SetParameter(167, 0.3f);
    for (size_t k = 0; k < std::size(mixes); ++k)
    {
        EXPECT_FLOAT_EQ(rack->GetParameter(mixes[k]), 0.3f) << ParameterName(*rack, mixes[k]);
        EXPECT_EQ(rack->GetParameter(kSlotSize + mixes[k]), before[k])
            << ParameterName(*rack, kSlotSize + mixes[k]);
    }

    // A real-value write sends its normalized value; a mix stays settable on its own.
    rack->SetParameterValue(2 * kSlotSize + 167, 0.8f);
    EXPECT_FLOAT_EQ(rack->GetParameter(2 * kSlotSize + 91), 0.8f);
    // The link runs one way: a mix moved by itself does not pull the others along, so 16 keeps
    // 0.3.
    rack->SetParameter(21, 0.1f);
    EXPECT_FLOAT_EQ(rack->GetParameter(21), 0.1f);
    EXPECT_FLOAT_EQ(rack->GetParameter(16), 0.3f);
}

TEST(FXVariantTest, ReRangedParametersSitAtTheirMinimumAndMapTheirNewRange)
{
    auto slot = std::make_unique<FXVariant>("FX2");
    struct Row
    {
        uint32_t index;
        float atZero;
        float atOne;
    };
    // Values at normalized 0 (where construction leaves them) and at 1.
    const Row rows[] = {
        {1, 0.0f, 0.2f},        // reverb predelay, seconds
        {11, 0.1f, 1.9f},       // reverb size
        {16, 0.0f, 1.0f},       // reverb wet, bipolar exponential
        {19, 2.0f, 2000.0f},    // delay time, ms
        {24, 0.0f, 0.2f},       // delay stereo width
        {33, 0.6f, 20.0f},      // chorus delay
        {39, 1.0f, 3.0f},       // chorus voices, three steps
        {52, 0.0f, 0.99f},      // flanger's chorus feedback
        {64, 0.001f, 10.0f},    // flanger minimum delay
        {68, 0.05f, 10.0f},     // phaser LFO rate
        {92, 30.0f, 15000.0f},  // phaser frequency
        {96, 0.0f, 180.0f},     // phaser stereo, degrees
        {108, -18.0f, 18.0f},   // compressor input gain
        {109, -36.0f, 36.0f},   // compressor output gain
        {113, 1.0f, 100.0f},    // compressor ratio
        {129, 16.0f, 1.5f},     // bit depth, reverse
        {130, 1.0f, 80.0f},     // downsample divisor
        {158, 20.0f, 20000.0f}, // filter frequency
        {160, 12.0f, 36.0f},    // filter slope, three steps
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(slot->GetParameter(row.index), 0.0f) << ParameterName(*slot, row.index);
        slot->SetParameter(row.index, 0.0f);
        EXPECT_NEAR(slot->ParameterRecord(row.index)->GetValue(), row.atZero, 1e-4f)
            << ParameterName(*slot, row.index);
        slot->SetParameter(row.index, 1.0f);
        // The wider tolerance leaves room for the large ranges: near 20000 neighbouring floats are
        // about 0.002 apart.
        EXPECT_NEAR(slot->ParameterRecord(row.index)->GetValue(), row.atOne, 1e-2f)
            << ParameterName(*slot, row.index);
    }
    // The filter effect's own cutoff drives its inner filter, which follows the new range.
    auto& inner = slot->GetFilter().GetFilter();
    // paramLinks is indexed by own number, so the first own parameter, kWet at 12, is subtracted:
    // kFreq at 14 gives 2. front() needs at least one link to be there.
    const uint32_t innerFreq =
        slot->GetFilter()
            .paramLinks[dsp::MultiModeFilterPresetOlvaneFX::kFreq - dsp::MultiModeFilterPresetOlvaneFX::kWet]
            .front();
    EXPECT_EQ(inner.params[innerFreq].minValue, 20.0f);
    EXPECT_EQ(inner.params[innerFreq].maxValue, 20000.0f);
}

TEST(FXVariantTest, FixedSettingsOfANewSlot)
{
    auto slot = std::make_unique<FXVariant>("FX3");
    EXPECT_EQ(slot->GetParameter(FXVariant::kCopyOnBypassIndex), 1.0f);
    dsp::Chorus& chorus = slot->GetChorus();
    EXPECT_EQ(chorus.GetParameterValue(dsp::Chorus::kLPFOn), 1.0f);
    EXPECT_EQ(chorus.GetParameterValue(dsp::Chorus::kHPFOn), 0.0f);
    EXPECT_EQ(chorus.GetParameterValue(dsp::Chorus::kLPFfc), 10000.0f);
    dsp::Chorus& flangerChorus = slot->GetFlanger().GetChorus();
    EXPECT_EQ(flangerChorus.GetParameterValue(dsp::Chorus::kLPFOn), 1.0f);
    EXPECT_EQ(flangerChorus.GetParameterValue(dsp::Chorus::kHPFOn), 1.0f);
    EXPECT_EQ(slot->GetBitCrusher().GetParameterValue(dsp::BitCrusher::kInGainCompensated), 36.0f);
    EXPECT_EQ(slot->GetOverdrive().GetParameterValue(dsp::TubeScreamer808::kInGainCompensated), 16.0f);
    const std::vector<float> rates = {4.0f,   2.0f,         1.0f,    0.5f,         0.25f,   0.16666667f,
                                      0.125f, 0.083333336f, 0.0625f, 0.041666668f, 0.03125f};
    EXPECT_EQ(slot->GetPhaser().GetLFO().syncRates, rates);
}

TEST(FXVariantTest, BypassPassesTheInputAndClearsTheGainReductionMeter)
{
    auto rack = std::make_unique<FXContainer>();
    rack->SetParameter(kEnable, 1.0f);
    rack->SetParameterValue(FXVariant::kModuleTypeIndex, FXVariant::kReverb);
    // Index 16 is the reverb's wet. Fully wet, the output differs from the input, so the later
    // match proves the bypass.
    rack->SetParameter(16, 1.0f);
    rack->SetSampleRate(kRate, kBlock);
    RackRig rig;
    rig.Run(*rack, 4);
    ASSERT_NE(rig.left[10], rig.inputs[0][10]) << "the reverb runs while not bypassed";

    // Serial routing through bypassed slots that copy: the dry input comes out.
    for (uint32_t s = 0; s < 3; ++s)
        rack->SetParameter(s * kSlotSize + FXVariant::kBypassIndex, 1.0f);
    rack->SetParameterValue(110, 0.0f);
    // A reading planted in the meter; without it, a 0 afterwards would prove nothing.
    rack->Child<0>().GetCompressor().SetParameterValue(dsp::Compressor::kOutGainReduction, 0.6f);
    rig.Run(*rack, 1);
    for (uint32_t i = 0; i < kBlock; ++i)
    {
        // No tolerance: three bypassed slots in series have to hand on the samples unchanged.
        ASSERT_EQ(rig.left[i], rig.inputs[0][i]) << i;
        ASSERT_EQ(rig.right[i], rig.inputs[1][i]) << i;
    }
    EXPECT_EQ(rack->GetParameter(FXVariant::FirstIndex(FXVariant::kCompressor) +
                                 dsp::Compressor::kOutGainReduction),
              0.0f);
}

TEST(FXVariantTest, EveryTypeRunsInSerialAndParallelRacks)
{
    for (float routing : {0.0f, 1.0f})
    {
        for (uint32_t type = 0; type < FXVariant::kTypeCount; ++type)
        {
            auto rack = std::make_unique<FXContainer>();
            rack->SetParameter(kEnable, 1.0f);
            rack->SetParameter(kRouting, routing);
            for (uint32_t s = 0; s < 3; ++s)
            {
                rack->SetParameterValue(s * kSlotSize + FXVariant::kModuleTypeIndex,
                                        static_cast<float>(type));
                rack->SetParameter(s * kSlotSize + FXVariant::kDryWetIndex, 0.7f);
            }
            rack->SetSampleRate(kRate, kBlock);
            RackRig rig;
            // Written through storage because the marker lies one float in front of inputs[2].
            rig.storage[2][0] = 1.23456f; // signal A of FX1 is live
            rig.Run(*rack, 50);
            double energy = 0.0;
            for (uint32_t i = 0; i < kBlock; ++i)
            {
                ASSERT_TRUE(std::isfinite(rig.left[i]) && std::isfinite(rig.right[i]))
                    << type << " " << routing;
                energy += rig.left[i] * rig.left[i] + rig.right[i] * rig.right[i];
            }
            EXPECT_GT(energy, 0.0) << type << " " << routing;
            EXPECT_EQ(rack->Child<0>().currentType, type);
        }
    }
}

TEST(FXVariantTest, ACrusherSendsItsInputAndItsOutputOnItsSlotsFeedbackStreams)
{
    for (float routing : {0.0f, 1.0f})
    {
        auto rack = std::make_unique<FXContainer>();
        rack->SetParameter(kEnable, 1.0f);
        rack->SetParameter(kRouting, routing);
        // FX1 and FX3 pass the mix through; FX2 crushes it hard, all wet.
        rack->SetParameterValue(kSlotSize + FXVariant::kModuleTypeIndex, FXVariant::kBitCrusher);
        rack->SetParameter(kSlotSize + FXVariant::kDryWetIndex, 1.0f);
        // Normalized 1 is a divisor of 80, so a sample is held long and the output differs clearly
        // from the input.
        rack->SetParameter(
            kSlotSize + FXVariant::FirstIndex(FXVariant::kBitCrusher) + dsp::BitCrusher::kDownsample, 1.0f);
        rack->SetSampleRate(kRate, kBlock);
        RackRig rig;
        // The mix stays within -0.5 to 0.5, so a -7 left in place shows a stream that nobody
        // wrote. Streams come in pairs per slot, input then output: FX2 owns 2 and 3.
        std::vector<std::vector<float>> streams(6, std::vector<float>(kBlock, -7.0f));
        float* aux[6] = {};
        for (size_t k = 0; k < streams.size(); ++k)
            aux[k] = streams[k].data();
        rig.Run(*rack, 4, aux, 6);

        size_t crushed = 0;
        for (uint32_t i = 0; i < kBlock; ++i)
        {
            // In parallel FX2 hears the mix; in series FX1's copy of it.
            ASSERT_EQ(streams[2][i], 0.5f * (rig.inputs[0][i] + rig.inputs[1][i])) << routing << " " << i;
            // In series FX3 passes on what FX2 made, so the rack's output is the crushed signal.
            // In parallel the other slots add their share, and this match is not expected.
            if (routing == 0.0f)
                ASSERT_EQ(streams[3][i], 0.5f * (rig.left[i] + rig.right[i])) << i;
            for (const size_t other : {0u, 1u, 4u, 5u})
                ASSERT_EQ(streams[other][i], -7.0f) << "no crusher sends on stream " << other;
            crushed += streams[3][i] != streams[2][i] ? 1 : 0;
        }
        EXPECT_GT(crushed, kBlock / 2) << "the output stream carries the crushed signal, not the input";
    }
}

TEST(FXVariantTest, RackAllocatesNothingWhileRenderingAndSwitching)
{
    Brenvik::testing::StartCountingAllocations();
    auto probe = std::make_unique<std::vector<float>>(16);
    ASSERT_GT(Brenvik::testing::StopCountingAllocations(), 0) << "the counter sees allocations";

    auto rack = std::make_unique<FXContainer>();
    rack->SetParameter(kEnable, 1.0f);
    // Crossfade, lookahead and aliasing options are switched on before SetSampleRate and before
    // counting starts, so the counted part runs with them but leaves out their setup.
    for (uint32_t s = 0; s < 3; ++s)
        rack->SetParameter(s * kSlotSize + FXVariant::kCrossfadeOnBypassIndex, 1.0f);
    rack->SetParameter(FXVariant::FirstIndex(FXVariant::kCompressor) + dsp::Compressor::kLookaheadEnable,
                       1.0f);
    rack->SetParameter(FXVariant::FirstIndex(FXVariant::kBitCrusher) + dsp::BitCrusher::kConfAliasing, 1.0f);
    rack->SetSampleRate(kRate, kBlock);
    RackRig rig;
    rig.storage[2][0] = 1.23456f;

    // Rack and rig are built by now, so the count covers just the loop.
    Brenvik::testing::StartCountingAllocations();
    for (int block = 0; block < 400; ++block)
    {
        // Each slot walks through the types; mixes, sizes and bypasses move.
        for (uint32_t s = 0; s < 3; ++s)
        {
            const uint32_t base = s * kSlotSize;
            // A type stays for 20 blocks and the offset s keeps the three slots on different
            // types: at block 45 they hold 2, 3 and 4. After 200 blocks the ten types are through,
            // so 400 blocks give two rounds.
            rack->SetParameterValue(base + FXVariant::kModuleTypeIndex,
                                    static_cast<float>((block / 20 + s) % 10));
            rack->SetParameter(base + FXVariant::kDryWetIndex, (block % 10) / 10.0f);
            // Bypass is on for the first 5 of every 50 blocks, so slots enter and leave it while
            // rendering.
            rack->SetParameter(base + FXVariant::kBypassIndex, block % 50 < 5 ? 1.0f : 0.0f);
            // The core comes first in the reverb, so its kSize can be added to the reverb's first
            // index. The period of 7 does not divide 20, so sizes drift against the type changes.
            rack->SetParameter(base + FXVariant::FirstIndex(FXVariant::kReverb) + dsp::DattorroCore::kSize,
                               (block % 7) / 7.0f);
        }
        // Block 50 lies inside a type's 20-block stretch, so routing also flips while a type keeps
        // running.
        rack->SetParameter(kRouting, block % 100 < 50 ? 0.0f : 1.0f);
        rig.Run(*rack, 1);
    }
    EXPECT_EQ(Brenvik::testing::StopCountingAllocations(), 0);
}

} // namespace
} // namespace Brenvik::Processor
