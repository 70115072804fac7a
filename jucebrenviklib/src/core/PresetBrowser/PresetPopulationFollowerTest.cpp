#include "jucebrenviklib/src/core/PresetBrowser/PresetPopulationFollower.h"

#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using testing::SystemSqliteLibrary;
using testing::TempFolder;

// Counts what the follower tells.
class CountingTargets final : public IPopulationTargets
{
public:
    void OnDatabaseChanged() override { ++changes; }
    void OnPopulationEnded() override {}
    void ShowPopulationProgress(const std::optional<DatabasePopulation::Progress>&) override {}
    void RunRequestedRefresh() override { ++refreshes; }
    PopulationSettings MakePopulationSettings() override { return {}; }

    int changes = 0;
    int refreshes = 0;
};

// Another instance's work shows in the status rows of the shared file: each
// finished change is told once, however often the timer looks.
TEST(PresetPopulationFollowerTest, AnotherInstancesChangesAreToldOnce)
{
    const TempFolder folder;
    PresetBrowserModel model(folder / "db.db3", SystemSqliteLibrary());
    ASSERT_NE(model.GetDatabase(), nullptr);
    CountingTargets targets;
    PresetPopulationFollower follower(targets);
    // Nothing is followed before the database is open.
    follower.FollowOthers(/*busy=*/false);
    follower.Follow();
    follower.Watch(&model);
    follower.FollowOthers(/*busy=*/false);
    follower.Follow();
    EXPECT_EQ(targets.changes, 0);

    model.SetStatus(kUpdateCounterStatus, "7");
    follower.Follow();
    follower.Follow();
    EXPECT_EQ(targets.changes, 1);

    // One populating when this one started: its end is a change.
    model.SetStatus(kDatabaseUpdateStatus, "1");
    follower.FollowOthers(/*busy=*/true);
    follower.Follow();
    EXPECT_EQ(targets.changes, 1);
    model.SetStatus(kDatabaseUpdateStatus, "0");
    follower.Follow();
    follower.Follow();
    EXPECT_EQ(targets.changes, 2);
    EXPECT_FALSE(follower.HasPopulation());
    EXPECT_FALSE(follower.GetProgress().has_value());
}

// A road that reads rows takes a requested refresh even with no population.
TEST(PresetPopulationFollowerTest, ARoadReadingRowsRunsTheRequestedRefresh)
{
    CountingTargets targets;
    PresetPopulationFollower follower(targets);
    follower.CatchUp(/*readsRows=*/false);
    EXPECT_EQ(targets.refreshes, 0);
    follower.CatchUp(/*readsRows=*/true);
    EXPECT_EQ(targets.refreshes, 1);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
