#include "basictools/files/SetAsideFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

namespace Brenvik
{

namespace
{

// Enough for every failed run a user could keep; the rest is not moved.
constexpr int kMaxAsideNames = 100;

// A rename that never replaces an existing file; file systems without that
// kind of rename get a new link and lose the old one, which is as safe.
bool RenameWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

} // namespace

std::string SetAsideUnreadableFile(const std::string& path)
{
    return SetAsideFile(path, ".unreadable");
}

std::string SetAsideFile(const std::string& path, const std::string& suffix)
{
    for (int number = 1; number <= kMaxAsideNames; ++number)
    {
        const std::string aside = path + suffix + (number == 1 ? "" : "-" + std::to_string(number));
        // Never over a file that an earlier run set aside.
        if (RenameWithoutReplacing(path, aside))
            return aside;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

} // namespace Brenvik
