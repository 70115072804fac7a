/*
 * Drives a slider of type "double" with synthetic mouse events and checks which of its two
 * parameters moves, which one the view shows, and what is painted and listed in the tooltip.
 * Parameters 1 and 2 live in the fixture's model. A knob is built from XML on top of that model,
 * and the results are read back from it, so values carry over from one drag to the next within a
 * test. The expected numbers rest on 0.004 of value per pixel, with upward movement raising the
 * value.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithSecondaryParam.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/SliderFeatureTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

const juce::ModifierKeys kSecondaryParamTestLeft(juce::ModifierKeys::leftButtonModifier);

class WithSecondaryParamTest : public SliderTesting::SliderFeatureTest
{
protected:
    WithSecondaryParamTest()
    {
        // The third entry is the current value and the fourth the one a double click resets to, so
        // a reset of Main from 0.5 must land on 0.25.
        model.params[1] = {"Main", {}, 0.5f, 0.25f, 0, {}};
        model.params[2] = {"Second", {}, 0.3f, 0.75f, 0, {}};
    }

    // The attributes are spliced in after a space inside the opening tag, so the caller passes
    // them without a leading blank.
    std::unique_ptr<ISlider> BuildDouble(const std::string& attributes = "")
    {
        return Build(R"(<softknob param="1" type="double" )" + attributes +
                     R"(><multiple_params param="2" title="secondary"/></softknob>)");
    }
};

TEST_F(WithSecondaryParamTest, ModifierPressEditsTheSecondaryUntilTheRelease)
{
    std::unique_ptr<ISlider> knob = BuildDouble();
    // The reference form of the cast throws std::bad_cast if the built slider lacks this feature,
    // which ends the test before any check reads it.
    auto& feature = dynamic_cast<WithSecondaryParam&>(*knob);
    EXPECT_EQ(knob->GetFeatureSetName(), "double");
    // Index 0 is the element's own param, so the first multiple_params entry gets index 1.
    EXPECT_EQ(feature.GetSecondaryIndex(), 1);

    // Shift and a 50 px drag at 0.004 per pixel: the secondary moves by 0.2
    // and the view shows it meanwhile.
    const juce::ModifierKeys shift = kSecondaryParamTestLeft.withFlags(juce::ModifierKeys::shiftModifier);
    const juce::Point<float> down(50.0f, 80.0f);
    knob->mouseDown(SliderTesting::SliderTestEvent(*knob, 50.0f, 80.0f, shift, 1, down));
    // Moving from y 80 to y 30 is 50 px upwards: 0.3 + 50 * 0.004 = 0.5.
    knob->mouseDrag(SliderTesting::SliderTestEvent(*knob, 50.0f, 30.0f, shift, 2, down));
    EXPECT_TRUE(feature.IsEditingSecondary());
    EXPECT_EQ(knob->GetParamIdxToPaint(), 1);
    EXPECT_NEAR(knob->GetDisplayedNormalisedValue(), 0.5f, 1e-5f);
    // The release carries no modifiers at all, yet it must still close the edit of parameter 2.
    // The feature therefore has to remember what the press began and can't work it out again from
    // the keys held.
    knob->mouseUp(SliderTesting::SliderTestEvent(*knob, 50.0f, 30.0f, {}, 3, down));
    EXPECT_NEAR(model.params[2].value, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(model.params[1].value, 0.5f);
    EXPECT_FALSE(feature.IsEditingSecondary());
    EXPECT_EQ(knob->GetParamIdxToPaint(), 0);
    const std::vector<std::string> gestures = model.Gestures();
    // Only the first and last calls are pinned, so how many value writes lie between them is left
    // open.
    EXPECT_EQ(gestures.front(), "begin 2");
    EXPECT_EQ(gestures.back(), "end 2");

    // Without a modifier the main parameter moves.
    Drag(*knob, 80.0f, 55.0f, kSecondaryParamTestLeft);
    // 25 px upwards adds 0.1 to the 0.5 that the shift drag left untouched.
    EXPECT_NEAR(model.params[1].value, 0.6f, 1e-5f);
    EXPECT_NEAR(model.params[2].value, 0.5f, 1e-5f);

    // A modifier press whose release is lost: the next plain press edits
    // and shows the main parameter again.
    knob->mouseDown(SliderTesting::SliderTestEvent(*knob, 50.0f, 80.0f, shift, 4, down));
    // No release follows this press on purpose. The view stays on index 1 until the next press
    // decides again.
    EXPECT_EQ(knob->GetParamIdxToPaint(), 1);
    Drag(*knob, 80.0f, 55.0f, kSecondaryParamTestLeft);
    EXPECT_FALSE(feature.IsEditingSecondary());
    EXPECT_EQ(knob->GetParamIdxToPaint(), 0);
    // The same 25 px again, now from 0.6. The secondary keeps its 0.5, as the lost press never
    // moved.
    EXPECT_NEAR(model.params[1].value, 0.7f, 1e-5f);
    EXPECT_NEAR(model.params[2].value, 0.5f, 1e-5f);
}

// Guards against taking any negative id as unresolved: only -1 means that, and an internal
// parameter is as editable as the others.
TEST_F(WithSecondaryParamTest, InternalSecondaryParameterTakesTheModifierDrag)
{
    // Internal parameters' ids have the top bit set: negative as int32.
    constexpr uint32_t kInternal = 0x80000002u;
    // The model is keyed by the unsigned id while the XML attribute holds the signed form of the
    // same bits: 2147483650 - 4294967296 = -2147483646.
    model.params[kInternal] = {"Second", {}, 0.3f, 0.75f, 0, {}};
    std::unique_ptr<ISlider> knob = Build(
        R"(<softknob param="1" type="double"><multiple_params param="-2147483646" title="secondary"/></softknob>)");
    Drag(*knob, 80.0f, 30.0f, kSecondaryParamTestLeft.withFlags(juce::ModifierKeys::shiftModifier));
    EXPECT_NEAR(model.params[kInternal].value, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(model.params[1].value, 0.5f);
}

// Both presses pick the secondary, but the drag speed differs: 50 px give 0.2 with the right
// button and 0.0125 with ctrl, which is 0.00025 per pixel, a sixteenth of the normal step.
TEST_F(WithSecondaryParamTest, OnlyCtrlSlowsTheSecondaryDrag)
{
    struct Case
    {
        int flags;
        float moved;
    };
    // The right button alone would pick the fine step on the main parameter.
    const Case cases[] = {
        {juce::ModifierKeys::rightButtonModifier, 0.2f},
        {juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier, 0.0125f}};
    for (const Case& c : cases)
    {
        std::unique_ptr<ISlider> knob = BuildDouble();
        Drag(*knob, 80.0f, 30.0f, juce::ModifierKeys(c.flags));
        EXPECT_NEAR(model.params[2].value, 0.3f + c.moved, 1e-5f) << c.flags;
        EXPECT_FLOAT_EQ(model.params[1].value, 0.5f) << c.flags;
        // The model outlives the knob of each round, so the start value is put back for the next
        // one.
        model.params[2].value = 0.3f;
    }
}

TEST_F(WithSecondaryParamTest, ModifierDoubleClickResetsTheSecondary)
{
    std::unique_ptr<ISlider> knob = BuildDouble();
    model.params[1].value = 0.9f;
    model.params[2].value = 0.1f;
    // The release drops the buttons but keeps the shift key, as when the key is still held while
    // the button goes up.
    const auto doubleClick = [&knob](juce::ModifierKeys mods)
    {
        knob->mouseDown(SliderTesting::SliderTestEvent(*knob, 50.0f, 50.0f, mods, 1));
        knob->mouseDoubleClick(SliderTesting::SliderTestEvent(*knob, 50.0f, 50.0f, mods, 2));
        knob->mouseUp(SliderTesting::SliderTestEvent(*knob, 50.0f, 50.0f, mods.withoutMouseButtons(), 3));
    };
    doubleClick(kSecondaryParamTestLeft.withFlags(juce::ModifierKeys::shiftModifier));
    EXPECT_FLOAT_EQ(model.params[2].value, 0.75f);
    EXPECT_FLOAT_EQ(model.params[1].value, 0.9f);
    // The preceding release must have ended the secondary edit, or this plain double click would
    // reset the wrong parameter.
    doubleClick(kSecondaryParamTestLeft);
    EXPECT_FLOAT_EQ(model.params[1].value, 0.25f);
}

TEST_F(WithSecondaryParamTest, ShowBothKeepsTheMainValueAndDrawsTheSecondaryMarker)
{
    model.params[1].value = 0.0f;
    std::unique_ptr<ISlider> knob = BuildDouble(R"(show-both-params="1" secondary-color="ff00ff00")");
    knob->GetBackground().SetColour(juce::Colour(0xff404040u));
    knob->GetForeground().SetColour(juce::Colour(0xffff8800u));

    // Green mid-ring at 0.3 (61 degrees left of the top) or at 0.7, within
    // the edge smoothing.
    const auto marker = [](const juce::Image& image, bool right)
    {
        // Columns 15 and 85 mirror each other in a picture 100 pixels wide, just as 0.3 and 0.7
        // mirror each other about 0.5, so one row serves both positions. The bounds leave some
        // room for smoothing.
        const juce::Colour pixel = image.getPixelAt(right ? 85 : 15, 31);
        return pixel.getGreen() > 240 && pixel.getRed() < 16 && pixel.getBlue() < 16;
    };
    juce::Image before = Paint(*knob);
    EXPECT_TRUE(marker(before, false));
    EXPECT_FALSE(marker(before, true));

    // 0.4 / 0.004 is 100 px, so the pointer ends at y -20, above the slider, and the drag must go
    // on counting there.
    Drag(*knob, 80.0f, 80.0f - 0.4f / 0.004f,
         kSecondaryParamTestLeft.withFlags(juce::ModifierKeys::shiftModifier));
    EXPECT_NEAR(model.params[2].value, 0.7f, 1e-5f);
    EXPECT_EQ(knob->GetParamIdxToPaint(), 0);
    juce::Image after = Paint(*knob);
    EXPECT_TRUE(marker(after, true));
    EXPECT_FALSE(marker(after, false));

    // Both states go side by side into one picture, so a single approved image covers the marker
    // before and after the drag.
    juce::Image sheet(juce::Image::ARGB, 200, 100, true);
    juce::Graphics g(sheet);
    g.drawImageAt(before, 0, 0);
    g.drawImageAt(after, 100, 0);
    EXPECT_TRUE(testing::MatchesApprovedPicture(sheet, "showboth"));
}

TEST_F(WithSecondaryParamTest, TooltipGetsTheSecondaryLineUnlessHidden)
{
    std::unique_ptr<ISlider> knob = BuildDouble();
    std::vector<TooltipLine> lines;
    knob->GetTooltipLines(lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].paramId, 1);
    EXPECT_EQ(lines[1].paramId, 2);
    EXPECT_EQ(lines[1].title, "Display Second");
    EXPECT_EQ(lines[1].text, "30%");
    EXPECT_EQ(lines[1].colour, 0x00ffffffu);
    EXPECT_FALSE(lines[1].flag);

    // While a modifier drag edits it, its line is highlighted.
    const juce::ModifierKeys shift = kSecondaryParamTestLeft.withFlags(juce::ModifierKeys::shiftModifier);
    knob->mouseDown(SliderTesting::SliderTestEvent(*knob, 50.0f, 50.0f, shift, 1));
    knob->GetTooltipLines(lines);
    EXPECT_TRUE(lines[1].flag);
    EXPECT_FALSE(lines[0].flag);
    knob->mouseUp(SliderTesting::SliderTestEvent(*knob, 50.0f, 50.0f, {}, 2));

    std::unique_ptr<ISlider> hidden = BuildDouble(R"(hide-secondary-tooltip="true")");
    // The list still holds two lines from the calls above. A size of 1 shows both that it is
    // filled afresh and that the secondary line is left out.
    hidden->GetTooltipLines(lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].paramId, 1);
}

TEST_F(WithSecondaryParamTest, ElementWithoutSecondaryTitleFails)
{
    // rfind with position 0 can match only at the start, so a result of 0 means that the message
    // begins with this text. What follows the bracket is left open.
    EXPECT_EQ(
        BuildError(
            R"(<softknob param="1" type="double"><multiple_params param="2" title="other"/></softknob>)")
            .rfind("(k) WithSecondaryParam requires a multiple-param with title \"secondary\" (", 0),
        0u);
    // Only the fact of an error is checked here, not its wording.
    EXPECT_NE(BuildError(R"(<softknob param="1" type="double" secondary-color="nocolour">)"
                         R"(<multiple_params param="2" title="secondary"/></softknob>)"),
              "");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
