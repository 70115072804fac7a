/*
 * Pins the shared tables and constants to exact values, so that an accidental edit to an entry,
 * its position or a table's length fails here. Two checks run at compile time, which also proves
 * that those values are constant expressions; the rest compare at run time.
 */
#include "engine/framework/SharedConstantTables.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Brenvik::dsp
{
namespace
{

// Constant initialized: the values are in the library image itself, so they
// exist before any code of the library (the factory included) runs.
static_assert(GeneratorSyncRates.size() == 9 && GeneratorSyncRates[0] == 8.0f);
// 1.0f has the bits 0x3F800000; one less is the next float below, 1 - 2^-24.
static_assert(std::bit_cast<uint32_t>(PhaseCeiling) == 0x3F7FFFFFu);

// Copies a table of any length into a vector, so that arrays of different sizes fit the same field
// of a test case.
std::vector<float> AsVector(const auto& table)
{
    return std::vector<float>(table.begin(), table.end());
}

TEST(SharedConstantTablesTest, ListsHoldTheirValuesInStepOrder)
{
    const float third = 1.0f / 3.0f;
    EXPECT_EQ(std::bit_cast<uint32_t>(third), 0x3EAAAAABu) << "1/3 is stored as 0.333333343";
    const struct
    {
        const char* name;
        std::vector<float> table;
        std::vector<double> expected;
    } cases[] = {
        {"GeneratorSyncRates",
         AsVector(GeneratorSyncRates),
         {8, 4, 2, 1, 0.5, 0.25, 0.125, 1.0 / 16, 1.0 / 32}},
        {"ModulationSyncRates",
         AsVector(ModulationSyncRates),
         {4, 2, 1, 0.5, 1.0 / 3, 0.25, 1.0 / 6, 0.125, 1.0 / 12, 1.0 / 16, 1.0 / 24, 1.0 / 32}},
        {"ArpDefaultSyncRates",
         AsVector(ArpDefaultSyncRates),
         {0.5, 0.25, 0.125, 1.0 / 16, 1.0 / 32, 1.0 / 64}},
        {"ArpSyncRates",
         AsVector(ArpSyncRates),
         {1, 0.5, 1.0 / 3, 0.25, 1.0 / 6, 0.125, 1.0 / 12, 1.0 / 16, 1.0 / 24, 1.0 / 32, 1.0 / 48, 1.0 / 64}},
        {"ArpRealignValues", AsVector(ArpRealignValues), {0, 0.5, 1, 2, 4, 8}},
        {"ArpRandomizeRateValues",
         AsVector(ArpRandomizeRateValues),
         {0, 1.0 / 16, 0.125, 0.25, 0.5, 1, 2, 4, 8}},
    };
    for (const auto& c : cases)
    {
        // A length mismatch ends the test here, before the loop could index past the end of
        // `expected`.
        ASSERT_EQ(c.table.size(), c.expected.size()) << c.name;
        // Exact comparison works because the double fractions round to the same floats as the
        // tables' float divisions; 1.0 / 3 and 1.0f / 3 both become 0x3EAAAAAB.
        for (size_t i = 0; i < c.table.size(); ++i)
            EXPECT_EQ(c.table[i], static_cast<float>(c.expected[i])) << c.name << " step " << i;
    }
}

TEST(SharedConstantTablesTest, GeneratorConstants)
{
    // nextafter reaches the same float without the bit arithmetic used in the definition.
    EXPECT_EQ(PhaseCeiling, std::nextafter(1.0f, 0.0f));
    EXPECT_EQ(PhaseCeiling, 0.99999994f);
    EXPECT_EQ(CurveExponentScale, 0.287216932f);
}

} // namespace
} // namespace Brenvik::dsp
