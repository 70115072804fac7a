/*
 * Checks a multi-step animator by driving it through its slots and bound parameters, then
 * comparing where one widget shows and which signals were sent. The fixture builds a small view
 * from XML, replaces the animator's clock with a counter it moves by hand, and calls the timer
 * callback itself, so no test waits for real time. The expected rectangles come from the fractions
 * in the declared steps multiplied by the root's 200 x 100 pixels. Reading the signals also
 * empties their record, so each check sees only what came after the previous one.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/MultipleStepComponentAnimator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/actions/GroupActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
// Named: the unity build joins test files.
namespace MultipleStepComponentAnimatorTests
{

using testing::CallSlot;

// Clock units in one millisecond: TickAfter(50) moves the clock on by 50,000,000.
constexpr int64_t kMs = 1000000;

// A root R (200 x 100) holding w (50 x 50 at the origin).
constexpr const char* kView = R"(<smartcomponent title="R" x="0" y="0" w="200" h="100">
      <smartcomponent title="w" x="0" y="0" w="50" h="50"/></smartcomponent>)";

// w goes right, then down, then only grows, 100 ms a step.
std::string Animator(const std::string& attributes = "", const std::string& inside = "")
{
    // On the 200 x 100 root, 0.25 of the width and 0.5 of the height give 50 x 50, the widget's
    // own size, so the first two steps only move it. The first goes from x 0 to x 100, the second
    // from y 0 to y 50, and the third widens it from 50 to 100.
    return R"(<ms-component-animator title="ms" component="R" )" + attributes + ">" + inside +
           R"(<smartcomponent title="w">
        <step time-ms="100" initial-pos-x="0" initial-pos-y="0" initial-width="0.25" initial-height="0.5"
              final-pos-x="0.5" final-pos-y="0" final-width="0.25" final-height="0.5"/>
        <step time-ms="100" initial-pos-x="0.5" initial-pos-y="0" initial-width="0.25" initial-height="0.5"
              final-pos-x="0.5" final-pos-y="0.5" final-width="0.25" final-height="0.5"/>
        <step time-ms="100" initial-pos-x="0.5" initial-pos-y="0.5" initial-width="0.25" initial-height="0.5"
              final-pos-x="0.5" final-pos-y="0.5" final-width="0.5" final-height="0.5" easing="InQuad"/>
        <step initial-pos-x="0.9"/>
      </smartcomponent></ms-component-animator>)";
}

// Holds the hand-moved clock and the helpers that the tests share. An animator has to be built
// with BuildAnimator before M, TickAfter or Shown is of use.
class MultipleStepComponentAnimatorTest : public testing::GroupActionFixture
{
protected:
    // The parameters must be in the model before a view that names them is built. The tests rely
    // on the ids 20 and 21.
    MultipleStepComponentAnimatorTest()
    {
        model.params[20] = {"AnimPosition", {}, 0.0f, 0.0f, 0, {}};
        model.params[21] = {"AnimDisable", {}, 0.0f, 0.0f, 0, {}};
    }
    MultipleStepComponentAnimator& M() { return Get<MultipleStepComponentAnimator>("ms"); }
    // Builds, records the signals (from the build on when early) and drives
    // the clock.
    std::string BuildAnimator(const std::string& actions)
    {
        // A test may build several animators in turn; without this, signals of the previous one
        // would show up in the next check.
        signals.clear();
        const std::string error = Build(kView, actions);
        if (!error.empty())
            return error;
        // Done only after a build without error, since M() needs an animator to find. The lambda
        // reads the fixture's counter at each call, so later changes of it are seen at once.
        M().SetClock([this] { return now; });
        Record(M(), {"mscompanim_isrunning", "mscompanim_ended", "mscompanim_direction"});
        return error;
    }
    void TickAfter(double ms)
    {
        // Time moves before the frame runs, so the frame sees the whole interval as elapsed.
        now += static_cast<int64_t>(ms * static_cast<double>(kMs));
        M().timerCallback();
    }
    // Where w shows, transform included.
    juce::Rectangle<int> Shown() { return Widget("w").getBoundsInParent(); }
    // Joins the last count signals, each followed by a space, which is why the expected strings
    // end with one. With 7 recorded and a count of 3 it starts at index 4; with fewer than count
    // it returns them all. The earlier ones are dropped as well.
    std::string LastSignals(size_t count)
    {
        const std::vector<std::string> all = TakeSignals();
        std::string text;
        for (size_t i = all.size() > count ? all.size() - count : 0; i < all.size(); ++i)
            text += all[i] + " ";
        return text;
    }

    // Starts above 0 because a run's last time of 0 means that it has had no frame yet.
    int64_t now = 1000 * kMs;
};

TEST_F(MultipleStepComponentAnimatorTest, StepsRunForwardThenBackwardAndFollowTheRoot)
{
    ASSERT_EQ(BuildAnimator(Animator()), "");
    // A step without "time-ms" is no step.
    ASSERT_EQ(M().GetAnimated().size(), 1u);
    EXPECT_EQ(M().GetAnimated()[0].steps.size(), 3u);

    // The call runs a first frame itself, so the first step already has its start time and the
    // next tick counts in full.
    CallSlot(M(), "animate", 1);
    EXPECT_EQ(TakeSignals(),
              (std::vector<std::string>{"mscompanim_direction(1)", "mscompanim_isrunning(1)"}));
    EXPECT_TRUE(M().isTimerRunning());
    EXPECT_EQ(Shown(), juce::Rectangle<int>(0, 0, 50, 50));
    TickAfter(50);
    EXPECT_EQ(Shown(), juce::Rectangle<int>(50, 0, 50, 50));
    // 50 + 51 is 101 ms, just past the step's 100 ms, so the widget stands exactly on the final
    // rectangle.
    TickAfter(51);
    EXPECT_EQ(Shown(), juce::Rectangle<int>(100, 0, 50, 50));
    // The second step has had no frame yet. This tick of no length gives it a start time; the next
    // 50 ms are then half of its duration, and y is half of 50.
    TickAfter(0);
    TickAfter(50);
    EXPECT_EQ(Shown(), juce::Rectangle<int>(100, 25, 50, 50));
    TickAfter(51);
    TickAfter(0);
    // Only the size changes, along the step's own curve (62.5 wide).
    TickAfter(50);
    // InQuad at half time gives 0.5 * 0.5 = 0.25 of the way: 50 + 0.25 * 50 = 62.5, shown as 63
    // whole pixels.
    EXPECT_EQ(Shown(), juce::Rectangle<int>(100, 50, 63, 50));
    TickAfter(51);
    EXPECT_EQ(Shown(), juce::Rectangle<int>(100, 50, 100, 50));
    EXPECT_EQ(LastSignals(3), "mscompanim_isrunning(1) mscompanim_isrunning(0) mscompanim_ended() ");
    EXPECT_FALSE(M().isTimerRunning());
    // The layout's own bounds never changed.
    EXPECT_EQ(Widget("w").getBounds(), juce::Rectangle<int>(0, 0, 50, 50));

    // The root grows: w shows on its step at the new size.
    Widget("R").setSize(400, 200);
    // The same fractions on 400 x 200: x 0.5 * 400 = 200, y 0.5 * 200 = 100, width 200, height
    // 100.
    EXPECT_EQ(Shown(), juce::Rectangle<int>(200, 100, 200, 100));
    Widget("R").setSize(200, 100);

    // Backward: each step from its final rectangle to its initial one.
    CallSlot(M(), "animate", 0);
    EXPECT_EQ(Shown(), juce::Rectangle<int>(100, 50, 100, 50));
    for (int i = 0; i < 3; ++i)
    {
        // One tick to give the step its start time and one to pass its end. For the first step the
        // call has already run a frame, so the tick of no length adds nothing.
        TickAfter(0);
        TickAfter(101);
    }
    EXPECT_EQ(Shown(), juce::Rectangle<int>(0, 0, 50, 50));
    EXPECT_EQ(LastSignals(2), "mscompanim_isrunning(0) mscompanim_ended() ");

    // Below 0 starts no step.
    CallSlot(M(), "animate", -1);
    TickAfter(200);
    EXPECT_EQ(Shown(), juce::Rectangle<int>(0, 0, 50, 50));
}

TEST_F(MultipleStepComponentAnimatorTest, ASecondCallReversesAndAnInterruptionLeavesTheWidgetWhereItIs)
{
    ASSERT_EQ(BuildAnimator(Animator()), "");
    CallSlot(M(), "animateVoid");
    TickAfter(50);
    EXPECT_EQ(Shown().getX(), 50);
    // Back from where it stands, whatever the value.
    CallSlot(M(), "animate", 1);
    EXPECT_EQ(Shown().getX(), 50);
    // The way back takes the 50 ms already run, not the step's full 100: after 25 ms the widget is
    // halfway from 50 to 0.
    TickAfter(25);
    EXPECT_EQ(Shown().getX(), 25);
    TickAfter(26);
    EXPECT_EQ(Shown().getX(), 0);
    EXPECT_EQ(LastSignals(2), "mscompanim_isrunning(0) mscompanim_ended() ");

    CallSlot(M(), "animate", 1);
    TickAfter(30);
    TakeSignals();
    CallSlot(M(), "interuptVoid");
    // An interruption tells that the run stopped, but does not send the ended signal.
    EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"mscompanim_isrunning(0)"}));
    EXPECT_FALSE(M().isTimerRunning());
    TickAfter(30);
    EXPECT_EQ(Shown().getX(), 30);
    // The next call starts afresh.
    CallSlot(M(), "animate", 1);
    EXPECT_EQ(Shown().getX(), 0);
}

TEST_F(MultipleStepComponentAnimatorTest, OneWayDisabledAndDeletedWidgets)
{
    // One way: never backward.
    ASSERT_EQ(BuildAnimator(Animator(R"(is-one-way="1")")), "");
    CallSlot(M(), "animate", 1);
    for (int i = 0; i < 3; ++i)
    {
        TickAfter(0);
        TickAfter(101);
    }
    CallSlot(M(), "animate", 0);
    // A run begun by the call would show by now; the widget still stands on the last final
    // rectangle.
    TickAfter(50);
    EXPECT_EQ(Shown(), juce::Rectangle<int>(100, 50, 100, 50));

    // Disabled by its one parameter: placed at once, ended on the first frame.
    ASSERT_EQ(BuildAnimator(Animator(R"(param="AnimDisable")")), "");
    model.ChangeFromHost(21, 1.0f);
    CallSlot(M(), "animate", 1);
    EXPECT_EQ(Shown(), juce::Rectangle<int>(100, 50, 100, 50));
    // No isrunning(1) is sent here, unlike for a run that takes time.
    EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"mscompanim_direction(1)", "mscompanim_isrunning(0)",
                                                       "mscompanim_ended()"}));
    EXPECT_FALSE(M().isTimerRunning());

    // A widget deleted during its run is forgotten and the run ends.
    ASSERT_EQ(BuildAnimator(Animator()), "");
    CallSlot(M(), "animate", 1);
    Widget("R").DeleteChild(&Widget("w"));
    TakeSignals();
    TickAfter(50);
    // The frame that finds the widget gone still reports running first, then the stop and the end.
    EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"mscompanim_isrunning(1)", "mscompanim_isrunning(0)",
                                                       "mscompanim_ended()"}));
    // Nothing is checked afterwards: the call only has to return, with its one widget gone.
    CallSlot(M(), "animate", 0);
}

TEST_F(MultipleStepComponentAnimatorTest, APositionParameterShowsItsSideAtLoadAndAnimatesChanges)
{
    // Set before the build, because the side shown at load is read from it. 0.5 counts as forward,
    // while 0.2 and 0.0 below count as backward.
    model.params[20].value = 0.5f;
    ASSERT_EQ(BuildAnimator(Animator("", R"(<multiple_params param="AnimPosition"/>
                                            <multiple_params param="AnimDisable"/>)")),
              "");
    // The order of the multiple_params elements decides their roles: the first is the position,
    // the second the disable parameter.
    EXPECT_EQ(M().GetPositionParamId(), 20);
    EXPECT_EQ(M().GetDisableParamId(), 21);
    // Forward at load, without a run.
    EXPECT_EQ(Shown(), juce::Rectangle<int>(100, 50, 100, 50));
    EXPECT_FALSE(M().isTimerRunning());
    EXPECT_FALSE(M().IsDisabled());

    model.ChangeFromHost(20, 0.2f);
    EXPECT_FALSE(M().IsForward());
    EXPECT_EQ(TakeSignals(),
              (std::vector<std::string>{"mscompanim_direction(0)", "mscompanim_isrunning(1)"}));
    TickAfter(50);
    // Backward through the third step at half time: 100 - 0.25 * 50 = 87.5, shown as 88.
    EXPECT_EQ(Shown().getWidth(), 88);
    TakeSignals();
    // Still backward: nothing new.
    model.ChangeFromHost(20, 0.0f);
    EXPECT_TRUE(TakeSignals().empty());
}

TEST_F(MultipleStepComponentAnimatorTest, TheDeclarationIsCheckedWhenTheViewIsBuilt)
{
    // Pairs of a declaration and a part of the error it must give. The step with the bad to-front
    // has a time-ms, since a step without one is not taken as a step.
    const std::pair<std::string, std::string> refused[] = {
        {R"(<ms-component-animator title="ms" component="zz"/>)",
         "The Animator root component zz has not been found."},
        {R"(<ms-component-animator title="ms"><smartcomponent title="zz"/></ms-component-animator>)",
         "[MultipleStepComponentAnimator] Unknown component zz"},
        {R"(<ms-component-animator title="ms"><smartcomponent/></ms-component-animator>)",
         "Attribute (title) required not defined"},
        {R"(<ms-component-animator title="ms"><smartcomponent title="w"><step time-ms="5" to-front="yes"/>)"
         R"(</smartcomponent></ms-component-animator>)",
         "to-front"},
        {R"(<ms-component-animator title="ms"><smartcomponent title="w"><step time-ms="-5"/>)"
         R"(</smartcomponent></ms-component-animator>)",
         "[MultipleStepComponentAnimator] ms: time-ms must be 0 or more, not -5"},
    };
    for (const auto& [actions, message] : refused)
    {
        const std::string error = Build(kView, actions);
        EXPECT_NE(error.find(message), std::string::npos) << actions << ": " << error;
    }
}

} // namespace MultipleStepComponentAnimatorTests
} // namespace Brenvik::JuceBrenvikLib
