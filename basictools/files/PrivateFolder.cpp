#include "basictools/files/PrivateFolder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <system_error>
#include <utility>

#include "basictools/log/CLog.h"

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

// The named folder of our own under the temporary folder.
std::string NamedOwnFolder()
{
    std::string base = "/tmp";
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0')
        base = WithoutTrailingSlashes(tmp);
    return (base == "/" ? std::string() : base) + "/" + kOwnFolderPrefix + std::to_string(geteuid());
}

// The folder made in place of a named one that was held, for as long as the
// environment names that one and something holds it.
struct Substitute
{
    std::mutex mutex;
    std::string named;
    std::string made;
    // Held while taking a folder and while removing one, so that a take
    // never checks a folder that a last release then removes.
    std::mutex takeMutex;
    std::weak_ptr<void> hold;
};

Substitute& TheSubstitute()
{
    static Substitute substitute;
    return substitute;
}

std::string SubstituteFor(const std::string& named)
{
    Substitute& substitute = TheSubstitute();
    std::lock_guard<std::mutex> lock(substitute.mutex);
    return substitute.named == named ? substitute.made : std::string();
}

std::string SystemError(const std::string& folder)
{
    return folder + ": " + std::generic_category().message(errno);
}

// Why folder may not be used, or "". A folder of our own must be the folder
// itself, never a link another user may have planted; the runtime folder is
// the system's to place.
std::string CheckFolder(const std::string& folder, bool followLinks)
{
    struct stat status
    {
    };
    if ((followLinks ? ::stat(folder.c_str(), &status) : ::lstat(folder.c_str(), &status)) != 0)
        return SystemError(folder);
    if (!S_ISDIR(status.st_mode))
        return folder + " is not a folder";
    if (status.st_uid != geteuid())
        return folder + " belongs to another user";
    if ((status.st_mode & 077) != 0)
        return folder + " may be written or read by other users";
    return {};
}

// Our sockets and their locks in a folder made in place of the named one,
// then the folder when nothing else (a session's database) is left in it.
void RemoveSubstitute(const std::string& made)
{
    Substitute& substitute = TheSubstitute();
    std::lock_guard<std::mutex> take(substitute.takeMutex);
    {
        std::lock_guard<std::mutex> lock(substitute.mutex);
        // Taken again meanwhile, or already replaced.
        if (substitute.made != made || !substitute.hold.expired())
            return;
    }
    if (DIR* folder = ::opendir(made.c_str()))
    {
        while (const dirent* entry = ::readdir(folder))
        {
            if (std::string_view(entry->d_name).rfind("Brenvik.", 0) == 0)
                ::unlinkat(::dirfd(folder), entry->d_name, 0);
        }
        ::closedir(folder);
    }
    if (::rmdir(made.c_str()) != 0)
        return;
    std::lock_guard<std::mutex> lock(substitute.mutex);
    substitute.named.clear();
    substitute.made.clear();
}

struct SubstituteHold
{
    explicit SubstituteHold(std::string folder) : made(std::move(folder)) {}
    SubstituteHold(const SubstituteHold&) = delete;
    SubstituteHold& operator=(const SubstituteHold&) = delete;
    ~SubstituteHold() { RemoveSubstitute(made); }
    const std::string made;
};

// The hold on folder when it is the one made in place of the named one,
// else empty. Called with the take mutex held.
PrivateFolderHold HoldSubstitute(Substitute& substitute, const std::string& folder)
{
    std::lock_guard<std::mutex> lock(substitute.mutex);
    if (substitute.made.empty() || substitute.made != folder)
        return {};
    PrivateFolderHold hold = substitute.hold.lock();
    if (!hold)
    {
        hold = std::make_shared<SubstituteHold>(substitute.made);
        substitute.hold = hold;
    }
    return hold;
}

} // namespace

std::string GetPrivateFolder()
{
    if (std::string runtime = RuntimeFolder(); !runtime.empty())
        return runtime;
    const std::string named = NamedOwnFolder();
    const std::string made = SubstituteFor(named);
    return made.empty() ? named : made;
}

std::string CheckPrivateFolder(bool create)
{
    if (std::string runtime = RuntimeFolder(); !runtime.empty())
        return CheckFolder(runtime, true);
    const std::string named = NamedOwnFolder();
    if (const std::string made = SubstituteFor(named); !made.empty())
        return CheckFolder(made, false);
    if (create && ::mkdir(named.c_str(), 0700) != 0 && errno != EEXIST)
        return SystemError(named);
    return CheckFolder(named, false);
}

std::string TakePrivateFolder(PrivateFolderHold& hold)
{
    // Let go of after the take's lock: a last release takes that lock.
    const PrivateFolderHold previous = std::move(hold);
    hold.reset();
    Substitute& substitute = TheSubstitute();
    std::lock_guard<std::mutex> take(substitute.takeMutex);
    std::string refusal = CheckPrivateFolder(true);
    if (refusal.empty())
    {
        hold = HoldSubstitute(substitute, GetPrivateFolder());
        return refusal;
    }
    if (!RuntimeFolder().empty())
        return refusal;
    const std::string named = NamedOwnFolder();
    // A new name each time: one that was made and lost again (a cleaner
    // removed it) could be taken by whoever saw it.
    std::string made = named + "-XXXXXX";
    if (::mkdtemp(made.data()) == nullptr)
        return refusal + "; no folder can be made beside it: " + SystemError(made);
    if (std::string unusable = CheckFolder(made, false); !unusable.empty())
        return refusal + "; " + unusable;
    {
        std::lock_guard<std::mutex> lock(substitute.mutex);
        substitute.named = named;
        substitute.made = made;
        substitute.hold.reset();
    }
    hold = HoldSubstitute(substitute, made);
    BRENVIK_LOG("common", kLogWarning, "The private folder ", named, " cannot be used (", refusal,
                "): using ", made, " in its place");
    return {};
}

} // namespace Brenvik
