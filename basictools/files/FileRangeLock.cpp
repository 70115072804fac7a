#include "basictools/files/FileRangeLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "basictools/files/RegularFile.h"

namespace Brenvik
{

namespace
{

// The holders are short (a save, a commit); the waiter looks often at
// first, then less.
constexpr std::chrono::milliseconds kFirstLook{1};
constexpr std::chrono::milliseconds kLongestLook{8};

// 0 when taken, else the system's errno (EAGAIN: another holds it).
int TryByte(int descriptor, uint64_t offset, FileRangeLock::Kind kind)
{
    struct flock range;
    std::memset(&range, 0, sizeof(range));
    range.l_type = kind == FileRangeLock::Kind::kShared ? F_RDLCK : F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(offset);
    range.l_len = 1;
    // The lock of the open file description, not of the process: another
    // thread's own open waits for it too.
    if (::fcntl(descriptor, F_OFD_SETLK, &range) == 0)
        return 0;
    return errno == EACCES ? EAGAIN : errno;
}

} // namespace

FileRangeLock::FileRangeLock(const std::string& path, std::vector<uint64_t> offsets, Kind kind,
                             const Wait& wait)
{
    // Never a link nor anything but a regular file: opening a FIFO could
    // wait, and a link could make a file elsewhere.
    const int descriptor =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (descriptor < 0)
    {
        const int error = errno;
        const std::string kindOf = DescribeIfNotRegularFile(path);
        mFailure = !kindOf.empty() ? kindOf : std::strerror(error);
        return;
    }
    struct stat status;
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
    {
        mFailure = DescribeIfNotRegularFile(path);
        if (mFailure.empty())
            mFailure = "not a regular file";
        ::close(descriptor);
        return;
    }
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    const auto start = std::chrono::steady_clock::now();
    auto look = kFirstLook;
    bool told = false;
    for (const uint64_t offset : offsets)
    {
        for (;;)
        {
            const int result = TryByte(descriptor, offset, kind);
            if (result == 0)
                break;
            if (result != EAGAIN)
            {
                mFailure = std::strerror(result);
                ::close(descriptor);
                return;
            }
            if (!told && wait.onHeld)
                wait.onHeld();
            told = true;
            const bool givenUp = wait.giveUp != nullptr && wait.giveUp->load();
            const bool timedOut =
                wait.limit != kForever && std::chrono::steady_clock::now() - start >= wait.limit;
            if (givenUp || timedOut)
            {
                // The bytes taken so far go with the descriptor.
                mBusy = true;
                ::close(descriptor);
                return;
            }
            std::this_thread::sleep_for(look);
            look = std::min(look * 2, kLongestLook);
        }
    }
    mDescriptor = descriptor;
}

FileRangeLock::~FileRangeLock()
{
    if (mDescriptor >= 0)
        ::close(mDescriptor);
}

} // namespace Brenvik
