/*
 * Drives the preset browser controller against a real SQLite file in a temporary folder and checks
 * the result through a separate SQL shell as well as through the controller's own getters.
 * ControllerRig writes preset files and builds controllers, while two subclasses override the
 * update hook to count its calls or to throw from it. Initialize has to come before the model or
 * the list is used, and a population is then either complete on return or waited for. Controllers
 * made from the same rig share one database, which is how one instance sees the changes of
 * another.
 */
#include "jucebrenviklib/src/PresetBrowser/PresetBrowserController.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <filesystem>
#include <stdexcept>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/PresetDatabase/fixtures/SqliteFixture.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using testing::LogCapture;
using testing::RunSqliteShell;
using testing::SystemSqliteLibrary;
using testing::TempFolder;

// Counts the database changes the controller announces.
class CountingController : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    void OnDatabaseUpdated() override { ++updates; }
    int updates = 0;
};

// The members are initialised in this order: root is built from folder and path from root, so
// reordering them breaks the paths. Destruction runs the other way, so the temporary folder goes
// before JUCE is shut down.
struct ControllerRig
{
    juce::ScopedJuceInitialiser_GUI juce;
    TempFolder folder;
    std::string root = folder / "preset";
    std::string path = root + "/db.db3";
    explicit ControllerRig(int files = 3)
    {
        for (int i = 0; i < files; ++i)
        {
            // Fifty files share a bank: files 0 to 49 go to Bank 0, and a rig of 400 fills Bank 0
            // to Bank 7.
            const std::string bank = root + "/Morv V/User/Bank " + std::to_string(i / 50);
            std::filesystem::create_directories(bank);
            PresetData preset;
            preset.id.instrumentId = 51;
            preset.id.soundDesigner = "Ann";
            preset.id.type = "Keys";
            preset.id.subtype = "Piano";
            EXPECT_TRUE(PresetData::WritePresetFile(bank + "/p" + std::to_string(i) + ".preset", preset));
        }
    }
    // Two calls on one rig give two controllers on the same database path, which act like two
    // plug-in instances. A controller declared after the rig is destroyed before it, while the
    // folder and JUCE still exist.
    std::unique_ptr<CountingController> Make(std::vector<std::string> names = {"Morv V"}) const
    {
        return std::make_unique<CountingController>(path, nullptr, std::move(names), SystemSqliteLibrary());
    }
    // Reads the file with the shell instead of the controller's model, so a row counts only once
    // it has reached the database.
    std::string Query(const std::string& sql) const { return RunSqliteShell(path, sql); }
};

TEST(PresetBrowserControllerTest, OnlyKnownInstrumentsAreRegistered)
{
    ControllerRig rig(0);
    LogCapture log({"database"});
    auto controller = rig.Make({"Morv V", "Bogus"});
    controller->Initialize(false, true, false);
    ASSERT_NE(controller->GetModel(), nullptr);
    EXPECT_EQ(controller->GetInstrumentKeys(), (std::vector<int32_t>{51}));
    EXPECT_EQ(rig.Query("SELECT key_id FROM Instruments"), "51\n");
    // The unknown name costs one log line and does not keep the valid one from being registered.
    EXPECT_EQ(log.Matching("No valid instrument id found for instrument: Bogus").size(), 1u);
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Preset_Id"), "0\n");
}

TEST(PresetBrowserControllerTest, TheFirstStartPopulatesTheDatabase)
{
    ControllerRig rig;
    auto controller = rig.Make();
    controller->SetDatabaseExisted(false);
    // With the second argument false the population has run by the time Initialize returns, so the
    // rows are counted without a wait.
    controller->Initialize(true, false, false);
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Preset_Id"), "3\n");
    EXPECT_EQ(controller->updates, 1);

    // Started on its own thread, the population is followed by the timer.
    ControllerRig second(5);
    auto background = second.Make();
    background->Initialize(true, true, false);
    // Without this wait the row count and the update count below would race with the background
    // thread.
    background->WaitForPopulation();
    EXPECT_FALSE(background->IsPopulating());
    EXPECT_EQ(second.Query("SELECT COUNT(*) FROM Preset_Id"), "5\n");
    EXPECT_EQ(background->updates, 1);
}

TEST(PresetBrowserControllerTest, AnotherInstancesChangesAreNoticed)
{
    ControllerRig rig;
    auto first = rig.Make();
    first->Initialize(true, true, false);
    first->WaitForPopulation();
    // A second instance a moment later finds the population just done.
    auto second = rig.Make();
    second->Initialize(true, true, false);
    EXPECT_FALSE(second->IsPopulating());
    second->FollowPopulation();
    EXPECT_EQ(second->updates, 0);

    // The first instance writes to the shared database, so the second can learn of the change only
    // by reading it there.
    first->GetModel()->SetStatus(kUpdateCounterStatus, "1");
    second->FollowPopulation();
    // The counter still holds the value seen by the call before, so this call announces nothing
    // and the total stays at 1.
    second->FollowPopulation();
    EXPECT_EQ(second->updates, 1);
}

// Its reaction to a change fails as the case says.
class FailingController : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    void OnDatabaseUpdated() override
    {
        // Counted before the throw, so updates gives the number of attempts although none of them
        // completes.
        ++updates;
        if (standard)
            throw std::runtime_error("list gone");
        // An int does not derive from std::exception, so only a catch-all handler stops it; this
        // leads to the "Unknown Exception" line.
        throw 7;
    }
    bool standard = true;
    int updates = 0;
};

TEST(PresetBrowserControllerTest, AFailureInTheTimersWorkIsLoggedAndTheNextTickTriesAgain)
{
    struct Case
    {
        bool standard;
        const char* line;
    };
    const Case cases[] = {
        {true, "Exception caught in PresetBrowserController::timerCallback: list gone"},
        {false, "Unknown Exception caught in PresetBrowserController::timerCallback"},
    };
    for (const Case& c : cases)
    {
        ControllerRig rig;
        auto controller = std::make_unique<FailingController>(
            rig.path, nullptr, std::vector<std::string>{"Morv V"}, SystemSqliteLibrary());
        controller->standard = c.standard;
        controller->Initialize(false, true, false);
        // Opened after Initialize, so that lines logged during the start do not enter the count.
        LogCapture log({"database"});
        // Two different values make two changes: 5 fails and is logged, then 6 must reach the hook
        // again, which gives two updates and two lines.
        for (const char* counter : {"5", "6"})
        {
            controller->GetModel()->SetStatus(kUpdateCounterStatus, counter);
            EXPECT_NO_THROW(controller->FollowPopulation()) << c.line;
        }
        EXPECT_EQ(controller->updates, 2) << c.line;
        EXPECT_EQ(log.Matching(c.line).size(), 2u) << c.line;
    }
}

TEST(PresetBrowserControllerTest, TheResultListIsFilteredAndBrowsed)
{
    ControllerRig rig(4);
    auto controller = rig.Make();
    controller->Initialize(true, false, false);
    controller->FilterPresetList();
    ASSERT_EQ(controller->GetRows().size(), 4u);
    // The rig leaves the preset's name unset; the row carries the file's name without its
    // extension.
    EXPECT_EQ(controller->GetRows()[0].id.name, "p0");

    controller->SetSearchText("p2");
    controller->FilterPresetList();
    ASSERT_EQ(controller->GetRows().size(), 1u);
    EXPECT_EQ(controller->GetRows()[0].id.name, "p2");
    controller->SetSearchText("");
    controller->GetListOptions().sortDescending = true;
    controller->FilterPresetList();
    EXPECT_EQ(controller->GetRows()[0].id.name, "p3");
    EXPECT_FALSE(controller->GetLastWhere().text.empty());

    EXPECT_TRUE(controller->SelectPresetByPath(controller->GetRows()[1].filePath));
    // A path that is in no row gives false and leaves the selection at p2, where the browsing
    // below starts.
    EXPECT_FALSE(controller->SelectPresetByPath("/nowhere.preset"));
    // From the current row (p2): forward, then a long way back round.
    EXPECT_EQ(controller->BrowsePreset({1, 0.0f}).name, "p1");
    // The rows are p3, p2, p1, p0. From p1 at index 2, six steps back give -4, which wraps round
    // four rows to index 0, p3.
    EXPECT_EQ(controller->BrowsePreset({-6, 0.0f}).name, "p3");
    // Fractions of a step add up between calls: 0.3 is too little to move, and the second 0.3
    // makes 0.6, which moves one row on to p2.
    EXPECT_EQ(controller->BrowsePreset({0, 0.3f}).name, "p3");
    EXPECT_EQ(controller->BrowsePreset({0, 0.3f}).name, "p2");
}

TEST(PresetBrowserControllerTest, ASavedPresetIsListedAtOnce)
{
    ControllerRig rig(1);
    auto controller = rig.Make();
    controller->Initialize(true, false, false);
    PresetData saved;
    saved.id.instrumentId = 51;
    saved.id.name = "Saved";
    saved.id.pack = "Bank 0";
    saved.id.soundDesigner = "Ann";
    saved.id.type = "Keys";
    saved.id.subtype = "Piano";
    const std::string file = rig.root + "/Morv V/User/Bank 0/Saved";
    ASSERT_TRUE(PresetData::WritePresetFile(file, saved));

    controller->AddOrUpdatePreset(saved.id, file);
    controller->FilterPresetList(true, false);
    EXPECT_EQ(controller->GetRows().size(), 2u);
    // The path found is the resolved one, so the expected path is made canonical too; the
    // temporary folder may lie behind a symbolic link.
    EXPECT_EQ(controller->FindPresetFilePath(saved.id), std::filesystem::canonical(file).string());

    // A file gone before the save is announced leaves the rows as they were.
    LogCapture log({"database"});
    // Only the name in memory changes and no file is written for it, so the call logs one line and
    // adds no row.
    saved.id.name = "Gone";
    controller->AddOrUpdatePreset(saved.id, rig.root + "/Morv V/User/Bank 0/Gone");
    controller->FilterPresetList(true, false);
    EXPECT_EQ(controller->GetRows().size(), 2u);
    EXPECT_EQ(log.Matching("Saved preset not found").size(), 1u);
}

TEST(PresetBrowserControllerTest, DestructionDuringAPopulationReturns)
{
    // Enough files that the population is likely to be running still when the inner block ends and
    // the destructor has to deal with its thread.
    ControllerRig rig(400);
    {
        auto controller = rig.Make();
        controller->Initialize(true, true, false);
    }
    // The controller is gone by now, so this is the status its shutdown left in the database.
    EXPECT_EQ(rig.Query("SELECT value FROM Status WHERE name = 'DBUpdate'"), "0\n");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
