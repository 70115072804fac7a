/*
 * Checks the mapping factory and the value formatter against tables of expected results. The
 * factory is tested in three steps: which curve each type number yields, whether the constants it
 * derives give the right curve values, and which exception text it produces for arguments it
 * rejects. The formatter cases concentrate on rounding, automatic precision and the sign of zero.
 */
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "basictools/CException.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

namespace Brenvik::MappingTools
{
namespace
{

TEST(PotardMappingUtilsTest, EachTypeBuildsItsKind)
{
    struct Case
    {
        MappingType type;
        float p1;
        float p2;
        // Expected GetKind result, numbered differently from type.
        std::int32_t kind;
        // Expected results of GetFirstParameter and GetSecondParameter; 0 where the curve reports
        // no such parameter.
        float first;
        float second;
        bool absolute;
    };
    // Unused arguments are passed as well, to show that they are ignored: type 8 reports its
    // built-in 4.429489 although p1 is 3. Type 16 takes 13 and reports 13 again, though it stores
    // 12 steps.
    const Case cases[] = {
        {0, 3.0f, 4.0f, 1, 0.0f, 0.0f, false},        {1, 3.0f, 4.0f, 1, 0.0f, 0.0f, false},
        {2, 3.0f, 4.0f, 3, 3.0f, 0.0f, false},        {3, 3.0f, 4.0f, 4, 3.0f, 0.0f, false},
        {4, 3.0f, 4.0f, 5, 3.0f, 0.0f, false},        {5, 3.0f, 4.0f, 6, 3.0f, 0.0f, false},
        {6, 3.0f, 4.0f, 7, 3.0f, 0.0f, false},        {7, 3.0f, 0.25f, 8, 3.0f, 0.25f, false},
        {8, 3.0f, 4.0f, 5, 4.429489f, 0.0f, false},   {9, 3.0f, 4.0f, 9, 0.0f, 0.0f, false},
        {10, 3.0f, 4.0f, 10, 0.0f, 0.0f, false},      {11, 3.0f, 4.0f, 11, 0.0f, 0.0f, false},
        {12, 3.0f, 4.0f, 12, 3.0f, 0.0f, true},       {13, 3.0f, 4.0f, 2, 0.0f, 0.0f, false},
        {14, 0.3f, 4.0f, 13, 0.3f, 0.0f, false},      {15, 3.0f, 4.0f, 14, 3.0f, 4.0f, false},
        {16, 440.0f, 13.0f, 15, 440.0f, 13.0f, true},
    };
    for (const Case& c : cases)
    {
        const PotardMapping mapping = CreatePotardMapping(c.type, 2, 5.0f, 9.0f, c.p1, c.p2);
        EXPECT_EQ(mapping.GetKind(), c.kind) << "type " << c.type;
        EXPECT_EQ(mapping.GetMapping().GetFirstParameter(), c.first) << "type " << c.type;
        EXPECT_EQ(mapping.GetMapping().GetSecondParameter(), c.second) << "type " << c.type;
        EXPECT_EQ(mapping.IsAbsolute(), c.absolute) << "type " << c.type;
        EXPECT_EQ(mapping.precision, 2) << "type " << c.type;
        EXPECT_EQ(mapping.precisionFineTune, 2) << "type " << c.type;
        EXPECT_FALSE(mapping.flipped) << "type " << c.type;
        // Type 0 must discard the 5 to 9 range passed in, while the other types keep it.
        EXPECT_EQ(mapping.min, c.type == 0 ? 0.0f : 5.0f) << "type " << c.type;
        EXPECT_EQ(mapping.max, c.type == 0 ? 1.0f : 9.0f) << "type " << c.type;
    }
}

TEST(PotardMappingUtilsTest, ComputedConstantsGiveTheIntendedCurves)
{
    const PotardMapping exponential = CreatePotardMapping(4, -1, 0.0f, 1.0f, 6.0f, 0.0f);
    EXPECT_EQ(exponential.Map(0.0f), 0.0f);
    EXPECT_NEAR(exponential.Map(1.0f), 1.0f, 2 * FLT_EPSILON);

    // A negative k gives a negative factor, about -1.011, and the curve must still run from 0 to
    // 1.
    const PotardMapping bipolar = CreatePotardMapping(5, -1, 0.0f, 1.0f, -4.5f, 0.0f);
    EXPECT_NEAR(bipolar.Map(0.0f), 0.0f, 2 * FLT_EPSILON);
    EXPECT_NEAR(bipolar.Map(1.0f), 1.0f, 2 * FLT_EPSILON);

    // 100 and 200 must have no influence. The midpoint comes from 0.012064393 * (e^2.2147 - 1),
    // about 0.0984.
    const PotardMapping potA = CreatePotardMapping(8, -1, 0.0f, 1.0f, 100.0f, 200.0f);
    EXPECT_NEAR(potA.Map(1.0f), 1.0f, 2 * FLT_EPSILON);
    EXPECT_NEAR(potA.Map(0.5f), 0.0984f, 1e-4f);

    // 13 means 12 steps, one octave, so the top is 880. 660 is 1.5 times the base, which puts it
    // at log2(1.5), about 0.585. The 0 to 1 range does not scale the result, because this curve is
    // absolute.
    const PotardMapping frequency = CreatePotardMapping(16, -1, 0.0f, 1.0f, 440.0f, 13.0f);
    EXPECT_FLOAT_EQ(frequency.Map(1.0f), 880.0f);
    EXPECT_FLOAT_EQ(frequency.Unmap(660.0f), std::log2(1.5f));
    EXPECT_FLOAT_EQ(frequency.ToPlain(0.5f), 440.0f * std::sqrt(2.0f));
}

TEST(PotardMappingUtilsTest, FactoryErrorsCarryTheirLocation)
{
    struct Case
    {
        MappingType type;
        float p1;
        float p2;
        const char* error;
    };
    // The largest unsigned value is what -1 becomes as a type number. For type 15 it is p1 and p2
    // that are checked, not min and max, and the text names the inverse curve's own location.
    const Case cases[] = {
        {17, 1.0f, 2.0f, "Potard Mapping not found.(basictools/math/mapping/PotardMappingUtils:231)"},
        {0xFFFFFFFFu, 1.0f, 2.0f,
         "Potard Mapping not found.(basictools/math/mapping/PotardMappingUtils:231)"},
        {15, -1.0f, 1.0f,
         "Inverse Mapping range should not cross 0 value(basictools/math/mapping/InversePotardMapping:28)"},
        {15, 2.0f, 1.0f,
         "Max value must be bigger than min value(basictools/math/mapping/InversePotardMapping:31)"},
    };
    for (const Case& c : cases)
    {
        // Stays empty if nothing is thrown, which then fails the comparison, since no expected
        // text is empty.
        std::string error;
        try
        {
            CreatePotardMapping(c.type, -1, 0.0f, 1.0f, c.p1, c.p2);
        }
        catch (const CException& exception)
        {
            error = exception.what();
        }
        EXPECT_EQ(error, c.error) << "type " << c.type;
    }
}

TEST(PotardMappingUtilsTest, FormatFloat)
{
    struct Case
    {
        std::int32_t precision;
        float value;
        const char* text;
    };
    // 0.0005 is the smallest magnitude given three decimals, and rounds up to 0.001. 99.96 becomes
    // 100.0 when rounded to one decimal. A precision of 12 is held at 9. Ties such as 2.5 and -2.5
    // move away from zero.
    const Case cases[] = {
        {-1, 0.12345f, "0.123"},  {-1, 5.5f, "5.50"},        {-1, 42.0f, "42.0"},  {-1, 440.4f, "440"},
        {-1, 0.0001f, "0.00"},    {-1, 0.0005f, "0.001"},    {-1, -2.5f, "-2.50"}, {-1, -250.0f, "-250"},
        {-1, 0.0f, "0.00"},       {2, -0.001f, "0.00"},      {0, -0.4f, "0"},      {0, 2.5f, "3"},
        {0, -2.5f, "-3"},         {3, 1e-9f, "0.000"},       {1, 99.96f, "100.0"}, {4, 1.23456f, "1.2346"},
        {9, 1.5f, "1.500000000"}, {12, 1.5f, "1.500000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(c.precision, c.value), c.text) << c.precision << ", " << c.value;
}

} // namespace
} // namespace Brenvik::MappingTools
