#include "basictools/stlutils/ZeroPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace Brenvik::stlutils
{
namespace
{

bool AllZero(const unsigned char* bytes, std::size_t count)
{
    return std::all_of(bytes, bytes + count, [](unsigned char b) { return b == 0; });
}

// Each size is written in full, freed, and allocated again: a block that
// reuses freed memory, heap or mapped, must still come back zeroed.
TEST(ZeroPagesTest, BlocksOnEitherSideOfTheMappingSizeComeZeroedAgainAfterUse)
{
    for (const std::size_t bytes : {std::size_t{0}, std::size_t{1}, kZeroPagesMappedFrom - 1,
                                    kZeroPagesMappedFrom, kZeroPagesMappedFrom + 1, std::size_t{3} << 20})
    {
        SCOPED_TRACE(bytes);
        for (int round = 0; round < 2; ++round)
        {
            auto* block = static_cast<unsigned char*>(AllocateZeroPages(bytes));
            ASSERT_NE(block, nullptr);
            EXPECT_TRUE(AllZero(block, bytes));
            std::memset(block, 0xA5, bytes);
            FreeZeroPages(block, bytes);
        }
    }
    FreeZeroPages(nullptr, kZeroPagesMappedFrom);
}

} // namespace
} // namespace Brenvik::stlutils
