#pragma once

#include <cstdint>
#include <string>

namespace Brenvik
{

// Fixed folders of the system by index, each ending in "/":
// 0 machine-wide program data (from XDG_DATA_DIRS, "/usr/local/share/" by
// default), 1 and 2 none (empty), 3 the user's desktop,
// 4 downloads, 5 home, 6 the root, 7 documents.
// A leading "~" stands for $HOME and stays when HOME is not set.
// Returns false, leaving out unchanged, for an index above 7.
bool GetSystemFolder(uint32_t index, std::string& out);

inline constexpr uint32_t kSystemFolderProgramData = 0;
inline constexpr uint32_t kSystemFolderDesktop = 3;
inline constexpr uint32_t kSystemFolderDownloads = 4;
inline constexpr uint32_t kSystemFolderHome = 5;
inline constexpr uint32_t kSystemFolderRoot = 6;
inline constexpr uint32_t kSystemFolderDocuments = 7;

} // namespace Brenvik
