#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "jucebrenviklib/src/model/Json/JsonFile.h"

namespace Brenvik::JuceBrenvikLib
{

namespace JsonData
{
// One tagged preset; path is relative to the preset root, leading "/" kept.
struct TagPreset
{
    std::string name;
    std::string path;
    uint64_t date_added = 0;
};

// The content of one tag file.
struct Tag
{
    int32_t version = 1;
    int32_t idx = 0;
    std::string name;
    std::string display_name;
    std::string color;
    bool show_in_menu = false;
    std::vector<TagPreset> presets;
};
} // namespace JsonData

// One of the seven built-in tags: its file root/"Shared"/"Tags"/name.json
// and its rows of Tags_V2 and Preset_Tags_V2. Construct, change, sync,
// save, destroy; the caller's thread and database connection.
class TagFile : public JsonFile<JsonData::Tag>
{
public:
    // Registers the tag's row. Throws CException "Tag <name> not defined."
    // for a name that is not built in (case counts).
    TagFile(const std::string& name, PresetBrowserModel& model);

    // By full path; a path the tag holds already keeps its first date. The
    // first preset of a tag hidden from menus shows it.
    void AddPreset(const std::string& presetPath);
    // Every entry of the preset goes.
    void RemovePreset(const std::string& presetPath);
    // Drops entries whose file is gone (with their presets' rows; an entry
    // whose preset's row moved with the tag follows it instead), then
    // rewrites the tag's Preset_Tags_V2 rows; false (rolled back) on failure.
    bool SyncDatabase() override;

    const std::string& GetTagKey() const { return mTagKey; }
    // The form stored in the file.
    std::string GetRelativePath(const std::string& presetPath) const;
    const std::string& GetRootFolder() const { return mRoot; }

    // In idx order.
    static const std::vector<JsonData::Tag>& BuiltInTags();
    static const JsonData::Tag* FindBuiltInTag(const std::string& name);
    static std::string GetTagFilePath(const std::string& root, const std::string& name);
    // The preset root: the folder of the model's database.
    static std::string GetRootFolder(const PresetBrowserModel& model);

private:
    void Init(const std::string& name);
    // The entries of a damaged file, from the tag's rows; then the file
    // written with them.
    void RestoreFromDatabase();
    void WriteRestoredFile();
    // The preset keys of the kept entries, by relative path.
    std::vector<std::string> CheckPresets();
    // The files of the tag's rows that no entry names and that are there,
    // by file name and the date they were tagged on.
    using TaggedFiles = std::multimap<std::pair<std::string, uint64_t>, std::string>;
    TaggedFiles UnlistedTaggedFiles() const;
    // Where the row of an entry whose file is gone has its preset now (the
    // file's full path, taken out of unlisted, read on first use); empty
    // when no row has it.
    std::string FindMovedPreset(const JsonData::TagPreset& preset,
                                std::optional<TaggedFiles>& unlisted) const;

    std::string mRoot;
    std::string mTagKey;
};

} // namespace Brenvik::JuceBrenvikLib
