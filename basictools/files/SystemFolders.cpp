#include "basictools/files/SystemFolders.h"
#include "basictools/files/RegularFileStream.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace Brenvik
{

namespace
{

// Machine-wide data shared by all users, when XDG_DATA_DIRS names none.
constexpr const char* kProgramDataFolder = "/usr/local/share/";

std::string GetEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// "~" + rest with HOME put in front of the rest; "~" stays without HOME.
std::string ExpandHome(std::string_view rest)
{
    const char* home = std::getenv("HOME");
    if (home == nullptr)
        return "~" + std::string(rest);
    return std::string(home) + std::string(rest);
}

// Reads key from the user's "user-dirs.dirs" (values are "$HOME/..." or
// absolute paths). Empty when the file or the key is missing.
std::string ReadUserDirsEntry(const std::string& key)
{
    std::string configHome = GetEnvironment("XDG_CONFIG_HOME");
    if (configHome.empty())
    {
        const std::string home = GetEnvironment("HOME");
        if (home.empty())
            return {};
        configHome = home + "/.config";
    }
    RegularFileStream file(configHome + "/user-dirs.dirs");
    std::string line;
    std::string found;
    while (std::getline(file, line))
    {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        std::string_view entry(line);
        entry.remove_prefix(start);
        if (entry.substr(0, key.size()) != key || entry.substr(key.size(), 1) != "=")
            continue;
        std::string_view value = entry.substr(key.size() + 1);
        if (value.size() >= 2 && value.front() == '"')
        {
            const size_t close = value.find('"', 1);
            if (close == std::string_view::npos)
                continue;
            value = value.substr(1, close - 1);
        }
        // Later lines override earlier ones, as when the file is sourced.
        if (value.substr(0, 5) == "$HOME")
            found = ExpandHome(value.substr(5));
        else if (!value.empty() && value.front() == '/')
            found = std::string(value);
    }
    return found;
}

// A user folder from the XDG user directories (configuration file, then the
// environment), else fallback under the home folder ("~/Desktop" for the
// desktop, as XDG's own default is) when that folder is there, else the home
// folder itself, since a headless system often has no desktop, downloads or
// documents folder.
std::string GetUserFolder(const std::string& key, std::string_view fallback = {})
{
    std::string folder = ReadUserDirsEntry(key);
    if (folder.empty())
        folder = GetEnvironment(key.c_str());
    if (folder.empty() && !fallback.empty())
    {
        std::error_code error;
        const std::string under = ExpandHome(fallback);
        // Without HOME the folder stays unexpanded.
        if (std::getenv("HOME") == nullptr || std::filesystem::is_directory(under, error))
            folder = under;
    }
    if (folder.empty())
        folder = ExpandHome("");
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// The machine-wide data folder: of the absolute folders in XDG_DATA_DIRS, the
// first that holds the maker's folder, else the first; the XDG default's
// first folder without any.
std::string GetProgramDataFolder()
{
    const std::string list = GetEnvironment("XDG_DATA_DIRS");
    std::string first;
    size_t start = 0;
    while (start <= list.size())
    {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string folder = list.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder.front() != '/')
            continue;
        if (folder.back() != '/')
            folder += '/';
        std::error_code error;
        if (std::filesystem::is_directory(folder + "Brenvik", error))
            return folder;
        if (first.empty())
            first = folder;
    }
    return first.empty() ? std::string(kProgramDataFolder) : first;
}

} // namespace

bool GetSystemFolder(uint32_t index, std::string& out)
{
    switch (index)
    {
    case kSystemFolderProgramData:
        out = GetProgramDataFolder();
        return true;
    case 1:
    case 2:
        out.clear();
        return true;
    case kSystemFolderDesktop:
        out = GetUserFolder("XDG_DESKTOP_DIR", "/Desktop");
        return true;
    case kSystemFolderDownloads:
        out = GetUserFolder("XDG_DOWNLOAD_DIR");
        return true;
    case kSystemFolderHome:
        out = ExpandHome("/");
        return true;
    case kSystemFolderRoot:
        out = "/";
        return true;
    case kSystemFolderDocuments:
        out = GetUserFolder("XDG_DOCUMENTS_DIR");
        return true;
    default:
        return false;
    }
}

} // namespace Brenvik
