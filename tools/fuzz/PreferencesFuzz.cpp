// The preferences file in the user's configuration folder: read, or refused
// and set aside whole; what was read saves, and that save reads back. The
// first save makes every text valid UTF-8, which may change the order of
// names: from the second save on, a save reads back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "basictools/files/fixtures/TempFolder.h"
#include "tools/fuzz/FuzzTarget.h"
#include "wrapperlib/src/model/Params/Preferences.h"

namespace
{

std::string SaveAndReadBack(Brenvik::WrapperLib::Preferences& preferences)
{
    if (!preferences.Save())
        std::abort();
    return Brenvik::testing::ReadWhole(preferences.GetFilePath());
}

} // namespace

MORV_FUZZ_TARGET(fuzz_preferences)
{
    static const Brenvik::testing::TempFolder folder;
    static const Brenvik::testing::ScopedEnvironment config("XDG_CONFIG_HOME", folder.Path().c_str());
    Brenvik::WrapperLib::Preferences preferences;
    preferences.SetFolder(folder / "Morv V.vst3/Contents/Resources");
    const std::filesystem::path file(preferences.GetFilePath());
    std::error_code ignored;
    std::filesystem::remove_all(file.parent_path(), ignored);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    preferences.Load();
    SaveAndReadBack(preferences);
    std::string saved;
    for (int round = 0; round < 2; ++round)
    {
        Brenvik::WrapperLib::Preferences again;
        again.SetFolder(folder / "Morv V.vst3/Contents/Resources");
        if (!again.Load())
            std::abort();
        const std::string written = SaveAndReadBack(again);
        if (round == 1 && written != saved)
            std::abort();
        saved = written;
    }
    return 0;
}
