/*
 * Prepares, fills and clears the folders used to install a pack. A TemporaryDirectory picks an
 * unused name when built, makes the folder only on Create and deletes it in its destructor.
 * CopyFolderContents hands a folder's entries one by one to CopyRecursively, which calls itself
 * for subfolders; a failed entry turns the result false, but its siblings are still tried. Nothing
 * is rolled back, so after a false result part of a pack can be in place.
 */
#include "jucebrenviklib/src/core/SoundStore/StoreFolders.h"

#include <filesystem>
#include <system_error>

#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "wrapperlib/src/model/Params/Preferences.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

namespace fs = std::filesystem;

std::string StoreQuoted(const fs::path& path)
{
    return QuotedForLog(path.string());
}

} // namespace

TemporaryDirectory::TemporaryDirectory(const std::string& parent)
{
    if (parent.empty())
        return;
    try
    {
        // Names are drawn until one is free. symlink_status makes a link to nothing count as
        // taken, where a check that follows links would call the name free.
        fs::path candidate;
        do
            candidate = fs::path(parent) / GenerateRandomHexString("%%%%-%%%%-%%%%-%%%%");
        while (fs::exists(fs::symlink_status(candidate)));
        mPath = candidate.string();
    }
    catch (const fs::filesystem_error& error)
    {
        BRENVIK_LOG("soundstore", kLogError,
                    "SoundStoreController: failed to get temporary directory path: ", error.what());
        // An empty path means there is no folder: Create and the destructor then return at once,
        // as they do for an empty parent.
        mPath.clear();
    }
}

TemporaryDirectory::~TemporaryDirectory()
{
    if (mPath.empty())
        return;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(mPath, error)))
        return;
    // The error_code form reports a failed removal instead of throwing, since an exception leaving
    // a destructor ends the program.
    fs::remove_all(mPath, error);
    if (error)
        BRENVIK_LOG("exit", kLogError,
                    "SoundStoreController: failed to delete temporary directory: ", error.message());
}

void TemporaryDirectory::Create()
{
    if (mPath.empty())
        return;
    std::error_code error;
    if (fs::is_directory(mPath, error))
        return;
    // Missing parents are made as well, but the destructor removes only the last level, so a newly
    // made parent stays.
    fs::create_directories(mPath, error);
    if (error)
        BRENVIK_LOG("init", kLogError,
                    "SoundStoreController: failed to create temporary directory: ", error.message());
}

std::string DefaultWorkingFolderParent()
{
    const std::string folder = WrapperLib::Preferences::GetUserFolder("Morv V");
    // Without a user folder the result stays empty, which TemporaryDirectory takes as no path.
    // Joining "tmp" to an empty path would give a folder relative to the current directory.
    return folder.empty() ? std::string() : (fs::path(folder) / "tmp").string();
}

bool IsSafePackName(const std::string& name)
{
    // The length 3 keeps the NUL in the set; without it the string would end before the NUL. Only
    // the exact names "." and ".." are refused, so "..." passes.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// A copy that never follows a link: a linked entry of a pack is skipped.
bool CopyRecursively(const fs::path& source, const fs::path& destinationFolder)
{
    try
    {
        const fs::file_status status = fs::symlink_status(source);
        if (fs::is_symlink(status))
        {
            BRENVIK_LOG("soundstore", kLogWarning, "Skipped the link ", StoreQuoted(source));
            return true;
        }
        // The entry keeps its own name: "pack/Presets" copied into "library" becomes
        // "library/Presets".
        const fs::path target = destinationFolder / source.filename();
        const fs::file_status targetStatus = fs::symlink_status(target);
        const bool sourceIsFolder = fs::is_directory(status);
        // The destinations are the user's: a link there to a folder (one kept
        // on another drive) is that folder, merged into and never removed.
        const fs::file_status linked = fs::is_symlink(targetStatus) ? fs::status(target) : targetStatus;
        const bool targetIsFolder = fs::is_directory(linked);
        // This asks about the target itself, not what it links to. A link to nothing would
        // otherwise pass for a free name, and the rename of a file would replace it.
        if (fs::exists(targetStatus))
        {
            if (!fs::exists(linked))
            {
                // A link to a drive not plugged in: the pack waits for it.
                BRENVIK_LOG("soundstore", kLogError, "Error when copying file: ", StoreQuoted(target),
                            " is a link to nothing");
                return false;
            }
            if (!sourceIsFolder && targetIsFolder)
            {
                // A user's folder is never given up for a pack's file.
                BRENVIK_LOG("soundstore", kLogError, "Error when copying file: ", StoreQuoted(target),
                            " is a folder");
                return false;
            }
            // A file, or a link to one, has to go first because create_directories cannot make a
            // folder where it stands.
            if (sourceIsFolder && !targetIsFolder)
                fs::remove(target);
        }
        if (!sourceIsFolder)
        {
            // Written beside the target and renamed over it: a reader never
            // sees half a file.
            const fs::path partial = target.string() + ".partial";
            try
            {
                // Overwriting lets a ".partial" left by an interrupted run be reused instead of
                // failing the copy.
                fs::copy_file(source, partial, fs::copy_options::overwrite_existing);
                fs::rename(partial, target);
            }
            catch (const fs::filesystem_error&)
            {
                // Nor is half a file left in the user's folder.
                std::error_code ignored;
                // The error_code form keeps a failed clean-up from hiding the first error, which
                // is rethrown to the outer catch to be logged.
                fs::remove(partial, ignored);
                throw;
            }
            return true;
        }
        fs::create_directories(target);
        bool ok = true;
        for (const fs::directory_entry& entry : fs::directory_iterator(source))
            ok = CopyRecursively(entry.path(), target) && ok;
        // The call stands before "&& ok" in the loop, so entries after a failed one are still
        // copied; the other way round they would be skipped.
        return ok;
    }
    catch (const fs::filesystem_error& error)
    {
        BRENVIK_LOG("soundstore", kLogError, "Error when copying file:", error.what());
        return false;
    }
}

bool CopyFolderContents(const std::string& source, const std::string& destination)
{
    try
    {
        // A source that is missing, is a file or is itself a link gives false before anything is
        // copied.
        if (!fs::is_directory(fs::symlink_status(source)))
            return false;
        bool ok = true;
        for (const fs::directory_entry& entry : fs::directory_iterator(source))
        {
            if (!CopyRecursively(entry.path(), destination))
            {
                BRENVIK_LOG("soundstore", kLogError, "Failed to copy ", StoreQuoted(entry.path()), " to ",
                            StoreQuoted(destination));
                ok = false;
            }
        }
        return ok;
    }
    catch (const fs::filesystem_error& error)
    {
        BRENVIK_LOG("soundstore", kLogError, "Error when copying file:", error.what());
        return false;
    }
}

void RemoveFolder(const std::string& path)
{
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error)))
        return;
    // The outcome is only logged, so a caller that must know whether the folder is gone has to
    // check for itself.
    fs::remove_all(path, error);
    if (error)
        BRENVIK_LOG("soundstore", kLogError, "Failed to remove folder ", path, " : ", error.message(),
                    " (error code ", error.value(), ")");
}

} // namespace Brenvik::JuceBrenvikLib
