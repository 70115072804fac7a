// Preset exchange archives, also those made by other tools, as the browser
// imports them: their presets read and their extra files written below the
// user's folder only, or the archive (or the entry) refused with a logged
// error.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "tools/fuzz/FuzzTarget.h"

MORV_FUZZ_TARGET(fuzz_preset_import)
{
    namespace fs = std::filesystem;
    using Brenvik::JuceBrenvikLib::PresetData;
    static const Brenvik::testing::TempFolder folder;
    std::error_code ignored;
    fs::remove_all(folder / "user", ignored);
    fs::remove_all(folder / "images", ignored);
    const std::string archive =
        folder.Write("import.bpack", std::string(reinterpret_cast<const char*>(data), size));
    PresetData::ImportFolders folders;
    folders.bankImageFolder = folder / "images";
    folders.filesRoot = folder / "user";
    std::vector<PresetData> presets;
    std::vector<Brenvik::JuceBrenvikLib::PresetDataId> failed;
    PresetData::Import(archive, presets, failed, nullptr, folders);
    // Nothing is written beside the two folders.
    for (const auto& entry : fs::directory_iterator(folder.Path()))
    {
        const std::string name = entry.path().filename().string();
        if (name != "import.bpack" && name != "user" && name != "images")
            std::abort();
    }
    return 0;
}
