#include "basictools/files/AtomicFileWrite.h"

#include "basictools/files/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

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
// the rename replaces the file and not the link. Only a regular file, or
// nothing, is replaced: a link is followed only to a regular file. Empty,
// with why, otherwise.
std::string ResolveTarget(const std::string& path, std::string& why)
{
    why = WhyNotReplaceable(path);
    if (!why.empty())
        return {};
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr)
    {
        why = std::strerror(errno);
        return {};
    }
    return resolved;
}

void TellErrno(std::string* why, int error)
{
    if (why != nullptr && why->empty())
        *why = std::strerror(error != 0 ? error : EIO);
}

using Producer = std::function<bool(const FileContentSink&)>;

// Writes the content into descriptor, on disk, with the permissions of the
// file it replaces. False on any failure, with why when the system said it.
bool Fill(int descriptor, const std::string& target, const Producer& produce, std::string* why)
{
    struct stat previous;
    if (::stat(target.c_str(), &previous) == 0 && S_ISREG(previous.st_mode) &&
        ::fchmod(descriptor, previous.st_mode & 07777) != 0)
    {
        TellErrno(why, errno);
        return false;
    }
    bool written = true;
    int writeError = 0;
    const FileContentSink sink = [descriptor, &written, &writeError](std::string_view piece)
    {
        if (written && !WriteAll(descriptor, piece))
        {
            written = false;
            writeError = errno;
        }
        return written;
    };
    const bool produced = produce(sink);
    if (!written)
    {
        TellErrno(why, writeError);
        return false;
    }
    if (!produced)
        return false;
    if (::fsync(descriptor) != 0)
    {
        TellErrno(why, errno);
        return false;
    }
    return true;
}

std::string TemporaryName(const std::string& target)
{
    const std::string suffix =
        ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(gTemporaryCounter.fetch_add(1));
    // A name of the file system's longest still has a temporary beside it.
    constexpr size_t kLongestName = 255;
    const size_t slash = target.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t nameLength = target.size() - nameStart;
    if (nameLength + suffix.size() <= kLongestName)
        return target + suffix;
    return target.substr(0, nameStart + kLongestName - suffix.size()) + suffix;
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
int WriteThroughUnnamedFile(const std::string& target, const Producer& content, std::string* why)
{
    const int descriptor = ::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (descriptor < 0)
    {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return -1;
        TellErrno(why, errno);
        return 1;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    bool ok = Fill(descriptor, target, content, why);
    std::string temporary;
    bool linked = false;
    for (int attempt = 0; ok && !linked && attempt < 16; ++attempt)
    {
        temporary = TemporaryName(target);
        linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0;
        ok = linked || errno == EEXIST;
        if (!ok)
            TellErrno(why, errno);
    }
    if (::close(descriptor) != 0 && ok)
    {
        TellErrno(why, errno);
        ok = false;
    }
    ok = ok && linked;
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0)
    {
        TellErrno(why, errno);
        ok = false;
    }
    if (linked && !ok)
        ::unlink(temporary.c_str());
    return ok ? 0 : 1;
}

} // namespace

bool WriteFileAtomically(const std::string& path, std::string_view content, std::string* why)
{
    return WriteFileAtomically(
        path, [content](const FileContentSink& sink) { return sink(content); }, why);
}

bool WriteFileAtomically(const std::string& path, const std::function<bool(const FileContentSink&)>& content,
                         std::string* why)
{
    if (why != nullptr)
        why->clear();
    if (path.empty())
    {
        TellErrno(why, ENOENT);
        return false;
    }
    std::string refusal;
    const std::string target = ResolveTarget(path, refusal);
    if (target.empty())
    {
        if (why != nullptr)
            *why = refusal;
        return false;
    }
    if (const int unnamed = WriteThroughUnnamedFile(target, content, why); unnamed >= 0)
        return unnamed == 0;

    std::string temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < 16 && descriptor < 0; ++attempt)
    {
        temporary = TemporaryName(target);
        descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST)
        {
            TellErrno(why, errno);
            return false;
        }
    }
    if (descriptor < 0)
    {
        TellErrno(why, EEXIST);
        return false;
    }
    bool ok = Fill(descriptor, target, content, why);
    if (::close(descriptor) != 0 && ok)
    {
        TellErrno(why, errno);
        ok = false;
    }
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0)
    {
        TellErrno(why, errno);
        ok = false;
    }
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

bool WriteFileAtomicallyMakingFolder(const std::string& path,
                                     const std::function<bool(const FileContentSink&)>& produce,
                                     std::string* why)
{
    // Each removal of the folder takes another deletion of its bank.
    constexpr int kAttempts = 4;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const std::string vanished = std::strerror(ENOENT);
    std::string reason;
    for (int attempt = 1;; ++attempt)
    {
        std::error_code error;
        if (!folder.empty() && !std::filesystem::is_directory(folder, error) &&
            !std::filesystem::create_directories(folder, error) && error)
            reason = error.message();
        else if (WriteFileAtomically(path, produce, &reason))
            return true;
        // The folder went while the file was written (it may be back by
        // now, made by another save): the write is done again.
        else if (reason == vanished && attempt < kAttempts && !folder.empty())
            continue;
        if (why != nullptr)
            *why = reason;
        return false;
    }
}

} // namespace Brenvik
