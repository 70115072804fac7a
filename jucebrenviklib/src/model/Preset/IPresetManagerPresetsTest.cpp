/*
 * Checks the preset manager's saving, importing, exporting, loading and path rules with fakes
 * standing in for the plugin. SavingWrapper keeps live parameters in a map, SavingManager records
 * what it tells the browser and the undo history, and ImportingManager adds an import hook. The
 * usual path sets live values through manager.live, calls the manager, then reads the written file
 * back and compares. Files go below a temporary folder that a test creates before its manager.
 * Recorded counts and lists add up over a test, so later checks build on earlier calls unless the
 * test clears them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "basictools/CException.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Preset/PresetFile.h"
#include "jucebrenviklib/src/model/Preset/fixtures/UserPresetFixture.h"
#include "ziptool/src/ZipFile.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Live parameters by id: name, value and the part they belong to. Slot n's
// parameters have ids n * 1000000 + k, named with the slot's key prefix.
class SavingWrapper : public IPresetParamWrapper
{
public:
    struct Parameter
    {
        std::string name;
        float value = 0.0f;
        int32_t part = 0;
    };
    std::map<uint32_t, Parameter> parameters;
    // Ids in call order. Those whose name the preset lacks are recorded too, because
    // ApplyParameter pushes the id before it looks for a value.
    std::vector<uint32_t> applied;
    std::vector<uint32_t> finished;
    int captures = 0;

    void PrepareForPresetCapture() override { ++captures; }
    void ApplyParameter(const PresetData& preset, uint32_t id, int32_t) override
    {
        applied.push_back(id);
        // The at() call throws std::out_of_range for an id not in the map, so an unexpected id
        // fails the test and does not create a parameter.
        Parameter& parameter = parameters.at(id);
        // A name the preset does not hold leaves the live value as it was.
        if (const auto found = preset.paramValues.find(parameter.name); found != preset.paramValues.end())
            parameter.value = found->second;
    }
    void ApplyParameterExtras(const PresetData&, uint32_t id, int32_t) override { finished.push_back(id); }
    void CaptureParameter(PresetData& preset, uint32_t id, int32_t) override
    {
        const Parameter& parameter = parameters.at(id);
        // Replaces any value the preset already held under this name, so a captured preset carries
        // the live value.
        preset.paramValues[parameter.name] = parameter.value;
    }
    int32_t GetParameterPart(uint32_t id) const override { return parameters.at(id).part; }
    std::vector<uint32_t> GetParameterIds(uint32_t slot, int32_t) const override
    {
        std::vector<uint32_t> ids;
        // The map runs in ascending id order, so the result is sorted. Integer division gives the
        // slot: ids 1 and 2 give 0, 2000001 gives 2.
        for (const auto& [id, parameter] : parameters)
            if (id / 1000000 == slot)
                ids.push_back(id);
        return ids;
    }
    std::string GetInstrumentVersion(int32_t instrumentId) const override
    {
        // Only instrument 51 has a version here. Another one, such as the player's 60, gets an
        // empty string.
        return instrumentId == 51 ? "1.7.4.6366" : std::string();
    }
};

// Manager and browser hooks in one object, so a test can read from it both the manager's state and
// the calls the manager made to the browser.
class SavingManager : public IPresetManager, public IPresetBrowserHooks
{
public:
    explicit SavingManager(std::string folder) : mFolder(std::move(folder))
    {
        SetBrowserHooks(*this);
        auto wrapper = std::make_unique<SavingWrapper>();
        // Both parameters sit in slot 0 and part 0. Tests that change nothing expect these
        // starting values, 0.25 and 0.75, in the saved files.
        wrapper->parameters = {{1, {"Filter_Freq", 0.25f, 0}}, {2, {"Osc_Level1", 0.75f, 0}}};
        // Take the raw pointer before the move below empties the unique_ptr. The manager owns the
        // wrapper from then on, and live only looks at it.
        live = wrapper.get();
        SetPresetParamWrapper(std::move(wrapper));
    }
    std::string GetUserPresetsFolder() const override { return mFolder; }
    bool IsSoundDesignMode() override { return soundDesign; }
    bool AddOrUpdatePresetInBrowser(const PresetDataId&, const std::string& path) override
    {
        // A refusal records no row, so browserRows lists just the paths that were accepted.
        if (!rowsWritable)
            return false;
        browserRows.push_back(path);
        return true;
    }
    void RefreshPresetBrowser(bool) override { ++refreshes; }
    // Text is appended so that the order of the undo calls shows, not only their number.
    void StorePresetStateForUndo(bool) override { undoSteps += "store;"; }
    void PushPresetUndoableChange() override { undoSteps += "push;"; }

    SavingWrapper* live = nullptr;
    bool soundDesign = false;
    std::vector<std::string> browserRows;
    // Set to false to play a database that can not take a row.
    bool rowsWritable = true;
    // Opens the inherited failure text to the tests.
    const std::string& LastSaveFailure() const { return mLastSaveFailure; }
    int refreshes = 0;
    std::string undoSteps;

private:
    std::string mFolder;
};

class CountingListener : public IPresetManager::IListener
{
public:
    void OnPresetListChanged() override { ++listChanges; }
    void OnPresetLoaded() override { ++loads; }
    int listChanges = 0;
    int loads = 0;
};

using fixtures::UserPreset;

TEST(IPresetManagerPresetsTest, PresetPathsJoinWithoutDoubledSeparators)
{
    PresetDataId id;
    id.name = "Lead";
    id.pack = "Bank";
    // The last argument picks the User or the Factory folder, and id.isFactory is not set here. An
    // empty root adds no leading separator.
    EXPECT_EQ(GetPresetFilePath(id, "", false), "User/Bank/Lead");
    EXPECT_EQ(GetPresetFilePath(id, "/p/Morv V/", true), "/p/Morv V/Factory/Bank/Lead");
    // An empty side adds no separator, and one that is already there is not doubled: "a" and "/b"
    // give "a/b".
    EXPECT_EQ(JoinPresetPath("a", ""), "a");
    EXPECT_EQ(JoinPresetPath("a", "/b"), "a/b");
    EXPECT_EQ(JoinPresetPath("", "b"), "b");
}

// A sound is saved under User with its artist, becomes the current preset,
// and the browser and the listeners learn of the new list.
TEST(IPresetManagerPresetsTest, SaveWritesTheLiveSoundIntoTheUserBankAndMakesItCurrent)
{
    Brenvik::testing::TempFolder folder;
    SavingManager manager(folder.Path());
    CountingListener listener;
    manager.AddListener(&listener);
    // Differs from the starting 0.25, so finding 0.5 in the file proves that the save captured the
    // live value.
    manager.live->parameters.at(1).value = 0.5f;

    ASSERT_TRUE(manager.SavePreset(UserPreset("Mine", "Lead"), 0, true));
    const std::string path = folder / "Morv V/User/Mine/Lead";
    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(path, read, 0));
    EXPECT_EQ(read.paramValues.at("Filter_Freq"), 0.5f);
    EXPECT_EQ(read.paramValues.at("Osc_Level1"), 0.75f);
    EXPECT_FALSE(read.id.isFactory);
    EXPECT_EQ(read.id.artist, "Someone");
    // The version comes from the wrapper's answer for instrument 51.
    EXPECT_EQ(read.id.instrumentVersion, "1.7.4.6366");

    EXPECT_EQ(manager.GetCurrentPreset().id.name, "Lead");
    EXPECT_EQ(manager.GetCurrentPresetPath(), path);
    EXPECT_FALSE(manager.IsCurrentPresetModified());
    EXPECT_EQ(manager.browserRows, std::vector<std::string>{path});
    EXPECT_EQ(manager.refreshes, 1);
    EXPECT_EQ(listener.listChanges, 1);
    EXPECT_EQ(listener.loads, 1);
    // Another preset than the one edited: one undo step around the change.
    EXPECT_EQ(manager.undoSteps, "store;push;");
    // The listener is declared after the manager and so destroyed before it. Removing it here
    // keeps the manager from holding a pointer to a dead object.
    manager.RemoveListener(&listener);
}

// A preset read from an older version's file holds its values brought up to
// date; saved, it says so, and reads back with the same values.
TEST(IPresetManagerPresetsTest, ASavedOlderPresetReadsBackAsItWasRead)
{
    Brenvik::testing::TempFolder folder;
    SavingManager manager(folder.Path());
    // Two older versions, and the one the wrapper reports as its own.
    for (const char* version : {"0.90.1.B", "0.90.5.B", "1.7.4.6366"})
    {
        PresetData older = UserPreset("Old", "Own");
        older.id.instrumentId = 51;
        older.id.instrumentVersion = version;
        older.paramValues = {{"Vibrato_Depth", 0.2f}, {"FX1_Compressor_InputGain", 0.6f}};
        const std::string path = folder / "older";
        ASSERT_TRUE(PresetData::WritePresetFile(path, older));
        PresetData read;
        // From here on read holds converted values, and these are what the save has to preserve,
        // not the 0.2 and 0.6 written above.
        ASSERT_TRUE(PresetData::ReadPresetFile(path, read, PresetData::kReadApplyCompatibility));

        // The old version must not be kept: the second read applies compatibility again, and an
        // old version in the file would have it convert values that are already converted.
        const std::optional<std::string> saved = manager.SavePresetFileAndUpdatePresetList(
            read, 0, /*keepInstrumentVersion=*/false, /*viewFlag=*/false);
        ASSERT_TRUE(saved.has_value()) << version;
        PresetData again;
        ASSERT_TRUE(PresetData::ReadPresetFile(*saved, again, PresetData::kReadApplyCompatibility));
        // Compares the whole maps, so a lost or an added name fails as well as a changed value.
        EXPECT_EQ(again.paramValues, read.paramValues) << version;
    }
}

class ImportingManager : public SavingManager
{
public:
    using SavingManager::SavingManager;
    void PrepareImportFiles(PresetData&, std::vector<FileToImport>& files, bool flag) override
    {
        hookFlags.push_back(flag);
        // Keeps the file name and replaces its folder: "Samples/a.wav" becomes "Moved/a.wav". Two
        // files of one name from different folders would get the same path.
        for (FileToImport& file : files)
            file.relativePath = "Moved" / file.relativePath.filename();
    }
    std::vector<bool> hookFlags;
};

// The manager's hook places the extra files, below the user presets folder.
TEST(IPresetManagerPresetsTest, ImportPlacesExtraFilesThroughTheHook)
{
    Brenvik::testing::TempFolder folder;
    // The user folder is a subfolder, so bank.zip lies beside it and not among the imported files.
    ImportingManager manager(folder / "user");
    PresetData preset = UserPreset("Bank", "Pad");
    std::ostringstream entry;
    // The preset data comes first in the entry and the archive of extra files is appended to the
    // same stream. Keep this order, as the import reads both from one entry.
    WritePresetDataToStream(entry, preset);
    std::vector<FileToImport> files{{"Samples/a.wav", {'R', 'I'}}};
    WriteArchiveToStream(entry, files);
    ZipFile zip;
    std::istringstream content(entry.str());
    zip.AddFile("Morv V/User/Bank/Pad", content);
    {
        // The inner scope closes the stream, which flushes the zip to disk before Import opens it.
        std::ofstream out(folder / "bank.zip", std::ios::binary);
        ZipFile::Write(out, zip);
    }

    std::vector<PresetData> presets;
    std::vector<PresetDataId> failed;
    ASSERT_TRUE(manager.Import(folder / "bank.zip", presets, failed));
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].id.name, "Pad");
    // One element means that the hook ran once, for the one preset in the zip.
    EXPECT_EQ(manager.hookFlags, std::vector<bool>{false});
    EXPECT_EQ(Brenvik::testing::ReadWhole(folder / "user/Moved/a.wav"), "RI");
    // The path from the hook replaces the stored one; the file is not written to both places.
    EXPECT_FALSE(std::filesystem::exists(folder / "user/Samples"));
}

// The open preset goes out with its live values, unsaved edits included.
TEST(IPresetManagerPresetsTest, ExportTakesTheOpenPresetsLiveValues)
{
    Brenvik::testing::TempFolder folder;
    ImportingManager manager(folder / "user");
    // Only the id is made current, no values are loaded, so what the export writes for Pad has to
    // come from the wrapper.
    manager.SetCurrentPresetId(UserPreset("Bank", "Pad").id, 0);
    manager.live->parameters.at(1).value = 0.5f;
    // Pad has the id of the open preset and takes the live values. Other does not, and goes out as
    // it is passed.
    const ExportResult result =
        manager.Export(folder / "out.zip", {UserPreset("Bank", "Pad"), UserPreset("Bank", "Other")});
    ASSERT_TRUE(result.success) << result.message;

    std::vector<PresetData> presets;
    std::vector<PresetDataId> failed;
    ASSERT_TRUE(manager.Import(folder / "out.zip", presets, failed));
    ASSERT_EQ(presets.size(), 2u);
    // Import returns Other before Pad although Pad was exported first, so the indexes below do not
    // follow the export order.
    EXPECT_EQ(presets[0].id.name, "Other");
    // The live values must not leak into a preset that is not open.
    EXPECT_EQ(presets[0].paramValues.count("Filter_Freq"), 0u);
    EXPECT_EQ(presets[1].paramValues.at("Filter_Freq"), 0.5f);
}

TEST(IPresetManagerPresetsTest, SoundDesignSavesAreFactoryPresetsAndKeepTheArtist)
{
    Brenvik::testing::TempFolder folder;
    SavingManager manager(folder.Path());
    manager.soundDesign = true;
    ASSERT_TRUE(manager.SavePreset(UserPreset("Factory", "Pad"), 0, false));
    PresetData read;
    // The first Factory is the folder that sound design mode selects, the second is the bank's own
    // name.
    ASSERT_TRUE(PresetData::ReadPresetFile(folder / "Morv V/Factory/Factory/Pad", read, 0));
    EXPECT_TRUE(read.id.isFactory);
    EXPECT_EQ(read.id.artist, "Someone");
    // Without the view flag the edited preset stays what it was.
    EXPECT_EQ(manager.GetCurrentPreset().id.name, "");
}

TEST(IPresetManagerPresetsTest, SkippedRefreshIsSkippedOnceAndRefusedSavesTellNobody)
{
    Brenvik::testing::TempFolder folder;
    SavingManager manager(folder.Path());
    // A hold for one save: the save that honours it also clears it, as the two checks after it
    // show.
    manager.GetHolds().skipListRefreshOnSave = true;
    ASSERT_TRUE(manager.SavePresetFileAndUpdatePresetList(UserPreset("Mine", "A"), 0, false, true));
    EXPECT_EQ(manager.refreshes, 0);
    EXPECT_FALSE(manager.GetHolds().skipListRefreshOnSave);

    Brenvik::testing::LogCapture capture({"preset"});
    // The empty bank gives the first message below. The other three have names that are no plain
    // file names and give the second, hence the counts 1 and 3.
    for (const PresetData& bad : {UserPreset("", "A"), UserPreset("Mine", "../../escape"),
                                  UserPreset("..", "A"), UserPreset("Mine", "a/b")})
    {
        SCOPED_TRACE(bad.id.pack + "/" + bad.id.name);
        EXPECT_FALSE(manager.SavePresetFileAndUpdatePresetList(bad, 0, false, true));
    }
    EXPECT_EQ(capture.Matching("can not save a preset that has no pack nor preset name : ").size(), 1u);
    EXPECT_EQ(capture.Matching("can not save a preset whose name or bank is not a file name : ").size(), 3u);
    // The hold is already cleared, so a refresh by one of the refused saves would be counted here.
    EXPECT_EQ(manager.refreshes, 0);
    // The one row belongs to the accepted preset A.
    EXPECT_EQ(manager.browserRows.size(), 1u);
    size_t files = 0;
    // Walks the whole temporary folder, not just the bank: "../../escape" from Morv V/User/Mine
    // would end as Morv V/escape, which this count would find.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
}

// A save whose row the database cannot take (its disk full) is no silent
// success: it fails with the reason, and the file stays for the next start.
TEST(IPresetManagerPresetsTest, ASaveThatCannotBeListedFailsWithItsReason)
{
    Brenvik::testing::TempFolder folder;
    SavingManager manager(folder.Path());
    manager.rowsWritable = false;
    EXPECT_FALSE(manager.SavePreset(UserPreset("Mine", "Lead"), 0, true));
    const std::string path = folder / "Morv V/User/Mine/Lead";
    // The text names the full path, so the user can find the file that was written but not listed.
    EXPECT_EQ(manager.LastSaveFailure(),
              "the file " + path +
                  " is written, but the preset database cannot take its row (see the log), so it is "
                  "listed only from the next start");
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_EQ(manager.refreshes, 0);
    // A save that fails at the listing step does not make its preset current, even with the view
    // flag set.
    EXPECT_NE(manager.GetCurrentPreset().id.name, "Lead");
}

// A save that fails its read-back check (a characteristic whose text the
// file's list separators would split) leaves the file saved before whole.
TEST(IPresetManagerPresetsTest, AFailedSaveLeavesTheOldFileIntact)
{
    Brenvik::testing::TempFolder folder;
    SavingManager manager(folder.Path());
    ASSERT_TRUE(manager.SavePreset(UserPreset("Mine", "Lead"), 0, true));
    // A value other than the 0.25 saved before, so a file overwritten by the failing save would
    // show it.
    manager.live->parameters.at(1).value = 0.9f;
    PresetData unsaveable = UserPreset("Mine", "Lead");
    unsaveable.id.characteristics = {{"Styles", {"Dark;Warm|Soft"}}};
    Brenvik::testing::LogCapture capture({"preset"});
    EXPECT_FALSE(manager.SavePreset(unsaveable, 0, true));
    EXPECT_EQ(capture.Matching("error while writing preset ").size(), 1u);
    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(folder / "Morv V/User/Mine/Lead", read, 0));
    EXPECT_EQ(read.paramValues.at("Filter_Freq"), 0.25f);
    // Counts the entries of the bank folder: the old file alone, with no partly written file left
    // beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "Morv V/User/Mine"), {}), 1);
}

TEST(IPresetManagerPresetsTest, TheSavePopupRefusesMissingReservedAndInvalidEntries)
{
    Brenvik::testing::TempFolder folder;
    SavingManager manager(folder.Path());
    struct Case
    {
        // Selects which part of the id gets the value; an empty title marks a case that must be
        // accepted.
        std::string field;
        std::string value;
        std::string title;
        std::string message;
    };
    const Case cases[] = {
        {"name", "", "Missing information", "Preset's name is mandatory"},
        {"author", "", "Missing information", "Author's name is mandatory"},
        {"bank", "", "Missing information", "Bank's name is mandatory"},
        {"type", "", "Missing information", "Type's name is mandatory"},
        {"bank", "FACTORY", "Reserved bank name", "FACTORY is a reserved bank name"},
        {"bank", ".hidden", "Action canceled", "This bank name cannot start or end with a dot."},
        {"name", "LPT1", "Action canceled",
         "This preset name cannot be used because it's reserved by the system."},
        {"name", "a/../b", "Action canceled", "This preset name is not allowed."},
        {"name", "Fine", "", ""},
    };
    for (const Case& c : cases)
    {
        // Starts from a valid id and changes one field, so a refusal can have just one cause. The
        // conditional below yields the field itself, not a copy, and a name other than the first
        // three falls to type.
        PresetDataId id = UserPreset("Mine", "Lead").id;
        (c.field == "name"     ? id.name
         : c.field == "author" ? id.soundDesigner
         : c.field == "bank"   ? id.pack
                               : id.type) = c.value;
        const ReservedNameCheck check = CheckReservedBankName(manager, id);
        EXPECT_EQ(check.accepted, c.title.empty()) << c.field << "=" << c.value;
        EXPECT_EQ(check.title, c.title) << c.field << "=" << c.value;
        EXPECT_EQ(check.message, c.message) << c.field << "=" << c.value;
    }
    // In sound design mode the reserved bank name is allowed, since such saves are factory
    // presets.
    manager.soundDesign = true;
    PresetDataId factory = UserPreset("factory", "Lead").id;
    EXPECT_TRUE(CheckReservedBankName(manager, factory).accepted);
}

TEST(IPresetManagerPresetsTest, CurrentPresetTakesAComputedPathAndMergesPlayerChildren)
{
    Brenvik::testing::TempFolder folder;
    SavingManager manager(folder.Path());
    Brenvik::testing::LogCapture capture({"preset"});
    // Set beforehand, so the false expected below shows that loading a single preset clears the
    // flag.
    manager.SetCurrentPresetModified(true);
    manager.SetCurrentPreset(UserPreset("Mine", "Lead"), "", 2);
    const std::string path = folder / "Morv V/User/Mine/Lead";
    EXPECT_EQ(manager.GetCurrentPresetPath(), path);
    EXPECT_EQ(capture.Matching("SetCurrentPreset -> Got an empty path, set path to \"" + path + "\"").size(),
              1u);
    // A single preset replaces the whole current preset, whatever the child.
    EXPECT_FALSE(manager.IsCurrentPresetModified());
    EXPECT_EQ(manager.GetLoadedChildIndex(), 2);
    EXPECT_EQ(manager.GetCurrentPreset().id.instrumentVersion, "1.7.4.6366");

    // A player preset merged into child 2: the single becomes a player
    // preset first, its slot 2 is then filled from the new preset.
    manager.GetCurrentPreset().paramValues = {{"Cutoff", 0.1f}};
    PresetData player;
    player.id.instrumentId = 60;
    player.id.mode = 1;
    PresetDataId part = UserPreset("Other", "Bass").id;
    // Only child 2 names a preset. childrenParts needs one list per child, so it has two as well.
    player.children = {PresetDataId(), part};
    player.childrenParts = {{}, {}};
    // In a player preset the values of slot 2 carry the prefix "_Slot2_", while the single above
    // used plain "Cutoff".
    player.paramValues = {{"_Slot2_Cutoff", 0.9f}};
    manager.SetCurrentPresetModified(true);
    manager.SetCurrentPreset(player, "/x", 2);
    const PresetData& current = manager.GetCurrentPreset();
    EXPECT_EQ(current.id.instrumentId, 60);
    ASSERT_EQ(current.children.size(), 2u);
    EXPECT_EQ(current.children[1].name, "Bass");
    // Filled from the instrument of child 2, as player itself sets no instrumentPart2.
    EXPECT_EQ(current.id.instrumentPart2, 51);
    EXPECT_EQ(current.paramValues.at("_Slot2_Cutoff"), 0.9f);
    // Merging into one child keeps the edits made to the rest, so the flag stays set, unlike after
    // the full replacement above.
    EXPECT_TRUE(manager.IsCurrentPresetModified());

    // A child the current preset does not have is refused, not thrown.
    PresetData far = player;
    // The new preset does have a child 5. It is the current one, with two children, that lacks the
    // place for it.
    far.children.resize(5);
    EXPECT_NO_THROW(manager.SetCurrentPreset(far, "/x", 5));
    EXPECT_EQ(manager.GetCurrentPreset().children.size(), 2u);
}

TEST(IPresetManagerPresetsTest, TemporaryFilesGoToTheUserTmpFolder)
{
    Brenvik::testing::TempFolder folder;
    SavingManager manager(folder.Path());
    // Sets the id alone; the values in the temporary file come from the live wrapper, hence 0.75
    // below.
    manager.GetCurrentPreset().id = UserPreset("Mine", "Lead").id;
    std::string path;
    ASSERT_TRUE(manager.SaveCurrentPresetToTemporaryFile(path));
    EXPECT_EQ(path, folder / "tmp/Lead");
    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(path, read, 0));
    EXPECT_EQ(read.paramValues.at("Osc_Level1"), 0.75f);

    ASSERT_TRUE(manager.SavePresetToTemporaryFile(path, UserPreset("Mine", "Pad")));
    // A preset passed in gets its bank as a subfolder, while the current one above lies directly
    // in tmp.
    EXPECT_EQ(path, folder / "tmp/Mine/Pad");
    std::string untouched = "unchanged";
    // The source file does not exist, and a failure must leave the caller's path as it was.
    EXPECT_FALSE(manager.SaveFileSlotToTemporaryFile(untouched, 1, folder / "missing", false));
    EXPECT_EQ(untouched, "unchanged");
    EXPECT_TRUE(ClearPresetUndoFolder(folder.Path()));
    // The first call removed the folder, so the second has nothing to clear and answers false.
    EXPECT_FALSE(ClearPresetUndoFolder(folder.Path()));
}

TEST(IPresetManagerPresetsTest, ReadingAPresetFileTakesTheNamesOfItsFileAndFillsPlayerParts)
{
    Brenvik::testing::TempFolder folder;
    PresetData moved = UserPreset("Old Bank", "Old Name");
    // Folder and file name differ from the bank and name stored inside, which shows where the
    // reader takes them from.
    const std::string path = folder / "New Bank/New Name";
    ASSERT_TRUE(PresetData::WritePresetFile(path, moved));
    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(path, read, PresetData::kReadForManager));
    EXPECT_EQ(read.id.name, "New Name");
    EXPECT_EQ(read.id.pack, "New Bank");
    PresetData again;
    ASSERT_TRUE(PresetData::ReadPresetFile(path, again, 0));
    // Only the manager's reading takes the place's names: the file keeps its own.
    EXPECT_EQ(again.id.name, "Old Name") << "reading rewrote the file";

    PresetData player;
    player.id.name = "Duo";
    player.id.pack = "Bank";
    player.id.instrumentId = 60;
    player.id.mode = 1;
    PresetDataId first = UserPreset("Bank", "A").id;
    first.instrumentVersion = "1.7";
    player.children = {first, PresetDataId()};
    player.childrenParts = {{}, {}};
    ASSERT_TRUE(PresetData::WritePresetFile(folder / "Bank/Duo", player));
    ASSERT_TRUE(PresetData::ReadPresetFile(folder / "Bank/Duo", read, 0));
    // The player was written without part fields of its own. Both values come from its first
    // child: instrument 51 and version "1.7".
    EXPECT_EQ(read.id.instrumentPart1, 51);
    EXPECT_EQ(read.id.instrumentVersionPart1, "1.7");
}

TEST(IPresetManagerPresetsTest, TheWrapperAppliesPresetsToTheirSlot)
{
    SavingWrapper wrapper;
    // Id 1 is in slot 0. The other two are in slot 2, where B belongs to part 1 and C to part 0.
    wrapper.parameters = {{1, {"A", 0.0f, 0}}, {2000001, {"B", 0.0f, 1}}, {2000002, {"C", 0.0f, 0}}};
    // A single preset of the player goes to slot 0, whatever slot was asked.
    PresetData single;
    single.id.instrumentId = 60;
    single.paramValues = {{"A", 0.5f}};
    EXPECT_TRUE(wrapper.ApplyPresetToSlot(single, 2, 0));
    EXPECT_EQ(wrapper.applied, std::vector<uint32_t>{1});
    EXPECT_EQ(wrapper.parameters.at(1).value, 0.5f);

    // A child that names no preset gets no values, but is finished.
    PresetData multi = single;
    multi.id.mode = 1;
    // Slot 2 reads the second child, which is empty here.
    multi.children = {UserPreset("Bank", "A").id, PresetDataId()};
    wrapper.applied.clear();
    wrapper.finished.clear();
    EXPECT_TRUE(wrapper.ApplyPresetToSlot(multi, 2, 0));
    EXPECT_TRUE(wrapper.applied.empty());
    EXPECT_EQ(wrapper.finished, (std::vector<uint32_t>{2000001, 2000002}));
    // Of the two ids in slot 2 only B's belongs to part 1, so 2000002 is left out.
    EXPECT_EQ(GetChildParameterIds(wrapper, 1, 2, 0), std::vector<uint32_t>{2000001});
}

TEST(IPresetManagerPresetsTest, BridgeOperationsNeedAWrapperWhereTheyCannotAnswerWithout)
{
    // Overrides nothing and gets no wrapper, so what answers below is the base class alone.
    struct Bare : IPresetManager
    {
    } bare;
    EXPECT_EQ(bare.GetParameterDisplayText(1, 0), "");
    EXPECT_EQ(bare.GetParameterName(1, 0), "");
    EXPECT_THROW(bare.GetParameterIds(0, 0), CException);
    EXPECT_THROW(bare.PrepareSlotParameterIds(0, 0), CException);
    EXPECT_THROW(bare.SavePreset(UserPreset("Mine", "Lead"), 0, true), CException);
    // Without a wrapper the name comes back as given and the value with six decimals.
    EXPECT_EQ(bare.FormatParameterValue(0, "Cutoff", 0.5f, Version{1, 0, 0}),
              (std::pair<std::string, std::string>{"Cutoff", "0.500000"}));
    EXPECT_FALSE(bare.ReadPresetData(UserPreset("Mine", "Lead").id));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
