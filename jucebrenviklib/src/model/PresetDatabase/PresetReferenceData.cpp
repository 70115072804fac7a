/*
 * Fills the database tables whose content comes from XML and tag files instead of preset files.
 * Both XML imports work in two phases: they read all items of the file into memory, where a
 * malformed one throws, and only then open a transaction and change rows. SyncBuiltInTags brings
 * each built-in tag and its file into line first and afterwards deletes what belongs to no
 * built-in tag or no existing preset. The functions keep no state between calls, and without a
 * database none of them touches a row.
 */
#include "jucebrenviklib/src/model/PresetDatabase/PresetReferenceData.h"

#include <filesystem>

#include "basictools/log/CLog.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLReader.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/Json/TagFile.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr const char* kReferenceLogCategory = "database";

// One item of the featured file, held in memory until all items have been read.
struct FeaturedEntry
{
    std::string path;
    bool ignoreMissing = false;
};

// Calls visit for each direct child of the root named "item", in file order, and skips other
// nodes. The root must exist, which callers check first. An exception from visit ends the walk and
// reaches the caller.
template <typename Visit> void ForEachItem(const XMLReader& reader, Visit visit)
{
    for (const XmlNode* item = reader.GetRoot()->first_node(); item != nullptr; item = item->next_sibling())
    {
        if (NameOf(item) == "item")
            visit(item);
    }
}

} // namespace

void ImportFeaturedPresets(PresetBrowserModel& model, const std::string& file, const std::string& presetsRoot,
                           int32_t instrumentKey)
{
    Database* database = model.GetDatabase();
    if (database == nullptr)
        return;
    const XMLReader reader(file);
    // Returning here keeps the old rows. A readable file without items does go on, and it clears
    // the instrument's rows.
    if (!reader.IsOpened() || reader.GetRoot() == nullptr)
        return;
    // Read every item before any row goes: a bad item must not leave the
    // product without its featured presets.
    std::vector<FeaturedEntry> entries;
    ForEachItem(reader,
                [&](const XmlNode* item)
                {
                    FeaturedEntry& entry = entries.emplace_back();
                    // The path follows the root, a separator between them
                    // or not.
                    std::string relative = GetAttributeString(item, "path");
                    // Leading slashes have to go because std::filesystem's operator/ drops the
                    // left side when the right side is absolute: "/Morv V/A.preset" would lose
                    // presetsRoot. A path made of slashes alone becomes empty.
                    relative.erase(0, relative.find_first_not_of('/'));
                    // The result is compared with Preset_Id.file_path as text, so "." and ".."
                    // parts and doubled separators are resolved first.
                    entry.path = (std::filesystem::path(presetsRoot) / relative).lexically_normal().string();
                    const XMLUtils::FoundAttribute ignore =
                        XMLUtils::FindAttribute(item, "ignore-not-existing");
                    // Without the attribute ignoreMissing stays false and a missing preset is
                    // logged. A value that cannot be read as a boolean throws, still before any
                    // row changes.
                    if (ignore)
                        entry.ignoreMissing =
                            ParseBoolAttributeValue(ValueOf(ignore.attribute), "ignore-not-existing", "item");
                });

    ScopedTransaction transaction(*database);
    // Restricted to one instrument, so the featured rows of the others stay.
    database->execute("DELETE FROM Featured WHERE instrument_key = ?", {int64_t{instrumentKey}});
    // Counts down from the number of items: for A, X, C with X not in the database, A gets 3, X
    // uses up 2 and C gets 1.
    int64_t index = static_cast<int64_t>(entries.size());
    for (const FeaturedEntry& entry : entries)
    {
        // Declared inside the loop so that it starts empty for each entry; still empty after the
        // query means that no preset has this path.
        std::string key;
        database->execute("SELECT key_id FROM Preset_Id WHERE file_path = ?", {entry.path},
                          SingleTextRowCallback, &key);
        if (!key.empty())
        {
            database->execute(
                "INSERT INTO Featured (instrument_key, preset_key, featured_idx) VALUES (?, ?, ?)",
                {int64_t{instrumentKey}, LeadingNumber(key.c_str()), index});
        }
        else if (!entry.ignoreMissing)
        {
            BRENVIK_LOG(kReferenceLogCategory, kLogError, "Preset ", entry.path, " from ",
                        kFeaturedPresetsFileName, " not found in db.");
        }
        // A preset that is missing still takes its place in the order.
        --index;
    }
    transaction.Commit();
}

void ImportDescriptions(PresetBrowserModel& model, const std::string& file)
{
    Database* database = model.GetDatabase();
    // With an error code exists() gives false on failure instead of throwing. The check comes
    // before the reader so that a missing file passes without a log line.
    std::error_code error;
    if (database == nullptr || !std::filesystem::exists(file, error))
        return;
    const XMLReader reader(file);
    if (!reader.IsOpened() || reader.GetRoot() == nullptr)
        return;
    // Each row holds the display name, the item name and the description in the order of the
    // INSERT below; the lookup uses the first two, the update the third.
    std::vector<SqlValues> rows;
    ForEachItem(reader,
                [&](const XmlNode* item)
                {
                    rows.push_back({GetAttributeString(item, "table_display_name"),
                                    GetAttributeString(item, "name"),
                                    GetAttributeString(item, "description")});
                });
    // A pair that is already stored takes each text of the file in turn; a
    // new pair keeps the first text the file gives it.
    ScopedTransaction transaction(*database);
    // New pairs are collected and inserted after the loop. A second item for the same new pair
    // therefore finds no stored row either and is collected too; OR IGNORE then drops it, which is
    // how the first text wins.
    std::vector<SqlValues> additions;
    for (const SqlValues& row : rows)
    {
        std::string key;
        database->execute("SELECT key_id FROM Descriptions WHERE table_display_name = ? AND name = ?",
                          {row[0], row[1]}, SingleTextRowCallback, &key);
        if (key.empty())
            additions.push_back(row);
        else
            database->execute("UPDATE Descriptions SET description = ? WHERE key_id = ?",
                              {row[2], LeadingNumber(key.c_str())});
    }
    if (!additions.empty())
        database->executeEach(
            "INSERT OR IGNORE INTO Descriptions (table_display_name, name, description) VALUES (?, ?, ?)",
            additions);
    transaction.Commit();
}

std::string GetTagsFolder(const std::string& presetsRoot)
{
    return (std::filesystem::path(presetsRoot) / "Shared" / "Tags").string();
}

// The folder is created even when there is no database. The steps have an order: the built-in tags
// are synchronised first, then links are deleted, and tags last.
void SyncBuiltInTags(PresetBrowserModel& model, const std::string& presetsRoot)
{
    std::filesystem::create_directories(GetTagsFolder(presetsRoot));
    Database* database = model.GetDatabase();
    if (database == nullptr)
        return;
    // The tag files are the lasting record: they rebuild the rows.
    SqlValues names;
    for (const JsonData::Tag& builtIn : TagFile::BuiltInTags())
    {
        TagFile tag(builtIn.name, model);
        // The file is written only when SyncDatabase returns true.
        if (tag.SyncDatabase())
            tag.SerializeJsonFile(tag.GetPath(), tag.GetData(), true);
        names.emplace_back(builtIn.name);
    }
    // One placeholder for each built-in name, used by both deletes below with the same values:
    // three names would give "(?, ?, ?)".
    const std::string builtIn = "(" + SqlPlaceholders(names.size()) + ")";
    // Links go with their tag or their preset, never left pointing nowhere.
    ScopedTransaction transaction(*database);
    database->execute("DELETE FROM Preset_Tags_V2 WHERE preset_key NOT IN (SELECT key_id FROM Preset_Id)");
    // Has to run before the tags are deleted, since the subquery finds the keys of the unwanted
    // tags through their rows in Tags_V2.
    database->execute(
        "DELETE FROM Preset_Tags_V2 WHERE tag_key IN (SELECT key_id FROM Tags_V2 WHERE name NOT IN " +
            builtIn + ")",
        names);
    database->execute("DELETE FROM Tags_V2 WHERE name NOT IN " + builtIn, names);
    transaction.Commit();
}

} // namespace Brenvik::JuceBrenvikLib
