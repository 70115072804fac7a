// Pack archives as the store unpacks a download, and playlist archives as
// an import unpacks them: every member below the folder or the archive
// refused, and never more written than the archive's bound.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/Utils/ArchiveUnpacking.h"
#include "tools/fuzz/FuzzTarget.h"

MORV_FUZZ_TARGET(fuzz_store_packs)
{
    namespace fs = std::filesystem;
    static const Brenvik::testing::TempFolder folder;
    std::error_code ignored;
    fs::remove_all(folder / "unpacked", ignored);
    const std::string archive =
        folder.Write("pack.zip", std::string(reinterpret_cast<const char*>(data), size));
    std::string error;
    const Brenvik::JuceBrenvikLib::UnpackBounds bounds;
    Brenvik::JuceBrenvikLib::UnpackArchive(archive, folder / "unpacked", error, bounds);
    // Whatever happened, nothing lies outside the folder and the bound held.
    uintmax_t written = 0;
    for (const auto& entry : fs::directory_iterator(folder.Path()))
    {
        const std::string name = entry.path().filename().string();
        if (name != "pack.zip" && name != "unpacked")
            std::abort();
    }
    for (auto it = fs::recursive_directory_iterator(folder / "unpacked", ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
    {
        if (it->is_symlink())
            std::abort();
        if (it->is_regular_file())
            written += it->file_size();
    }
    if (written > static_cast<uintmax_t>(std::max<size_t>(size, 1)) * bounds.maximumRatio)
        std::abort();
    return 0;
}
