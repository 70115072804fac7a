/*
 * Exercises the preset browser model from status rows and name checks up to saving, linking and
 * deleting presets, together with the free functions it works with. Each database test starts from
 * a new file in a temporary folder, calls the model, and reads the tables back with the SQLite
 * shell, so it checks what was stored and not just what was returned. Failures are mostly seen as
 * a return code plus a captured "database" log line; refused instrument names throw instead. The
 * instruments used are often looked up at run time, so those tests do not depend on particular
 * ids.
 */
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "basictools/CException.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/InstrumentVariations.h"
#include "jucebrenviklib/src/model/basics/PresetNameRules.h"
#include "jucebrenviklib/src/model/basics/PresetTaxonomies.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using testing::LogCapture;
using testing::RunSqliteShell;
using testing::SystemSqliteLibrary;
using testing::TempFolder;

// The members build on each other in declaration order: root needs folder, and path needs root.
// Destruction runs backwards, so the model goes before the folder that holds its database.
struct ModelRig
{
    TempFolder folder;
    std::string root = folder / "preset";
    std::string path = root + "/db.db3";
    std::unique_ptr<PresetBrowserModel> model;
    ModelRig()
    {
        // SQLite creates a missing database file but not a missing directory, so the folder must
        // exist before the model is built.
        std::filesystem::create_directories(root);
        model = std::make_unique<PresetBrowserModel>(path, SystemSqliteLibrary());
    }
    // Goes to the file by its path and not through the model, so a test sees what was really
    // written. Columns are separated by '|' and each row ends in a newline, which is why the
    // expected strings look as they do.
    std::string Query(const std::string& sql) const { return RunSqliteShell(path, sql); }
};

// An instrument the table names, and one that has a list of variations.
int32_t NamedInstrument()
{
    // Begins at 1 because 0 is the answer for "none found". The absence of a variation list
    // matters to the variation test, where such an instrument has a single variation at index 0.
    for (int32_t id = 1; id < kInstrumentCount; ++id)
    {
        if (!GetInstrumentName(id, true).empty() && FindInstrumentVariations(id) == nullptr)
            return id;
    }
    return 0;
}

// Asks for two names or more, so that a test can tell one row per variation from one row per
// instrument. Gives 0 if no entry qualifies, which the caller has to check.
int32_t InstrumentWithVariations()
{
    for (const auto& [id, info] : InstrumentVariations())
    {
        if (info.variationNames.size() >= 2)
            return id;
    }
    return 0;
}

// Fills the fields that end up in different tables. The apostrophes in artist and comment test the
// quoting, and the characteristics make three links in all: Warm and Dark under Mood, Soft under
// Timbre.
PresetDataId MakePreset(const std::string& name, const std::string& bank)
{
    PresetDataId id;
    id.name = name;
    id.pack = bank;
    id.instrumentId = NamedInstrument();
    id.soundDesigner = "Ann";
    id.artist = "O'Hara";
    id.type = "Keys";
    id.subtype = "Piano";
    id.comment = "it's warm";
    id.variationIndex = 0;
    id.metadata = {{"Origin", "test"}};
    id.characteristics = {{"Mood", {"Warm", "Dark"}}, {"Timbre", {"Soft"}}};
    return id;
}

TEST(PresetBrowserModelTest, StatusRowsCarryTheirTime)
{
    ModelRig rig;
    // Both outputs start with leftovers, so the test shows that a missing row clears them to ""
    // and 0. A missing row still counts as success and returns 0.
    std::string value = "stale";
    uint64_t timestamp = 7;
    EXPECT_EQ(rig.model->GetStatus("DBUpdate", value, timestamp), 0);
    EXPECT_EQ(value, "");
    EXPECT_EQ(timestamp, 0u);

    const auto now = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    EXPECT_EQ(rig.model->SetStatus("DBUpdate", "1"), 0);
    EXPECT_EQ(rig.model->GetStatus("DBUpdate", value, timestamp), 0);
    EXPECT_EQ(value, "1");
    // Two seconds of slack on either side keep the check from failing when the clock ticks between
    // taking the time and writing the row.
    EXPECT_GE(timestamp + 2, now);
    EXPECT_LE(timestamp, now + 2);

    // A damaged row is reported, not thrown.
    LogCapture log({"database"});
    // SQLite accepts text in a numeric column, so the row is stored and the trouble appears only
    // when the model reads the timestamp as a number.
    rig.Query("UPDATE Status SET timestamp = 'soon'");
    EXPECT_EQ(rig.model->GetStatus("DBUpdate", value, timestamp), 1);
    EXPECT_EQ(log.Matching("PREVIOUS CMD THROW").size(), 1u);
}

TEST(PresetBrowserModelTest, UnreferencedLookupRowsAreDeleted)
{
    ModelRig rig;
    // One pack for each case: 'used' is referenced by the preset, 'unused' is not, and 'factory'
    // is unreferenced too but excluded by the extra condition "factory = 0". Only the second may
    // go.
    rig.Query("INSERT INTO Packs (key_id, name, factory) VALUES (1, 'used', 0), (2, 'unused', 0), (3, "
              "'factory', 1); "
              "INSERT INTO Preset_Id (name, instrument_key, sound_designer, pack, file_path, time_last_save) "
              "VALUES "
              "('p', 1, 0, 1, '/p', '0')");
    EXPECT_EQ(rig.model->DeleteUnreferencedRows("Packs", "pack", "Preset_Id", "factory = 0"), 0);
    EXPECT_EQ(rig.Query("SELECT name FROM Packs ORDER BY key_id"), "used\nfactory\n");

    LogCapture log({"database"});
    // Table and column names cannot be bound as parameters, so they are checked before they become
    // part of the statement. The refusal gives 1 and one log line, and both packs are still there.
    EXPECT_EQ(rig.model->DeleteUnreferencedRows("Packs; DROP TABLE Packs", "pack", "Preset_Id"), 1);
    EXPECT_EQ(log.Matching("not a table or column name").size(), 1u);
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Packs"), "2\n");
}

TEST(PresetBrowserModelTest, UserNamesAreChecked)
{
    // The codes are 0 for valid, 1 for empty, 2 for a space at either end, 3 for a dot at either
    // end and 4 for a reserved device name. Case does not matter for the last, and the whole name
    // must match: "Com7" is refused, while "COM0" and "CONSOLE" pass. " CON" gives 2 because its
    // space is what gets reported.
    const std::pair<const char*, int32_t> cases[] = {
        {"con", 4},   {"Com7", 4},  {"LPT9", 4}, {"COM0", 0}, {"CONSOLE", 0}, {" name", 2}, {"name ", 2},
        {".name", 3}, {"name.", 3}, {"a", 0},    {".", 3},    {" CON", 2},    {"", 1},
    };
    for (const auto& [name, result] : cases)
        EXPECT_EQ(CheckNameValidity(name), result) << '"' << name << '"';
    // Codes 5 and 7 have messages of their own, though no name in the table above yields them.
    EXPECT_EQ(GetNameValidityMessage("bank", 5), "This bank already exists.");
    EXPECT_EQ(GetNameValidityMessage("bank", 7), "This bank name is not allowed.");
    EXPECT_EQ(GetNameValidityMessage("bank", 2), "This bank name cannot start or end with a space.");
    EXPECT_EQ(GetNameValidityMessage("bank", 0), "");
}

TEST(PresetBrowserModelTest, TypeLabelsAndTypeNames)
{
    PresetDataId id;
    id.type = "Keys";
    id.subtype = "Other";
    // The first argument picks the form. With 0 the subtype stands before the type, as in "Other
    // Keys"; with 2 the type leads, as in "Keys > Other", and a true last argument drops the type.
    EXPECT_EQ(FormatPresetTypeLabel(0, id, false), "Other Keys");
    EXPECT_EQ(FormatPresetTypeLabel(2, id, false), "Keys > Other");
    EXPECT_EQ(FormatPresetTypeLabel(2, id, true), "Other");
    id.subtype.clear();
    // With an empty subtype the second form keeps its separator and the trailing space, while the
    // first form gives the bare type.
    EXPECT_EQ(FormatPresetTypeLabel(2, id, false), "Keys > ");
    EXPECT_EQ(FormatPresetTypeLabel(0, id, false), "Keys");

    const std::vector<std::string> names = GetTaxonomyTypeNames(false);
    EXPECT_EQ(names.size(), SoundTypeSubtypes().size());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(GetTaxonomyTypeNames(true).size(), EffectTypeSubtypes().size());
}

TEST(PresetBrowserModelTest, PathsRelativeToTheRootStayBelowIt)
{
    ModelRig rig;
    // The folder "preset2" sits beside the root "preset", so its path starts with the same
    // characters. A plain prefix comparison would wrongly take it for a path below the root.
    std::filesystem::create_directories(rig.root + "/Morv/Factory");
    std::filesystem::create_directories(rig.folder / "preset2");
    // The flag decides whether the result keeps its leading slash. The ".." in the next path is
    // resolved before the root is cut off.
    EXPECT_EQ(rig.model->GetPathRelativeToRoot(rig.root + "/Morv/Factory/a.preset", true),
              "/Morv/Factory/a.preset");
    EXPECT_EQ(rig.model->GetPathRelativeToRoot(rig.root + "/Morv/../Morv/b.preset", false), "Morv/b.preset");
    // A neighbour whose name starts like the root, and a path outside.
    EXPECT_EQ(rig.model->GetPathRelativeToRoot(rig.folder / "preset2/c.preset", true),
              rig.folder / "preset2/c.preset");
    EXPECT_EQ(rig.model->GetPathRelativeToRoot("/etc/passwd", true), "/etc/passwd");

    // With true, a path through a missing folder comes back unchanged, with its "..". With false,
    // a path is resolved even though the file "y" does not exist.
    EXPECT_EQ(GetCanonicalPath(rig.root + "/./Morv", true), rig.root + "/Morv");
    EXPECT_EQ(GetCanonicalPath(rig.root + "/none/../x", true), rig.root + "/none/../x");
    EXPECT_EQ(GetCanonicalPath(rig.root + "/Morv/../y", false), rig.root + "/y");
}

TEST(PresetBrowserModelTest, LookupRowsAreRegisteredOnceAndFoundByKey)
{
    ModelRig rig;
    PresetBrowserModel& model = *rig.model;
    // A pack is identified by its name together with the factory flag, so the same name gives two
    // rows with different keys. Asking again returns the first key and adds nothing.
    const int32_t factory = model.GetOrCreatePackKeyId("O'Hara", true);
    const int32_t user = model.GetOrCreatePackKeyId("O'Hara", false);
    EXPECT_NE(factory, 0);
    EXPECT_NE(user, 0);
    EXPECT_NE(factory, user);
    EXPECT_EQ(model.GetOrCreatePackKeyId("O'Hara", true), factory);
    EXPECT_EQ(model.GetPackKeyId("O'Hara", false), std::to_string(user));
    EXPECT_EQ(model.GetOrCreatePackKeyId("", true), 0);

    const int32_t type = model.GetOrCreateTypeV2KeyId("Keys");
    EXPECT_EQ(model.GetTypeV2KeyId("Keys"), std::to_string(type));
    const int32_t subtype = model.GetOrCreateSubtypeV2KeyId("Piano", "Keys");
    EXPECT_NE(subtype, 0);
    EXPECT_EQ(model.GetSubtypeV2KeyId("Piano", "Keys"), std::to_string(subtype));
    // A subtype belongs to a type that must already have a row. With an unknown or empty type
    // there is nothing to attach it to, so the answer is 0 and no row is made.
    EXPECT_EQ(model.GetOrCreateSubtypeV2KeyId("Piano", "Unknown type"), 0);
    EXPECT_EQ(model.GetOrCreateSubtypeV2KeyId("Piano", ""), 0);

    // The set is passed by reference and loses its empty name during the call. The second set
    // holds nothing else, so it must add no row.
    std::set<std::string> artists{"", "x"};
    model.InsertArtists(artists);
    EXPECT_EQ(artists, std::set<std::string>{"x"});
    std::set<std::string> none{""};
    model.InsertArtists(none);
    model.InsertSoundDesigners({"A'1", "B"});
    model.InsertTypesV2({"Bass", "Keys"});
    model.InsertTypes({"Legacy"});
    // "Lost" names a type without a row and is left out, while the other two are stored beside the
    // Piano registered earlier.
    model.InsertSubtypesV2({{"Sub", "Bass"}, {"Lost", "Nowhere"}, {"Electric Piano", "Keys"}});
    model.InsertPacks({{"Bank", false}, {"Bank", true}});
    // A type without values gets no row of its own, so the count of characteristic types below is
    // 1.
    model.InsertCharacteristics({{"Mood", {"Warm", "Dark"}}, {"Empty", {}}});
    // The counts include rows made earlier in the test: Keys existed already, so Bass makes two
    // types, and the two O'Hara packs plus the two named Bank make four.
    EXPECT_EQ(
        rig.Query(
            "SELECT name FROM Artists; SELECT name FROM Sound_Designers ORDER BY name; SELECT COUNT(*) "
            "FROM Types_V2; SELECT name FROM Types; SELECT st.name || '/' || t.name FROM Subtypes_V2 st "
            "JOIN Types_V2 t ON t.key_id = st.type_key ORDER BY st.name; SELECT COUNT(*) FROM Packs; "
            "SELECT c.name || '/' || ct.name FROM Characteristics c JOIN Characteristics_Types ct ON "
            "ct.key_id = c.type_key ORDER BY c.name; SELECT COUNT(*) FROM Characteristics_Types"),
        "x\nA'1\nB\n2\nLegacy\nElectric Piano/Keys\nPiano/Keys\nSub/Bass\n4\nDark/Mood\nWarm/Mood\n1\n");

    // The loaded sets map names to the same keys the single lookups gave. Packs are found by name
    // and factory flag, subtypes by name and the key of their type.
    const PresetNameSets sets = model.LoadNameSets();
    EXPECT_EQ(sets.banks.at({"O'Hara", true}), factory);
    EXPECT_EQ(sets.subtypes.at({"Piano", type}), subtype);
    EXPECT_EQ(sets.artists.count("x"), 1u);
    EXPECT_EQ(sets.characteristics.count({"Warm", "Mood"}), 1u);
    EXPECT_EQ(sets.legacyTypes.count("Legacy"), 1u);
}

TEST(PresetBrowserModelTest, InstrumentsAndTheirVariations)
{
    ModelRig rig;
    PresetBrowserModel& model = *rig.model;
    const int32_t plain = NamedInstrument();
    const int32_t varied = InstrumentWithVariations();
    ASSERT_NE(plain, 0);
    ASSERT_NE(varied, 0);
    const std::string name = GetInstrumentName(plain, true);

    // Instrument 0 is ignored. Id 200 gets a row although the table has no name for it, with an
    // empty name and zeros for version and category.
    model.RegisterInstrument(0);
    model.RegisterInstrument(200);
    EXPECT_EQ(rig.Query("SELECT key_id, name, version, category_id FROM Instruments"), "200||0|0\n");

    // A new variation has no key until it is looked up again.
    EXPECT_EQ(model.RegisterVariation(5, plain, false), 0);
    // The call before this one may not create anything, so it just reports that there is no row.
    // This one adds the row but still answers 0; the key comes from the next call.
    EXPECT_EQ(model.RegisterVariation(5, plain, true), 0);
    const int32_t key = model.RegisterVariation(0, plain, true);
    EXPECT_NE(key, 0);
    EXPECT_EQ(model.RegisterVariation(3, plain, false), key); // no list: always index 0
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Variations"), "1\n");

    LogCapture log({"database"});
    // Valid indexes run from 0 to count - 1, so -1 and count are the nearest values outside. Each
    // gives 0 and one log line, even though creating was allowed.
    const size_t count = FindInstrumentVariations(varied)->variationNames.size();
    for (const int32_t index : {-1, static_cast<int32_t>(count)})
        EXPECT_EQ(model.RegisterVariation(index, varied, true), 0) << index;
    EXPECT_EQ(log.Matching("No variation").size(), 2u);

    // Registers the variations along with the instruments, so no separate call is needed for the
    // varied one to have as many rows as its list has names.
    model.InsertInstruments({plain, varied});
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Variations WHERE instrument_id = " + std::to_string(varied)),
              std::to_string(count) + "\n");
    EXPECT_EQ(rig.Query("SELECT name FROM Instruments WHERE key_id = " + std::to_string(plain)), name + "\n");
    // Variations of instruments without a row go.
    EXPECT_EQ(
        rig.Query(
            "SELECT COUNT(*) FROM Variations WHERE instrument_id NOT IN (SELECT key_id FROM Instruments)"),
        "0\n");
}

// The product's names as the view files give them: each known one gets its
// row under its display name, an unknown one is noted and skipped, and a
// configuration the product cannot run with stops the start.
TEST(PresetBrowserModelTest, InstrumentNamesAreRegisteredWithTheirDisplayNames)
{
    ModelRig rig;
    PresetBrowserModel& model = *rig.model;
    {
        // The inner scope ends this capture before the next one starts. An empty list must log
        // nothing at all, not even the opening line.
        LogCapture log({"database"});
        EXPECT_TRUE(model.RegisterInstruments({}).empty());
        EXPECT_TRUE(log.Lines().empty());
    }
    LogCapture log({"database"});
    EXPECT_EQ(model.RegisterInstruments({"Morv V", "Bogus", "Halvec V", "Hal'vec"}),
              (std::vector<int32_t>{51, 60}));
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"notice", "Adding Instruments : "},
        {"notice", "No valid instrument id found for instrument: Bogus"},
        {"notice", "No valid instrument id found for instrument: Hal'vec"},
        {"notice", "-> success"},
    };
    // In this order, among the statements' own lines.
    auto next = log.Lines().begin();
    for (const auto& line : lines)
    {
        next = std::find_if(next, log.Lines().end(),
                            [&line](const std::string& logged)
                            { return logged.find(line.second) != std::string::npos; });
        ASSERT_NE(next, log.Lines().end()) << line.second;
        EXPECT_NE(next->find("| " + line.first), std::string::npos) << *next;
    }
    EXPECT_EQ(rig.Query("SELECT key_id, name, display_name, version FROM Instruments ORDER BY key_id"),
              "51|Morv V|Morv|1\n60|Halvec V|Multi|5\n");
    // The variation row takes over the display name of its instrument, "Multi", and not the name
    // "Halvec V".
    model.RegisterVariation(0, 60, /*create=*/true);
    EXPECT_EQ(rig.Query("SELECT display_name FROM Variations WHERE instrument_id = 60"), "Multi\n");

    const std::vector<std::pair<std::string, std::string>> refused = {
        {"", "ERROR: Instrument name is not defined"},
        {"Hush V", "ERROR: Instrument major version will never be 0"},
    };
    for (const auto& [name, message] : refused)
    {
        // ADD_FAILURE is reached only if the call returns, so a missing exception fails the test
        // too. The row count after the loop shows that a refused name leaves no row behind.
        try
        {
            model.RegisterInstruments({name});
            ADD_FAILURE() << name;
        }
        catch (const CException& error)
        {
            EXPECT_EQ(std::string(error.what()).find(message) != std::string::npos, true) << error.what();
        }
    }
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Instruments"), "2\n");
}

TEST(PresetBrowserModelTest, APresetKeepsItsKeyAndItsLinks)
{
    ModelRig rig;
    PresetBrowserModel& model = *rig.model;
    model.InsertInstruments({NamedInstrument()});
    // Written inside the root folder, since "preset" is the rig's root. The returned path is the
    // one the row is expected to hold.
    const std::string file = rig.folder.Write("preset/Morv/User/Bank/It's.preset", "x");
    PresetDataId id = MakePreset("It's", "Bank");
    const int64_t key = model.AddOrUpdatePreset(id, file, 100, {1, {11, 12}});
    ASSERT_NE(key, 0);
    // The keys are loaded after the preset is added because it is that call which registers its
    // characteristics. Loaded earlier from this new database, the map would lack them and the
    // links would be left out.
    model.LinkPresetToCharacteristics(id.characteristics, key, model.LoadCharacteristicKeys());
    // A playlist link made by hand, to show that saving the preset again does not drop it.
    rig.Query("INSERT INTO Playlist_Presets (preset_key, playlist_key, song_key, uuid) VALUES (" +
              std::to_string(key) + ", 1, 1, 'u')");
    EXPECT_EQ(
        rig.Query(
            "SELECT name, comment, time_last_save, hide_in_browser, file_path FROM Preset_Id; SELECT "
            "COUNT(*) FROM Preset_Characteristics; SELECT group_concat(product_id) FROM Preset_ProductIds; "
            "SELECT name || '=' || value FROM Preset_Metadata"),
        "It's|it's warm|100|1|" + file + "\n3\n11,12\nOrigin=test\n");

    // The same file saved again, named by another path form: same row.
    id.comment = "changed";
    id.metadata.clear();
    // The path is resolved before the lookup, so "User/../User" finds the existing row and the key
    // stays 1:1 with the file. Comment, time and metadata are replaced, the metadata by nothing;
    // the three characteristic links, the playlist link and the two product ids stay, although
    // this call passes no ids.
    EXPECT_EQ(model.AddOrUpdatePreset(id, rig.root + "/Morv/User/../User/Bank/It's.preset", 200), key);
    EXPECT_EQ(
        rig.Query("SELECT COUNT(*), comment, time_last_save, hide_in_browser FROM Preset_Id; SELECT COUNT(*) "
                  "FROM Preset_Characteristics; SELECT COUNT(*) FROM Preset_ProductIds; SELECT COUNT(*) FROM "
                  "Preset_Metadata; SELECT COUNT(*) FROM Playlist_Presets"),
        "1|changed|200|1\n3\n2\n0\n1\n");

    EXPECT_EQ(model.GetPresetKeyIdFromPath(file), key);
    EXPECT_EQ(model.GetPresetFilePath(id, true), "") << "a hidden row";
    rig.Query("UPDATE Preset_Id SET hide_in_browser = 0");
    EXPECT_EQ(model.GetPresetFilePath(id, true), file);
    // The stored preset is not a factory one. With true as second argument the factory flag has to
    // match, so nothing is found; with false it is ignored and the same file comes back.
    id.isFactory = true;
    EXPECT_EQ(model.GetPresetFilePath(id, true), "");
    EXPECT_EQ(model.GetPresetFilePath(id, false), file);
    EXPECT_EQ(model.GetPresetFilePath(id, true, 1), "");
    // An empty list does nothing, and a key without a row, such as 999, does not keep the other
    // keys in the list from being marked.
    model.SetPresetsFavorite({}, true);
    model.SetPresetsFavorite({key, 999}, true);
    EXPECT_EQ(rig.Query("SELECT favorite FROM Preset_Id"), "1\n");
    model.RenamePresetRow(file, "Other'", rig.root + "/o.preset");
    EXPECT_EQ(rig.Query("SELECT name, file_path FROM Preset_Id"), "Other'|" + rig.root + "/o.preset\n");
    model.UpdatePresetFilePath(rig.root + "/o.preset", file);

    model.DeletePreset(key, true);
    // Counts cannot be negative, so a sum of 0 means each of the four tables is empty.
    EXPECT_EQ(
        rig.Query("SELECT (SELECT COUNT(*) FROM Preset_Id) + (SELECT COUNT(*) FROM Preset_Characteristics) + "
                  "(SELECT COUNT(*) FROM Preset_ProductIds) + (SELECT COUNT(*) FROM Playlist_Presets)"),
        "0\n");
}

TEST(PresetBrowserModelTest, UnknownCharacteristicsAreLeftOutAndLoggedOnce)
{
    ModelRig rig;
    PresetBrowserModel& model = *rig.model;
    model.InsertCharacteristics({{"Mood", {"Warm"}}, {"Timbre", {"Soft"}}});
    const auto keys = model.LoadCharacteristicKeys();
    // Gives preset 5 two links first. The second call must replace them, not add to them: Soft
    // disappears, Warm stays, and Rough is logged because it is not among the loaded keys.
    model.LinkPresetToCharacteristics({{"Mood", {"Warm"}}, {"Timbre", {"Soft"}}}, 5, keys);
    LogCapture log({"database"});
    model.LinkPresetToCharacteristics({{"Mood", {"Warm"}}, {"Timbre", {"Rough"}}}, 5, keys);
    EXPECT_EQ(
        log.Matching("Some characteristics are missing in the database for preset 5: Timbre/Rough").size(),
        1u);
    EXPECT_EQ(rig.Query("SELECT c.name FROM Preset_Characteristics pc JOIN Characteristics c ON c.key_id = "
                        "pc.characteristic_key WHERE pc.preset_key = 5"),
              "Warm\n");
}

TEST(PresetBrowserModelTest, TheCurrentPresetIsFollowedInTheList)
{
    ModelRig rig;
    PresetBrowserModel& model = *rig.model;
    // The name B occurs in two banks, so the name alone cannot identify a row.
    for (const auto& [name, bank] : {std::pair{"A", "One"}, {"B", "One"}, {"B", "Two"}})
    {
        PresetListEntry entry;
        entry.id.name = name;
        entry.id.pack = bank;
        entry.filePath = std::string("/") + bank + "/" + name;
        model.rows.push_back(entry);
    }
    // Indexes outside the list, here -1 and 999, are skipped, and the rest keep their order.
    EXPECT_EQ(model.GetPresetPathsFromIndexes({-1, 0, 999, 2}),
              (std::vector<std::string>{"/One/A", "/Two/B"}));

    PresetDataId current;
    current.name = "B";
    current.pack = "Two";
    model.SetCurrentPresetId(current, "/Two/B", 7);
    EXPECT_EQ(model.currentPresetIndex, -1) << "instrument 0 names no preset";
    current.instrumentId = 1;
    // A browse position left from before must be dropped when a preset becomes current, so it goes
    // from 3 back to -1.
    model.browseIndex = 3;
    model.SetCurrentPresetId(current, "/Two/B", 7);
    EXPECT_EQ(model.currentPresetIndex, 7);
    EXPECT_EQ(model.browseIndex, -1);
    // The stored index 7 lies beyond the three rows, so the list is searched and the match is
    // found at 2. With the index already at 2, the answer is the same.
    EXPECT_EQ(model.FindCurrentPresetIndex(), 2);
    model.currentPresetIndex = 2;
    EXPECT_EQ(model.FindCurrentPresetIndex(), 2);
    // Without a path nothing is found, even though the name and bank given still match the row at
    // 2.
    model.SetCurrentPresetId(current, "", 0);
    EXPECT_EQ(model.currentPresetPath, "");
    EXPECT_EQ(model.FindCurrentPresetIndex(), -1);

    current.characteristics = {{"Mood", {"Warm", "Dark"}}};
    current.isFactory = true;
    // Empty fields keep their labels, which explains the double spaces. The instrument appears by
    // name, each characteristic type is followed by its values in one bracket, and "(Factory)"
    // comes from the flag set just before.
    EXPECT_EQ(PresetDataId::ToString(current),
              "p : B sd :  pk : Two i : " + GetInstrumentName(1, true) +
                  " -1 t :  st :  m : Single c : [ [Mood, Warm, Dark] ] (Factory)");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
