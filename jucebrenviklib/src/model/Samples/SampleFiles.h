#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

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

// Byte by byte in the C library's lower-case mapping.
std::string LowerCaseBytes(std::string text);

// Whether path's extension, lower-cased, is one of extensions.
bool HasExtension(const std::string& path, const std::vector<std::string>& extensions);

// The regular files of folder that accepts takes, sorted; a folder that
// cannot be listed gives what was read of it.
std::vector<std::string> ListFiles(const std::string& folder,
                                   const std::function<bool(const std::string&)>& accepts);

// The browsers' file work below. Each logs why it did nothing.

// Copies the regular files of folder that accepts takes into a new folder
// below parent named after it (numbered when taken). The new folder's name;
// empty when folder is not one or the new folder cannot be made.
std::string ImportFolder(const std::filesystem::path& folder, const std::filesystem::path& parent,
                         const std::function<bool(const std::string&)>& accepts);

// Copies source under its own name (numbered when taken) into the bank
// folder below category, made when missing; bank must be a plain name. The
// copy's path; empty when nothing was copied.
std::filesystem::path ImportFile(const std::filesystem::path& source, const std::filesystem::path& category,
                                 const std::string& bank);

// Goes through a ';' separated list of paths in order: folders go to
// onFolder, regular files to onFile with whether they end the list.
void ForEachDropped(const std::string& paths, const std::function<void(const std::string&)>& onFolder,
                    const std::function<void(const std::string&, bool)>& onFile);

// Removes the bank folder below category (a link, never what it points to);
// bank must be a plain name. Whether something was removed.
bool RemoveBank(const std::filesystem::path& category, const std::string& bank);

// Removes a sample file or link (with folders, a folder too, with what it
// holds, links not followed) when allowed takes it, else logs that it
// refused because of refusal. Whether it was removed.
enum class SampleRemoval
{
    kFilesOnly,
    kFilesAndFolders,
};
bool RemoveSample(const std::string& path, const std::function<bool(const std::filesystem::path&)>& allowed,
                  const char* refusal, SampleRemoval removal = SampleRemoval::kFilesOnly);

} // namespace Brenvik::JuceBrenvikLib::SampleFiles
