#include "jucebrenviklib/src/model/PresetDatabase/SqliteSharedMemory.h"

#include <sys/mman.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "basictools/log/CLog.h"

namespace Brenvik::JuceBrenvikLib
{

namespace SqliteHandles
{

// The start of SQLite's sqlite3_file and sqlite3_io_methods (versions 1 to
// 3), which are part of its stable interface.
struct IoMethods;
struct SqliteFile
{
    const IoMethods* methods;
};
struct IoMethods
{
    int version;
    int (*close)(SqliteFile*);
    int (*read)(SqliteFile*, void*, int, long long);
    int (*write)(SqliteFile*, const void*, int, long long);
    int (*truncate)(SqliteFile*, long long);
    int (*sync)(SqliteFile*, int);
    int (*fileSize)(SqliteFile*, long long*);
    int (*lock)(SqliteFile*, int);
    int (*unlock)(SqliteFile*, int);
    int (*checkReservedLock)(SqliteFile*, int*);
    int (*fileControl)(SqliteFile*, int, void*);
    int (*sectorSize)(SqliteFile*);
    int (*deviceCharacteristics)(SqliteFile*);
    int (*shmMap)(SqliteFile*, int, int, int, void volatile**);
    int (*shmLock)(SqliteFile*, int, int, int);
    void (*shmBarrier)(SqliteFile*);
    int (*shmUnmap)(SqliteFile*, int);
    int (*fetch)(SqliteFile*, long long, int, void**);
    int (*unfetch)(SqliteFile*, long long, void*);
};

} // namespace SqliteHandles

using SqliteHandles::IoMethods;
using SqliteHandles::SqliteFile;

namespace
{

// SQLITE_IOERR_SHMSIZE: the shared memory could not be given the size asked.
constexpr int kSharedMemorySizeError = 10 | (19 << 8);
constexpr int kLastKnownVersion = 3;

// Why the pages of a mapped region have no blocks behind them; empty when
// they have.
std::string BackPages(volatile void* region, int size, const std::string& shmPath)
{
    const auto pageSize = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto address = reinterpret_cast<uintptr_t>(region);
    const uintptr_t start = address & ~(pageSize - 1);
    const uintptr_t end = address + static_cast<uintptr_t>(size);
    // A write fault taken in advance: the file system gives each page its
    // blocks, or says it cannot, without a signal.
    if (::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE) == 0)
        return {};
    const int error = errno;
    if (error == EFAULT)
        return "the disk has no room for the pages of " + shmPath;
    if (error != EINVAL)
        return "its pages could not be backed: " + std::string(std::strerror(error));
    // A kernel without the call: a file system whose blocks are smaller
    // than a page must have room for the whole region.
    struct statvfs disk
    {
    };
    if (::statvfs(shmPath.c_str(), &disk) != 0 || disk.f_frsize >= pageSize ||
        static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize >= 4 * static_cast<uint64_t>(size))
        return {};
    return "the disk has " + std::to_string(disk.f_bavail * disk.f_frsize / 1024) +
           " KB free, too little to back the pages of " + shmPath;
}

} // namespace

// A copy of SQLite's methods with the mapping ours; the copy comes first,
// so that a handle's methods lead back to the original and the guard.
struct SharedMemoryGuard::Methods
{
    IoMethods copy;
    const IoMethods* original;
    SharedMemoryGuard* guard;

    static int Map(SqliteFile* file, int region, int size, int extend, void volatile** mapped)
    {
        const auto& self = *reinterpret_cast<const Methods*>(file->methods);
        const int result = self.original->shmMap(file, region, size, extend, mapped);
        if (result != 0 || mapped == nullptr || *mapped == nullptr)
            return result;
        const std::string& path = self.guard->mDatabasePath;
        std::string why = BackPages(*mapped, size, path + "-shm");
        if (why.empty())
            return result;
        BRENVIK_LOG("database", kLogError, "The preset database ", path,
                    " cannot be read: its shared memory file is not backed by the disk (", why, ")");
        self.guard->NoteFailure(std::move(why));
        // SQLite keeps what it is handed even with the error: the next
        // statement would write into the mapping without asking again.
        *mapped = nullptr;
        return kSharedMemorySizeError;
    }
};

std::unique_ptr<SharedMemoryGuard> SharedMemoryGuard::Install(void* file, std::string databasePath)
{
    auto* handle = static_cast<SqliteFile*>(file);
    if (handle == nullptr || handle->methods == nullptr || handle->methods->version < 2 ||
        handle->methods->shmMap == nullptr)
        return nullptr;
    std::unique_ptr<SharedMemoryGuard> guard(new SharedMemoryGuard);
    guard->mMethods = std::make_unique<Methods>();
    Methods& methods = *guard->mMethods;
    const IoMethods& original = *handle->methods;
    // Only the methods its version has: a version-2 table ends before the
    // fetches. Methods of a later version than these are not copied: SQLite
    // does without them.
    std::memcpy(&methods.copy, &original,
                original.version >= kLastKnownVersion ? sizeof(IoMethods) : offsetof(IoMethods, fetch));
    methods.copy.version = std::min(original.version, kLastKnownVersion);
    methods.copy.shmMap = &Methods::Map;
    methods.original = &original;
    methods.guard = guard.get();
    guard->mDatabasePath = std::move(databasePath);
    handle->methods = &methods.copy;
    return guard;
}

SharedMemoryGuard::~SharedMemoryGuard() = default;

void SharedMemoryGuard::NoteFailure(std::string why)
{
    const std::lock_guard<std::mutex> lock(mFailureMutex);
    mFailure = std::move(why);
}

std::string SharedMemoryGuard::TakeFailure()
{
    const std::lock_guard<std::mutex> lock(mFailureMutex);
    return std::exchange(mFailure, {});
}

} // namespace Brenvik::JuceBrenvikLib
