#pragma once

#include <filesystem>
#include <string>

// The files of the store: its private working folder, the pack names that
// may name a folder, and the copies and removals that install a pack. None
// follows a pack's link, and a removal takes a link, not what it points at.
namespace Brenvik::JuceBrenvikLib
{

// The store's private working folder, removed with everything in it when it
// goes.
class TemporaryDirectory
{
public:
    // A fresh "xxxx-xxxx-xxxx-xxxx" name under parent; empty parent: no path.
    explicit TemporaryDirectory(const std::string& parent);
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    void Create();
    const std::string& GetPath() const { return mPath; }

private:
    std::string mPath;
};

// The folder the plug-in gives the working folder: "tmp" of the user's
// product folder.
std::string DefaultWorkingFolderParent();
// A pack name that can name a folder: not empty, no "/", no "\\", no NUL,
// not "." or "..".
bool IsSafePackName(const std::string& name);
// Copies source into destinationFolder; a linked entry is skipped, and a
// user's folder (or link to one) is merged into, never replaced by a file,
// and a user's link to nothing stays.
// False, logged, on a failure.
bool CopyRecursively(const std::filesystem::path& source, const std::filesystem::path& destinationFolder);
// The copy of source's entries into destination; false, logged, when one
// could not be copied.
bool CopyFolderContents(const std::string& source, const std::string& destination);
void RemoveFolder(const std::string& path);

} // namespace Brenvik::JuceBrenvikLib
