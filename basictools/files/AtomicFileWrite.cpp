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

using Producer = std::function<bool(const FileContentSink&)>;

// Writes the content into descriptor, on disk, with the permissions of the
// file it replaces. False on any failure.
bool Fill(int descriptor, const std::string& target, const Producer& produce)
{
    struct stat previous;
    bool ok = true;
    if (::stat(target.c_str(), &previous) == 0 && S_ISREG(previous.st_mode))
        ok = ::fchmod(descriptor, previous.st_mode & 07777) == 0;
    bool written = true;
    const FileContentSink sink = [descriptor, &written](std::string_view piece)
    {
        written = written && WriteAll(descriptor, piece);
        return written;
    };
    return ok && produce(sink) && written && ::fsync(descriptor) == 0;
}

std::string TemporaryName(const std::string& target)
{
    return target + ".tmp" + std::to_string(::getpid()) + "_" +
           std::to_string(gTemporaryCounter.fetch_add(1));
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The write in an unnamed file of the target's folder, which a process
// killed meanwhile leaves nowhere; it is given a name only to be renamed
// over the target at once. 0 done, 1 failed, -1 not possible here (the
// file system has no unnamed files).
int WriteThroughUnnamedFile(const std::string& target, const Producer& content)
{
    const int descriptor = ::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? -1 : 1;
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    bool ok = Fill(descriptor, target, content);
    std::string temporary;
    bool linked = false;
    for (int attempt = 0; ok && !linked && attempt < 16; ++attempt)
    {
        temporary = TemporaryName(target);
        linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0;
        ok = linked || errno == EEXIST;
    }
    ok = (::close(descriptor) == 0) && linked && ok;
    if (linked && !(ok && ::rename(temporary.c_str(), target.c_str()) == 0))
    {
        ::unlink(temporary.c_str());
        return 1;
    }
    return ok ? 0 : 1;
}

} // namespace

bool WriteFileAtomically(const std::string& path, std::string_view content)
{
    return WriteFileAtomically(path, [content](const FileContentSink& sink) { return sink(content); });
}

bool WriteFileAtomically(const std::string& path, const std::function<bool(const FileContentSink&)>& content)
{
    if (path.empty())
        return false;
    const std::string target = ResolveTarget(path);
    if (const int unnamed = WriteThroughUnnamedFile(target, content); unnamed >= 0)
        return unnamed == 0;

    std::string temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < 16 && descriptor < 0; ++attempt)
    {
        temporary = TemporaryName(target);
        descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST)
            return false;
    }
    if (descriptor < 0)
        return false;
    bool ok = Fill(descriptor, target, content);
    ok = (::close(descriptor) == 0) && ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

} // namespace Brenvik
