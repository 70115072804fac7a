#include "basictools/KeptStatic.h"

#include <memory>

#include <gtest/gtest.h>

namespace Brenvik
{
namespace
{

// A process that exits under live users keeps the table its threads read;
// an unload without users frees it.
TEST(KeptStaticTest, StaysWhileUsersLiveAndGoesWithoutThem)
{
    const auto token = std::make_shared<int>(7);
    const std::shared_ptr<int>* kept = nullptr;
    ++gSingletonUsers;
    {
        const KeptStatic<std::shared_ptr<int>> table([&] { return token; });
        kept = &table.Get();
        EXPECT_EQ(**kept, 7);
    }
    --gSingletonUsers;
    EXPECT_EQ(token.use_count(), 2);
    EXPECT_EQ(**kept, 7);
    delete kept;
    EXPECT_EQ(token.use_count(), 1);

    {
        const KeptStatic<std::shared_ptr<int>> table([&] { return token; });
        EXPECT_EQ(token.use_count(), 2);
    }
    EXPECT_EQ(token.use_count(), 1);
}

} // namespace
} // namespace Brenvik
