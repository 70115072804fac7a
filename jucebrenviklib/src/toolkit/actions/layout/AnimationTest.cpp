/*
 * Builds small views holding a panel, a button and one animation, then checks frames, alpha,
 * visibility and signals step by step. The fixture replaces the animation's clock with a counter
 * and calls the timer callback by hand, so a test decides when each frame comes. Setting a widget
 * visible already shows the first frame, which is why a run of n steps needs n - 1 further ticks
 * to reach its last frame and one more to end. The first visibility change after a build passes
 * without a run, so the tests spend one change before the one they examine.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/Animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/actions/GroupActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonBase.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/ImageSliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
// Named: the unity build joins test files.
namespace AnimationTests
{

using testing::CallSlot;

// Nanoseconds in a millisecond, the unit of the animation's clock.
constexpr int64_t kMs = 1000000;

// A panel p and a button b.
constexpr const char* kView = R"(<smartcomponent title="p" x="0" y="0" w="40" h="20"/>
    <button title="b" x="0" y="30" w="20" h="20"/>)";

std::string AnimationOf(const std::string& attributes, const std::string& component = "p")
{
    return R"(<animation title="an" component=")" + component + R"(" )" + attributes + "/>";
}

class AnimationTest : public testing::GroupActionFixture
{
protected:
    Animation& An() { return Get<Animation>("an"); }
    // Returns the build error, or an empty string on success. After a failure the animation is not
    // looked up, as it may not exist. The clock can be replaced after the build because the
    // animation first reads it when a run starts.
    std::string BuildAnimation(const std::string& attributes, const std::string& component = "p")
    {
        signals.clear();
        const std::string error = Build(kView, AnimationOf(attributes, component));
        if (!error.empty())
            return error;
        An().SetClock([this] { return now; });
        Record(An(), {"AnimationStarted", "AnimationEnded", "AnimationLastStep"});
        return error;
    }
    // One frame, ms after the last one.
    void FrameAfter(double ms = 0.0)
    {
        now += static_cast<int64_t>(ms * static_cast<double>(kMs));
        An().timerCallback();
    }
    float Alpha() { return Widget("p").getAlpha(); }
    // "strip1.png" ... in frame colours, one file per frame.
    void WriteStrip(int frames)
    {
        // Files are numbered from 1 because ShowFrame asks for step 0 as frame 1.
        for (int frame = 1; frame <= frames; ++frame)
            folder.Write("strip" + std::to_string(frame) + ".png",
                         ImageSliderTesting::StripPng(
                             40, 20,
                             [frame](juce::Image& image) {
                                 image.clear(image.getBounds(), ImageSliderTesting::StripFrameColour(frame));
                             }));
    }
    // The colour p shows in its middle.
    juce::Colour Shown()
    {
        const juce::Image image = Widget("p").createComponentSnapshot(Widget("p").getLocalBounds());
        // The panel is 40 by 20, so this is its centre.
        return image.getPixelAt(20, 10);
    }

    // Stands still unless FrameAfter moves it.
    int64_t now = 1000 * kMs;
};

TEST_F(AnimationTest, AShowFadesInFrameByFrameAndEnds)
{
    ASSERT_EQ(BuildAnimation(R"(time-ms="500" nb-step="11" type="show" alpha-fading="1" easing="InQuad")"),
              "");
    // The first change passes without a run; hiding a "show" is not animated.
    Widget("p").setVisible(false);
    EXPECT_FALSE(Visible("p"));
    EXPECT_TRUE(signals.empty());

    Widget("p").setVisible(true);
    EXPECT_TRUE(Visible("p"));
    // 500 ms over the 10 intervals between 11 frames.
    EXPECT_EQ(An().GetFramePeriodMs(), 50);
    EXPECT_TRUE(An().isTimerRunning());
    EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"AnimationStarted()"}));
    // The curve shapes the alpha, to the toolkit's 8 bits.
    EXPECT_NEAR(Alpha(), 0.0f, 0.5f / 255.0f);
    // Step 0 was shown by setVisible, so these ten ticks show steps 1 to 10. InQuad squares the
    // alpha: step 5 is expected at 0.25. The tolerance leaves room for rounding to 1/255.
    for (int step = 1; step <= 10; ++step)
    {
        FrameAfter(50);
        const float expected = std::pow(static_cast<float>(step) / 10.0f, 2.0f);
        EXPECT_NEAR(Alpha(), expected, 0.6f / 255.0f) << step;
    }
    // The signal comes with the frame of step 10; the run ends one tick later.
    EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"AnimationLastStep()"}));
    FrameAfter(50);
    EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"AnimationEnded()"}));
    EXPECT_FALSE(An().isTimerRunning());
    EXPECT_EQ(An().GetCurrentStep(), 0);
    EXPECT_TRUE(Visible("p"));

    // Hiding is not animated.
    Widget("p").setVisible(false);
    EXPECT_FALSE(Visible("p"));
    EXPECT_TRUE(signals.empty());

    // One step: a single frame at the end value, then the end.
    ASSERT_EQ(BuildAnimation(R"(time-ms="80" nb-step="1" type="show" alpha-fading="1")"), "");
    Widget("p").setVisible(false);
    Widget("p").setVisible(true);
    EXPECT_EQ(An().GetFramePeriodMs(), 80);
    // A single step uses the end value of the fade at once, inside setVisible.
    EXPECT_EQ(Alpha(), 1.0f);
    FrameAfter(80);
    EXPECT_EQ(TakeSignals(),
              (std::vector<std::string>{"AnimationStarted()", "AnimationLastStep()", "AnimationEnded()"}));
}

// Three steps over 100 ms give ticks 50 ms apart and alphas of 1, 0.5 and 0. The third tick after
// the start finds no step left, and that is when the widget is hidden.
TEST_F(AnimationTest, AHideKeepsTheWidgetOnScreenUntilItsLastFrame)
{
    ASSERT_EQ(BuildAnimation(R"(time-ms="100" nb-step="3" type="hide" alpha-fading="1")"), "");
    Widget("p").setVisible(true);
    Widget("p").setVisible(false);
    EXPECT_TRUE(Visible("p"));
    // The request is already recorded as hidden while the component itself is still on screen.
    EXPECT_FALSE(Widget("p").GetRequestedVisible());
    EXPECT_NEAR(Alpha(), 1.0f, 1e-6f);
    FrameAfter(50);
    FrameAfter(50);
    EXPECT_NEAR(Alpha(), 0.0f, 1e-6f);
    EXPECT_TRUE(Visible("p"));
    FrameAfter(50);
    EXPECT_FALSE(Visible("p"));
    EXPECT_EQ(TakeSignals(),
              (std::vector<std::string>{"AnimationStarted()", "AnimationLastStep()", "AnimationEnded()"}));

    // Shown again half-way through a hide, it rests fully opaque.
    Widget("p").setVisible(true);
    Widget("p").setVisible(false);
    FrameAfter(50);
    EXPECT_LT(Alpha(), 1.0f);
    // Play cuts the hiding run and puts the alpha back to that of step 0, without waiting for the
    // run's end.
    Widget("p").setVisible(true);
    EXPECT_TRUE(Visible("p"));
    EXPECT_FALSE(An().isTimerRunning());
    EXPECT_EQ(Alpha(), 1.0f);

    // Looping: at the end it starts again, with the widget hidden.
    ASSERT_EQ(BuildAnimation(R"(time-ms="100" nb-step="3" type="hide" loop="1")"), "");
    Widget("p").setVisible(true);
    Widget("p").setVisible(false);
    // Two ticks show steps 1 and 2; the third ends the run, hides the widget and starts the next
    // pass in the same call. That is why a second start signal follows the end signal.
    for (int frame = 0; frame < 3; ++frame)
        FrameAfter(50);
    EXPECT_FALSE(Visible("p"));
    EXPECT_TRUE(An().isTimerRunning());
    EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"AnimationStarted()", "AnimationLastStep()",
                                                       "AnimationEnded()", "AnimationStarted()"}));
}

TEST_F(AnimationTest, SignalsHoldCancelSpeedAndEnableTheRuns)
{
    // A hide waits for "TrigAnimation"; a show needs no run and passes.
    ASSERT_EQ(BuildAnimation(R"(time-ms="100" nb-step="3" type="hide" trig-on-signal="1")"), "");
    Widget("p").setVisible(true);
    Widget("p").setVisible(false);
    EXPECT_TRUE(Visible("p"));
    EXPECT_FALSE(An().isTimerRunning());
    CallSlot(An(), "TrigAnimation");
    EXPECT_TRUE(An().isTimerRunning());
    for (int frame = 0; frame < 3; ++frame)
        FrameAfter(50);
    EXPECT_FALSE(Visible("p"));
    // The widget is shown without "TrigAnimation", because a "hide" animation has nothing to play
    // for this change.
    Widget("p").setVisible(true);
    EXPECT_TRUE(Visible("p"));

    // A cancelled start runs nothing and refuses its change, once.
    ASSERT_EQ(BuildAnimation(R"(time-ms="100" nb-step="3" type="hide")"), "");
    Widget("p").setVisible(true);
    CallSlot(An(), "CancelAnimation");
    Widget("p").setVisible(false);
    EXPECT_TRUE(Visible("p"));
    EXPECT_FALSE(An().isTimerRunning());
    EXPECT_TRUE(TakeSignals().empty());
    // The refused hide did not change the visibility the animation remembers, so the next hide
    // still counts as a change and plays.
    Widget("p").setVisible(true);
    Widget("p").setVisible(false);
    EXPECT_TRUE(An().isTimerRunning());
    // Disabled, it lets every change through.
    CallSlot(An(), "SetEnabled", 0);
    Widget("p").setVisible(true);
    // With the animation disabled the hide takes effect at once, not after three frames.
    Widget("p").setVisible(false);
    EXPECT_FALSE(Visible("p"));

    // Speed 0 pauses; 2 resumes with a frame at once and half the period.
    ASSERT_EQ(BuildAnimation(R"(time-ms="500" nb-step="11" type="show")"), "");
    Widget("p").setVisible(false);
    Widget("p").setVisible(true);
    FrameAfter(50);
    // One step from the frame shown by setVisible and one from the tick.
    EXPECT_EQ(An().GetCurrentStep(), 2);
    CallSlot(An(), "SetRelativeSpeed", 0.0);
    EXPECT_FALSE(An().isTimerRunning());
    // Leaving speed 0 calls Frame directly, which moves the step from 2 to 3. The period is 500 /
    // (10 x 2) = 25 ms.
    CallSlot(An(), "SetRelativeSpeed", 2.0);
    EXPECT_EQ(An().GetCurrentStep(), 3);
    EXPECT_EQ(An().GetFramePeriodMs(), 25);
    EXPECT_TRUE(An().isTimerRunning());
    // A refused speed changes nothing.
    CallSlot(An(), "SetRelativeSpeed", -1.0);
    EXPECT_EQ(An().GetRelativeSpeed(), 2.0f);
}

TEST_F(AnimationTest, AnImageStripPlaysForwardOrBackward)
{
    WriteStrip(11);
    // The extension is given without its dot, which Create adds.
    ASSERT_EQ(BuildAnimation(R"(time-ms="500" nb-step="11" type="show" img-path="strip" img-ext="png")"), "");
    EXPECT_EQ(An().GetDeclaration().imageExtension, ".png");
    Widget("p").setVisible(false);
    Widget("p").setVisible(true);
    EXPECT_EQ(Shown(), ImageSliderTesting::StripFrameColour(1));
    FrameAfter(50);
    FrameAfter(50);
    EXPECT_EQ(Shown(), ImageSliderTesting::StripFrameColour(3));
    EXPECT_TRUE(testing::MatchesApprovedPicture(
        Widget("p").createComponentSnapshot(Widget("p").getLocalBounds()), "animation-strip"));
    // Step 3 of 11 becomes step 7 of the reversed strip: the same frame.
    EXPECT_EQ(An().GetCurrentStep(), 3);
    CallSlot(An(), "SetReversed", 1);
    // Step 7 reversed shows frame 10 - 7 + 1 = 4, and step 8 shows frame 3.
    EXPECT_EQ(An().GetCurrentStep(), 7);
    FrameAfter(50);
    EXPECT_EQ(Shown(), ImageSliderTesting::StripFrameColour(4));
    FrameAfter(50);
    EXPECT_EQ(Shown(), ImageSliderTesting::StripFrameColour(3));
    // At the end the widget shows its own background again.
    for (int frame = 0; frame < 3; ++frame)
        FrameAfter(50);
    EXPECT_FALSE(An().isTimerRunning());
    EXPECT_EQ(Shown(), juce::Colour(0x00000000u));
}

// The constant has to be declared in the view, so the test writes its own document instead of
// using BuildAnimation. The clock is not replaced: the one frame checked is shown inside
// setVisible and does not depend on the time.
TEST_F(AnimationTest, AnImageStripNamedByAConstantIsFound)
{
    WriteStrip(3);
    const std::string main = folder.Write(
        "main.xml",
        std::string(R"(<rootnode syntax_version="2"><constants><string name="STRIP" value="strip"/>)"
                    R"(</constants><components>)") +
            kView + "</components><actions>" +
            AnimationOf(R"(time-ms="100" nb-step="3" type="show" img-path="${STRIP}")") +
            "</actions></rootnode>");
    builder = std::make_unique<SliderTesting::ModelViewBuilder>(root, model);
    builder->BuildUI(main);
    ASSERT_EQ(builder->GetLastError(), "");
    EXPECT_EQ(An().GetDeclaration().imagePath, "strip");
    Widget("p").setVisible(false);
    Widget("p").setVisible(true);
    EXPECT_EQ(Shown(), ImageSliderTesting::StripFrameColour(1));
}

TEST_F(AnimationTest, AButtonSwitchedOnStartsAnOnAnimation)
{
    // For a type other than "show" the fade defaults to 1 down to 0, hence full alpha on the first
    // frame and 0.5 on the second of three.
    ASSERT_EQ(BuildAnimation(R"(time-ms="100" nb-step="3" type="on" alpha-fading="1")", "b"), "");
    auto& button = dynamic_cast<ButtonBase&>(Widget("b"));
    button.SetToggleState(true);
    EXPECT_TRUE(An().isTimerRunning());
    EXPECT_NEAR(Widget("b").getAlpha(), 1.0f, 1e-6f);
    FrameAfter(50);
    EXPECT_NEAR(Widget("b").getAlpha(), 0.5f, 1.0f / 255.0f);
    // No signal announces a button's run.
    EXPECT_TRUE(signals.empty());
    FrameAfter(50);
    FrameAfter(50);
    EXPECT_FALSE(An().isTimerRunning());
    // The end of a button's run hides nothing.
    EXPECT_TRUE(Visible("b"));
    // Switching off does not match the type "on", so nothing starts.
    button.SetToggleState(false);
    EXPECT_FALSE(An().isTimerRunning());

    // "SetEnabled" governs the visibility runs only: a toggle still plays.
    CallSlot(An(), "SetEnabled", 0);
    button.SetToggleState(true);
    EXPECT_TRUE(An().isTimerRunning());
    // The earlier run left the button at alpha 0; the new one starts again from step 0 at full
    // alpha.
    EXPECT_NEAR(Widget("b").getAlpha(), 1.0f, 1e-6f);
    FrameAfter(50);
    EXPECT_NEAR(Widget("b").getAlpha(), 0.5f, 1.0f / 255.0f);
}

TEST_F(AnimationTest, AWidgetDeletedDuringARunIsForgotten)
{
    ASSERT_EQ(BuildAnimation(R"(time-ms="100" nb-step="3" type="hide")"), "");
    Widget("p").setVisible(true);
    Widget("p").setVisible(false);
    root.DeleteChild(&Widget("p"));
    EXPECT_EQ(An().GetWidget(), nullptr);
    EXPECT_FALSE(An().isTimerRunning());
    // These calls must get by without a widget: the tick stops the timer, the path is stored
    // without loading, and the speed is kept with no run to resume.
    FrameAfter(50);
    CallSlot(An(), "SetImgPath", std::string("strip"));
    CallSlot(An(), "SetRelativeSpeed", 2.0);
}

TEST_F(AnimationTest, TheDeclarationIsCheckedWhenTheViewIsBuilt)
{
    // Each pair holds the attributes and a part of the error they must cause. The value 3000000000
    // is above INT_MAX and is refused while reading, whereas a zero is read normally and refused
    // by the constructor. Type "on" fails because p is a panel and not a button.
    const std::pair<std::string, std::string> refused[] = {
        {R"(nb-step="3" type="show")", "Attribute (time-ms) required not defined"},
        {R"(time-ms="100" type="show")", "Attribute (nb-step) required not defined"},
        {R"(time-ms="100" nb-step="3")", "Attribute (type) required not defined"},
        {R"(time-ms="0" nb-step="3" type="show")", "[Animation] an: time-ms must be above 0, not 0"},
        {R"(time-ms="100" nb-step="0" type="show" loop="1")",
         "[Animation] an: nb-step must be above 0, not 0"},
        {R"(time-ms="3000000000" nb-step="3" type="show")", "time-ms too big"},
        {R"(time-ms="100" nb-step="3" type="blink")",
         "Type not known for animation an. Enabled are show or hide"},
        {R"(time-ms="100" nb-step="3" type="on")", "an should be a button to have access to type on or off"},
        {R"(time-ms="100" nb-step="3" type="show" img-path="nowhere")",
         "Can't find image strip nowhere for slider p"},
        {R"(time-ms="100" nb-step="3" type="show" loop="maybe")", "loop"},
    };
    for (const auto& [attributes, message] : refused)
    {
        const std::string error = BuildAnimation(attributes);
        // An accepted declaration fails here too, as no message is found in an empty error.
        EXPECT_NE(error.find(message), std::string::npos) << attributes << ": " << error;
    }
}

} // namespace AnimationTests
} // namespace Brenvik::JuceBrenvikLib
