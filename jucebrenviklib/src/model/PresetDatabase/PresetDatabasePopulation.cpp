#include "jucebrenviklib/src/model/PresetDatabase/PresetDatabasePopulation.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "basictools/log/CLog.h"
#include "basictools/log/CTiming.h"
#include "jucebrenviklib/src/model/Json/TagFile.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetFileProcessing.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetReferenceData.h"
#include "jucebrenviklib/src/model/basics/FactoryBankNames.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/InstrumentVariations.h"
#include "jucebrenviklib/src/model/basics/PresetNameRules.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

namespace fs = std::filesystem;

constexpr const char* kPopulationLogCategory = "database";

uint64_t PopulationSecondsNow()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

std::string FirstLineOf(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// The start time of a process (clock ticks since boot), by which a pid
// that was used again is told apart; empty when there is no such process.
std::string ProcessStartTime(const std::string& pid)
{
    const std::string stat = FirstLineOf("/proc/" + pid + "/stat");
    // The name in parentheses may hold anything: the fields follow the last.
    const size_t name = stat.rfind(')');
    if (name == std::string::npos)
        return {};
    std::istringstream fields(stat.substr(name + 1));
    std::string field;
    // The start time is the 22nd field; the state, the 3rd, follows the name.
    for (int k = 3; k <= 22 && fields >> field; ++k)
    {
        if (k == 22)
            return field;
    }
    return {};
}

std::string BootId()
{
    return FirstLineOf("/proc/sys/kernel/random/boot_id");
}

// This process as a population's owner; empty when the system does not tell.
std::string ThisProcessOwner()
{
    const std::string pid = std::to_string(::getpid());
    const std::string boot = BootId();
    const std::string start = ProcessStartTime(pid);
    if (boot.empty() || start.empty())
        return {};
    return boot + " " + pid + " " + start;
}

// The populations this process runs, by the path of their database file
// (its hash; a slot per file). Plain data and a spin lock, never destroyed:
// a population a host stops after the module's statics went still counts
// itself out.
struct RunningSlot
{
    size_t file = 0;
    int32_t count = 0;
};
constexpr size_t kRunningSlots = 64;
RunningSlot gRunning[kRunningSlots];
std::atomic<bool> gRunningTaken{false};

class RunningSlots
{
public:
    RunningSlots()
    {
        while (gRunningTaken.exchange(true, std::memory_order_acquire))
            std::this_thread::yield();
    }
    ~RunningSlots() { gRunningTaken.store(false, std::memory_order_release); }
    RunningSlots(const RunningSlots&) = delete;
    RunningSlots& operator=(const RunningSlots&) = delete;

    // The slot of file, or a free one for it; null when all are busy.
    RunningSlot* Find(size_t file, bool take)
    {
        RunningSlot* unused = nullptr;
        for (RunningSlot& slot : gRunning)
        {
            if (slot.file == file)
                return &slot;
            if (slot.count == 0 && unused == nullptr)
                unused = &slot;
        }
        if (!take || unused == nullptr)
            return nullptr;
        unused->file = file;
        return unused;
    }
};

size_t FileHash(const std::string& databasePath)
{
    return std::hash<std::string>{}(databasePath);
}

bool RunsPopulationOf(const std::string& databasePath)
{
    RunningSlots slots;
    const RunningSlot* slot = slots.Find(FileHash(databasePath), /*take=*/false);
    return slot != nullptr && slot->count > 0;
}

// Counts a population of this process while it runs.
class RunningPopulation
{
public:
    explicit RunningPopulation(const std::string& databasePath) : mFile(FileHash(databasePath))
    {
        RunningSlots slots;
        if (RunningSlot* slot = slots.Find(mFile, /*take=*/true))
            ++slot->count;
    }
    ~RunningPopulation()
    {
        RunningSlots slots;
        if (RunningSlot* slot = slots.Find(mFile, /*take=*/false); slot != nullptr && slot->count > 0)
            --slot->count;
    }
    RunningPopulation(const RunningPopulation&) = delete;
    RunningPopulation& operator=(const RunningPopulation&) = delete;

private:
    size_t mFile;
};

// Whether the owner of a "1" still populates the file: nothing when the
// owner is not known (a program that writes none), and the age decides.
std::optional<bool> OwnerPopulates(const std::string& owner, const std::string& databasePath)
{
    std::istringstream words(owner);
    std::string boot;
    std::string pid;
    std::string start;
    if (!(words >> boot >> pid >> start))
        return std::nullopt;
    // Its machine started again since: it populates no more.
    if (boot != BootId())
        return false;
    if (pid == std::to_string(::getpid()) && start == ProcessStartTime(pid))
        return RunsPopulationOf(databasePath);
    return ProcessStartTime(pid) == start;
}

struct PathAndKey
{
    std::vector<std::pair<std::string, int64_t>> rows;
};

int PathAndKeyRowCallback(void* context, int columnCount, char** values, char**)
{
    if (context != nullptr && columnCount == 2 && values[0] != nullptr && values[1] != nullptr)
        static_cast<PathAndKey*>(context)->rows.emplace_back(values[0], LeadingNumber(values[1]));
    return 0;
}

int TextRowCallback(void* context, int columnCount, char** values, char**)
{
    if (context != nullptr && columnCount == 1 && values[0] != nullptr)
        static_cast<std::vector<std::string>*>(context)->emplace_back(values[0]);
    return 0;
}

bool IsBelowARoot(const std::string& path, const std::vector<std::string>& roots)
{
    return std::any_of(roots.begin(), roots.end(),
                       [&path](const std::string& root)
                       {
                           const fs::path relative = fs::path(path).lexically_normal().lexically_relative(
                               fs::path(root).lexically_normal());
                           return !relative.empty() && *relative.begin() != "..";
                       });
}

// Nothing but a regular file in a row's place is a preset; a place that
// cannot be looked at keeps its row.
bool IsPresetFileGone(const std::string& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    return status.type() == fs::file_type::not_found || (!error && status.type() != fs::file_type::regular);
}

// "<root>/<instrument>/Playlists/...": a playlist's copy of a preset.
bool IsPlaylistCopy(const std::string& path, const std::vector<std::string>& roots)
{
    return std::any_of(roots.begin(), roots.end(),
                       [&path](const std::string& root)
                       {
                           const fs::path relative = fs::path(path).lexically_normal().lexically_relative(
                               fs::path(root).lexically_normal());
                           auto part = relative.begin();
                           if (part == relative.end() || *part == ".." || ++part == relative.end())
                               return false;
                           return *part == PlaylistsFolderName;
                       });
}

// Playlist copies are listed by their playlists only; a library whose
// copies were written visible lists them as a bank until they are hidden.
bool HidePlaylistCopies(PresetBrowserModel& model, const std::vector<std::string>& roots,
                        const std::vector<LinkedLibraryFolder>& links)
{
    PathAndKey visible;
    model.GetDatabase()->execute("SELECT file_path, key_id FROM Preset_Id WHERE hide_in_browser = 0",
                                 PathAndKeyRowCallback, &visible);
    std::vector<SqlValues> keys;
    for (const auto& [path, key] : visible.rows)
    {
        if (IsPlaylistCopy(LibraryPathOf(path, links).string(), roots))
            keys.push_back({key});
    }
    if (keys.empty())
        return false;
    BRENVIK_LOG(kPopulationLogCategory, kLogNotice, "Hiding ", keys.size(),
                " playlist copies listed as presets of a bank");
    ScopedTransaction transaction(*model.GetDatabase());
    model.GetDatabase()->executeEach("UPDATE Preset_Id SET hide_in_browser = 1 WHERE key_id = ?", keys);
    return !transaction.Began() || transaction.Commit();
}

// A preset's place inside any presets root: from its instrument's folder
// ("<instrument>/Factory/<bank>/<file>", or "User" for the user's); empty
// for another path.
fs::path LibraryPlace(const std::string& path)
{
    const fs::path normal = fs::path(path).lexically_normal();
    std::vector<fs::path> parts(normal.begin(), normal.end());
    for (size_t k = parts.size(); k-- > 1;)
    {
        if ((parts[k] != FactoryFolderName && parts[k] != UserFolderName) || k + 2 >= parts.size())
            continue;
        fs::path place;
        for (size_t j = k - 1; j < parts.size(); ++j)
            place /= parts[j];
        return place;
    }
    return {};
}

// Hands what the user gave the row of oldKey (like, rating, comment, last
// use, tags, playlist entries) to the row of keptKey, then deletes the old
// row. The tag files, which rebuild the tag rows, follow.
void MergePresetRow(PresetBrowserModel& model, int64_t oldKey, const std::string& oldPath, int64_t keptKey,
                    const std::string& keptPath)
{
    Database& database = *model.GetDatabase();
    database.execute("UPDATE Preset_Id SET "
                     "favorite = MAX(COALESCE(favorite, 0), (SELECT COALESCE(favorite, 0) FROM Preset_Id "
                     "WHERE key_id = ?1)), "
                     "rating = CASE WHEN rating = 0 THEN (SELECT rating FROM Preset_Id WHERE key_id = ?1) "
                     "ELSE rating END, "
                     "comment = CASE WHEN comment = '' THEN (SELECT comment FROM Preset_Id WHERE key_id = "
                     "?1) ELSE comment END, "
                     "time_last_open = MAX(CAST(time_last_open AS INTEGER), "
                     "(SELECT CAST(time_last_open AS INTEGER) FROM Preset_Id WHERE key_id = ?1)) "
                     "WHERE key_id = ?2",
                     {oldKey, keptKey});
    std::vector<std::string> tags;
    database.execute("SELECT t.name FROM Tags_V2 t INNER JOIN Preset_Tags_V2 pt ON pt.tag_key = t.key_id "
                     "WHERE pt.preset_key = ?",
                     {oldKey}, TextRowCallback, &tags);
    // A link the kept row has already stays once; the old one goes with
    // the old row.
    for (const char* table : {"Preset_Tags_V2", "Preset_Tags", "Playlist_Presets", "Preset_Playlists"})
        database.execute(std::string("UPDATE OR IGNORE ") + table +
                             " SET preset_key = ? WHERE preset_key = ?",
                         {keptKey, oldKey});
    model.DeletePreset(oldKey, false);
    for (const std::string& name : tags)
    {
        if (TagFile::FindBuiltInTag(name) == nullptr)
            continue;
        // The entry keeps the date it was tagged on.
        TagFile tag(name, model);
        const fs::path oldEntry = fs::path(tag.GetRelativePath(oldPath)).lexically_normal();
        const std::string keptEntry = tag.GetRelativePath(keptPath);
        std::vector<JsonData::TagPreset>& presets = tag.GetData().presets;
        bool listed =
            std::any_of(presets.begin(), presets.end(),
                        [&keptEntry](const JsonData::TagPreset& entry) { return entry.path == keptEntry; });
        std::erase_if(presets,
                      [&](JsonData::TagPreset& entry)
                      {
                          if (fs::path(entry.path).lexically_normal() != oldEntry)
                              return false;
                          if (listed)
                              return true;
                          entry.path = keptEntry;
                          listed = true;
                          return false;
                      });
        tag.SerializeJsonFile(tag.GetPath(), tag.GetData(), true);
    }
}

} // namespace

PopulationStart DecidePopulation(PresetBrowserModel& model, RunningMark* mark)
{
    return DecidePopulation(model, PopulationSecondsNow(), mark);
}

PopulationStart DecidePopulation(PresetBrowserModel& model, uint64_t now, RunningMark* mark)
{
    Database* database = model.GetDatabase();
    if (database == nullptr)
        return PopulationStart::kSkipBusy;
    database->Checkpoint(1);
    int32_t code = 0;
    PopulationStart start = PopulationStart::kPopulate;
    {
        ScopedTransaction transaction(*database, true);
        if (!transaction.Began())
            return PopulationStart::kSkipBusy;
        std::string previous;
        uint64_t timestamp = 0;
        code = model.GetStatus(kDatabaseUpdateStatus, previous, timestamp);
        if (code == 0 && !previous.empty() && previous != "0")
        {
            std::string owner;
            uint64_t taken = 0;
            model.GetStatus(kDatabaseUpdateOwnerStatus, owner, taken);
            const uint64_t age = now > timestamp ? now - timestamp : timestamp - now;
            const std::optional<bool> populates = OwnerPopulates(owner, database->GetPath());
            if (populates ? *populates : age <= kStalePopulationSeconds)
                start = PopulationStart::kSkipBusy;
            else
                BRENVIK_LOG(kPopulationLogCategory, kLogWarning, "The population that ",
                            owner.empty() ? std::string("an instance") : "process " + owner, " started on ",
                            database->GetPath(),
                            " did not end (its process stopped or its disk was full): this start populates");
        }
        // A start that skips takes "1" again, so that the age counts from
        // the last start; one that populates says who it is.
        if (code == 0)
            code = model.SetStatus(kDatabaseUpdateStatus, "1");
        if (code == 0 && start == PopulationStart::kPopulate)
            code = model.SetStatus(kDatabaseUpdateOwnerStatus, ThisProcessOwner());
        // Marked before another connection can read this owner.
        if (code == 0 && start == PopulationStart::kPopulate && mark != nullptr)
            *mark = std::make_shared<RunningPopulation>(database->GetPath());
        int32_t committed = 0;
        if (!transaction.Commit(&committed) && code == 0)
            code = committed != 0 ? committed : 1;
    }
    if (code != 0 && mark != nullptr)
        mark->reset();
    database->Checkpoint(1);
    if (code != 0)
    {
        if (!Database::RefusesWrites(code))
            return PopulationStart::kSkipBusy;
        BRENVIK_LOG(kPopulationLogCategory, kLogError, "The preset database ", database->GetPath(),
                    " cannot record a population: ", database->DescribeResult(code));
        return PopulationStart::kUnwritable;
    }
    return start;
}

void IncrementUpdateCounter(PresetBrowserModel& model)
{
    std::string value;
    uint64_t timestamp = 0;
    if (model.GetStatus(kUpdateCounterStatus, value, timestamp) == 0)
    {
        // A value that is no count (empty, not a number, at the end of the
        // range) starts counting again.
        const bool number = !value.empty() && value[0] >= '0' && value[0] <= '9';
        const int64_t count = number ? LeadingNumber(value.c_str()) : -1;
        const bool counts = count >= 0 && count < std::numeric_limits<int64_t>::max();
        model.SetStatus(kUpdateCounterStatus, std::to_string(counts ? count + 1 : 0));
    }
    if (Database* database = model.GetDatabase())
        database->Checkpoint(0);
}

void UpdateInstrumentVariations(PresetBrowserModel& model)
{
    Database* database = model.GetDatabase();
    if (database == nullptr)
        return;
    for (const auto& [instrument, variations] : InstrumentVariations())
    {
        AllColumnsList paths;
        database->execute("SELECT file_path FROM Preset_Id WHERE instrument_key = ? AND "
                          "instrument_variation_key_id = 1",
                          {int64_t{instrument}}, AllColumnsListRowCallback, &paths);
        for (const std::string& path : paths.values)
        {
            PresetData preset;
            if (!PresetData::ReadPresetFile(path, preset, PresetData::kReadForManager))
                continue;
            const int32_t own = preset.id.instrumentId;
            const int32_t index = DeriveVariationIndex(own, preset.paramValues);
            // A row it has just made answers 0: look it up again.
            int32_t key = model.RegisterVariation(index, own, true);
            if (key <= 0)
                key = model.RegisterVariation(index, own, false);
            if (key <= 0)
                continue;
            database->execute("UPDATE Preset_Id SET instrument_variation_key_id = ? WHERE file_path = ?",
                              {int64_t{key}, path});
            // That sampler's variation is its edit mode.
            if (own == 7)
                database->execute("UPDATE Preset_Id SET mode = ? WHERE file_path = ?",
                                  {std::string(index != 0 ? "1" : "0"), path});
        }
    }
}

void RemoveDuplicatePresets(PresetBrowserModel& model, bool ownTransaction)
{
    Database* database = model.GetDatabase();
    if (database == nullptr)
        return;
    PathAndKey presets;
    database->execute("SELECT file_path, key_id FROM Preset_Id ORDER BY file_path, key_id",
                      PathAndKeyRowCallback, &presets);
    SqlValues surplus;
    for (size_t i = 1; i < presets.rows.size(); ++i)
    {
        if (presets.rows[i].first == presets.rows[i - 1].first)
            surplus.emplace_back(presets.rows[i].second);
    }
    if (surplus.empty())
        return;
    std::optional<ScopedTransaction> transaction;
    if (ownTransaction)
        transaction.emplace(*database);
    for (const SqlValue& key : surplus)
        model.DeletePreset(std::get<int64_t>(key), false);
    if (transaction)
        transaction->Commit();
}

size_t RemoveMissingPresets(PresetBrowserModel& model, const std::string& folder, bool ownTransaction)
{
    Database* database = model.GetDatabase();
    if (database == nullptr || folder.empty())
        return 0;
    PathAndKey presets;
    database->execute("SELECT file_path, key_id FROM Preset_Id", PathAndKeyRowCallback, &presets);
    const std::vector<std::string> under{folder};
    std::vector<int64_t> gone;
    for (const auto& [path, key] : presets.rows)
        if (IsBelowARoot(path, under) && IsPresetFileGone(path))
            gone.push_back(key);
    if (!gone.empty())
    {
        std::optional<ScopedTransaction> transaction;
        if (ownTransaction)
            transaction.emplace(*database);
        for (const int64_t key : gone)
            model.DeletePreset(key, /*useTransaction=*/false);
        if (transaction)
            transaction->Commit();
    }
    // Whatever went, the lookup rows nothing uses go, and the other
    // instances look again.
    CleanDatabase(model, ownTransaction);
    IncrementUpdateCounter(model);
    return gone.size();
}

bool IsSkippedPresetsRootFolder(const std::string& name, const std::string& productFolder)
{
    return name == productFolder || name == "FactoryEdit" || name == "tmp" || name == "Shared";
}

DatabasePopulation::DatabasePopulation(PresetBrowserModel& model, PopulationSettings settings)
    : mModel(model), mSettings(std::move(settings))
{
    // Rows hold canonical paths: the walk must produce the same form, or a
    // linked home folder would make every file look new.
    if (!mSettings.presetsRoot.empty())
        mSettings.presetsRoot = GetCanonicalPath(mSettings.presetsRoot, true);
    if (!mSettings.factoryRoot.empty())
        mSettings.factoryRoot = GetCanonicalPath(mSettings.factoryRoot, true);
    if (mSettings.factoryRoot == mSettings.presetsRoot)
        mSettings.factoryRoot.clear();
}

std::vector<std::string> DatabasePopulation::Roots() const
{
    std::vector<std::string> roots{mSettings.presetsRoot};
    if (!mSettings.factoryRoot.empty())
        roots.push_back(mSettings.factoryRoot);
    return roots;
}

DatabasePopulation::~DatabasePopulation()
{
    mAbort = true;
    if (mThread.joinable())
        mThread.join();
}

void DatabasePopulation::Start()
{
    Database* database = mModel.GetDatabase();
    // A second start follows the first: the handle of a running thread
    // cannot be replaced.
    Wait();
    mRunning = true;
    mEnded = false;
    mError.clear();
    mFound = 0;
    mDone = 0;
    mWaiting = false;
    {
        const std::lock_guard<std::mutex> lock(mFactoryMutex);
        mFactoryBankIn = false;
    }
    mThread = std::thread(
        [this, database]
        {
            bool opened = false;
            try
            {
                if (database != nullptr)
                    database->OpenThreadConnection(&mAbort);
                opened = database != nullptr;
                // Another program may hold the file for as long as it
                // likes: the population waits for it here, off the host's
                // thread, and a stop ends the wait.
                if (opened)
                    database->WaitUntilWritable(mAbort,
                                                [this]
                                                {
                                                    // Whoever waits for the factory bank
                                                    // learns that it waits for the file.
                                                    {
                                                        const std::lock_guard<std::mutex> lock(mFactoryMutex);
                                                        mWaiting = true;
                                                    }
                                                    mFactoryIn.notify_all();
                                                });
                mWaiting = false;
                Run();
            }
            catch (const std::exception& error)
            {
                mError = error.what();
            }
            catch (...)
            {
                // Anything escaping a thread would end the host.
                mError = "unknown exception";
            }
            mWaiting = false;
            try
            {
                if (opened)
                    database->CloseThreadConnection();
            }
            catch (const std::exception& error)
            {
                mError = error.what();
            }
            mRunningMark.reset();
            mRunning = false;
            mEnded = true;
            // Whoever waits for the factory bank waits no longer.
            SetFactoryBankIn();
        });
}

void DatabasePopulation::SetFactoryBankIn()
{
    {
        const std::lock_guard<std::mutex> lock(mFactoryMutex);
        if (mFactoryBankIn)
            return;
        mFactoryBankIn = true;
    }
    mFactoryIn.notify_all();
    if (mSettings.factoryBankIn)
        mSettings.factoryBankIn();
}

bool DatabasePopulation::IsFactoryBankIn() const
{
    const std::lock_guard<std::mutex> lock(mFactoryMutex);
    return mFactoryBankIn;
}

bool DatabasePopulation::WaitForFactoryBank(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(mFactoryMutex);
    mFactoryIn.wait_for(lock, limit, [this] { return mFactoryBankIn || mWaiting; });
    return mFactoryBankIn;
}

PresetScanFeedback DatabasePopulation::Feedback()
{
    PresetScanFeedback feedback;
    feedback.abort = &mAbort;
    feedback.found = &mFound;
    feedback.done = &mDone;
    feedback.committed = [this] { mChanged = true; };
    feedback.writeFailed = [this](int32_t code) { NoteWriteFailure(code); };
    feedback.leftOut = [this] { mFolderLeftOut = true; };
    return feedback;
}

void DatabasePopulation::Wait()
{
    if (mThread.joinable())
        mThread.join();
}

bool DatabasePopulation::HasEnded(std::string* error) const
{
    if (!mEnded)
        return false;
    if (error != nullptr)
        *error = mError;
    return true;
}

void DatabasePopulation::Run()
{
    const CTiming timing("timing", kLogNotice, "populateDatabase");
    // The decision's mark goes when this ends, whichever way.
    const RunningMark mark = std::move(mRunningMark);
    if (mModel.GetDatabase() == nullptr)
        return;
    const RunningPopulation running(mModel.GetDatabase()->GetPath());
    mWriteFailure = 0;
    mFolderLeftOut = false;
    try
    {
        if (!mAbort)
        {
            if (mSettings.presetsRoot.empty())
                return;
            Populate();
        }
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG(kPopulationLogCategory, kLogError,
                    "Exception caught in PresetBrowserController::populateDatabase: ", error.what());
    }
    catch (...)
    {
        BRENVIK_LOG(kPopulationLogCategory, kLogError,
                    "Unknown Exception caught in PresetBrowserController::populateDatabase");
    }
    // A stopped population left folders unread: time 0 tells the next
    // instance that no population completed. A "0" that cannot be written
    // leaves this process's "1", which the next start knows as left over.
    const int32_t ended = mModel.SetStatus(kDatabaseUpdateStatus, "0", mAbort ? 0 : PopulationSecondsNow());
    if (ended != 0)
        NoteWriteFailure(ended);
    else
        mModel.SetStatus(kDatabaseUpdateOwnerStatus, "");
    mModel.SetStatus(kUpdateCounterStatus, "0");
    mModel.GetDatabase()->Checkpoint(0);
    if (const int32_t failure = mWriteFailure.load(); failure != 0)
        BRENVIK_LOG(kPopulationLogCategory, kLogError, "The preset database ",
                    mModel.GetDatabase()->GetPath(), " could not record every preset file found (",
                    mModel.GetDatabase()->DescribeResult(failure), "): the next start with room lists them");
    SetFactoryBankIn();
}

void DatabasePopulation::NoteWriteFailure(int32_t code)
{
    int32_t none = 0;
    mWriteFailure.compare_exchange_strong(none, code);
}

void DatabasePopulation::RegisterVariations()
{
    ScopedTransaction transaction(*mModel.GetDatabase());
    for (int32_t instrument = 0; instrument < kInstrumentCount; ++instrument)
    {
        const int32_t count = GetVariationRowCount(instrument);
        for (int32_t index = 0; index < count; ++index)
            mModel.RegisterVariation(index, instrument, true);
    }
    transaction.Commit();
}

void CleanDatabase(PresetBrowserModel& model, bool ownTransaction)
{
    struct Unreferenced
    {
        const char* table;
        const char* referencingColumn;
        const char* referencingTable;
        const char* condition;
        const char* keyColumn;
    };
    // Characteristics go before the links of vanished presets: one that only
    // such links used goes at the next cleaning.
    static constexpr Unreferenced kTables[] = {
        {"Packs", "pack", "Preset_Id", "factory = 0", ""},
        {"Types", "type", "Preset_Id", "", ""},
        {"Types_V2", "type_v2", "Preset_Id", "", ""},
        {"Subtypes_V2", "subtype_v2", "Preset_Id", "", ""},
        {"Sound_Designers", "sound_designer", "Preset_Id", "", ""},
        {"Artists", "artist", "Preset_Id", "", ""},
        {"Characteristics", "characteristic_key", "Preset_Characteristics", "", ""},
        {"Characteristics_Types", "type_key", "Characteristics", "", ""},
        {"Preset_Tags_V2", "key_id", "Tags_V2", "", "tag_key"},
        {"Preset_Metadata", "key_id", "Preset_Id", "", "preset_key"},
        {"Preset_Characteristics", "key_id", "Preset_Id", "", "preset_key"},
        {"Preset_ProductIds", "key_id", "Preset_Id", "", "preset_key"},
        {"Variations", "key_id", "Instruments", "", "instrument_id"},
    };
    Database* database = model.GetDatabase();
    if (database == nullptr)
        return;
    std::optional<ScopedTransaction> transaction;
    if (ownTransaction)
        transaction.emplace(*database);
    for (const Unreferenced& row : kTables)
        model.DeleteUnreferencedRows(row.table, row.referencingColumn, row.referencingTable, row.condition,
                                     row.keyColumn);
    if (transaction)
        transaction->Commit();
}

void DatabasePopulation::RemoveVanishedPresets()
{
    // Rows of files below the presets roots; those elsewhere are noted, and
    // go once the scan has given their presets' rows here what the user gave
    // them. Anything but a regular file in a row's place is no preset.
    const std::vector<std::string> roots = Roots();
    PathAndKey presets;
    mModel.GetDatabase()->execute("SELECT file_path, key_id FROM Preset_Id", PathAndKeyRowCallback, &presets);
    mRowsOutsideRoots.clear();
    ScopedTransaction transaction(*mModel.GetDatabase());
    for (auto& [path, key] : presets.rows)
    {
        if (mAbort)
            break;
        // A row of a path through a link (a folder used in place, then moved
        // to another disk and linked) is the same preset as the row the scan
        // gives its file: it goes the way of a moved library's rows.
        if (!IsBelowARoot(LibraryPathOf(path, mLinkedFolders).string(), roots) || IsThroughALink(path))
        {
            mRowsOutsideRoots.emplace_back(std::move(path), key);
            continue;
        }
        if (!IsPresetFileGone(path))
            continue;
        mModel.DeletePreset(key, false);
        mChanged = true;
    }
    transaction.Commit();
    CleanDatabase(mModel, true);
    IncrementUpdateCounter(mModel);
}

bool DatabasePopulation::IsThroughALink(const std::string& path) const
{
    const fs::path normal = fs::path(path).lexically_normal();
    const bool below = std::any_of(mLinkedFolders.begin(), mLinkedFolders.end(),
                                   [&normal](const LinkedLibraryFolder& link)
                                   {
                                       const fs::path relative = normal.lexically_relative(link.place);
                                       return !relative.empty() && *relative.begin() != "..";
                                   });
    if (!below)
        return false;
    std::error_code error;
    const fs::path canonical = fs::canonical(normal, error);
    return !error && canonical != normal;
}

void DatabasePopulation::MergeMovedPresets()
{
    // The bundle built in one folder and installed in another, factory
    // content moved between roots, a user's library moved or restored under
    // another home: the same preset has a row for each place. The row of the
    // current roots stays.
    if (mRowsOutsideRoots.empty())
        return;
    const std::vector<std::string> roots = Roots();
    PathAndKey rows;
    mModel.GetDatabase()->execute("SELECT file_path, key_id FROM Preset_Id", PathAndKeyRowCallback, &rows);
    std::set<int64_t> leaving;
    for (const auto& row : mRowsOutsideRoots)
        leaving.insert(row.second);
    std::map<std::string, std::pair<int64_t, std::string>> current;
    for (auto& [path, key] : rows.rows)
    {
        if (leaving.count(key) != 0)
            continue;
        // A row below a linked folder is known by its place through the link.
        const std::string place = LibraryPathOf(path, mLinkedFolders).lexically_normal().string();
        if (IsBelowARoot(place, roots))
            current.emplace(place, std::make_pair(key, path));
    }
    // Not stopped by a stop request: it is short, and a host that probes
    // an instance at start-up stops that instance's population just after
    // the scan, which would leave the rows twice until a later one.
    // A row of a linked folder holds the path the link led to, which moved
    // with the library: "<old place>/<folder>/<rest>" is the preset that
    // lies at "<folder>/<rest>" through the link now, the folder being the
    // one the link leads to.
    const auto throughLinks = [this, &current](const std::string& path) -> std::string
    {
        const fs::path normal = fs::path(path).lexically_normal();
        const std::vector<fs::path> parts(normal.begin(), normal.end());
        for (const LinkedLibraryFolder& link : mLinkedFolders)
        {
            for (size_t k = parts.size() - 1; k-- > 0;)
            {
                if (parts[k] != link.target.filename())
                    continue;
                fs::path place = link.place;
                for (size_t j = k + 1; j < parts.size(); ++j)
                    place /= parts[j];
                if (current.count(place.lexically_normal().string()) != 0)
                    return place.lexically_normal().string();
            }
        }
        return {};
    };
    ScopedTransaction transaction(*mModel.GetDatabase());
    std::vector<std::pair<std::string, int64_t>> unmatched;
    for (auto& [path, key] : mRowsOutsideRoots)
    {
        const fs::path place = LibraryPlace(path);
        const auto kept = std::find_if(
            roots.begin(), roots.end(),
            [&](const std::string& root) {
                return !place.empty() && current.count((fs::path(root) / place).lexically_normal().string());
            });
        std::string found =
            kept != roots.end() ? (fs::path(*kept) / place).lexically_normal().string() : throughLinks(path);
        if (found.empty())
        {
            unmatched.emplace_back(std::move(path), key);
            continue;
        }
        const auto& [keptKey, keptPath] = current.at(found);
        BRENVIK_LOG(kPopulationLogCategory, kLogInfo, "Preset ", path, " is now ", keptPath);
        MergePresetRow(mModel, key, path, keptKey, keptPath);
        mChanged = true;
    }
    transaction.Commit();
    mRowsOutsideRoots = std::move(unmatched);
}

std::string DatabasePopulation::WhyTheScanWasCutShort() const
{
    if (mAbort)
        return "it was stopped";
    if (mFolderLeftOut)
        return "a folder could not be read";
    if (const int32_t failure = mWriteFailure.load(); failure != 0)
        return "what it found could not be written: " + mModel.GetDatabase()->DescribeResult(failure);
    return {};
}

void DatabasePopulation::RemovePresetsOutsideRoots(const std::string& cutShort)
{
    // The listing is what lies under the roots now: a row elsewhere is one
    // of a library that moved (merged above when its preset is here) or of
    // a folder that was only linked in. A scan that did not see the whole
    // library has not looked for every such preset: their rows, with what
    // the user gave them, wait for one that does.
    if (mRowsOutsideRoots.empty())
        return;
    if (!cutShort.empty())
    {
        BRENVIK_LOG(kPopulationLogCategory, kLogNotice, "The scan of the preset folders was cut short (",
                    cutShort, "): ", mRowsOutsideRoots.size(),
                    " presets listed outside them stay until a start finds where they are");
        mRowsOutsideRoots.clear();
        return;
    }
    const std::vector<std::string> roots = Roots();
    ScopedTransaction transaction(*mModel.GetDatabase());
    bool removed = false;
    for (const auto& [path, key] : mRowsOutsideRoots)
    {
        // A file in the preset's place that the scan could not list (it
        // cannot be read) is the preset still.
        const fs::path place = LibraryPlace(path);
        const auto there =
            std::find_if(roots.begin(), roots.end(),
                         [&place](const std::string& root)
                         {
                             std::error_code error;
                             return !place.empty() && fs::status(fs::path(root) / place, error).type() !=
                                                          fs::file_type::not_found;
                         });
        if (there != roots.end())
        {
            BRENVIK_LOG(kPopulationLogCategory, kLogNotice, "Preset ", path,
                        " stays listed: ", (fs::path(*there) / place).string(),
                        " is in its place but could not be listed");
            continue;
        }
        BRENVIK_LOG(kPopulationLogCategory, kLogInfo,
                    "Preset outside the presets folders, no longer listed: ", path);
        mModel.DeletePreset(key, /*useTransaction=*/false);
        removed = true;
    }
    transaction.Commit();
    mRowsOutsideRoots.clear();
    if (!removed)
        return;
    mChanged = true;
    CleanDatabase(mModel, /*ownTransaction=*/true);
}

void DatabasePopulation::Populate()
{
    mModel.CheckSchemaVersionIfHeld();
    mLinkedFolders.clear();
    for (const std::string& root : Roots())
    {
        std::vector<LinkedLibraryFolder> links = FindLinkedLibraryFolders(root);
        mLinkedFolders.insert(mLinkedFolders.end(), links.begin(), links.end());
    }
    RemoveDuplicatePresets(mModel, true);
    RegisterVariations();
    KnownPresetFiles known = GetKnownPresetFiles(mModel);
    // Rows without a type, and listed rows whose bank's row is gone
    // (another instance deleted the bank while this one saved into it), are
    // read again from their files by the scan, which finds the bank by the
    // file's folder; a row whose file has gone is left to the scan's
    // clean-up. A playlist's copies are listed by their playlist only.
    PathAndKey untyped;
    mModel.GetDatabase()->execute(
        "SELECT file_path, key_id FROM Preset_Id WHERE (type_v2 = 0 OR subtype_v2 = 0 "
        "OR (hide_in_browser = 0 AND pack NOT IN (SELECT key_id FROM Packs)))",
        PathAndKeyRowCallback, &untyped);
    for (const auto& [path, key] : untyped.rows)
    {
        const auto found = known.find(path);
        if (found != known.end())
            found->second.first = "0";
    }

    // The installed presets first: a library of any size lists the factory
    // bank from the start. Without an installed root the factory group of
    // the presets root's own folders goes first (the scan's order).
    if (!mSettings.factoryRoot.empty())
        ScanRoot(known, mSettings.factoryRoot);
    SetFactoryBankIn();

    if (mSettings.beforeScan && !mAbort)
        mSettings.beforeScan();
    RemoveVanishedPresets();
    ScanRoot(known, mSettings.presetsRoot);
    const std::string cutShort = WhyTheScanWasCutShort();
    MergeMovedPresets();
    RemovePresetsOutsideRoots(cutShort);
    mModel.ApplyKeptUserData();
    if (HidePlaylistCopies(mModel, Roots(), mLinkedFolders))
        mChanged = true;
    if (mChanged)
        UpdateInstrumentVariations(mModel);
    MarkRenamedInstruments();

    if (!mSettings.productFolder.empty())
    {
        // The installed list of featured presets, else one beside the
        // database.
        std::string featuredRoot = mSettings.presetsRoot;
        std::error_code error;
        if (!mSettings.factoryRoot.empty() &&
            fs::exists(fs::path(mSettings.factoryRoot) / mSettings.productFolder / kFeaturedPresetsFileName,
                       error))
            featuredRoot = mSettings.factoryRoot;
        ImportFeaturedPresets(
            mModel, (fs::path(featuredRoot) / mSettings.productFolder / kFeaturedPresetsFileName).string(),
            featuredRoot, mSettings.productInstrumentKey);
    }
    if (!mSettings.descriptionsFile.empty())
        ImportDescriptions(mModel, mSettings.descriptionsFile);
    SyncBuiltInTags(mModel, mSettings.presetsRoot);
    mModel.GetDatabase()->execute("UPDATE Types_V2 SET name = 'Lead' WHERE name = 'Synth Lead'");
    if (mSettings.afterScan && !mAbort && cutShort.empty())
        mSettings.afterScan();
}

void DatabasePopulation::ScanRoot(KnownPresetFiles& known, const std::string& root)
{
    const fs::path product = fs::path(root) / mSettings.productFolder;
    std::error_code error;
    // A linked product folder is walked as the folder itself.
    if (!mSettings.productFolder.empty() && fs::is_directory(product, error) &&
        ProcessPresetsFiles(mModel, product.string(), known, {}, false, Feedback()))
        IncrementUpdateCounter(mModel);
    ScanFolders(known, root);
}

void DatabasePopulation::ScanFolders(KnownPresetFiles& known, const std::string& root)
{
    bool any = false;
    std::error_code missing;
    if (root != mSettings.presetsRoot && !fs::is_directory(root, missing))
        return;
    std::error_code unreadable;
    fs::directory_iterator entries(root, unreadable);
    if (unreadable)
    {
        BRENVIK_LOG(kPopulationLogCategory, kLogError, "The folder ", root, " cannot be read (",
                    unreadable.message(), "): the presets in it are not scanned");
        mFolderLeftOut = true;
    }
    for (const fs::directory_entry& entry : entries)
    {
        if (mAbort)
            break;
        const std::string name = entry.path().filename().string();
        std::error_code error;
        // A link is walked when it is one of the library's linked folders
        // (an instrument's folder kept on another disk); no other is.
        const fs::path place = entry.path().lexically_normal();
        const bool linked = std::any_of(mLinkedFolders.begin(), mLinkedFolders.end(),
                                        [&place](const LinkedLibraryFolder& link)
                                        { return link.place.lexically_normal() == place; });
        if (IsSkippedPresetsRootFolder(name, mSettings.productFolder) ||
            (entry.is_symlink(error) && !linked) || !fs::is_directory(entry.path(), error))
            continue;
        const bool changed = ProcessPresetsFiles(mModel, entry.path().string(), known, {}, false, Feedback());
        if (changed && !mDatabaseExisted)
            IncrementUpdateCounter(mModel);
        any = any || changed;
    }
    if (any && mDatabaseExisted)
        IncrementUpdateCounter(mModel);
}

void DatabasePopulation::MarkRenamedInstruments()
{
    std::string condition;
    SqlValues values;
    for (const auto& [formerFolder, currentName] : mSettings.instrumentNameChanges)
    {
        const int32_t id = GetInstrumentIdFromName(currentName);
        const auto banks = FactoryBanksForInstrument(id);
        if (!condition.empty())
            condition += " OR ";
        condition += "(instrument_key = ? AND pack IN (SELECT key_id FROM Packs p WHERE p.name IN (" +
                     SqlPlaceholders(banks.size()) + ")) AND file_path LIKE ?)";
        values.emplace_back(int64_t{id});
        for (const std::string_view bank : banks)
            values.emplace_back(std::string(bank));
        values.emplace_back("%preset/" + formerFolder + "/Factory/%");
    }
    if (!condition.empty())
        mModel.GetDatabase()->execute("UPDATE Preset_Id SET instrument_renamed = 1 WHERE " + condition,
                                      values);
}

} // namespace Brenvik::JuceBrenvikLib
