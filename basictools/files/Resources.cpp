#include "basictools/files/Resources.h"

#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "basictools/files/ModulePaths.h"
#include "basictools/files/PathUtils.h"
#include "basictools/files/SharedLibraryExtension.h"
#include "basictools/files/SystemFolders.h"
#include "basictools/log/CLog.h"

namespace Brenvik
{

namespace
{

constexpr const char* kCategory = "description";

// Where the module file sits inside a bundle: Name.vst3/Contents/<this>/Name.so.
constexpr std::string_view kModuleFolderInBundle = "Contents/x86_64-linux";

std::string WithTrailingSlash(const std::string& folder)
{
    if (folder.empty() || folder.back() == '/')
        return folder;
    return folder + '/';
}

std::string ModuleNameWithoutExtension()
{
    return RemoveExtension(GetFileName(GetDyLibFullPath()));
}

} // namespace

Resources::Resources()
{
    std::string programData;
    const bool found = GetSystemFolder(kSystemFolderProgramData, programData);
    BRENVIK_LOG(kCategory, kLogInfo, "[CONF] ProgramData Path : ", programData);
    if (!found)
        BRENVIK_LOG(kCategory, kLogError, "[CONF] ProgramData not found - Path : ", programData);

    const std::string modulePath = GetDyLibFullPath();
    BRENVIK_LOG(kCategory, kLogNotice, "[CONF] GetDyLibFullPath filename:", modulePath);
    if (!modulePath.empty())
    {
        mProductName = RemoveExtension(GetFileName(modulePath));
        if (mProductName == "Halvec 3")
            mProductName = "Halvec 4";
        BRENVIK_LOG(kCategory, kLogNotice, "[CONF] productname:", mProductName);
    }
    else
    {
        BRENVIK_LOG(kCategory, kLogNotice, "[CONF] DyLibFullPath not found - Path : ", modulePath);
    }
}

std::string Resources::GetProgramDataFolder() const
{
    std::string folder;
    GetSystemFolder(kSystemFolderProgramData, folder);
    return RemoveTrailingSeparators(folder);
}

void Resources::EnsurePaths()
{
    if (mPathsReady.load())
        return;
    std::lock_guard<std::mutex> lock(mLock);
    if (!mPathsReady.load())
    {
        InitPaths();
        mPathsReady.store(true);
    }
}

// Called once under the lock.
void Resources::InitPaths()
{
    // parents[k] is the k-th parent folder of the module file; it turns empty
    // once the path runs out.
    std::string parents[7];
    parents[0] = GetDyLibFullPath();
    for (int k = 1; k < 7; ++k)
        parents[k] = GetParentFolder(parents[k - 1]);

    auto addWithResources = [this](const std::string& folder)
    {
        mSearchFolders.push_back(folder);
        mSearchFolders.push_back(folder + "resources/");
    };

    const std::string binaryFolder = parents[1] + "/";
    BRENVIK_LOG(kCategory, kLogNotice, "[CONF] Get Current Binary Folder absolute path:", binaryFolder);
    addWithResources(binaryFolder);

    // Nothing beside the bundle or above it: the folder that holds it (a
    // user's or the system's plug-in folder) is every other plug-in's too,
    // so what lies there is nobody's installation of this one.
    const std::string bundleResources = parents[2] + "/Resources/";
    BRENVIK_LOG(kCategory, kLogNotice, "[CONF] Get Current Bundle Resources path:", bundleResources);
    addWithResources(bundleResources);

    // A working copy running a plain test program two folders below its root.
    const std::string programWorkingCopy = parents[3] + "/data/resources/";
    BRENVIK_LOG(kCategory, kLogNotice, "[CONF] Get Working copy resources folder:", programWorkingCopy);
    mSearchFolders.push_back(programWorkingCopy);

    const std::string productFolder = GetProgramDataFolder() + "/Brenvik/" + mProductName + "/";
    BRENVIK_LOG(kCategory, kLogNotice, "[CONF] Get Program Data Product Absolute path:", productFolder);
    addWithResources(productFolder);
}

bool Resources::FindFile(const std::string& fileName, std::string& fullPath, LookupLog log)
{
    EnsurePaths();
    std::string resourcesFolder;
    std::vector<std::string> folders;
    {
        std::lock_guard<std::mutex> lock(mLock);
        resourcesFolder = mResourcesFolder;
        folders = mSearchFolders;
    }
    std::string folder;
    if (!SearchFile(fileName, folder, resourcesFolder, folders, log))
        return false;
    fullPath = folder + fileName;
    return true;
}

bool Resources::SearchFile(const std::string& fileName, std::string& folder,
                           const std::string& resourcesFolder, const std::vector<std::string>& folders,
                           LookupLog log)
{
    const bool quiet = log == LookupLog::kNothing;
    const int32_t missLevel = log == LookupLog::kMissAsWarning ? kLogWarning : kLogInfo;
    // Never relative to the working folder: anyone who can place a file where
    // the host was started could otherwise load code into it, or choose
    // where its log writes.
    auto searchable = [](const std::string& candidate) { return IsAbsolutePath(candidate); };

    if (!fileName.empty() && (fileName.front() == '/' || fileName.front() == '~'))
    {
        folder.clear();
        if (searchable(fileName) && PathExists(fileName))
            return true;
        if (!quiet)
            BRENVIK_LOG(kCategory, missLevel, "[CONF] File not found: ", fileName);
        return false;
    }

    const std::string inResources = resourcesFolder + fileName;
    if (searchable(inResources) && PathExists(inResources))
    {
        folder = resourcesFolder;
        if (!quiet)
            BRENVIK_LOG(kCategory, kLogInfo, "[CONF] File found on ", inResources);
        return true;
    }

    std::string tried;
    for (const std::string& entry : folders)
    {
        const std::string candidate = entry + fileName;
        if (!searchable(candidate))
            continue;
        if (PathExists(candidate))
        {
            folder = entry;
            if (!quiet)
                BRENVIK_LOG(kCategory, kLogInfo, "[CONF] File found on ", candidate);
            return true;
        }
        tried += candidate;
        tried += '\n';
    }
    if (!quiet)
        BRENVIK_LOG(kCategory, missLevel, "[CONF] File not found on ", tried);
    return false;
}

void Resources::AddNewResourcesPath(const std::string& folder)
{
    BRENVIK_LOG(kCategory, kLogInfo, "AddNewResourcesPath : ", folder);
    EnsurePaths();
    if (folder.empty())
        return;
    const std::string entry = WithTrailingSlash(folder);
    std::lock_guard<std::mutex> lock(mLock);
    mSearchFolders.erase(std::remove(mSearchFolders.begin(), mSearchFolders.end(), entry),
                         mSearchFolders.end());
    mSearchFolders.insert(mSearchFolders.begin(), entry);
    mResourcesFolder = entry;
}

void Resources::SetResourcesFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(mLock);
    mResourcesFolder = WithTrailingSlash(folder);
}

std::string Resources::GetResourcesFolder()
{
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(mLock);
        folder = mResourcesFolder;
    }
    if (folder.empty())
        BRENVIK_LOG(kCategory, kLogError, "Resources Folder not yet defined");
    return folder;
}

std::vector<std::string> Resources::GetSearchFolders()
{
    EnsurePaths();
    std::lock_guard<std::mutex> lock(mLock);
    return mSearchFolders;
}

bool Resources::GetContainingFolder(const std::string& path, std::string& folder)
{
    folder = GetParentFolder(path);
    if (GetFileName(RemoveTrailingSeparators(folder)) != "data")
        return false;
    folder = GetParentFolder(folder);
    return true;
}

bool Resources::IsUiLibraryTestRun()
{
    const std::string name = ModuleNameWithoutExtension();
    return name == "jucebrenviklibtests" || name == "libjucebrenviklibtests";
}

bool Resources::IsWrapperTestRun()
{
    const std::string name = ModuleNameWithoutExtension();
    return name == "wrapperlibtests" || name == "libwrapperlibtests";
}

std::string GetCurrentBinaryFolder()
{
    std::string folder = GetParentFolder(GetDyLibFullPath());
    if (folder.size() > kModuleFolderInBundle.size() && folder.ends_with(kModuleFolderInBundle))
        folder = GetParentFolder(GetParentFolder(GetParentFolder(folder)));
    if (GetFileName(RemoveTrailingSeparators(folder)) == "data")
        return GetParentFolder(folder);
    return GetParentFolder(GetParentFolder(folder));
}

std::string FindSharedFolder()
{
    const std::string candidates[] = {
        GetCurrentBinaryFolder() + "/data/Shared/",
        CSingleton<Resources>::GetInstance()->GetProgramDataFolder() + "/Brenvik/Shared/",
    };
    for (const std::string& candidate : candidates)
    {
        if (PathExists(candidate))
            return candidate;
    }
    throw std::runtime_error("ERROR : unable to find Shared folder");
}

std::string FindDylibFolder(const std::string& name)
{
    Resources& resources = *CSingleton<Resources>::GetInstance();
    const std::string file = name + std::string(kSharedLibraryExtension);
    const std::string binaryFolder = GetCurrentBinaryFolder();
    const std::string resourcesFolder = resources.GetResourcesFolder();

    // Never the working folder: a candidate that does not start at the root
    // (an empty resources folder, an unknown module path) is skipped.
    const std::string candidates[] = {
        !resourcesFolder.empty() ? resourcesFolder + "../Shared/" + file
                                 : binaryFolder + "/data/Shared/" + file,
        binaryFolder + "/Shared/" + file,
        binaryFolder + "/../../Shared/" + file,
        resources.GetResourcesFolder() + "../../Shared/" + file,
        resources.GetProgramDataFolder() + "/Brenvik/Shared/" + file,
    };
    for (const std::string& candidate : candidates)
    {
        if (IsAbsolutePath(candidate) && PathExists(candidate))
            return GetParentFolder(candidate);
    }
    throw std::runtime_error("ERROR : unable to find " + name + " folder");
}

std::string MakeDylibFileName(const std::string& name)
{
    return FindDylibFolder(name) + "/" + name + std::string(kSharedLibraryExtension);
}

std::string GetPackImagesFolder()
{
    return FindSharedFolder() + "/images/tarn8_images/packs";
}

bool PathExists(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0;
}

} // namespace Brenvik
