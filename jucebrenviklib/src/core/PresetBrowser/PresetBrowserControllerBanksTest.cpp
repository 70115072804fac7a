/*
 * Runs bank operations of the preset browser controller (delete, rename, create, copy) against
 * real folders and a real database, then compares the files on disk, the rows and the controller's
 * own listing. BankRig adds an images folder and small query helpers to the shared rig. A test
 * writes its presets first and then calls StartWithImages. Deletion is a task that has to be
 * followed until the controller reports none left, so tests use the rig's Delete unless they study
 * the task itself. Query results are plain text, one line per row, which is why expected values
 * end in a newline.
 */
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>

#include "basictools/testing/WaitFor.h"
#include "jucebrenviklib/src/core/PresetBrowser/TagsController.h"
#include "jucebrenviklib/src/core/PresetBrowser/fixtures/ControllerEditRig.h"
#include "jucebrenviklib/src/model/Preset/BankArchiveTasks.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;
using Brenvik::testing::ControllerEditRig;

// The base rig is built first, so its folder can already be used to initialise the images path
// here.
struct BankRig : ControllerEditRig
{
    std::string images = folder / "images";
    BankRig() { fs::create_directories(images); }
    // The images folder is set on the controller that Start returned, so each restart in a test
    // has to come through here again for pack images to be found in the rig's folder.
    PresetBrowserController& StartWithImages(bool rebuild = false)
    {
        PresetBrowserController& started = Start(rebuild);
        started.Folders().SetPackImagesFolder(images);
        return started;
    }
    // Creates missing parent folders first, because opening an output stream does not create them.
    void Touch(const std::string& path) const
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "x";
    }
    std::string Banks() const { return Query("SELECT name FROM Packs ORDER BY name"); }
    // Deletes the bank and follows its task to the end, as the timer does.
    bool Delete(const std::string& bank) const
    {
        if (!controller->DeleteBank(bank))
            return false;
        // FollowBankDeletion hands out the running task and gives null once it has ended, which
        // ends the loop.
        while (const auto task = controller->FollowBankDeletion())
        {
            if (!task->WaitFor(std::chrono::minutes(1)))
            {
                ADD_FAILURE() << "the deletion of " << bank << " did not end";
                break;
            }
        }
        return true;
    }
    // Counts the entries directly inside the bank's folder, whatever they are. A folder that does
    // not exist counts as 0, so a deleted bank and an empty one give the same number.
    size_t FilesIn(const std::string& bank) const
    {
        const fs::path bankFolder = root + "/Morv V/User/" + bank;
        std::error_code error;
        return fs::exists(bankFolder, error)
                   ? static_cast<size_t>(std::distance(fs::directory_iterator(bankFolder), {}))
                   : 0;
    }
    // Gives the controller's rows as "bank/preset" in their listed order. This is what the browser
    // would show, while Banks and Query read the database.
    std::vector<std::string> Listed() const
    {
        std::vector<std::string> names;
        for (const auto& row : controller->GetRows())
            names.push_back(row.id.pack + "/" + row.id.name);
        return names;
    }
};

// The apostrophe in the bank's name would end an SQL string literal early if it were not escaped,
// so the whole deletion also runs as a test of quoting.
TEST(PresetBrowserControllerBanksTest, DeletingABankKeepsWhatItDidNotCreate)
{
    BankRig rig;
    rig.Write("O'Brien", "One");
    rig.Write("O'Brien", "Two");
    rig.Write("Other", "Three");
    const std::string bankFolder = rig.root + "/Morv V/User/O'Brien";
    const std::string userNotes = bankFolder + "/notes.txt";
    const std::string shared = rig.folder / "Shared/O'Brien";
    rig.Touch(userNotes);
    rig.Touch(shared + "/sample.wav");
    rig.Touch(rig.root + "/O'Brien.json");
    rig.Touch(rig.images + "/O'Brien.png");
    // Started after the files are written, so the controller meets the presets, the user's notes
    // and the image together.
    PresetBrowserController& controller = rig.StartWithImages();
    // A sound designer only a preset of the bank names.
    rig.Query("INSERT INTO Sound_Designers (name) VALUES ('Bea'); UPDATE Preset_Id SET sound_designer = "
              "(SELECT key_id FROM Sound_Designers WHERE name = 'Bea') WHERE name = 'One';");

    // Refused deletions come first: the factory bank, and a name no bank has. The checks below
    // would show it if either had removed something.
    EXPECT_FALSE(controller.DeleteBank("Factory"));
    EXPECT_FALSE(controller.DeleteBank("Nowhere"));
    EXPECT_TRUE(rig.Delete("O'Brien"));
    EXPECT_FALSE(fs::exists(bankFolder + "/One"));
    EXPECT_FALSE(fs::exists(bankFolder + "/Two"));
    EXPECT_FALSE(fs::exists(rig.root + "/O'Brien.json"));
    EXPECT_FALSE(fs::exists(rig.images + "/O'Brien.png"));
    // What the user put into the folders stays, and so do the folders.
    EXPECT_TRUE(fs::exists(userNotes));
    EXPECT_TRUE(fs::exists(shared + "/sample.wav"));
    // The bank "Other" shares nothing with the deleted one, so its pack row and its preset "Three"
    // have to remain.
    EXPECT_EQ(rig.Banks(), "Other\n");
    EXPECT_EQ(rig.Query("SELECT name FROM Preset_Id"), "Three\n");
    // What only the deleted presets used goes with them.
    EXPECT_EQ(rig.Query("SELECT name FROM Sound_Designers ORDER BY name"), "Ann\n");

    // An emptied bank leaves no folder behind.
    rig.Write("Empty", "Only");
    // "Empty" was written after the first start, so the controller is started again before the
    // bank is deleted.
    rig.StartWithImages();
    EXPECT_TRUE(rig.Delete("Empty"));
    EXPECT_FALSE(fs::exists(rig.root + "/Morv V/User/Empty"));
}

// Two instruments can have presets in one pack row. Deleting the bank here removes this
// instrument's preset, but the pack row has to stay while the other instrument's preset still
// refers to it.
TEST(PresetBrowserControllerBanksTest, ABankOfAnotherInstrumentKeepsItsRow)
{
    BankRig rig;
    rig.Write("Shared bank", "Ours");
    rig.StartWithImages();
    // Preset_Id holds a single row at this point, so the SELECT copies exactly one: "Theirs" gets
    // instrument 7 and the same pack key as "Ours". An empty result is what statements that select
    // nothing give.
    ASSERT_EQ(
        rig.Query("INSERT OR IGNORE INTO Instruments (key_id, name, version) VALUES (7, 'Other', '1');"
                  "INSERT INTO Preset_Id (name, instrument_key, pack, file_path, sound_designer, type_v2, "
                  "subtype_v2, time_last_save) SELECT 'Theirs', 7, pack, 'elsewhere', sound_designer, "
                  "type_v2, subtype_v2, 0 FROM Preset_Id;"),
        "");
    EXPECT_TRUE(rig.Delete("Shared bank"));
    EXPECT_EQ(rig.Query("SELECT name FROM Preset_Id"), "Theirs\n");
    EXPECT_EQ(rig.Banks(), "Shared bank\n");
}

// The host's call only starts the deletion: with the database held by
// another program it returns at once, while every file is still there, and once the
// file is free the bank goes whole and nothing else does. Closed before
// that, the plug-in leaves the bank as it was.
TEST(PresetBrowserControllerBanksTest, ADeletionRunsOffTheCallersThreadAndEndsWithTheRightListing)
{
    BankRig rig;
    constexpr size_t kPresets = 40;
    for (size_t k = 0; k < kPresets; ++k)
        rig.Write("Big", "Preset " + std::to_string(k));
    rig.Write("Other", "Kept");
    rig.StartWithImages();
    // The closing pass runs first because it must leave the bank whole, and the second pass then
    // needs all 40 presets for the real deletion.
    for (const bool closeFirst : {true, false})
    {
        // A second connection holds an exclusive lock, so the deletion cannot get at the database
        // until ROLLBACK. That makes the checks in between independent of how fast the task runs.
        testing::SqliteShellSession other(rig.database);
        other.Run("BEGIN EXCLUSIVE;");
        const auto called = std::chrono::steady_clock::now();
        ASSERT_TRUE(rig.controller->DeleteBank("Big")) << closeFirst;
        // Far above what starting a task takes: a call that waits for the
        // database, or for anything else, does not return within it.
        EXPECT_LT(std::chrono::steady_clock::now() - called, testing::kEventWait)
            << "the call waited instead of starting the deletion";
        EXPECT_EQ(rig.FilesIn("Big"), kPresets) << closeFirst;
        const std::shared_ptr<BankArchiveTask> task = rig.controller->FollowBankDeletion();
        ASSERT_NE(task, nullptr);
        EXPECT_FALSE(rig.controller->DeleteBank("Other")) << "one deletion at a time";
        EXPECT_EQ(rig.controller->FollowBankDeletion(), task) << "it has not ended";
        if (closeFirst)
        {
            // The controller is destroyed while the lock is still held. Releasing the lock first
            // would let the deletion go ahead and make the result a matter of timing.
            rig.controller.reset();
            other.Run("ROLLBACK;");
            rig.StartWithImages();
            EXPECT_EQ(rig.FilesIn("Big"), kPresets);
            // 40 presets of "Big" and the one of "Other" make 41 rows.
            EXPECT_EQ(rig.Listed().size(), kPresets + 1);
            continue;
        }
        other.Run("ROLLBACK;");
        ASSERT_TRUE(task->WaitFor(std::chrono::minutes(1)));
        EXPECT_EQ(task->GetError(), "");
        // Following an ended task gives null, and asking again still gives null, so a caller that
        // polls sees the end of a deletion without seeing the task again.
        EXPECT_EQ(rig.controller->FollowBankDeletion(), nullptr);
        EXPECT_EQ(rig.controller->FollowBankDeletion(), nullptr) << "once";
    }
    EXPECT_FALSE(fs::exists(rig.root + "/Morv V/User/Big"));
    // Checked before any restart, so the listing of the running controller itself has to be right.
    // The same check follows after a new start, which reads the stored state.
    EXPECT_EQ(rig.Listed(), std::vector<std::string>{"Other/Kept"});
    EXPECT_EQ(rig.Query("SELECT name FROM Preset_Id"), "Kept\n");
    EXPECT_EQ(rig.Banks(), "Other\n");
    rig.StartWithImages();
    EXPECT_EQ(rig.Listed(), std::vector<std::string>{"Other/Kept"}) << "after a start";
}

// Each refused rename must leave both disk and database as they were, so the folder and the pack
// rows are compared after all the attempts.
TEST(PresetBrowserControllerBanksTest, RenamingIsRefusedWhereItWouldHarm)
{
    BankRig rig;
    rig.Write("Mine", "Lead");
    rig.Write("Taken", "Pad");
    // The third argument makes this a factory preset, which gives the cases a factory bank to be
    // refused.
    rig.Write("Factory", "Bass", true);
    PresetBrowserController& controller = rig.StartWithImages();
    // A folder of that name exists although no preset uses it.
    fs::create_directories(rig.root + "/Morv V/User/Folder only");
    struct Case
    {
        const char* from;
        const char* to;
    };
    // The first three rows have a source that may not be renamed or does not exist, the others a
    // target that is not acceptable. As a path, "a/../../b" under "Morv V/User" would lead to
    // "Morv V/b", outside the user banks, and ".." would be "Morv V" itself.
    const Case cases[] = {
        {"Factory", "Mine 2"},   {"Halvec Factory", "Mine 2"},
        {"Unknown", "Mine 2"},   {"Mine", "Taken"},
        {"Mine", "a/../../b"},   {"Mine", ".."},
        {"Mine", "Folder only"}, {"Mine", ""},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(controller.RenameBank(c.from, c.to)) << c.from << " -> " << c.to;
    EXPECT_TRUE(fs::exists(rig.root + "/Morv V/User/Mine/Lead"));
    EXPECT_EQ(rig.Banks(), "Factory\nMine\nTaken\n");
}

// A rename has to reach the folder, the image and the stored file paths together. If one kept the
// old name, a later start could bring the old bank back or lose the presets.
TEST(PresetBrowserControllerBanksTest, ARenamedBankSurvivesARestartAndARebuild)
{
    BankRig rig;
    rig.Write("Old's", "Lead");
    rig.Write("Old's", "Pad");
    rig.Touch(rig.images + "/Old's.png");
    PresetBrowserController& controller = rig.StartWithImages();
    ASSERT_TRUE(controller.RenameBank("Old's", "New's"));
    const std::string folder = rig.root + "/Morv V/User/New's";
    EXPECT_TRUE(fs::exists(folder + "/Lead"));
    EXPECT_FALSE(fs::exists(rig.root + "/Morv V/User/Old's"));
    EXPECT_TRUE(fs::exists(rig.images + "/New's.png"));
    EXPECT_EQ(rig.Query("SELECT file_path FROM Preset_Id ORDER BY name"),
              folder + "/Lead\n" + folder + "/Pad\n");
    // The first pass is a plain restart, the second one a start with the rebuild flag. Both must
    // find the bank under its new name only.
    for (const bool rebuild : {false, true})
    {
        rig.StartWithImages(rebuild);
        EXPECT_EQ(rig.Banks(), "New's\n") << rebuild;
        // The apostrophe is doubled because the name stands inside an SQL literal here, while the
        // folder on disk has a single one. A count of 2 means that neither preset was dropped or
        // entered twice.
        EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Preset_Id WHERE file_path LIKE '" + rig.root +
                            "/Morv V/User/New''s/%'"),
                  "2\n")
            << rebuild;
    }
}

// The presets of a bank renamed again and again keep their tags, in the
// tag files and the rows, their like and their rating: also once the tag is
// given to another preset, and after a restart.
TEST(PresetBrowserControllerBanksTest, ARenamedBanksPresetsKeepTheirTagsLikesAndRatings)
{
    BankRig rig;
    const std::string keep = rig.Write("AKeep", "Ctl One");
    const std::string one = rig.Write("BRen", "Ren One", /*factory=*/false, /*favourite=*/true);
    const std::string two = rig.Write("BRen", "Ren Two");
    PresetBrowserController& controller = rig.StartWithImages();
    // The rating is written straight into the database, so it is the stored value that the renames
    // must carry along.
    ASSERT_EQ(rig.Query("UPDATE Preset_Id SET rating = 4 WHERE name = 'Ren One';"), "");
    TagsController& tags = controller.GetTagsController();
    tags.AddPresetsToTag({one, two}, "Red");
    tags.AddPresetsToTag({two}, "Green");
    const std::string redFile = rig.root + "/Shared/Tags/Red.json";
    std::string bank = "BRen";
    for (const std::string renamed : {"BRen2", "BRen3", "BRen4"})
    {
        ASSERT_TRUE(controller.RenameBank(bank, renamed));
        bank = renamed;
        // The tag file names presets by their path below the root. With the quotes included, the
        // search matches the whole entry and not a longer path that contains it.
        EXPECT_NE(rig.Bytes(redFile).find("\"/Morv V/User/" + bank + "/Ren One\""), std::string::npos)
            << rig.Bytes(redFile);
    }
    // Tagging another preset after the renames changes the same tag, so stale paths held anywhere
    // would show up in the file or the rows.
    tags.AddPresetsToTag({keep}, "Red");
    const std::string tagged =
        "SELECT t.name || ' ' || pi.name FROM Preset_Tags_V2 pt JOIN Preset_Id pi ON pi.key_id = "
        "pt.preset_key JOIN Tags_V2 t ON t.key_id = pt.tag_key ORDER BY t.name, pi.name";
    // Sorted by tag and then by preset. "Ren Two" appears twice because it has both tags.
    const std::string expected = "Green Ren Two\nRed Ctl One\nRed Ren One\nRed Ren Two\n";
    EXPECT_EQ(rig.Query(tagged), expected);
    rig.StartWithImages();
    EXPECT_EQ(rig.Query(tagged), expected) << "after a restart";
    const std::string red = rig.Bytes(redFile);
    for (const char* path :
         {"/Morv V/User/AKeep/Ctl One", "/Morv V/User/BRen4/Ren One", "/Morv V/User/BRen4/Ren Two"})
        EXPECT_NE(red.find(std::string("\"") + path + "\""), std::string::npos) << red;
    // The closing slash matters: "/BRen/" finds the first name alone, whereas "/BRen" would also
    // match "/BRen4/".
    EXPECT_EQ(red.find("/BRen/"), std::string::npos) << red;
    EXPECT_EQ(
        rig.Query("SELECT name, favorite, CAST(rating AS INTEGER) FROM Preset_Id WHERE name = 'Ren One'"),
        "Ren One|1|4\n");
}

// CreateUserBank and CopyPresetsToNewBank return an error text, and an empty one means success.
TEST(PresetBrowserControllerBanksTest, ANewBankIsCheckedAndCreated)
{
    BankRig rig;
    const std::string source = rig.Write("Mine", "Lead");
    PresetBrowserController& controller = rig.StartWithImages();
    EXPECT_NE(CreateUserBank(controller, ""), "");
    EXPECT_NE(CreateUserBank(controller, "a/b"), "");
    // A plain file occupies the path the bank's folder would need, so the name is valid but the
    // folder cannot be made.
    rig.Touch(rig.root + "/Morv V/User/Plain file");
    EXPECT_EQ(CreateUserBank(controller, "Plain file"),
              "Cannot create pack: Path already exists and is not a directory");

    EXPECT_EQ(CreateUserBank(controller, "Fresh"), "");
    EXPECT_TRUE(fs::is_directory(rig.root + "/Morv V/User/Fresh"));
    // The new bank has its pack row before any preset is in it.
    EXPECT_EQ(rig.Banks(), "Fresh\nMine\n");
    controller.CopyPresetsToBank("Fresh", {source});
    EXPECT_TRUE(fs::exists(rig.root + "/Morv V/User/Fresh/Lead"));
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Preset_Id"), "2\n");

    // An existing folder is taken as it is.
    EXPECT_EQ(controller.CopyPresetsToNewBank("Fresh", {source}), "");
    // "Lead" is already in "Fresh" from the copy before, so copying it again adds no row and the
    // count stays at the source and its one copy.
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Preset_Id"), "2\n");
    // A name ending in a dot is refused, and the refusal must not leave a folder behind.
    EXPECT_NE(controller.CopyPresetsToNewBank("Bad.", {source}), "");
    EXPECT_FALSE(fs::exists(rig.root + "/Morv V/User/Bad."));
}

// "Mine" is offered although the source preset already lies in it, and the factory bank is left
// out.
TEST(PresetBrowserControllerBanksTest, TheCopyMenuListsTheUserBanksThenANewOne)
{
    BankRig rig;
    const std::string source = rig.Write("Mine", "Lead");
    rig.Write("Zeta", "Pad");
    rig.Write("Factory", "Bass", true);
    PresetBrowserController& controller = rig.StartWithImages();
    std::vector<std::string> asked;
    // The callback stands for asking the user for a name. It only stores the paths it is given, by
    // reference, so the vector is declared before the menu that holds the callback.
    SubMenuSet set = controller.GetBanksSubMenu({source}, [&asked](const std::vector<std::string>& paths)
                                                { asked = paths; });
    ASSERT_EQ(set.subMenus.size(), 1u);
    ASSERT_EQ(set.subMenus.count("Copy To Bank"), 1u);
    std::vector<juce::String> texts;
    // The actions are kept by their text so that they can be run after the iteration, as a click
    // on the item would.
    std::map<juce::String, std::function<void()>> actions;
    for (juce::PopupMenu::MenuItemIterator item(set.subMenus.at("Copy To Bank")); item.next();)
    {
        texts.push_back(item.getItem().text);
        actions[item.getItem().text] = item.getItem().action;
    }
    const std::vector<juce::String> banks = {juce::String("Mine"), juce::String("Zeta"),
                                             juce::String("+ New Bank")};
    EXPECT_EQ(texts, banks);
    EXPECT_TRUE(controller.GetContextSubMenus().subMenus.empty());

    actions.at("Zeta")();
    EXPECT_TRUE(fs::exists(rig.root + "/Morv V/User/Zeta/Lead"));
    // Choosing the last item copies nothing by itself here: it passes the source paths to the
    // callback.
    actions.at("+ New Bank")();
    EXPECT_EQ(asked, (std::vector<std::string>{source}));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
