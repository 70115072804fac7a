#include "wrapperlib/src/Params/ParamDescriptor.h"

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
    EXPECT_EQ(GetDiscreteIndexOf(3, 1e30f), 2);
    EXPECT_EQ(GetDiscreteIndexOf(3, std::nanf("")), 0);
    EXPECT_EQ(GetDiscreteIndexOf(0, 0.7f), 0);
}

} // namespace
} // namespace Brenvik::WrapperLib
