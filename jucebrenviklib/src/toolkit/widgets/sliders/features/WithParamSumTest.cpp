#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithParamSum.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/widgets/sliders/features/SliderFeatureTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

const juce::ModifierKeys kParamSumTestLeft(juce::ModifierKeys::leftButtonModifier);

// Controllers that report the parameter manager busy while the flag is set.
class ParamSumBusyController : public SliderTesting::GestureController
{
public:
    ParamSumBusyController(SliderTesting::GestureControllerGenerator& generator, uint32_t id,
                           IViewControlled* binding, const bool& busy)
        : GestureController(generator, id, binding), mBusy(busy)
    {
    }
    bool IsBusy() const override { return mBusy; }

private:
    const bool& mBusy;
};

class ParamSumBusyGenerator : public SliderTesting::GestureControllerGenerator
{
public:
    std::unique_ptr<IParameterController> CreateParameterController(uint32_t paramId, void*,
                                                                    IViewControlled* binding) override
    {
        calls.push_back("create " + std::to_string(paramId));
        return std::make_unique<ParamSumBusyController>(*this, paramId, binding, busy);
    }
    bool busy = false;
};

// Parameter 1 is the result, 2 the base and 3 the offset.
class WithParamSumTest : public SliderTesting::SliderFeatureTest
{
protected:
    WithParamSumTest()
    {
        shared.mGenerator = &sums;
        sums.params[1] = {"Result", {}, 0.3f, 0.0f, 0, {}};
        sums.params[2] = {"Base", {}, 0.3f, 0.0f, 0, {}};
        sums.params[3] = {"Offset", {}, 0.5f, 0.5f, 0, {}};
    }

    std::unique_ptr<ISlider> BuildSum(const std::string& attributes = "")
    {
        std::unique_ptr<ISlider> knob =
            Build(R"(<softknob param="1" type="parametersum" )" + attributes +
                  R"(><multiple_params param="2" title="sum-base"/>)"
                  R"(<multiple_params param="3" title="sum-offset"/></softknob>)");
        sums.calls.clear();
        return knob;
    }

    ParamSumBusyGenerator sums;
};

TEST_F(WithParamSumTest, WorkedExampleKeepsTheSum)
{
    std::unique_ptr<ISlider> knob = BuildSum();
    const auto& feature = dynamic_cast<const WithParamSum&>(*knob);
    EXPECT_EQ(feature.GetResultIndex(), 0);
    EXPECT_EQ(feature.GetOffsetType(), WithParamSum::OffsetType::Bipolar);

    // Base 0.30 and offset 0.2 (0.60) make 0.50.
    sums.ChangeFromHost(3, 0.6f);
    EXPECT_NEAR(sums.params[1].value, 0.5f, 1e-5f);

    // The result dragged to 0.70: the offset becomes 0.40, written 0.70.
    Drag(*knob, 80.0f, 30.0f, kParamSumTestLeft);
    EXPECT_NEAR(sums.params[1].value, 0.7f, 1e-5f);
    EXPECT_NEAR(sums.params[3].value, 0.7f, 1e-5f);

    // The base moves to 0.10 and the result stays: the offset becomes 0.60,
    // written 0.80, inside a gesture of its own.
    sums.calls.clear();
    sums.ChangeFromHost(2, 0.1f);
    EXPECT_NEAR(sums.params[1].value, 0.7f, 1e-5f);
    EXPECT_NEAR(sums.params[3].value, 0.8f, 1e-5f);
    const std::vector<std::string> calls = sums.Gestures();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "begin 3");
    EXPECT_EQ(calls[1].rfind("set 3=0.8", 0), 0u);
    EXPECT_EQ(calls[2], "end 3");

    // An offset change moves the result.
    sums.ChangeFromHost(3, 0.5f);
    EXPECT_NEAR(sums.params[1].value, 0.1f, 1e-5f);
}

TEST_F(WithParamSumTest, OffsetTypesAndReverse)
{
    struct Case
    {
        const char* attributes;
        float base;
        float offset;
        float result;
    };
    const Case cases[] = {
        {R"(sum-offset-type="positive")", 0.7f, 0.5f, 1.0f},
        {R"(sum-offset-type="positive")", 0.2f, 0.3f, 0.5f},
        {R"(sum-offset-type="negative")", 0.7f, 0.2f, 0.5f},
        {R"(sum-offset-type="negative")", 0.1f, 0.3f, 0.0f},
        {R"(sum-offset-type="bipolar")", 0.3f, 0.4f, 0.1f},
        // Reversed: base reads 0.2, offset 0.6 (+0.2), the result reads
        // 0.4 and stores 0.6.
        {R"(reverse="1")", 0.8f, 0.4f, 0.6f},
    };
    for (const Case& c : cases)
    {
        sums.params[1].value = 0.0f;
        sums.params[2].value = c.base;
        sums.params[3].value = 0.0f;
        std::unique_ptr<ISlider> knob = BuildSum(c.attributes);
        sums.ChangeFromHost(3, c.offset);
        EXPECT_NEAR(sums.params[1].value, c.result, 1e-5f) << c.attributes << " " << c.base;
    }
}

TEST_F(WithParamSumTest, NegativeOffsetReadsBackWhatItWrote)
{
    sums.params[1].value = 0.875f;
    sums.params[2].value = 0.75f;
    std::unique_ptr<ISlider> knob = BuildSum(R"(sum-offset-type="negative")");
    // The result set to 0.5 below the base: offset -0.25, stored 0.25.
    sums.ChangeFromHost(1, 0.5f);
    EXPECT_FLOAT_EQ(sums.params[3].value, 0.25f);
    // The stored offset read back gives the same result: nothing written.
    sums.calls.clear();
    sums.ChangeFromHost(3, 0.25f);
    EXPECT_FLOAT_EQ(sums.params[1].value, 0.5f);
    EXPECT_TRUE(sums.Gestures().empty());
}

TEST_F(WithParamSumTest, BusyManagerBlocksOnlyTheBaseAndResultPath)
{
    std::unique_ptr<ISlider> knob = BuildSum();
    sums.busy = true;
    sums.ChangeFromHost(2, 0.1f);
    EXPECT_FLOAT_EQ(sums.params[3].value, 0.5f);
    sums.ChangeFromHost(1, 0.9f);
    EXPECT_FLOAT_EQ(sums.params[3].value, 0.5f);
    // The offset still moves the result: 0.1 + 0.2.
    sums.ChangeFromHost(3, 0.6f);
    EXPECT_NEAR(sums.params[1].value, 0.3f, 1e-5f);
    // Not busy, a base change moves the offset again: 0.3 - 0.2.
    sums.busy = false;
    sums.ChangeFromHost(2, 0.2f);
    EXPECT_NEAR(sums.params[3].value, 0.55f, 1e-5f);
}

TEST_F(WithParamSumTest, MappedValuesSumInDisplayUnits)
{
    sums.mappings[1].max = 400.0f;
    sums.mappings[2].max = 200.0f;
    sums.mappings[3].max = 100.0f;
    sums.params[2].value = 0.5f;
    std::unique_ptr<ISlider> knob = BuildSum(R"(sum-mapped-values="true")");
    EXPECT_TRUE(dynamic_cast<const WithParamSum&>(*knob).UsesMappedValues());
    // 100 Hz and 50 Hz make 150 Hz of 400.
    sums.ChangeFromHost(3, 0.5f);
    EXPECT_NEAR(sums.params[1].value, 0.375f, 1e-5f);
    // 200 Hz and 100 Hz make 300 Hz of 400.
    sums.ChangeFromHost(2, 1.0f);
    sums.ChangeFromHost(3, 1.0f);
    EXPECT_NEAR(sums.params[1].value, 0.75f, 1e-5f);
}

TEST_F(WithParamSumTest, ResultTitleAndErrors)
{
    sums.params[4] = {"Other", {}, 0.0f, 0.0f, 0, {}};
    std::unique_ptr<ISlider> knob = Build(
        R"(<softknob param="4" type="parametersum"><multiple_params param="2" title="sum-base"/>)"
        R"(<multiple_params param="3" title="sum-offset"/><multiple_params param="1" title="sum-result"/></softknob>)");
    EXPECT_EQ(dynamic_cast<const WithParamSum&>(*knob).GetResultIndex(), 3);
    sums.ChangeFromHost(3, 0.7f);
    EXPECT_NEAR(sums.params[1].value, 0.7f, 1e-5f);
    EXPECT_FLOAT_EQ(sums.params[4].value, 0.0f);

    const struct
    {
        const char* element;
        const char* error;
    } errors[] = {
        {R"(<softknob param="1" type="parametersum"><multiple_params param="2" title="sum-base"/></softknob>)",
         R"((k) WithParamSum misses multiple-param with title "sum-base" or "sum-offset"()"},
        {R"(<softknob param="1" type="parametersum" sum-offset-type="sideways">)"
         R"(<multiple_params param="2" title="sum-base"/><multiple_params param="3" title="sum-offset"/></softknob>)",
         "(k) WithParamSum invalid offset type sideways("},
        {R"(<softknob param="1" type="parametersum" sum-mapped-values="maybe">)"
         R"(<multiple_params param="2" title="sum-base"/><multiple_params param="3" title="sum-offset"/></softknob>)",
         ""},
    };
    for (const auto& e : errors)
    {
        const std::string error = BuildError(e.element);
        EXPECT_FALSE(error.empty()) << e.element;
        EXPECT_EQ(error.rfind(e.error, 0), 0u) << error;
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
