/*
 * Cuts paths at the last separator or dot, found by searching from the end. RemoveExtension and
 * GetExtension both cut where ExtensionDot says, so their results joined give the path back.
 * GetParentFolder trims trailing separators first and GetFileName does not: "a/b/" has the parent
 * "a" but an empty file name.
 */
#include "basictools/files/PathUtils.h"

namespace Brenvik
{

namespace
{

// Position of the dot that starts the extension, or npos when the path has
// none (no dot, or the last dot lies in a folder name).
size_t ExtensionDot(std::string_view path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return std::string_view::npos;
    const size_t slash = path.rfind('/');
    // In "a.b/c" the dot is at 1 and the slash at 3, so the dot belongs to the folder.
    if (slash != std::string_view::npos && slash > dot)
        return std::string_view::npos;
    // A leading dot counts too: ".cfg" is all extension, and RemoveExtension leaves nothing of it.
    return dot;
}

} // namespace

std::string RemoveTrailingSeparators(std::string_view path)
{
    const size_t last = path.find_last_not_of("/\\");
    // Empty, or nothing but separators: "/" gives the empty text, not the root.
    if (last == std::string_view::npos)
        return {};
    return std::string(path.substr(0, last + 1));
}

std::string GetParentFolder(std::string_view path)
{
    const std::string trimmed = RemoveTrailingSeparators(path);
    const size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return {};
    return trimmed.substr(0, slash);
}

std::string GetFileName(std::string_view path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return std::string(path);
    return std::string(path.substr(slash + 1));
}

std::string RemoveExtension(std::string_view path)
{
    const size_t dot = ExtensionDot(path);
    if (dot == std::string_view::npos)
        return std::string(path);
    return std::string(path.substr(0, dot));
}

std::string GetExtension(std::string_view path)
{
    const size_t dot = ExtensionDot(path);
    if (dot == std::string_view::npos)
        return {};
    return std::string(path.substr(dot));
}

std::string StripLibPrefix(std::string_view name)
{
    if (name.find("lib") == 0)
        return std::string(name.substr(3));
    return std::string(name);
}

} // namespace Brenvik
