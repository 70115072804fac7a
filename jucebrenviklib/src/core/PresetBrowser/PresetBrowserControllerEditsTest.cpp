/*
 * Runs the controller's delete, filter, copy and opening-time edits against real files and a real
 * database, and checks both afterwards. The rig writes the presets first and then starts the
 * controller, which gives them their rows; a test that needs a row and a file to disagree changes
 * one of them after that start. Query results come back as text with a line break after each row,
 * hence values such as "0\n".
 */
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "jucebrenviklib/src/core/PresetBrowser/fixtures/ControllerEditRig.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;
using Brenvik::testing::ControllerEditRig;

// Joins the names in list order, so that one comparison checks both content and order; an empty
// list gives an empty string.
std::string RowsOf(const PresetBrowserController& controller)
{
    std::string names;
    for (const PresetListEntry& row : controller.GetRows())
        names += row.id.name + ";";
    return names;
}

TEST(PresetBrowserControllerEditsTest, OnlyPresetFilesInsideTheRootAreDeleted)
{
    ControllerEditRig rig;
    const std::string kept = rig.Write("B", "Kept");
    const std::string gone = rig.Write("B", "Gone");
    const std::string missing = rig.Write("B", "Missing");
    const std::string linked = rig.Write("B", "Linked");
    PresetBrowserController& controller = rig.Start();
    // Rows pointing outside the root: a plain file and a link out of it.
    const std::string outside = rig.folder / "elsewhere";
    std::ofstream(outside) << "not ours";
    // The row now leads outside the root, and its key is found below by that outside path.
    rig.Query("UPDATE Preset_Id SET file_path = '" + outside + "' WHERE name = 'Kept';");
    // The row was made for a real file; the link takes the file's place only now, so the path
    // still lies inside the root while its target does not.
    fs::remove(linked);
    fs::create_symlink(outside, linked);
    // Removed after the start, so that a row without a file is left to delete.
    fs::remove(missing);

    struct Case
    {
        std::string name;
        std::string path;
        bool result;
        bool rowGone;
    };
    const Case cases[] = {
        {"Gone", gone, true, true},
        {"Missing", missing, true, true},
        {"Kept", outside, false, false},
        {"Linked", linked, false, false},
    };
    for (const Case& c : cases)
    {
        // The key has to be above 0, or DeletePreset would skip the row and the case would prove
        // nothing about it.
        const int64_t key = rig.KeyOf(c.path);
        ASSERT_GT(key, 0) << c.name;
        EXPECT_EQ(controller.DeletePreset(key, c.path), c.result) << c.name;
        EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Preset_Id WHERE name = '" + c.name + "'"),
                  c.rowGone ? "0\n" : "1\n")
            << c.name;
    }
    EXPECT_FALSE(fs::exists(gone));
    // A removal that followed the link, or trusted the row's path, would show here.
    EXPECT_EQ(ControllerEditRig::Bytes(outside), "not ours");
    EXPECT_TRUE(fs::is_symlink(linked));
    // Counts metadata whose preset row is gone: deleting a preset must take its metadata along.
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Preset_Metadata pm LEFT JOIN Preset_Id pi ON pi.key_id = "
                        "pm.preset_key WHERE pi.key_id IS NULL"),
              "0\n");
}

TEST(PresetBrowserControllerEditsTest, DeletingTheSelectionSelectsTheRowInItsPlace)
{
    ControllerEditRig rig;
    for (const char* name : {"A", "B", "C"})
        rig.Write("Bank", name);
    PresetBrowserController& controller = rig.Start();
    ASSERT_EQ(RowsOf(controller), "A;B;C;");

    ASSERT_TRUE(controller.SelectPresetByPath(rig.root + "/Morv V/User/Bank/C"));
    // Row 2 is C, which is also the current preset.
    controller.ListState().SetSelectedRows({2});
    controller.DeleteSelectedPresets();
    EXPECT_EQ(RowsOf(controller), "A;B;");
    EXPECT_FALSE(fs::exists(rig.root + "/Morv V/User/Bank/C"));
    // C stood at 2 and two rows are left, so the index steps back to 1, where B stands.
    EXPECT_EQ(controller.GetModel()->currentPresetIndex, 1);
    EXPECT_EQ(controller.ListState().GetSelectedRows(), (std::vector<int32_t>{1}));

    // With both rows gone no preset can take their place, so the selection has to end up empty.
    controller.ListState().SetSelectedRows({0, 1});
    controller.DeleteSelectedPresets();
    EXPECT_EQ(RowsOf(controller), "");
    EXPECT_TRUE(controller.ListState().GetSelectedRows().empty());
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Preset_Id"), "0\n");
}

// A filter list offers every name, whichever way and whenever the other
// lists' choices were made (before the browser first opened, as the preset
// bar's TYPES menu does, or in the open browser); the choices only grey out
// the names they leave no preset for.
TEST(PresetBrowserControllerEditsTest, EveryBankIsOfferedWhicheverWayAFilterWasSet)
{
    for (const bool setBeforeOpening : {true, false})
    {
        SCOPED_TRACE(setBeforeOpening ? "set before opening" : "set in the open browser");
        ControllerEditRig rig;
        rig.Write("User", "Lone");
        // Horn gets a type other than Keys, so that choosing Keys leaves Lone as the only row and
        // Brass Bank without one.
        PresetData horn;
        horn.id.name = "Horn";
        horn.id.pack = "Brass Bank";
        horn.id.instrumentId = PresetBrowserController::kProductInstrumentKey;
        horn.id.type = "Brass & Winds";
        fs::create_directories(rig.root + "/Morv V/User/Brass Bank");
        ASSERT_TRUE(PresetData::WritePresetFile(rig.root + "/Morv V/User/Brass Bank/Horn", horn));
        PresetBrowserController& controller = rig.Start();
        // The choice is made without notifying, so the two steps that follow from it are called by
        // hand: first the other lists, then the rows.
        const auto chooseKeys = [&controller]
        {
            controller.FilterLists().Types().SetSelectedItems({"Keys"}, /*notify=*/false);
            controller.UpdateSmartFilledControllers(/*refilter=*/false);
            controller.FilterPresetList({.refilter = true, .revealCurrent = true});
        };
        const std::vector<std::string> banks{"Brass Bank", "User"};
        if (setBeforeOpening)
            chooseKeys();
        // As the plug-in does once its database is filled.
        controller.CompleteInitialization();
        if (!setBeforeOpening)
        {
            // Makes sure that both banks were on offer before the choice, so that the check after
            // it means something.
            ASSERT_EQ(controller.FilterLists().Banks().GetItems(), banks);
            chooseKeys();
        }
        ASSERT_EQ(RowsOf(controller), "Lone;");
        // The items are all the names on offer, the available ones just those that still lead to a
        // preset: Brass Bank stays in the first and leaves the second.
        EXPECT_EQ(controller.FilterLists().Banks().GetItems(), banks);
        EXPECT_EQ(controller.FilterLists().Banks().GetAvailable(), (std::set<std::string>{"User"}));

        controller.ClearFilters(/*refilter=*/true, /*soundBanks=*/true);
        EXPECT_EQ(RowsOf(controller), "Horn;Lone;");
        EXPECT_EQ(controller.FilterLists().Banks().GetItems(), banks);
        EXPECT_EQ(controller.FilterLists().Banks().GetAvailable(),
                  (std::set<std::string>{"Brass Bank", "User"}));
    }
}

// Of the three paths one is new to the bank, one has its name taken there and one is no preset;
// only the first may add anything.
TEST(PresetBrowserControllerEditsTest, CopiesGoIntoTheBankOnce)
{
    ControllerEditRig rig;
    const std::string lead = rig.Write("From", "Lead");
    const std::string pad = rig.Write("From", "Pad");
    const std::string existing = rig.Write("To", "Pad");
    const std::string broken = rig.root + "/Morv V/User/From/Broken";
    // Its folder exists already, because the rig wrote Lead there.
    std::ofstream(broken) << "no preset";
    PresetBrowserController& controller = rig.Start();
    // Time and content are both kept: rewriting the same bytes would show in the time alone.
    const auto before = fs::last_write_time(existing);
    const std::string existingBytes = ControllerEditRig::Bytes(existing);

    controller.CopyPresetsToBank("To", {lead, pad, broken});
    const std::string copy = rig.root + "/Morv V/User/To/Lead";
    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(copy, read, 0));
    EXPECT_EQ(read.id.pack, "To");
    // To is among the user banks, so the copy must not turn into a factory preset.
    EXPECT_FALSE(read.id.isFactory);
    EXPECT_EQ(fs::last_write_time(existing), before);
    EXPECT_EQ(ControllerEditRig::Bytes(existing), existingBytes);
    EXPECT_FALSE(fs::exists(rig.root + "/Morv V/User/To/Broken"));
    // The row has to name the new bank too, not just the file.
    EXPECT_EQ(rig.Query("SELECT p.name FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE "
                        "pi.file_path = '" +
                        copy + "'"),
              "To\n");
    // Lead and Pad each stand in From and in To; Broken has no row in either.
    EXPECT_EQ(RowsOf(controller), "Lead;Lead;Pad;Pad;");
}

// The single quotes in bank and name would end an SQL string early if the path were pasted into
// the statement.
TEST(PresetBrowserControllerEditsTest, OpeningIsRecordedForAPathWithAQuote)
{
    ControllerEditRig rig;
    const std::string path = rig.Write("O'Brien", "It's");
    PresetBrowserController& controller = rig.Start();
    ASSERT_EQ(rig.Query("SELECT time_last_open FROM Preset_Id"), "0\n");
    SetTimeLastOpen(controller, path);
    // The stored time depends on the clock, so the test only asks that it has left 0.
    EXPECT_NE(rig.Query("SELECT time_last_open FROM Preset_Id"), "0\n");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
