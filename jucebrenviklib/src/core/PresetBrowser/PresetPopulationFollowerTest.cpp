#include "jucebrenviklib/src/core/PresetBrowser/PresetPopulationFollower.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <ctime>
#include <filesystem>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/WaitFor.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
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
    bool IsStoreOperationRunning() override { return storeBusy; }

    int changes = 0;
    int refreshes = 0;
    bool storeBusy = false;
};

// A follower of a database file of its own; its timers need the message
// loop, which a test runs itself or not at all.
struct FollowerRig
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const TempFolder folder;
    PresetBrowserModel model{folder / "db.db3", SystemSqliteLibrary()};
    CountingTargets targets;
    PresetPopulationFollower follower{targets};
};

// Another instance's work shows in the status rows of the shared file: each
// finished change is told once, however often the timer looks.
TEST(PresetPopulationFollowerTest, AnotherInstancesChangesAreToldOnce)
{
    FollowerRig rig;
    ASSERT_NE(rig.model.GetDatabase(), nullptr);
    PresetPopulationFollower& follower = rig.follower;
    const int& changes = rig.targets.changes;
    // Nothing is followed before the database is open.
    follower.FollowOthers(/*busy=*/false);
    follower.Follow();
    follower.Watch(&rig.model);
    follower.FollowOthers(/*busy=*/false);
    follower.Follow();
    EXPECT_EQ(changes, 0);

    rig.model.SetStatus(kUpdateCounterStatus, "7");
    follower.Follow();
    follower.Follow();
    EXPECT_EQ(changes, 1);

    // One populating when this one started: its end is a change.
    rig.model.SetStatus(kDatabaseUpdateStatus, "1");
    follower.FollowOthers(/*busy=*/true);
    follower.Follow();
    EXPECT_EQ(changes, 1);
    rig.model.SetStatus(kDatabaseUpdateStatus, "0");
    follower.Follow();
    follower.Follow();
    EXPECT_EQ(changes, 2);

    // Another connection's commit, whatever it wrote: an instance's save
    // or deletion changes no status row.
    PresetBrowserModel other(rig.folder / "db.db3", SystemSqliteLibrary());
    ASSERT_EQ(other.GetDatabase()->execute("INSERT INTO Packs (name, factory) VALUES ('Elsewhere', 0)"), 0);
    follower.Follow();
    follower.Follow();
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(follower.HasPopulation());
    EXPECT_FALSE(follower.GetProgress().has_value());
}

// While the store downloads a pack, the look at the database waits: what
// changed meanwhile, in the status rows or by a commit, is told once after.
TEST(PresetPopulationFollowerTest, AStoreDownloadHoldsTheLookUntilItEnds)
{
    FollowerRig rig;
    ASSERT_NE(rig.model.GetDatabase(), nullptr);
    rig.follower.Watch(&rig.model);
    rig.follower.FollowOthers(/*busy=*/false);
    rig.follower.Follow();
    ASSERT_EQ(rig.targets.changes, 0);

    rig.targets.storeBusy = true;
    rig.model.SetStatus(kUpdateCounterStatus, "7");
    PresetBrowserModel other(rig.folder / "db.db3", SystemSqliteLibrary());
    ASSERT_EQ(other.GetDatabase()->execute("INSERT INTO Packs (name, factory) VALUES ('Bought', 0)"), 0);
    rig.follower.Follow();
    rig.follower.Follow();
    EXPECT_EQ(rig.targets.changes, 0);

    rig.targets.storeBusy = false;
    rig.follower.Follow();
    rig.follower.Follow();
    EXPECT_EQ(rig.targets.changes, 1);
}

// Another process's commits reach the follower through the watch on the
// database's folder, its timer never started: once for each commit looked
// at, the watch set again by the look, also when a change of another file
// of the folder came first and used the watch's one event up.
TEST(PresetPopulationFollowerTest, AnotherProcessesCommitsAreToldThroughTheFoldersWatch)
{
    FollowerRig rig;
    ASSERT_NE(rig.model.GetDatabase(), nullptr);
    rig.follower.Watch(&rig.model);
    const struct
    {
        const char* what;
        const char* besideFirst;
    } cases[] = {{"a commit", nullptr}, {"a file beside it, then a commit", "beside.json"}};
    int told = 0;
    for (const auto& c : cases)
    {
        if (c.besideFirst != nullptr)
            rig.folder.Write(c.besideFirst, "{}");
        RunSqliteShell(rig.folder / "db.db3",
                       "INSERT INTO Packs (name, factory) VALUES ('" + std::string(c.what) + "', 0);");
        ++told;
        EXPECT_TRUE(testing::WaitFor(
            [&]
            {
                while (juce::dispatchNextMessageOnSystemQueue(/*returnIfNoPendingMessages=*/true))
                {
                }
                return rig.targets.changes == told;
            }))
            << c.what << ": " << rig.targets.changes;
    }
}

// Another instance's population that was stopped (its instance released
// while it scanned) leaves the rest of the library to one that follows
// it: that one populates; a population that ended leaves nothing to do.
TEST(PresetPopulationFollowerTest, AnotherInstancesStoppedPopulationIsFinishedByAFollower)
{
    class ScanningTargets final : public IPopulationTargets
    {
    public:
        explicit ScanningTargets(std::string root) : mRoot(std::move(root)) {}
        void OnDatabaseChanged() override {}
        void OnPopulationEnded() override {}
        void ShowPopulationProgress(const std::optional<DatabasePopulation::Progress>&) override {}
        void RunRequestedRefresh() override {}
        PopulationSettings MakePopulationSettings() override
        {
            PopulationSettings settings;
            settings.presetsRoot = mRoot;
            settings.productFolder = "Morv V";
            return settings;
        }

    private:
        std::string mRoot;
    };
    for (const bool stopped : {true, false})
    {
        SCOPED_TRACE(stopped ? "stopped" : "ended");
        const juce::ScopedJuceInitialiser_GUI juce;
        const TempFolder folder;
        PresetData preset;
        preset.id.name = "Left";
        preset.id.instrumentId = 51;
        std::filesystem::create_directories(folder / "Morv V/User/Mine");
        ASSERT_TRUE(PresetData::WritePresetFile(folder / "Morv V/User/Mine/Left", preset));
        PresetBrowserModel model(folder / "db.db3", SystemSqliteLibrary());
        ScanningTargets targets(folder.Path());
        PresetPopulationFollower follower(targets);
        follower.Watch(&model);
        model.SetStatus(kDatabaseUpdateStatus, "1");
        follower.FollowOthers(/*busy=*/true);
        model.SetStatus(kDatabaseUpdateStatus, "0", stopped ? 0 : static_cast<uint64_t>(std::time(nullptr)));
        follower.Follow();
        EXPECT_EQ(follower.HasPopulation(), stopped);
        follower.Wait();
        EXPECT_EQ(RunSqliteShell(folder / "db.db3", "SELECT name FROM Preset_Id"), stopped ? "Left\n" : "");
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
