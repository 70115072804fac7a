/*
 * Drives DraggablePoint with made-up mouse events, direct timer ticks and painting into images,
 * and compares the results with fixed numbers. A recording owner turns the point's callbacks into
 * strings, so a test checks their order and content by comparing one list. The fixture supplies
 * that owner and a helper that makes a point of index 3 on it; gestures go straight to the point's
 * own handlers.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/DraggablePoint.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/EnvelopeWidgetsTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::testing::ErrorOf;
using DeclarativeUI::testing::Fragment;
using EnvelopeTesting::MouseAt;

// A 200 x 100 editor that records what its points tell it.
class RecordingPointOwner : public DeclarativeUI::SmartComponent, public DraggablePoint::Owner
{
public:
    RecordingPointOwner() : SmartComponent("owner") { setSize(200, 100); }

    void PointDragged(DraggablePoint&, int32_t index, juce::Point<int> centre,
                      const juce::MouseEvent&) override
    {
        Record("drag", index, centre);
    }
    void PointPressed(DraggablePoint&, int32_t index, juce::Point<int> centre,
                      const juce::MouseEvent&) override
    {
        Record("press", index, centre);
    }
    void PointReleased(DraggablePoint&, int32_t index, juce::Point<int> centre,
                       const juce::MouseEvent&) override
    {
        Record("release", index, centre);
    }
    void PointDoubleClicked(DraggablePoint&, int32_t index, const juce::MouseEvent&) override
    {
        calls.push_back("double " + std::to_string(index));
    }
    void PointEntered(DraggablePoint&, int32_t index, const juce::MouseEvent&) override
    {
        calls.push_back("enter " + std::to_string(index));
    }
    void PointExited(DraggablePoint&, int32_t index, const juce::MouseEvent&) override
    {
        calls.push_back("exit " + std::to_string(index));
    }

    // Gives "drag 3 110,52" for a drag of point 3 to (110, 52).
    void Record(const char* what, int32_t index, juce::Point<int> centre)
    {
        calls.push_back(std::string(what) + " " + std::to_string(index) + " " + std::to_string(centre.x) +
                        "," + std::to_string(centre.y));
    }
    std::vector<std::string> calls;
};

class DraggablePointTest : public ::testing::Test
{
protected:
    // A point of index 3 centred at centre, at the multipoint editors' size.
    std::unique_ptr<DraggablePoint> MakePoint(juce::Point<int> centre = {100, 50})
    {
        auto point = std::make_unique<DraggablePoint>("p", &owner, 3, centre, 26);
        // This does not pass ownership: the returned unique_ptr deletes the point at the end of
        // the test, before the fixture's owner goes.
        owner.addAndMakeVisible(*point);
        return point;
    }

    // Declared first so that JUCE is initialised before the owner is constructed and shut down
    // after it is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    RecordingPointOwner owner;
    DeclarativeUI::SShared shared;
};

TEST_F(DraggablePointTest, IsCentredOnItsPositionAndRemembersItRelativeToTheOwner)
{
    auto point = MakePoint({100, 50});
    // Half of 26 is 13, so the top left corner is (100 - 13, 50 - 13).
    EXPECT_EQ(point->getBounds(), juce::Rectangle<int>(87, 37, 26, 26));
    EXPECT_EQ(point->GetRelativePosition(), juce::Point<float>(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(point->GetDrawnDiameter(), 15.6f / 1.5f);
    // An owner without a size keeps (1, 1).
    RecordingPointOwner empty;
    empty.setSize(0, 0);
    DraggablePoint lone("q", &empty, 0, {10, 10}, 26);
    EXPECT_EQ(lone.GetRelativePosition(), juce::Point<float>(1.0f, 1.0f));
}

TEST_F(DraggablePointTest, GesturesReachTheOwnerWithCentresInsideIt)
{
    auto point = MakePoint();
    const juce::Point<float> down(13.0f, 13.0f);
    // The gestures below are measured from this press at (13, 13), the middle of the 26-pixel
    // point. The first drag moves (40, 8), and a quarter of that added to (100, 50) gives (110,
    // 52).
    point->mouseDown(MouseAt(*point, 13, 13, {}, down));
    // Ctrl drags a quarter of the way.
    point->mouseDrag(MouseAt(*point, 53, 21, juce::ModifierKeys::ctrlModifier, down));
    // The offset from the press is (40.4, 7.6), which gives (140.4, 57.6) and rounds to (140, 58);
    // it does not build on the previous drag.
    point->mouseDrag(MouseAt(*point, 53.4f, 20.6f, {}, down));
    // Beyond the owner's edges the edges are reported.
    point->mouseDrag(MouseAt(*point, -137, 263, {}, down));
    // The offset (387, -113) would put the centre at (487, -63), which is held to (200, 0).
    point->mouseDrag(MouseAt(*point, 400, -100, {}, down));
    // This owner only records and does not move the point, so the release is expected at the
    // original centre, not at the last drag.
    point->mouseUp(MouseAt(*point, 400, -100, {}, down));
    point->mouseDoubleClick(MouseAt(*point, 13, 13, {}, down, 2));
    EXPECT_EQ(owner.calls,
              (std::vector<std::string>{"press 3 100,50", "drag 3 110,52", "drag 3 140,58", "drag 3 0,100",
                                        "drag 3 200,0", "release 3 100,50", "double 3"}));
    EXPECT_EQ(point->GetMouseDownCentre(), juce::Point<int>(100, 50));
}

TEST_F(DraggablePointTest, DisabledPointsIgnoreTheMouseUnlessAskedNotTo)
{
    auto point = MakePoint();
    EXPECT_TRUE(point->hitTest(1, 1));
    // Only the owner is disabled; the point is affected because JUCE treats children of a disabled
    // component as disabled.
    owner.setEnabled(false);
    EXPECT_FALSE(point->hitTest(1, 1));
    point->SetReactToMouseWhenDisabled(true);
    EXPECT_TRUE(point->hitTest(1, 1));
}

TEST_F(DraggablePointTest, HoverGrowsThePointAndLeavingShrinksItBack)
{
    auto point = MakePoint();
    point->setSize(64, 64);
    const float rest = point->GetRestDiameter();
    const float hover = point->GetHoverDiameter();
    // The diameter scales with the size: 10.4 * 64 / 26 = 25.6.
    EXPECT_FLOAT_EQ(rest, 15.6f / 1.5f * 64.0f / 26.0f);
    EXPECT_FLOAT_EQ(point->GetDrawnDiameter(), rest);
    point->mouseEnter(MouseAt(*point, 5, 5));
    EXPECT_TRUE(point->IsAnimating());
    // Leaving while it still grows: it reaches the hover size first.
    point->timerCallback();
    point->mouseExit(MouseAt(*point, 70, 70));
    // One tick has added one pixel; the exit itself leaves the size alone.
    EXPECT_FLOAT_EQ(point->GetDrawnDiameter(), rest + 1.0f);
    // The count runs on through both loops and bounds them, so an animation that never ends fails
    // the checks instead of hanging the test.
    int ticks = 0;
    while (point->GetDrawnDiameter() < hover && ticks++ < 100)
        point->timerCallback();
    EXPECT_FLOAT_EQ(point->GetDrawnDiameter(), hover);
    EXPECT_TRUE(point->IsAnimating());
    while (point->IsAnimating() && ticks++ < 200)
        point->timerCallback();
    EXPECT_FALSE(point->IsAnimating());
    EXPECT_FLOAT_EQ(point->GetDrawnDiameter(), rest);
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"enter 3", "exit 3"}));
}

TEST_F(DraggablePointTest, ReadsThePointLookWithItsDefaultsAndTheStyle)
{
    const Fragment styles("<s pt-dot-size=\"0.25\" pt-shape=\"square\"/>");
    shared.mPredefinedStyles["dots"] = styles.Node();
    const Fragment absent("<e/>");
    DraggablePoint::GetPointAttribute(owner, absent.Node(), shared);
    // A reference, so it shows the result of each later GetPointAttribute call on this owner.
    const DraggablePoint::PointAttributes& a = owner.GetPointAttributes();
    EXPECT_EQ(a.shape, 0);
    EXPECT_FLOAT_EQ(a.shadowSize, 1.5f);
    EXPECT_EQ(a.colour.getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(a.fillColour.getARGB(), 0x00FFFFFFu);
    EXPECT_FLOAT_EQ(a.borderThickness, 2.0f);

    const Fragment given("<e predefined-style=\"dots\" hl-color=\"ff102030\" pt-fill=\"true\" "
                         "pt-shadow-size=\"2*2\" circled-pt=\"1\" flat-design=\"false\"/>");
    DraggablePoint::GetPointAttribute(owner, given.Node(), shared);
    // Shape and dot size come from the predefined style, the rest from the element; "2*2" shows
    // that a size may be an expression.
    EXPECT_EQ(a.shape, 1);
    EXPECT_FLOAT_EQ(a.dotSize, 0.25f);
    EXPECT_EQ(a.colour.getARGB(), 0xFF102030u);
    EXPECT_TRUE(a.filled);
    EXPECT_TRUE(a.circled);
    EXPECT_FLOAT_EQ(a.shadowSize, 4.0f);
    // An unknown shape keeps the last one.
    const Fragment odd("<e pt-shape=\"star\"/>");
    DraggablePoint::GetPointAttribute(owner, odd.Node(), shared);
    EXPECT_EQ(a.shape, 1);

    // An empty colour, a flag word that is not understood and an unfinished expression each have
    // to raise an error.
    for (const char* bad : {"<e hl-color=\"\"/>", "<e pt-fill=\"yes\"/>", "<e pt-dot-size=\"2+\"/>"})
    {
        const Fragment broken(bad);
        EXPECT_NE(ErrorOf([&] { DraggablePoint::GetPointAttribute(owner, broken.Node(), shared); }), "")
            << bad;
    }
}

TEST_F(DraggablePointTest, PaintsAFaintFillInsideItsOutline)
{
    owner.GetPointAttributes().colour = juce::Colour(0xFF20C0FFu);
    auto point = MakePoint({32, 32});
    point->setSize(64, 64);
    point->setTopLeftPosition(0, 0);
    juce::Image image = EnvelopeTesting::Paint(*point);
    // The fill takes the outline colour at 30 % alpha; the ring is opaque.
    EXPECT_EQ(image.getPixelAt(32, 32).getAlpha(), 0x4C);
    // getPixelAt undoes the premultiplied alpha, so the full blue of the outline colour comes back
    // even from a faint pixel.
    EXPECT_EQ(image.getPixelAt(32, 32).getBlue(), 0xFF);
    // A diameter of 25.6 gives 32 + 12 - 1 = 43, just inside the ring's outer edge.
    const int edge = 32 + static_cast<int>(point->GetDrawnDiameter() / 2.0f) - 1;
    EXPECT_GT(image.getPixelAt(edge, 32).getAlpha(), 0xC0);
    EXPECT_EQ(image.getPixelAt(2, 2).getAlpha(), 0);
    // Filled points keep their fill's own alpha; the sustain mark adds a ring.
    point->SetFilled(true);
    point->SetSustain(true);
    image = EnvelopeTesting::Paint(*point);
    EXPECT_EQ(image.getPixelAt(32, 32).getAlpha(), 0xFF);
    // The sustain ring is 23.4 across at size 26, so 57.6 here, and the probe lands at 32 + 28 =
    // 60.
    const int ring = 32 + static_cast<int>(23.4f * 64.0f / 26.0f / 2.0f);
    EXPECT_GT(image.getPixelAt(ring, 32).getAlpha(), 0x40);
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "sustain"));
    // A shape other than circle or square draws nothing.
    DraggablePoint::PointAttributes none = owner.GetPointAttributes();
    none.shape = 2;
    point->SetAttributes(none);
    EXPECT_EQ(EnvelopeTesting::CountOpaque(EnvelopeTesting::Paint(*point), point->getLocalBounds()), 0);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
