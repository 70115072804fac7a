/*
 * Pins the easing curves from three sides: the lookup by name, single values worked out for chosen
 * curves, and properties shared by whole groups of curves. The curves are pure functions, so the
 * tests need no fixture and can run in any order. Several loops walk the enumeration by number,
 * which relies on its values running from 0 to 30 without a gap.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "jucebrenviklib/src/model/basics/EasingTypeNames.h"

namespace Brenvik::Easing
{
namespace
{

// The names are the view files' table: each one its curve, one per curve
// and none twice; a few pin the table's order to the curves'.
TEST(EasingTest, NamesAreExactAndUnknownOnesAreLinear)
{
    const auto& names = JuceBrenvikLib::EasingTypeNames;
    // Asserted first, because the loop below takes each table index for a curve number.
    ASSERT_EQ(names.size(), static_cast<size_t>(BounceEaseInOut) + 1);
    for (size_t value = 0; value < names.size(); ++value)
        EXPECT_EQ(GetEasingTypeFromName(std::string(names[value])), static_cast<int>(value)) << names[value];
    const std::set<std::string_view> distinct(names.begin(), names.end());
    EXPECT_EQ(distinct.size(), names.size());
    // The loop above compares a name with its own index and would pass for a table in any order.
    // Fixed pairs are what notices a shuffled one.
    const std::pair<const char*, EasingType> pinned[] = {{"Linear", Linear},
                                                         {"InOutQuint", InOutQuint},
                                                         {"SineEaseIn", SineEaseIn},
                                                         {"BounceEaseInOut", BounceEaseInOut}};
    for (const auto& [name, type] : pinned)
        EXPECT_EQ(GetEasingTypeFromName(name), type) << name;
    // Near misses: wrong case, a space before or after, no text, and a mere beginning of a name.
    // Nothing is trimmed or completed.
    for (const char* other : {"linear", " Linear", "", "BounceEaseInOut ", "Bounce"})
        EXPECT_EQ(GetEasingTypeFromName(other), Linear) << other;
}

TEST(EasingTest, CurvesAtTheirCharacteristicPoints)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        // An int rather than the enum, so that the rows can hold 31, one past the last curve, and
        // -1; both must return t unchanged.
        int type;
        float t;
        float expected;
    } cases[] = {
        {Linear, 1.25f, 1.25f},
        {31, 0.3f, 0.3f},
        {-1, 0.3f, 0.3f},
        {InQuad, -0.5f, 0.25f},
        {InOutQuad, 0.5f, 0.5f},
        {OutQuart, 0.5f, 0.9375f},
        {SineEaseIn, 0.5f, 0.29289323f},
        {CircularEaseOut, 0.5f, 0.8660254f},
        {ExponentialEaseIn, 0.5f, 0.03125f},
        {ElasticEaseIn, 0.5f, -0.022097087f},
        {BackEaseIn, 1.0f, 0.5f},
        {BackEaseOut, 0.5f, 0.9583333f},
        {BackEaseInOut, 0.5f, 0.5f},
        {BounceEaseOut, 0.5f, 0.71875f},
        {BounceEaseIn, 0.5f, 0.28125f},
        {BounceEaseInOut, 0.25f, 0.140625f},
        // A NaN progress counts as the end of the exponential curves.
        {ExponentialEaseOut, nan, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(GetEasedValue(static_cast<EasingType>(c.type), c.t), c.expected, 1e-6f)
            << c.type << " at " << c.t;

    // Compared exactly: the end values are returned as they are, not computed from a power of two.
    EXPECT_EQ(GetEasedValue(ExponentialEaseIn, 0.0f), 0.0f);
    EXPECT_EQ(GetEasedValue(ExponentialEaseOut, 1.0f), 1.0f);
    EXPECT_EQ(GetEasedValue(ExponentialEaseInOut, 0.0f), 0.0f);
    EXPECT_EQ(GetEasedValue(ExponentialEaseInOut, 1.0f), 1.0f);
    // The root would be of 1 - 4 = -3.
    EXPECT_TRUE(std::isnan(GetEasedValue(CircularEaseIn, 2.0f)));
    // NaN >= 0.5 is false, so the lower half's formula runs and passes the NaN on.
    EXPECT_TRUE(std::isnan(GetEasedValue(InOutQuad, nan)));
}

TEST(EasingTest, EveryCurveRunsFromZeroToOneThroughAHalfWhenSymmetric)
{
    // 31 is the number of curves, so a curve added to the enumeration needs a higher limit here.
    for (int value = 0; value < 31; ++value)
    {
        const auto type = static_cast<EasingType>(value);
        EXPECT_NEAR(GetEasedValue(type, 0.0f), 0.0f, 1e-5f) << value;
        // The one curve that stops halfway.
        EXPECT_NEAR(GetEasedValue(type, 1.0f), type == BackEaseIn ? 0.5f : 1.0f, 1e-5f) << value;
    }
    for (EasingType type : {InOutQuad, InOutCubic, InOutQuart, InOutQuint, SineEaseInOut, CircularEaseInOut,
                            ExponentialEaseInOut, ElasticEaseInOut, BackEaseInOut, BounceEaseInOut})
    {
        // Exactly 0.5 takes the upper branch in the curves that have two.
        EXPECT_NEAR(GetEasedValue(type, 0.5f), 0.5f, 1e-6f) << type;
        // Both sides of the middle meet there (the circular curve is vertical
        // at the middle, so its neighbour lies further off).
        EXPECT_NEAR(GetEasedValue(type, std::nextafter(0.5f, 0.0f)), 0.5f, 1e-3f) << type;
    }
}

} // namespace
} // namespace Brenvik::Easing
