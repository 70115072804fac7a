#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithParamConstrainer.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/widgets/sliders/features/SliderFeatureTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

const juce::ModifierKeys kParamConstrainerTestLeft(juce::ModifierKeys::leftButtonModifier);

class WithParamConstrainerTest : public SliderTesting::SliderFeatureTest
{
protected:
    WithParamConstrainerTest()
    {
        model.params[1] = {"Start", {}, 0.5f, 0.0f, 0, {}};
        model.params[2] = {"End", {}, 0.7f, 1.0f, 0, {}};
        model.params[3] = {"Low", {}, 0.3f, 0.0f, 0, {}};
    }

    // The slider over parameter 1 with the bound entries given.
    std::unique_ptr<ISlider> BuildConstrained(const std::string& attributes, const std::string& entries)
    {
        return Build(R"(<softknob param="1" type="constrained" )" + attributes + ">" + entries +
                     "</softknob>");
    }

    static constexpr const char* kUpper = R"(<multiple_params param="2" title="constrain-upper"/>)";
    static constexpr const char* kLower = R"(<multiple_params param="3" title="constrain-lower"/>)";
};

TEST_F(WithParamConstrainerTest, DragsStopAtTheBoundsLessTheirMargins)
{
    struct Case
    {
        std::string attributes;
        std::string entries;
        float start;
        float toY;
        float result;
    };
    const Case cases[] = {
        // Upper parameter at 0.7, margin 0.05: up stops at 0.65, down is free.
        {R"(constrain-upper-margin="0.05")", kUpper, 0.5f, 0.0f, 0.65f},
        {R"(constrain-upper-margin="0.05")", kUpper, 0.5f, 100.0f, 0.3f},
        // Only a lower parameter at 0.3: down stops there, up reaches the end.
        {"", kLower, 0.5f, 150.0f, 0.3f},
        {"", kLower, 0.5f, -100.0f, 1.0f},
        {R"(constrain-lower-margin="0.1")", std::string(kUpper) + kLower, 0.5f, 150.0f, 0.4f},
    };
    for (const Case& c : cases)
    {
        model.params[1].value = c.start;
        std::unique_ptr<ISlider> knob = BuildConstrained(c.attributes, c.entries);
        Drag(*knob, 50.0f, c.toY, kParamConstrainerTestLeft);
        EXPECT_NEAR(model.params[1].value, c.result, 1e-5f) << c.attributes << " to " << c.toY;
    }
}

TEST_F(WithParamConstrainerTest, BoundsFollowTheirParameters)
{
    std::unique_ptr<ISlider> knob = BuildConstrained("", std::string(kUpper) + kLower);
    auto& feature = dynamic_cast<WithParamConstrainer&>(*knob);
    EXPECT_FLOAT_EQ(feature.GetUpperBound(), 0.7f);
    EXPECT_FLOAT_EQ(feature.GetLowerBound(), 0.3f);

    // Crossed bounds: the lower one wins.
    model.ChangeFromHost(2, 0.4f);
    model.ChangeFromHost(3, 0.6f);
    EXPECT_EQ(knob->ApplyDragDelta(1, 0.5f, 0.0f), std::make_pair(0.6f, false));
    EXPECT_EQ(knob->ApplyDragDelta(1, 0.5f, -0.3f), std::make_pair(0.6f, false));
    // The bound parameters themselves are not held.
    EXPECT_EQ(knob->ApplyDragDelta(2, 0.4f, 0.5f), std::make_pair(0.9f, false));
    EXPECT_EQ(knob->ApplyDragDelta(3, 0.6f, -0.5f).first, 0.6f - 0.5f);

    // Reversed, the bounds come from the reversed bound values too.
    model.params[2].value = 0.2f;
    std::unique_ptr<ISlider> reversed =
        BuildConstrained(R"(reverse="1" constrain-upper-margin="0.1")", kUpper);
    EXPECT_FLOAT_EQ(dynamic_cast<WithParamConstrainer&>(*reversed).GetUpperBound(), 0.7f);
}

TEST_F(WithParamConstrainerTest, ElementWithoutBoundTitlesFails)
{
    const std::string error = BuildError(
        R"(<softknob param="1" type="constrained"><multiple_params param="2" title="upper"/></softknob>)");
    EXPECT_EQ(error.rfind("(k) WithParamConstrainer requires at least a multiple-param with title "
                          "\"constrain-upper\" or \"constrain-lower\"",
                          0),
              0u)
        << error;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
