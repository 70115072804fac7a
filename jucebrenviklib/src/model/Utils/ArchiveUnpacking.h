#pragma once

#include <cstdint>
#include <string>

// Unpacking of ZIP archives that come from outside (store packs, playlist
// imports) into a folder of ours: every member is checked before anything
// is written (no link, no absolute path, nothing that leaves the folder),
// and what is written is bounded by the archive's own size, whatever its
// members announce, so that a small archive never fills the disk.
namespace Brenvik::JuceBrenvikLib
{

struct UnpackBounds
{
    // At most this many times the archive's size, and never more than the
    // absolute bound; at most so many members.
    int64_t maximumRatio = 32;
    int64_t maximumBytes = int64_t{8} << 30;
    int32_t maximumMembers = 100000;
    // An archive whose end record says it holds no member unpacks to
    // nothing; otherwise it is refused as empty or damaged.
    bool acceptsEmpty = false;
};

// True when every member was written below folder (which need not exist).
// False otherwise, with error saying why; what was written then stays for
// the caller to remove.
bool UnpackArchive(const std::string& archivePath, const std::string& folder, std::string& error,
                   const UnpackBounds& bounds = {});

} // namespace Brenvik::JuceBrenvikLib
