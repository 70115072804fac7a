#include "jucebrenviklib/src/core/PresetBrowser/PresetFolders.h"

#include <exception>
#include <filesystem>

#include "basictools/files/Resources.h"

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
    if (path.empty() || folder.empty())
        return false;
    std::error_code error;
    const std::filesystem::path root = std::filesystem::weakly_canonical(folder, error);
    if (error)
        return false;
    const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
    if (error)
        return false;
    auto rootPart = root.begin();
    auto targetPart = target.begin();
    for (; rootPart != root.end(); ++rootPart, ++targetPart)
    {
        if (rootPart->empty())
            continue;
        if (targetPart == target.end() || *rootPart != *targetPart)
            return false;
    }
    // The folder itself is not inside it.
    return targetPart != target.end() && !targetPart->empty();
}

} // namespace Brenvik::JuceBrenvikLib
