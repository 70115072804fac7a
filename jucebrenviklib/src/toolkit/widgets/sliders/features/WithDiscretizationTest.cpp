/*
 * Checks the snapping of drags by calling ApplyDragDelta on sliders built from XML, so no pointer
 * is needed. A table covers the step arithmetic on several display ranges, and a second test
 * covers the held modifiers, the slot that changes the number of steps, and an unknown modifier
 * name.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithDiscretization.h"

#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

class WithDiscretizationTest : public ::testing::Test
{
protected:
    WithDiscretizationTest() { builder.model.params[3] = {"Cutoff", {}, 0.0f, 0.0f, 0, {}}; }
    // The current modifiers are static and outlive the test: a Shift left set here would reach the
    // tests that follow, even after a failed assertion.
    ~WithDiscretizationTest() override { juce::ModifierKeys::currentModifiers = {}; }

    juce::ScopedJuceInitialiser_GUI mJuce;
    SliderTesting::XmlSliderBuilder builder;
};

TEST_F(WithDiscretizationTest, DragPositionsSnapToDisplaySteps)
{
    // The positions from, delta and expected are normalised, while min and max are display values.
    // The flag reanchor is the second half of the result, true when snapping gave a position other
    // than the starting one.
    struct Case
    {
        const char* attributes;
        float min;
        float max;
        float from;
        float delta;
        float expected;
        bool reanchor;
    };
    // In the second case 0.5 + 0.1 = 0.6 is 2.4 gaps of 0.25; it rounds to 2, back to 0.5, so
    // nothing moved and the flag is false. In the third, 1.4 is limited to 1 before it is rounded.
    const Case cases[] = {
        {R"(steps="5")", 0.0f, 1.0f, 0.0f, 0.3f, 0.25f, true},
        {R"(steps="5")", 0.0f, 1.0f, 0.5f, 0.1f, 0.5f, false},
        {R"(steps="5")", 0.0f, 1.0f, 0.5f, 0.9f, 1.0f, true},
        // Steps of 20 counted from display 0: 20, 40 ... 100.
        {R"(steps="5")", 20.0f, 100.0f, 0.0f, 0.3f, 0.25f, true},
        {R"(steps="5")", 20.0f, 100.0f, 0.0f, 0.05f, 0.0f, false},
        {R"(steps="5")", 20.0f, 100.0f, 0.25f, 0.01f, 0.25f, false},
        {R"(steps="1")", 0.0f, 1.0f, 0.1f, 0.3f, 0.4f, false},
        {"", 0.0f, 1.0f, 0.1f, 0.3f, 0.4f, false},
        // An empty display range has no steps: the drag is free.
        {R"(steps="5")", 50.0f, 50.0f, 0.1f, 0.3f, 0.4f, false},
    };
    for (const Case& c : cases)
    {
        MappingTools::PotardMapping mapping;
        mapping.min = c.min;
        mapping.max = c.max;
        // The mapping has to be in the model before the slider is used, since the steps are
        // counted on its display values.
        builder.model.mappings[3] = mapping;
        auto slider =
            builder.Build(std::string(R"(<softbar param="p3" type="discretized" )") + c.attributes + "/>");
        const auto [value, reanchor] = slider->ApplyDragDelta(3, c.from, c.delta);
        EXPECT_NEAR(value, c.expected, 1e-6f)
            << c.attributes << " " << c.min << " " << c.from << "+" << c.delta;
        EXPECT_EQ(reanchor, c.reanchor) << c.attributes << " " << c.min << " " << c.from << "+" << c.delta;
    }
    // No move stays put, snapping or not.
    auto slider = builder.Build(R"(<softbar param="p3" type="discretized" steps="5"/>)");
    // 0.3 lies between the steps 0.25 and 0.5, so this shows that a zero delta does not pull the
    // slider onto a step.
    EXPECT_EQ(slider->ApplyDragDelta(3, 0.3f, 0.0f), std::make_pair(0.3f, false));
}

TEST_F(WithDiscretizationTest, ModifiersAndSlotControlSnapping)
{
    auto slider = builder.Build(
        R"(<softbar param="p3" type="discretized" steps="5" apply-discretization-only-on="shift"/>)");
    // Shift is not held yet, so the drag is free and lands on 0.3.
    EXPECT_NEAR(slider->ApplyDragDelta(3, 0.0f, 0.3f).first, 0.3f, 1e-6f);
    // AdjustValue asks JUCE for the current modifiers, so setting this static stands in for a held
    // key.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR(slider->ApplyDragDelta(3, 0.0f, 0.3f).first, 0.25f, 1e-6f);

    SignalInfo info;
    ASSERT_TRUE(slider->GetSlot("SetNbDiscretizationSteps", info));
    boost::any_cast<std::function<void(int)>>(info.object)(3);
    // Three steps lie at 0, 0.5 and 1: 0.3 * 2 = 0.6 rounds to 1 gap, which is 0.5.
    EXPECT_NEAR(slider->ApplyDragDelta(3, 0.0f, 0.3f).first, 0.5f, 1e-6f);

    EXPECT_THROW(
        builder.Build(R"(<softbar param="p3" type="discretized" apply-discretization-only-on="hyper"/>)"),
        CException);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
