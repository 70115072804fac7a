#include "basictools/files/PrivateFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace Brenvik
{

namespace
{

constexpr const char* kOwnFolderPrefix = "Brenvik-";

std::string WithoutTrailingSlashes(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// The user's runtime folder, or empty; a relative value is not one.
std::string RuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/')
        return {};
    return WithoutTrailingSlashes(runtime);
}

} // namespace

std::string GetPrivateFolder()
{
    if (std::string runtime = RuntimeFolder(); !runtime.empty())
        return runtime;
    std::string base = "/tmp";
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0')
        base = WithoutTrailingSlashes(tmp);
    return (base == "/" ? std::string() : base) + "/" + kOwnFolderPrefix + std::to_string(geteuid());
}

std::string CheckPrivateFolder(bool create)
{
    const std::string folder = GetPrivateFolder();
    const bool ownFolder = RuntimeFolder().empty();
    if (ownFolder && create && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return folder + ": " + std::generic_category().message(errno);
    // Our own folder must be the folder itself, never a link another user
    // may have planted; the runtime folder is the system's to place.
    struct stat status
    {
    };
    if ((ownFolder ? ::lstat(folder.c_str(), &status) : ::stat(folder.c_str(), &status)) != 0)
        return folder + ": " + std::generic_category().message(errno);
    if (!S_ISDIR(status.st_mode))
        return folder + " is not a folder";
    if (status.st_uid != geteuid())
        return folder + " belongs to another user";
    if ((status.st_mode & 077) != 0)
        return folder + " may be written or read by other users";
    return {};
}

} // namespace Brenvik
