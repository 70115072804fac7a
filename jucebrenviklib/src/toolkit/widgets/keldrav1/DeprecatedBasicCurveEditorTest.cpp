#include "jucebrenviklib/src/toolkit/widgets/keldrav1/DeprecatedBasicCurveEditor.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// An editor of 200 x 100 with the default 40-pixel points: the first at
// (0, 60), the last at (160, 0).
class DeprecatedBasicCurveEditorTest : public ::testing::Test
{
protected:
    DeprecatedBasicCurveEditorTest()
    {
        editor.setBounds(0, 0, 200, 100);
        editor.UpdateAfterChildrenLoading();
    }

    static juce::MouseEvent Event(juce::Component& c, int x, int y, int mods, juce::Point<float> down)
    {
        return SliderTesting::SliderTestEvent(c, static_cast<float>(x), static_cast<float>(y),
                                              juce::ModifierKeys(mods), 1, down);
    }
    // Drags point index by (dx, dy) from its middle.
    void Drag(size_t index, int dx, int dy)
    {
        DeprecatedBasicCurveEditor::DeprecatedBasicPoint& point = editor.GetPoint(index);
        point.mouseDown(Event(point, 20, 20, juce::ModifierKeys::leftButtonModifier, {20.0f, 20.0f}));
        point.mouseDrag(
            Event(point, 20 + dx, 20 + dy, juce::ModifierKeys::leftButtonModifier, {20.0f, 20.0f}));
        point.mouseUp(Event(point, 20 + dx, 20 + dy, 0, {20.0f, 20.0f}));
    }
    void ClickBackground(int x, int y)
    {
        editor.mouseDown(
            Event(editor, x, y, juce::ModifierKeys::leftButtonModifier, juce::Point<int>(x, y).toFloat()));
    }
    // The right button, or the left one with Ctrl held.
    void PopupClick(size_t index, int mods = juce::ModifierKeys::rightButtonModifier)
    {
        DeprecatedBasicCurveEditor::DeprecatedBasicPoint& point = editor.GetPoint(index);
        point.mouseDown(Event(point, 20, 20, mods, {20.0f, 20.0f}));
    }
    juce::Point<int> TopLeft(size_t index) const { return editor.GetPoint(index).getPosition(); }

    juce::ScopedJuceInitialiser_GUI mJuce;
    DeprecatedBasicCurveEditor editor{"curve"};
};

TEST_F(DeprecatedBasicCurveEditorTest, PointsStayBetweenTheirNeighboursAndInsideTheEditor)
{
    ASSERT_EQ(editor.GetPointCount(), 2u);
    EXPECT_EQ(TopLeft(0), juce::Point<int>(0, 60));
    EXPECT_EQ(TopLeft(1), juce::Point<int>(160, 0));
    EXPECT_EQ(editor.GetPoint(1).getName(), "curve1");
    // (first fixed, last fixed, point, dx, dy) -> its top left.
    const struct
    {
        bool firstFixed;
        bool lastFixed;
        size_t index;
        int dx;
        int dy;
        juce::Point<int> expected;
    } cases[] = {
        {false, false, 0, 50, 0, {50, 60}},   {true, false, 0, 50, 0, {0, 60}},
        {false, false, 0, 400, 0, {160, 60}}, {false, false, 1, -30, 0, {130, 0}},
        {false, true, 1, -30, 0, {160, 0}},   {false, false, 1, 0, -40, {160, 0}},
        {false, false, 0, 0, 90, {0, 60}},    {false, false, 1, 0, 45, {160, 45}},
    };
    for (const auto& c : cases)
    {
        editor.firstAxisFixed = c.firstFixed;
        editor.lastAxisFixed = c.lastFixed;
        editor.ResetPoints();
        Drag(c.index, c.dx, c.dy);
        EXPECT_EQ(TopLeft(c.index), c.expected) << c.index << " by " << c.dx << ", " << c.dy;
    }
}

TEST_F(DeprecatedBasicCurveEditorTest, ClicksAddInnerPointsAndPopupClicksRemoveThem)
{
    editor.isModified = false;
    ClickBackground(100, 50);
    ASSERT_EQ(editor.GetPointCount(), 3u);
    EXPECT_TRUE(editor.isModified);
    // Centred on the press, and numbered in x order.
    EXPECT_EQ(TopLeft(1), juce::Point<int>(80, 30));
    EXPECT_EQ(editor.GetPoint(1).GetPointIndex(), 1);
    EXPECT_EQ(editor.GetPoint(2).GetPointIndex(), 2);
    // A point added beyond the last one's place is held at the last one.
    ClickBackground(199, 50);
    EXPECT_EQ(editor.GetPointCount(), 4u);
    EXPECT_EQ(TopLeft(2).x, 160);

    PopupClick(0);
    PopupClick(3);
    EXPECT_EQ(editor.GetPointCount(), 4u);
    PopupClick(1);
    ASSERT_EQ(editor.GetPointCount(), 3u);
    EXPECT_EQ(editor.GetPoint(1).GetPointIndex(), 1);
    // The line joins the neighbours of the removed point.
    EXPECT_FALSE(editor.GetCurvePath().isEmpty());
    PopupClick(1, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    ASSERT_EQ(editor.GetPointCount(), 2u);
    ClickBackground(100, 50);
    ASSERT_EQ(editor.GetPointCount(), 3u);

    editor.maxPoints = 3;
    ClickBackground(60, 50);
    EXPECT_EQ(editor.GetPointCount(), 3u);
}

TEST_F(DeprecatedBasicCurveEditorTest, GapsLeaveTheLineShortOfEachPoint)
{
    editor.gapSize = 6;
    editor.RebuildCurvePaths();
    // Centres (20, 80) and (180, 20): 170.9 apart, the line cut 6 pixels at each end.
    const juce::Rectangle<float> bounds = editor.GetCurvePath().getBounds();
    EXPECT_NEAR(bounds.getX(), 25.0f, 1.0f);
    EXPECT_NEAR(bounds.getRight(), 174.0f, 1.0f);
    // The fill still reaches the centres and both sides.
    const juce::Rectangle<float> fill = editor.GetFillPath().getBounds();
    EXPECT_EQ(fill, juce::Rectangle<float>(0.0f, 20.0f, 200.0f, 80.0f));

    // Without a gap the line runs from centre to centre.
    editor.gapSize = 0;
    editor.RebuildCurvePaths();
    EXPECT_EQ(editor.GetCurvePath().getBounds(), juce::Rectangle<float>(20.0f, 20.0f, 160.0f, 60.0f));
}

TEST_F(DeprecatedBasicCurveEditorTest, ResizingScalesPointsToAnEvenSize)
{
    editor.setSize(200, 118);
    editor.UpdateChildrenBounds();
    // 40 x 118 / 100 = 47.2: 47, raised to 48.
    EXPECT_EQ(editor.GetPoint(0).getWidth(), 48);
    EXPECT_EQ(editor.GetPoint(1).getHeight(), 48);
    EXPECT_EQ(TopLeft(0), juce::Point<int>(0, 70));
    // Placing holds the points at the editor's scaled size, 47.
    EXPECT_EQ(TopLeft(1), juce::Point<int>(153, 0));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
