/*
 * Keeps a built-in tag in step across three places: its JSON file, the copy in memory (mData) and
 * the rows of the preset database. The parse and dump functions translate between text and
 * JsonData::Tag, and a parse either fills a whole tag or throws. Construction settles the data
 * first, from the document or the built-in row, then registers the tag and learns mTagKey, which
 * the later database calls need. AddPreset and RemovePreset change the entries in memory;
 * SyncDatabase then checks them against the disk and replaces the tag's preset rows.
 */
#include "jucebrenviklib/src/model/Json/TagFile.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "basictools/CException.h"
#include "basictools/KeptStatic.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Json/BoundedJson.h"
#include "jucebrenviklib/src/model/PresetDatabase/Database.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/basics/PlaylistFileKeys.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace Keys = TagFileKeys;
using Json = nlohmann::json;

// The reference points into the caller's document and lives no longer than it. A value that is not
// an object has no keys, so a number among the presets also ends as a missing key.
const Json& Required(const Json& object, std::string_view key)
{
    const auto found = object.find(key);
    if (found == object.end())
        throw std::runtime_error("missing key " + std::string(key));
    return *found;
}

// Numbers of any kind (a floating value truncated) and booleans.
int32_t ReadInteger(const Json& value)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    // A number past the integers' range is no count of ours, not a wrapped one.
    if (value.is_number_float())
    {
        const double number = value.get<double>();
        // Both bounds are exclusive and one past the range, since the cast truncates: 2147483647.9
        // still gives 2147483647. The negated test also refuses NaN, for which each comparison is
        // false.
        if (!(number > -2147483649.0 && number < 2147483648.0))
            throw std::runtime_error("number out of range");
        return static_cast<int32_t>(number);
    }
    // Tested before the signed read below, where 18446744073709551615 would turn into -1 and pass
    // the range check.
    if (value.is_number_unsigned() && value.get<uint64_t>() > std::numeric_limits<int32_t>::max())
        throw std::runtime_error("number out of range");
    if (value.is_number())
    {
        const int64_t number = value.get<int64_t>();
        if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
            throw std::runtime_error("number out of range");
        return static_cast<int32_t>(number);
    }
    throw std::runtime_error("not a number");
}

// A negative date becomes 0 rather than an error; one too large for 64 bits is refused.
uint64_t ReadDate(const Json& value)
{
    if (value.is_number_float())
    {
        const double date = value.get<double>();
        // The bound is 2 to the power 64, the first value the cast could not hold. NaN fails the
        // comparison and is refused with it.
        if (!(date < 18446744073709551616.0))
            throw std::runtime_error("date out of range");
        return date > 0 ? static_cast<uint64_t>(date) : 0;
    }
    if (value.is_number_unsigned())
        return value.get<uint64_t>();
    // Unsigned values have returned above, so this is where a parsed negative number such as -5
    // arrives and becomes 0.
    if (value.is_number_integer())
        return static_cast<uint64_t>(std::max<int64_t>(0, value.get<int64_t>()));
    throw std::runtime_error("not a date");
}

// The library's get throws when the value is not a string; numbers and null are not converted.
std::string ReadText(const Json& value)
{
    return value.get<std::string>();
}

uint64_t TagDateNow()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

} // namespace

namespace JsonData
{

// Unknown keys are ignored, so they are lost at the next write. One bad preset refuses the whole
// document, because a throw leaves no partly filled tag behind.
template <> Tag ParseJsonData<Tag>(const std::string& text)
{
    const Json document = ParseBoundedJson(text);
    if (!document.is_object())
        throw std::runtime_error("not an object");
    Tag tag;
    tag.version = ReadInteger(Required(document, Keys::kVersion));
    tag.idx = ReadInteger(Required(document, Keys::kIdx));
    tag.name = ReadText(Required(document, Keys::kName));
    tag.display_name = ReadText(Required(document, Keys::kDisplayName));
    tag.color = ReadText(Required(document, Keys::kColor));
    const Json& shown = Required(document, Keys::kShowInMenu);
    // Stricter than ReadInteger, which would take a 1 here: the flag must be true or false.
    if (!shown.is_boolean())
        throw std::runtime_error("show_in_menu is not a boolean");
    tag.show_in_menu = shown.get<bool>();
    const Json& presets = Required(document, Keys::kPresets);
    if (!presets.is_array())
        throw std::runtime_error("presets is not an array");
    for (const Json& element : presets)
    {
        TagPreset preset;
        preset.date_added = ReadDate(Required(element, Keys::kDateAdded));
        preset.name = ReadText(Required(element, Keys::kName));
        preset.path = ReadText(Required(element, Keys::kPath));
        tag.presets.push_back(std::move(preset));
    }
    return tag;
}

template <> std::string DumpJsonData<Tag>(const Tag& tag)
{
    // Starts as an explicit array so that a tag without presets is written as []. A default Json
    // would be written as null, which the parser above refuses.
    Json presets = Json::array();
    for (const TagPreset& preset : tag.presets)
        presets.push_back(Json{
            {Keys::kDateAdded, preset.date_added}, {Keys::kName, preset.name}, {Keys::kPath, preset.path}});
    // The version comes from the constant, not from tag.version, so a file is marked with the
    // format this function writes.
    const Json document{{Keys::kColor, tag.color},
                        {Keys::kDisplayName, tag.display_name},
                        {Keys::kIdx, tag.idx},
                        {Keys::kName, tag.name},
                        {Keys::kPresets, std::move(presets)},
                        {Keys::kShowInMenu, tag.show_in_menu},
                        {Keys::kVersion, Keys::kTagFileVersion}};
    // Compact, keys in byte order, non-ASCII as it is; bad UTF-8 throws.
    return document.dump();
}

} // namespace JsonData

// Built once, on the first call, and shared by all callers. The last four tags start hidden from
// menus and are shown when they get their first preset.
const std::vector<JsonData::Tag>& TagFile::BuiltInTags()
{
    static const KeptStatic<std::vector<JsonData::Tag>> tags(
        []
        {
            return std::vector<JsonData::Tag>{
                {1, 0, "Red", "Red", "E41D1D", true, {}},
                {1, 1, "Orange", "Orange", "CE6300", true, {}},
                {1, 2, "Yellow", "Yellow", "FFB628", true, {}},
                {1, 3, "Green", "Green", "2C8F06", false, {}},
                {1, 4, "Blue", "Blue", "0087CC", false, {}},
                {1, 5, "Purple", "Purple", "A751FF", false, {}},
                {1, 6, "Gray", "Gray", "888888", false, {}},
            };
        });
    return tags.Get();
}

// The result points into the shared list, so callers do not own it. Null means that no built-in
// tag has exactly this name.
const JsonData::Tag* TagFile::FindBuiltInTag(const std::string& name)
{
    for (const JsonData::Tag& tag : BuiltInTags())
    {
        if (tag.name == name)
            return &tag;
    }
    return nullptr;
}

std::string TagFile::GetRootFolder(const PresetBrowserModel& model)
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(model.GetDatabasePath()).parent_path();
    // Links in the folder's path are resolved. If that fails, for instance because the folder does
    // not exist, the path is used as the model gives it.
    const std::filesystem::path canonical = std::filesystem::canonical(folder, error);
    return (error ? folder : canonical).string();
}

std::string TagFile::GetTagFilePath(const std::string& root, const std::string& name)
{
    return (std::filesystem::path(root) / "Shared" / "Tags" / (name + ".json")).string();
}

// The root is worked out twice because the base class is constructed before mRoot and needs the
// file path already. Init comes last, as it reads mData, mHasDocument and mDamaged from the base.
TagFile::TagFile(const std::string& name, PresetBrowserModel& model)
    : JsonFile(GetTagFilePath(GetRootFolder(model), name), model), mRoot(GetRootFolder(model))
{
    Init(name);
}

void TagFile::Init(const std::string& name)
{
    const JsonData::Tag* builtIn = FindBuiltInTag(name);
    if (builtIn == nullptr)
    {
        BRENVIK_LOG("init", kLogError, " [TagFile::Init] Failed to init tag ", name);
        BRENVIK_THROW("Tag " + name + " not defined.");
    }
    // One failed condition replaces the whole document, presets included: a file in Red's place
    // that names itself Blue gives the plain built-in Red.
    if (!mHasDocument || mData.name != mName || mData.display_name.empty() || mData.color.empty())
        mData = *builtIn;
    // Version and colour are set whatever the file says. Its display name, index and menu flag are
    // kept and reach the row below.
    mData.version = 1;
    mData.color = builtIn->color;

    mTagKey = mModel.GetTagKeyId(mData.name);
    // The entries come back before the row is written, so that the row
    // takes the menu flag they set.
    if (mDamaged && !mTagKey.empty())
        RestoreFromDatabase();
    // An empty key means the tag has no row yet. After the insert the key is looked up again;
    // should it still be empty, SyncDatabase refuses to run.
    if (mTagKey.empty())
    {
        mModel.InsertTag(mData.name, mData.display_name, mData.idx, mData.show_in_menu, mData.color);
        mTagKey = mModel.GetTagKeyId(mData.name);
    }
    else
        mModel.UpdateTag(mTagKey, mData.name, mData.display_name, mData.idx, mData.show_in_menu, mData.color);
    if (mDamaged)
        WriteRestoredFile();
}

// Needs mTagKey. Each row gives an entry with its original date, which FindMovedPreset later
// relies on to match entries with rows.
void TagFile::RestoreFromDatabase()
{
    // A damaged file (a flipped bit, a cut end) must not take the tag off
    // every preset: the database still knows which presets hold it.
    for (const auto& [path, date] : mModel.GetTagPresetFiles(mTagKey))
        mData.presets.push_back(
            {std::filesystem::path(path).filename().string(), GetRelativePath(path), date});
    // Same rule as in AddPreset: a tag that has presets is shown. Without any, the built-in flag
    // stands.
    if (!mData.presets.empty())
        mData.show_in_menu = true;
}

// A failed write is logged, not thrown, so the tag goes on with the entries it holds in memory.
void TagFile::WriteRestoredFile()
{
    std::string why;
    if (SerializeJsonFile(mPath, mData, /*create=*/true, &why))
        BRENVIK_LOG("preset", kLogError, "The tag file ", mPath, " is made again from the preset database (",
                    mData.presets.size(), " presets)");
    else
        BRENVIK_LOG("preset", kLogError, "The tag file ", mPath,
                    " could not be made again from the preset database (", mData.presets.size(),
                    " presets): ", why);
}

std::string TagFile::GetRelativePath(const std::string& presetPath) const
{
    return mModel.GetPathRelativeToRoot(presetPath, true);
}

// The entry itself stays in memory until SyncDatabase writes its row, but the menu flag goes to
// the database at once.
void TagFile::AddPreset(const std::string& presetPath)
{
    JsonData::TagPreset entry;
    entry.name = std::filesystem::path(presetPath).filename().string();
    entry.path = GetRelativePath(presetPath);
    entry.date_added = TagDateNow();
    std::vector<JsonData::TagPreset>& presets = mData.presets;
    // Compares the stored text exactly, so "/a/./P" and "/a/P" count as two entries here;
    // SyncDatabase reduces them to one row.
    if (std::any_of(presets.begin(), presets.end(),
                    [&entry](const JsonData::TagPreset& preset) { return preset.path == entry.path; }))
        return;
    // Taken before the push, since only the step from none to one shows the tag. A hidden tag that
    // already has entries stays hidden.
    const bool wasEmpty = presets.empty();
    presets.push_back(std::move(entry));
    if (wasEmpty && !mData.show_in_menu)
    {
        mModel.SetTagShownInMenu(mTagKey, true);
        mData.show_in_menu = true;
    }
}

// Matches by the stored form of the path and leaves the menu flag alone, even when the last entry
// goes. The database rows follow at the next SyncDatabase.
void TagFile::RemovePreset(const std::string& presetPath)
{
    const std::string relative = GetRelativePath(presetPath);
    std::erase_if(mData.presets,
                  [&relative](const JsonData::TagPreset& preset) { return preset.path == relative; });
}

TagFile::TaggedFiles TagFile::UnlistedTaggedFiles() const
{
    std::set<std::string> listed;
    // Both sides are normalised before comparing, so "/a/./P" in the file covers a row for "/a/P".
    for (const JsonData::TagPreset& preset : mData.presets)
        listed.insert(std::filesystem::path(preset.path).lexically_normal().string());
    TaggedFiles files;
    for (const auto& [path, date] : mModel.GetTagPresetFiles(mTagKey))
    {
        std::error_code error;
        if (listed.count(std::filesystem::path(GetRelativePath(path)).lexically_normal().string()) == 0 &&
            std::filesystem::exists(std::filesystem::status(path, error)))
            files.emplace(std::make_pair(std::filesystem::path(path).filename().string(), date), path);
    }
    return files;
}

// A match needs the same file name and the same date, with the folder free to differ: an entry
// "/Pads/A" dated 100 finds a row for "/Keys/A" dated 100. A file that was itself renamed is not
// found.
std::string TagFile::FindMovedPreset(const JsonData::TagPreset& preset,
                                     std::optional<TaggedFiles>& unlisted) const
{
    // The rows are read at the first entry whose file is gone, so a check that finds every file in
    // place skips this query.
    if (!unlisted)
        unlisted = UnlistedTaggedFiles();
    const auto found =
        unlisted->find({std::filesystem::path(preset.path).filename().string(), preset.date_added});
    if (found == unlisted->end())
        return {};
    std::string moved = found->second;
    // Taken out so that a second entry with the same name and date cannot claim this file too. The
    // path is copied first because erasing invalidates the iterator.
    unlisted->erase(found);
    return moved;
}

// Result and mData.presets run in parallel: keys[k] belongs to the k-th kept entry. SyncDatabase
// pairs them by index.
std::vector<std::string> TagFile::CheckPresets()
{
    std::vector<std::string> keys;
    std::vector<JsonData::TagPreset> kept;
    std::optional<TaggedFiles> unlisted;
    for (JsonData::TagPreset& preset : mData.presets)
    {
        // Joined as text on purpose: the stored path starts with "/", and the path operator would
        // treat it as absolute and drop the root. "/r" and "/a/./P" give "/r/a/P".
        std::string full = std::filesystem::path(mRoot + preset.path).lexically_normal().string();
        std::error_code error;
        // A preset outside the root (the factory presets of the bundle) is
        // held by its whole path.
        if (!std::filesystem::exists(full, error) && std::filesystem::path(preset.path).is_absolute() &&
            std::filesystem::exists(preset.path, error))
            full = std::filesystem::path(preset.path).lexically_normal().string();
        // Only a file that is not there is gone: one whose folder cannot be
        // read now keeps its tag.
        const auto gone = [&error](const std::string& path)
        { return std::filesystem::status(path, error).type() == std::filesystem::file_type::not_found; };
        // An entry left where its preset was (its bank renamed by a build
        // that did not follow, a rename cut short) follows the preset's row,
        // which has the tag from the entry's date: the file is gone, not the
        // tag.
        if (gone(full))
        {
            if (std::string moved = FindMovedPreset(preset, unlisted); !moved.empty())
            {
                BRENVIK_LOG("preset", kLogNotice, "[TagFile::CheckPresets] Tag ", mData.name, " follows ",
                            preset.path, " to ", moved);
                // The entry takes the new path, so a later save writes it to the file, and full
                // changes with it so that the key lookup below uses the new place.
                preset.path = GetRelativePath(moved);
                full = std::move(moved);
            }
        }
        const int64_t key = mModel.GetPresetKeyIdFromPath(full);
        // Asked again because full may have changed above.
        if (!gone(full))
        {
            // A file without a row gets an empty key instead of being left out, which keeps the
            // two lists aligned.
            keys.push_back(key > 0 ? std::to_string(key) : std::string());
            kept.push_back(std::move(preset));
            continue;
        }
        BRENVIK_LOG("GUI", kLogError,
                    "[TagFile::CheckPresets] Couldn't find preset key or file : ", preset.path);
        // A row whose file is gone would name nothing, so the preset leaves the database along
        // with the entry.
        if (key > 0)
            mModel.DeletePreset(key, true);
    }
    mData.presets = std::move(kept);
    return keys;
}

bool TagFile::SyncDatabase()
{
    Database* database = mModel.GetDatabase();
    // Without its key the tag's rows cannot be named.
    if (database == nullptr || mTagKey.empty())
        return false;
    // Runs before the transaction opens, so what it changes in mData and the preset rows is not
    // part of this scope's rollback.
    const std::vector<std::string> keys = CheckPresets();
    ScopedTransaction transaction(*database);
    const int64_t tagKey = std::stoll(mTagKey);
    // All rows of the tag go and the current ones are inserted anew, which also clears presets
    // removed since the last time. Inside the transaction, a failed insert does not cost the old
    // rows.
    database->execute("DELETE FROM Preset_Tags_V2 WHERE tag_key = ?", {tagKey});
    std::vector<SqlValues> rows;
    // Two texts of one preset's path would break the table's key: the
    // first entry's date stands.
    std::set<std::string> seen;
    for (size_t k = 0; k < keys.size(); ++k)
    {
        // Keys "1", "2", "1" give rows for 1 and 2. An entry with an empty key stays in the tag
        // file but gets no row.
        if (keys[k].empty() || !seen.insert(keys[k]).second)
            continue;
        // The date goes as decimal text: it is unsigned and may exceed what a signed 64-bit
        // integer holds.
        rows.push_back({std::stoll(keys[k]), tagKey, std::to_string(mData.presets[k].date_added)});
    }
    // Having no rows is a success, as the delete alone is then the whole update.
    const bool inserted =
        rows.empty() ||
        database->executeEach("INSERT INTO Preset_Tags_V2 (preset_key, tag_key, date_added) VALUES (?, ?, ?)",
                              rows) == 0;
    if (!inserted)
        return false;
    // If this scope did not begin a transaction, it has none to commit and the rewrite counts as
    // done.
    return !transaction.Began() || transaction.Commit();
}

} // namespace Brenvik::JuceBrenvikLib
