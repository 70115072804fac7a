/*
 * Drives sliders with hand-made mouse and wheel events and checks the parameter values and the
 * begin and end calls that reach a recording controller generator. The fixture owns the generator,
 * so values outlive a single slider and tests set them again where a known start matters. Expected
 * numbers rest on a sensitivity of 0.004 per pixel, or 0.00025 when fine-tuning, and 20 pixels per
 * unit of wheel delta. Event times come from a running clock because the slider drops wheel events
 * with a repeated stamp.
 */
#include <gtest/gtest.h>

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/DebugFlags.h"
#include "jucebrenviklib/src/toolkit/graphics/BaseLookAndFeel.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"

namespace juce
{
// The toolkit's own step of its message loop (Linux); the test delivers the
// asynchronous results with it, as the host's loop would.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using SliderTesting::GestureControllerGenerator;
using SliderTesting::OpenSlider;
using SliderTesting::SliderTestEvent;

const juce::ModifierKeys kSliderMouseLeft(juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys kSliderMouseCtrlLeft(juce::ModifierKeys::leftButtonModifier |
                                              juce::ModifierKeys::ctrlModifier);

// Parameter 4 continuous at 0.5 (default 0.2), 1 five items, 3 one item,
// 5 continuous 0..10 with two decimals.
class ISliderMouseTest : public ::testing::Test
{
protected:
    ISliderMouseTest()
    {
        generator.params[1] = {"Mode", {"a", "b", "c", "d", "e"}, 0.0f, 0.0f, 0, {}};
        generator.params[3] = {"Single", {"only"}, 0.0f, 0.0f, 0, {}};
        generator.params[4] = {"Plain", {}, 0.5f, 0.2f, 0, {}};
        // With the 0 to 10 mapping below, 0.235 reads as 2.35, the start value of the continuous
        // discrete-wheel test.
        generator.params[5] = {"Time", {}, 0.235f, 0.0f, 0, {}};
        generator.mappings[5] =
            MappingTools::CreatePotardMapping(MappingTools::kMappingLinear, 2, 0.0f, 10.0f, 0.0f, 0.0f);
    }

    // The 200 pixel height matters to the follow-mouse test. The slider keeps using the fixture's
    // generator, so changes made by an earlier slider are still there.
    std::unique_ptr<OpenSlider> Make(uint32_t id, ISliderAttribute attributes = {})
    {
        auto slider = std::make_unique<OpenSlider>("knob", attributes, &generator, std::vector<uint32_t>{id});
        slider->setBounds(0, 0, 100, 200);
        slider->mDragDistance = 200;
        // Forgets calls made during construction and by earlier sliders, so that counts in a test
        // start from zero here.
        generator.calls.clear();
        return slider;
    }

    // Press at (10, fromY), drag through each y, release at the last one.
    void Drag(ISlider& slider, int fromY, std::initializer_list<std::pair<int, juce::ModifierKeys>> moves)
    {
        // Each drag gets its own block of 100 ms, and the events inside it are 1 ms apart.
        juce::int64 time = ++mClock * 100;
        const juce::Point<float> down(10.0f, static_cast<float>(fromY));
        slider.mouseDown(SliderTestEvent(slider, down.x, down.y, kSliderMouseLeft, time, down));
        int lastY = fromY;
        for (const auto& [y, mods] : moves)
        {
            slider.mouseDrag(SliderTestEvent(slider, 10.0f, static_cast<float>(y), mods, ++time, down));
            lastY = y;
        }
        // The release carries no modifiers or buttons, so it does not count as a right click.
        slider.mouseUp(SliderTestEvent(slider, 10.0f, static_cast<float>(lastY), {}, ++time, down));
    }

    void Wheel(ISlider& slider, float delta, bool smooth = false, juce::ModifierKeys mods = {})
    {
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = delta;
        wheel.isSmooth = smooth;
        // The stamp moves on by 100 ms per call. With a constant one, the second notch of a test
        // would be ignored.
        slider.mouseWheelMove(SliderTestEvent(slider, 5.0f, 5.0f, mods, ++mClock * 100), wheel);
    }

    size_t Count(const std::string& call) const
    {
        return static_cast<size_t>(std::count(generator.calls.begin(), generator.calls.end(), call));
    }

    // Declared first and therefore destroyed last, so JUCE stays initialised while the other
    // members go away.
    juce::ScopedJuceInitialiser_GUI mJuce;
    GestureControllerGenerator generator;
    juce::int64 mClock = 10;
};

TEST_F(ISliderMouseTest, DragMovesBySensitivityInOneGesture)
{
    struct Case
    {
        juce::ModifierKeys mods;
        float expected;
    };
    // Both cases travel 50 pixels: 50 x 0.004 = 0.2 and 50 x 0.00025 = 0.0125. The intermediate
    // stop at 80 shows that the first 20 pixels are not counted twice.
    const Case cases[] = {{kSliderMouseLeft, 0.7f}, {kSliderMouseCtrlLeft, 0.5125f}};
    for (const Case& c : cases)
    {
        // The previous turn of the loop left its result in the generator.
        generator.params[4].value = 0.5f;
        auto slider = Make(4);
        Drag(*slider, 100, {{80, c.mods}, {50, c.mods}});
        EXPECT_NEAR(generator.params[4].value, c.expected, 1e-4f);
        const std::vector<std::string> calls = generator.Gestures();
        // At least a begin, one write and an end. The assertion stops the test here, before front
        // and back are read from a list that might be empty.
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls.front(), "begin 4");
        EXPECT_EQ(calls.back(), "end 4");
        EXPECT_EQ(Count("begin 4"), 1u);
        EXPECT_EQ(Count("end 4"), 1u);
    }
}

TEST_F(ISliderMouseTest, FineTuneMidDragDoesNotJump)
{
    auto slider = Make(4);
    // The second move stays at 50 and only adds Ctrl. That switches to incremental moves with no
    // displacement, which is where a jump would show.
    Drag(*slider, 100, {{50, kSliderMouseLeft}, {50, kSliderMouseCtrlLeft}, {10, kSliderMouseCtrlLeft}});
    // 50 px at 0.004, then 40 px at 0.00025.
    EXPECT_NEAR(generator.params[4].value, 0.5f + 0.2f + 0.01f, 1e-4f);
}

// The debug window moves its selected slider with a Shift-drag: the value
// stays; an unselected slider still follows a Shift-drag.
TEST_F(ISliderMouseTest, AShiftDragLeavesTheDebugSelectedSliderValueAlone)
{
    const juce::ModifierKeys shift(juce::ModifierKeys::leftButtonModifier |
                                   juce::ModifierKeys::shiftModifier);
    auto slider = Make(4);
    DeclarativeUI::SetDebugSelected(*slider, true);
    Drag(*slider, 100, {{80, shift}, {50, shift}});
    EXPECT_FLOAT_EQ(generator.params[4].value, 0.5f);
    // Without Shift the slider follows the mouse even while it is selected.
    Drag(*slider, 100, {{50, kSliderMouseLeft}});
    EXPECT_GT(generator.params[4].value, 0.5f);

    generator.params[4].value = 0.5f;
    DeclarativeUI::SetDebugSelected(*slider, false);
    Drag(*slider, 100, {{50, shift}});
    EXPECT_GT(generator.params[4].value, 0.5f);
}

TEST_F(ISliderMouseTest, DragSensitivities)
{
    ISliderAttribute follow;
    follow.mFollowMouse = true;
    auto followSlider = Make(4, follow);
    // One pixel of a slider 200 pixels high is 1 / 200.
    EXPECT_FLOAT_EQ(followSlider->GetDragSensitivity(SliderTestEvent(*followSlider, 0, 0, {}, 1), 4), 0.005f);

    auto discrete = Make(1);
    // Five items have four steps: 0.02 / 4 beats the plain 0.004, and 0.005 / 4 beats the fine
    // 0.00025.
    EXPECT_FLOAT_EQ(discrete->GetDragSensitivity(SliderTestEvent(*discrete, 0, 0, {}, 1), 1), 0.005f);
    EXPECT_FLOAT_EQ(
        discrete->GetDragSensitivity(SliderTestEvent(*discrete, 0, 0, kSliderMouseCtrlLeft, 1), 1), 0.00125f);
    // A hundred items exceed the limit of 26 and so use the long-list rule, with 99 steps.
    generator.params[6] = {"Many", std::vector<std::string>(100, "x"), 0.0f, 0.0f, 0, {}};
    auto many = Make(6);
    EXPECT_FLOAT_EQ(many->GetDragSensitivity(SliderTestEvent(*many, 0, 0, {}, 1), 6), 0.06666667f / 99.0f);
}

TEST_F(ISliderMouseTest, WrapAndUnboundedDrag)
{
    ISliderAttribute wrap;
    wrap.mValueWrap = true;
    generator.params[4].value = 0.9f;
    auto wrapping = Make(4, wrap);
    Drag(*wrapping, 100, {{50, kSliderMouseLeft}});
    // 0.9 + 50 x 0.004 = 1.1, which wraps to 0.1.
    EXPECT_NEAR(generator.params[4].value, 0.1f, 1e-4f);

    // Pushed far past the top, the first pixel back lowers the value.
    generator.params[4].value = 0.9f;
    auto unbounded = Make(4);
    // The first move asks for 0.9 + 300 x 0.004 = 2.1, is held at 1 and takes a new anchor at
    // -200. One pixel back then gives 1 - 0.004 = 0.996.
    Drag(*unbounded, 100, {{-200, kSliderMouseLeft}, {-199, kSliderMouseLeft}});
    EXPECT_NEAR(generator.params[4].value, 0.996f, 1e-4f);
}

TEST_F(ISliderMouseTest, DragInterruptedByDisableOrHideEndsItsGesture)
{
    // Hiding acts on the slider itself, disabling on its parent, so the second case also shows
    // that a parent's state reaches the slider.
    for (const bool hide : {false, true})
    {
        juce::Component parent;
        parent.setBounds(0, 0, 300, 300);
        auto slider = Make(4);
        parent.addAndMakeVisible(*slider);
        const juce::Point<float> down(10.0f, 100.0f);
        slider->mouseDown(SliderTestEvent(*slider, 10, 100, kSliderMouseLeft, 1, down));
        slider->mouseDrag(SliderTestEvent(*slider, 10, 90, kSliderMouseLeft, 2, down));
        EXPECT_TRUE(slider->HasOpenGesture());
        if (hide)
            slider->setVisible(false);
        else
            parent.setEnabled(false);
        EXPECT_FALSE(slider->HasOpenGesture()) << hide;
        // The end has to be there before the release arrives.
        EXPECT_EQ(Count("end 4"), 1u) << hide;
        // The late release must neither repeat the end nor open anything.
        slider->mouseUp(SliderTestEvent(*slider, 10, 90, {}, 3, down));
        EXPECT_EQ(Count("begin 4"), 1u) << hide;
        EXPECT_EQ(Count("end 4"), 1u) << hide;
    }
}

TEST_F(ISliderMouseTest, DestroyedMidDragEndsItsGesture)
{
    auto slider = Make(4);
    slider->mouseDown(SliderTestEvent(*slider, 10, 100, kSliderMouseLeft, 1));
    slider.reset();
    // Comparing the whole list also shows that a press without a move writes no value.
    EXPECT_EQ(generator.calls, (std::vector<std::string>{"begin 4", "end 4"}));
}

TEST_F(ISliderMouseTest, DoubleClickResets)
{
    struct Case
    {
        bool reverse;
        std::optional<float> custom;
        juce::ModifierKeys mods;
        float start;
        float expected;
    };
    // In turn: the controller's default of 0.2, a custom reset at slider position 0.25 that leaves
    // a reversed parameter at 0.75, and Ctrl, which keeps the present value.
    const Case cases[] = {
        {false, std::nullopt, {}, 0.5f, 0.2f},
        {true, 0.25f, {}, 0.5f, 0.75f},
        {false, std::nullopt, juce::ModifierKeys(juce::ModifierKeys::ctrlModifier), 0.4f, 0.4f},
    };
    for (const Case& c : cases)
    {
        ISliderAttribute attributes;
        attributes.mReverse = c.reverse;
        attributes.mCustomResetValue = c.custom;
        generator.params[4].value = c.start;
        auto slider = Make(4, attributes);
        slider->mouseDoubleClick(SliderTestEvent(*slider, 5, 5, c.mods, 1));
        EXPECT_NEAR(generator.params[4].value, c.expected, 1e-5f);
        // Holds for the Ctrl case too: keeping the value still makes a complete gesture.
        EXPECT_EQ(generator.Gestures().front(), "begin 4");
        EXPECT_EQ(generator.Gestures().back(), "end 4");
    }
}

TEST_F(ISliderMouseTest, EveryWheelNotchMovesTheValue)
{
    ISliderAttribute attributes;
    attributes.mUseWheel = true;
    auto slider = Make(4, attributes);
    // The first notch after the pointer came in moves as far as the next.
    Wheel(*slider, 0.5f);
    // 0.5 x 20 = 10 pixels, times 0.004 = 0.04.
    EXPECT_NEAR(generator.params[4].value, 0.54f, 1e-5f);
    Wheel(*slider, 0.5f);
    EXPECT_NEAR(generator.params[4].value, 0.58f, 1e-5f);
    // A quarter notch down is 5 pixels, and Ctrl applies the fine sensitivity to the replayed
    // drag.
    Wheel(*slider, -0.25f, false, kSliderMouseCtrlLeft);
    EXPECT_NEAR(generator.params[4].value, 0.58f - 5.0f * 0.00025f, 1e-5f);
    EXPECT_EQ(Count("begin 4"), Count("end 4"));

    // Without the wheel, or Shift on a vertical slider, the wheel is passed on.
    ISliderAttribute off;
    auto passive = Make(4, off);
    Wheel(*passive, 0.5f);
    Wheel(*passive, 0.5f);
    Wheel(*slider, 0.5f, false, juce::ModifierKeys(juce::ModifierKeys::shiftModifier));
    // Making the passive slider cleared the list, so this covers the three notches that follow it.
    EXPECT_TRUE(generator.Gestures().empty());
    EXPECT_NEAR(generator.params[4].value, 0.58f - 5.0f * 0.00025f, 1e-5f);
}

// A right click opens the slider's menu inside its window, also when the
// button is held a while; a right drag fine-tunes and opens nothing;
// without "context-menu" there is no menu.
TEST_F(ISliderMouseTest, RightClickOpensTheSlidersMenu)
{
    // Declared before the window and the sliders, so it outlives the components that use it.
    BaseLookAndFeel look("menus");
    juce::Component window;
    window.setLookAndFeel(&look);
    window.setBounds(0, 0, 300, 300);
    ISliderAttribute attributes;
    attributes.mContextMenu = true;
    auto slider = Make(4, attributes);
    window.addAndMakeVisible(*slider);
    // The right button at x, pressed at down (in 100 ms steps) and seen at now.
    const auto right = [&](juce::Component& target, float x, int64_t down, int64_t now)
    {
        // The last argument imitates the toolkit's dragged flag, which also turns true for a press
        // held longer than two steps. A slider that relied on it would open no menu for the held
        // click.
        const juce::Time pressed(down * 100);
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, 10.0f},
                                juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier), 0.0f, 0.0f, 0.0f,
                                0.0f, 0.0f, &target, &target, juce::Time(now * 100), {10.0f, 10.0f}, pressed,
                                1, x != 10.0f || now - down > 2);
    };
    const auto click = [&](juce::Component& target, int64_t held)
    {
        const int64_t down = ++mClock;
        mClock += held;
        target.mouseDown(right(target, 10.0f, down, down));
        target.mouseUp(right(target, 10.0f, down, mClock));
    };
    const auto dismiss = []
    {
        // The menu closes and reports its result through posted messages, so the queue is drained
        // until nothing is pending.
        juce::PopupMenu::dismissAllActiveMenus();
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }
    };

    for (const int64_t held : {0, 5})
    {
        SCOPED_TRACE(held);
        click(*slider, held);
        // The slider and the menu, which opens as a child of the window.
        EXPECT_EQ(window.getNumChildComponents(), 2);
        dismiss();
        EXPECT_EQ(window.getNumChildComponents(), 1);
        // Dismissing the menu must not count as choosing its reset item.
        EXPECT_FLOAT_EQ(generator.params[4].value, 0.5f);
    }

    const int64_t down = ++mClock;
    slider->mouseDown(right(*slider, 10.0f, down, down));
    // A sideways move has no length along a vertical slider but still counts as a drag, so the
    // release opens no menu.
    slider->mouseDrag(right(*slider, 40.0f, down, ++mClock));
    slider->mouseUp(right(*slider, 40.0f, down, ++mClock));
    EXPECT_EQ(window.getNumChildComponents(), 1);

    auto plain = Make(4);
    window.addAndMakeVisible(*plain);
    click(*plain, 0);
    // The two sliders and nothing else: this one was made without the attribute.
    EXPECT_EQ(window.getNumChildComponents(), 2);
    dismiss();
    window.removeAllChildren();
    // Detached while both objects still exist, since a JUCE look-and-feel should not be destroyed
    // while a component refers to it.
    window.setLookAndFeel(nullptr);
}

TEST_F(ISliderMouseTest, DiscreteWheelSteps)
{
    ISliderAttribute attributes;
    attributes.mUseWheel = true;
    attributes.mDiscreteWheel = true;

    auto items = Make(1, attributes);
    Wheel(*items, 1.0f);
    // One of four steps up from the first item.
    EXPECT_FLOAT_EQ(generator.params[1].value, 0.25f);

    // One item has nowhere to go, and nothing divides by zero.
    auto single = Make(3, attributes);
    Wheel(*single, 1.0f);
    Wheel(*single, -1.0f);
    EXPECT_FLOAT_EQ(generator.params[3].value, 0.0f);
    // Not even an empty gesture is sent for a parameter that cannot move.
    EXPECT_TRUE(generator.Gestures().empty());

    auto time = Make(5, attributes);
    Wheel(*time, 1.0f);
    // 2.35 + 0.1 in displayed units. The normalised value is multiplied by 10 to compare on that
    // scale.
    EXPECT_NEAR(generator.params[5].value * 10.0f, 2.45f, 1e-4f);

    // A trackpad steps only once its deltas add up to 0.1.
    generator.params[5].value = 0.235f;
    Wheel(*time, 0.05f, true);
    EXPECT_FLOAT_EQ(generator.params[5].value, 0.235f);
    Wheel(*time, 0.05f, true);
    EXPECT_NEAR(generator.params[5].value * 10.0f, 2.45f, 1e-4f);
}

TEST_F(ISliderMouseTest, LearnModeBlocksDragAndReset)
{
    auto slider = Make(4);
    // Learn mode is set on the slider's own object for this parameter, the one its gate asks.
    slider->GetMidiAssignable(4).SetLearnModeOn(true);
    Drag(*slider, 100, {{50, kSliderMouseLeft}});
    slider->mouseDoubleClick(SliderTestEvent(*slider, 5, 5, {}, 1));
    EXPECT_FLOAT_EQ(generator.params[4].value, 0.5f);
    // The press still opens the gesture that the release closes.
    EXPECT_EQ(generator.calls, (std::vector<std::string>{"begin 4", "end 4"}));
}

// An internal parameter's id has the top bit set: the slider shows it,
// follows it and closes the gesture its drag opened, as for any other.
TEST_F(ISliderMouseTest, InternalParametersAreShownAndDraggedLikeOthers)
{
    // As an int32_t this id is negative. Only -1 may mean "none" in the slider; a test for ids
    // below zero would lose this parameter and leave its gesture open.
    constexpr uint32_t kInternal = 0x80000004u;
    generator.params[kInternal] = {"Internal", {}, 1.0f, 1.0f, 0, {}};
    auto slider = Make(kInternal);
    EXPECT_FLOAT_EQ(slider->GetDisplayedNormalisedValue(), 1.0f);
    generator.ChangeFromHost(kInternal, 0.5f);
    EXPECT_FLOAT_EQ(slider->GetLastPaintedValue(), 0.5f);
    // Drops whatever the change from the host recorded, so the counts below cover the drag alone.
    generator.calls.clear();
    Drag(*slider, 100, {{50, kSliderMouseLeft}});
    // The drag starts from the 0.5 set by the host, not from the 1.0 the slider was made with.
    EXPECT_NEAR(generator.params[kInternal].value, 0.7f, 1e-4f);
    EXPECT_EQ(Count("begin " + std::to_string(kInternal)), 1u);
    EXPECT_EQ(Count("end " + std::to_string(kInternal)), 1u);
    EXPECT_FALSE(slider->HasOpenGesture());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
