/*
 * Checks a tooltip's size, the line it shows and where it is placed, using real components inside
 * a 500 x 300 parent. Lines go in through ShowLines; AttachToTarget then moves the box beside a
 * target, and the tests read back the bounds, the text or the painted pixels.
 */
#include "jucebrenviklib/src/dialogs/TooltipComponent.h"

#include <gtest/gtest.h>

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::SmartComponent;

TooltipLine MakeBoxLine(const std::string& text, uint32_t colour = IViewControlled::kDefaultTooltipColour,
                        bool flag = false)
{
    TooltipLine line;
    line.title = "Name";
    line.text = text;
    line.colour = colour;
    line.flag = flag;
    return line;
}

class TooltipComponentTest : public ::testing::Test
{
protected:
    TooltipComponentTest()
    {
        parent.setBounds(0, 0, 500, 300);
        parent.addAndMakeVisible(box);
        box.setBounds(0, 0, 100, 30);
    }
    ~TooltipComponentTest() override { parent.removeChildComponent(&box); }

    // Declared first, so JUCE is running before the components are built and shuts down after they
    // are gone.
    juce::ScopedJuceInitialiser_GUI mJuce;
    SmartComponent parent{"parent"};
    TooltipComponent box{"Message Manager_Popup", 1};
};

TEST_F(TooltipComponentTest, TheBubbleIsAtLeastTwiceItsHeightWideAndKeepsItsSizeForAnEmptyText)
{
    // The bubble is 2 x 30 = 60 wide and the arrow 30 / 3 = 10, which makes 70.
    box.ShowLines({MakeBoxLine("ab")});
    // Twice the height wins over 0.7 x 30 plus a short text; the arrow adds a third.
    EXPECT_EQ(box.getWidth(), 70);
    EXPECT_EQ(box.getHeight(), 30);
    EXPECT_EQ(box.GetArrowWidth(), 10.0f);
    // Neither an empty text nor an empty list changes what was shown before.
    box.ShowLines({MakeBoxLine("")});
    box.ShowLines({});
    EXPECT_EQ(box.getWidth(), 70);
    EXPECT_EQ(box.GetText(), "ab");
    box.ShowLines({MakeBoxLine(std::string(40, 'W'))});
    EXPECT_GT(box.getWidth(), 70 + 100);
}

TEST_F(TooltipComponentTest, TheHighlightedLineAndItsOwnColourAreShown)
{
    box.SetDefaultTextColour(juce::Colour(0xFFEEEEEEu));
    // Two lines carry the flag, and the first of them is the one shown.
    box.ShowLines({MakeBoxLine("first"), MakeBoxLine("second", 0x80FF0000u, true), MakeBoxLine("third", 0, true)});
    EXPECT_EQ(box.GetText(), "second");
    juce::Image image = parent.createComponentSnapshot(box.getBounds());
    bool red = false;
    for (int y = 0; y < image.getHeight() && !red; ++y)
        for (int x = 0; x < image.getWidth() && !red; ++x)
            red = image.getPixelAt(x, y).getRed() > 60 && image.getPixelAt(x, y).getGreen() < 20;
    EXPECT_TRUE(red);
}

TEST_F(TooltipComponentTest, PlacedBesideItsTargetOnTheSideThereIsRoomFor)
{
    struct Case
    {
        int targetX;
        bool askLeft;
        int x;
        bool onLeft;
    };
    // Offsets 0: right of the target at 5 px, else left of it at 5 px.
    const Case cases[] = {
        {100, false, 100 + 50 + 5, false},
        {400, false, 400 - 5 - 100, true},
        {300, true, 300 - 5 - 100, true},
    };
    // At 100 the box would end at 255, inside the parent. At 400 it would end at 555, past 500, so
    // it goes left to 295. At 300 the right side would do, ending at 455, but the left is asked
    // for.
    for (const Case& c : cases)
    {
        SmartComponent target("target");
        target.setBounds(c.targetX, 100, 50, 40);
        parent.addAndMakeVisible(target);
        target.SetTooltipPlacement(0, 0, 0, c.askLeft);
        box.setSize(100, 30);
        box.AttachToTarget(&target);
        EXPECT_EQ(box.getX(), c.x) << c.targetX;
        // The target's middle is 100 + 40 / 2 = 120, and half the box's height is 15.
        EXPECT_EQ(box.getY(), 120 - 15) << c.targetX;
        EXPECT_EQ(box.IsOnLeft(), c.onLeft) << c.targetX;
        // The target lives for one round only, so it is taken off the parent and the box before it
        // is destroyed.
        parent.removeChildComponent(&target);
        box.AttachToTarget(nullptr);
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
