/*
 * Checks a path's text first and only then asks the file system; the reasons come back as text,
 * empty meaning accepted. Reading and writing share the text check but differ on links: a file to
 * read may be reached through one, while a write target must not itself be one.
 */
#include "wrapperlib/src/core/Remote/RemotePaths.h"

#include <filesystem>
#include <system_error>

#include "basictools/files/RegularFile.h"

namespace Brenvik::WrapperLib
{

bool IsPlainAbsolutePath(const std::string& path)
{
    // System calls taking C strings stop at a NUL, so they would see a shorter path than the one
    // checked.
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;
    const std::filesystem::path value(path);
    if (!value.is_absolute())
        return false;
    // Whole steps are compared: "/a/..b" passes, "/a/../b" does not.
    for (const auto& step : value)
    {
        if (step == "." || step == "..")
            return false;
    }
    return true;
}

std::string WhyNotAFileToRead(const std::string& path)
{
    if (!IsPlainAbsolutePath(path))
        return "the path must be absolute, without \".\" or \"..\" steps";
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status))
        return "there is no such file";
    if (std::filesystem::is_directory(status))
        return "it is a folder, not a file";
    if (!std::filesystem::is_regular_file(status))
        return "it is not a regular file";
    return {};
}

bool IsWritableTarget(const std::string& path)
{
    return WhyNotWritableTarget(path).empty();
}

std::string WhyNotWritableTarget(const std::string& path)
{
    if (!IsPlainAbsolutePath(path))
        return "the path must be absolute, without \".\" or \"..\" steps";
    std::error_code error;
    const std::filesystem::path value(path);
    const auto folder = std::filesystem::status(value.parent_path(), error);
    // A missing folder falls through to the next check, whose message names it.
    if (error && error != std::errc::no_such_file_or_directory)
        return error.message();
    if (!std::filesystem::exists(folder))
        return "the folder " + value.parent_path().string() + " does not exist";
    if (!std::filesystem::is_directory(folder))
        return value.parent_path().string() + " is not a folder";
    // Unlike status(), this does not follow a link in the last step.
    const auto status = std::filesystem::symlink_status(value, error);
    if (error && error != std::errc::no_such_file_or_directory)
        return error.message();
    // A missing file can be created and a regular one overwritten.
    if (!std::filesystem::exists(status) || std::filesystem::is_regular_file(status))
        return {};
    if (const std::string kind = DescribeIfNotRegularFile(path); !kind.empty())
        return "it is " + kind;
    return "it is a link";
}

} // namespace Brenvik::WrapperLib
