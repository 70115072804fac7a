/*
 * Checks the XML imports and the tag synchronisation against a real database file tree.
 * ReferenceRig stores three presets with known keys and writes the XML that a test hands to an
 * import; the tests then read the tables back as text, with "|" between columns and a line end
 * after each row. Failing input is always tried on tables that already hold rows, so that a
 * partial change would show.
 */
#include "jucebrenviklib/src/model/PresetDatabase/PresetReferenceData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/PresetDatabaseFolder.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using testing::LogCapture;

// Presets A, B and C get the keys 1, 2 and 3 and belong to instrument 51. The fixed keys let the
// tests insert Featured and tag rows by number.
struct ReferenceRig : testing::PresetDatabaseFolder
{
    std::string xml = folder / "data.xml";
    ReferenceRig()
    {
        int64_t key = 1;
        for (const char* name : {"A", "B", "C"})
        {
            Query(
                "INSERT INTO Preset_Id (key_id, name, instrument_key, sound_designer, pack, time_last_save, "
                "file_path) VALUES (" +
                std::to_string(key++) + ", '" + name + "', 51, 1, 1, '0', '" + root + "/Morv V/" + name +
                ".preset');");
        }
    }
    // Replaces the file on each call. The temporary stream closes at the end of the statement, so
    // the whole text is written before an import opens the file.
    void WriteXml(const std::string& items) const
    {
        std::ofstream(xml) << "<rootnode>" << items << "</rootnode>";
    }
    // Lists the featured rows of instrument 51 with the highest index first, which is the order of
    // the items in the file.
    std::string Featured() const
    {
        return Query("SELECT pi.name, f.featured_idx FROM Featured f INNER JOIN Preset_Id pi ON pi.key_id = "
                     "f.preset_key WHERE f.instrument_key = 51 ORDER BY f.featured_idx DESC");
    }
};

// The path begins with a slash, the form in which the import has to strip it before joining it to
// the root; the "relative path" case below covers the other form.
std::string Item(const std::string& name, const std::string& extra = {})
{
    return "<item path=\"/Morv V/" + name + ".preset\"" + extra + "/>";
}

TEST(PresetReferenceDataTest, FeaturedPresetsKeepTheirFileOrder)
{
    struct Case
    {
        const char* label;
        std::string items;
        std::string rows;
        size_t logged;
    };
    // With X missing, A and C still get 3 and 1, so the gap keeps its number. The logged column
    // tells apart the two cases with a missing preset, whose rows are equal.
    const Case cases[] = {
        {"all found", Item("A") + Item("B") + Item("C"), "A|3\nB|2\nC|1\n", 0},
        {"one missing", Item("A") + Item("X") + Item("C"), "A|3\nC|1\n", 1},
        {"missing ignored", Item("A") + Item("X", " ignore-not-existing=\"true\"") + Item("C"), "A|3\nC|1\n",
         0},
        {"empty file", "", "", 0},
        // As the factory bank writes it: the path relative to the root.
        {"relative path", "<item path=\"Morv V/B.preset\"/>", "B|1\n", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A new rig for each case, so no rows or files carry over from the one before.
        ReferenceRig rig;
        // Preset B starts as featured for two instruments. The row of 51 has to go in every case,
        // even for a file without items, and the row of 52 has to survive.
        rig.Query(
            "INSERT INTO Featured (instrument_key, preset_key, featured_idx) VALUES (51, 2, 9), (52, 2, 9);");
        rig.WriteXml(c.items);
        LogCapture log({"database"});
        ImportFeaturedPresets(*rig.model, rig.xml, rig.root, 51);
        EXPECT_EQ(rig.Featured(), c.rows);
        EXPECT_EQ(log.Matching("from presets.featured.xml not found in db.").size(), c.logged);
        // Another instrument's rows stay.
        EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Featured WHERE instrument_key = 52"), "1\n");
    }
}

// Three kinds of bad input in turn: a file that is not there, an item without a path and an
// attribute value that is no boolean.
TEST(PresetReferenceDataTest, BadFeaturedFilesKeepTheRowsThere)
{
    ReferenceRig rig;
    rig.WriteXml(Item("A") + Item("B"));
    ImportFeaturedPresets(*rig.model, rig.xml, rig.root, 51);
    const std::string before = rig.Featured();
    // The later checks compare with this text, so the test stops here if the first import did not
    // produce it.
    ASSERT_EQ(before, "A|2\nB|1\n");

    ImportFeaturedPresets(*rig.model, rig.folder / "missing.xml", rig.root, 51);
    EXPECT_EQ(rig.Featured(), before);
    // A good item comes before the broken one. If rows were written while reading, C would already
    // have replaced A and B when the exception is thrown.
    rig.WriteXml(Item("C") + "<item/>");
    EXPECT_THROW(ImportFeaturedPresets(*rig.model, rig.xml, rig.root, 51), CException);
    EXPECT_EQ(rig.Featured(), before);
    rig.WriteXml(Item("C", " ignore-not-existing=\"maybe\""));
    EXPECT_THROW(ImportFeaturedPresets(*rig.model, rig.xml, rig.root, 51), CException);
    EXPECT_EQ(rig.Featured(), before);
}

// Covers both rules for repeated pairs: "Old" is stored beforehand and ends with the last text of
// the file, "Keys" is new and keeps the first.
TEST(PresetReferenceDataTest, DescriptionsAreInsertedOrRewritten)
{
    ReferenceRig rig;
    rig.Query(
        "INSERT INTO Descriptions (table_display_name, name, description) VALUES ('Banks', 'Old', 'was');");
    rig.WriteXml("<item table_display_name=\"Banks\" name=\"Old\" description=\"first\"/>"
                 "<item table_display_name=\"Banks\" name=\"Old\" description=\"second\"/>"
                 "<item table_display_name=\"Types\" name=\"Keys\" description=\"it's keys\"/>"
                 "<item table_display_name=\"Types\" name=\"Keys\" description=\"later\"/>"
                 "<item table_display_name=\"Sound Designers\" name=\"O'Hara\" description=\"x\"/>");
    ImportDescriptions(*rig.model, rig.xml);
    // Sorting by key shows that the stored row was updated in place and the new ones followed in
    // file order. The quotes in "it's keys" and "O'Hara" come through unchanged.
    EXPECT_EQ(rig.Query("SELECT table_display_name, name, description FROM Descriptions ORDER BY key_id"),
              "Banks|Old|second\nTypes|Keys|it's keys\nSound Designers|O'Hara|x\n");

    // A broken item changes nothing; a missing file says nothing.
    rig.WriteXml("<item table_display_name=\"Banks\" name=\"Old\" description=\"third\"/><item name=\"x\"/>");
    // The first item is valid and would set "third". The second lacks its other attributes and
    // throws, and the last check of the test still finds "second".
    EXPECT_THROW(ImportDescriptions(*rig.model, rig.xml), CException);
    LogCapture log;
    ImportDescriptions(*rig.model, rig.folder / "none.xml");
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(rig.Query("SELECT description FROM Descriptions WHERE name = 'Old'"), "second\n");
}

// Starts with a user tag, a built-in tag whose fields differ from the built-in values, and links
// to a present and an absent preset.
TEST(PresetReferenceDataTest, OnlyTheBuiltInTagsStay)
{
    ReferenceRig rig;
    rig.model->InsertTag("Mine", "Mine", 0, true, "123456");
    rig.model->InsertTag("Red", "Red", 5, false, "FF0000");
    // Three links that go for different reasons: the first with its tag "Mine", the second when
    // "Red" is rebuilt, the third because there is no preset 99.
    rig.Query("INSERT INTO Preset_Tags_V2 (preset_key, tag_key, date_added) VALUES (1, 1, '0'), (1, 2, '0'), "
              "(99, 2, '0');");
    SyncBuiltInTags(*rig.model, rig.root);
    // The second run meets the tag files that the first one wrote and has to reach the same state.
    SyncBuiltInTags(*rig.model, rig.root);

    EXPECT_TRUE(std::filesystem::is_directory(rig.root + "/Shared/Tags"));
    // All seven built-in tags exist although only "Red" was inserted, and "Mine" is gone.
    EXPECT_EQ(rig.Query("SELECT name FROM Tags_V2 ORDER BY name"),
              "Blue\nGray\nGreen\nOrange\nPurple\nRed\nYellow\n");
    // Without tag files the built-in rows are rebuilt, links included, and
    // the files are written.
    EXPECT_EQ(rig.Query("SELECT idx, show_in_menu, color FROM Tags_V2 WHERE name = 'Red'"), "0|1|E41D1D\n");
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Preset_Tags_V2"), "0\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(rig.root + "/Shared/Tags/Gray.json"));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
