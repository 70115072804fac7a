/*
 * Checks how a slider bound to two parameters routes presses, drags, clicks and resets. Each case
 * builds a fresh slider, sends it mouse events and reads the outcome from the fixture's model:
 * parameter values, edit gestures and recorded calls. The element names the first parameter in its
 * own attribute and the second in a nested multiple_params. A modified press selects the second
 * parameter until the release, so the cases send both and then look for the first one again.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/DoubleSlider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using SimpleSliderTesting::kSimpleSliderCtrl;
using SimpleSliderTesting::kSimpleSliderLeft;
using SimpleSliderTesting::kSimpleSliderShift;

constexpr const char* kDoubleSliderXml =
    "<double_knob param='p1'><multiple_params param='p3'/></double_knob>";

class DoubleSliderTest : public SimpleSliderTesting::SimpleSliderFixture
{
};

// The 50 px upward drag adds 0.2 with the plain left button and with Shift; the modifiers decide
// which parameter takes it.
TEST_F(DoubleSliderTest, ModifiersEditTheSecondParameterUntilTheRelease)
{
    const struct
    {
        juce::ModifierKeys mods;
        int to;
        float first;
        float second;
    } cases[] = {
        {kSimpleSliderLeft, 100, 0.7f, 0.1f},
        {kSimpleSliderShift, 100, 0.5f, 0.3f},
        // Ctrl also fine-tunes: 125 px of 4000.
        {kSimpleSliderCtrl, 25, 0.5f, 0.13125f},
    };
    for (const auto& c : cases)
    {
        model.params[1].value = 0.5f;
        model.params[3].value = 0.1f;
        const auto slider = Build<DoubleSlider>(kDoubleSliderXml, 40, 200);
        Drag(*slider, {10, 150}, {{10, c.to}}, c.mods);
        EXPECT_NEAR(Value(1), c.first, 1e-5f);
        EXPECT_NEAR(Value(3), c.second, 1e-5f);
        const std::vector<std::string> edits = Edits();
        // The parameter whose expected value moved must own both ends of the edit gesture; the
        // other keeps its starting value.
        const std::string id = c.first != 0.5f ? "1" : "3";
        EXPECT_EQ(edits.front(), "begin " + id);
        EXPECT_EQ(edits.back(), "end " + id);
        EXPECT_EQ(slider->GetCurrentIdx(), 0);
        // Index -1 means the selected entry, so after the release it must give the first
        // controller again.
        EXPECT_EQ(&slider->GetParameterController(-1), slider->GetEntries()[0].controller.get());
    }
}

// The clicks the parameters hear (MIDI learn, the context menu): the
// selected one at each modified press and release, then the slider's own.
TEST_F(DoubleSliderTest, ModifiedPressesAndReleasesClickTheSelectedParameter)
{
    // A right press tells parameter 1 before the switch and parameter 3 after it, so the order of
    // the hooks matters as well as their number.
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    const struct
    {
        juce::ModifierKeys mods;
        std::vector<std::string> hooks;
    } cases[] = {
        {kSimpleSliderLeft, {"hook 1"}},
        {right, {"hook 1 popup", "hook 3 popup", "hook 3 popup"}},
        {kSimpleSliderShift, {"hook 3", "hook 3", "hook 3"}},
    };
    for (const auto& c : cases)
    {
        const auto slider = Build<DoubleSlider>(kDoubleSliderXml, 40, 200);
        slider->mouseDown(Event(*slider, 10, 150, c.mods, {10, 150}));
        slider->mouseUp(Event(*slider, 10, 150, c.mods, {10, 150}));
        std::vector<std::string> hooks;
        // Calls of other kinds are left out, so the comparison covers the clicks and their order.
        for (const std::string& call : model.calls)
            if (call.rfind("hook", 0) == 0)
                hooks.push_back(call);
        EXPECT_EQ(hooks, c.hooks) << c.mods.getRawFlags();
        EXPECT_EQ(slider->GetCurrentIdx(), 0);
    }
}

TEST_F(DoubleSliderTest, DoubleClickResetsBothWhateverTheModifiers)
{
    for (const juce::ModifierKeys mods : {kSimpleSliderLeft, kSimpleSliderShift})
    {
        model.params[1].value = 0.5f;
        model.params[3].value = 0.1f;
        const auto slider = Build<DoubleSlider>(kDoubleSliderXml, 40, 200);
        // With Shift this press selects the second parameter, which must not limit the reset to
        // that one.
        slider->mouseDown(Event(*slider, 10, 10, mods, {10, 10}));
        slider->mouseDoubleClick(Event(*slider, 10, 10, mods, {10, 10}));
        slider->mouseUp(Event(*slider, 10, 10, {}, {10, 10}));
        EXPECT_EQ(Value(1), 0.2f);
        EXPECT_EQ(Value(3), 0.7f);
    }
}

TEST_F(DoubleSliderTest, ItemOffsetNeedsADiscreteSecondParameter)
{
    EXPECT_NE(
        BuildError<DoubleSlider>(
            "<double_knob param='p2' discrete-value-offset='1'><multiple_params param='p3'/></double_knob>")
            .find("can be used only for discrete parameters"),
        std::string::npos);
    model.params[4].value = 0.0f;
    const auto slider = Build<DoubleSlider>(
        "<double_knob param='p2' discrete-value-offset='1'><multiple_params param='p4'/></double_knob>", 40,
        200);
    // p2 has 5 items and p4 has 128, so the count tells which parameter is selected.
    slider->mouseDown(Event(*slider, 10, 150, kSimpleSliderShift, {10, 150}));
    EXPECT_EQ(slider->GetValueCount(), 128);
    // The release carries no modifiers: going back to the first parameter must not depend on Shift
    // still being held.
    slider->mouseUp(Event(*slider, 10, 150, {}, {10, 150}));
    EXPECT_EQ(slider->GetValueCount(), 5);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
