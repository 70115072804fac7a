#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetFileProcessing.h"

// Keeping the preset database in step with the preset folders: the status
// rows that plug-in instances sharing the file coordinate through, and the
// population that runs at start-up on a thread and connection of its own.
namespace Brenvik::JuceBrenvikLib
{

constexpr const char* kDatabaseUpdateStatus = "DBUpdate";
constexpr const char* kUpdateCounterStatus = "UpdateCounter";
// Which process took "DBUpdate" to populate: "<boot id> <pid> <start
// time>", so that a "1" its population could not take back (the process
// stopped, or the disk was full) is known as left over at the next start.
constexpr const char* kDatabaseUpdateOwnerStatus = "DBUpdateOwner";

// What the status rows say about starting a population.
enum class PopulationStart : int32_t
{
    // No other instance populates: this one does ("DBUpdate" is now "1").
    // A start always does, however recent the last population: a preset
    // file written after it (its process stopped before the row) is listed.
    kPopulate = 0,
    // Another instance populates, or another program holds the status.
    kSkipBusy = 2,
    // The status could not be written: the disk is full, or the file takes
    // no write. Nothing found could be recorded.
    kUnwritable = 3,
};

// A "DBUpdate" of "1" older than this is left over by an instance that
// stopped while populating.
constexpr uint64_t kStalePopulationSeconds = 120;

// Reads and takes "DBUpdate" under the write lock, so that of several
// instances starting together exactly one populates. A "1" whose owner no
// longer populates (its process is gone, or this process runs no
// population of the file) is left over: the start populates.
//
// Within this process the population counts as running from the decision
// on while the mark it gives lives: its holder keeps it until the
// population ends (DatabasePopulation::KeepRunningMark), so that another
// instance deciding meanwhile, before that population's thread runs,
// does not populate as well. Without a mark, it counts from its start.
using RunningMark = std::shared_ptr<void>;
PopulationStart DecidePopulation(PresetBrowserModel& model, RunningMark* mark = nullptr);
// The same, with the status row's age taken at now (seconds since the
// epoch), so that a decision at an age's edge does not move with the clock.
PopulationStart DecidePopulation(PresetBrowserModel& model, uint64_t now, RunningMark* mark = nullptr);

// Raises "UpdateCounter" so that other instances see that presets changed.
void IncrementUpdateCounter(PresetBrowserModel& model);

// Files the presets of instruments with variations that still carry the
// default variation (key 1) under the variation their own parameter selects.
// Unreadable files keep their rows. The caller's transaction, if any.
void UpdateInstrumentVariations(PresetBrowserModel& model);

// Deletes every row but the first of a file path that has several.
void RemoveDuplicatePresets(PresetBrowserModel& model, bool ownTransaction);
// Deletes the rows of the presets below folder whose file is gone (a folder
// on its way gone too), then the lookup rows left unreferenced; with
// ownTransaction in one transaction. The number of presets deleted.
size_t RemoveMissingPresets(PresetBrowserModel& model, const std::string& folder, bool ownTransaction);
// Deletes the lookup rows no preset refers to any more (user banks only,
// types, designers, artists, characteristics) and the links that point at
// nothing; with ownTransaction in one transaction.
void CleanDatabase(PresetBrowserModel& model, bool ownTransaction);

struct PopulationSettings
{
    // The folder of the database file, holding one folder per instrument.
    std::string presetsRoot;
    // The machine-wide presets root of the installed presets, walked after
    // presetsRoot in the same way; empty (or presetsRoot again): none.
    std::string factoryRoot;
    int32_t productInstrumentKey = 51;
    // The product's preset folder name, processed first.
    std::string productFolder;
    // The filter-item descriptions; empty: none.
    std::string descriptionsFile;
    // Former instrument folder names and the instrument names they became.
    std::vector<std::pair<std::string, std::string>> instrumentNameChanges;
    // Run on the population's thread before anything else, unless it was
    // stopped first.
    std::function<void()> beforeScan;
    // Run on that thread once a scan that saw the whole library has listed
    // its files (not after one stopped or cut short).
    std::function<void()> afterScan;
    // Run on that thread once the installed presets are in (or the
    // population ended before them), once per population.
    std::function<void()> factoryBankIn;
};

// The folders of the presets root that are never scanned for presets.
bool IsSkippedPresetsRootFolder(const std::string& name, const std::string& productFolder);

// One population of the database. Run does it on the calling thread; Start
// does it on a thread with its own connection, which the owner follows
// with HasEnded and which the destructor stops and waits for.
//
// The installed presets go in first, then the user's, a few files per
// commit: from its first moments the database lists the factory bank, and
// the user's presets join it as the scan reads them. A population that was
// stopped marks the database unfinished ("DBUpdate" "0" of time 0), so that
// the next instance to start populates instead of trusting it.
class DatabasePopulation
{
public:
    // How far the scan is: the preset files found so far in the folders and
    // those looked at. found grows while the folders are listed.
    struct Progress
    {
        uint64_t found = 0;
        uint64_t done = 0;
        // Another program holds the database: nothing is scanned yet.
        bool waiting = false;
    };

    DatabasePopulation(PresetBrowserModel& model, PopulationSettings settings);
    ~DatabasePopulation();
    DatabasePopulation(const DatabasePopulation&) = delete;
    DatabasePopulation& operator=(const DatabasePopulation&) = delete;

    // Brings the database in step with the folders; no exception leaves it,
    // and the status rows are written at its end in every case.
    void Run();
    // Throws std::system_error when the thread cannot start.
    void Start();
    // Asks a running population to stop as soon as it can.
    void Abort() { mAbort = true; }
    bool IsRunning() const { return mRunning; }
    // Blocks until a started population has ended: never on the message
    // thread while it runs.
    void Wait();
    // True once a started population has ended; the failure that ended it
    // early (empty when none) goes to error.
    bool HasEnded(std::string* error = nullptr) const;
    // Whether the population added or changed presets since the last call.
    bool TakeChanged() { return mChanged.exchange(false); }
    // SQLite's code of the first write the population could not commit
    // (the disk full, say); 0 when every one went in.
    int32_t GetWriteFailure() const { return mWriteFailure.load(); }
    // The mark DecidePopulation gave, let go when Run ends.
    void KeepRunningMark(RunningMark mark) { mRunningMark = std::move(mark); }
    // Whether the database file existed before the plug-in opened it: a new
    // one announces each instrument folder as soon as it is in.
    void SetDatabaseExisted(bool existed) { mDatabaseExisted = existed; }
    Progress GetProgress() const { return {mFound.load(), mDone.load(), mWaiting.load()}; }
    // True once the installed presets are in the database (at once for a
    // population that was not started).
    bool IsFactoryBankIn() const;
    // Blocks until the installed presets are in, the population ended or
    // found the database held by another program, or limit passed; whether
    // they are in. Their few files take a moment: a
    // road that lists presets in the first moments of a start waits for
    // them rather than list a library without its factory bank.
    bool WaitForFactoryBank(std::chrono::milliseconds limit);

private:
    void Populate();
    void RemoveVanishedPresets();
    // A row outside the roots whose preset lies in a root now (the same
    // "<instrument>/Factory|User/<bank>/<file>") gives what the user gave
    // it to that preset's row and goes.
    void MergeMovedPresets();
    // Every other row outside the roots goes, the listing being what lies
    // under them, once a scan that saw the whole library (cutShort empty:
    // else why it did not) proved its preset gone.
    void RemovePresetsOutsideRoots(const std::string& cutShort);
    // Why the scan did not see the whole library (it was stopped, a folder
    // could not be read, rows could not be written); empty when it did.
    std::string WhyTheScanWasCutShort() const;
    void ScanFolders(KnownPresetFiles& known, const std::string& root);
    // The product's folder of root, then its other instrument folders.
    void ScanRoot(KnownPresetFiles& known, const std::string& root);
    PresetScanFeedback Feedback();
    void SetFactoryBankIn();
    // Keeps the first failure's code.
    void NoteWriteFailure(int32_t code);
    // presetsRoot, then factoryRoot when there is one.
    std::vector<std::string> Roots() const;
    // Whether path, a row's, leads through one of the linked folders.
    bool IsThroughALink(const std::string& path) const;
    void MarkRenamedInstruments();
    void RegisterVariations();

    PresetBrowserModel& mModel;
    PopulationSettings mSettings;
    std::thread mThread;
    std::atomic<bool> mAbort{false};
    std::atomic<bool> mRunning{false};
    std::atomic<bool> mEnded{false};
    std::atomic<bool> mChanged{false};
    std::atomic<bool> mDatabaseExisted{true};
    std::atomic<uint64_t> mFound{0};
    std::atomic<uint64_t> mDone{0};
    std::atomic<bool> mWaiting{false};
    std::atomic<int32_t> mWriteFailure{0};
    std::atomic<bool> mFolderLeftOut{false};
    RunningMark mRunningMark;
    mutable std::mutex mFactoryMutex;
    std::condition_variable mFactoryIn;
    bool mFactoryBankIn = false;
    // Written by the thread before mEnded.
    std::string mError;
    // The rows RemoveVanishedPresets found outside the roots (path, key),
    // for the merge and the removal after the scan.
    std::vector<std::pair<std::string, int64_t>> mRowsOutsideRoots;
    // The roots' folders that are links, found at each population: their
    // presets are the library's, under the link's place.
    std::vector<LinkedLibraryFolder> mLinkedFolders;
};

} // namespace Brenvik::JuceBrenvikLib
