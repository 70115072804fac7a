#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "jucebrenviklib/src/toolkit/graphics/OpenGLGraphicalUtility.h"

namespace Brenvik::JuceBrenvikLib::OpenGLGraphicalUtility
{
namespace
{

TEST(OpenGLGraphicalUtilityTest, EllipseFanUsesEnoughSegmentsAndStartsOnTheYAxis)
{
    struct Case
    {
        float rx;
        float ry;
        int segments;
    };
    const Case cases[] = {{10.0f, 4.0f, 20}, {100.0f, 50.0f, 50}, {41.0f, 3.0f, 20}, {0.0f, 0.0f, 20}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(EllipseSegmentCount(c.rx, c.ry), c.segments) << c.rx << "," << c.ry;
        const std::vector<float> fan = MakeEllipseFanVertices({5.0f, 7.0f}, c.rx, c.ry);
        // The centre, then segments + 1 points closing the fan.
        ASSERT_EQ(fan.size(), static_cast<size_t>(c.segments + 2) * 2u);
        EXPECT_FLOAT_EQ(fan[0], 5.0f);
        EXPECT_FLOAT_EQ(fan[1], 7.0f);
        EXPECT_FLOAT_EQ(fan[2], 5.0f);
        EXPECT_FLOAT_EQ(fan[3], 7.0f + c.ry);
        EXPECT_NEAR(fan[fan.size() - 2], fan[2], 1e-3f);
        EXPECT_NEAR(fan[fan.size() - 1], fan[3], 1e-3f);
    }
    // Absurd radii keep a bounded, drawable fan.
    EXPECT_EQ(EllipseSegmentCount(1e30f, 1.0f), 4096);
    EXPECT_EQ(EllipseSegmentCount(std::nanf(""), 1.0f), 20);
}

TEST(OpenGLGraphicalUtilityTest, ArcPointsRunFromStartToEndAndNothingForAnEmptyArc)
{
    Polyline points;
    MakeArcPoints(points, 8, {0.0f, 0.0f}, 10.0f, 1.0f, 1.0f);
    MakeArcPoints(points, 8, {0.0f, 0.0f}, 10.0f, 2.0f, 1.0f);
    EXPECT_TRUE(points.empty());

    const float quarter = juce::MathConstants<float>::halfPi;
    MakeArcPoints(points, 2, {1.0f, 2.0f}, 10.0f, 0.0f, quarter);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_NEAR(points[0].x, 11.0f, 1e-4f);
    EXPECT_NEAR(points[0].y, 2.0f, 1e-4f);
    EXPECT_NEAR(points[1].x, 1.0f + 10.0f * std::cos(quarter / 2), 1e-4f);
    EXPECT_NEAR(points[2].x, 1.0f, 1e-4f);
    EXPECT_NEAR(points[2].y, 12.0f, 1e-4f);
    // Appended, not replaced.
    MakeArcPoints(points, 1, {0.0f, 0.0f}, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(points.size(), 5u);
}

TEST(OpenGLGraphicalUtilityTest, LineStripGivesMiteredCornersAndTreatsTwoPointsAsOpen)
{
    // Unit vectors come from the fast reciprocal square root: a few
    // thousandths off.
    constexpr float kStripTolerance = 0.01f;
    std::vector<float> vertices{1.0f, 2.0f};
    MakeLineStripVertices({{0.0f, 0.0f}}, vertices, 2.0f);
    EXPECT_TRUE(vertices.empty());

    // An open horizontal line of thickness 2: one quad, one pixel each side.
    MakeLineStripVertices({{0.0f, 0.0f}, {10.0f, 0.0f}}, vertices, 2.0f);
    const std::vector<float> straight{0.0f, 1.0f, 0.0f, -1.0f, 10.0f, 1.0f, 10.0f, -1.0f};
    ASSERT_EQ(vertices.size(), straight.size());
    for (size_t i = 0; i < straight.size(); ++i)
        EXPECT_NEAR(vertices[i], straight[i], kStripTolerance) << i;

    // Two equal points are still an open line: four finite vertices.
    MakeLineStripVertices({{3.0f, 3.0f}, {3.0f, 3.0f}}, vertices, 2.0f);
    ASSERT_EQ(vertices.size(), 8u);
    for (float v : vertices)
        EXPECT_TRUE(std::isfinite(v));

    // A closed square: four segments, the first corner mitered to (1,1)
    // inside and (-1,-1) outside.
    MakeLineStripVertices({{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.0f}, {0.0f, 10.0f}, {0.0f, 0.0f}},
                          vertices, 2.0f);
    ASSERT_EQ(vertices.size(), 32u);
    EXPECT_NEAR(vertices[0], 1.0f, kStripTolerance);
    EXPECT_NEAR(vertices[1], 1.0f, kStripTolerance);
    EXPECT_NEAR(vertices[2], -1.0f, kStripTolerance);
    EXPECT_NEAR(vertices[3], -1.0f, kStripTolerance);
    // Each segment ends where the next one starts: no gap, no crossing.
    for (size_t segment = 0; segment < 3; ++segment)
        for (size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(vertices[segment * 8 + 4 + k], vertices[segment * 8 + 8 + k], kStripTolerance)
                << segment;
    EXPECT_NEAR(vertices[4], 9.0f, kStripTolerance);
    EXPECT_NEAR(vertices[5], 1.0f, kStripTolerance);

    // A hairpin turn adds a bevel triangle (three more vertices).
    MakeLineStripVertices({{0.0f, 0.0f}, {10.0f, 0.0f}, {0.0f, 0.5f}}, vertices, 2.0f);
    EXPECT_EQ(vertices.size(), 2u * (4u + 4u + 3u));
}

TEST(OpenGLGraphicalUtilityTest, BezierAndPathFlattening)
{
    Polyline points{{9.0f, 9.0f}};
    MakeBezierVertices({}, points);
    EXPECT_TRUE(points.empty());
    MakeBezierVertices({{{0.0f, 0.0f}, {10.0f, 0.0f}, {20.0f, 0.0f}, {30.0f, 0.0f}},
                        {{30.0f, 0.0f}, {30.0f, 10.0f}, {30.0f, 20.0f}, {30.0f, 30.0f}}},
                       points);
    ASSERT_EQ(points.size(), 41u);
    EXPECT_NEAR(points[10].x, 15.0f, 1e-3f);
    EXPECT_EQ(points.back(), juce::Point<float>(30.0f, 30.0f));

    std::vector<Polyline> polylines;
    PathToPolylines(juce::Path(), polylines);
    EXPECT_TRUE(polylines.empty());
    juce::Path path;
    path.addRectangle(0.0f, 0.0f, 10.0f, 5.0f);
    path.startNewSubPath(20.0f, 0.0f);
    path.lineTo(30.0f, 0.0f);
    PathToPolylines(path, polylines);
    ASSERT_EQ(polylines.size(), 2u);
    // The closed rectangle ends on its first point; the open line does not
    // repeat its end.
    EXPECT_EQ(polylines[0].front(), polylines[0].back());
    EXPECT_EQ(polylines[0].size(), 5u);
    EXPECT_EQ(polylines[1].size(), 1u);
}

std::vector<float> SegmentRamp(int count)
{
    std::vector<float> segments;
    for (int i = 0; i < count; ++i)
    {
        segments.push_back(static_cast<float>(i));
        segments.push_back(0.5f);
    }
    return segments;
}

TEST(OpenGLGraphicalUtilityTest, SegmentBatchesOverlapAndAlwaysMoveOn)
{
    EXPECT_TRUE(PlanSegmentBatches(nullptr, 10, 0).empty());
    const std::vector<float> sixtyFour = SegmentRamp(64);
    EXPECT_TRUE(PlanSegmentBatches(sixtyFour.data(), 0, 0).empty());
    std::vector<SegmentBatch> batches = PlanSegmentBatches(sixtyFour.data(), 64, 0);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].count, 64);
    EXPECT_FLOAT_EQ(batches[0].right, 63.0f);

    const std::vector<float> sixtyFive = SegmentRamp(65);
    batches = PlanSegmentBatches(sixtyFive.data(), 65, 0);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[1].first, 63);
    EXPECT_EQ(batches[1].count, 2);
    EXPECT_EQ(batches[1].iteration, 1);
    EXPECT_FLOAT_EQ(batches[1].left, 63.0f);
    EXPECT_FLOAT_EQ(batches[1].right, 64.0f);

    // The uniform of a short tail is padded with zeros, never read past
    // the list.
    const auto uniform = SegmentBatchUniform(sixtyFive.data(), 65, batches[1]);
    EXPECT_FLOAT_EQ(uniform[0], 63.0f);
    EXPECT_FLOAT_EQ(uniform[2], 64.0f);
    EXPECT_FLOAT_EQ(uniform[4], 0.0f);
    EXPECT_FLOAT_EQ(uniform[127], 0.0f);

    // A gap wider than a batch still ends, one point further each time.
    const std::vector<float> many = SegmentRamp(200);
    batches = PlanSegmentBatches(many.data(), 200, 1000);
    ASSERT_FALSE(batches.empty());
    EXPECT_LT(batches.size(), 200u);
    EXPECT_EQ(batches.back().first + batches.back().count, 200);
}

TEST(OpenGLGraphicalUtilityTest, ErrorNames)
{
    const std::pair<uint32_t, const char*> cases[] = {{0x0500u, "GL_INVALID_ENUM"},
                                                      {0x0501u, "GL_INVALID_VALUE"},
                                                      {0x0502u, "GL_INVALID_OPERATION"},
                                                      {0x0503u, "Unknown error"},
                                                      {0x0505u, "GL_OUT_OF_MEMORY"}};
    for (const auto& [code, name] : cases)
        EXPECT_STREQ(OpenGLErrorName(code), name) << code;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::OpenGLGraphicalUtility
