#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Brenvik::JuceBrenvikLib
{

// The folders of a file browser's user-folder list file ({"user-folders":
// [...]}): its string entries in order; a missing or malformed file, or a
// member that is no array, gives none.
std::vector<std::string> ReadUserFolderList(const std::string& path);
// Replaces the file (made with its folders when missing) at once with the
// list, indented; false when it cannot be written, and the old file then
// stays whole.
bool WriteUserFolderList(const std::string& path, const std::vector<std::string>& folders);

// The absolute form of an existing folder with links resolved and no "."
// or ".." steps; none for a path that does not exist, is no folder or is a
// file-system root (a whole drive is never a user folder).
std::optional<std::string> CanonicalUserFolder(const std::string& path);
// Whether path, with links resolved as far as it exists, lies strictly
// inside folder.
bool IsInsideFolder(const std::string& folder, const std::string& path);
// Whether path lies inside one of folders.
bool IsInsideAnyFolder(const std::vector<std::string>& folders, const std::string& path);

// The file a "Save As" of name writes in folder: name plus extension, when
// name is a valid single file name; none otherwise.
std::optional<std::string> SaveAsTarget(const std::string& folder, std::string_view name,
                                        std::string_view extension);

enum class MCBRemoveResult
{
    Removed,
    Missing,
    // Outside the user's folders: never touched.
    Refused,
    Failed,
};
// Removes a file, a link or an empty folder, only when it lies inside one
// of userFolders; errorText receives the system's reason of a failure.
MCBRemoveResult RemoveUserFile(const std::string& path, const std::vector<std::string>& userFolders,
                               std::string& errorText);

} // namespace Brenvik::JuceBrenvikLib
