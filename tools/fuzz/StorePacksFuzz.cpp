// Pack archives as the store unpacks a download, and playlist archives as
// an import unpacks them: every member below the folder or the archive
// refused, and never more written than the archive's bound.
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/model/Utils/ArchiveUnpacking.h"
#include "tools/fuzz/FuzzTarget.h"
#include "tools/fuzz/UnpackChecks.h"

MORV_FUZZ_TARGET(fuzz_store_packs)
{
    static const Brenvik::testing::TempFolder folder;
    std::error_code ignored;
    std::filesystem::remove_all(folder / "unpacked", ignored);
    const std::string archive =
        folder.Write("pack.zip", std::string(reinterpret_cast<const char*>(data), size));
    std::string error;
    Brenvik::JuceBrenvikLib::UnpackArchive(archive, folder / "unpacked", error);
    Brenvik::Fuzz::AbortUnlessUnpackedWithin(folder, "pack.zip", "unpacked", size);
    return 0;
}
