/*
 * Checks ScaleMap from the mask to the drawn degrees: the nearest-degree map and its limits,
 * quantisation on both sides of 0, the table of fixed scales, and the cumulative probabilities by
 * count and by weight. The cases build a fresh map from a mask and compare it with values worked
 * out by hand.
 */
#include "engine/modulation/arpeggiator/ScaleMap.h"

#include <gtest/gtest.h>

#include <vector>

namespace Brenvik::engine
{
namespace
{

std::vector<uint32_t> MapOf(const ScaleMap& scale)
{
    return std::vector<uint32_t>(scale.map.begin(), scale.map.end());
}

std::vector<uint32_t> DegreesOf(const ScaleMap& scale)
{
    // Slots from degreeCount on hold kNoDegree, so the copy stops before them.
    return std::vector<uint32_t>(scale.degrees.begin(), scale.degrees.begin() + scale.degreeCount);
}

TEST(ScaleMap, NearestDegreeMapsWithTiesGoingDown)
{
    struct Case
    {
        uint32_t mask;
        std::vector<uint32_t> map;
        float highest;
    };
    // For mask 129, class 3 is 3 from the root and 4 from 7, so it maps to 0, and class 4 maps to
    // 7. Class 10 is 3 from 7 but 2 from the next root, hence 12, which does not count towards
    // highest.
    const Case cases[] = {
        {2741, {0, 0, 2, 2, 4, 5, 5, 7, 7, 9, 9, 11}, 11.0f},
        {129, {0, 0, 0, 0, 7, 7, 7, 7, 7, 7, 12, 12}, 7.0f},
        {1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0.0f},
        // No class at all is read as the root alone.
        {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0.0f},
        {5000, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0.0f},
        {4095, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 11.0f},
    };
    for (const Case& c : cases)
    {
        ScaleMap scale;
        scale.Build(c.mask);
        EXPECT_EQ(MapOf(scale), c.map) << c.mask;
        EXPECT_EQ(scale.lowest, 0.0f);
        EXPECT_EQ(scale.highest, c.highest) << c.mask;
    }
    ScaleMap fifth;
    fifth.Build(129);
    EXPECT_EQ(DegreesOf(fifth), (std::vector<uint32_t>{0, 7}));
    EXPECT_EQ(fifth.degrees[2], ScaleMap::kNoDegree);
}

TEST(ScaleMap, QuantisationKeepsOctavesAndReflectsBelowZero)
{
    ScaleMap scale;
    scale.Build(2741);
    struct Case
    {
        float x;
        int32_t unclamped;
        int32_t clamped;
    };
    // 13 lies one above the octave, where class 1 ties down to 0, giving 12, which the clamp
    // limits to 11. -6 is class 6 of the octave below, which ties down to 5: -12 + 5 = -7.
    const Case cases[] = {
        {13.0f, 12, 11}, {-1.0f, -1, 0},   {6.0f, 5, 5},     {6.9f, 5, 5},    {0.0f, 0, 0},
        {-0.5f, 0, 0},   {-12.0f, -12, 0}, {-13.0f, -13, 0}, {25.0f, 24, 11}, {-6.0f, -7, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(scale.QuantizeUnclamped(c.x), c.unclamped) << c.x;
        EXPECT_EQ(scale.Quantize(c.x), c.clamped) << c.x;
    }
}

TEST(ScaleMap, FixedScalesHaveTheirDegrees)
{
    const std::vector<std::vector<uint32_t>> degrees = {
        {0, 2, 4, 5, 7, 9, 11}, {0, 2, 3, 5, 7, 8, 10},
        {0, 2, 3, 5, 7, 8, 11}, {0, 2, 3, 5, 7, 9, 11},
        {0, 2, 3, 5, 7, 8, 10}, {0, 2, 4, 6, 7, 9, 11},
        {0, 2, 4, 5, 7, 9, 10}, {0, 2, 3, 5, 7, 9, 10},
        {0, 1, 3, 5, 7, 8, 10}, {0, 1, 3, 5, 6, 8, 10},
        {0, 2, 4, 7, 9},        {0, 3, 5, 7, 10},
        {0, 3, 5, 6, 7, 10},    {0, 7},
        {0, 1, 3, 5, 7, 8, 10}, {0, 1, 5, 7, 10},
        {0, 1, 3, 5, 7, 8, 10}, {0, 3, 5, 7, 8, 10},
        {0, 3, 6, 9},           {0, 1, 4, 5, 7, 10},
        {0, 2, 3, 6, 7, 9, 10}, {0, 2, 4, 7, 9},
        {0, 2, 3, 7, 8},        {0, 2, 3, 4, 5, 7, 9, 10},
        {0, 3, 5, 6, 7, 10},
    };
    // The loop indexes both tables with v, so unequal sizes have to stop the test here.
    ASSERT_EQ(degrees.size(), FixedScales.size());
    for (size_t v = 0; v < FixedScales.size(); ++v)
    {
        ScaleMap scale;
        scale.Build(FixedScales[v].mask);
        EXPECT_EQ(DegreesOf(scale), degrees[v]) << "scale " << v + 1;
        EXPECT_EQ(FixedScales[v].weights[0], 6);
        EXPECT_EQ(FixedScales[v].weighted, v == 4 || v >= 14) << "scale " << v + 1;
    }
}

TEST(ScaleMap, DegreeProbabilitiesByCountOrByWeight)
{
    struct Case
    {
        uint32_t mask;
        std::vector<float> cumulative;
    };
    // Masks 585 and 4095 have 4 and 12 degrees, counts without a table of their own, so they get
    // equal shares.
    const Case byCount[] = {
        {129, {0.5f, 1.0f}},
        {661, {0.3f, 0.5f, 0.7f, 0.9f, 1.0f}},
        {1257, {2.0f / 9, 4.0f / 9, 5.0f / 9, 6.0f / 9, 8.0f / 9, 1.0f}},
        {2741, {3.0f / 11, 4.0f / 11, 6.0f / 11, 7.0f / 11, 9.0f / 11, 10.0f / 11, 1.0f}},
        {585, {0.25f, 0.5f, 0.75f, 1.0f}},
        {4095,
         {1 / 12.f, 2 / 12.f, 3 / 12.f, 4 / 12.f, 5 / 12.f, 6 / 12.f, 7 / 12.f, 8 / 12.f, 9 / 12.f, 10 / 12.f,
          11 / 12.f, 1.0f}},
    };
    for (const Case& c : byCount)
    {
        ScaleMap scale;
        scale.Build(c.mask);
        scale.SetDegreeProbabilities();
        for (size_t i = 0; i < c.cumulative.size(); ++i)
            EXPECT_FLOAT_EQ(scale.cumulative[i], c.cumulative[i]) << c.mask << " degree " << i;
    }

    // A seven-degree scale by weight: the weights of degrees 0 2 4 5 7 9 11.
    ScaleMap scale;
    // The weights have to be in place before SetWeightedProbabilities, which reads them at once;
    // Build leaves them alone.
    scale.weight = FixedScales[0].weights;
    scale.Build(2741);
    scale.SetWeightedProbabilities();
    // The weights add up to 24, so the running sums start 6/24, 9/24, 13/24 and end at 24/24.
    const float weights[] = {6, 3, 4, 2, 4, 2, 3};
    float sum = 0.0f;
    for (size_t i = 0; i < 7; ++i)
    {
        sum += weights[i];
        EXPECT_FLOAT_EQ(scale.cumulative[i], sum / 24.0f) << i;
    }
}

} // namespace
} // namespace Brenvik::engine
