/*
 * Checks the conversion between a normalised value and a discrete item's index, in both
 * directions.
 */
#include "wrapperlib/src/model/Params/ParamDescriptor.h"

#include <cmath>

#include <gtest/gtest.h>

namespace Brenvik::WrapperLib
{
namespace
{

TEST(ParamDescriptorTest, DiscreteIndexIsClampedToTheItems)
{
    EXPECT_EQ(GetDiscreteIndexOf(3, 0.5f), 1);
    EXPECT_EQ(GetDiscreteIndexOf(3, 1.0f), 2);
    EXPECT_EQ(GetDiscreteIndexOf(3, -0.5f), 0);
    // Huge values and NaN must also give a valid index, since converting either straight to an
    // integer is undefined in C++.
    EXPECT_EQ(GetDiscreteIndexOf(3, 1e30f), 2);
    EXPECT_EQ(GetDiscreteIndexOf(3, std::nanf("")), 0);
    EXPECT_EQ(GetDiscreteIndexOf(0, 0.7f), 0);
}

TEST(ParamDescriptorTest, DiscreteValueReadsBackAsItsIndex)
{
    for (const int32_t count : {2, 3, 7, 128})
        for (int32_t index = 0; index < count; ++index)
            EXPECT_EQ(GetDiscreteIndexOf(count, GetDiscreteValueOf(count, index)), index) << count;
    EXPECT_EQ(GetDiscreteValueOf(5, -3), 0.0f);
    EXPECT_EQ(GetDiscreteValueOf(5, 9), 1.0f);
    // One item or none leaves no range to spread over.
    EXPECT_EQ(GetDiscreteValueOf(1, 0), 0.0f);
    EXPECT_EQ(GetDiscreteValueOf(0, 2), 0.0f);
}

} // namespace
} // namespace Brenvik::WrapperLib
