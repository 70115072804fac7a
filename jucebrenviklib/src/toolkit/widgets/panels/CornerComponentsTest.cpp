/*
 * Tests the size arithmetic and both grips by calling the mouse handlers directly with made-up
 * events and reading back the parent's bounds or the chosen resolution. Two subclasses replace
 * GetRoomBelow, so the expected sizes do not depend on the displays of the machine. The drag tests
 * add the grip to its parent, call UpdateAfterChildrenLoading and then mouseDown, which is the
 * order the handlers need. The last test builds both grips from XML and checks what the scaling
 * grip draws.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/CornerComponents.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/dialogs/WindowResizerButton.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using CornerComponentsTest = ButtonTesting::ButtonFixture;

// A scale corner that is told how much screen lies below its parent.
class RoomScaleCorner : public ScaleCornerComponent
{
public:
    using ScaleCornerComponent::ScaleCornerComponent;
    // The default leaves the screen out of the limits. The value is read in mouseDown, so a change
    // takes effect with the next press.
    int32_t room = INT32_MAX;

protected:
    int32_t GetRoomBelow(const juce::Component&) const override { return room; }
};

// Gives the resizable grip the same fixed room as RoomScaleCorner gives the scaling one.
class RoomResizableCorner : public ResizableCornerComponent
{
public:
    using ResizableCornerComponent::ResizableCornerComponent;
    int32_t room = INT32_MAX;

protected:
    int32_t GetRoomBelow(const juce::Component&) const override { return room; }
};

// A drag of the grip by (dx, dy) from its own point (5, 5).
juce::MouseEvent CornerDragEvent(juce::Component& corner, int dx, int dy)
{
    // Press and current point are both in the corner's own coordinates, so the offset stays (dx,
    // dy) even after earlier drags have moved the grip.
    return SliderTesting::SliderTestEvent(corner, 5.0f + static_cast<float>(dx),
                                          5.0f + static_cast<float>(dy),
                                          juce::ModifierKeys::leftButtonModifier, 2, {5.0f, 5.0f});
}

TEST(CornerConstraintsTest, TheSideStretchedLeastFollowsTheOther)
{
    struct Case
    {
        CornerSizeConstraints constraints;
        juce::Rectangle<int> request;
        juce::Rectangle<int> result;
    };
    CornerSizeConstraints ratio;
    ratio.aspectRatio = 2.0;
    CornerSizeConstraints limited = ratio;
    limited.maxWidth = 900;
    limited.minHeight = 300;
    CornerSizeConstraints free;
    free.minWidth = 100;
    free.maxHeight = 200;
    // The fourth request is first clamped to 400 x 300, which is narrower in shape than 1000 x
    // 500, so the height leads and the width becomes 600. The fifth has no ratio and is only
    // clamped. In the last a width of 0 skips the ratio, so the height stays 480.
    const Case cases[] = {
        {ratio, {0, 0, 900, 400}, {0, 0, 900, 450}},
        {ratio, {0, 0, 900, 480}, {0, 0, 960, 480}},
        // The width the height asks for is over the limit: the height follows.
        {limited, {5, 6, 950, 480}, {5, 6, 900, 450}},
        {limited, {0, 0, 400, 100}, {0, 0, 600, 300}},
        {free, {0, 0, 50, 500}, {0, 0, 100, 200}},
        {ratio, {0, 0, 0, 480}, {0, 0, 0, 480}},
    };
    for (const Case& c : cases)
    {
        // Each case needs a target of 1000 x 500 again, because the size before the call decides
        // which side leads.
        juce::Component target;
        target.setBounds(0, 0, 1000, 500);
        ConstrainAndSetBounds(c.constraints, target, c.request.getX(), c.request.getY(), c.request.getWidth(),
                              c.request.getHeight());
        EXPECT_EQ(target.getBounds(), c.result) << c.request.toString();
    }
}

TEST_F(CornerComponentsTest, ScaleCornerLimitsItsDragToScaleOneAndTheScreen)
{
    root.setBounds(0, 0, 1000, 600);
    RoomScaleCorner corner("corner", builder, {}, 0.25f);
    corner.setBounds(980, 580, 20, 20);
    root.addAndMakeVisible(corner);
    corner.UpdateAfterChildrenLoading();
    EXPECT_EQ(corner.GetInitialWidth(), 1000);

    corner.mouseDown(CornerDragEvent(corner, 0, 0));
    // A quarter of 1000 x 600 gives the minimum of 250 x 150. The height at scale 1 is the
    // maximum, and the width has no limit of its own.
    EXPECT_EQ(corner.GetConstraints().minWidth, 250);
    EXPECT_EQ(corner.GetConstraints().maxWidth, CornerSizeConstraints::kUnlimited);
    EXPECT_EQ(corner.GetConstraints().minHeight, 150);
    EXPECT_EQ(corner.GetConstraints().maxHeight, 600);
    corner.mouseDrag(CornerDragEvent(corner, -500, -300));
    EXPECT_EQ(root.getBounds(), juce::Rectangle<int>(0, 0, 500, 300));
    // The grip follows the parent's corner.
    EXPECT_EQ(corner.getBounds(), juce::Rectangle<int>(480, 280, 20, 20));
    // Offsets count from the press at 1000 x 600, not from the 500 x 300 reached before: the
    // request is 100 x -300, which both minimums lift to 250 x 150.
    corner.mouseDrag(CornerDragEvent(corner, -900, -900));
    EXPECT_EQ(root.getBounds(), juce::Rectangle<int>(0, 0, 250, 150));
    // The request of 1400 x 1000 is cut to a height of 600, and the ratio then brings the width
    // back to 1000.
    corner.mouseDrag(CornerDragEvent(corner, 400, 400));
    EXPECT_EQ(root.getBounds(), juce::Rectangle<int>(0, 0, 1000, 600));

    // Less room on screen than the height at scale 1: the screen wins.
    corner.room = 450;
    // A new press is needed for the smaller room to enter the limits.
    corner.mouseDown(CornerDragEvent(corner, 0, 0));
    // The request is 1000 x 900. The height is held at 450, and the width follows at 450 * 1000 /
    // 600 = 750.
    corner.mouseDrag(CornerDragEvent(corner, 0, 300));
    EXPECT_EQ(root.getHeight(), 450);
    EXPECT_EQ(root.getWidth(), 750);
}

TEST_F(CornerComponentsTest, ScaleCornerSnapsToTheNearestResolution)
{
    builder.Resolutions().SetResolutions({{"100%", "100", 1000, 600}, {"120%", "120", 1200, 720}});
    struct Case
    {
        int width;
        bool widened;
        const char* resolution;
    };
    // The declared scales are 1.0 and 1.2, so the choice flips at 1.1: 1090 is 0.09 from the
    // first, 1110 is 0.09 from the second. In the last row 1300 is measured against 1000 + 200,
    // giving 1.08; without the resizer it would be 1.3 and choose 120%.
    const Case cases[] = {
        {1090, false, "100%"},
        {1110, false, "120%"},
        {900, false, "100%"},
        // The resizer's extra width does not count as scale.
        {1300, true, "100%"},
    };
    // A resizer that adds 200 pixels while it is on.
    ResizerAttributes widening;
    widening.widthStep = 200;
    auto* widen = new WindowResizerButton("widen", widening);
    // Registered with the root so that the grip can find it there by its name.
    root.RegisterChild(widen);
    widen->SetToggleState(true);
    for (const Case& c : cases)
    {
        root.setBounds(0, 0, 1000, 600);
        // The name "missing" matches no component and has to be skipped, which leaves one resizer
        // in the list.
        RoomScaleCorner corner("corner", builder, {"widen", "missing"}, 0.25f);
        corner.setBounds(980, 580, 20, 20);
        root.addAndMakeVisible(corner);
        corner.UpdateAfterChildrenLoading();
        EXPECT_EQ(corner.GetResizers().size(), 1u);
        widen->SetToggleState(c.widened);
        corner.mouseDown(CornerDragEvent(corner, 0, 0));
        // The width the window was left at, with its resizer open or not.
        root.setBounds(0, 0, c.width, 600);
        // The event's position plays no part here: mouseUp goes by the parent's width.
        corner.mouseUp(CornerDragEvent(corner, 0, 0));
        EXPECT_EQ(builder.Resolutions().GetCurrentResolution(), c.resolution) << c.width;
        // The press switched snapshot painting on, and the release has to end it.
        EXPECT_FALSE(root.IsPaintedFromSnapshot());
        root.removeChildComponent(&corner);
    }
}

TEST_F(CornerComponentsTest, ResizableCornerModesAndLimits)
{
    root.setBounds(0, 0, 400, 300);
    auto* panel = new DeclarativeUI::SmartComponent("panel");
    panel->setBounds(10, 20, 200, 100);
    root.addAndMakeVisible(panel);
    root.RegisterChild(panel);
    struct Case
    {
        ResizableCornerComponent::Mode mode;
        int32_t room;
        juce::Point<int> drag;
        juce::Rectangle<int> result;
    };
    using Mode = ResizableCornerComponent::Mode;
    // The panel starts at 200 x 100, so the uniform drag to a width of 300 takes the height to
    // 150. The fifth drag asks for 10 x 10 and stops at the minimum of 50 x 40. The last asks for
    // a height of 200 and stops at the room of 120, below the maximum of 500.
    const Case cases[] = {
        {Mode::Free, INT32_MAX, {30, 40}, {10, 20, 230, 140}},
        {Mode::Vertical, INT32_MAX, {30, 40}, {10, 20, 200, 140}},
        {Mode::Horizontal, INT32_MAX, {30, 40}, {10, 20, 230, 100}},
        {Mode::Uniform, INT32_MAX, {100, 0}, {10, 20, 300, 150}},
        {Mode::Free, INT32_MAX, {-190, -90}, {10, 20, 50, 40}},
        // The room below on screen is less than resize-max-height.
        {Mode::Free, 120, {0, 100}, {10, 20, 200, 120}},
    };
    for (const Case& c : cases)
    {
        // Undoes the resize of the previous case, since mouseDown takes its starting size and
        // ratio from the panel.
        panel->setBounds(10, 20, 200, 100);
        RoomResizableCorner corner("grip", c.mode, 50, 40, 500);
        // Has to be set before mouseDown, which works the room into the limits.
        corner.room = c.room;
        corner.setBounds(190, 80, 10, 10);
        panel->addAndMakeVisible(corner);
        corner.UpdateAfterChildrenLoading();
        corner.mouseDown(CornerDragEvent(corner, 0, 0));
        corner.mouseDrag(CornerDragEvent(corner, c.drag.x, c.drag.y));
        EXPECT_EQ(panel->getBounds(), c.result) << static_cast<int>(c.mode) << " " << c.drag.toString();
        panel->removeChildComponent(&corner);
    }
}

TEST_F(CornerComponentsTest, CornersBuildFromXmlAndDrawTheirGrooves)
{
    // An empty text from Build means success. The limit "10*2" also shows that expressions are
    // accepted as attribute values.
    ASSERT_EQ(Build(R"(<scalecornercomponent title="scale" x="360" y="260" w="40" h="40" min-scale="0.5"/>
                       <resizablecornercomponent title="grip" x="0" y="0" w="16" h="16" mode="vertical"
                                                 resize-min-height="10*2"/>)"),
              "");
    auto* scale = Find<ScaleCornerComponent>("scale");
    auto* grip = Find<ResizableCornerComponent>("grip");
    ASSERT_NE(scale, nullptr);
    ASSERT_NE(grip, nullptr);
    // The cursor shows that the mode text reached the constructor.
    EXPECT_EQ(grip->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::BottomEdgeResizeCursor));
    // A min-scale that cannot be evaluated has to surface as an error text from Build.
    EXPECT_NE(Build(R"(<scalecornercomponent title="bad" x="0" y="0" w="9" h="9" min-scale="x+"/>)"), "");

    // The grip is 40 wide, so its grooves run from (40 - d, 40) to (40, 40 - d) for d = 10, 20 and
    // 30. Their middles, (35, 35), (30, 30) and (25, 25), are the pixels probed below.
    const juce::Image snapshot = scale->createComponentSnapshot(scale->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(
        scale->createComponentSnapshot(scale->getLocalBounds(), true, 4.0f), "ScaleCorner"));
    // Three grooves across the corner, nothing in the opposite corner.
    for (const int d : {10, 20, 30})
        EXPECT_GT(snapshot.getPixelAt(40 - d / 2, 40 - d / 2).getAlpha(), 0) << d;
    EXPECT_EQ(snapshot.getPixelAt(5, 5).getAlpha(), 0);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
