#include "engine/framework/ModuleSpreader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "basictools/CException.h"
#include "engine/framework/ModuleCloner.h"
#include "engine/framework/UnitModule.h"
#include "engine/testing/ParameterName.h"

namespace Brenvik::dsp
{
namespace
{

// A filter-shaped module: parameter 0 is the cutoff, modulated through
// input 2. Process notes what it saw and writes its cutoff to output 0.
class Probe : public UnitModule
{
public:
    static constexpr uint32_t kParameterCount = 4;

    explicit Probe(std::string moduleName)
        : UnitModule(std::move(moduleName), 6, 1, std::vector<std::string>{"Freq", "Reso", "Drive", "KeyCV"})
    {
    }

    void OnSampleRateChanged(float, uint32_t) override {}
    void OnReset(bool) override {}
    bool PrepareProcess(const ProcessContext&) override { return true; }
    bool Process(const ProcessContext& context) override
    {
        seenFreq = GetParameter(0);
        seenCutoffInput = context.inputs[2][0];
        seenFirstInput = context.inputs[0];
        std::copy_n(context.inputs, seenInputs.size(), seenInputs.begin());
        context.outputs[0][0] = seenFreq;
        ++processed;
        return true;
    }

    float seenFreq = -1.0f;
    float seenCutoffInput = -1.0f;
    const float* seenFirstInput = nullptr;
    std::array<const float*, 6> seenInputs{};
    int processed = 0;
};

using Base = ModuleSpreader<Probe, 3, 1, 1>;

// Laid out as the filter spreader: copy A inputs 0-5 and output 0, copy B
// inputs 6, 7, 8, 3, 4, 5 and output 1; amount input 10, global input 9.
class SpreadProbe : public Base
{
public:
    explicit SpreadProbe(std::string moduleName = "")
        : Base(std::move(moduleName), 13, 2, {SpreadTarget{0, 2}}, MakeLayout(), "")
    {
    }

    static Layout MakeLayout()
    {
        Layout layout;
        layout.inputsA = {0, 1, 2, 3, 4, 5};
        layout.inputsB = {6, 7, 8, 3, 4, 5};
        layout.outputsA = {0};
        layout.outputsB = {1};
        layout.amountInputs = {10};
        layout.globalInput = 9;
        return layout;
    }
};

constexpr uint32_t kAmount = 4;
constexpr uint32_t kGlobal = 5;
constexpr uint32_t kActivation = 6;

// Thirteen input buffers with a marker float ahead of each, two outputs.
struct Buffers
{
    Buffers()
    {
        for (uint32_t i = 0; i < 13; ++i)
            inputPointers[i] = inputs[i].data() + 4;
        outputPointers[0] = outputs[0].data();
        outputPointers[1] = outputs[1].data();
        context.inputs = inputPointers.data();
        context.outputs = outputPointers.data();
        context.inputCount = 13;
        context.outputCount = 2;
        context.frameCount = 4;
    }

    std::array<std::array<float, 8>, 13> inputs{};
    std::array<std::array<float, 4>, 2> outputs{};
    std::array<float*, 13> inputPointers{};
    std::array<float*, 2> outputPointers{};
    ProcessContext context;
};

using Brenvik::dsp::testing::ParameterName;

TEST(ModuleSpreaderTest, TargetIsPulledApartByAmountTimesGlobal)
{
    SpreadProbe spreader;
    EXPECT_TRUE(spreader.spreadActive);
    spreader.SetParameter(kAmount, 0.1f);
    spreader.SetParameter(kGlobal, 0.5f);
    spreader.SetParameter(0, 0.5f);
    EXPECT_FLOAT_EQ(spreader.copyA.GetParameter(0), 0.45f);
    EXPECT_FLOAT_EQ(spreader.copyB.GetParameter(0), 0.55f);
    EXPECT_FLOAT_EQ(spreader.GetParameter(0), 0.5f);

    // Other parameters reach both copies unchanged.
    spreader.SetParameter(1, 0.3f);
    EXPECT_FLOAT_EQ(spreader.copyA.GetParameter(1), 0.3f);
    EXPECT_FLOAT_EQ(spreader.copyB.GetParameter(1), 0.3f);

    // An amount or global write re-spreads from the stored target.
    spreader.SetParameter(kAmount, 0.2f);
    EXPECT_FLOAT_EQ(spreader.copyA.GetParameter(0), 0.4f);
    EXPECT_FLOAT_EQ(spreader.copyB.GetParameter(0), 0.6f);
    spreader.SetParameter(kGlobal, 1.0f);
    EXPECT_FLOAT_EQ(spreader.copyA.GetParameter(0), 0.3f);
    EXPECT_FLOAT_EQ(spreader.copyB.GetParameter(0), 0.7f);

    // Copies are clamped to the normalized range.
    spreader.SetParameter(0, 0.05f);
    EXPECT_EQ(spreader.copyA.GetParameter(0), 0.0f);
    EXPECT_FLOAT_EQ(spreader.copyB.GetParameter(0), 0.25f);
}

TEST(ModuleSpreaderTest, AmountsCountByTheirRealValues)
{
    SpreadProbe spreader;
    // Amount and global over -1..1: normalized 0.55 is 0.1, 0.75 is 0.5.
    spreader.params[kAmount] = ModuleParam("SpreadAmount1", 1, false, -1.0f, 1.0f, 1.0f, 0.5f);
    spreader.params[kGlobal] = ModuleParam("SpreadGlobalAmount", 1, false, -1.0f, 1.0f, 1.0f, 0.5f);
    spreader.SetParameter(kAmount, 0.55f);
    spreader.SetParameter(kGlobal, 0.75f);
    spreader.SetParameter(0, 0.5f);
    EXPECT_NEAR(spreader.copyA.GetParameter(0), 0.45f, 1e-6f);
    EXPECT_NEAR(spreader.copyB.GetParameter(0), 0.55f, 1e-6f);

    // A real-value write to the target keeps the spread on each copy.
    spreader.params[0] = ModuleParam("Freq", 1, false, 0.0f, 100.0f, 1.0f, 0.5f);
    spreader.copyA.params[0] = spreader.params[0];
    spreader.copyB.params[0] = spreader.params[0];
    spreader.SetParameterValue(0, 50.0f);
    EXPECT_NEAR(spreader.copyA.GetParameterValue(0), 45.0f, 1e-4f);
    EXPECT_NEAR(spreader.copyB.GetParameterValue(0), 55.0f, 1e-4f);
    EXPECT_FLOAT_EQ(spreader.params[0].GetValue(), 50.0f);
    spreader.SetParameterValue(3, 7.0f);
    EXPECT_EQ(spreader.copyA.GetParameterValue(3), 7.0f);
    EXPECT_EQ(spreader.copyB.GetParameterValue(3), 7.0f);
}

TEST(ModuleSpreaderTest, ActivationAboveOneHalfSwitchesSpreadingOn)
{
    SpreadProbe spreader;
    spreader.SetParameter(kAmount, 0.1f);
    spreader.SetParameter(kGlobal, 0.5f);
    spreader.SetParameter(0, 0.5f);

    // Off: copy A gets the un-spread value, copy B keeps its own.
    EXPECT_TRUE(spreader.SetParameter(kActivation, 0.5f));
    EXPECT_FALSE(spreader.spreadActive);
    EXPECT_FLOAT_EQ(spreader.GetParameter(kActivation), 0.5f);
    EXPECT_FLOAT_EQ(spreader.copyA.GetParameter(0), 0.5f);
    EXPECT_FLOAT_EQ(spreader.copyB.GetParameter(0), 0.55f);

    // While off a target write reaches both copies unchanged...
    spreader.SetParameter(0, 0.6f);
    EXPECT_FLOAT_EQ(spreader.copyA.GetParameter(0), 0.6f);
    EXPECT_FLOAT_EQ(spreader.copyB.GetParameter(0), 0.6f);

    // ...and switching on spreads them; the record reads back what was written.
    EXPECT_TRUE(spreader.SetParameter(kActivation, 1.0f));
    EXPECT_TRUE(spreader.spreadActive);
    EXPECT_EQ(spreader.GetParameter(kActivation), 1.0f);
    EXPECT_FLOAT_EQ(spreader.copyA.GetParameter(0), 0.55f);
    EXPECT_FLOAT_EQ(spreader.copyB.GetParameter(0), 0.65f);

    EXPECT_FALSE(spreader.SetParameter(7, 0.5f));
}

TEST(ModuleSpreaderTest, ModulationAppliesForOneBlock)
{
    SpreadProbe spreader;
    Buffers buffers;
    spreader.SetParameter(kAmount, 0.1f);
    spreader.SetParameter(kGlobal, 0.5f);
    spreader.SetParameter(0, 0.5f);

    // Amount +0.1 and global +0.3 for this block: offset 0.2 x 0.8.
    buffers.inputs[10][4] = 0.1f;
    buffers.inputs[9][4] = 0.3f;
    EXPECT_TRUE(spreader.Process(buffers.context));
    EXPECT_NEAR(spreader.copyA.seenFreq, 0.34f, 1e-6f);
    EXPECT_NEAR(spreader.copyB.seenFreq, 0.66f, 1e-6f);
    EXPECT_EQ(buffers.outputs[0][0], spreader.copyA.seenFreq);
    EXPECT_EQ(buffers.outputs[1][0], spreader.copyB.seenFreq);
    EXPECT_EQ(spreader.copyA.seenFirstInput, buffers.inputPointers[0]);
    EXPECT_EQ(spreader.copyB.seenFirstInput, buffers.inputPointers[6]);

    // Afterwards the records hold what was written from outside.
    EXPECT_FLOAT_EQ(spreader.GetParameter(kAmount), 0.1f);
    EXPECT_FLOAT_EQ(spreader.GetParameter(kGlobal), 0.5f);
    EXPECT_FLOAT_EQ(spreader.copyA.GetParameter(0), 0.45f);
    EXPECT_FLOAT_EQ(spreader.copyB.GetParameter(0), 0.55f);
    EXPECT_EQ(spreader.savedAmounts[0], -2.0f);

    // A first sample of exactly 0 leaves the amount alone.
    buffers.inputs[10][4] = 0.0f;
    buffers.inputs[9][4] = 0.0f;
    spreader.Process(buffers.context);
    EXPECT_FLOAT_EQ(spreader.copyB.seenFreq, 0.55f);
    EXPECT_EQ(spreader.savedAmounts[0], -2.0f);
}

TEST(ModuleSpreaderTest, RangeOverflowReachesTheCopyAsModulation)
{
    SpreadProbe spreader;
    Buffers buffers;
    spreader.SetParameter(kAmount, 0.1f);
    spreader.SetParameter(0, 0.98f);
    spreader.SetParameter(kGlobal, 0.5f);
    EXPECT_EQ(spreader.copyB.GetParameter(0), 1.0f);
    EXPECT_NEAR(spreader.excessB[0], 0.03f, 1e-6f);
    EXPECT_EQ(spreader.excessA[0], 0.0f);

    buffers.inputs[8][4] = 0.25f; // copy B's cutoff input
    buffers.inputs[2][4] = 0.5f;  // copy A's
    spreader.Process(buffers.context);
    EXPECT_NEAR(spreader.copyB.seenCutoffInput, 0.28f, 1e-6f);
    EXPECT_EQ(spreader.copyA.seenCutoffInput, 0.5f);
    EXPECT_NEAR(buffers.inputs[8][4], 0.25f, 1e-7f);
    EXPECT_EQ(buffers.inputs[2][4], 0.5f);
}

// Blocks without modulation skip the spreader's own writes once the copies
// hold their spread values. A twin that rewrites its global amount before
// every block always takes the writing path: both must see the same values,
// through overflow, a modulated block and outside writes in between.
TEST(ModuleSpreaderTest, UnmodulatedBlocksMatchTheWritingPath)
{
    SpreadProbe quiet;
    SpreadProbe writing;
    Buffers quietBuffers;
    Buffers writingBuffers;
    for (SpreadProbe* spreader : {&quiet, &writing})
    {
        spreader->SetParameter(kAmount, 0.1f);
        spreader->SetParameter(0, 0.98f);
        spreader->SetParameter(kGlobal, 0.5f);
    }
    struct Step
    {
        float freq;       // written to the target before the block, unless negative
        float realFreq;   // written as a real value before the block, unless negative
        float modulation; // the block's global modulation
    };
    const Step steps[] = {{-1, -1, 0},   {-1, -1, 0}, {-1, -1, 0.2f}, {-1, -1, 0}, {-1, -1, 0},
                          {0.4f, -1, 0}, {-1, -1, 0}, {-1, 0.7f, 0},  {-1, -1, 0}, {-1, -1, 0}};
    for (const Step& step : steps)
    {
        for (SpreadProbe* spreader : {&quiet, &writing})
        {
            if (step.freq >= 0.0f)
                spreader->SetParameter(0, step.freq);
            if (step.realFreq >= 0.0f)
                spreader->SetParameterValue(0, step.realFreq);
        }
        writing.SetParameter(kGlobal, writing.GetParameter(kGlobal));
        for (Buffers* buffers : {&quietBuffers, &writingBuffers})
        {
            buffers->inputs[9][4] = step.modulation;
            buffers->inputs[8][4] = 0.25f;
        }
        quiet.Process(quietBuffers.context);
        writing.Process(writingBuffers.context);
        EXPECT_EQ(quiet.copyA.seenFreq, writing.copyA.seenFreq);
        EXPECT_EQ(quiet.copyB.seenFreq, writing.copyB.seenFreq);
        EXPECT_EQ(quiet.copyB.seenCutoffInput, writing.copyB.seenCutoffInput);
        EXPECT_EQ(quiet.excessB[0], writing.excessB[0]);
        EXPECT_EQ(quiet.copyA.params[0].GetValue(), writing.copyA.params[0].GetValue());
    }
    // The overflow of the first blocks reached copy B, the last target did not overflow.
    EXPECT_FLOAT_EQ(quiet.copyA.seenFreq, 0.65f);
    EXPECT_FLOAT_EQ(quiet.copyB.seenFreq, 0.75f);
}

TEST(ModuleSpreaderTest, InactiveSpreaderRendersCopyAOnly)
{
    SpreadProbe spreader;
    Buffers buffers;
    spreader.SetParameter(kActivation, 0.0f);
    spreader.SetParameter(0, 0.7f);
    buffers.outputs[1][0] = 42.0f;
    EXPECT_TRUE(spreader.Process(buffers.context));
    EXPECT_EQ(spreader.copyA.processed, 1);
    EXPECT_EQ(spreader.copyB.processed, 0);
    EXPECT_FLOAT_EQ(buffers.outputs[0][0], 0.7f);
    EXPECT_EQ(buffers.outputs[1][0], 42.0f);
    EXPECT_EQ(spreader.copyA.seenFirstInput, buffers.inputPointers[0]);
}

// A copy handed the spreader's own arrays sees what a gathered copy sees.
TEST(ModuleSpreaderTest, CopiesSeeTheBuffersOfTheirPositions)
{
    struct Case
    {
        const char* name;
        bool swapped;
        uint32_t inputCount;
    };
    const Case cases[] = {
        {"copy A in order", false, 13},
        {"fewer inputs than the spreader's", false, 11},
        {"copy B in order", true, 13},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SpreadProbe::Layout layout = SpreadProbe::MakeLayout();
        if (c.swapped)
        {
            std::swap(layout.inputsA, layout.inputsB);
            std::swap(layout.outputsA, layout.outputsB);
        }
        Base spreader("", 13, 2, {SpreadTarget{0, 2}}, layout, "");
        spreader.SetParameter(kAmount, 0.1f);
        spreader.SetParameter(kGlobal, 0.5f);
        spreader.SetParameter(0, 0.5f);
        Buffers buffers;
        buffers.context.inputCount = c.inputCount;
        ASSERT_TRUE(spreader.Process(buffers.context));
        for (uint32_t j = 0; j < 6; ++j)
        {
            EXPECT_EQ(spreader.copyA.seenInputs[j], buffers.inputPointers[layout.inputsA[j]]) << j;
            EXPECT_EQ(spreader.copyB.seenInputs[j], buffers.inputPointers[layout.inputsB[j]]) << j;
        }
        EXPECT_FLOAT_EQ(buffers.outputs[layout.outputsA[0]][0], 0.45f);
        EXPECT_FLOAT_EQ(buffers.outputs[layout.outputsB[0]][0], 0.55f);
    }
}

TEST(ModuleSpreaderTest, NamesAndLayoutChecks)
{
    SpreadProbe unnamed;
    EXPECT_EQ(ParameterName(unnamed, 0), "Freq");
    EXPECT_EQ(ParameterName(unnamed, kAmount), "SpreadAmount1");
    EXPECT_EQ(ParameterName(unnamed, kGlobal), "SpreadGlobalAmount");
    EXPECT_EQ(ParameterName(unnamed, kActivation), "Spread_Activated");
    SpreadProbe named("Filter");
    EXPECT_EQ(ParameterName(named, 3), "Filter_KeyCV");
    EXPECT_EQ(SpreadProbe::kParameterCount, 7u);

    SpreadProbe::Layout shortLayout = SpreadProbe::MakeLayout();
    shortLayout.inputsB.pop_back();
    EXPECT_THROW(Base("", 13, 2, {SpreadTarget{0, 2}}, shortLayout, ""), CException);
    SpreadProbe::Layout outside = SpreadProbe::MakeLayout();
    outside.outputsB = {2};
    EXPECT_THROW(Base("", 13, 2, {SpreadTarget{0, 2}}, outside, ""), CException);
    EXPECT_THROW(Base("", 13, 2, {SpreadTarget{4, 2}}, SpreadProbe::MakeLayout(), ""), CException);
}

TEST(ModuleSpreaderTest, ClonedSpreadersSpreadEveryVoice)
{
    using Voices = ModuleCloner<SpreadProbe, 16, 0, 0>;
    Voices voices("Filter", {});
    EXPECT_EQ(voices.inputCount, 16u * 13u);
    EXPECT_EQ(voices.params[kActivation].name, "Spread_Activated");
    voices.SetParameter(kAmount, 0.1f);
    voices.SetParameter(kGlobal, 0.5f);
    voices.SetParameter(0, 0.5f);
    for (SpreadProbe& voice : voices.clones)
    {
        EXPECT_FLOAT_EQ(voice.copyA.GetParameter(0), 0.45f);
        EXPECT_FLOAT_EQ(voice.copyB.GetParameter(0), 0.55f);
    }
}

} // namespace
} // namespace Brenvik::dsp
