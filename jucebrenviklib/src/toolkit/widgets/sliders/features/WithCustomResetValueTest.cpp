/*
 * Checks which value a double click leaves in the parameter, with the custom reset on, switched
 * off, bypassed by Ctrl and set out of range. The sliders are built from XML on parameter 3 of a
 * test model, and the results are read back from that model.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithCustomResetValue.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

class WithCustomResetValueTest : public ::testing::Test
{
protected:
    // The value starts at 0.9 and the default is 0.3; both differ from the custom values used
    // below, so a result shows which rule was applied.
    WithCustomResetValueTest() { builder.model.params[3] = {"Cutoff", {}, 0.9f, 0.3f, 0, {}}; }

    void DoubleClick(ISlider& slider, juce::ModifierKeys mods = {})
    {
        slider.mouseDoubleClick(SliderTesting::SliderTestEvent(slider, 50, 50, mods, 1));
    }

    void CallUseCustomReset(ISlider& slider, int value)
    {
        SignalInfo info;
        ASSERT_TRUE(slider.GetSlot("UseCustomReset", info));
        // any_cast needs the exact type given to RegisterSlot, std::function<void(int)>; another
        // signature would throw.
        boost::any_cast<std::function<void(int)>>(info.object)(value);
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    SliderTesting::XmlSliderBuilder builder;
};

TEST_F(WithCustomResetValueTest, DoubleClickResetsToTheSliderValue)
{
    struct Case
    {
        const char* attributes;
        juce::ModifierKeys mods;
        float expected;
    };
    // A custom value is a slider position: with reverse, 0.2 on the slider is 1 - 0.2 = 0.8 in the
    // parameter.
    const Case cases[] = {
        {"", {}, 0.5f},
        {R"(custom-reset-value="0.2" reverse="1")", {}, 0.8f},
        {R"(custom-reset-value="0.2")", {}, 0.2f},
        // Ctrl leaves the custom rule to the slider, which keeps the value.
        {R"(custom-reset-value="0.2")", juce::ModifierKeys::ctrlModifier, 0.9f},
    };
    for (const Case& c : cases)
    {
        // The previous case has changed the value. The Ctrl case expects 0.9 to stay, so the start
        // must be restored.
        builder.model.params[3].value = 0.9f;
        auto slider =
            builder.Build(std::string(R"(<softknob param="p3" type="customreset" )") + c.attributes + "/>");
        DoubleClick(*slider, c.mods);
        EXPECT_FLOAT_EQ(builder.model.params[3].value, c.expected) << c.attributes;
    }
}

TEST_F(WithCustomResetValueTest, SlotSwitchesBetweenCustomAndDefaultReset)
{
    auto slider = builder.Build(R"(<softknob param="p3" type="customreset" custom-reset-value="0.7"/>)");
    CallUseCustomReset(*slider, 0);
    DoubleClick(*slider);
    EXPECT_FLOAT_EQ(builder.model.params[3].value, 0.3f);
    CallUseCustomReset(*slider, 1);
    DoubleClick(*slider);
    EXPECT_FLOAT_EQ(builder.model.params[3].value, 0.7f);
    // One gesture per reset.
    const std::vector<std::string> gestures = builder.model.Gestures();
    // Two double clicks came before the copy of the gestures was taken, one for the default and
    // one for the custom value.
    EXPECT_EQ(std::count(gestures.begin(), gestures.end(), "begin 3"), 2);
    EXPECT_EQ(std::count(gestures.begin(), gestures.end(), "end 3"), 2);

    // A value set out of the travel at run time stays inside it.
    slider->GetAttributesMap().GetEntry("custom-reset-value").setter(*slider, 4.0f);
    DoubleClick(*slider);
    EXPECT_FLOAT_EQ(builder.model.params[3].value, 1.0f);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
