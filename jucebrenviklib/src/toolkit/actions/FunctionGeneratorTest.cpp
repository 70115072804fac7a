#include "jucebrenviklib/src/toolkit/actions/FunctionGenerator.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The generator "g" drives Cutoff (1); Rate (70) may set its cycle.
class FunctionGeneratorActionTest : public ::testing::Test, public testing::ViewActionFixture
{
protected:
    FunctionGeneratorActionTest()
    {
        model.parameters[70] = {"Rate", 0.0f, {}, {}, false};
        model.writable = true;
    }

    // extra: more parameters, as "multiple_params" children.
    std::string BuildGenerator(const std::string& attributes, const std::vector<std::string>& extra = {})
    {
        std::string children;
        for (const std::string& name : extra)
            children += "<multiple_params param=\"" + name + "\"/>";
        return Build("", "<function-generator title=\"g\" param=\"Cutoff\" " + attributes + ">" + children +
                             "</function-generator>");
    }
    FunctionGenerator& Generator() { return Get<FunctionGenerator>("g"); }
    // The values written by count ticks.
    std::vector<float> Ticks(int count)
    {
        std::vector<float> values;
        for (int i = 0; i < count; ++i)
        {
            Generator().timerCallback();
            values.push_back(model.parameters.at(1).value);
        }
        return values;
    }
    static void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected,
                           const std::string& what)
    {
        ASSERT_EQ(actual.size(), expected.size()) << what;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " tick " << i + 1;
    }
};

TEST_F(FunctionGeneratorActionTest, ARampRunsItsStepsThenRestsAndStartsAgain)
{
    ASSERT_EQ(BuildGenerator(R"(increment-time="100" function-time="1000" function-type="linear")"), "");
    EXPECT_TRUE(Generator().isTimerRunning());
    EXPECT_EQ(Generator().getTimerInterval(), 100);
    EXPECT_EQ(Generator().GetStepCount(), 10);
    ExpectNear(Ticks(13), {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 0.0f, 0.1f},
               "linear");

    ASSERT_EQ(
        BuildGenerator(R"(increment-time="100" function-time="1000" function-type="linear" reverse="1")"),
        "");
    ExpectNear(Ticks(12), {1.0f, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.0f, 1.0f},
               "reverse");
}

TEST_F(FunctionGeneratorActionTest, EachCurveGivesItsValues)
{
    struct Case
    {
        std::string attributes;
        std::vector<float> values;
    };
    const float s1 = std::sin(6.2831855f / 4.0f);
    const Case cases[] = {
        // Square alternates across the end of the cycle as well.
        {R"(function-type="square")", {1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f}},
        {R"(function-type="sine")", {0.5f, 0.5f + 0.5f * s1, 0.5f, 0.0f, 0.5f, 0.5f}},
        {R"(function-type="cosine")", {1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 1.0f}},
        // The curves around zero are held in the normalised range.
        {R"(function-type="pure-sine")", {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {R"(function-type="pure-cosine")", {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}},
        {R"(function-type="exponential")",
         {0.0f, 1.0f - std::exp(-1.25f), 1.0f - std::exp(-2.5f), 1.0f - std::exp(-3.75f),
          1.0f - std::exp(-5.0f), 0.0f}},
        {R"(function-type="linear" min-val="0.2" max-val="0.6")", {0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.2f}},
        {R"(function-type="linear" min-val="-1" max-val="2")", {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.0f}},
        // max-val alone is not read.
        {R"(function-type="linear" max-val="0.5")", {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(BuildGenerator(R"(increment-time="100" function-time="400" )" + c.attributes), "")
            << c.attributes;
        ExpectNear(Ticks(6), c.values, c.attributes);
    }

    // Random values lie in the range and repeat with the seed.
    ASSERT_EQ(
        BuildGenerator(
            R"(increment-time="10" function-time="1000" function-type="random" min-val="0.25" max-val="0.5")"),
        "");
    FunctionGenerator::SetRandomSeed(7);
    const std::vector<float> first = Ticks(8);
    FunctionGenerator::SetRandomSeed(7);
    EXPECT_EQ(Ticks(8), first);
    for (const float value : first)
    {
        EXPECT_GE(value, 0.25f);
        EXPECT_LT(value, 0.5f);
    }
}

TEST_F(FunctionGeneratorActionTest, ASecondParameterSetsTheCycle)
{
    ASSERT_EQ(
        BuildGenerator(R"(increment-time="100" function-time="1000" max-time="1100" function-type="linear")",
                       {"Rate"}),
        "");
    ASSERT_EQ(Generator().GetEntries().size(), 2u);
    // Rate at 0: one increment per cycle, too short for a ramp.
    EXPECT_EQ(Generator().GetStepCount(), 1);
    EXPECT_EQ(Generator().GetCurrentType(), FunctionGenerator::kSquare);
    ExpectNear(Ticks(3), {1.0f, 0.0f, 1.0f}, "square");
    // Rate at 1: the longest cycle, ramping again.
    model.parameters.at(70).value = 1.0f;
    Ticks(1);
    EXPECT_EQ(Generator().GetFunctionTime(), 1100);
    EXPECT_EQ(Generator().GetStepCount(), 11);
    EXPECT_EQ(Generator().GetCurrentType(), FunctionGenerator::kLinear);
}

TEST_F(FunctionGeneratorActionTest, BadDeclarationsAreRefused)
{
    struct Case
    {
        std::string attributes;
        std::string error;
    };
    const std::string linear = R"( function-type="linear")";
    const Case cases[] = {
        {R"(increment-time="10" function-time="20")" + linear, "Invalid increment time for this action"},
        {R"(increment-time="0" function-time="20")" + linear, "Invalid increment time for this action"},
        {R"(increment-time="x" function-time="20")" + linear, "Invalid increment time for this action"},
        {R"(function-time="20")" + linear, "Attribute (increment-time) required not defined"},
        {R"(increment-time="9" function-time="20" function-type="Sine")", "Invalid function type : Sine"},
        {R"(increment-time="9" function-time="20")", "Attribute (function-type) required not defined"},
        {R"(increment-time="9" function-time="20" min-val="0.2")" + linear,
         "Attribute (max-val) required not defined"},
        {R"(increment-time="9" function-time="20" min-val="3" max-val="2")" + linear,
         "Invalid range : min is higher than max"},
        {R"(increment-time="9" function-time="20" reverse="yes")" + linear, "reverse"},
    };
    for (const Case& c : cases)
        EXPECT_NE(BuildGenerator(c.attributes).find(c.error), std::string::npos) << c.attributes;
    EXPECT_NE(BuildGenerator(R"(increment-time="9" function-time="20")" + linear, {"Rate", "Mode"})
                  .find("Too many parameters attached to this function, only 2 parameters can be used"),
              std::string::npos);
    ASSERT_EQ(BuildGenerator(R"(increment-time="9" function-time="20")" + linear), "");
    EXPECT_EQ(Generator().GetStepCount(), 2);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
