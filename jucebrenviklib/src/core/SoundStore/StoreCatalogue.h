#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jucebrenviklib/src/core/SoundStore/PackRecord.h"

// The store's catalogue document, "catalogue.json" beside the packs'
// manifests:
//   {"packs": [{"product_id": 12, "name": "Pack", "price": "$9", "base_price": "$19",
//               "is_free": false, "is_currently_free": false, "discount": "-50%",
//               "preset_count": 40, "icons_folder": "pack12", "baseline": "...",
//               "sound_designer": "...", "description": "...", "issued_on": "2026-05-01",
//               "owned": false, "parents": [{"product_id": 3, "name": "Bundle"}],
//               "genres": {"Ambient": ["Drone"]}, "presets": ["..."],
//               "preview_presets": ["..."],
//               "demo_songs": [{"title": "", "file": "", "description": "", "url": ""}]}]}
// A pack needs a positive "product_id" and a "name" that can name a folder;
// every other field is optional. A field of the wrong form is logged and left
// out, a pack without a usable id or name (or repeating one) is logged and
// left out, other keys are ignored. A pack's hash is that of its entry.
namespace Brenvik::JuceBrenvikLib
{

constexpr const char* kStoreCatalogueFile = "catalogue.json";
// A larger document is refused, and so is one that lists more packs: the
// store's tables and lists are sized by them.
constexpr int64_t kMaximumCatalogueBytes = int64_t{8} << 20;
constexpr size_t kMaximumCataloguePacks = 5000;

// The packs of the document; absent, logged, when it is not such a document,
// or lists packs of which none can be used.
std::optional<std::vector<PackRecord>> ParseStoreCatalogue(const std::string& text);

} // namespace Brenvik::JuceBrenvikLib
