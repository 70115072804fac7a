#include "jucebrenviklib/src/core/PresetBrowser/PresetPopulationFollower.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/WaitFor.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using testing::RunSqliteShell;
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
    // Its timers need the message loop, though this test calls it itself.
    const juce::ScopedJuceInitialiser_GUI juce;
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

    // Another connection's commit, whatever it wrote: an instance's save
    // or deletion changes no status row.
    PresetBrowserModel other(folder / "db.db3", SystemSqliteLibrary());
    ASSERT_EQ(other.GetDatabase()->execute("INSERT INTO Packs (name, factory) VALUES ('Elsewhere', 0)"), 0);
    follower.Follow();
    follower.Follow();
    EXPECT_EQ(targets.changes, 3);
    EXPECT_FALSE(follower.HasPopulation());
    EXPECT_FALSE(follower.GetProgress().has_value());
}

// Another process's commits reach the follower through the watch on the
// database's file, its timer never started: once for each commit looked
// at, the watch set again by the look.
TEST(PresetPopulationFollowerTest, AnotherProcessesCommitsAreToldThroughTheFilesWatch)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const TempFolder folder;
    PresetBrowserModel model(folder / "db.db3", SystemSqliteLibrary());
    ASSERT_NE(model.GetDatabase(), nullptr);
    CountingTargets targets;
    PresetPopulationFollower follower(targets);
    follower.Watch(&model);
    const auto toldAs = [&](int changes)
    {
        return testing::WaitFor(
            [&]
            {
                while (juce::dispatchNextMessageOnSystemQueue(/*returnIfNoPendingMessages=*/true))
                {
                }
                return targets.changes == changes;
            });
    };
    for (const char* bank : {"Elsewhere", "Again"})
    {
        RunSqliteShell(folder / "db.db3",
                       std::string("INSERT INTO Packs (name, factory) VALUES ('") + bank + "', 0);");
        EXPECT_TRUE(toldAs(bank[0] == 'E' ? 1 : 2)) << bank << ": " << targets.changes;
    }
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
