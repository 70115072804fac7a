#include "jucebrenviklib/src/model/Preset/BankArchiveTasks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/WaitFor.h"
#include "jucebrenviklib/src/model/Preset/PresetFile.h"
#include "jucebrenviklib/src/model/Preset/fixtures/BankImportManager.h"
#include "jucebrenviklib/src/model/Preset/fixtures/UserPresetFixture.h"
#include "jucebrenviklib/src/model/PresetDatabase/Database.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetFileProcessing.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using testing::BankImportManager;
using testing::kHangBound;
using testing::TempFolder;

void WaitForEnd(BankArchiveTask& task)
{
    ASSERT_TRUE(task.WaitFor(kHangBound));
}

std::vector<std::string> Names(const std::vector<PresetData>& presets)
{
    std::vector<std::string> names;
    for (const PresetData& preset : presets)
        names.push_back(preset.id.pack + "/" + preset.id.name);
    return names;
}

// A bank's presets read from their files one at a time into one archive;
// the open preset goes in with its live values, a file that does not read
// is left out, and every file counts in the progress.
TEST(BankArchiveTasksTest, AnExportWritesTheFilesPresetsWithTheOpenOneLive)
{
    const TempFolder folder;
    std::vector<std::string> files;
    for (const char* name : {"Alpha", "Beta", "Gamma"})
    {
        PresetData preset = fixtures::UserPreset("Bright", name);
        preset.paramValues["Filter_Freq"] = 0.25f;
        // A preset file is named by its place: bank folder and file name.
        files.push_back(folder / ("Bright/" + std::string(name)));
        std::filesystem::create_directories(folder / "Bright");
        ASSERT_TRUE(PresetData::WritePresetFile(files.back(), preset));
    }
    files.insert(files.begin() + 1, folder / "Bright/Missing");
    BankExportTask::Setup setup;
    setup.archivePath = folder / "bank.zip";
    setup.presetFiles = files;
    setup.openPreset = fixtures::UserPreset("Bright", "Beta");
    setup.openPreset->paramValues["Filter_Freq"] = 0.75f;
    setup.bankImageFolder = folder / "images";
    BankExportTask task(std::move(setup));
    WaitForEnd(task);
    EXPECT_EQ(task.GetError(), "");
    EXPECT_EQ(task.GetProgress().done, 4u);
    EXPECT_EQ(task.GetProgress().total, 4u);

    std::vector<PresetData> read;
    std::vector<PresetDataId> failed;
    ASSERT_TRUE(PresetData::Import(folder / "bank.zip", read, failed, {}, {}));
    EXPECT_EQ(Names(read), (std::vector<std::string>{"Bright/Alpha", "Bright/Beta", "Bright/Gamma"}));
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].paramValues.at("Filter_Freq"), 0.25f);
    EXPECT_EQ(read[1].paramValues.at("Filter_Freq"), 0.75f);
}

// A cancel stops the export before its next preset: no archive, and what
// was at the path stays.
TEST(BankArchiveTasksTest, ACancelledExportLeavesWhatWasThere)
{
    const TempFolder folder;
    folder.Write("bank.zip", "before");
    std::vector<std::string> files;
    std::filesystem::create_directories(folder / "Bright");
    for (const char* name : {"Alpha", "Beta"})
    {
        files.push_back(folder / ("Bright/" + std::string(name)));
        ASSERT_TRUE(PresetData::WritePresetFile(files.back(), fixtures::UserPreset("Bright", name)));
    }
    std::promise<void> reached;
    std::promise<void> cancelled;
    std::shared_future<void> goOn = cancelled.get_future().share();
    BankExportTask::Setup setup;
    setup.archivePath = folder / "bank.zip";
    setup.presetFiles = files;
    setup.bankImageFolder = folder / "images";
    bool first = true;
    setup.onPreset = [&](PresetData&, std::vector<FileToExport>&)
    {
        if (!std::exchange(first, false))
            return;
        reached.set_value();
        goOn.wait();
    };
    BankExportTask task(std::move(setup));
    reached.get_future().wait();
    task.Cancel();
    cancelled.set_value();
    WaitForEnd(task);
    EXPECT_EQ(task.GetError(), kExportCancelled);
    EXPECT_EQ(testing::ReadWhole(folder / "bank.zip"), "before");
}

// An archive's presets saved into one user bank as an import of the whole
// list does: a clash with a preset there moves them to a new bank, their
// rows are in the database once the task ends, and a name that is no file
// name or too long is refused and named with why.
TEST(BankArchiveTasksTest, AnImportSavesIntoOneBankWithItsRowsAndNamesWhatItRefused)
{
    const TempFolder folder;
    BankImportManager manager(folder.Path(), /*withDatabase=*/true);
    ASSERT_TRUE(
        manager.SavePresetFileAndUpdatePresetList(fixtures::UserPreset("Pads", "Lead"), 0, true, false));
    const std::string tooLong(kMaxPresetNameBytes + 1, 'x');
    std::vector<PresetData> presets{fixtures::UserPreset("Pads", "Bass"),
                                    fixtures::UserPreset("Pads", "Lead"), fixtures::UserPreset("Pads", "a/b"),
                                    fixtures::UserPreset("Pads", tooLong)};
    ASSERT_TRUE(PresetData::Export(folder / "pads.zip", presets, {}, folder / "none").success);
    folder.Write("images/__Bank_Image", "png");
    manager.listUpdates = 0;

    const std::shared_ptr<BankImportTask> task =
        manager.StartBankImport(folder / "pads.zip", /*keepInstrumentVersion=*/true);
    WaitForEnd(*task);
    EXPECT_TRUE(task->ArchiveRead());
    std::vector<std::string> imported;
    for (const BankImportTask::Imported& preset : task->GetImported())
    {
        imported.push_back(preset.id.pack + "/" + preset.id.name);
        EXPECT_TRUE(std::filesystem::is_regular_file(preset.path)) << preset.path;
    }
    EXPECT_EQ(imported, (std::vector<std::string>{"Pads_1/Bass", "Pads_1/Lead"}));
    EXPECT_EQ(task->GetRefused(), (std::vector<std::string>{"a/b", tooLong}));
    EXPECT_EQ(
        task->GetLeftOut(),
        (std::vector<std::string>{"'a/b' has a name or bank that cannot be a file's name",
                                  "'" + tooLong + "' was not imported: the preset name is too long (" +
                                      std::to_string(tooLong.size()) + " bytes): a preset name has at most " +
                                      std::to_string(kMaxPresetNameBytes) + " bytes"}));
    EXPECT_EQ(task->GetProgress().done, 4u);
    EXPECT_EQ(testing::ReadWhole(folder / "images/Pads_1.png"), "png");
    EXPECT_EQ(manager.Rows(), "Pads/Lead:0\nPads_1/Bass:0\nPads_1/Lead:0\n");
    EXPECT_EQ(manager.listUpdates, 0) << "the lists follow once the task is finished";
    manager.FinishBankImport();
    EXPECT_EQ(manager.listUpdates, 1);
}

// The manager stops a task still running before its browser goes; a task
// cancelled keeps what it had saved.
TEST(BankArchiveTasksTest, ACancelledImportKeepsWhatItSavedAndTheManagerStopsItsTasks)
{
    class BlockingManager : public BankImportManager
    {
    public:
        using BankImportManager::BankImportManager;
        void PrepareImportFiles(PresetData&, std::vector<FileToImport>&, bool) override
        {
            if (++calls == 2)
            {
                reached.set_value();
                goOn.wait();
            }
        }
        int calls = 0;
        std::promise<void> reached;
        std::promise<void> release;
        std::shared_future<void> goOn = release.get_future().share();
    };
    const TempFolder folder;
    auto manager = std::make_unique<BlockingManager>(folder.Path(), true);
    std::vector<PresetData> presets;
    for (const char* name : {"A", "B", "C"})
        presets.push_back(fixtures::UserPreset("Keys", name));
    ASSERT_TRUE(PresetData::Export(folder / "keys.zip", presets, {}, folder / "none").success);

    const std::shared_ptr<BankImportTask> task =
        manager->StartBankImport(folder / "keys.zip", /*keepInstrumentVersion=*/true);
    manager->reached.get_future().wait();
    task->Cancel();
    manager->release.set_value();
    manager->StopBankTasks();
    EXPECT_TRUE(task->HasEnded());
    ASSERT_EQ(task->GetImported().size(), 2u);
    EXPECT_EQ(manager->Rows(), "Keys/A:0\nKeys/B:0\n");
}

// The files the database's rows name that are gone.
std::vector<std::string> RowsWithoutFile(const std::string& database)
{
    std::vector<std::string> gone;
    std::istringstream paths(testing::RunSqliteShell(database, "SELECT file_path FROM Preset_Id"));
    for (std::string path; std::getline(paths, path);)
        if (!std::filesystem::exists(path))
            gone.push_back(path);
    return gone;
}

// Another instance saves into bank "Race" and scans the library while this
// one deletes the bank, both once the deletion has taken the bank's rows and
// before it removes their files (two models on one database file, as two
// processes have). Each is whole on one side of the deletion: the save is
// refused meanwhile (it waits no longer here) and saved once the deletion
// is done, file and row; the scan waits for the bank and lists none of the
// files the deletion removed. No row names a file that is gone.
TEST(BankArchiveTasksTest, AnotherInstancesSaveAndScanAreWholeBeforeOrAfterABanksDeletion)
{
    const TempFolder folder;
    BankImportManager deleting(folder.Path(), /*withDatabase=*/true);
    BankImportManager saving(folder.Path(), /*withDatabase=*/true);
    saving.bankTurnWait = std::chrono::milliseconds(0);
    const auto save = [&saving](const std::string& name)
    {
        return saving.SavePresetFileAndUpdatePresetList(fixtures::UserPreset("Race", name), 0,
                                                        /*keepInstrumentVersion=*/true, /*viewFlag=*/false);
    };
    for (const char* name : {"Lead", "Pad"})
        ASSERT_TRUE(save(name));
    const std::string instrument = folder / GetInstrumentName(51, /*withVersion=*/true);
    const std::string lead = instrument + "/User/Race/Lead";
    ASSERT_EQ(saving.Rows(), "Race/Lead:0\nRace/Pad:0\n");

    std::optional<std::string> resaved;
    std::string refusal;
    std::thread scan;
    std::mutex mutex;
    std::condition_variable told;
    bool scanWaitsOrEnded = false;
    const auto tell = [&]
    {
        const std::lock_guard<std::mutex> lock(mutex);
        scanWaitsOrEnded = true;
        told.notify_all();
    };
    BankDeleteTask::Setup setup;
    setup.database = deleting.model.get();
    setup.bank = "Race";
    setup.query.instrumentKeys = {51};
    setup.instrumentKey = 51;
    setup.presetsRoot = folder.Path();
    setup.rowsDeleted = [&]
    {
        resaved = save("Lead");
        refusal = saving.LastSaveFailure();
        scan = std::thread(
            [&]
            {
                saving.model->GetDatabase()->OpenThreadConnection();
                KnownPresetFiles known = GetKnownPresetFiles(*saving.model);
                PresetScanFeedback feedback;
                feedback.bankHeld = tell;
                ProcessPresetsFiles(*saving.model, instrument, known, {}, /*hide=*/false, feedback);
                saving.model->GetDatabase()->CloseThreadConnection();
                tell();
            });
        std::unique_lock<std::mutex> lock(mutex);
        told.wait(lock, [&] { return scanWaitsOrEnded; });
    };
    BankDeleteTask task(std::move(setup));
    WaitForEnd(task);
    scan.join();
    EXPECT_EQ(task.GetError(), "");
    EXPECT_EQ(task.GetDeletedCount(), 2u);
    EXPECT_EQ(resaved, std::nullopt) << "saved where the deletion removes the file";
    EXPECT_EQ(refusal, "another instance is deleting bank Race; save once it is done");
    EXPECT_EQ(RowsWithoutFile(folder / "db.db3"), std::vector<std::string>{});
    EXPECT_EQ(saving.Rows(), "");

    ASSERT_TRUE(save("Lead"));
    EXPECT_TRUE(std::filesystem::is_regular_file(lead));
    EXPECT_EQ(saving.Rows(), "Race/Lead:0\n");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
