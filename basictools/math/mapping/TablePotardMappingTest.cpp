/*
 * Pins down how a table curve maps knob positions to values and back, singly and in blocks. The
 * constructor appends a copy of the last value, so the tests also cover what that copy causes: a
 * flat curve for one entry and +infinity from Unmap above the top. The last test checks that
 * unusable tables are refused with the exact message.
 */
#include "basictools/math/mapping/TablePotardMapping.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace Brenvik::MappingTools
{
namespace
{

TEST(TablePotardMappingTest, SingleValueTable)
{
    const TablePotardMapping table({10.0f});
    for (float x : {0.0f, 0.3f, 1.0f})
        EXPECT_EQ(table.Map(x), 10.0f) << x;
    EXPECT_EQ(table.Unmap(10.0f), 0.0f);
    // Stored as {10, 10} with 0 steps: above the top c and d are both 10, so Unmap divides 11 - 10
    // by 0.
    EXPECT_EQ(table.Unmap(11.0f), std::numeric_limits<float>::infinity());
    EXPECT_EQ(table.GetMinValue(), 10.0f);
    EXPECT_EQ(table.GetMaxValue(), 10.0f);
    EXPECT_TRUE(table.IsAbsolute());
}

TEST(TablePotardMappingTest, InterpolatesBetweenEvenlySpacedValues)
{
    // Two steps: Map(0.75) gives a = 1.5, so 10 + 90 * 0.5 = 55; Unmap(55) gives (45 + 1 * 90) /
    // (90 * 2) = 0.75.
    const TablePotardMapping table({0.0f, 10.0f, 100.0f});
    struct Case
    {
        bool forward;
        float input;
        float expected;
    };
    const Case cases[] = {
        {true, 0.0f, 0.0f},   {true, 0.25f, 5.0f},   {true, 0.5f, 10.0f},
        {true, 0.75f, 55.0f}, {true, 1.0f, 100.0f},  {false, 55.0f, 0.75f},
        {false, -5.0f, 0.0f}, {false, 0.0f, 0.0f},   {false, 5.0f, 0.25f},
        {false, 10.0f, 0.5f}, {false, 100.0f, 1.0f}, {false, 101.0f, std::numeric_limits<float>::infinity()},
    };
    for (const Case& c : cases)
    {
        const float got = c.forward ? table.Map(c.input) : table.Unmap(c.input);
        EXPECT_FLOAT_EQ(got, c.expected) << (c.forward ? "Map " : "Unmap ") << c.input;
    }
    EXPECT_EQ(table.GetMinValue(), 0.0f);
    EXPECT_EQ(table.GetMaxValue(), 100.0f);
    // TablePotardMapping does not override these, so the zeros come from its base.
    EXPECT_EQ(table.GetFirstParameter(), 0.0f);
    EXPECT_EQ(table.GetSecondParameter(), 0.0f);
}

TEST(TablePotardMappingTest, PositionsOutsideTheTravelStayAtTheEnds)
{
    const TablePotardMapping table({0.0f, 10.0f, 100.0f});
    EXPECT_EQ(table.Map(-3.0f), 0.0f);
    EXPECT_EQ(table.Map(7.0f), 100.0f);
    EXPECT_EQ(table.Map(NAN), 0.0f);

    // The block path has to agree with Map at the same limits.
    alignas(16) float values[4] = {-3.0f, 7.0f, NAN, 1.0f};
    table.MapBlock(values, 4);
    EXPECT_EQ(values[0], 0.0f);
    EXPECT_EQ(values[1], 100.0f);
    EXPECT_EQ(values[2], 0.0f);
    EXPECT_EQ(values[3], 100.0f);
}

TEST(TablePotardMappingTest, BadTablesAreRefused)
{
    struct Case
    {
        std::vector<float> values;
        const char* error;
    };
    // The NaN table is refused because the constructor negates a less-than test, and comparing
    // with NaN is false.
    const Case cases[] = {
        {{}, "TablePotardMapping: empty table."},
        {{1.0f, 1.0f}, "TablePotardMapping: table is not striclty increasing."},
        {{2.0f, 1.0f}, "TablePotardMapping: table is not striclty increasing."},
        {{0.0f, 1.0f, 3.0f, 2.0f}, "TablePotardMapping: table is not striclty increasing."},
        {{0.0f, NAN}, "TablePotardMapping: table is not striclty increasing."},
    };
    for (const Case& c : cases)
    {
        std::string error;
        try
        {
            TablePotardMapping table(c.values);
        }
        catch (const std::invalid_argument& exception)
        {
            error = exception.what();
        }
        EXPECT_EQ(error, c.error) << c.values.size() << " values";
    }
}

} // namespace
} // namespace Brenvik::MappingTools
