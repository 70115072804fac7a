// The sound store's catalogue as the store fetches it: its packs read, or
// the document refused with a logged error (never one past its bounds); a
// pack read has a usable id and a name that can name a folder, once each.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "jucebrenviklib/src/core/SoundStore/StoreCatalogue.h"
#include "jucebrenviklib/src/core/SoundStore/StoreFolders.h"
#include "tools/fuzz/FuzzTarget.h"

MORV_FUZZ_TARGET(fuzz_store_catalogue)
{
    using namespace Brenvik::JuceBrenvikLib;
    const std::optional<std::vector<PackRecord>> packs =
        ParseStoreCatalogue(std::string(reinterpret_cast<const char*>(data), size));
    if (!packs)
        return 0;
    std::set<int32_t> ids;
    std::set<std::string> names;
    for (const PackRecord& pack : *packs)
    {
        if (pack.productId < 1 || !IsSafePackName(pack.name) || !ids.insert(pack.productId).second ||
            !names.insert(pack.name).second)
            std::abort();
    }
    if (packs->size() > kMaximumCataloguePacks)
        std::abort();
    return 0;
}
