#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"

namespace Brenvik::JuceBrenvikLib
{

// A file's last write time in whole seconds since the epoch, as rows store
// it; a file that cannot be read leaves as std::filesystem::filesystem_error.
uint64_t LastWriteSeconds(const std::filesystem::path& path);

// A folder of the library that is a link to a folder (an instrument,
// group or bank folder kept on another disk): where it leads, canonical,
// and the path the library reaches it by.
struct LinkedLibraryFolder
{
    std::filesystem::path target;
    std::filesystem::path place;
};

// The linked folders of the library below root, at the instrument, group
// and bank levels, the deepest last; links within a linked folder too. Each
// target once; none that leads to root or to a folder already listed.
std::vector<LinkedLibraryFolder> FindLinkedLibraryFolders(const std::string& root);

// The path of file as the library names it: below a linked folder's
// target, through the link; otherwise file itself.
std::filesystem::path LibraryPathOf(const std::filesystem::path& file,
                                    const std::vector<LinkedLibraryFolder>& links);

// Whether file lies below one of the targets.
bool LiesInLinkedFolder(const std::filesystem::path& file, const std::vector<LinkedLibraryFolder>& links);

// Whether path lies inside the library of root: below root itself or below
// one of its linked folders.
bool IsInPresetLibrary(const std::string& root, const std::string& path);

// Preset file path to its row's stored save time (empty when NULL) and key.
using KnownPresetFiles = std::unordered_map<std::string, std::pair<std::string, std::string>>;

// The rows the database holds, of one instrument unless instrumentId is
// kInstrumentCount (one past the instrument table: every instrument's).
KnownPresetFiles GetKnownPresetFiles(PresetBrowserModel& model, int32_t instrumentId = kInstrumentCount);

// What a long scan tells while it runs; every member may be left empty.
struct PresetScanFeedback
{
    // Set: the scan stops before its next file, keeping what it wrote.
    const std::atomic<bool>* abort = nullptr;
    // Raised by the files the walk finds, then by each file looked at.
    std::atomic<uint64_t>* found = nullptr;
    std::atomic<uint64_t>* done = nullptr;
    // After each commit that wrote rows: they are in the file for others.
    std::function<void()> committed;
    // With SQLite's code of a commit that failed (the disk full, say).
    std::function<void(int32_t)> writeFailed;
    // A folder could not be read: the scan did not see all the presets.
    std::function<void()> leftOut;
    // A commit waits for a bank that another instance's deletion holds.
    std::function<void()> bankHeld;
};

// Brings the preset files of folder (group folders, bank folders, files;
// and the "Playlists" folder) into the database: new files are added,
// files whose last write time differs from their row are updated, the
// others are not opened. The group folder "Factory" goes first, and rows
// are written and committed kFilesPerScanCommit files at a time, so that
// what is read is listed while the rest is read. bankFilter limits the walk
// to one bank (letter case ignored); hide hides the rows written. True when
// something was written and committed. Runs on the caller's thread and its
// connection. A folder that cannot be read is left out with a log line
// naming it; a file whose time cannot be read leaves as
// std::filesystem::filesystem_error before any write.
bool ProcessPresetsFiles(PresetBrowserModel& model, const std::string& folder, KnownPresetFiles& knownFiles,
                         const std::string& bankFilter, bool hide, const PresetScanFeedback& feedback);
bool ProcessPresetsFiles(PresetBrowserModel& model, const std::string& folder, KnownPresetFiles& knownFiles,
                         const std::string& bankFilter, bool hide, const std::atomic<bool>* abort = nullptr);
// Files read between two commits of a scan.
constexpr size_t kFilesPerScanCommit = 33;

// Rewrites one row from its file's identity; logs and goes on on failure.
void UpdatePresetFromFile(PresetBrowserModel& model, const PresetDataId& id, int64_t presetKey,
                          PresetNameSets& keys, uint64_t lastWriteTime, bool hide);

// The row of a preset file just saved, with its characteristics: the next
// scan would find the file too, but the lists show the save now. Logs and
// goes on when the file has gone meanwhile. A hidden row (a playlist's
// copy) is listed by its playlist only. False when the row could not be
// written; true without a database, where nothing is listed.
bool AddSavedPresetRow(PresetBrowserModel& model, const PresetDataId& id, const std::string& path,
                       bool hidden = false);

// Adds the row of a file read from disk; its key, 0 on failure.
int64_t AddPresetFromFile(PresetBrowserModel& model, const PresetDataId& id, const std::string& path,
                          PresetNameSets& keys, uint64_t lastWriteTime, bool hide);

} // namespace Brenvik::JuceBrenvikLib
