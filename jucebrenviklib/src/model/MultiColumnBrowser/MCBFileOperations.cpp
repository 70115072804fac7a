/*
 * Reads and writes the list of user folders and decides which paths a browser may write to or
 * delete. The decisions rest on Resolved, which makes a path absolute and follows its links, and
 * on Contains, which compares two such paths. An error while resolving gives an empty path, and
 * Contains answers false for that, so failures end in a refusal.
 */
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBFileOperations.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <nlohmann/json.hpp>

#include "basictools/files/AtomicFileWrite.h"
#include "basictools/files/RegularFileStream.h"
#include "jucebrenviklib/src/model/basics/PresetNameRules.h"

namespace Brenvik::JuceBrenvikLib
{
namespace fs = std::filesystem;
namespace
{

// The path with links resolved as far as it exists; empty on error.
fs::path Resolved(const std::string& path)
{
    std::error_code error;
    // Made absolute first, so that a relative path whose beginning does not exist can still be
    // compared with absolute folders.
    fs::path absolute = fs::absolute(path, error);
    if (error)
        return {};
    fs::path resolved = fs::weakly_canonical(absolute, error);
    return error ? fs::path() : resolved;
}

// Whether target lies strictly below base, element by element.
bool Contains(const fs::path& base, const fs::path& target)
{
    if (base.empty() || target.empty())
        return false;
    auto t = target.begin();
    // Whole elements are compared, not characters: /u/ab is not inside /u/a, though the text
    // starts the same.
    for (auto b = base.begin(); b != base.end(); ++b)
    {
        // A trailing separator gives an empty last element.
        if (b->empty())
            continue;
        if (t == target.end() || *b != *t)
            return false;
        ++t;
    }
    // Something must remain after the base, so a folder does not contain itself, with or without a
    // trailing separator.
    for (; t != target.end(); ++t)
        if (!t->empty())
            return true;
    return false;
}

} // namespace

std::vector<std::string> ReadUserFolderList(const std::string& path)
{
    std::vector<std::string> folders;
    std::error_code error;
    if (path.empty() || !fs::exists(fs::status(path, error)) || error)
        return folders;
    RegularFileStream in(path);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    // The last argument turns exceptions off; malformed or empty text then gives a discarded
    // value, tested next.
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return folders;
    const auto found = document.find("user-folders");
    if (found == document.end() || !found->is_array())
        return folders;
    for (const nlohmann::json& entry : *found)
        if (entry.is_string())
            folders.push_back(entry.get<std::string>());
    return folders;
}

bool WriteUserFolderList(const std::string& path, const std::vector<std::string>& folders)
{
    // The document starts empty, so any other member the old file had is not carried over.
    nlohmann::json document = nlohmann::json::object();
    document["user-folders"] = folders;
    std::error_code error;
    const fs::path parent = fs::path(path).parent_path();
    // The error is not looked at here: if the folders cannot be made, the write below fails and
    // returns false.
    if (!parent.empty())
        fs::create_directories(parent, error);
    return !path.empty() && WriteFileAtomically(path, document.dump(4) + "\n");
}

std::optional<std::string> CanonicalUserFolder(const std::string& path)
{
    if (path.empty())
        return std::nullopt;
    std::error_code error;
    const fs::path canonical = fs::canonical(fs::absolute(path, error), error);
    if (error || !fs::is_directory(canonical, error) || error)
        return std::nullopt;
    // Checked on the resolved path, so a link to the root or a path such as /a/.. is turned down
    // too.
    if (canonical == canonical.root_path())
        return std::nullopt;
    return canonical.string();
}

bool IsInsideFolder(const std::string& folder, const std::string& path)
{
    return Contains(Resolved(folder), Resolved(path));
}

bool IsInsideAnyFolder(const std::vector<std::string>& folders, const std::string& path)
{
    for (const std::string& folder : folders)
        if (IsInsideFolder(folder, path))
            return true;
    return false;
}

std::optional<std::string> SaveAsTarget(const std::string& folder, std::string_view name,
                                        std::string_view extension)
{
    if (CheckNameValidity(name) != kNameValid || !IsSafePathComponent(name))
        return std::nullopt;
    const std::string fileName = std::string(name) + std::string(extension);
    // Checked again because the extension can make a valid name into an invalid file name.
    if (!IsSafePathComponent(fileName))
        return std::nullopt;
    if (folder.empty())
        return fileName;
    const std::string target = (fs::path(folder) / fileName).string();
    // An existing link of that name in the folder resolves to its target, so one leading outside
    // gives no target.
    if (!IsInsideFolder(folder, target))
        return std::nullopt;
    return target;
}

MCBRemoveResult RemoveUserFile(const std::string& path, const std::vector<std::string>& userFolders,
                               std::string& errorText)
{
    std::error_code error;
    // Does not follow links, so a link whose target is gone still counts as existing and can be
    // removed.
    const fs::file_status status = fs::symlink_status(path, error);
    if (error || !fs::exists(status))
        return MCBRemoveResult::Missing;
    // A link is judged by where it lies, not by where it points: removing
    // it leaves its target alone.
    fs::path place = fs::absolute(path, error);
    if (!error && fs::is_symlink(status))
    {
        // Only the parent is resolved and the link's own name is put back: /u/a/link is judged as
        // lying in /u/a, wherever it leads.
        const fs::path folder = Resolved(place.parent_path().string());
        place = folder.empty() ? fs::path() : folder / place.filename();
    }
    else if (!error)
        place = Resolved(place.string());
    bool inside = false;
    for (const std::string& folder : userFolders)
        inside = inside || Contains(Resolved(folder), place);
    if (error || !inside)
        return MCBRemoveResult::Refused;
    // remove returns false without an error when nothing was there any more, hence the fixed text.
    if (!fs::remove(path, error) || error)
    {
        errorText = error ? error.message() : "not removed";
        return MCBRemoveResult::Failed;
    }
    return MCBRemoveResult::Removed;
}

} // namespace Brenvik::JuceBrenvikLib
