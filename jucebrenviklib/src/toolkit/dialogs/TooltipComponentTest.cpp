/*
 * Checks the tooltip box against a real component tree: size, choice of line and colour, side,
 * diagnostic text, content components and the drawn pixels. The fixture gives the box a parent of
 * 500 by 300 and a height of 30, and the expected numbers follow from these. Targets and contents
 * are locals of the tests, so tests detach them from the box before they go, except where their
 * destruction is the point.
 */
#include "jucebrenviklib/src/toolkit/dialogs/TooltipComponent.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::SmartComponent;

// The title is set to "Name" so that a bubble showing the title instead of the text would fail the
// comparisons.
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

// Member order matters: mJuce comes first, so JUCE is running before the components are built and
// until they are destroyed. The box is taken out of the parent before either of them goes.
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

    juce::ScopedJuceInitialiser_GUI mJuce;
    SmartComponent parent{"parent"};
    TooltipComponent box{"Message Manager_Popup", 1};
};

TEST_F(TooltipComponentTest, TheBubbleIsAtLeastTwiceItsHeightWideAndKeepsItsSizeForAnEmptyText)
{
    TooltipLine shortest = MakeBoxLine("ab");
    shortest.title.clear();
    box.ShowLines({shortest});
    // Twice the height wins over 0.7 x 30 plus a short text; the arrow adds a third.
    EXPECT_EQ(box.getWidth(), 70);
    EXPECT_EQ(box.getHeight(), 30);
    EXPECT_EQ(box.GetArrowWidth(), 10.0f);
    // Both calls return before any resizing, so width and text from the first call have to
    // survive.
    box.ShowLines({MakeBoxLine("")});
    box.ShowLines({});
    EXPECT_EQ(box.getWidth(), 70);
    EXPECT_EQ(box.GetText(), "ab");
    // A named line shows its value alone.
    box.ShowLines({MakeBoxLine("ab")});
    EXPECT_EQ(box.GetText(), "ab");
    EXPECT_EQ(box.getWidth(), 70);
    // Body and arrow add 21 + 10 to the text width, so 40 letters pass once the text is about 140
    // pixels wide, under 4 per letter. That holds for different fonts.
    box.ShowLines({MakeBoxLine(std::string(40, 'W'))});
    EXPECT_GT(box.getWidth(), 70 + 100);
}

TEST_F(TooltipComponentTest, TheHighlightedLineAndItsOwnColourAreShown)
{
    box.SetDefaultTextColour(juce::Colour(0xFFEEEEEEu));
    // Two lines are flagged, which shows that the first flagged one is taken, neither the first of
    // the list nor the last flagged.
    box.ShowLines(
        {MakeBoxLine("first"), MakeBoxLine("second", 0x80FF0000u, true), MakeBoxLine("third", 0, true)});
    EXPECT_EQ(box.GetText(), "second");
    // Drawn in the box's own colours, which a view may style.
    EXPECT_EQ(box.GetTextColour(), juce::Colour(0x80FF0000u));
    EXPECT_EQ(box.GetBackground().GetColour(), box.GetBubbleColour());
    juce::Image image = parent.createComponentSnapshot(box.getBounds());
    // Half-transparent red over the black bubble gives a red of about 128 at best, and less on
    // smoothed edges, hence the low limit of 60. The green limit rules out the default text
    // colour.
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
    // The second target needs 400 + 50 + 5 + 100 = 555, more than the parent's 500, so the box
    // flips. The third has room on the right, but its wish for the left is taken over when
    // attaching, before the right side is tried.
    for (const Case& c : cases)
    {
        SmartComponent target("target");
        target.setBounds(c.targetX, 100, 50, 40);
        parent.addAndMakeVisible(target);
        target.SetTooltipPlacement(0, 0, 0, c.askLeft);
        box.setSize(100, 30);
        box.AttachToTarget(&target);
        EXPECT_EQ(box.getX(), c.x) << c.targetX;
        EXPECT_EQ(box.getY(), 120 - 15) << c.targetX;
        EXPECT_EQ(box.IsOnLeft(), c.onLeft) << c.targetX;
        parent.removeChildComponent(&target);
        // The target dies at the end of each round, so the box lets go of it first.
        box.AttachToTarget(nullptr);
    }
}

TEST_F(TooltipComponentTest, DiagnosticModeAddsTheParameterNameAndId)
{
    EXPECT_EQ(TooltipComponent::GetDiagnosticMarkerPath("/usr/local/share"),
              "/usr/local/share/Brenvik/tooltipmode.txt");
    struct Case
    {
        bool diagnostic;
        const char* name;
        const char* id;
        const char* shown;
    };
    // The middle row has a name but no id: the id alone decides whether the brackets appear.
    const Case cases[] = {
        {true, "B", "C", "A [B:C]"},
        {true, "B", "", "A"},
        {false, "B", "C", "A"},
    };
    for (const Case& c : cases)
    {
        TooltipLine line = MakeBoxLine("A");
        line.name = c.name;
        line.value = c.id;
        box.SetDiagnosticMode(c.diagnostic);
        box.ShowLines({line});
        EXPECT_EQ(box.GetText(), c.shown);
    }
}

TEST_F(TooltipComponentTest, ContentComponentsAreFoundOnceHiddenWhenReplacedAndForgottenWhenGone)
{
    // Puts the value label one level down, inside an inner component, so a search of direct
    // children would miss it. No name label is made.
    const auto makeContent = [](const std::string& name)
    {
        auto content = std::make_unique<SmartComponent>(name);
        content->setSize(120, 40);
        auto* inner = new SmartComponent(name + "_inner");
        content->addAndMakeVisible(inner);
        content->RegisterChild(inner);
        auto* value = new SmartComponent(name + "_param_value");
        inner->addAndMakeVisible(value);
        inner->RegisterChild(value);
        return content;
    };
    const auto valueLabel = [](SmartComponent& content)
    { return content.GetChild(content.getName().toStdString() + "_param_value", true); };
    auto panel = makeContent("Panel");
    box.SetContentComponent(panel.get());
    box.ShowLines({MakeBoxLine("0.5 dB")});
    EXPECT_EQ(valueLabel(*panel)->GetText(), "0.5 dB") << "found at any depth; the name label may be missing";
    EXPECT_EQ(box.getWidth(), 120);
    EXPECT_EQ(box.GetText(), "");

    auto other = makeContent("Other");
    box.SetContentComponent(other.get());
    EXPECT_FALSE(panel->isVisible());
    // The second visit finds the stored record for "Panel" with the same pointer, so the component
    // is only shown again.
    box.SetContentComponent(panel.get());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(other->isVisible());
    EXPECT_EQ(panel->getParentComponent(), &box);

    // The view rebuilt: the old panel is gone and a new one takes its name.
    panel.reset();
    // Nobody told the box about the destruction; its pointer became null by itself, and the next
    // line falls back to the bubble.
    EXPECT_EQ(box.GetContentComponent(), nullptr);
    box.ShowLines({MakeBoxLine("drawn")});
    EXPECT_EQ(box.GetText(), "drawn");
    auto rebuilt = makeContent("Panel");
    // The name "Panel" still leads to the record of the destroyed component. Its label must be
    // searched anew, or "-3 dB" would reach no label.
    box.SetContentComponent(rebuilt.get());
    box.ShowLines({MakeBoxLine("-3 dB")});
    EXPECT_EQ(valueLabel(*rebuilt)->GetText(), "-3 dB");
    box.SetContentComponent(nullptr);
}

// The bubble drawn left of its target (arrow on its right edge) and right
// of it, written to /tmp for a look.
TEST_F(TooltipComponentTest, TheArrowPointsAtTheTargetAndTheTextFits)
{
    SmartComponent target("target");
    parent.addAndMakeVisible(target);
    target.SetTooltipPlacement(0, 0, 0, false);
    TooltipLine cutoff = MakeBoxLine("1250 Hz");
    cutoff.title = "Filter Cutoff";
    for (const bool left : {true, false})
    {
        // At 440 the right side would start at 495, which leaves 5 pixels for a box of at least
        // 70, so the box goes left. At 100 it starts at 155 and fits.
        target.setBounds(left ? 440 : 100, 100, 50, 40);
        box.setSize(100, 30);
        box.AttachToTarget(&target);
        box.ShowLines({cutoff});
        ASSERT_EQ(box.IsOnLeft(), left);
        const juce::Image image = box.createComponentSnapshot(box.getLocalBounds());
        EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(image, left ? "left" : "right"));

        const int w = image.getWidth();
        const int arrow = static_cast<int>(box.GetArrowWidth());
        // The arrow spans rows 10 to 20 with its tip at row 15, so a pixel 3 in from the edge is
        // covered there, while row 2 lies above the arrow and stays transparent.
        EXPECT_EQ(image.getPixelAt(left ? w - 4 : 3, 15).getAlpha(), 255) << "the arrow's tip";
        EXPECT_EQ(image.getPixelAt(left ? w - 2 : 1, 2).getAlpha(), 0) << "beside the arrow";
        EXPECT_EQ(image.getPixelAt(left ? 1 : w - 2, 15).getAlpha(), 255) << "the body's far side";
        // The white text keeps a margin inside the body on both sides.
        const int bodyLeft = left ? 0 : arrow;
        const int bodyRight = left ? w - arrow : w;
        // Starting values that cross: without a single bright pixel first stays above last, and
        // the assertion below stops the test before the margins are computed.
        int first = w;
        int last = -1;
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt(x, y).getRed() > 128)
                {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        ASSERT_LE(first, last) << "no text drawn";
        // The body is at least 21 wider than the text at this height, about 10 on each side, so 6
        // leaves room for rounding and glyph shapes.
        EXPECT_GE(first - bodyLeft, 6) << left;
        EXPECT_GE(bodyRight - last, 6) << left;
    }
    parent.removeChildComponent(&target);
    box.AttachToTarget(nullptr);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
