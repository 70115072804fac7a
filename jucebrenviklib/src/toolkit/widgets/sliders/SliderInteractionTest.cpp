/*
 * Plays whole mouse gestures on sliders built from XML and checks the values and gesture calls
 * that reach the recording model. A test builds a slider, which empties the record, puts a start
 * value into the model, sends press, drag and release events through the fixture's helpers and
 * compares what was written. In plain dragging 250 pixels of pointer travel cover the range 0 to
 * 1, so 25 pixels are worth 0.1; many expected values below rest on that scale. The automatic
 * reset is played by calling the timer's callback by hand, so its steps can be counted without
 * waiting.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/DebugFlags.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/Slider.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using SimpleSliderTesting::kSimpleSliderCtrl;
using SimpleSliderTesting::kSimpleSliderLeft;
using SliderInteractionPoint = juce::Point<int>;

class SliderInteractionTest : public SimpleSliderTesting::SimpleSliderFixture
{
protected:
    // Sets the step count through the slider's named slot. ASSERT_TRUE only leaves this helper, so
    // without the slot the test is marked as failed but the caller still runs on.
    void SetSteps(Slider& slider, int steps)
    {
        SignalInfo info;
        ASSERT_TRUE(slider.GetSlot("SetNbDiscretizationSteps", info));
        // any_cast needs the exact stored type: a slot that holds anything but
        // std::function<void(int)> throws boost::bad_any_cast here.
        boost::any_cast<std::function<void(int)>>(info.object)(steps);
    }
    size_t Writes() const
    {
        size_t count = 0;
        for (const std::string& edit : Edits())
            count += edit.rfind("set", 0) == 0 ? 1u : 0u;
        return count;
    }
};

TEST_F(SliderInteractionTest, DragsMoveByTheirLengthInOneGesture)
{
    // Screen y grows downwards, so 150 to 25 is 125 pixels up: 0.25 + 125/250 = 0.75. Ctrl makes
    // the same travel worth a sixteenth, 0.5/16 = 0.03125, unless fine-tune is off. Travel of 250
    // pixels down stops at 0. With follow-mouse the pointer's place counts instead of the travel,
    // 1 - 100/200 = 0.5. The discrete fader moves 200 of 400 pixels, again 0.5.
    const struct
    {
        const char* xml;
        uint32_t id;
        float from;
        SliderInteractionPoint to;
        juce::ModifierKeys mods;
        float value;
    } cases[] = {
        {"<knob param='p1'/>", 1, 0.25f, {10, 25}, kSimpleSliderLeft, 0.75f},
        {"<knob param='p1'/>", 1, 0.25f, {10, 25}, kSimpleSliderCtrl, 0.28125f},
        {"<knob param='p1' fine-tune='0'/>", 1, 0.25f, {10, 25}, kSimpleSliderCtrl, 0.75f},
        {"<knob param='p1'/>", 1, 0.25f, {10, 400}, kSimpleSliderLeft, 0.0f},
        {"<fader param='p1' style='kHorizontalBar'/>", 1, 0.25f, {135, 150}, kSimpleSliderLeft, 0.75f},
        {"<knob param='p1' follow-mouse='1'/>", 1, 0.25f, {10, 100}, kSimpleSliderLeft, 0.5f},
        // A discrete vertical fader takes twice its height.
        {"<fader param='p2' style='kVerticalFader'/>", 2, 0.0f, {10, -50}, kSimpleSliderLeft, 0.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xml);
        model.params[c.id].value = c.from;
        const auto slider = Build(c.xml, 40, 200);
        // The move of one pixel comes first so that the drag has two events, which together must
        // still make a single gesture.
        Drag(*slider, {10, 150}, {{10, 149}, c.to}, c.mods);
        EXPECT_NEAR(Value(c.id), c.value, 1e-5f);
        const std::vector<std::string> edits = Edits();
        // Fatal on purpose: front() and back() below need a list that is not empty.
        ASSERT_GE(edits.size(), 2u);
        const std::string id = std::to_string(c.id);
        EXPECT_EQ(edits.front(), "begin " + id);
        EXPECT_EQ(edits.back(), "end " + id);
        // The first and last entries alone would not show a gesture that was closed and reopened
        // between the two moves.
        EXPECT_EQ(std::count(edits.begin(), edits.end(), "begin " + id), 1);
    }
}

TEST_F(SliderInteractionTest, NormalDragsKeepTheFineOffsetOfThePress)
{
    // The value 0.1234 displays as 1.234. A normal drag works at one decimal but carries the rest
    // along: 25 pixels lead to 2.2, and the kept 0.034 makes 2.234, which is the value 0.2234.
    const char* xml = "<knob param='p1' mapping-min='0' mapping-max='10' mapping-precision='1' "
                      "mapping-precision-finetune='3'/>";
    model.params[1].value = 0.1234f;
    const auto slider = Build(xml, 40, 200);
    Drag(*slider, {10, 150}, {{10, 125}});
    EXPECT_NEAR(Value(1), 0.2234f, 1e-5f);

    // The model is written directly, without telling the slider, so the result holds only if the
    // press reads the current value. With Ctrl 40 pixels are worth 40/250/16 = 0.01, and three
    // decimals are kept.
    model.params[1].value = 0.1234f;
    Drag(*slider, {10, 150}, {{10, 110}}, kSimpleSliderCtrl);
    EXPECT_NEAR(Value(1), 0.1334f, 1e-5f);

    // A double-click with Ctrl drops the fine part, without it resets.
    model.params[1].value = 0.1234f;
    // The display 1.234 is cut to its normal precision, 1.2, which is the value 0.12. The plain
    // double-click further down goes to the default of p1, 0.2.
    slider->mouseDown(Event(*slider, 10, 10, kSimpleSliderCtrl, {10, 10}));
    slider->mouseDoubleClick(Event(*slider, 10, 10, kSimpleSliderCtrl, {10, 10}));
    EXPECT_NEAR(Value(1), 0.12f, 1e-5f);
    slider->mouseUp(Event(*slider, 10, 10, {}, {10, 10}));
    slider->mouseDoubleClick(Event(*slider, 10, 10, kSimpleSliderLeft, {10, 10}));
    EXPECT_NEAR(Value(1), 0.2f, 1e-5f);
}

// The debug window moves its selected slider with a Shift-drag: the value
// stays; unselected, the same drag moves it.
TEST_F(SliderInteractionTest, AShiftDragLeavesTheDebugSelectedSliderValueAlone)
{
    const juce::ModifierKeys shift(juce::ModifierKeys::leftButtonModifier |
                                   juce::ModifierKeys::shiftModifier);
    model.params[1].value = 0.25f;
    const auto slider = Build("<knob param='p1'/>", 40, 200);
    DeclarativeUI::SetDebugSelected(*slider, /*on=*/true);
    Drag(*slider, {10, 150}, {{10, 149}, {10, 25}}, shift);
    EXPECT_FLOAT_EQ(Value(1), 0.25f);
    DeclarativeUI::SetDebugSelected(*slider, /*on=*/false);
    Drag(*slider, {10, 150}, {{10, 149}, {10, 25}}, shift);
    // Only a larger value is asked for, so this test does not fix how far a Shift-drag moves an
    // unselected slider.
    EXPECT_GT(Value(1), 0.25f);
}

TEST_F(SliderInteractionTest, SteppedDragsAndClickToggles)
{
    model.params[1].value = 0.5f;
    const auto slider = Build("<knob param='p1'/>", 40, 200);
    SetSteps(*slider, 2);
    // An empty move list makes a click. With two steps each click flips the value: 0.5 goes to 0,
    // then 0 goes to 1.
    Drag(*slider, {10, 150}, {});
    EXPECT_EQ(Value(1), 0.0f);
    Drag(*slider, {10, 150}, {});
    EXPECT_EQ(Value(1), 1.0f);

    SetSteps(*slider, 5);
    model.params[1].value = 0.0f;
    // Five steps lie 0.25 apart. Ten pixels are too few to leave 0, while 60 pixels end two steps
    // up at 0.5, where plain dragging would give 60/250 = 0.24.
    Drag(*slider, {10, 150}, {{10, 140}});
    EXPECT_EQ(Value(1), 0.0f);
    Drag(*slider, {10, 150}, {{10, 120}, {10, 90}});
    EXPECT_EQ(Value(1), 0.5f);

    // No step count to divide by: plain dragging.
    SetSteps(*slider, 0);
    Drag(*slider, {10, 150}, {{10, 125}});
    EXPECT_NEAR(Value(1), 0.6f, 1e-5f);
}

TEST_F(SliderInteractionTest, CircularSlidersWrap)
{
    const auto slider = Build("<knob param='p1' circular='1'/>", 40, 200);
    model.params[1].value = 0.9f;
    // 75 pixels up add 0.3, and 0.9 + 0.3 = 1.2 wraps to 0.2. Then 125 pixels down take 0.5 away,
    // and -0.3 wraps to 0.7.
    Drag(*slider, {10, 150}, {{10, 75}});
    EXPECT_NEAR(Value(1), 0.2f, 1e-5f);
    Drag(*slider, {10, 50}, {{10, 175}});
    EXPECT_NEAR(Value(1), 0.7f, 1e-5f);
}

// After an unbounded drag the pointer goes back over the value, a margin
// (here 7.5 pixels) from the ends.
TEST_F(SliderInteractionTest, UnboundedDragsPutThePointerBackOverTheValue)
{
    // The margin is half the cursor size, 15/2. On 100 pixels the value 0 lies at 100 - 7.5 = 92.5
    // and the value 1 at 7.5, and the fraction is dropped: 92 and 7. Across its axis a fader uses
    // the middle, and the knob expects its centre.
    const struct
    {
        const char* xml;
        int width;
        int height;
        float value;
        SliderInteractionPoint point;
    } cases[] = {
        {"<fader param='p1' style='kVerticalFader' fader-cursor-size='15'/>", 40, 100, 0.0f, {20, 92}},
        {"<fader param='p1' style='kVerticalFader' fader-cursor-size='15'/>", 40, 100, 1.0f, {20, 7}},
        {"<fader param='p1' style='kHorizontalFader' fader-cursor-size='15'/>", 100, 40, 1.0f, {92, 20}},
        {"<fader param='p1' style='kVerticalBar'/>", 40, 100, 0.5f, {20, 50}},
        {"<knob param='p1'/>", 40, 100, 0.5f, {20, 50}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xml);
        const auto slider = Build(c.xml, c.width, c.height);
        EXPECT_EQ(slider->GetUnboundedReleasePoint(c.value), c.point);
    }
}

TEST_F(SliderInteractionTest, ReleaseGlidesToTheDefaultInsideTheGesture)
{
    model.params[1].value = 0.5f;
    const auto slider = Build("<knob param='p1' automatic-reset-ms='500'/>", 40, 200);
    TimerReset& timer = slider->GetResetTimer();
    // 50 pixels up turn 0.5 into 0.7. The release then starts the timer and leaves the gesture
    // open, so the host sees the glide as part of the same edit.
    Drag(*slider, {10, 150}, {{10, 100}});
    EXPECT_NEAR(Value(1), 0.7f, 1e-5f);
    ASSERT_TRUE(timer.isTimerRunning());
    EXPECT_EQ(timer.getTimerInterval(), 10);
    EXPECT_TRUE(slider->HasOpenGesture());
    // The begin of this gesture is dropped from the record here, so what follows was written by
    // the glide alone.
    model.calls.clear();

    std::vector<int> intervals;
    std::vector<float> values;
    // The bound of 100 ends the loop if the glide never stops. A reset of 500 ms at 10 ms a tick
    // must take 50 callbacks.
    while (timer.isTimerRunning() && values.size() < 100)
    {
        timer.timerCallback();
        values.push_back(Value(1));
        intervals.push_back(timer.isTimerRunning() ? timer.getTimerInterval() : 0);
    }
    ASSERT_EQ(values.size(), 50u);
    // The way from 0.7 to 0.2 is cut into 50 equal parts, so the first tick gives 0.69. The last
    // value is compared exactly: it has to be the default itself, without a rounding rest.
    EXPECT_NEAR(values.front(), 0.2f + 0.5f * 49.0f / 50.0f, 1e-5f);
    EXPECT_EQ(values.back(), 0.2f);
    // After the first callback the timer is set to 1, after the second it is back at 10.
    EXPECT_EQ(intervals[0], 1);
    EXPECT_EQ(intervals[1], 10);
    EXPECT_EQ(Edits().back(), "end 1");
    EXPECT_EQ(std::count(model.calls.begin(), model.calls.end(), "end 1"), 1);
    EXPECT_FALSE(slider->HasOpenGesture());

    // A press takes the value back from a running glide.
    Drag(*slider, {10, 150}, {{10, 100}});
    timer.timerCallback();
    model.calls.clear();
    slider->mouseDown(Event(*slider, 10, 150, kSimpleSliderLeft, {10, 150}));
    EXPECT_FALSE(timer.isTimerRunning());
    // The end of the glide's gesture must come before the begin of the new one, or begins and ends
    // would no longer pair up.
    EXPECT_EQ(Edits(), (std::vector<std::string>{"end 1", "begin 1"}));
}

TEST_F(SliderInteractionTest, NoGlideWithoutResetTime)
{
    // A missing attribute and a zero mean the same: the release ends the gesture at once.
    for (const char* xml : {"<knob param='p1'/>", "<knob param='p1' automatic-reset-ms='0'/>"})
    {
        SCOPED_TRACE(xml);
        const auto slider = Build(xml, 40, 200);
        Drag(*slider, {10, 150}, {{10, 100}});
        EXPECT_FALSE(slider->GetResetTimer().isTimerRunning());
        EXPECT_EQ(Edits().back(), "end 1");
    }
}

TEST_F(SliderInteractionTest, FadersJumpToClicksOutsideTheCursor)
{
    // Vertical places count from the bottom: y 20 of 200 is 0.9. The bars are 40 pixels wide, so
    // their tolerance is 10/40 = 0.25: x 10 is 0.25, just on the edge, and keeps 0.5, while x 8 is
    // 0.2 and jumps. Without a cursor size, or on a knob, a click moves nothing.
    const struct
    {
        const char* xml;
        SliderInteractionPoint press;
        float value;
    } cases[] = {
        // Tolerance: half of 20 px on 200 px around 0.5.
        {"<fader param='p1' style='kVerticalFader' fader-cursor-size='20'/>", {10, 95}, 0.5f},
        {"<fader param='p1' style='kVerticalFader' fader-cursor-size='20'/>", {10, 20}, 0.9f},
        {"<fader param='p1' style='kHorizontalBar' fader-cursor-size='20'/>", {10, 20}, 0.5f},
        {"<fader param='p1' style='kHorizontalBar' fader-cursor-size='20'/>", {8, 20}, 0.2f},
        {"<fader param='p1' style='kVerticalFader'/>", {10, 20}, 0.5f},
        {"<knob param='p1' fader-cursor-size='20'/>", {10, 20}, 0.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xml);
        model.params[1].value = 0.5f;
        const auto slider = Build(c.xml, 40, 200);
        Drag(*slider, c.press, {});
        EXPECT_NEAR(Value(1), c.value, 1e-5f);
    }
}

TEST_F(SliderInteractionTest, TypedValues)
{
    // Typed numbers are display values: 7.5 of 10 is 0.75. Text without a number keeps the value,
    // and numbers out of range go to the nearest end. For p2 the number is an item index: with
    // offset 1, "2" means index 1 of 0 to 4, so 0.25.
    const struct
    {
        const char* xml;
        uint32_t id;
        const char* text;
        float value;
    } cases[] = {
        {"<knob param='p1' style='kDraggableText' mapping-min='0' mapping-max='10'/>", 1, " 7.5", 0.75f},
        {"<knob param='p1' style='kDraggableText' mapping-min='0' mapping-max='10'/>", 1, "abc", 0.5f},
        {"<knob param='p1' style='kDraggableText' mapping-min='0' mapping-max='10'/>", 1, "99999", 1.0f},
        {"<knob param='p2' style='kDraggableText'/>", 2, "9", 1.0f},
        {"<knob param='p2' style='kDraggableText' discrete-value-offset='1'/>", 2, "2", 0.25f},
        {"<knob param='p2' style='kDraggableText' discrete-value-offset='1'/>", 2, "-4", 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.xml) + " " + c.text);
        model.params[1].value = 0.5f;
        model.params[2].value = 0.5f;
        const auto slider = Build(c.xml, 40, 20);
        juce::TextEditor* editor = slider->GetTextEditor();
        ASSERT_NE(editor, nullptr);
        editor->setVisible(true);
        // The false keeps setText from sending a change message, so the value can only come from
        // the Return key below.
        editor->setText(c.text, false);
        slider->textEditorReturnKeyPressed(*editor);
        EXPECT_NEAR(Value(c.id), c.value, 1e-5f);
        EXPECT_FALSE(editor->isVisible());
    }
}

TEST_F(SliderInteractionTest, DisabledSlidersIgnoreTheMouseUnlessToldOtherwise)
{
    model.params[1].value = 0.5f;
    const auto slider = Build("<knob param='p1'/>", 40, 200);
    slider->setEnabled(false);
    Drag(*slider, {10, 150}, {{10, 100}});
    EXPECT_EQ(Value(1), 0.5f);
    EXPECT_TRUE(Edits().empty());
    slider->SetReactToMouseWhenDisabled(true);
    Drag(*slider, {10, 150}, {{10, 100}});
    EXPECT_NEAR(Value(1), 0.7f, 1e-5f);
}

TEST_F(SliderInteractionTest, APressTakenByTheParameterMovesNothing)
{
    model.params[1].value = 0.5f;
    model.takePress = true;
    // The steps, the 50 pixels of travel and the reset time could each change the value or start
    // the timer. A taken press must stop all of them, yet begin and end are still sent as a pair.
    const auto slider = Build("<knob param='p1' automatic-reset-ms='100'/>", 40, 200);
    SetSteps(*slider, 2);
    Drag(*slider, {10, 150}, {{10, 100}});
    EXPECT_EQ(Value(1), 0.5f);
    EXPECT_EQ(Edits(), (std::vector<std::string>{"begin 1", "end 1"}));
    EXPECT_FALSE(slider->GetResetTimer().isTimerRunning());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
