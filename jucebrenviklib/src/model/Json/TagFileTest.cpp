#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "basictools/CException.h"
#include "basictools/files/fixtures/FifoInPlace.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/NoFileGrowth.h"
#include "jucebrenviklib/src/model/Json/TagFile.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetReferenceData.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/PresetDatabaseFolder.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

struct TagRig : Brenvik::testing::PresetDatabaseFolder
{
    std::string TagPath(const std::string& name) const { return root + "/Shared/Tags/" + name + ".json"; }
    void WriteTag(const std::string& name, const std::string& text) const
    {
        std::filesystem::create_directories(root + "/Shared/Tags");
        std::ofstream(TagPath(name), std::ios::binary) << text;
    }
    std::string Read(const std::string& path) const
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // A preset file with its Preset_Id row; its key.
    std::string AddPreset(const std::string& name, int key) const
    {
        const std::string path = root + "/Morv V/User/Pads/" + name;
        std::filesystem::create_directories(root + "/Morv V/User/Pads");
        std::ofstream(path) << "preset";
        Query("INSERT INTO Preset_Id (key_id, name, instrument_key, sound_designer, pack, time_last_save, "
              "file_path) VALUES (" +
              std::to_string(key) + ", '" + name + "', 51, 1, 1, '0', '" + path + "');");
        return path;
    }
};

TEST(TagFileTest, AFreshRootRegistersTheBuiltInTagAndWritesItCompact)
{
    TagRig rig;
    TagFile red("Red", *rig.model);
    EXPECT_FALSE(red.GetTagKey().empty());
    EXPECT_EQ(rig.Query("SELECT name, display_name, idx, show_in_menu, color FROM Tags_V2"),
              "Red|Red|0|1|E41D1D\n");
    ASSERT_TRUE(red.Save(1));
    EXPECT_EQ(rig.Read(rig.TagPath("Red")), R"({"color":"E41D1D","display_name":"Red","idx":0,"name":"Red",)"
                                            R"("presets":[],"show_in_menu":true,"version":1})");
}

TEST(TagFileTest, FilesAreReadStrictlyAndFallBackToTheBuiltInRow)
{
    const std::string preset = R"({"date_added":5,"name":"A","path":"/Morv V/User/Pads/A"})";
    const auto tagText = [&](const std::string& name, const std::string& display, const std::string& extra)
    {
        return R"({"color":"000000","display_name":")" + display + R"(","idx":0,"name":")" + name +
               R"(","presets":[)" + preset + R"(],"show_in_menu":true,"version":3)" + extra + "}";
    };
    struct Case
    {
        const char* what;
        std::string text;
        bool keeps;
        bool invalid;
    };
    const Case cases[] = {
        {"valid, extra key, other colour and version", tagText("Red", "Mine", R"(,"extra":1)"), true, false},
        {"name of another tag", tagText("Blue", "Mine", ""), false, false},
        {"empty display name", tagText("Red", "", ""), false, false},
        {"preset without date",
         R"({"color":"E41D1D","display_name":"Mine","idx":0,"name":"Red","presets":[{"name":"A","path":"/A"}],)"
         R"("show_in_menu":true,"version":1})",
         false, true},
        {"menu flag as a number",
         R"({"color":"E41D1D","display_name":"Mine","idx":0,"name":"Red","presets":[],"show_in_menu":1,)"
         R"("version":1})",
         false, true},
        {"not JSON", "{\"color\":", false, true},
        {"date past every clock",
         R"({"color":"E41D1D","display_name":"Mine","idx":0,"name":"Red","presets":[{"date_added":1.7e134,)"
         R"("name":"A","path":"/A"}],"show_in_menu":true,"version":1})",
         false, true},
        {"index past the integers",
         R"({"color":"E41D1D","display_name":"Mine","idx":4294967296,"name":"Red","presets":[],)"
         R"("show_in_menu":true,"version":1})",
         false, true},
        // A document's tree takes many times its text: bounded before it is
        // read, refused with the reason and kept aside like any bad file.
        {"nested too deep",
         tagText("Red", "Mine", R"(,"extra":)" + std::string(64, '[') + std::string(64, ']')), false, true},
        {"larger than a JSON file may be", tagText("Red", "Mine", "") + std::string(8 << 20, ' '), false,
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TagRig rig;
        rig.WriteTag("Red", c.text);
        Brenvik::testing::LogCapture log({"preset"});
        TagFile red("Red", *rig.model);
        EXPECT_EQ(red.GetData().color, "E41D1D");
        EXPECT_EQ(red.GetData().version, 1);
        EXPECT_EQ(red.GetData().display_name, c.keeps ? "Mine" : "Red");
        EXPECT_EQ(red.GetData().presets.size(), c.keeps ? 1u : 0u);
        EXPECT_EQ(log.Matching("[INVALID JSON] The json file is not valid " + rig.TagPath("Red")).size(),
                  c.invalid ? 1u : 0u);
        // A bad file stays beside the one the next save writes.
        EXPECT_EQ(std::filesystem::exists(rig.TagPath("Red") + ".invalid"), c.invalid);
        if (c.invalid)
        {
            EXPECT_EQ(rig.Read(rig.TagPath("Red") + ".invalid"), c.text);
        }
        if (c.keeps)
        {
            ASSERT_TRUE(red.SerializeJsonFile(red.GetPath(), red.GetData(), false));
            const std::string written = rig.Read(rig.TagPath("Red"));
            EXPECT_EQ(written.find("extra"), std::string::npos);
            EXPECT_NE(written.find(R"("color":"E41D1D")"), std::string::npos);
            EXPECT_NE(written.find(R"("version":1})"), std::string::npos);
        }
    }
}

TEST(TagFileTest, NamesOutsideTheBuiltInSetAreRefused)
{
    TagRig rig;
    for (const std::string name : {"red", "Pink", ""})
    {
        try
        {
            TagFile tag(name, *rig.model);
            ADD_FAILURE() << name;
        }
        catch (const CException& error)
        {
            EXPECT_EQ(std::string(error.what()).rfind("Tag " + name + " not defined.", 0), 0u);
        }
    }
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Tags_V2"), "0\n");
}

TEST(TagFileTest, PresetsAreAddedOnceRemovedWhollyAndSynchronised)
{
    TagRig rig;
    const std::string a = rig.AddPreset("A", 1);
    const std::string b = rig.AddPreset("B", 2);
    TagFile green("Green", *rig.model);
    EXPECT_FALSE(green.GetData().show_in_menu);
    green.AddPreset(a);
    EXPECT_TRUE(green.GetData().show_in_menu);
    EXPECT_EQ(rig.Query("SELECT show_in_menu FROM Tags_V2 WHERE name = 'Green'"), "1\n");
    const uint64_t firstDate = green.GetData().presets[0].date_added;
    green.AddPreset(a);
    green.AddPreset(b);
    ASSERT_EQ(green.GetData().presets.size(), 2u);
    EXPECT_EQ(green.GetData().presets[0].path, "/Morv V/User/Pads/A");
    EXPECT_EQ(green.GetData().presets[0].date_added, firstDate);
    // Two texts of one preset's path count once in the database.
    green.GetData().presets.push_back({"A", "/Morv V/User/./Pads/A", 1});
    ASSERT_TRUE(green.Save(1));
    EXPECT_EQ(rig.Query("SELECT preset_key FROM Preset_Tags_V2 ORDER BY preset_key"), "1\n2\n");
    green.GetData().presets.pop_back();

    // A tagged preset whose file went leaves the tag and the database.
    std::filesystem::remove(b);
    Brenvik::testing::LogCapture log({"GUI"});
    green.RemovePreset(a);
    EXPECT_EQ(green.GetData().presets.size(), 1u);
    ASSERT_TRUE(green.SyncDatabase());
    EXPECT_TRUE(green.GetData().presets.empty());
    EXPECT_EQ(
        log.Matching("[TagFile::CheckPresets] Couldn't find preset key or file : /Morv V/User/Pads/B").size(),
        1u);
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Preset_Tags_V2"), "0\n");
    EXPECT_EQ(rig.Query("SELECT key_id FROM Preset_Id"), "1\n");
    // Removing the last preset leaves the tag shown.
    EXPECT_TRUE(green.GetData().show_in_menu);
}

// A tag file left naming the place a preset's file moved from (its bank
// renamed by a build that did not follow, or a rename cut short) loses the
// preset at no synchronisation: the preset's row, at its place now, still
// has the tag from that same date. A file that is gone leaves the tag.
TEST(TagFileTest, AnEntryLeftAtAMovedPresetsOldPlaceFollowsItsRow)
{
    TagRig rig;
    const std::string a = rig.AddPreset("A", 1);
    const std::string b = rig.AddPreset("B", 2);
    const std::string c = rig.AddPreset("C", 3);
    {
        TagFile red("Red", *rig.model);
        for (const std::string& path : {a, b, c})
            red.AddPreset(path);
        ASSERT_TRUE(red.Save(1));
    }
    // The bank's folder and rows move; the tag file stays as it was.
    std::filesystem::rename(rig.root + "/Morv V/User/Pads", rig.root + "/Morv V/User/Keys");
    ASSERT_EQ(rig.Query("UPDATE Preset_Id SET file_path = REPLACE(file_path, '/Pads/', '/Keys/');"), "");
    std::filesystem::remove(rig.root + "/Morv V/User/Keys/C");
    for (int sync = 0; sync < 2; ++sync)
    {
        SCOPED_TRACE(sync);
        SyncBuiltInTags(*rig.model, rig.root);
        EXPECT_EQ(rig.Query("SELECT preset_key FROM Preset_Tags_V2 ORDER BY preset_key"), "1\n2\n");
        TagFile red("Red", *rig.model);
        ASSERT_EQ(red.GetData().presets.size(), 2u);
        EXPECT_EQ(red.GetData().presets[0].path, "/Morv V/User/Keys/A");
        EXPECT_EQ(red.GetData().presets[1].path, "/Morv V/User/Keys/B");
    }
}

// The lines of the log, and what a file held when each line came.
class LogWithFile : public Brenvik::testing::LogCapture
{
public:
    explicit LogWithFile(std::string path) : LogCapture({"preset"}), mPath(std::move(path)) {}
    void OnLogLine(const std::string& line) override
    {
        std::ifstream in(mPath, std::ios::binary);
        mFileThen.emplace_back(line, std::string(std::istreambuf_iterator<char>(in), {}));
        LogCapture::OnLogLine(line);
    }
    std::vector<std::pair<std::string, std::string>> mFileThen;

private:
    std::string mPath;
};

// A tag file damaged by one byte takes the tag off no preset the database
// still holds it on: the start makes the file again from the rows, says so
// once it is written, and the damaged one stays aside, moved. Green is
// hidden from menus until a preset has it: the row shows it as the file does.
TEST(TagFileTest, ADamagedTagFileKeepsTheTagOnItsPresets)
{
    const struct
    {
        const char* what;
        std::string (*damage)(std::string);
    } cases[] = {
        {"a flipped bit",
         [](std::string text)
         {
             text[0] = static_cast<char>(text[0] ^ 1);
             return text;
         }},
        {"three bytes cut off", [](std::string text) { return text.substr(0, text.size() - 3); }},
        {"a trailing comma", [](std::string text) { return text.insert(text.size() - 1, ","); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TagRig rig;
        const std::string a = rig.AddPreset("A", 1);
        const std::string b = rig.AddPreset("B", 2);
        {
            TagFile green("Green", *rig.model);
            green.AddPreset(a);
            green.AddPreset(b);
            ASSERT_TRUE(green.Save(1));
        }
        const std::string damaged = c.damage(rig.Read(rig.TagPath("Green")));
        rig.WriteTag("Green", damaged);
        LogWithFile log(rig.TagPath("Green"));
        SyncBuiltInTags(*rig.model, rig.root);
        EXPECT_EQ(rig.Query("SELECT pi.name FROM Preset_Tags_V2 pt JOIN Preset_Id pi ON pi.key_id = "
                            "pt.preset_key JOIN Tags_V2 t ON t.key_id = pt.tag_key WHERE t.name = 'Green' "
                            "ORDER BY pi.name"),
                  "A\nB\n");
        EXPECT_EQ(rig.Read(rig.TagPath("Green") + ".invalid"), damaged);
        const std::string line =
            "The tag file " + rig.TagPath("Green") + " is made again from the preset database (2 presets)";
        size_t lines = 0;
        for (const auto& [logged, fileThen] : log.mFileThen)
        {
            if (logged.find(line) == std::string::npos)
                continue;
            ++lines;
            EXPECT_NE(fileThen.find(R"("path":"/Morv V/User/Pads/B")"), std::string::npos) << fileThen;
        }
        EXPECT_EQ(lines, 1u);
        // The row as the file has it, before anything reads the file again.
        EXPECT_EQ(
            rig.Query("SELECT display_name, idx, show_in_menu, color FROM Tags_V2 WHERE name = 'Green'"),
            "Green|3|1|2C8F06\n");
        TagFile again("Green", *rig.model);
        ASSERT_TRUE(again.HasDocument());
        ASSERT_EQ(again.GetData().presets.size(), 2u);
        EXPECT_EQ(again.GetData().presets[0].path, "/Morv V/User/Pads/A");
        EXPECT_EQ(again.GetData().presets[1].name, "B");
        EXPECT_TRUE(again.GetData().show_in_menu);
    }
}

TEST(TagFileTest, SerialisingCreatesFoldersOnlyWhenAsked)
{
    TagRig rig;
    TagFile blue("Blue", *rig.model);
    const std::string elsewhere = rig.root + "/new/folder/Blue.json";
    EXPECT_FALSE(blue.SerializeJsonFile(elsewhere, blue.GetData(), false));
    EXPECT_FALSE(std::filesystem::exists(rig.root + "/new"));
    EXPECT_TRUE(blue.SerializeJsonFile(elsewhere, blue.GetData(), true));
    EXPECT_TRUE(std::filesystem::is_regular_file(elsewhere));
    // Text that is not UTF-8 is refused and the file keeps what it had.
    const std::string before = rig.Read(elsewhere);
    blue.GetData().display_name = "\xff";
    Brenvik::testing::LogCapture log({"preset"});
    EXPECT_FALSE(blue.SerializeJsonFile(elsewhere, blue.GetData(), true));
    EXPECT_EQ(log.Matching("[INVALID JSON] The json data is not valid " + elsewhere).size(), 1u);
    EXPECT_EQ(rig.Read(elsewhere), before);
    // Good data on a disk that refuses the write: the line gives the disk's
    // reason.
    blue.GetData().display_name = "Blue";
    bool written = true;
    {
        const Brenvik::testing::NoFileGrowth full;
        ASSERT_TRUE(full.IsLimited());
        written = blue.SerializeJsonFile(elsewhere, blue.GetData(), /*create=*/true);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(
        log.Matching("[INVALID JSON] The json data is not valid " + elsewhere + "File too large").size(), 1u);
    EXPECT_EQ(log.Matching("[INVALID JSON]").size(), 2u);
    EXPECT_EQ(rig.Read(elsewhere), before);
}

// A tag file that is a FIFO (or a link to one) is never waited on: the
// tag reads as its built-in row at once, the start's tag synchronisation
// ends, the FIFO is neither copied aside nor replaced, and the log says why.
TEST(TagFileTest, AFifoInATagFilesPlaceIsNeverWaitedOnNorReplaced)
{
    for (const bool linked : {false, true})
    {
        SCOPED_TRACE(linked ? "a link to a FIFO" : "a FIFO");
        TagRig rig;
        std::filesystem::create_directories(rig.root + "/Shared/Tags");
        Brenvik::testing::FifoInPlace fifo(linked ? rig.root + "/fifo" : rig.TagPath("Blue"));
        ASSERT_TRUE(fifo.Made());
        if (linked)
            std::filesystem::create_symlink(fifo.Path(), rig.TagPath("Blue"));
        Brenvik::testing::LogCapture log({"preset"});
        fifo.EndsWithin([&] { SyncBuiltInTags(*rig.model, rig.root); }, "the start's tag synchronisation");
        const bool saved = fifo.EndsWithin(
            [&]
            {
                TagFile blue("Blue", *rig.model);
                EXPECT_FALSE(blue.HasDocument());
                EXPECT_EQ(blue.GetData().name, "Blue");
                return blue.Save(1);
            },
            "a tag file's read");
        EXPECT_FALSE(saved);
        EXPECT_GE(log.Matching("[INVALID JSON] The json file is not valid " + fifo.Path()).size(), 1u);
        EXPECT_GE(log.Matching("Left alone: " + fifo.Path() + " is").size(), 1u);
        // The tag's path is the link's target: that is what a save refuses.
        EXPECT_GE(log.Matching("cannot write the file: it is a FIFO, not a regular file").size(), 1u);
        // No file was made again, and the log says why.
        EXPECT_TRUE(log.Matching("is made again").empty());
        EXPECT_GE(log.Matching("The tag file " + fifo.Path() +
                               " could not be made again from the preset database (0 presets): cannot write "
                               "the file: it is a FIFO, not a regular file")
                      .size(),
                  1u);
        EXPECT_EQ(std::filesystem::status(rig.TagPath("Blue")).type(), std::filesystem::file_type::fifo);
        EXPECT_EQ(std::filesystem::is_symlink(rig.TagPath("Blue")), linked);
        EXPECT_FALSE(std::filesystem::exists(fifo.Path() + ".invalid"));
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
