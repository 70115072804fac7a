/*
 * Checks the breakpoint model without an editor: a fixture supplies a stub owner and a surface
 * with round numbers, so expected pixels can be worked out by hand. Tests build a function through
 * Add, run one operation, and compare positions and tensions. Many go through Read, which also
 * checks the indexes, next links and normalised tension of each record, so a broken link fails
 * even where the positions are right. Table-driven tests clear the points between cases and name
 * the failing case by trace or message.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/FunctionPoints.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The editor side of the model: it owns nothing the model creates and
// reports a maximum tension.
class FunctionPointsOwner : public juce::Component,
                            public DraggablePoint::Owner,
                            public BendableSegment::Owner
{
public:
    // The callbacks do nothing, as these tests call the model directly and simulate no mouse
    // input.
    void PointDragged(DraggablePoint&, int32_t, juce::Point<int>, const juce::MouseEvent&) override {}
    int32_t GetPointPixelY(int32_t) override { return 0; }
    void CurvatureChanged(int32_t) override {}
    void CurvatureReset(int32_t, float) override {}
    void RefreshSegment(int32_t) override {}
    // AddPoint asks for this and clamps the new tension to it, so changing maxTension affects only
    // points added later.
    float GetMaxCurvature() override { return maxTension; }
    void SegmentDragged(BendableSegment&, int32_t, juce::Point<int>, const juce::MouseEvent&) override {}
    void SegmentPressed(BendableSegment&, int32_t, juce::Point<int>, const juce::MouseEvent&) override {}

    float maxTension = 1000.0f;
};

// A 264 x 124 surface with a 12 px margin: a 240 x 100 drawable area.
class FunctionPointsTest : public ::testing::Test
{
protected:
    // Sets the size before any point exists, because pixels are computed when a point is added.
    FunctionPointsTest() { points.SetScreenSize(264.0f, 124.0f, 12.0f); }

    void Add(float x, float y, float tension = 0.0f, bool beforeEqual = false)
    {
        points.AddPoint(&owner, &owner, beforeEqual, x, y, tension);
    }
    // x, y and tension of every record, and whether its links and indexes hold.
    struct Shape
    {
        std::vector<float> xs, ys, tensions;
    };
    // Expectations run inside the loop, so calling this is a check in itself, even if the result
    // is not used.
    Shape Read() const
    {
        Shape shape;
        for (size_t k = 0; k < points.size(); ++k)
        {
            const FunctionPoint& r = points[k];
            shape.xs.push_back(r.value.x);
            shape.ys.push_back(r.value.y);
            shape.tensions.push_back(r.Tension());
            EXPECT_EQ(r.index, static_cast<int32_t>(k));
            EXPECT_EQ(r.point->GetIndex(), static_cast<int32_t>(k));
            EXPECT_EQ(r.handle->GetIndex(), static_cast<int32_t>(k));
            // Cyclic: the last record links to the first, and a lone record links to itself.
            EXPECT_EQ(r.next, points[(k + 1) % points.size()].point.get());
            EXPECT_FLOAT_EQ(r.tensionNorm, (1000.0f + r.Tension()) / 2000.0f);
        }
        return shape;
    }

    // Declared first so that it is destroyed last: the components in points go before the owner
    // they refer to, and both go before JUCE shuts down.
    juce::ScopedJuceInitialiser_GUI juce;
    FunctionPointsOwner owner;
    FunctionPoints points{40, 30};
};

TEST_F(FunctionPointsTest, CurveValueInBothTensionModes)
{
    struct Case
    {
        const char* what;
        bool sCurve;
        float x1, y1, x2, y2, x, tension, expected;
    };
    // The two bent cases mirror each other: at the middle, tension 1 gives 0.3775 and tension -1
    // gives 1 - 0.3775 = 0.6225. The untensioned S-curve has exponent 1, so its middle is 0.5 -
    // 0.5 cos(pi / 2) = 0.5 of the rise, here 5.
    const std::vector<Case> cases = {
        {"vertical segment, exponential", false, 5, 10, 5, 50, 5, 300, 10},
        {"vertical segment, S-curve", true, 5, 10, 5, 50, 5, -300, 10},
        {"straight", false, 0, 0, 100, 50, 25, 0, 12.5f},
        {"limit holds the start", false, 0, 10, 100, 50, 90, 1000, 10},
        {"negative limit jumps to the end", false, 0, 10, 100, 50, 1, -1000, 50},
        {"tension 1 bends late", false, 0, 0, 100, 1, 50, 1, 0.37754067f},
        {"tension -1 bends early", false, 0, 0, 100, 1, 50, -1, 0.62245933f},
        {"S-curve straight tension: start", true, 0, 0, 100, 10, 0, 0, 0},
        {"S-curve straight tension: middle is the mean", true, 0, 0, 100, 10, 50, 0, 5},
        {"S-curve straight tension: end", true, 0, 0, 100, 10, 100, 0, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        points.sCurveTension = c.sCurve;
        EXPECT_NEAR(points.GetCurveValue(c.x1, c.y1, c.x2, c.y2, c.x, c.tension), c.expected, 1e-4f);
    }
    // Just below the limit the formula runs and stays inside the segment.
    points.sCurveTension = false;
    // Includes both ends, where the result must be exactly within 10 and 50 although the
    // exponentials are vanishingly small.
    for (const float x : {0.0f, 0.5f, 50.0f, 99.5f, 100.0f})
    {
        const float y = points.GetCurveValue(0, 10, 100, 50, x, 999);
        EXPECT_TRUE(y >= 10.0f && y <= 50.0f) << x << " gives " << y;
    }
    // A positive S-curve tension delays the rise.
    points.sCurveTension = true;
    // With a maximum of 1000, a tension of 500 gives an exponent of about 322, so the middle is
    // still almost at the start; -500 is almost at the end.
    EXPECT_LT(points.GetCurveValue(0, 0, 100, 10, 50, 500), 5.0f);
    EXPECT_GT(points.GetCurveValue(0, 0, 100, 10, 50, -500), 5.0f);
}

TEST_F(FunctionPointsTest, AddPointClampsSortsAndLinksThePoints)
{
    // Points are added out of order, and 1.4 and -0.2 lie outside the range, so they must end up
    // as 1 and 0.
    Add(0.5f, 0.5f, 200.0f);
    Add(1.4f, -0.2f);
    // Same x as the first: after it, then before it.
    Add(0.5f, 0.9f, 0.0f, false);
    Add(0.5f, 0.1f, 0.0f, true);
    const Shape shape = Read();
    // The y values tell the three points at 0.5 apart: 0.1 was added last but with beforeEqual, so
    // it leads.
    EXPECT_EQ(shape.xs, (std::vector<float>{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(shape.ys, (std::vector<float>{0.1f, 0.5f, 0.9f, 0.0f}));
    EXPECT_EQ(shape.tensions[1], 200.0f);
    // Pixels follow the mapping; the dot is centred on them.
    EXPECT_EQ(points[3].pixel, juce::Point<float>(252.0f, 112.0f));
    // The centre (252, 112) minus half of 40 px gives 232 and 92; the dot may stick out beyond the
    // drawable area.
    EXPECT_EQ(points[3].point->getBounds(), juce::Rectangle<int>(232, 92, 40, 40));
    // A tension beyond the owner's limit is held to it.
    owner.maxTension = 300.0f;
    // Lands at index 3, after the three points at 0.5 and before the one at 1.
    Add(0.7f, 0.5f, 900.0f);
    EXPECT_EQ(points[3].Tension(), 300.0f);
}

// An insertion at the front changes where the last segment ends, so the handle at the other end of
// the vector has to be placed again.
TEST_F(FunctionPointsTest, PeriodicLastSegmentHandleFollowsAPointAddedBeforeTheFirst)
{
    Add(0.5f, 0.5f);
    Add(0.75f, 0.5f);
    // The periodic segment runs from 192 to 132 + 240: its middle, 282,
    // wraps into the area at 42 (handles are 30 px).
    EXPECT_EQ(points[1].handle->getPosition(), juce::Point<int>(42 - 15, 62 - 15));
    // Now it ends at 72 + 240, and its middle 252 is the right edge.
    Add(0.25f, 0.5f);
    ASSERT_EQ(points.size(), 3u);
    // The middle is exactly on the edge and stays there; only one beyond it is taken back by a
    // period.
    EXPECT_EQ(points[2].handle->getPosition(), juce::Point<int>(252 - 15, 62 - 15));
    // The new first segment, 72 to 132.
    EXPECT_EQ(points[0].handle->getPosition(), juce::Point<int>(102 - 15, 62 - 15));
    EXPECT_TRUE(points[2].handle->isVisible());
    // The flag alone changes no handle; the visibility is updated by the next AddPoint.
    points.edgeContinuity = false;
    Add(0.9f, 0.5f);
    EXPECT_FALSE(points.back().handle->isVisible());
}

// Pixels here: x values 0, 0.5 and 1 are 12, 132 and 252, and y is limited to 12 through 112.
TEST_F(FunctionPointsTest, MovePointStaysBetweenItsNeighboursAndInsideTheArea)
{
    struct Case
    {
        const char* what;
        bool periodic;
        std::vector<float> xs;
        int32_t index;
        juce::Point<float> to, expected;
    };
    const std::vector<Case> cases = {
        {"single point moves freely", true, {0.5f}, 0, {100, 30}, {100, 30}},
        {"single point stops at the area", true, {0.5f}, 0, {300, -5}, {252, 12}},
        {"middle point stops at its left neighbour", true, {0.0f, 0.5f, 1.0f}, 1, {0, 50}, {12, 50}},
        {"periodic first point may move right", true, {0.0f, 0.5f, 1.0f}, 0, {60, 50}, {60, 50}},
        {"non-periodic first point stays on the left edge", false, {0.0f, 0.5f, 1.0f}, 0, {60, 50}, {12, 50}},
        {"non-periodic last point stays on the right edge",
         false,
         {0.0f, 0.5f, 1.0f},
         2,
         {60, 50},
         {252, 50}},
        {"periodic last point stops at its neighbour", true, {0.0f, 0.5f, 1.0f}, 2, {60, 50}, {132, 50}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        points.clear();
        // Set before the points are added, since AddPoint uses it for handle visibility.
        points.edgeContinuity = c.periodic;
        for (const float x : c.xs)
            Add(x, 0.5f);
        // Passing false for noSnap has no effect here, as snapActive is off by default.
        points.MovePoint(c.index, c.to.x, c.to.y, false);
        const FunctionPoint& r = points[static_cast<size_t>(c.index)];
        EXPECT_EQ(r.pixel, c.expected);
        // Exact comparison works because the model derives the value from the same pixel through
        // the same function.
        EXPECT_EQ(r.value, points.ToValue(c.expected));
        // The side of 40 px is even, so the integer centre of the bounds matches the pixel
        // exactly.
        EXPECT_EQ(r.point->getBounds().getCentre(), c.expected.toInt());
    }
}

TEST_F(FunctionPointsTest, SnappingMovesEachAxisOnlyWithinItsThreshold)
{
    // 16 columns of 15 px: lines at 12, 27, 42, ...; threshold 3.75 px. One
    // row: lines at 12 and 112; threshold 100 / 24 px.
    points.snapActive = true;
    // A lone point has no neighbours to stop it, so only snapping and the area decide the result.
    Add(0.5f, 0.5f);
    struct Case
    {
        juce::Point<float> to, expected;
        bool noSnap;
    };
    // At 30 the line at 27 is 3 px away and takes the point; at 31 it is 4 px away and does not.
    // Vertically, 108 is 4 px from the line at 112 and snaps, 107 is 5 px away and stays. The last
    // case would snap on both axes without noSnap.
    const std::vector<Case> cases = {
        {{30.0f, 60.0f}, {27.0f, 60.0f}, false},   {{31.0f, 60.0f}, {31.0f, 60.0f}, false},
        {{38.5f, 108.0f}, {42.0f, 112.0f}, false}, {{38.0f, 107.0f}, {38.0f, 107.0f}, false},
        {{30.0f, 108.0f}, {30.0f, 108.0f}, true},
    };
    for (const Case& c : cases)
    {
        points.MovePoint(0, c.to.x, c.to.y, c.noSnap);
        EXPECT_EQ(points[0].pixel, c.expected) << c.to.x << ", " << c.to.y;
    }
}

TEST_F(FunctionPointsTest, MirroringReversesTheSegmentsAndTwiceRestoresThem)
{
    Add(0.0f, 0.2f, 100.0f);
    Add(0.3f, 0.9f, -250.0f);
    Add(0.8f, 0.4f, 600.0f);
    const Shape original = Read();
    points.MirrorHorizontal();
    const Shape mirrored = Read();
    EXPECT_EQ(mirrored.ys, (std::vector<float>{0.4f, 0.9f, 0.2f}));
    // 1 - 0.8 and 1 - 0.3 are inexact in float, so these two allow a tolerance, while 1 - 0 is
    // exact.
    EXPECT_NEAR(mirrored.xs[0], 0.2f, 1e-6f);
    EXPECT_NEAR(mirrored.xs[1], 0.7f, 1e-6f);
    EXPECT_EQ(mirrored.xs[2], 1.0f);
    // Each segment is the old one run backwards; the periodic one too.
    EXPECT_EQ(mirrored.tensions, (std::vector<float>{250.0f, -100.0f, -600.0f}));
    // Order and tensions must return exactly, as reversing and negating lose nothing; the x values
    // may carry rounding.
    points.MirrorHorizontal();
    const Shape back = Read();
    EXPECT_EQ(back.ys, original.ys);
    EXPECT_EQ(back.tensions, original.tensions);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(back.xs[k], original.xs[k], 1e-6f);

    points.clear();
    // The only segment runs from the point to itself one period later, so its tension must be
    // negated once and not twice.
    Add(0.25f, 0.6f, 400.0f);
    points.MirrorHorizontal();
    EXPECT_EQ(points[0].value, juce::Point<float>(0.75f, 0.6f));
    EXPECT_EQ(points[0].Tension(), -400.0f);
}

TEST_F(FunctionPointsTest, DoublingRepeatsTheFunctionInTheSecondHalfWithinTheLimit)
{
    Add(0.0f, 0.2f, 100.0f);
    Add(0.4f, 0.9f, -250.0f);
    Add(0.6f, 0.1f);
    Add(0.8f, 0.5f, 600.0f);
    // Limit 8: four points double.
    const auto added = points.DoubleCurve(&owner, &owner, 8);
    ASSERT_EQ(added.size(), 4u);
    const Shape doubled = Read();
    // Each x is halved, then repeated 0.5 later: 0.4 becomes 0.2 and 0.7.
    const std::vector<float> xs = {0.0f, 0.2f, 0.3f, 0.4f, 0.5f, 0.7f, 0.8f, 0.9f};
    ASSERT_EQ(doubled.xs.size(), xs.size());
    for (size_t k = 0; k < xs.size(); ++k)
        EXPECT_NEAR(doubled.xs[k], xs[k], 1e-6f) << k;
    EXPECT_EQ(doubled.ys, (std::vector<float>{0.2f, 0.9f, 0.1f, 0.5f, 0.2f, 0.9f, 0.1f, 0.5f}));
    EXPECT_EQ(doubled.tensions, (std::vector<float>{100, -250, 0, 600, 100, -250, 0, 600}));
    // The pairs come in the order of the originals, so the first belongs to the copy of point 0,
    // just after the four originals.
    EXPECT_EQ(added[0].first, points[4].point.get());
    // Five points do not fit twice into eight.
    points.clear();
    // Half of 8 is 4, so five points are refused. The exact comparison below shows that the x
    // values were not halved first.
    for (const float x : {0.0f, 0.2f, 0.4f, 0.6f, 0.8f})
        Add(x, 0.5f);
    EXPECT_TRUE(points.DoubleCurve(&owner, &owner, 8).empty());
    EXPECT_EQ(Read().xs, (std::vector<float>{0.0f, 0.2f, 0.4f, 0.6f, 0.8f}));
}

TEST_F(FunctionPointsTest, ShiftMovesByAGridColumnAroundThePeriod)
{
    struct Case
    {
        const char* what;
        uint32_t columns;
        int32_t direction;
        std::vector<float> xs, shifted, ys;
        int32_t wraps;
    };
    // In the first case the step is 1/4: 0.25 moves to 0.5, while 1 passes the end and comes back
    // at 0.25, so the order and the y values swap. In the last, 0 goes to -0.0625 and wraps to
    // 0.9375, counted as -1.
    const std::vector<Case> cases = {
        {"two columns shift by a quarter; the end wraps first",
         2,
         1,
         {0.25f, 1.0f},
         {0.25f, 0.5f},
         {0.9f, 0.1f},
         1},
        {"three columns shift by a sixth", 3, 1, {0.5f}, {0.5f + 1.0f / 6.0f}, {0.1f}, 0},
        {"sixteen columns to the left", 16, -1, {0.0f, 0.5f}, {0.4375f, 0.9375f}, {0.9f, 0.1f}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        points.clear();
        points.gridCountX = c.columns;
        // The y values label the points, 0.1 for the first and 0.9 for the others, so the result
        // shows which record went where.
        for (size_t k = 0; k < c.xs.size(); ++k)
            Add(c.xs[k], k == 0 ? 0.1f : 0.9f);
        EXPECT_EQ(points.Shift(c.direction), c.wraps);
        const Shape shape = Read();
        ASSERT_EQ(shape.xs.size(), c.shifted.size());
        for (size_t k = 0; k < c.shifted.size(); ++k)
            EXPECT_NEAR(shape.xs[k], c.shifted[k], 1e-6f) << k;
        EXPECT_EQ(shape.ys, c.ys);
    }
    // Without points there is nothing to wrap, and the call must return before using the size as a
    // divisor.
    points.clear();
    EXPECT_EQ(points.Shift(1), 0);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
