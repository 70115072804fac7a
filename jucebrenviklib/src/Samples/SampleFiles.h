#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace Brenvik::JuceBrenvikLib::SampleFiles
{

// A name that stays one entry of its folder: not empty, not "." or "..",
// without "/" or NUL.
bool IsPlainName(const std::string& name);

// Whether path (which need not exist; links of its folders followed) lies
// strictly below folder.
bool IsBelow(const std::filesystem::path& path, const std::filesystem::path& folder);

// The folder's own name; a trailing separator does not make it ".".
std::string FolderName(const std::filesystem::path& folder);

// path when nothing is there, else the first of path(1), path(2), ... that
// is free: for a file the number goes between stem and extension.
std::filesystem::path UniqueFolder(const std::filesystem::path& path);
std::filesystem::path UniqueFile(const std::filesystem::path& path);

// Copies source to target through a temporary file in target's folder, so
// that target appears whole or not at all; an existing target is never
// replaced. False with error set when it failed.
bool CopyNew(const std::filesystem::path& source, const std::filesystem::path& target,
             std::error_code& error);

} // namespace Brenvik::JuceBrenvikLib::SampleFiles
