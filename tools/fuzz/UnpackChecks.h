#pragma once

// What must hold after any archive from outside was unpacked into a
// target's folder: nothing but the archive and the unpack folder lies in the
// folder, nothing unpacked is a link, and no more was written than the
// unpacker's bound for an archive of that size. A fault aborts.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/model/Utils/ArchiveUnpacking.h"

namespace Brenvik::Fuzz
{

inline void AbortUnlessUnpackedWithin(const testing::TempFolder& folder, const std::string& archiveName,
                                      const std::string& unpackName, size_t archiveBytes)
{
    namespace fs = std::filesystem;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder.Path()))
    {
        const std::string name = entry.path().filename().string();
        if (name != archiveName && name != unpackName)
            std::abort();
    }
    uintmax_t written = 0;
    for (auto it = fs::recursive_directory_iterator(folder / unpackName, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
    {
        if (it->is_symlink())
            std::abort();
        if (it->is_regular_file())
            written += it->file_size();
    }
    const JuceBrenvikLib::UnpackBounds bounds;
    if (written > static_cast<uintmax_t>(std::max<size_t>(archiveBytes, 1)) * bounds.maximumRatio)
        std::abort();
}

} // namespace Brenvik::Fuzz
