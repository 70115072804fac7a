/*
 * Drives a slider built from XML through press, drag, release and double click, and reads the
 * second parameter back from the model after each step; a separate case checks that building fails
 * without that parameter.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithMouseDownParam.h"

#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using SliderTesting::SliderTestEvent;

TEST(WithMouseDownParamTest, TheParameterIsOneWhileTheButtonIsHeld)
{
    // Declared first so that it is destroyed last, after the builder and the sliders made in the
    // loop.
    juce::ScopedJuceInitialiser_GUI juce;
    // Reversing the slider must not turn the held state round: both passes expect the same four
    // values.
    for (const char* attributes : {"", R"(reverse="1")"})
    {
        SliderTesting::XmlSliderBuilder builder;
        builder.model.params[3] = {"Cutoff", {}, 0.5f, 0.5f, 0, {}};
        builder.model.params[4] = {"Touch", {}, 0.0f, 0.0f, 0, {}};
        auto slider =
            builder.Build(std::string(R"(<softbar param="p3" type="mousedownparam" )") + attributes +
                          R"(><multiple_params param="p4" title="mouse-down-param"/></softbar>)");
        const juce::Point<float> down(50.0f, 50.0f);
        const auto left = juce::ModifierKeys::leftButtonModifier;
        std::vector<float> seen;
        slider->mouseDown(SliderTestEvent(*slider, 50, 50, left, 1, down));
        seen.push_back(builder.model.params[4].value);
        slider->mouseDrag(SliderTestEvent(*slider, 50, 40, left, 2, down));
        seen.push_back(builder.model.params[4].value);
        slider->mouseUp(SliderTestEvent(*slider, 50, 40, {}, 3, down));
        seen.push_back(builder.model.params[4].value);
        // Neither a press nor a release, so the feature ignores it and the 0 from the release
        // stays.
        slider->mouseDoubleClick(SliderTestEvent(*slider, 50, 40, {}, 4, down));
        seen.push_back(builder.model.params[4].value);
        EXPECT_EQ(seen, (std::vector<float>{1.0f, 1.0f, 0.0f, 0.0f})) << attributes;
        // The slider still drags its own parameter.
        EXPECT_EQ(builder.model.params[3].value, 0.5f) << attributes;
    }
}

TEST(WithMouseDownParamTest, ASliderWithoutTheTitledParameterIsNotBuilt)
{
    juce::ScopedJuceInitialiser_GUI juce;
    SliderTesting::XmlSliderBuilder builder;
    builder.model.params[3] = {"Cutoff", {}, 0.5f, 0.5f, 0, {}};
    // Without the title the lookup gives a negative index, and the exception thrown in
    // SetAttributes has to come out through Build.
    EXPECT_THROW(builder.Build(R"(<softbar param="p3" type="mousedownparam"/>)"), CException);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
