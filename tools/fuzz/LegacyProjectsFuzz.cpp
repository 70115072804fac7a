// The preset player's legacy project archives, as the browser's start-up
// unpacks each before it migrates it: every member below the unpack folder
// or the archive refused, and never more written than the archive's bound.
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/model/UserPresets/ImportLegacyQHN.h"
#include "tools/fuzz/FuzzTarget.h"
#include "tools/fuzz/UnpackChecks.h"

MORV_FUZZ_TARGET(fuzz_legacy_projects)
{
    static const Brenvik::testing::TempFolder folder;
    std::error_code ignored;
    std::filesystem::remove_all(folder / "unpacked", ignored);
    const std::string archive =
        folder.Write("Gig.bplst", std::string(reinterpret_cast<const char*>(data), size));
    Brenvik::JuceBrenvikLib::ImportLegacyQHN::UnzipAndRenameProject("Gig", archive, folder / "unpacked");
    Brenvik::Fuzz::AbortUnlessUnpackedWithin(folder, "Gig.bplst", "unpacked", size);
    return 0;
}
