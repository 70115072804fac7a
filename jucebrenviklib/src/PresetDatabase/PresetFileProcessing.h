#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "jucebrenviklib/src/Preset/PresetData.h"
#include "jucebrenviklib/src/PresetDatabase/PresetBrowserModel.h"

namespace Brenvik::JuceBrenvikLib
{

// Preset file path to its row's stored save time (empty when NULL) and key.
using KnownPresetFiles = std::unordered_map<std::string, std::pair<std::string, std::string>>;

// The rows the database holds, of one instrument when instrumentId is not 0.
KnownPresetFiles GetKnownPresetFiles(PresetBrowserModel& model, int32_t instrumentId = 0);

// Brings the preset files of folder (group folders, bank folders, files;
// and the "Playlists" folder) into the database: new files are added,
// files whose last write time differs from their row are updated, the
// others are not opened. bankFilter limits the walk to one bank (letter case
// ignored); hide hides the rows written. True when something was written
// and committed. abort, when set at entry, stops before anything is done.
// Runs on the caller's thread and its connection; file-system errors of
// the walk leave as std::filesystem::filesystem_error before any write.
bool ProcessPresetsFiles(PresetBrowserModel& model, const std::string& folder, KnownPresetFiles& knownFiles,
                         const std::string& bankFilter, bool hide, const std::atomic<bool>* abort = nullptr);

// Rewrites one row from its file's identity; logs and goes on on failure.
void UpdatePresetFromFile(PresetBrowserModel& model, const PresetDataId& id, int64_t presetKey,
                          PresetNameSets& keys, uint64_t lastWriteTime, bool hide);

// Adds the row of a file read from disk; its key, 0 on failure.
int64_t AddPresetFromFile(PresetBrowserModel& model, const PresetDataId& id, const std::string& path,
                          PresetNameSets& keys, uint64_t lastWriteTime, bool hide);

} // namespace Brenvik::JuceBrenvikLib
