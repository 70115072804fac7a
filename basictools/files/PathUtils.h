#pragma once

#include <string>
#include <string_view>

// Path helpers on plain byte strings with "/" as the separator. None of them
// touches the file system.
namespace Brenvik
{

// The folder part of a path: "a/b/c/" gives "a/b", "a//b" gives "a/", and
// "/abc" or "abc" give the empty text. Trailing "/" and "\" are dropped
// first; a backslash inside the path is not a separator.
std::string GetParentFolder(std::string_view path);

// The text after the last "/", or the whole path when it has none.
std::string GetFileName(std::string_view path);

// The path without its extension; a dot inside a folder name is no extension.
std::string RemoveExtension(std::string_view path);

// The extension with its dot ("a/b.png" gives ".png"), or the empty text.
std::string GetExtension(std::string_view path);

// "libfoo" gives "foo"; a name that does not start with "lib" is unchanged.
std::string StripLibPrefix(std::string_view name);

// Drops every trailing "/" and "\".
std::string RemoveTrailingSeparators(std::string_view path);

// True for a path that starts at the root, independent of the working folder.
inline bool IsAbsolutePath(std::string_view path)
{
    return !path.empty() && path.front() == '/';
}

} // namespace Brenvik
