/*
 * Checks when the secondary parameter takes over the slider's value, using real mouse calls on a
 * slider built from XML and a parameter model that the fixture holds. One test follows a whole
 * drag gesture, the other covers the double click, an id that is negative when signed, and the
 * error for a missing entry.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithNotifyOnMouseUp.h"

#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using SliderTesting::SliderTestEvent;

class WithNotifyOnMouseUpTest : public ::testing::Test
{
protected:
    WithNotifyOnMouseUpTest()
    {
        // The value 0.2 and the default 0.3 differ, so a copy of one cannot pass for a copy of the
        // other.
        builder.model.params[3] = {"Cutoff", {}, 0.2f, 0.3f, 0, {}};
        builder.model.params[4] = {"Copy", {}, 0.1f, 0.0f, 0, {}};
    }

    std::unique_ptr<ISlider> Build(const std::string& attributes = "")
    {
        return builder.Build(R"(<softbar param="p3" type="mouseupnotifier" )" + attributes +
                                 R"(><multiple_params param="p4" title="secondary"/></softbar>)",
                             100, 100);
    }

    // Members are destroyed in reverse order, so JUCE outlives the builder below.
    juce::ScopedJuceInitialiser_GUI mJuce;
    SliderTesting::XmlSliderBuilder builder;
};

TEST_F(WithNotifyOnMouseUpTest, TheCopyFollowsOncePerGesture)
{
    struct Case
    {
        const char* attributes;
        float dragTo;
        float copy;
    };
    // sensitivity 0.01 per pixel: 60 px up moves the value by 0.6.
    const Case cases[] = {{R"(sensitivity="0.01")", 40.0f, 0.8f},
                          {R"(sensitivity="0.01")", 100.0f, 0.2f},
                          {R"(sensitivity="0.01" reverse="1")", 100.0f, 0.2f}};
    for (const Case& c : cases)
    {
        // The model is shared by all cases and keeps the last drag's result, so both values are
        // set back before each build.
        builder.model.params[3].value = 0.2f;
        builder.model.params[4].value = 0.1f;
        auto slider = Build(c.attributes);
        const juce::Point<float> down(50.0f, 100.0f);
        slider->mouseDown(SliderTestEvent(*slider, 50, 100, juce::ModifierKeys::leftButtonModifier, 1, down));
        slider->mouseDrag(
            SliderTestEvent(*slider, 50, c.dragTo, juce::ModifierKeys::leftButtonModifier, 2, down));
        // During the drag the copy still holds its starting 0.1; only the release writes it.
        EXPECT_FLOAT_EQ(builder.model.params[4].value, 0.1f) << c.attributes;
        slider->mouseUp(SliderTestEvent(*slider, 50, c.dragTo, {}, 3, down));
        EXPECT_NEAR(builder.model.params[4].value, builder.model.params[3].value, 1e-6f) << c.attributes;
        EXPECT_NEAR(builder.model.params[4].value, c.copy, 1e-5f) << c.attributes;
        // The feature returns true for the release, and the slider must still close its gesture.
        EXPECT_FALSE(slider->HasOpenGesture()) << c.attributes;
    }
}

TEST_F(WithNotifyOnMouseUpTest, DoubleClickCopiesTheDefaultAndResets)
{
    for (const char* attributes : {"", R"(reverse="1")"})
    {
        auto slider = Build(attributes);
        slider->mouseDoubleClick(SliderTestEvent(*slider, 50, 50, {}, 1));
        EXPECT_FLOAT_EQ(builder.model.params[3].value, 0.3f) << attributes;
        EXPECT_FLOAT_EQ(builder.model.params[4].value, 0.3f) << attributes;
    }
    // An internal copy parameter: its id has the top bit set.
    constexpr uint32_t kInternal = 0x80000004u;
    builder.model.params[kInternal] = {"Copy", {}, 0.1f, 0.0f, 0, {}};
    // -2147483644 is 0x80000004 read as a signed 32-bit number. Only -1 means no parameter, so a
    // check for any negative id would lose this copy.
    auto internal = builder.Build(
        R"(<softbar param="p3" type="mouseupnotifier"><multiple_params param="-2147483644" title="secondary"/></softbar>)",
        100, 100);
    internal->mouseDoubleClick(SliderTestEvent(*internal, 50, 50, {}, 1));
    EXPECT_FLOAT_EQ(builder.model.params[kInternal].value, 0.3f);
    try
    {
        builder.Build(R"(<softbar param="p3" type="mouseupnotifier"/>)");
        // Reached only if Build does not throw; without it the test would pass silently.
        FAIL() << "built without its secondary parameter";
    }
    catch (const CException& e)
    {
        EXPECT_NE(std::string(e.what()).find(
                      "(k) WithNotifyOnMouseUp requires a multiple-param with title \"secondary\" "),
                  std::string::npos)
            << e.what();
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
