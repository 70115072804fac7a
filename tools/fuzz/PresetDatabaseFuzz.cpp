// Preset database files as the browser finds them in the user's folder:
// used, or (damaged, of a newer or an unknown schema) set aside with a logged
// error and rebuilt; either way the browser's lists then read.
#include <dlfcn.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/PresetDatabase/PresetQueries.h"
#include "jucebrenviklib/src/PresetDatabase/fixtures/SqliteFixture.h"
#include "tools/fuzz/FuzzTarget.h"

MORV_FUZZ_TARGET(fuzz_preset_database)
{
    static const Brenvik::testing::TempFolder folder;
    static const std::string library = Brenvik::testing::SystemSqliteLibrary();
    // Each model loads the library and lets it go; held here, it stays
    // mapped rather than being loaded and relocated again for every input.
    [[maybe_unused]] static void* const held = dlopen(library.c_str(), RTLD_LAZY);
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    const std::string path = folder.Write("db.db3", std::string(reinterpret_cast<const char*>(data), size));
    Brenvik::JuceBrenvikLib::PresetBrowserModel model(path, library, 10);
    model.LoadNameSets();
    Brenvik::JuceBrenvikLib::PresetQueryState state;
    Brenvik::JuceBrenvikLib::PresetQueries queries(model, state);
    queries.GetPresets(Brenvik::JuceBrenvikLib::PresetModeFilter::kSingle, 51);
    queries.GetBankNames(0, false);
    return 0;
}
