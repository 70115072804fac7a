// The preset player's legacy project archives, as the browser's start-up
// unpacks each before it migrates it: every member below the unpack folder
// or the archive refused, and never more written than the archive's bound.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/UserPresets/ImportLegacyQHN.h"
#include "jucebrenviklib/src/Utils/ArchiveUnpacking.h"
#include "tools/fuzz/FuzzTarget.h"

MORV_FUZZ_TARGET(fuzz_legacy_projects)
{
    namespace fs = std::filesystem;
    static const Brenvik::testing::TempFolder folder;
    std::error_code ignored;
    fs::remove_all(folder / "unpacked", ignored);
    const std::string archive =
        folder.Write("Gig.bplst", std::string(reinterpret_cast<const char*>(data), size));
    Brenvik::JuceBrenvikLib::ImportLegacyQHN::UnzipAndRenameProject("Gig", archive, folder / "unpacked");
    uintmax_t written = 0;
    for (const auto& entry : fs::directory_iterator(folder.Path()))
    {
        const std::string name = entry.path().filename().string();
        if (name != "Gig.bplst" && name != "unpacked")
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
    const Brenvik::JuceBrenvikLib::UnpackBounds bounds;
    if (written > static_cast<uintmax_t>(std::max<size_t>(size, 1)) * bounds.maximumRatio)
        std::abort();
    return 0;
}
