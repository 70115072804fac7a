/*
 * Saves presets through a manager in a temporary folder, runs an import on top of them and
 * compares the resulting names, files and rows with the expected ones. The first test has a preset
 * database, and there a clash of names moves the whole import to another bank. The second runs
 * without one, where the bank stays and the clashing preset is renamed instead. Both put a bank
 * image in place beforehand and check that it ends up under the final bank's name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Preset/PresetFile.h"
#include "jucebrenviklib/src/model/Preset/fixtures/BankImportManager.h"
#include "jucebrenviklib/src/model/Preset/fixtures/UserPresetFixture.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using testing::LogCapture;
using testing::ReadWhole;
using testing::RunSqliteShell;
using testing::SystemSqliteLibrary;
using testing::TempFolder;

using testing::BankImportManager;

PresetData ImportedPreset(const std::string& bank, const std::string& name, bool factory = false)
{
    PresetData preset = fixtures::UserPreset(bank, name);
    preset.id.isFactory = factory;
    return preset;
}

// A factory preset is marked with an exclamation mark, so the expected F/Keys without one shows
// that the import cleared the flag.
std::string SavedNames(const std::vector<PresetData>& presets)
{
    std::string text;
    for (const PresetData& preset : presets)
        text += preset.id.pack + "/" + preset.id.name + (preset.id.isFactory ? "!" : "") + " ";
    return text;
}

TEST(IPresetManagerImportTest, ImportsGoToAFreeBankUnderFreeNamesAndKeepWhatIsThere)
{
    // This length leaves no room to append a number: the expected name keeps the 22 letters up to
    // V and adds _1, which makes 24 again.
    const std::string longBank = "ABCDEFGHIJKLMNOPQRSTUVWX"; // 24 bytes
    struct Case
    {
        const char* what;
        std::vector<PresetData> existing;
        std::vector<PresetData> imported;
        std::string saved;
        std::string image;
    };
    // The first imported preset gives the bank for all of them: with presets from A and B and a
    // clash on B/Lead, both end in A_1.
    const Case cases[] = {
        {"a clash moves the whole import to a new bank",
         {ImportedPreset("Pads", "Lead")},
         {ImportedPreset("Pads", "Lead"), ImportedPreset("Pads", "Bass")},
         "Pads_1/Lead Pads_1/Bass ",
         "Pads_1.png"},
        {"the next free number",
         {ImportedPreset("Pads", "Lead"), ImportedPreset("Pads_1", "X")},
         {ImportedPreset("Pads", "Lead")},
         "Pads_2/Lead ",
         "Pads_2.png"},
        {"numbering starts from the base",
         {ImportedPreset("Pads_1", "Lead")},
         {ImportedPreset("Pads_1", "Lead")},
         "Pads_2/Lead ",
         "Pads_2.png"},
        {"a long bank is cut for its number",
         {ImportedPreset(longBank, "Lead")},
         {ImportedPreset(longBank, "Lead")},
         "ABCDEFGHIJKLMNOPQRSTUV_1/Lead ",
         "ABCDEFGHIJKLMNOPQRSTUV_1.png"},
        {"no clash joins the bank",
         {ImportedPreset("Pads", "Lead")},
         {ImportedPreset("Pads", "Bass")},
         "Pads/Bass ",
         "Pads.png"},
        {"a clash in a later preset's own bank",
         {ImportedPreset("A", "y"), ImportedPreset("B", "Lead")},
         {ImportedPreset("A", "x"), ImportedPreset("B", "Lead")},
         "A_1/x A_1/Lead ",
         "A_1.png"},
        {"a name twice in the import",
         {},
         {ImportedPreset("N", "Lead"), ImportedPreset("M", "Lead_3")},
         "N/Lead N/Lead_3 ",
         "N.png"},
        {"a repeated name is numbered",
         {},
         {ImportedPreset("N", "Lead"), ImportedPreset("M", "Lead")},
         "N/Lead N/Lead_1 ",
         "N.png"},
        {"factory presets become user presets", {}, {ImportedPreset("F", "Keys", true)}, "F/Keys ", "F.png"},
    };
    for (const Case& c : cases)
    {
        // Each case gets its own folder and manager, so the banks and numbers of one case cannot
        // affect the next.
        TempFolder folder;
        BankImportManager manager(folder.Path(), true);
        std::vector<std::pair<std::string, std::string>> before;
        for (const PresetData& preset : c.existing)
        {
            // The existing presets go through the normal save, which gives them a file and a row.
            // Keeping the instrument version means that no parameter wrapper is needed.
            const auto path = manager.SavePresetFileAndUpdatePresetList(preset, 0, true, false);
            ASSERT_TRUE(path) << c.what;
            before.emplace_back(*path, ReadWhole(*path));
        }
        folder.Write("images/__Bank_Image", "png");
        // The saves above can refresh the lists too, so the counters start from zero for the
        // import alone.
        manager.listUpdates = 0;
        manager.listRefreshes = 0;

        std::vector<PresetData> presets = c.imported;
        manager.AddPresetsToDataBase(presets, true);

        // The import renames the presets in place, so the list passed in shows the final banks and
        // names.
        EXPECT_EQ(SavedNames(presets), c.saved) << c.what;
        EXPECT_EQ(ReadWhole(folder / ("images/" + c.image)), "png") << c.what;
        EXPECT_FALSE(std::filesystem::exists(folder / "images/__Bank_Image")) << c.what;
        for (const auto& [path, bytes] : before)
            EXPECT_EQ(ReadWhole(path), bytes) << c.what;
        // Every import has its row; the lists are refreshed once.
        const std::string rows = manager.Rows();
        for (const PresetData& preset : presets)
            EXPECT_NE(rows.find(preset.id.pack + "/" + preset.id.name + ":0\n"), std::string::npos)
                << c.what << "\n"
                << rows;
        EXPECT_EQ(manager.listUpdates, 1) << c.what;
        EXPECT_EQ(manager.listRefreshes, 0) << c.what;
        // A hold left set would silence the list refresh of the next save.
        EXPECT_FALSE(manager.GetHolds().skipListRefreshOnSave) << c.what;
    }
}

TEST(IPresetManagerImportTest, WithoutADatabaseTheImportKeepsItsBankButNoPresetFileIsOverwritten)
{
    TempFolder folder;
    BankImportManager manager(folder.Path(), false);
    const auto kept =
        manager.SavePresetFileAndUpdatePresetList(ImportedPreset("Pads", "Lead"), 0, true, false);
    ASSERT_TRUE(kept);
    const std::string keptBytes = ReadWhole(*kept);
    folder.Write("images/__Bank_Image", "png");
    // Capturing starts after the first save, so that only messages of the import are counted.
    LogCapture log({"preset"});

    // Lead meets the file already there, the second name contains path separators, and Bass is
    // free. The refusal of the second must not stop the third.
    std::vector<PresetData> presets{ImportedPreset("Pads", "Lead"), ImportedPreset("Other", "a/../../b"),
                                    ImportedPreset("X", "Bass")};
    manager.AddPresetsToDataBase(presets, true);

    EXPECT_EQ(SavedNames(presets), "Pads/Lead_1 Pads/a/../../b Pads/Bass ");
    EXPECT_EQ(ReadWhole(*kept), keptBytes);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(*kept).parent_path() / "Lead_1"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(*kept).parent_path() / "Bass"));
    EXPECT_EQ(log.Matching("Import : could not save to file ").size(), 1u);
    EXPECT_EQ(ReadWhole(folder / "images/Pads.png"), "png");
    EXPECT_EQ(manager.listUpdates, 0);
    EXPECT_FALSE(manager.GetHolds().skipListRefreshOnSave);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
