/*
 * Builds ribbons from view XML, drives them with made-up mouse events and host changes, and reads
 * the results from the model's parameter 4 and the marker state. The timer's delay is not waited
 * for: the tests call timerCallback themselves. The expected numbers rest on a strip of 101 pixels
 * and a 20-pixel picture, except for the one-pixel strip in the last test.
 */
#include "jucebrenviklib/src/toolkit/widgets/controls/Ribbon.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// A strip 101 wide (Wm = 100) and 20 high with a red 20 x 20 marker, on
// Switch (4).
class RibbonTest : public ButtonTesting::ButtonFixture
{
protected:
    // Runs before the base fixture's destructor, so the recorded children are cleared while the
    // inherited members still exist.
    ~RibbonTest() override { root.ClearRecordedChildren(); }

    // The picture has to be written before the build, which fails when the image can't be found.
    // EXPECT_EQ does not stop a test, so callers check the result for null.
    Ribbon* BuildRibbon()
    {
        WritePicture("dot.png", 20, 20,
                     [](juce::Image& image) { image.clear(image.getBounds(), juce::Colours::red); });
        EXPECT_EQ(Build(R"(<ribbon title="r" x="0" y="0" w="101" h="20" param="Switch" image="dot.png"/>)"),
                  "");
        return Find<Ribbon>("r");
    }

    const juce::ModifierKeys kLeft{juce::ModifierKeys::leftButtonModifier};
};

TEST_F(RibbonTest, DragsWorkFromThePressAndReleaseSpringsBack)
{
    Ribbon* ribbon = BuildRibbon();
    ASSERT_NE(ribbon, nullptr);
    model.ChangeFromHost(4, 0.5f);
    // The value already rests at 0.5, so this call hides the marker and each case below starts
    // from a hidden one.
    ribbon->timerCallback();
    EXPECT_FALSE(ribbon->IsMarkerVisible());

    struct Case
    {
        float press;
        int pressX; // after snapping to the ends
        float drag;
        float value;
    };
    const Case cases[] = {
        {1.0f, 0, 100.0f, 1.0f},   // the first 2 % count as the left end
        {100.0f, 101, 0.0f, 0.0f}, // the last 2 % as the right end; -0.005 is kept at 0
        {50.0f, 50, 80.0f, 0.65f},
        {50.0f, 50, -30.0f, 0.25f}, // clamped to the strip
    };
    // Each pass ends with the value at 0.5, the marker hidden and the press position at -1, so the
    // cases don't affect one another. The second one computes (0 + 100 - 101) / 200 = -0.005
    // before the clamp.
    for (const Case& c : cases)
    {
        ribbon->mouseDown(EventAt(*ribbon, c.press, 10.0f, kLeft));
        EXPECT_EQ(ribbon->GetPressX(), c.pressX) << c.press;
        EXPECT_TRUE(ribbon->IsMarkerVisible());
        ribbon->mouseDrag(EventAt(*ribbon, c.drag, 10.0f, kLeft));
        EXPECT_FLOAT_EQ(model.params[4].value, c.value) << c.press << " to " << c.drag;
        ribbon->mouseUp(EventAt(*ribbon, c.drag, 10.0f));
        EXPECT_FLOAT_EQ(model.params[4].value, 0.5f);
        EXPECT_TRUE(ribbon->isTimerRunning());
        ribbon->timerCallback();
        EXPECT_FALSE(ribbon->IsMarkerVisible()) << c.press;
        EXPECT_EQ(ribbon->GetPressX(), -1);
    }

    // A press without a move leaves the marker at the press point.
    ribbon->mouseDown(EventAt(*ribbon, 50.0f, 10.0f, kLeft));
    ribbon->mouseUp(EventAt(*ribbon, 50.0f, 10.0f));
    // The marker's left edge for x = 50 is 50 - 20 * 50 / 100 = 40.
    EXPECT_EQ(ribbon->MarkerX(), 40);
    EXPECT_TRUE(ribbon->IsMarkerVisible());
    ribbon->timerCallback();
    EXPECT_FALSE(ribbon->IsMarkerVisible());
}

TEST_F(RibbonTest, AutomationShowsTheMarkerUntilTheValueRestsAtTheCentre)
{
    Ribbon* ribbon = BuildRibbon();
    ASSERT_NE(ribbon, nullptr);
    model.ChangeFromHost(4, 0.8f);
    EXPECT_TRUE(ribbon->IsMarkerVisible());
    // Without a touch the position follows the value: (100 - 20) * 0.8 = 64. The marker then
    // covers x 64 to 83, which is why pixel 70 is red and pixel 60 is empty.
    EXPECT_EQ(ribbon->MarkerX(), 64);
    const juce::Image shown = ribbon->createComponentSnapshot(ribbon->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(shown.getPixelAt(70, 10).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(shown.getPixelAt(60, 10).getAlpha(), 0);
    ribbon->timerCallback();
    EXPECT_TRUE(ribbon->IsMarkerVisible()) << "away from the centre it stays";

    // 0.00005 away from the centre is within the tolerance of 0.0001, so this counts as resting.
    model.ChangeFromHost(4, 0.50005f);
    EXPECT_TRUE(ribbon->isTimerRunning());
    ribbon->timerCallback();
    EXPECT_FALSE(ribbon->IsMarkerVisible());
    const juce::Image hidden = ribbon->createComponentSnapshot(ribbon->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(hidden.getPixelAt(60, 10).getAlpha(), 0);
}

TEST_F(RibbonTest, MissingImageAttributeOrFileFailsTheBuild)
{
    // An empty image attribute is allowed, unlike a missing one, so this build succeeds.
    EXPECT_EQ(Build(R"(<ribbon title="c" x="0" y="0" w="1" h="20" param="Switch" image=""/>)"), "");
    auto* thin = Find<Ribbon>("c");
    ASSERT_NE(thin, nullptr);
    thin->mouseDown(EventAt(*thin, 0.0f, 10.0f, kLeft));
    // With a width of 1 there is no travel to divide by, so mouseDrag returns before it writes a
    // value.
    thin->mouseDrag(EventAt(*thin, 5.0f, 10.0f, kLeft));
    thin->mouseUp(EventAt(*thin, 5.0f, 10.0f));
    EXPECT_FLOAT_EQ(model.params[4].value, 0.5f) << "a strip one pixel wide writes only the centre";
    EXPECT_NE(Build(R"(<ribbon title="a" x="0" y="0" w="101" h="20" param="Switch"/>)")
                  .find("Attribute (image) required not defined"),
              std::string::npos);
    EXPECT_NE(Build(R"(<ribbon title="b" x="0" y="0" w="101" h="20" param="Switch" image="missing.png"/>)")
                  .find("Can't find image missing.png for ribbon b"),
              std::string::npos);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
