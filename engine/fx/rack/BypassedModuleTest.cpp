/*
 * Tests the pass-through module and the IOSubset wrapper by sending one small block through
 * dsp::ProcessSubModule. The first test compares samples; the second wraps a module that records
 * the context it receives, so the wrapper's pointer tables can be checked from the inside.
 */
#include "engine/fx/rack/BypassedModule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/fx/rack/IOSubset.h"
#include "engine/testing/ParameterName.h"

namespace Brenvik::Processor
{
namespace
{

using dsp::testing::ParameterName;

TEST(BypassedModuleTest, PassesItsStereoInputBitForBit)
{
    BypassedModule pass;
    EXPECT_EQ(pass.inputCount, 3u);
    EXPECT_EQ(pass.outputCount, 2u);
    EXPECT_EQ(ParameterName(pass, 0), "BypassUselessParam");

    // Negative zero and the subnormal 1e-40 are there because a copy that did arithmetic could
    // change them.
    std::vector<float> left = {0.1f, -0.0f, 1e-40f, 3.0f}, right = {-1.0f, 0.5f, 7.0f, -1e30f};
    // The 9s expose output samples that were never written, and the 5s would show up if the third
    // input were mixed in.
    std::vector<float> outLeft(4, 9.0f), outRight(4, 9.0f), third(4, 5.0f);
    float* inputs[3] = {left.data(), right.data(), third.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    dsp::ProcessContext context;
    context.inputs = inputs;
    context.inputCount = 3;
    context.outputs = outputs;
    context.outputCount = 2;
    context.frameCount = 4;
    pass.SetSampleRate(48000.0f, 4);
    ASSERT_TRUE(dsp::ProcessSubModule(pass, context));
    for (int i = 0; i < 4; ++i)
    {
        // Comparing bits tells -0.0 from 0.0, which EXPECT_EQ on floats would treat as equal.
        EXPECT_EQ(std::bit_cast<uint32_t>(outLeft[i]), std::bit_cast<uint32_t>(left[i]));
        EXPECT_EQ(std::bit_cast<uint32_t>(outRight[i]), std::bit_cast<uint32_t>(right[i]));
    }

    // In place: the buffers stay as they are.
    outputs[0] = left.data();
    outputs[1] = right.data();
    ASSERT_TRUE(dsp::ProcessSubModule(pass, context));
    EXPECT_EQ(left[3], 3.0f);
    EXPECT_EQ(right[1], 0.5f);
}

// Four outputs, of which it writes only those it is given.
class WideModule : public dsp::UnitModule
{
public:
    WideModule() : UnitModule("Wide", 10, 4, std::vector<std::string>{"A", "B"}) {}
    void OnSampleRateChanged(float, uint32_t) override {}
    void OnReset(bool) override {}
    bool PrepareProcess(const dsp::ProcessContext& context) override
    {
        preparedInputs = context.inputCount;
        return true;
    }
    bool Process(const dsp::ProcessContext& context) override
    {
        seenOutputs = context.outputCount;
        // Keeps the pointers, not the samples, so the test can check which buffer arrived at which
        // entry.
        seenInputs.assign(context.inputs, context.inputs + context.inputCount);
        // Writes 1 to the first output, 2 to the second and so on, which reveals swapped channels.
        // A null entry is skipped.
        for (uint32_t c = 0; c < context.outputCount; ++c)
            if (float* out = context.outputs[c])
                out[0] = 1.0f + c;
        return true;
    }

    uint32_t preparedInputs = 0;
    uint32_t seenOutputs = 0;
    std::vector<float*> seenInputs;
};

TEST(IOSubsetTest, PresentsTheInnerModuleWithFewerChannels)
{
    engine::IOSubset<WideModule, 10, 2> subset;
    EXPECT_EQ(subset.inputCount, 10u);
    EXPECT_EQ(subset.outputCount, 2u);
    EXPECT_EQ(ParameterName(subset, 1), "Wide_B");

    float a[4] = {}, b[4] = {}, c[4] = {};
    // The seven entries after c are null, as for inputs that are not connected.
    float* inputs[10] = {a, b, c};
    float outLeft[4] = {}, outRight[4] = {};
    float* outputs[2] = {outLeft, outRight};
    dsp::ProcessContext context;
    context.inputs = inputs;
    context.inputCount = 10;
    context.outputs = outputs;
    context.outputCount = 2;
    context.frameCount = 4;
    ASSERT_TRUE(dsp::ProcessSubModule(subset, context));
    EXPECT_EQ(subset.preparedInputs, 10u);
    // The inner module still sees its own four outputs; the wrapper fills the last two with null,
    // which is why the module's null check matters.
    EXPECT_EQ(subset.seenOutputs, 4u);
    // Must hold before entries 2 and 9 are read below.
    ASSERT_EQ(subset.seenInputs.size(), 10u);
    EXPECT_EQ(subset.seenInputs[2], c);
    EXPECT_EQ(subset.seenInputs[9], nullptr);
    EXPECT_EQ(outLeft[0], 1.0f);
    EXPECT_EQ(outRight[0], 2.0f);
}

} // namespace
} // namespace Brenvik::Processor
