/*
 * Checks the mapped drag step on sliders built from XML, with the fixture's parameter 1 as the
 * bound value. One test asks the knob for its step directly, one performs a whole drag and looks
 * at the resulting parameter, and one collects the errors of bad attributes. Each case builds its
 * own knob, so no attributes carry over, but the model is shared within a test.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithMappedSensitivity.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/widgets/sliders/features/SliderFeatureTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

class WithMappedSensitivityTest : public SliderTesting::SliderFeatureTest
{
protected:
    WithMappedSensitivityTest() { model.params[1] = {"Time", {}, 0.5f, 0.5f, 0, {}}; }

    std::unique_ptr<ISlider> BuildMapped(const std::string& attributes)
    {
        return Build(R"(<softknob param="1" type="mapped_sensitivity" )" + attributes + "/>");
    }
};

TEST_F(WithMappedSensitivityTest, StepFollowsTheMappedValue)
{
    const char* range = R"(min-sensitivity="0.001" max-sensitivity="0.01")";
    const std::string bipolar = std::string(range) + R"( bipolar-sensitivity="1")";
    const std::string reversed = std::string(range) + R"( reverse="1")";
    const int fine = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier;
    struct Case
    {
        std::string attributes;
        float value;
        float defaultValue;
        int mods;
        float step;
    };
    // The first three cases set no range, so the step is the default 0.004, and the fine factor
    // gives 0.004 x 0.0625 = 0.00025. With the range, a value of 0.5 gives 0.001 + 0.5 x 0.009 =
    // 0.0055. Reversed, 0.2 becomes 0.8 and gives 0.001 + 0.8 x 0.009 = 0.0082.
    const Case cases[] = {
        {"", 0.3f, 0.5f, 0, 0.004f},
        {"", 0.3f, 0.5f, fine, 0.00025f},
        {"", 0.3f, 0.5f, juce::ModifierKeys::rightButtonModifier, 0.00025f},
        {range, 0.5f, 0.5f, 0, 0.0055f},
        {range, 0.0f, 0.5f, 0, 0.001f},
        {range, 1.0f, 0.5f, 0, 0.01f},
        // Bipolar: the distance from the default in either direction.
        {bipolar, 0.25f, 0.5f, 0, 0.0055f},
        {bipolar, 0.75f, 0.5f, 0, 0.0055f},
        {bipolar, 0.5f, 0.5f, 0, 0.001f},
        // At a default of 1 the value 1 is 0 / 0: the largest step.
        {bipolar, 1.0f, 1.0f, 0, 0.01f},
        // Reversed, the bottom of the travel takes the large step.
        {reversed, 0.2f, 0.5f, 0, 0.0082f},
        // Falling steps when the minimum is above the maximum.
        {R"(min-sensitivity="0.01" max-sensitivity="0.002")", 1.0f, 0.5f, 0, 0.002f},
    };
    for (const Case& c : cases)
    {
        // Value and default are both written for each case, since the model still holds those of
        // the case before.
        model.params[1].value = c.value;
        model.params[1].defaultValue = c.defaultValue;
        std::unique_ptr<ISlider> knob = BuildMapped(c.attributes);
        const juce::MouseEvent event =
            SliderTesting::SliderTestEvent(*knob, 50.0f, 50.0f, juce::ModifierKeys(c.mods), 1);
        EXPECT_NEAR(knob->GetDragSensitivity(event, 1), c.step, 1e-7f) << c.attributes << " at " << c.value;
    }
}

TEST_F(WithMappedSensitivityTest, DragUsesTheMappedStepInsteadOfTheSliderOne)
{
    std::unique_ptr<ISlider> knob =
        BuildMapped(R"(min-sensitivity="0.001" max-sensitivity="0.01" sensitivity="0.1")");
    Drag(*knob, 80.0f, 30.0f, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    // The drag covers 80 - 30 = 50 pixels at the step that belongs to the starting value 0.5, so
    // the parameter ends at 0.5 + 0.275 = 0.775. The element's own sensitivity of 0.1 plays no
    // part.
    EXPECT_NEAR(model.params[1].value, 0.5f + 50.0f * 0.0055f, 1e-5f);
}

TEST_F(WithMappedSensitivityTest, BadSensitivitiesFail)
{
    struct Case
    {
        const char* attributes;
        const char* error;
    };
    const Case cases[] = {
        {R"(min-sensitivity="0")", "(k) WithMappedSensitivity: Invalid min sensitivity"},
        {R"(max-sensitivity="-1")", "(k) WithMappedSensitivity: Invalid max sensitivity"},
        {R"x(sensitivity-mapping="Nothing(2)")x", "Potard Mapping not found"},
    };
    for (const Case& c : cases)
        EXPECT_NE(
            BuildError(std::string(R"(<softknob param="1" type="mapped_sensitivity" )") + c.attributes + "/>")
                .find(c.error),
            std::string::npos)
            << c.attributes;
    // The type name must match exactly: without the underscore it is reported as an unknown
    // slider.
    EXPECT_NE(BuildError(R"(<softknob param="1" type="mappedsensitivity"/>)").find("slider unknown"),
              std::string::npos);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
