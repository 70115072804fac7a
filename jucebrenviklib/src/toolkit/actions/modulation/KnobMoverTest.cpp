/*
 * Checks the knob mover by building it from XML, starting and stopping it through its slots and
 * calling its timer callback by hand, so that the count of ticks is exact and no real time passes.
 * The fixture supplies the widgets and a picture strip whose frames differ in colour, which lets a
 * test read a knob's position from one pixel. The tests follow both directions through their
 * signals, then cover drawing, refused declarations and the loss of the container. Signals are
 * recorded after the build and before the start, since a new build makes a new mover.
 */
#include "jucebrenviklib/src/toolkit/actions/modulation/KnobMover.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/actions/GroupActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/ImageSliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// A container "box" over a knob "k" of a 10-frame strip on Cut (20, at
// 0.8) and a panel "l"; a second knob "f" on Cut is a fader.
class KnobMoverTest : public testing::GroupActionFixture
{
protected:
    // Frames are numbered from 1, and each is filled with a colour of its own, so a pixel tells
    // which frame was drawn.
    KnobMoverTest()
    {
        model.params[20] = {"Cut", {}, 0.8f, 0.0f, 0, {}};
        for (int frame = 1; frame <= 10; ++frame)
            folder.Write("knob_" + std::to_string(frame) + ".png",
                         ImageSliderTesting::StripPng(
                             20, 20,
                             [frame](juce::Image& image) {
                                 image.clear(image.getBounds(), ImageSliderTesting::StripFrameColour(frame));
                             }));
    }

    // Returns the error text of the build, which is empty on success. The attributes are pasted
    // into the opening tag, so a caller can leave one out or misspell it.
    std::string BuildMover(const std::string& attributes, const std::string& children = R"(<knob title="k"/>
                                                              <smartcomponent title="l"/>)")
    {
        return Build(R"(<smartcomponent title="box" x="0" y="0" w="200" h="100"/>
                        <knob title="k" x="10" y="10" w="20" h="20" param="Cut" image="knob_.png" image-nb="10"/>
                        <smartcomponent title="l" x="50" y="10" w="30" h="20" bg-color="0xFFFF0000"/>)",
                     R"(<knob-mover title="km" component="box" )" + attributes + ">" + children +
                         "</knob-mover>");
    }
    // Looked up anew on each call, so the helpers also work after a second build within one test.
    // The at(0) below throws if the mover has no such fake.
    KnobMover& Mover() { return Get<KnobMover>("km"); }
    FakeSlider& Knob() { return *Mover().GetFakeSliders().at(0); }
    FakeComponent& Panel() { return *Mover().GetFakeComponents().at(0); }
    void Tick() { Mover().timerCallback(); }
};

// Four steps make three moving ticks and one ending tick. The signal list is emptied between them
// to show that AnimationLastStep comes with the third tick and AnimationEnded with the fourth.
TEST_F(KnobMoverTest, ShowSweepsTheKnobOutFromTheMiddleAndFadesTheWidgetsIn)
{
    ASSERT_EQ(BuildMover(R"(time-ms="400" nb-step="4" type="show")"), "");
    Record(Mover(), {"AnimationEnded", "AnimationLastStep"});
    EXPECT_FALSE(Visible("box"));
    EXPECT_EQ(Knob().getName(), "Fake k");
    EXPECT_EQ(Panel().getName(), "Fake l");
    EXPECT_EQ(Knob().getParentComponent(), &Widget("box"));
    EXPECT_EQ(Knob().getBounds(), Widget("k").getBounds());
    EXPECT_FALSE(Knob().isVisible());

    testing::CallSlot(Mover(), "StartAnimation");
    EXPECT_TRUE(Visible("box"));
    EXPECT_TRUE(Knob().isVisible());
    EXPECT_TRUE(Mover().isTimerRunning());
    EXPECT_EQ(Mover().GetInterval(), 100);
    std::vector<float> positions{Knob().mPosition};
    std::vector<float> alphas{Panel().getAlpha()};
    for (int tick = 0; tick < 3; ++tick)
    {
        Tick();
        positions.push_back(Knob().mPosition);
        alphas.push_back(Panel().getAlpha());
    }
    // One move is (0.8 - 0.5) / 4 = 0.075. The end position 0.8 is not among the values, because
    // the fourth tick hides the fake instead of moving it.
    const std::vector<float> expected{0.5f, 0.575f, 0.65f, 0.725f};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(positions[i], expected[i], 1e-5f) << i;
    // Entry 0 is the alpha set by the start, and the first tick sets 0 again. The third tick works
    // with count 2, hence 2 / 4 = 0.5.
    EXPECT_NEAR(alphas[1], 0.0f, 0.01f);
    EXPECT_NEAR(alphas[3], 0.5f, 0.01f);
    EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"AnimationLastStep()"}));

    Tick();
    EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"AnimationEnded()"}));
    EXPECT_FALSE(Visible("box"));
    EXPECT_FALSE(Knob().isVisible());
    EXPECT_FALSE(Mover().isTimerRunning());
    EXPECT_EQ(Mover().GetStep(), 0);
}

// Five steps over 50 ms. Two ticks, a stop and a new start show that the count carries on while
// the positions are set afresh.
TEST_F(KnobMoverTest, HideSweepsBackAndAStopKeepsTheCount)
{
    ASSERT_EQ(BuildMover(R"(time-ms="50" nb-step="5" type="hide")"), "");
    Record(Mover(), {"AnimationEnded"});
    testing::CallSlot(Mover(), "StartAnimation");
    EXPECT_FLOAT_EQ(Knob().mStart, 0.8f);
    EXPECT_FLOAT_EQ(Knob().mTarget, 0.5f);
    EXPECT_FLOAT_EQ(Panel().getAlpha(), 1.0f);
    Tick();
    Tick();
    // One move is (0.5 - 0.8) / 5 = -0.06, so two ticks lead to 0.68. The alpha trails by one
    // tick: the second works with count 1 and gives 1 - 1 / 5 = 0.8.
    EXPECT_NEAR(Knob().mPosition, 0.8f - 2 * 0.06f, 1e-5f);
    EXPECT_NEAR(Panel().getAlpha(), 1.0f - 1.0f / 5.0f, 0.01f);

    testing::CallSlot(Mover(), "StopAnimation");
    EXPECT_FALSE(Mover().isTimerRunning());
    // A stop does not hide the container; that is left to the ending tick.
    EXPECT_TRUE(Visible("box"));
    // A new start re-places the knob but counts on: two moves are left.
    testing::CallSlot(Mover(), "StartAnimation");
    EXPECT_EQ(Mover().GetStep(), 2);
    Tick();
    Tick();
    // The count goes from 2 to 4 without an end. AnimationLastStep does go out on the second of
    // these ticks, but this test does not record it.
    EXPECT_TRUE(TakeSignals().empty());
    Tick();
    EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"AnimationEnded()"}));

    // One step ends at the first tick, without moving.
    ASSERT_EQ(BuildMover(R"(time-ms="50" nb-step="1" type="show")"), "");
    Record(Mover(), {"AnimationEnded", "AnimationLastStep"});
    testing::CallSlot(Mover(), "StartAnimation");
    Tick();
    EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"AnimationEnded()"}));
    EXPECT_FLOAT_EQ(Knob().mPosition, 0.5f);
}

// The position is written straight into the fake and a snapshot is taken, so no tick takes part in
// the drawing.
TEST_F(KnobMoverTest, TheFakeKnobDrawsTheFrameOfItsOwnPosition)
{
    ASSERT_EQ(BuildMover(R"(time-ms="400" nb-step="4" type="show")", R"(<knob title="k"/>)"), "");
    testing::CallSlot(Mover(), "StartAnimation");
    struct Case
    {
        float position;
        int frame;
    };
    // The expected frames fit 1 + floor(position * 10), held at 10: 0.5 gives 6, 0.99 gives 10,
    // and 1.0 would give 11 without the limit.
    for (const Case c : {Case{0.5f, 6}, Case{0.0f, 1}, Case{1.0f, 10}, Case{0.99f, 10}})
    {
        Knob().mPosition = c.position;
        const juce::Image image = Knob().createComponentSnapshot(Knob().getLocalBounds());
        EXPECT_EQ(image.getPixelAt(10, 10), ImageSliderTesting::StripFrameColour(c.frame)) << c.position;
    }
    // The real knob still shows its own value.
    const juce::Image real = Widget("k").createComponentSnapshot(Widget("k").getLocalBounds());
    // Its parameter is still at 0.8, which is frame 9, although the fake was last set to 0.99.
    EXPECT_EQ(real.getPixelAt(10, 10), ImageSliderTesting::StripFrameColour(9));
}

// Each case has one fault, and its message must occur somewhere in the build's error text. A build
// that succeeds returns an empty text and so fails the case.
TEST_F(KnobMoverTest, BadDeclarationsAreRefused)
{
    struct Case
    {
        std::string attributes;
        std::string children;
        std::string error;
    };
    // The type is left out so that the cases can add a good or a bad one.
    const std::string ok = R"(time-ms="100" nb-step="4" )";
    const Case cases[] = {
        {ok + R"(type="Show")", "", "Invalid type for knob mover: valid types are 'show' and 'hide'."},
        {R"(time-ms="100" nb-step="0" type="show")", "", "nb-step must be at least 1"},
        {R"(nb-step="4" type="show")", "", "Attribute (time-ms) required not defined"},
        {ok + R"(type="show")", R"(<knob title="l"/>)", "The child component l is not a slider."},
        {ok + R"(type="show")", R"(<smartcomponent title="zz"/>)",
         "The child component zz has not been found."},
        {ok + R"(type="show")", R"(<fader title="k"/>)", "[Fake Animator] Unknown node fader"},
    };
    for (const Case& c : cases)
        EXPECT_NE(BuildMover(c.attributes, c.children).find(c.error), std::string::npos) << c.error;
}

// The container is deleted in the middle of a run. The mover outlives it, and the second start
// must find no container and leave the timer off.
TEST_F(KnobMoverTest, ADeletedContainerTakesTheFakesWithIt)
{
    ASSERT_EQ(BuildMover(R"(time-ms="400" nb-step="4" type="show")"), "");
    testing::CallSlot(Mover(), "StartAnimation");
    root.DeleteChild(&Widget("box"));
    EXPECT_TRUE(Mover().GetFakeSliders().empty());
    EXPECT_FALSE(Mover().isTimerRunning());
    testing::CallSlot(Mover(), "StartAnimation");
    EXPECT_FALSE(Mover().isTimerRunning());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
