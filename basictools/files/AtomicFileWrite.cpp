#include "basictools/files/AtomicFileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace Brenvik
{

namespace
{

std::atomic<uint32_t> gTemporaryCounter{0};

bool WriteAll(int descriptor, std::string_view content)
{
    const char* data = content.data();
    size_t left = content.size();
    while (left > 0)
    {
        const ssize_t written = ::write(descriptor, data, left);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

// The file a write to path lands in: the target of a symbolic link, so that
// the rename replaces the file and not the link.
std::string ResolveTarget(const std::string& path)
{
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr)
        return path;
    return resolved;
}

} // namespace

bool WriteFileAtomically(const std::string& path, std::string_view content)
{
    if (path.empty())
        return false;
    const std::string target = ResolveTarget(path);

    std::string temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < 16 && descriptor < 0; ++attempt)
    {
        temporary = target + ".tmp" + std::to_string(::getpid()) + "_" +
                    std::to_string(gTemporaryCounter.fetch_add(1));
        descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST)
            return false;
    }
    if (descriptor < 0)
        return false;

    struct stat previous;
    bool ok = true;
    if (::stat(target.c_str(), &previous) == 0 && S_ISREG(previous.st_mode))
        ok = ::fchmod(descriptor, previous.st_mode & 07777) == 0;
    ok = ok && WriteAll(descriptor, content) && ::fsync(descriptor) == 0;
    ok = (::close(descriptor) == 0) && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

} // namespace Brenvik
