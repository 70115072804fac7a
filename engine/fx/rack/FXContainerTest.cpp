/*
 * Drives the effect rack with stub effects whose result is easy to predict: a fixed scale, and for
 * one type a tail from the previous block. Each test sets parameters by flat index, prepares the
 * rack, runs blocks through StubRackRig and compares the outputs with the scaled inputs. The stubs
 * also count their blocks and remember their input pointers, which shows whether a slot ran and
 * what it was handed.
 */
#include "engine/fx/rack/FXContainer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/fx/rack/RackTestSlots.h"
#include "engine/testing/ParameterName.h"
#include "engine/testing/TestRates.h"

namespace Brenvik::Processor
{
namespace
{

using dsp::testing::ParameterName;
using testing::StubSlot;
using Rack = FXContainerOf<StubSlot>;

using Brenvik::dsp::testing::kBlock;
using Brenvik::dsp::testing::kRate;
constexpr uint32_t kStubSlotSize = StubSlot::kParameterCount;
// A slot lists the parameters of its effect types first and its own after them: 1 + 18 + 13 + 16 +
// 18 + 32 + 7 + 23 + 16 + 18 = 162, the index of the module type in the first slot.
constexpr uint32_t kType = StubSlot::kChildParameterCount + StubSlot::kModuleType;
constexpr uint32_t kBypass = StubSlot::kChildParameterCount + StubSlot::kBypass;
constexpr uint32_t kCopy = StubSlot::kChildParameterCount + StubSlot::kCopyOnBypass;
// The rack's own parameters follow the three slots: 3 * 168 = 504 for the routing and 505 for the
// enable switch.
constexpr uint32_t kStubRouting = 3 * kStubSlotSize;
constexpr uint32_t kStubEnable = kStubRouting + 1;

// The rack's eight inputs (audio and six modulation signals, each with its
// activity marker) and two outputs.
class StubRackRig
{
public:
    // Each input has one float more than a block. The audio pointer starts at element 1, which
    // leaves the activity marker just before it, at 0 here.
    StubRackRig() : storage(8, std::vector<float>(1 + kBlock, 0.0f)), outLeft(kBlock), outRight(kBlock)
    {
        for (uint32_t k = 0; k < 8; ++k)
            inputs[k] = storage[k].data() + 1;
        for (uint32_t i = 0; i < kBlock; ++i)
        {
            inputs[0][i] = std::sin(0.3f * i) * 0.7f;
            inputs[1][i] = std::cos(0.11f * i) * 0.3f + 1e-39f;
        }
        outputs[0] = outLeft.data();
        outputs[1] = outRight.data();
    }

    // Every block gets the same input, so the last sample of the previous block is also that of
    // the current one. Only the last block's output remains for the checks.
    bool Run(Rack& rack, int blocks = 1)
    {
        dsp::ProcessContext context;
        context.inputs = inputs;
        context.inputCount = 8;
        context.outputs = outputs;
        context.outputCount = 2;
        context.frameCount = kBlock;
        bool ok = true;
        for (int b = 0; b < blocks; ++b)
        {
            // A value the rack would not produce from these inputs, so a channel it fails to write
            // is noticed.
            std::fill(outLeft.begin(), outLeft.end(), -9.0f);
            std::fill(outRight.begin(), outRight.end(), -9.0f);
            // The call stands before the && so that later blocks still run after one has failed.
            ok = dsp::ProcessSubModule(rack, context) && ok;
        }
        return ok;
    }

    // With the default tolerance of 0 the values must be equal, though 0.0 and -0.0 still match.
    void ExpectOutputScaled(float scale, float tolerance = 0.0f) const
    {
        for (uint32_t i = 0; i < kBlock; ++i)
        {
            EXPECT_NEAR(outLeft[i], inputs[0][i] * scale, tolerance) << i;
            EXPECT_NEAR(outRight[i], inputs[1][i] * scale, tolerance) << i;
        }
    }

    std::vector<std::vector<float>> storage;
    std::vector<float> outLeft, outRight;
    // These point into storage and the output vectors, so those must not be resized, and a copied
    // rig would still point at the original's buffers.
    float* inputs[8] = {};
    float* outputs[2] = {};
};

void SetSlot(Rack& rack, uint32_t slot, uint32_t slotIndex, float value)
{
    // Slots count from 0 here: the type of slot 1 is at 168 + 162 = 330, named FX2_ModuleType.
    rack.SetParameterValue(slot * kStubSlotSize + slotIndex, value);
}

TEST(FXContainerTest, NamesItsFiveHundredAndSixParameters)
{
    Rack rack;
    EXPECT_EQ(Rack::kParameterCount, 506u);
    EXPECT_EQ(rack.GetParameterCount(), 506u);
    EXPECT_EQ(rack.inputCount, 8u);
    EXPECT_EQ(rack.outputCount, 2u);
    const std::pair<uint32_t, const char*> names[] = {{0, "FX1_BypassUselessParam"},
                                                      {1, "FX1_Dattorro_P0"},
                                                      {162, "FX1_ModuleType"},
                                                      {167, "FX1_Dry_Wet"},
                                                      {168, "FX2_BypassUselessParam"},
                                                      {330, "FX2_ModuleType"},
                                                      {499, "FX3_Bypass"},
                                                      {503, "FX3_Dry_Wet"},
                                                      {504, "FX_Routing"},
                                                      {505, "FX_Enable"}};
    for (const auto& [index, name] : names)
        EXPECT_EQ(ParameterName(rack, index), name) << index;
    // One past the last index gives an empty name.
    EXPECT_EQ(ParameterName(rack, 506), "");
    // Serial and disabled after construction.
    EXPECT_EQ(rack.GetParameter(kStubRouting), 0.0f);
    EXPECT_EQ(rack.GetParameter(kStubEnable), 0.0f);
}

TEST(FXContainerTest, DisabledRackIsAnExactCopyAndRunsNoSlot)
{
    Rack rack;
    // Type 2 would triple the signal and type 1 would add a tail, so a slot that ran would be
    // heard as well as counted.
    SetSlot(rack, 0, kType, 2);
    SetSlot(rack, 1, kType, 1);
    rack.SetSampleRate(kRate, kBlock);
    StubRackRig rig;
    ASSERT_TRUE(rig.Run(rack, 3));
    for (uint32_t i = 0; i < kBlock; ++i)
    {
        ASSERT_EQ(std::bit_cast<uint32_t>(rig.outLeft[i]), std::bit_cast<uint32_t>(rig.inputs[0][i])) << i;
        ASSERT_EQ(std::bit_cast<uint32_t>(rig.outRight[i]), std::bit_cast<uint32_t>(rig.inputs[1][i])) << i;
    }
    EXPECT_EQ(rack.Child<0>().Child<2>().blocks, 0);
    EXPECT_EQ(rack.Child<1>().Child<1>().blocks, 0);
}

TEST(FXContainerTest, RoutesSlotsInSeriesOrAveragesThemInParallel)
{
    struct Case
    {
        float routing;
        float types[3];
        float scale;
        // Absolute. At scale 12 the output can reach 0.7 * 12 = 8.4, where neighbouring floats are
        // about 9.5e-7 apart, so 1e-6 allows about one rounding step.
        float tolerance;
    };
    const Case cases[] = {
        {0, {0, 0, 0}, 1.0f, 0.0f},    // three pass-throughs: bit for bit
        {0, {2, 0, 3}, 12.0f, 1e-6f},  // x3 then x4
        {1, {0, 0, 0}, 1.0f, 1.2e-7f}, // the average of three copies, within rounding
        {1, {2, 3, 4}, 4.0f, 1e-6f},   // (3 + 4 + 5) / 3
    };
    for (const Case& c : cases)
    {
        Rack rack;
        rack.SetParameterValue(kStubRouting, c.routing);
        rack.SetParameterValue(kStubEnable, 1);
        for (uint32_t s = 0; s < 3; ++s)
            SetSlot(rack, s, kType, c.types[s]);
        // Needed before the first block: scratchLength starts at 0, and any longer block would
        // pass dry.
        rack.SetSampleRate(kRate, kBlock);
        StubRackRig rig;
        ASSERT_TRUE(rig.Run(rack, 2));
        SCOPED_TRACE(c.routing);
        rig.ExpectOutputScaled(c.scale, c.tolerance);
    }
}

TEST(FXContainerTest, BypassedSlotsCopyOrSilenceAsTheyAreSet)
{
    {
        // Serial with one slot bypassed without copying: silence.
        Rack rack;
        rack.SetParameterValue(kStubEnable, 1);
        // The middle slot has to write zeros into its scratch pair, because the last slot reads
        // its input from there.
        SetSlot(rack, 1, kCopy, 0);
        SetSlot(rack, 1, kBypass, 1);
        rack.SetSampleRate(kRate, kBlock);
        StubRackRig rig;
        ASSERT_TRUE(rig.Run(rack));
        rig.ExpectOutputScaled(0.0f);
    }
    {
        // Parallel with all three bypassed and copying: the input.
        Rack rack;
        rack.SetParameterValue(kStubRouting, 1);
        rack.SetParameterValue(kStubEnable, 1);
        for (uint32_t s = 0; s < 3; ++s)
        {
            // Type 2 would triple the signal if the bypass were ignored.
            SetSlot(rack, s, kType, 2);
            SetSlot(rack, s, kCopy, 1);
            SetSlot(rack, s, kBypass, 1);
        }
        rack.SetSampleRate(kRate, kBlock);
        StubRackRig rig;
        ASSERT_TRUE(rig.Run(rack));
        rig.ExpectOutputScaled(1.0f, 1.2e-7f);
        EXPECT_EQ(rack.Child<2>().Child<2>().blocks, 0);
    }
}

TEST(FXContainerTest, DisablingTheRackDropsTheEffectTails)
{
    Rack rack;
    rack.SetParameterValue(kStubEnable, 1);
    SetSlot(rack, 0, kType, 1); // keeps the previous block's last sample
    rack.SetSampleRate(kRate, kBlock);
    StubRackRig rig;
    // The first block starts with an empty tail; the second adds the last sample of the first. As
    // sin(0) is 0, its first output sample is the tail alone.
    ASSERT_TRUE(rig.Run(rack, 2));
    const float tail = rig.inputs[0][kBlock - 1];
    EXPECT_FLOAT_EQ(rig.outLeft[0], rig.inputs[0][0] + tail);

    rack.SetParameterValue(kStubEnable, 0);
    // This block is needed: PrepareProcess resets the effects only when it finds the enable
    // parameter changed and the rack disabled. Switched off and on again without a block between,
    // the rack would keep its tails.
    ASSERT_TRUE(rig.Run(rack));
    rack.SetParameterValue(kStubEnable, 1);
    ASSERT_TRUE(rig.Run(rack));
    EXPECT_EQ(rig.outLeft[0], rig.inputs[0][0]); // starts from silence
}

TEST(FXContainerTest, RoutingChangesTakeEffectAtTheNextBlockWithoutResets)
{
    Rack rack;
    rack.SetParameterValue(kStubEnable, 1);
    SetSlot(rack, 0, kType, 1);
    SetSlot(rack, 1, kType, 2);
    rack.SetSampleRate(kRate, kBlock);
    StubRackRig rig;
    ASSERT_TRUE(rig.Run(rack));
    rack.SetParameterValue(kStubRouting, 1);
    // Slot 1 reads the rack input under both routings, so the tail it held from the serial block
    // is the same sample the check below expects.
    ASSERT_TRUE(rig.Run(rack));
    EXPECT_EQ(rack.routing, Rack::Parallel);
    // Slot 1 kept its tail; slots 2 and 3 scale by 3 and 1.
    const float tail = rig.inputs[0][kBlock - 1];
    EXPECT_NEAR(rig.outLeft[0],
                ((rig.inputs[0][0] + tail) + 3.0f * rig.inputs[0][0] + rig.inputs[0][0]) / 3.0f, 1e-6f);
}

TEST(FXContainerTest, HandsEachSlotItsSignalsAAndB)
{
    Rack rack;
    rack.SetParameterValue(kStubEnable, 1);
    SetSlot(rack, 0, kType, 1); // reverb shape: B on its input 5
    SetSlot(rack, 1, kType, 2); // delay shape: B on its input 3
    SetSlot(rack, 2, kType, 3); // chorus shape: B on its input 4
    rack.SetSampleRate(kRate, kBlock);
    StubRackRig rig;
    ASSERT_TRUE(rig.Run(rack));
    const auto& reverb = rack.Child<0>().Child<1>().seenInputs;
    const auto& delay = rack.Child<1>().Child<2>().seenInputs;
    const auto& chorus = rack.Child<2>().Child<3>().seenInputs;
    // Signal A of slot s is rack input 2 + s and signal B is 5 + s; the checks compare pointers,
    // not samples.
    EXPECT_EQ(reverb[2], rig.inputs[2]);
    EXPECT_EQ(reverb[5], rig.inputs[5]);
    EXPECT_EQ(reverb[3], nullptr);
    EXPECT_EQ(delay[2], rig.inputs[3]);
    // The slot's inputs from 3 on are split among the effect types: 3 to 10 for type 1, 11 to 17
    // for type 2, 18 and 19 for type 3. Signal B at entry 11 is therefore input 3 of type 2, and
    // at entry 19 input 4 of type 3.
    EXPECT_EQ(delay[3], rig.inputs[6]);
    EXPECT_EQ(chorus[2], rig.inputs[4]);
    EXPECT_EQ(chorus[4], rig.inputs[7]);
    EXPECT_EQ(chorus[3], nullptr);
    // Serial: slot 2 reads slot 1's scratch pair, not the rack input.
    EXPECT_EQ(delay[0], rack.pairs[0][0]);
}

TEST(FXContainerTest, ABlockBeyondThePreparedSizeStaysDry)
{
    Rack rack;
    rack.SetParameterValue(kStubEnable, 1);
    SetSlot(rack, 0, kType, 2);
    // The scratch is sized for 16 frames while the rig sends kBlock, which must be larger than the
    // resulting scratchLength. The exact scale of 1 then shows that the tripling slot was left
    // out.
    rack.SetSampleRate(kRate, 16);
    StubRackRig rig;
    ASSERT_TRUE(rig.Run(rack));
    rig.ExpectOutputScaled(1.0f);
}

} // namespace
} // namespace Brenvik::Processor
