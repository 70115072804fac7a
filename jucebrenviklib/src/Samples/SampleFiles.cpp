/*
 * Checks sample names and paths and copies files without replacing what is there. The searches for
 * a free name and CopyNew share one test for a taken path, which looks at the entry itself and not
 * at the target of a link. A name found free may be taken before it is used, so CopyNew tests its
 * target again.
 */
#include "jucebrenviklib/src/Samples/SampleFiles.h"

#include <random>

namespace Brenvik::JuceBrenvikLib::SampleFiles
{

namespace fs = std::filesystem;

namespace
{

bool PathTaken(const fs::path& path)
{
    // A path that cannot be looked at counts as taken.
    std::error_code error;
    // symlink_status does not follow the last link, so a dangling link counts as taken. A failed
    // look gives a type other than not_found.
    return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

// Enough for any folder; a path that stays taken ends the search.
constexpr int kMaxUniqueNumber = 100000;

} // namespace

bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool IsBelow(const fs::path& path, const fs::path& folder)
{
    std::error_code error;
    // The weak form resolves links in the part that exists and keeps the rest as text, so a file
    // still to be created can be tested. If either path cannot be resolved, the answer is false.
    const fs::path inner = fs::weakly_canonical(path, error);
    if (error)
        return false;
    const fs::path outer = fs::weakly_canonical(folder, error);
    if (error)
        return false;
    auto o = outer.begin();
    auto i = inner.begin();
    // Whole elements are compared, not text: /a/UserX is not below /a/User, although its text
    // begins the same.
    for (; o != outer.end(); ++o, ++i)
    {
        // A trailing separator gives an empty last element.
        if (o->empty() && std::next(o) == outer.end())
            break;
        if (i == inner.end() || *i != *o)
            return false;
    }
    // Something must be left over after the folder's elements. Nothing, or only the empty element
    // of a trailing separator, means path is the folder itself.
    return i != inner.end() && !i->empty();
}

std::string FolderName(const fs::path& folder)
{
    fs::path path = folder.lexically_normal();
    // "/a/Drums/" and "/a/Drums/." both normalise to "/a/Drums/", whose filename is empty, so the
    // parent holds the name. The root has no name and gives an empty string.
    if (!path.has_filename() && path.has_parent_path() && path != path.root_path())
        path = path.parent_path();
    return path.filename().string();
}

fs::path UniqueFolder(const fs::path& path)
{
    fs::path candidate = path;
    for (int number = 1; PathTaken(candidate) && number <= kMaxUniqueNumber; ++number)
        candidate = fs::path(path.string() + "(" + std::to_string(number) + ")");
    return candidate;
}

fs::path UniqueFile(const fs::path& path)
{
    fs::path candidate = path;
    const std::string stem = path.stem().string();
    const std::string extension = path.extension().string();
    // Each candidate is built from the original stem, so kick.wav leads to kick(1).wav and then
    // kick(2).wav, never to kick(1)(2).wav.
    for (int number = 1; PathTaken(candidate) && number <= kMaxUniqueNumber; ++number)
        candidate = path.parent_path() / (stem + "(" + std::to_string(number) + ")" + extension);
    return candidate;
}

bool CopyNew(const fs::path& source, const fs::path& target, std::error_code& error)
{
    error.clear();
    if (PathTaken(target))
    {
        error = std::make_error_code(std::errc::file_exists);
        return false;
    }
    std::random_device seed;
    // The temporary file lies in the target's own folder because neither a hard link nor a rename
    // works across file systems.
    const fs::path temporary =
        target.parent_path() / ("." + target.filename().string() + ".part-" + std::to_string(seed()));
    if (!fs::copy_file(source, temporary, fs::copy_options::none, error))
    {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    // A hard link publishes the whole file and refuses an existing name.
    fs::create_hard_link(temporary, target, error);
    if (error && error != std::errc::file_exists)
    {
        // Folders without hard links: a rename after a last check.
        error.clear();
        if (PathTaken(target))
            error = std::make_error_code(std::errc::file_exists);
        else
            fs::rename(temporary, target, error);
    }
    std::error_code ignored;
    // After a hard link this removes only the second name of the data; after a rename there is
    // nothing left to remove. The separate error code keeps the cleanup from changing the result.
    fs::remove(temporary, ignored);
    return !error;
}

} // namespace Brenvik::JuceBrenvikLib::SampleFiles
