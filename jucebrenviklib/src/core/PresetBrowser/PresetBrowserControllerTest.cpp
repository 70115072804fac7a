#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetNameLookups.h"
#include "jucebrenviklib/src/core/PresetBrowser/fixtures/FakeBrowserView.h"
#include "jucebrenviklib/src/core/PresetBrowser/fixtures/LoadingHost.h"

#include <unistd.h>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/WaitFor.h"
#include "jucebrenviklib/src/core/PresetBrowser/TagsController.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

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

struct ControllerRig
{
    juce::ScopedJuceInitialiser_GUI juce;
    TempFolder folder;
    std::string root = folder / "preset";
    std::string path = root + "/db.db3";
    explicit ControllerRig(int files = 3)
    {
        for (int i = 0; i < files; ++i)
            WritePreset(root + "/Morv V/User/Bank " + std::to_string(i / 50) + "/p" + std::to_string(i) +
                        ".preset");
    }
    // A listed preset of the product at path (its folders made).
    static void WritePreset(const std::string& path, PresetDataId id = {})
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        PresetData preset;
        preset.id = std::move(id);
        preset.id.instrumentId = 51;
        preset.id.soundDesigner = "Ann";
        if (preset.id.type.empty())
        {
            preset.id.type = "Keys";
            preset.id.subtype = "Piano";
        }
        EXPECT_TRUE(PresetData::WritePresetFile(path, preset));
    }
    std::unique_ptr<CountingController> Make(std::vector<std::string> names = {"Morv V"}) const
    {
        return std::make_unique<CountingController>(path, nullptr, std::move(names), SystemSqliteLibrary());
    }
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
    EXPECT_EQ(log.Matching("No valid instrument id found for instrument: Bogus").size(), 1u);
    PresetDataId multi;
    multi.instrumentId = 60;
    EXPECT_EQ(GetInstrumentDisplayName(multi), "Multi");
    EXPECT_EQ(GetInstrumentDisplayName(51u), "Morv");
    EXPECT_EQ(GetInstrumentDisplayName(105u), "");
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Preset_Id"), "0\n");
}

// A browser view whose result list has three columns, the third with three
// contents; it records what the controller sets up.
class ResultListView : public testing::FakeBrowserView
{
public:
    size_t GetResultColumnCount() const override { return 3; }
    std::vector<std::string> GetResultColumnChoices(size_t column) const override
    {
        return column == 2 ? std::vector<std::string>{"Bank", "Designer", "Instrument"}
                           : std::vector<std::string>{};
    }
    void ChooseResultColumnContent(size_t column, size_t choice) override
    {
        choices.emplace_back(column, choice);
    }
    void SetResultListFavorites(bool on) override { favourites.push_back(on); }
    void SetResultListFeatured(bool on) override { featured.push_back(on); }

    std::vector<std::pair<size_t, size_t>> choices;
    std::vector<bool> favourites;
    std::vector<bool> featured;
};

// What the user chose in the result list comes back with the next view: the
// browser closed and opened again, or the editor.
TEST(PresetBrowserControllerTest, TheResultListsSettingsComeBackWithTheNextView)
{
    ControllerRig rig(0);
    WrapperLib::PresetManager manager(nullptr);
    PresetBrowserController controller(rig.path, &manager, {"Morv V"}, SystemSqliteLibrary());
    controller.Initialize(/*checkDatabase=*/false, /*asynchronous=*/false, /*migrateFavorites=*/false);
    const auto open = [&controller]
    {
        auto view = std::make_unique<ResultListView>();
        controller.setBrowserComponent(view.get());
        controller.ApplyResultListPreferences();
        controller.SetBrowserOpen(true);
        controller.SetBrowserOpen(false);
        return view;
    };

    // Nothing stored yet: the first content, the favourites button as the
    // view has it, featured order on.
    auto first = open();
    EXPECT_EQ(first->choices, (std::vector<std::pair<size_t, size_t>>{{2, 0}}));
    EXPECT_TRUE(first->favourites.empty());
    EXPECT_EQ(first->featured, std::vector<bool>{true});

    controller.StoreResultListColumnChoice(1);
    controller.StoreResultListFavorites(true);
    controller.StoreResultListFeatured(false);
    auto second = open();
    EXPECT_EQ(second->choices, (std::vector<std::pair<size_t, size_t>>{{2, 1}}));
    EXPECT_EQ(second->favourites, std::vector<bool>{true});
    EXPECT_EQ(second->featured, std::vector<bool>{false});

    // Featured order is on for a stored value above 0 only.
    const std::pair<float, bool> featuredCases[] = {
        {0.5f, true}, {0.0f, false}, {-1.0f, false}, {std::numeric_limits<float>::quiet_NaN(), false}};
    for (const auto& [stored, on] : featuredCases)
    {
        manager.SetSlotPreferenceValue("Pref_presetbrowserresultlist_featured", /*notify=*/false, 0, stored);
        EXPECT_EQ(open()->featured, std::vector<bool>{on}) << stored;
    }

    // A stored content the column does not have, or a damaged value, gives
    // the first.
    for (const float stored : {3.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        manager.SetSlotPreferenceValue("Pref_presetbrowserresultlist_column2_type", /*notify=*/false, 0,
                                       stored);
        EXPECT_EQ(open()->choices, (std::vector<std::pair<size_t, size_t>>{{2, 0}})) << stored;
    }

    // Without a preset manager nothing is read.
    PresetBrowserController alone(rig.path, nullptr, {"Morv V"}, SystemSqliteLibrary());
    alone.Initialize(/*checkDatabase=*/false, /*asynchronous=*/false, /*migrateFavorites=*/false);
    ResultListView view;
    alone.setBrowserComponent(&view);
    alone.ApplyResultListPreferences();
    EXPECT_TRUE(view.choices.empty() && view.favourites.empty() && view.featured.empty());
    alone.SetBrowserOpen(false);
}

TEST(PresetBrowserControllerTest, TheFirstStartPopulatesTheDatabase)
{
    ControllerRig rig;
    auto controller = rig.Make();
    controller->Population().SetDatabaseExisted(false);
    controller->Initialize(true, false, false);
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Preset_Id"), "3\n");
    EXPECT_EQ(controller->updates, 1);

    // Started on its own thread, the population is followed by the timer.
    ControllerRig second(5);
    auto background = second.Make();
    background->Initialize(true, true, false);
    background->Population().Wait();
    EXPECT_FALSE(background->Population().IsRunning());
    EXPECT_EQ(second.Query("SELECT COUNT(*) FROM Preset_Id"), "5\n");
    EXPECT_EQ(background->updates, 1);
}

// Factory presets of a product that lie under the product's former folder
// name are marked as renamed; those under its current name are not.
TEST(PresetBrowserControllerTest, FactoryPresetsUnderAFormerProductNameAreMarked)
{
    ControllerRig rig(0);
    for (const std::string folder : {"Morv Synth", "Morv V"})
    {
        PresetDataId id;
        id.name = folder == "Morv V" ? "Current" : "Former";
        id.pack = "Factory";
        id.isFactory = true;
        ControllerRig::WritePreset(rig.root + "/" + folder + "/Factory/Factory/" + id.name, id);
    }
    auto controller = rig.Make();
    controller->Population().SetDatabaseExisted(false);
    controller->Initialize(/*checkDatabase=*/true, /*asynchronous=*/false, /*migrateFavorites=*/false);
    EXPECT_EQ(rig.Query("SELECT name, instrument_renamed FROM Preset_Id ORDER BY name"),
              "Current|0\nFormer|1\n");
}

// A start a moment after another instance's population still reads the
// folders: a preset file written since then without its row (its process
// ended between the two) is listed.
TEST(PresetBrowserControllerTest, AStartListsWhatIsOnDiskAndNoticesAnotherInstancesChanges)
{
    ControllerRig rig;
    auto first = rig.Make();
    first->Initialize(true, true, false);
    first->Population().Wait();
    ControllerRig::WritePreset(rig.root + "/Morv V/User/Bank 0/Written Last.preset");
    auto second = rig.Make();
    second->Initialize(true, true, false);
    second->Population().Wait();
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Preset_Id WHERE name = 'Written Last'"), "1\n");
    EXPECT_EQ(second->updates, 1);

    first->GetModel()->SetStatus(kUpdateCounterStatus, "1");
    second->Population().Follow();
    second->Population().Follow();
    EXPECT_EQ(second->updates, 2);
}

// Another program (a sqlite3 shell) holds the database in an exclusive
// transaction through a start and a save: both return with the file held,
// the browser says it waits for the database, and once the file is free a
// population writes what the save could not.
TEST(PresetBrowserControllerTest, ADatabaseHeldElsewhereHoldsNoCallAndLosesNoSave)
{
    ControllerRig rig;
    {
        auto first = rig.Make();
        first->Initialize(/*checkDatabase=*/true, /*asynchronous=*/true, /*migrateFavorites=*/false);
        first->Population().Wait();
    }
    testing::SqliteShellSession other(rig.path);
    other.Run("BEGIN EXCLUSIVE;");
    auto controller = rig.Make();
    controller->Initialize(/*checkDatabase=*/true, /*asynchronous=*/true, /*migrateFavorites=*/false);
    controller->Population().Follow();
    // The population that writes what the start missed finds the file held.
    EXPECT_TRUE(::Brenvik::testing::WaitFor([&] { return controller->Population().IsWaitingForDatabase(); }));
    ASSERT_TRUE(controller->Population().GetProgress().has_value());
    EXPECT_TRUE(controller->Population().GetProgress()->waiting);

    PresetDataId saved;
    saved.name = "Saved While Held";
    saved.pack = "Held";
    const std::string path = rig.root + "/Morv V/User/Held/Saved While Held.preset";
    ControllerRig::WritePreset(path, saved);
    controller->AddOrUpdatePreset(saved, path);
    controller->Population().Follow();
    EXPECT_TRUE(controller->Population().IsWaitingForDatabase());
    EXPECT_EQ(other.Run("SELECT COUNT(*) FROM Preset_Id WHERE name = 'Saved While Held';"), "0\n");

    other.Run("COMMIT;");
    controller->Population().Wait();
    EXPECT_FALSE(controller->Population().IsWaitingForDatabase());
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Preset_Id WHERE name = 'Saved While Held'"), "1\n");
}

std::set<std::string> ListedNames(PresetBrowserController& controller)
{
    std::set<std::string> names;
    for (const PresetListing::Part& part : controller.GetPresetListing("", 2, {51}).GetParts())
        for (const PresetListingRow& row : part.rows)
            names.insert(row.name);
    return names;
}

// A database the session cannot use (another program holds it in exclusive
// locking mode, which keeps every read out; or it is read-only for this
// user) still lists every preset file on disk, from a database of the
// session's own, and says so once; a preset saved meanwhile is listed at
// once, and the user's file is left as it was.
TEST(PresetBrowserControllerTest, ADatabaseThatCannotBeReadOrWrittenStillListsEveryPresetOnDisk)
{
    for (const bool readOnly : {false, true})
    {
        SCOPED_TRACE(readOnly ? "read-only for this user" : "held against reads");
        if (readOnly && ::geteuid() == 0)
            continue; // file modes do not bind the superuser: the held case stands for both here
        ControllerRig rig;
        const TempFolder runtime;
        const testing::ScopedEnvironment runtimeFolder("XDG_RUNTIME_DIR", runtime.Path().c_str());
        {
            auto first = rig.Make();
            first->Initialize(/*checkDatabase=*/true, /*asynchronous=*/false, /*migrateFavorites=*/false);
        }
        ControllerRig::WritePreset(rig.root + "/Morv V/User/Bank 0/Written Since.preset");
        std::unique_ptr<testing::SqliteShellSession> other;
        if (readOnly)
            std::filesystem::permissions(rig.path, std::filesystem::perms::owner_read);
        else
        {
            other = std::make_unique<testing::SqliteShellSession>(rig.path);
            other->Run("PRAGMA locking_mode=EXCLUSIVE; UPDATE Status SET value = value;");
            ASSERT_NE(RunSqliteShell(rig.path, "SELECT COUNT(*) FROM Preset_Id;").find("locked"),
                      std::string::npos);
        }
        const std::string before = testing::ReadWhole(rig.path);
        LogCapture log({"database"});
        auto controller = rig.Make();
        controller->Initialize(/*checkDatabase=*/true, /*asynchronous=*/false, /*migrateFavorites=*/false);
        EXPECT_EQ(ListedNames(*controller), (std::set<std::string>{"p0", "p1", "p2", "Written Since"}));
        EXPECT_EQ(log.Matching("The preset database " + rig.path + " is not used (" +
                               (readOnly ? "it is read-only for this user"
                                         : "another program holds it and keeps it from being read") +
                               "): this session lists the preset files on disk")
                      .size(),
                  1u);

        PresetDataId saved;
        saved.name = "Saved Meanwhile";
        saved.pack = "Bank 0";
        saved.instrumentId = 51;
        const std::string path = rig.root + "/Morv V/User/Bank 0/Saved Meanwhile.preset";
        ControllerRig::WritePreset(path, saved);
        controller->AddOrUpdatePreset(saved, path);
        EXPECT_EQ(ListedNames(*controller).count("Saved Meanwhile"), 1u);
        EXPECT_EQ(FindPresetFiles(*controller, "Saved Meanwhile", "Bank 0", 0).size(), 1u);
        controller.reset();
        // Nothing of the user's file changed: it was not written.
        if (other != nullptr)
            EXPECT_EQ(other->Run("SELECT COUNT(*) FROM Preset_Id WHERE name = 'Saved Meanwhile';"), "0\n");
        else
            EXPECT_EQ(testing::ReadWhole(rig.path), before);
        other.reset();

        // A start that can write the file again lists what was saved.
        std::filesystem::permissions(rig.path, std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::owner_write);
        auto later = rig.Make();
        later->Initialize(/*checkDatabase=*/true, /*asynchronous=*/false, /*migrateFavorites=*/false);
        EXPECT_EQ(
            rig.Query("SELECT COUNT(*) FROM Preset_Id WHERE name IN ('Saved Meanwhile', 'Written Since')"),
            "2\n");
    }
}

// A favourites, tag or user-bank list keeps what it shows when the database
// changes under it; the whole list follows.
TEST(PresetBrowserControllerTest, ADatabaseChangeRefreshesTheListsOnlyWhileNothingNarrowsThem)
{
    struct Refreshing : PresetBrowserController
    {
        using PresetBrowserController::PresetBrowserController;
        void UpdateSmartFilledControllers(bool refilter) override
        {
            ++refreshes;
            PresetBrowserController::UpdateSmartFilledControllers(refilter);
        }
        int refreshes = 0;
    };
    ControllerRig rig;
    Refreshing controller(rig.path, nullptr, {"Morv V"}, SystemSqliteLibrary());
    controller.Initialize(true, false, false);
    controller.OnDatabaseUpdated();
    EXPECT_EQ(controller.refreshes, 0) << "before the browser has shown";
    controller.CompleteInitialization();
    for (const auto& [mode, refreshed] : {std::pair{kListAllPresets, true},
                                          {kListFavourites, false},
                                          {kListTag, false},
                                          {kListUserPresets, false}})
    {
        controller.ListState().GetListOptions().listMode = mode;
        const int before = controller.refreshes;
        controller.OnDatabaseUpdated();
        EXPECT_EQ(controller.refreshes, before + (refreshed ? 1 : 0)) << mode;
    }
}

// Its reaction to a change fails as the case says.
class FailingController : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    void OnDatabaseUpdated() override
    {
        ++updates;
        if (standard)
            throw std::runtime_error("list gone");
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
        LogCapture log({"database"});
        for (const char* counter : {"5", "6"})
        {
            controller->GetModel()->SetStatus(kUpdateCounterStatus, counter);
            EXPECT_NO_THROW(controller->Population().Follow()) << c.line;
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
    EXPECT_EQ(controller->GetRows()[0].id.name, "p0");

    controller->ListState().SetSearchText("p2");
    controller->FilterPresetList();
    ASSERT_EQ(controller->GetRows().size(), 1u);
    EXPECT_EQ(controller->GetRows()[0].id.name, "p2");
    controller->ListState().SetSearchText("");
    controller->ListState().GetListOptions().sortDescending = true;
    controller->FilterPresetList();
    EXPECT_EQ(controller->GetRows()[0].id.name, "p3");
    EXPECT_FALSE(controller->ListState().GetLastWhere().text.empty());

    EXPECT_TRUE(controller->SelectPresetByPath(controller->GetRows()[1].filePath));
    // From the current row (p2): forward, then a long way back round.
    EXPECT_EQ(controller->BrowsePreset({1, 0.0f}).name, "p1");
    EXPECT_EQ(controller->BrowsePreset({-6, 0.0f}).name, "p3");
    EXPECT_EQ(controller->BrowsePreset({0, 0.3f}).name, "p3");
    EXPECT_EQ(controller->BrowsePreset({0, 0.3f}).name, "p2");
    // A path that is not listed leaves no current preset.
    EXPECT_FALSE(controller->SelectPresetByPath("/nowhere.preset"));
    EXPECT_EQ(controller->GetModel()->currentPresetIndex, -1);
    EXPECT_TRUE(controller->GetModel()->currentPresetPath.empty());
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
    controller->FilterPresetList({.refilter = true, .revealCurrent = false});
    EXPECT_EQ(controller->GetRows().size(), 2u);
    EXPECT_EQ(controller->FindPresetFilePath(saved.id), std::filesystem::canonical(file).string());

    // A file gone before the save is announced leaves the rows as they were.
    LogCapture log({"database"});
    saved.id.name = "Gone";
    controller->AddOrUpdatePreset(saved.id, rig.root + "/Morv V/User/Bank 0/Gone");
    controller->FilterPresetList({.refilter = true, .revealCurrent = false});
    EXPECT_EQ(controller->GetRows().size(), 2u);
    EXPECT_EQ(log.Matching("Saved preset not found").size(), 1u);
}

TEST(PresetBrowserControllerTest, DestructionDuringAPopulationReturns)
{
    ControllerRig rig(400);
    {
        auto controller = rig.Make();
        controller->Initialize(true, true, false);
    }
    EXPECT_EQ(rig.Query("SELECT value FROM Status WHERE name = 'DBUpdate'"), "0\n");
}

// A rebuild lists the factory bank at every moment: right after a start
// whose predecessor was stopped at once (a host's probe instance), which
// must not pass for a finished population, and through the whole scan of
// the user's presets, which join the list as they are read.
TEST(PresetBrowserControllerTest, ARebuildListsTheFactoryBankThroughout)
{
    ControllerRig rig(300);
    const std::string installed = rig.folder / "installed";
    for (int i = 0; i < 32; ++i)
    {
        PresetDataId id;
        id.pack = "Factory";
        id.isFactory = true;
        id.name = "F" + std::to_string(i);
        ControllerRig::WritePreset(installed + "/Morv V/Factory/Factory/" + id.name, id);
    }
    const auto start = [&]
    {
        auto controller = std::make_unique<PresetBrowserController>(
            rig.path, nullptr, std::vector<std::string>{"Morv V"}, SystemSqliteLibrary());
        controller->Folders().SetFactoryPresetsRoot(installed);
        controller->Population().SetDatabaseExisted(std::filesystem::exists(rig.path));
        controller->Initialize(true, true, false);
        return controller;
    };
    start().reset();
    auto controller = start();
    ASSERT_TRUE(controller->Population().IsRunning());

    const auto factoryListed = [](const std::vector<PresetDataId>& presets)
    {
        return std::count_if(presets.begin(), presets.end(),
                             [](const PresetDataId& id) { return id.isFactory; });
    };
    std::set<size_t> sizes;
    bool running = true;
    while (running)
    {
        running = controller->Population().IsRunning();
        const std::vector<PresetDataId> listed =
            controller->GetPresetsByTypesAndPacks(PresetModeFilter::kBoth, "", 2, "", 51, "", {}, false);
        ASSERT_EQ(factoryListed(listed), 32) << listed.size() << " listed";
        sizes.insert(listed.size());
        // The result list the arrows and the remote control step through.
        controller->Population().CatchUp(true);
        std::vector<PresetDataId> rows;
        for (const PresetListEntry& row : controller->GetRows())
            rows.push_back(row.id);
        ASSERT_EQ(factoryListed(rows), 32);
        std::this_thread::yield();
    }
    controller->Population().Wait();
    EXPECT_EQ(controller->GetRows().size(), 332u);
    EXPECT_EQ(*sizes.rbegin(), 332u);
    std::string value;
    uint64_t timestamp = 0;
    controller->GetModel()->GetStatus(kDatabaseUpdateStatus, value, timestamp);
    EXPECT_EQ(value, "0");
    EXPECT_NE(timestamp, 0u);
}

// Keeps the loads the preset manager is asked for, and counts the moves of
// the browsed row.
class LoadingController : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    void OnBrowseIndexChanged() override { ++browseMoves; }
    std::vector<PresetLoadRequest> loads;
    int browseMoves = 0;
};

struct LoadingRig : ControllerRig
{
    LoadingRig() : ControllerRig(3)
    {
        manager.SetUserPresetsFolder(root + "/Morv V/User");
        controller = std::make_unique<LoadingController>(path, &manager, std::vector<std::string>{"Morv V"},
                                                         SystemSqliteLibrary());
        testing::LoadThrough(*controller,
                             [this](const PresetLoadRequest& request)
                             {
                                 controller->loads.push_back(request);
                                 return true;
                             });
        controller->Initialize(true, false, false);
        controller->FilterPresetList({.refilter = true, .revealCurrent = true});
    }
    std::string Row(size_t index) const { return controller->GetRows().at(index).filePath; }
    WrapperLib::PresetManager manager{nullptr};
    std::unique_ptr<LoadingController> controller;
};

// What the view shows of the list's browsing, in order.
class BrowsingView : public testing::FakeBrowserView
{
public:
    void ShowBrowsedRow(int row, float) override { told.push_back("browsed " + std::to_string(row)); }
    void ShowCurrentPreset() override { told.push_back("current"); }
    void SetSelectedRow(int row, bool notify) override
    {
        told.push_back("selected " + std::to_string(row) + (notify ? " told" : ""));
    }
    void ShowHardwareController(const std::string& name, bool option) override
    {
        told.push_back("hardware " + name + (option ? " option" : ""));
    }
    void ShowBrowserMode(int32_t mode) override { told.push_back("mode " + std::to_string(mode)); }
    void OnControllerNotification() override { told.push_back("notified"); }
    std::vector<std::string> told;
};

// The arrows step from the browsed or current row; with nothing listed
// playing they start at the first preset. Without wrap the ends choose
// nothing, and previous at the first row leaves no row chosen in the view.
TEST(PresetBrowserControllerTest, TheArrowsStepFromTheCurrentRowOrStartAtTheFirst)
{
    ControllerRig rig(4);
    auto controller = rig.Make();
    controller->Initialize(/*checkDatabase=*/true, /*asynchronous=*/false, /*migrateFavorites=*/false);
    controller->FilterPresetList();
    ASSERT_EQ(controller->GetRows().size(), 4u);
    BrowsingView view;
    controller->setBrowserComponent(&view);
    struct Case
    {
        const char* current; // empty: none; "elsewhere": one the list lacks
        bool next;
        bool wrap;
        int32_t row;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"", true, true, 0, {"browsed 0"}},
        {"", false, true, 0, {"browsed 0"}},
        {"elsewhere", true, true, 0, {"browsed 0"}},
        {"elsewhere", false, true, 0, {"browsed 0"}},
        {"p1", true, true, 2, {"browsed 2"}},
        {"p1", false, true, 0, {"browsed 0"}},
        {"p3", true, true, 0, {"browsed 0"}},
        {"p0", false, true, 3, {"browsed 3"}},
        {"p3", true, false, -1, {}},
        {"p0", false, false, -1, {"selected -1 told"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.current) + (c.next ? " next" : " previous") + (c.wrap ? " wrap" : ""));
        controller->ClearCurrentPreset();
        controller->GetModel()->browseIndex = -1;
        if (std::string(c.current) == "elsewhere")
        {
            PresetDataId away;
            away.name = "Away";
            away.pack = "Bank 9";
            controller->GetModel()->SetCurrentPresetId(away, rig.root + "/Morv V/User/Bank 9/Away", -1);
        }
        else if (*c.current != '\0')
            ASSERT_TRUE(
                controller->SelectPresetByPath(controller->GetRows()[std::stoul(c.current + 1)].filePath));
        view.told.clear();
        const int32_t row = controller->SelectListedPreset(c.next ? 1 : -1, c.wrap);
        EXPECT_EQ(row, c.row);
        std::erase_if(view.told, [](const std::string& line)
                      { return line.rfind("browsed", 0) != 0 && line != "selected -1 told"; });
        EXPECT_EQ(view.told, c.told);
        if (c.row >= 0)
            EXPECT_EQ(controller->GetBrowsedPresetId().name,
                      controller->GetRows()[static_cast<size_t>(c.row)].id.name);
    }
    controller->SetBrowserOpen(false);
}

// The hardware controller's name and the browser mode are kept for the
// next view and shown by the attached one.
TEST(PresetBrowserControllerTest, TheHardwareControllerAndTheBrowserModeReachTheView)
{
    LoadingRig rig;
    LoadingController& controller = *rig.controller;
    controller.SetHardwareControllerName("Keys 49");
    BrowsingView view;
    controller.setBrowserComponent(&view);
    controller.Hardware().browsingOptions[6] = true;
    controller.SetHardwareControllerName("Keys 61");
    controller.SetBrowserMode(2);
    controller.NotifyBrowserView();
    EXPECT_EQ(view.told, (std::vector<std::string>{"hardware Keys 61 option", "mode 2", "notified"}));
    EXPECT_EQ(controller.ViewState().GetCurrentControllerName(), "Keys 61");
    EXPECT_EQ(controller.ViewState().GetBrowserMode(), 2);
    controller.SetBrowserOpen(false);
}

// An encoder step lights the browsed row in the view and tells the browser
// that it moved; loading it shows the loaded row current.
TEST(PresetBrowserControllerTest, TheViewFollowsTheBrowsedAndTheLoadedRow)
{
    LoadingRig rig;
    LoadingController& controller = *rig.controller;
    BrowsingView view;
    controller.setBrowserComponent(&view);
    // The toolbar's display of the loaded preset is shown afresh per step.
    controller.Toolbar().SetRefresh([&view] { view.told.push_back("toolbar"); });
    ASSERT_TRUE(controller.SelectPresetByPath(rig.Row(0)));
    controller.BrowsePreset({1, 0.0f});
    controller.BrowsePreset({0, 0.0f});
    EXPECT_EQ(controller.browseMoves, 1);
    controller.LoadBrowsedPreset();
    ASSERT_EQ(controller.loads.size(), 1u);
    EXPECT_EQ(controller.loads[0].path, rig.Row(1));
    // Loading the first row when a list is shown selects it without the
    // list's refresh.
    controller.SelectFirstPreset();
    EXPECT_FALSE(controller.SelectPresetByPath("/nowhere.preset"));
    EXPECT_EQ(view.told, (std::vector<std::string>{"selected 0 told", "browsed 1", "toolbar", "browsed 1",
                                                   "toolbar", "current", "selected -1"}));
    controller.SetBrowserOpen(false);
}

TEST(PresetBrowserControllerTest, RowsAndFilesAreLoadedThroughThePresetManager)
{
    LoadingRig rig;
    LoadingController& controller = *rig.controller;
    ASSERT_EQ(controller.GetRows().size(), 3u);
    for (const int32_t outside : {-1, 3})
        EXPECT_FALSE(controller.LoadPresetAtIndex(outside)) << outside;
    EXPECT_TRUE(controller.loads.empty());

    EXPECT_TRUE(controller.LoadPresetAtIndex(1));
    ASSERT_EQ(controller.loads.size(), 1u);
    const auto& request = controller.loads.back();
    EXPECT_EQ(std::tie(request.path, request.part, request.instrumentKey, request.flags, request.flag,
                       request.origin),
              std::make_tuple(rig.Row(1), 0, 51, PresetLoadFlags::kRequest, false,
                              PresetLoadOrigin::kAsynchronous));
    EXPECT_EQ(controller.GetModel()->currentPresetIndex, 1);

    std::filesystem::create_directories(rig.folder / "elsewhere");
    std::ofstream(rig.folder / "elsewhere/x.preset") << "x";
    struct Case
    {
        std::string path;
        bool loads;
        std::string requested;
    };
    const Case cases[] = {
        {"", false, ""},
        {"Bank 0/p2.preset", true,
         std::filesystem::canonical(rig.root + "/Morv V/User/Bank 0/p2.preset").string()},
        {rig.Row(0), true, rig.Row(0)},
        // Files outside the preset folders, named or reached by "..".
        {rig.folder / "elsewhere/x.preset", false, ""},
        {"../../../elsewhere/x.preset", false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        controller.loads.clear();
        EXPECT_EQ(controller.LoadPresetFromPath(PresetLoadOrigin::kHardwarePart, 0, c.path,
                                                PresetLoadFlags::kEditor),
                  c.loads);
        ASSERT_EQ(controller.loads.size(), c.loads ? 1u : 0u);
        if (c.loads)
        {
            EXPECT_EQ(controller.loads[0].path, c.requested);
            EXPECT_EQ(controller.loads[0].flags, PresetLoadFlags::kRequest);
            EXPECT_EQ(controller.loads[0].origin, PresetLoadOrigin::kHardwarePart);
        }
    }
}

// While the information panel writes the current preset's information,
// no file is loaded over it.
TEST(PresetBrowserControllerTest, NoFileIsLoadedWhileThePresetsInformationIsWritten)
{
    LoadingRig rig;
    LoadingController& controller = *rig.controller;
    LogCapture log({"preset"});
    rig.manager.GetHolds().changingPresetInfo = true;
    EXPECT_FALSE(controller.LoadPresetFromPath(PresetLoadOrigin::kHardwarePart, 0, rig.Row(0),
                                               PresetLoadFlags::kEditor));
    EXPECT_TRUE(controller.loads.empty());
    EXPECT_EQ(log.Matching("Do not load the preset when we changed its info through the info panel").size(),
              1u);
    rig.manager.GetHolds().changingPresetInfo = false;
    EXPECT_TRUE(controller.LoadPresetFromPath(PresetLoadOrigin::kHardwarePart, 0, rig.Row(0),
                                              PresetLoadFlags::kEditor));
    EXPECT_EQ(controller.loads.size(), 1u);
}

TEST(PresetBrowserControllerTest, FilterClicksAndSearchesAreCountedOnce)
{
    LoadingRig rig;
    LoadingController& controller = *rig.controller;
    controller.FilterLists().Types().SelectItem("Keys", {.notify = true});
    EXPECT_EQ(controller.GetRows().size(), 3u);
    // Unselecting is no use of the filter.
    controller.FilterLists().Types().SelectItem("Keys", {.notify = true});
    controller.OnSearchTextChanged("p1");
    controller.OnSearchTextChanged("");
    std::vector<std::string> events;
    for (const auto& event : rig.manager.GetStatistics().GetEvents())
        events.push_back(event.mCategory + "/" + event.mName + "/" + event.mContent + "/" +
                         std::to_string(event.mCount));
    // A filter click says which item it chose, a search what it looked for.
    EXPECT_EQ(events, (std::vector<std::string>{"Filter/Types/Keys/1", "Filter/Search/p1/1"}));
}

TEST(PresetBrowserControllerTest, TheListModeChangesTheListOnce)
{
    LoadingRig rig;
    LoadingController& controller = *rig.controller;
    rig.Query("UPDATE Preset_Id SET favorite = 1 WHERE name = 'p1';");
    controller.FilterLists().Types().SetSelectedItems({"Keys"}, /*notify=*/false);
    controller.SelectPresetByPath(rig.Row(1));
    // Favourites: the filters go, the favourite stays current.
    controller.SetPresetListMode(kListFavourites, false);
    ASSERT_EQ(controller.GetRows().size(), 1u);
    EXPECT_EQ(controller.GetRows()[0].id.name, "p1");
    EXPECT_TRUE(controller.FilterLists().Types().GetSelection().empty());
    EXPECT_EQ(controller.GetModel()->currentPresetIndex, 0);
    // The same mode again does not refilter.
    rig.Query("UPDATE Preset_Id SET favorite = 1;");
    controller.SetPresetListMode(kListFavourites, false);
    EXPECT_EQ(controller.GetRows().size(), 1u);
    controller.SetPresetListMode(kListAllPresets, true);
    EXPECT_EQ(controller.GetRows().size(), 3u);
}

// Clearing every filter with the list read again clears the sound-bank
// tiles' choice as well; without, that choice stays.
TEST(PresetBrowserControllerTest, ClearingAllFiltersClearsTheSoundBanksWithTheRefilter)
{
    LoadingRig rig;
    LoadingController& controller = *rig.controller;
    for (const bool refilter : {false, true})
    {
        controller.FilterLists().SoundBanks().SetSelectedItems({"Bank 0"}, /*notify=*/false);
        controller.FilterLists().Types().SetSelectedItems({"Keys"}, /*notify=*/false);
        controller.ClearFilters(refilter, /*soundBanks=*/refilter);
        EXPECT_TRUE(controller.FilterLists().Types().GetSelection().empty()) << refilter;
        EXPECT_EQ(controller.FilterLists().SoundBanks().GetSelection().empty(), refilter) << refilter;
    }
}

// The favourites, tag and user-presets views narrow which items match, not
// which are there: a refresh of the filter lists in them still offers every
// bank and type, and so does the whole list after them.
TEST(PresetBrowserControllerTest, TheFilterListsOfferEveryBankAndTypeInEveryListView)
{
    ControllerRig rig(0);
    struct Written
    {
        const char* folder;
        const char* name;
        const char* type;
        const char* subtype;
    };
    for (const Written& w :
         {Written{"User/Liked", "Heart", "Pad", "Choir"}, Written{"User/Other", "Plain", "Bass", "Sub Bass"},
          Written{"Factory/Shipped", "Given", "Keys", "Piano"}})
    {
        PresetDataId id;
        id.name = w.name;
        id.pack = std::filesystem::path(w.folder).filename().string();
        id.isFactory = std::string(w.folder).rfind("Factory", 0) == 0;
        id.type = w.type;
        id.subtype = w.subtype;
        ControllerRig::WritePreset(rig.root + "/Morv V/" + w.folder + "/" + w.name, id);
    }
    auto controller = rig.Make();
    controller->Initialize(/*checkDatabase=*/true, /*asynchronous=*/false, /*migrateFavorites=*/false);
    controller->SetBrowserOpen(true);
    rig.Query("UPDATE Preset_Id SET favorite = 1 WHERE name = 'Heart'; "
              "INSERT INTO Tags_V2 (name, display_name) VALUES ('Chosen', 'Chosen'); "
              "INSERT INTO Preset_Tags_V2 SELECT pi.key_id, t.key_id, '0' FROM Preset_Id pi, Tags_V2 t "
              "WHERE pi.name = 'Heart' AND t.name = 'Chosen';");
    controller->GetTagsController().SetCurrentTag("Chosen", /*focus=*/false);
    const auto items = [](SmartFilledController& list)
    {
        std::vector<std::string> names = list.GetItems();
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> banks{"Liked", "Other", "Shipped"};
    const std::vector<std::string> types{"Bass", "Keys", "Pad"};
    for (const int32_t mode : {kListFavourites, kListTag, kListUserPresets, kListAllPresets})
    {
        SCOPED_TRACE(mode);
        controller->SetPresetListMode(mode, /*clearFilters=*/false);
        controller->UpdateSmartFilledControllers(true);
        EXPECT_EQ(items(controller->FilterLists().Banks()), banks);
        EXPECT_EQ(items(controller->FilterLists().Types()), types);
        // What the view lists is still its own.
        EXPECT_EQ(controller->GetRows().size(), mode == kListAllPresets    ? 3u
                                                : mode == kListUserPresets ? 2u
                                                                           : 1u);
    }
}

TEST(PresetBrowserControllerTest, TheTagListShowsThePresetsOfTheTagsControllersTag)
{
    LoadingRig rig;
    LoadingController& controller = *rig.controller;
    rig.Query("INSERT INTO Tags_V2 (name, display_name) VALUES ('O''Brien', 'O''Brien'); "
              "INSERT INTO Preset_Tags_V2 SELECT pi.key_id, t.key_id, '0' FROM Preset_Id pi, Tags_V2 t "
              "WHERE (t.name = 'O''Brien' AND pi.name != 'p1') OR t.name = 'Red';");
    controller.GetTagsController().SetCurrentTag("O'Brien", false);
    controller.SetPresetListMode(kListTag, false);
    std::string listed;
    for (const PresetListEntry& row : controller.GetRows())
        listed += row.id.name + " ";
    EXPECT_EQ(listed, "p0 p2 ");
}

TEST(PresetBrowserControllerTest, TheLoadedPresetBecomesTheCurrentRow)
{
    LoadingRig rig;
    LoadingController& controller = *rig.controller;
    PresetData loaded;
    loaded.id = controller.GetRows()[2].id;
    struct Case
    {
        std::string path;
        int32_t playlistPreset;
        int32_t current;
    };
    const Case cases[] = {
        {rig.Row(2), 0, 2},
        // A playlist's preset and a file not listed are no row.
        {rig.Row(2), 1, -1},
        {rig.root + "/Morv V/User/Bank 0/other.preset", 0, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        controller.SelectPresetByPath(rig.Row(0));
        loaded.id.playlistPreset = c.playlistPreset;
        rig.manager.SetCurrentPreset(loaded, c.path, 0);
        controller.NotifyPresetLoaded(false);
        EXPECT_EQ(controller.GetModel()->currentPresetIndex, c.current);
    }
    EXPECT_EQ(controller.GetCurrentPresetName(), loaded.id.name);

    // The first row, then the browsed one, then the current one again.
    controller.loads.clear();
    controller.SelectFirstPreset();
    controller.BrowseAndLoad({1, 0.0f});
    controller.LoadBrowsedPreset();
    ASSERT_EQ(controller.loads.size(), 3u);
    EXPECT_EQ(controller.loads[0].path, rig.Row(0));
    EXPECT_EQ(controller.loads[1].path, rig.Row(1));
    EXPECT_EQ(controller.loads[2].path, rig.Row(1));
}

// The extension points a derived controller may fill answer neutrally here:
// none of them changes what the browser shows or holds.
TEST(PresetBrowserControllerNeutralTest, TheExtensionPointsChangeNoState)
{
    ControllerRig rig(4);
    const auto controller = rig.Make();
    PresetBrowserController& browser = *controller;
    browser.Initialize(true, false, false);
    browser.ListState().SetSearchText("p");
    browser.FilterPresetList();
    browser.ListState().SetSelectedRows({1});
    const auto state = [&]
    {
        std::vector<std::string> names;
        for (const PresetListEntry& row : browser.GetRows())
            names.push_back(row.id.name);
        return std::make_tuple(names, browser.ListState().GetSearchText(), browser.mSelectedBanks,
                               browser.mSelectedTypes, browser.ListState().GetSelectedRows(),
                               browser.Toolbar().Get(), browser.Hardware().Tree().IsHardwareBrowsing());
    };
    const auto before = state();
    ASSERT_EQ(std::get<0>(before).size(), 4u);
    PresetBrowserHost& host = browser.Host();
    // A slot change is taken: the browser keeps nothing per slot.
    EXPECT_TRUE(host.SelectProcessorSlot(0, 1));
    host.NotifyPresetSaved(PresetData());
    browser.OnBeforePresetLoad("/x");
    browser.SendBrowsingInfoToHardware({});
    browser.SendPresetInfoToHardware({});
    browser.OnBrowsingNodeEntered(2);
    browser.OnBrowseStep();
    EXPECT_EQ(browser.GetContextSubMenus().menu.getNumItems(), 0);
    EXPECT_TRUE(browser.NotifiesSelection());
    EXPECT_EQ(state(), before);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
