/*
 * Opens and reads files only when they are regular ones, and puts into words what else stands at a
 * path. ReadRegularFile opens through OpenRegularFileForReading, takes the size from the open
 * descriptor, checks it against the limit and lets ReadIntoSize fetch the bytes. Its answer about
 * a missing file rests on the errno that the open leaves behind, so that value is kept across the
 * calls in between. DescribeIfNotRegularFile and WhyNotReplaceable work on the name alone and open
 * nothing.
 */
#include "basictools/files/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace Brenvik
{

namespace
{

const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

void Tell(std::string* why, std::string text)
{
    if (why != nullptr)
        *why = std::move(text);
}

} // namespace

std::string DescribeIfNotRegularFile(const std::string& path)
{
    struct stat own;
    // A failed lstat gives the same empty answer as a regular file, so empty does not prove that a
    // file is there.
    if (::lstat(path.c_str(), &own) != 0 || S_ISREG(own.st_mode))
        return {};
    if (!S_ISLNK(own.st_mode))
        return KindOf(own.st_mode);
    // stat follows the whole chain of links, so the kind found here is that of its end; a chain
    // that loops fails and counts as a link to nothing.
    struct stat target;
    if (::stat(path.c_str(), &target) != 0)
        return "a link to nothing";
    if (S_ISREG(target.st_mode))
        return {};
    return std::string("a link to ") + KindOf(target.st_mode);
}

int OpenRegularFileForReading(const std::string& path, std::string* why)
{
    // Non-blocking: the open of a FIFO without a writer returns at once, and
    // the type is checked on what was opened, not on a name that may change.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
    {
        const int error = errno;
        Tell(why, std::strerror(error));
        // Building the text may change errno, and ReadRegularFile reads it after the return.
        errno = error;
        return -1;
    }
    struct stat status;
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
    {
        const bool known = ::fstat(descriptor, &status) == 0;
        Tell(why, known ? std::string("it is ") + KindOf(status.st_mode) : std::string(std::strerror(errno)));
        ::close(descriptor);
        // Set after close, which may change errno. EINVAL keeps a FIFO or a folder from being
        // taken for a missing file.
        errno = EINVAL;
        return -1;
    }
    // Reads of a regular file never wait: the flag may stay.
    return descriptor;
}

ShortRead ReadIntoSize(int descriptor, size_t size, std::string& content, size_t* filled, std::string* why)
{
    // Replaces old content and zeroes the whole size, so a short read leaves a zero tail. With
    // size 8 and a file of 5 bytes, the first read brings 5, the next 0: filled is 5 and the
    // answer kEndOfFile.
    content.assign(size, '\0');
    size_t done = 0;
    ShortRead end = ShortRead::kNone;
    while (done < size)
    {
        const ssize_t read = ::read(descriptor, content.data() + done, size - done);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
        {
            Tell(why, std::strerror(errno));
            end = ShortRead::kError;
            break;
        }
        if (read == 0)
        {
            end = ShortRead::kEndOfFile;
            break;
        }
        done += static_cast<size_t>(read);
    }
    if (filled != nullptr)
        *filled = done;
    return end;
}

bool ReadRegularFile(const std::string& path, std::string& content, size_t maxBytes, std::string* why,
                     bool* missing, ShortRead* shortRead)
{
    content.clear();
    if (missing != nullptr)
        *missing = false;
    if (shortRead != nullptr)
        *shortRead = ShortRead::kNone;
    const int descriptor = OpenRegularFileForReading(path, why);
    if (descriptor < 0)
    {
        // ENOTDIR means that a part of the path before the last is no folder, so nothing can be
        // there either. A link to nothing gives ENOENT and counts as missing too.
        if (missing != nullptr)
            *missing = errno == ENOENT || errno == ENOTDIR;
        return false;
    }
    struct stat status;
    bool ok = ::fstat(descriptor, &status) == 0;
    // The limit is checked before any memory is taken for the content; a file of exactly maxBytes
    // passes.
    if (!ok)
        Tell(why, std::strerror(errno));
    else if (static_cast<uintmax_t>(status.st_size) > maxBytes)
    {
        Tell(why, "it is " + std::to_string(status.st_size) + " bytes, larger than the " +
                      std::to_string(maxBytes) + " bytes it may hold");
        ok = false;
    }
    if (ok)
    {
        // The size at the open is the bound: a file that grows meanwhile is
        // read as it was.
        size_t filled = 0;
        const ShortRead end =
            ReadIntoSize(descriptor, static_cast<size_t>(status.st_size), content, &filled, why);
        // A caller that passes shortRead gets the padded content even after an error. Without it,
        // an error fails the read, and an early end cuts the padding off: 5 bytes read of 8 leave
        // 5.
        if (shortRead != nullptr)
            *shortRead = end;
        else if (end == ShortRead::kError)
            ok = false;
        else
            content.resize(filled);
    }
    ::close(descriptor);
    // Drops the bytes read before an error, so a false answer comes with empty content.
    if (!ok)
        content.clear();
    return ok;
}

std::string WhyNotReplaceable(const std::string& path)
{
    const std::string kind = DescribeIfNotRegularFile(path);
    return kind.empty() ? std::string() : "it is " + kind + ", not a regular file";
}

} // namespace Brenvik
