#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "basictools/CSingleton.h"

namespace Brenvik
{

// Where the plug-in's installation files are: first the resources folder
// (set once the product's parameter file is found), then an ordered list of
// folders derived from the module file's place (installed bundle, working
// copy, program-data folder). Installation files are never opened by a fixed
// path: callers ask FindFile with a relative name.
class Resources : public CSingleton<Resources>
{
public:
    Resources();
    virtual ~Resources() = default;

    // What a look-up logs: a miss as info or as a warning, or nothing at all.
    enum class LookupLog
    {
        kMissAsInfo,
        kMissAsWarning,
        kNothing,
    };

    // Looks fileName up and gives the full path of the first match.
    bool FindFile(const std::string& fileName, std::string& fullPath, LookupLog log = LookupLog::kMissAsInfo);

    // The search itself, over an explicit resources folder and folder list;
    // folder receives the folder of the match. Shared libraries are only
    // looked for in absolute folders, never relative to the working folder.
    static bool SearchFile(const std::string& fileName, std::string& folder,
                           const std::string& resourcesFolder, const std::vector<std::string>& folders,
                           LookupLog log = LookupLog::kMissAsInfo);

    // Puts folder first in the list and makes it the resources folder.
    void AddNewResourcesPath(const std::string& folder);
    void SetResourcesFolder(const std::string& folder);
    std::string GetResourcesFolder();

    // A copy of the search folders, built on first use.
    std::vector<std::string> GetSearchFolders();

    // Read at each call: the environment names it (tests point it at their
    // own folder).
    std::string GetProgramDataFolder() const;
    const std::string& GetProductName() const { return mProductName; }

    // The parent folder of path; when that folder is named "data", its
    // parent instead, and the result is true.
    static bool GetContainingFolder(const std::string& path, std::string& folder);

    // Whether the module is one of the base libraries' test programs, which
    // run without a host or a window.
    static bool IsUiLibraryTestRun();
    static bool IsWrapperTestRun();

private:
    void EnsurePaths();
    void InitPaths();

    std::string mProductName;
    std::vector<std::string> mSearchFolders;
    std::string mResourcesFolder;
    std::mutex mLock;
    std::atomic<bool> mPathsReady{false};
};

// The installation base folder of the module file, without trailing "/".
std::string GetCurrentBinaryFolder();

// The maker's shared data folder, ending in "/"; throws std::runtime_error
// when it cannot be found.
std::string FindSharedFolder();

// The folder holding the shared library name + the platform's extension;
// throws std::runtime_error when it cannot be found.
std::string FindDylibFolder(const std::string& name);

// The full path of the shared library name, found by FindDylibFolder.
std::string MakeDylibFileName(const std::string& name);

std::string GetPackImagesFolder();

// True when something (file, folder or link target) exists at path.
bool PathExists(const std::string& path);

} // namespace Brenvik
