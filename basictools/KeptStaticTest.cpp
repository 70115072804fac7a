#include "basictools/KeptStatic.h"

#include <memory>

#include <gtest/gtest.h>

namespace Brenvik
{
namespace
{

// A process that exits under live users keeps the table its threads read
// until the library unloads without them; an unload without users frees it.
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
    EXPECT_EQ(token.use_count(), 2);
    EXPECT_EQ(**kept, 7);
    // The library's unload frees it only once the last user went.
    DestroyObjectsKeptForUsers();
    EXPECT_EQ(token.use_count(), 2);
    --gSingletonUsers;
    DestroyObjectsKeptForUsers();
    EXPECT_EQ(token.use_count(), 1);

    {
        const KeptStatic<std::shared_ptr<int>> table([&] { return token; });
        EXPECT_EQ(token.use_count(), 2);
    }
    EXPECT_EQ(token.use_count(), 1);
}

} // namespace
} // namespace Brenvik
