/*
 * Works out preset locations from the configured paths, falling back to the shared pack images
 * folder when no picture folder is set.
 */
#include "jucebrenviklib/src/core/PresetBrowser/PresetFolders.h"

#include <exception>
#include <filesystem>

#include "basictools/files/Resources.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBFileOperations.h"

namespace Brenvik::JuceBrenvikLib
{

std::string PresetFolders::GetPresetsRoot() const
{
    return std::filesystem::path(mDatabasePath).parent_path().string();
}

std::string PresetFolders::GetBankImagePath(const std::string& bankName) const
{
    std::string folder = mPackImagesFolder;
    if (folder.empty())
    {
        // The shared folder's lookup can throw; callers then get an empty path instead of an
        // exception.
        try
        {
            folder = GetPackImagesFolder();
        }
        catch (const std::exception&)
        {
            return {};
        }
    }
    return folder + "/" + bankName + ".png";
}

bool PresetFolders::IsInsideFolder(const std::string& path, const std::string& folder)
{
    // The qualified name picks the namespace function, since the plain name would call this method
    // again. That function takes the folder first.
    return JuceBrenvikLib::IsInsideFolder(folder, path);
}

} // namespace Brenvik::JuceBrenvikLib
