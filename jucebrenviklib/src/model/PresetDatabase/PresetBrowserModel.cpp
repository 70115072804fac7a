/*
 * Picks the database that the preset browser works on and reads and writes its rows. The
 * constructor opens the user's file and turns to a session file of this process when that one is
 * held, has a later schema, takes no write or fails. Preset rows refer to names by key, so
 * instruments, banks, types and the like are registered before the presets that use them. A null
 * mDatabase means there is none, and the methods then do nothing or report kNotLoaded. What the
 * user gave presets waits in mKept, under its own mutex, until ApplyKeptUserData writes it back.
 */
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <locale>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "basictools/CException.h"
#include "basictools/files/AtomicFileWrite.h"
#include "basictools/files/PrivateFolder.h"
#include "basictools/files/RegularFile.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Json/BoundedJson.h"
#include "jucebrenviklib/src/model/PresetDatabase/DatabasePageSalvage.h"
#include "jucebrenviklib/src/model/basics/InstrumentDisplayNames.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/InstrumentVariations.h"
#include "jucebrenviklib/src/model/basics/PresetTaxonomies.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

namespace fs = std::filesystem;

constexpr const char* kModelLogCategory = "database";
// The user's values kept for files a start has not listed yet.
constexpr const char* kKeptUserDataStatus = "KeptUserData";

// A file held against reads may be one another instance is just
// recovering: it is tried again a few times before the session does
// without it.
constexpr int kHeldReadRetries = 8;
// Eight tries 25 ms apart: a start sleeps at most 200 ms for a held file, besides the time the
// reads take.
constexpr int kHeldReadRetryMs = 25;
constexpr const char* kHeldAgainstReads = "another program holds it and keeps it from being read";
// A user's database larger than this is not copied for a session: its
// presets are listed from the files alone.
constexpr size_t kMaxCopiedDatabaseBytes = size_t{1} << 30;

uint64_t SecondsNow()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

// Table and column names cannot be bound as values, so they are pasted into the SQL and have to
// pass this first. "key_id" passes; "", "1st" and "a b" do not. The casts matter because isdigit
// and isalnum are undefined for negative chars.
bool IsIdentifier(const std::string& name)
{
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

int64_t Flag(bool value)
{
    return value ? 1 : 0;
}

// Gives 0 for an id outside the table, and for id 0, which stands for no instrument.
// RegisterInstruments takes a version of 0 as an error.
int32_t InstrumentVersion(int32_t instrumentId)
{
    if (instrumentId <= 0 || instrumentId >= kInstrumentCount)
        return 0;
    return GetInstrumentTable()[static_cast<size_t>(instrumentId)].version;
}

int32_t InstrumentCategory(int32_t instrumentId)
{
    if (instrumentId <= 0 || instrumentId >= kInstrumentCount)
        return 0;
    return kInstrumentCategories[static_cast<size_t>(instrumentId)];
}

// A looked-up row of two columns. The found flag tells a missing row from one whose key reads as
// 0.
struct KeyAndName
{
    int64_t key = 0;
    std::string name;
    bool found = false;
};

int KeyAndNameRowCallback(void* context, int columnCount, char** values, char**)
{
    auto* row = static_cast<KeyAndName*>(context);
    if (row != nullptr && columnCount == 2)
    {
        row->key = LeadingNumber(values[0]);
        row->name = values[1] != nullptr ? values[1] : "";
        row->found = true;
    }
    return 0;
}

// Points at the caller's variables, which have to outlive the statement; GetStatus keeps both on
// its own call.
struct StatusRow
{
    std::string* value;
    uint64_t* timestamp;
};

// The value is assigned before the timestamp is read. stoull throws on a NULL or non-numeric
// timestamp, which ends the statement with an error while the value is already in place.
int StatusRowCallback(void* context, int columnCount, char** values, char**)
{
    auto* row = static_cast<StatusRow*>(context);
    if (row != nullptr && columnCount == 2)
    {
        *row->value = values[0] != nullptr ? values[0] : "";
        *row->timestamp = std::stoull(values[1] != nullptr ? values[1] : "");
    }
    return 0;
}

std::string Text(char** values, int column)
{
    return values[column] != nullptr ? values[column] : "";
}

// Rows of (name, key) into a map.
int NameKeyRowCallback(void* context, int columnCount, char** values, char**)
{
    if (context != nullptr && columnCount == 2)
        (*static_cast<std::map<std::string, int32_t>*>(context))[Text(values, 0)] =
            std::stoi(Text(values, 1));
    return 0;
}

// The map's key is the name together with the factory flag, since a factory bank and a user's bank
// may share a name and still be two rows.
int BankKeyRowCallback(void* context, int columnCount, char** values, char**)
{
    if (context != nullptr && columnCount == 3)
        (*static_cast<std::map<std::pair<std::string, bool>, int32_t>*>(
            context))[{Text(values, 0), Text(values, 1) == "1"}] = std::stoi(Text(values, 2));
    return 0;
}

// Keyed by name and type key: the same subtype name, such as "Other", can exist below several
// types, each time as a row of its own.
int SubtypeKeyRowCallback(void* context, int columnCount, char** values, char**)
{
    if (context != nullptr && columnCount == 3)
        (*static_cast<std::map<std::pair<std::string, int32_t>, int32_t>*>(
            context))[{Text(values, 0), std::stoi(Text(values, 1))}] = std::stoi(Text(values, 2));
    return 0;
}

// The pair is (name, type), in that order. LinkPresetToCharacteristics looks names up with the
// same order; swapping one side alone would make its lookups miss.
int CharacteristicKeyRowCallback(void* context, int columnCount, char** values, char**)
{
    if (context != nullptr && columnCount == 3)
        (*static_cast<std::map<std::pair<std::string, std::string>, int32_t>*>(
            context))[{Text(values, 0), Text(values, 1)}] = std::stoi(Text(values, 2));
    return 0;
}

// Compares by upper case in the global locale. Names that differ in case alone, such as "Pad" and
// "pad", compare as equal and keep the order they came in, which is what the stable sort is for.
void StableSortCaseInsensitive(std::vector<std::string>& names)
{
    const std::locale locale;
    std::stable_sort(names.begin(), names.end(),
                     [&locale](const std::string& a, const std::string& b)
                     {
                         return std::lexicographical_compare(
                             a.begin(), a.end(), b.begin(), b.end(),
                             [&locale](char x, char y)
                             { return std::toupper(x, locale) < std::toupper(y, locale); });
                     });
}

// One "INSERT OR IGNORE" of names into a table of (key_id, name).
void InsertNames(PresetBrowserModel& model, const char* table, const std::set<std::string>& names)
{
    if (names.empty() || model.GetDatabase() == nullptr)
        return;
    std::vector<SqlValues> rows;
    rows.reserve(names.size());
    for (const std::string& name : names)
        rows.push_back({name});
    model.GetDatabase()->executeEach(std::string("INSERT OR IGNORE INTO ") + table + " (name) VALUES (?)",
                                     rows);
}

// Why the file (when there is one) may not be written by this user; empty
// when it may, or when there is none yet.
std::string WhyNotWritable(const std::string& path)
{
    // A file that does not exist yet counts as writable here; a folder that refuses to create it
    // shows up later, when the open fails. The test for EROFS below relies on errno from the W_OK
    // call, so nothing may come between the two.
    if (::access(path.c_str(), F_OK) != 0 || ::access(path.c_str(), W_OK) == 0)
        return {};
    return errno == EROFS ? "it lies on a read-only file system" : "it is read-only for this user";
}

std::string SessionFilePrefix(const std::string& databasePath)
{
    return "preset-database-" + std::to_string(std::hash<std::string>{}(databasePath)) + "-";
}

// Makes the session's file of this process, once: the user's file copied
// when it reads (its likes, tags and ratings stay listed), else nothing, for
// the population to fill. The files of processes that are gone go.
void PrepareSessionDatabase(const std::string& databasePath, const std::string& session, bool copy)
{
    // Shared by all models of the process. A second model for the same presets root finds its
    // session in the set and leaves the file alone, which the first one may have open by now. The
    // lock is held through the copy, so the second model cannot open a half-written file either.
    static std::mutex made;
    static std::set<std::string> sessions;
    const std::lock_guard<std::mutex> lock(made);
    if (!sessions.insert(session).second)
        return;
    const fs::path folder = fs::path(session).parent_path();
    const std::string prefix = SessionFilePrefix(databasePath);
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
    {
        const std::string name = entry->path().filename().string();
        if (name.rfind(prefix, 0) != 0)
            continue;
        // strtol stops at the first character that is not a digit, so the SQLite side files are
        // matched with their database: after the prefix, "1234.db3" and "1234.db3-wal" both give
        // 1234. A name without a number gives 0 and is left alone.
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        // Signal 0 sends nothing and just asks whether the process exists. ESRCH means it does
        // not; another error, such as a process of another user, keeps the file. A file with this
        // process's own number stems from an earlier process that had the same one, as this
        // process has not made its file yet.
        if (pid > 0 && (pid == ::getpid() || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)))
        {
            std::error_code ignored;
            fs::remove(entry->path(), ignored);
        }
    }
    // A file another program holds may be half written: not copied.
    for (const char* suffix : {"", "-wal"})
    {
        if (!copy)
            return;
        // The database goes first and its write-ahead log second, because the log may hold
        // committed pages that the main file lacks. If the first copy fails the log is not copied,
        // since a log without its database is of no use. A missing log ends the loop with the
        // database alone.
        std::string bytes;
        if (!ReadRegularFile(databasePath + suffix, bytes, kMaxCopiedDatabaseBytes) ||
            !WriteFileAtomically(session + suffix, bytes))
            return;
    }
}

} // namespace

// Tries the user's file, then the session's. It returns early in two cases: the SQLite library did
// not load, where another file would not help, or the user's file reads and takes writes. In the
// other cases mSessionReason holds why, and OpenSessionDatabase runs after the first connection is
// closed.
PresetBrowserModel::PresetBrowserModel(std::string databasePath, std::string libraryPath,
                                       int32_t busyTimeoutMs)
    : mDatabasePath(std::move(databasePath)), mLibraryPath(std::move(libraryPath)),
      mBusyTimeoutMs(busyTimeoutMs)
{
    // Opening a file this user may not write would make SQLite's journal
    // files beside it just as read-only, and list nothing saved meanwhile.
    mSessionReason = WhyNotWritable(mDatabasePath);
    // The session starts from a copy of a file that reads.
    bool copy = true;
    // Affects the log message alone: what is saved during this session cannot go into a file of a
    // later schema at a later start.
    bool newer = false;
    if (mSessionReason.empty())
    {
        try
        {
            Open(mDatabasePath);
            // A program holding the file in exclusive locking mode keeps
            // every read out for as long as it likes: the presets on disk
            // are listed meanwhile from the session's own database.
            for (int attempt = 0; mDatabase != nullptr && mReadHeld && attempt < kHeldReadRetries; ++attempt)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(kHeldReadRetryMs));
                // A cheap read probes whether the holder has let go. The schema check, which sets
                // mReadHeld, is repeated just when the probe was not refused for a lock; otherwise
                // the flag stays and the loop tries again.
                const int32_t result = mDatabase->TryRead();
                if (result != Database::kBusy && result != Database::kLocked)
                    CheckSchemaVersion();
            }
            if (mDatabase == nullptr)
                return;
            if (mReadHeld)
            {
                // The holder may be in the middle of writing, so the bytes are not copied; the
                // session starts empty and is filled from the preset files.
                mSessionReason = kHeldAgainstReads;
                copy = false;
            }
            else if (mNewerSchema != 0)
            {
                newer = true;
                mSessionReason = "it has the schema version " + std::to_string(mNewerSchema) +
                                 " of a later program, which is left as it is";
                copy = false;
            }
            else
            {
                // A file that reads but takes no write would list nothing
                // saved, this session or any later one.
                mSessionReason = WhyNoWrite();
                if (mSessionReason.empty())
                    return;
            }
        }
        catch (const std::exception& error)
        {
            BRENVIK_LOG(kModelLogCategory, kLogError, "The preset database ", mDatabasePath,
                        " cannot be used: ", error.what());
            mSessionReason = error.what();
        }
        // Closes the user's file before the session copies it. The flags below described that
        // file, and are cleared so that they do not speak for the session's.
        mDatabase.reset();
        mReadHeld = false;
        mSchemaHeld = false;
        mNewerSchema = 0;
    }
    OpenSessionDatabase(copy, newer);
}

// Opens path on the existing Database object if there is one, else makes one, with the default
// library when mLibraryPath is empty. A library that does not load leaves mDatabase null, which
// callers have to test after the call. A file that cannot be opened throws instead, so callers
// wrap this in a try.
void PresetBrowserModel::Open(const std::string& path)
{
    if (mDatabase != nullptr)
        mDatabase->Reopen(path);
    else
        mDatabase = mLibraryPath.empty() ? std::make_unique<Database>(path, mBusyTimeoutMs)
                                         : std::make_unique<Database>(path, mBusyTimeoutMs, mLibraryPath);
    if (!mDatabase->IsLoaded())
    {
        mDatabase.reset();
        return;
    }
    CheckSchemaVersion();
}

// Expects mSessionReason to be set, as the messages quote it. Returns true when the session's file
// is open; otherwise mDatabase is null and the reason for having no database is stored for
// WhyNoDatabase. Exceptions from the open end here.
bool PresetBrowserModel::OpenSessionDatabase(bool copy, bool newer)
{
    // A folder that cannot be written (read-only, full, gone) must not leave
    // the browser empty, factory bank and all: the session keeps its
    // database in the user's private folder, built from the preset files.
    const std::string session = SessionDatabasePath(mDatabasePath);
    if (session.empty())
    {
        mDatabase.reset();
        SetNoDatabaseReason("and there is no private folder for a database of this session's own");
        return false;
    }
    try
    {
        // The file is cleaned up and copied before the open, since replacing a database file below
        // an open connection would leave that connection on the old one.
        PrepareSessionDatabase(mDatabasePath, session, copy);
        Open(session);
        mOnSessionDatabase = mDatabase != nullptr;
        SetNoDatabaseReason(mOnSessionDatabase
                                ? std::string()
                                : "and the session's own database " + session + " could not be opened");
        // Said once, with what it means for the user's saves.
        BRENVIK_LOG(kModelLogCategory, kLogError, "The preset database ", mDatabasePath, " is not used (",
                    mSessionReason, "): this session lists the preset files on disk from its own database ",
                    session, "; what is saved meanwhile is listed at once, and goes into ",
                    newer ? "the preset files alone" : mDatabasePath + " at a later start that can write it");
        BRENVIK_LOG(kModelLogCategory, kLogError, "The preset database of this session is ", session);
        return mOnSessionDatabase;
    }
    catch (const std::exception& error)
    {
        // The browser then shows no presets; the sound never depends on it.
        BRENVIK_LOG(kModelLogCategory, kLogError, "The preset database ", session,
                    " cannot be used either: ", error.what());
        mDatabase.reset();
        SetNoDatabaseReason("nor can the session's own database " + session + " (" + error.what() + ")");
        return false;
    }
}

// Moves a running model from the user's file to the session's. Returns true only if the move
// worked; false also covers a model that is on the session's file already or has no database. The
// private folder is checked up front because OpenSessionDatabase drops the open database when
// there is none.
bool PresetBrowserModel::UseSessionDatabase(const std::string& reason)
{
    if (mDatabase == nullptr || mOnSessionDatabase || SessionDatabasePath(mDatabasePath).empty())
        return false;
    mSessionReason = reason;
    if (OpenSessionDatabase(/*copy=*/true, /*newer=*/false))
        return true;
    // Without one of its own the session lists what the file holds.
    try
    {
        // OpenSessionDatabase has left mDatabase null, so this makes a new connection to the
        // user's file. The stored reason is cleared once that works, but the result stays false,
        // as the model is not on a session database.
        Open(mDatabasePath);
        if (mDatabase != nullptr)
            SetNoDatabaseReason({});
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG(kModelLogCategory, kLogError, "The preset database ", mDatabasePath,
                    " cannot be used again: ", error.what());
        mDatabase.reset();
    }
    return false;
}

// Returns a copy made under the lock, so a caller on another thread keeps a whole text while
// SetNoDatabaseReason replaces it.
std::string PresetBrowserModel::WhyNoDatabase() const
{
    const std::lock_guard<std::mutex> lock(mNoDatabaseMutex);
    return mNoDatabaseReason;
}

// An empty sessionWhy clears the reason. Otherwise the two causes are joined: why the user's file
// is not used, in brackets, and then why the session has none either.
void PresetBrowserModel::SetNoDatabaseReason(const std::string& sessionWhy)
{
    const std::lock_guard<std::mutex> lock(mNoDatabaseMutex);
    mNoDatabaseReason = sessionWhy.empty() ? std::string()
                                           : "the preset database " + mDatabasePath + " cannot be used (" +
                                                 mSessionReason + "), " + sessionWhy;
}

// BEGIN IMMEDIATE takes the write lock without changing a row, so it shows whether a write would
// go in, and the ROLLBACK gives the lock back. Busy and locked mean that another connection writes
// just now, which passes, so they count as writable. A read-only database gives SQLite's code 8
// and the text "it takes no write: SQLite code 8". Needs an open mDatabase.
std::string PresetBrowserModel::WhyNoWrite()
{
    const int32_t probe = mDatabase->execute("BEGIN IMMEDIATE");
    if (probe == 0)
        mDatabase->execute("ROLLBACK");
    if (probe == 0 || probe == Database::kBusy || probe == Database::kLocked)
        return {};
    return "it takes no write: SQLite code " + std::to_string(probe);
}

// Replaces mKept by the rows in which the user left something, so it has to run before
// KeepUserDataOfPages, which adds to the list. Rows are identified by file path and not by key,
// because a rebuilt table hands out new keys. The SELECT's column order is the one that the other
// users of mKept rely on.
void PresetBrowserModel::KeepUserData()
{
    std::vector<SqlValues> rows;
    // The table is read row by row without its indexes, which may be what
    // is damaged; the rows up to damaged ones are kept.
    mDatabase->executeRows(
        "SELECT file_path, favorite, rating, comment, time_last_open FROM Preset_Id NOT INDEXED WHERE "
        "COALESCE(favorite, 0) <> 0 OR rating <> 0 OR comment <> '' OR time_last_open <> '0'",
        {},
        [](void* context, const StatementRow& row)
        {
            // A row without a path could not be matched to a preset later.
            if (row.Count() != 5 || row.IsNull(0))
                return;
            SqlValues values;
            for (int column = 0; column < 5; ++column)
                values.push_back(row.Value(column));
            static_cast<std::vector<SqlValues>*>(context)->push_back(std::move(values));
        },
        &rows);
    BRENVIK_LOG(kModelLogCategory, kLogNotice, "Kept what the user gave ", rows.size(), " presets in ",
                mDatabasePath);
    // The lock covers the handover alone and not the read of the table, which may take long.
    const std::lock_guard<std::mutex> lock(mKeptMutex);
    mKept = std::move(rows);
}

// Adds rows that lie on the pages of the file at path but are missing from mKept. Pages hold
// values by position without column names, so the names and their order come from Preset_Id in the
// open database. The two tables therefore have to share one layout.
void PresetBrowserModel::KeepUserDataOfPages(const std::string& path)
{
    std::vector<std::string> columns;
    mDatabase->execute("SELECT name FROM pragma_table_info('Preset_Id')", FirstColumnListRowCallback,
                       &columns);
    // Gives the column's position, or columns.size() when there is no such column. The check below
    // gives up if one of the needed columns is missing, so that the indexes used afterwards are in
    // range.
    const auto indexOf = [&columns](const char* name)
    {
        const auto found = std::find(columns.begin(), columns.end(), name);
        return found != columns.end() ? static_cast<size_t>(found - columns.begin()) : columns.size();
    };
    // What the rows are kept by, in the order ApplyKeptUserData reads them.
    const std::vector<size_t> kept = {indexOf("file_path"), indexOf("favorite"), indexOf("rating"),
                                      indexOf("comment"), indexOf("time_last_open")};
    const size_t key = indexOf("key_id");
    if (key == columns.size() ||
        std::any_of(kept.begin(), kept.end(), [&columns](size_t index) { return index == columns.size(); }))
        return;
    // Tells whether a value is something the user left: 0, 0.0, "", "0" and NULL are not. The text
    // "0" is in the list because an unused time_last_open is stored that way.
    const auto given = [](const SqlValue& value)
    {
        if (const auto* number = std::get_if<int64_t>(&value))
            return *number != 0;
        if (const auto* real = std::get_if<double>(&value))
            return *real != 0.0;
        const auto* text = std::get_if<std::string>(&value);
        return text != nullptr && !text->empty() && *text != "0";
    };
    // A row of the presets' table: as wide as it, its key the row's own
    // (stored as NULL), a path of a file, and something the user gave it.
    const std::vector<SalvagedRow> rows = SalvageTableRows(
        path,
        [&](const SalvagedRow& row)
        {
            // The pages hold rows of other tables too, and nothing on them names the table. The
            // width and the NULL in the key column sort out most of those; the path and the user's
            // values below sort out the rest.
            if (row.values.size() != columns.size() ||
                !std::holds_alternative<std::nullptr_t>(row.values[key]))
                return false;
            const auto* file = std::get_if<std::string>(&row.values[kept[0]]);
            return file != nullptr && !file->empty() && file->front() == '/' &&
                   std::any_of(kept.begin() + 1, kept.end(),
                               [&](size_t index) { return given(row.values[index]); });
        },
        kMaxCopiedDatabaseBytes);
    const std::lock_guard<std::mutex> lock(mKeptMutex);
    std::set<std::string> known;
    for (const SqlValues& row : mKept)
    {
        if (const auto* file = std::get_if<std::string>(&row[0]))
            known.insert(*file);
    }
    size_t added = 0;
    for (const SalvagedRow& row : rows)
    {
        // insert fails for a path that is known, so a row read through SQLite wins over one from
        // the pages. Of two salvaged rows for the same file, the one on the earlier page is taken.
        if (!known.insert(std::get<std::string>(row.values[kept[0]])).second)
            continue;
        SqlValues values;
        for (const size_t index : kept)
            values.push_back(row.values[index]);
        mKept.push_back(std::move(values));
        ++added;
    }
    BRENVIK_LOG(kModelLogCategory, kLogNotice, "Kept what the user gave ", added,
                " more presets, read from the pages of ", path);
}

// Writes the kept values into the rows that now exist for their files. Values whose file has no
// row yet are stored as JSON in the Status table, and a later call picks them up from there.
// Update, stored text and its removal share one transaction, so values are not lost between the
// two places.
void PresetBrowserModel::ApplyKeptUserData()
{
    std::vector<SqlValues> rows;
    {
        const std::lock_guard<std::mutex> lock(mKeptMutex);
        // Takes the list over under the lock and leaves mKept empty, so that the statements below
        // run without holding the mutex.
        rows.swap(mKept);
    }
    if (mDatabase == nullptr)
        return;
    // What an earlier start kept and could not give yet: the same file's
    // values kept now are the later.
    std::string waiting;
    uint64_t timestamp = 0;
    GetStatus(kKeptUserDataStatus, waiting, timestamp);
    if (!waiting.empty())
        AppendWaitingUserData(waiting, rows);
    if (rows.empty())
        return;
    // A write that does not go in leaves them for the next population.
    const std::vector<SqlValues> kept = rows;
    // Moves the path from the front to the end, where the UPDATE's WHERE expects it: {path,
    // favorite, rating, comment, time} becomes {favorite, rating, comment, time, path}. The
    // unrotated copy in kept is what goes back to mKept on failure.
    for (SqlValues& row : rows)
        std::rotate(row.begin(), row.begin() + 1, row.end());
    ScopedTransaction transaction(*mDatabase);
    mDatabase->executeEach("UPDATE Preset_Id SET favorite = ?, rating = ?, comment = ?, time_last_open = ? "
                           "WHERE file_path = ?",
                           rows);
    // A file not listed yet (the start did not reach it) takes its values
    // at a later start; only a file that is gone loses them.
    nlohmann::json unlisted = nlohmann::json::array();
    for (const SqlValues& row : rows)
    {
        const auto* path = std::get_if<std::string>(&row.back());
        // status reports through the error code instead of throwing. Just a plain "not found"
        // drops the values; a file that cannot be examined, for example for lack of rights, counts
        // as still there and keeps them.
        std::error_code error;
        if (path == nullptr ||
            LookUpNumber("SELECT key_id FROM Preset_Id WHERE file_path = ?", {*path}) > 0 ||
            std::filesystem::status(*path, error).type() == std::filesystem::file_type::not_found)
            continue;
        // Restores the stored order with the path first, as AppendWaitingUserData expects: [path,
        // favorite, rating, comment, time]. The loop stops one short of the end because the path
        // is the last value of the rotated row.
        nlohmann::json entry = nlohmann::json::array({*path});
        for (size_t column = 0; column + 1 < row.size(); ++column)
            std::visit([&entry](const auto& value) { entry.push_back(value); }, row[column]);
        unlisted.push_back(std::move(entry));
    }
    if (!unlisted.empty())
    {
        BRENVIK_LOG(kModelLogCategory, kLogNotice, "What the user gave ", unlisted.size(),
                    " presets not listed yet is kept for a later start");
        // Replaces the earlier stored text. Nothing in it is lost by that, since its entries were
        // merged into rows above.
        SetStatus(kKeptUserDataStatus, unlisted.dump());
    }
    else if (!waiting.empty())
        Execute("DELETE FROM Status WHERE name = ?", {std::string(kKeptUserDataStatus)});
    // A failed commit of a transaction begun here puts the rows back for another try. If none was
    // begun, because the connection is inside an outer transaction, the writes belong to that one
    // and Commit returns false without a failure.
    if (!transaction.Commit() && transaction.Began())
    {
        const std::lock_guard<std::mutex> lock(mKeptMutex);
        mKept = kept;
    }
}

// Adds the stored entries to rows, except for files that rows holds already. Text that cannot be
// parsed is logged and adds nothing; an entry of another shape is skipped on its own.
void PresetBrowserModel::AppendWaitingUserData(const std::string& text, std::vector<SqlValues>& rows)
{
    std::set<std::string> kept;
    for (const SqlValues& row : rows)
    {
        if (const auto* file = std::get_if<std::string>(&row[0]))
            kept.insert(*file);
    }
    nlohmann::json entries;
    try
    {
        // The limits follow from the text itself, as a JSON text cannot hold more values than it
        // has bytes. Three levels are enough for the stored form: the list, an entry and its
        // values.
        entries = ParseBoundedJson(
            text, {.maximumBytes = text.size(), .maximumDepth = 3, .maximumValues = text.size()});
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG(kModelLogCategory, kLogError, "The user's values kept in ", mDatabasePath,
                    " for presets not listed yet cannot be read: ", error.what());
        return;
    }
    if (!entries.is_array())
        return;
    // File path, like, rating, comment and last use, as KeepUserData reads
    // them.
    for (const nlohmann::json& entry : entries)
    {
        if (!entry.is_array() || entry.size() != 5 || !entry[0].is_string() ||
            kept.count(entry[0].get<std::string>()) != 0)
            continue;
        SqlValues values;
        for (const nlohmann::json& value : entry)
        {
            // The integer test has to come before is_number, which is true for integers as well: a
            // like of 1 would otherwise come back as 1.0. Whatever is neither text nor number is
            // bound as NULL.
            if (value.is_string())
                values.emplace_back(value.get<std::string>());
            else if (value.is_number_integer())
                values.emplace_back(value.get<int64_t>());
            else if (value.is_number())
                values.emplace_back(value.get<double>());
            else
                values.emplace_back(nullptr);
        }
        rows.push_back(std::move(values));
    }
}

// Returns an empty path when the private folder is refused, which callers take as having no
// session database. Process 1234 gets a name that ends in "-1234.db3", which
// PrepareSessionDatabase parses again to find the files of processes that are gone.
std::string PresetBrowserModel::SessionDatabasePath(const std::string& databasePath)
{
    if (const std::string refused = CheckPrivateFolder(true); !refused.empty())
    {
        BRENVIK_LOG(kModelLogCategory, kLogError, "No folder for a session's preset database: ", refused);
        return {};
    }
    // One file per presets root, so that two roots never share one, and per
    // process, so that a process never copies over another's open file.
    return GetPrivateFolder() + "/" + SessionFilePrefix(databasePath) + std::to_string(::getpid()) + ".db3";
}

// Without values the text goes to the plain execute, which accepts several statements in a row.
// With values it has to be a single statement. Returns the SQLite code, 0 for success, or
// kNotLoaded without a database.
int32_t PresetBrowserModel::Execute(const std::string& sql, const SqlValues& values, RowCallback callback,
                                    void* context)
{
    if (mDatabase == nullptr)
        return Database::kNotLoaded;
    return values.empty() ? mDatabase->execute(sql, callback, context)
                          : mDatabase->execute(sql, values, callback, context);
}

// A missing row and a failed statement both give an empty text, so this cannot tell them apart.
std::string PresetBrowserModel::LookUpText(const std::string& sql, const SqlValues& values)
{
    std::string text;
    Execute(sql, values, SingleTextRowCallback, &text);
    return text;
}

// Callers take 0 for "no row", which works because the keys looked up here start at 1.
int64_t PresetBrowserModel::LookUpNumber(const std::string& sql, const SqlValues& values)
{
    const std::string text = LookUpText(sql, values);
    return LeadingNumber(text.c_str());
}

int32_t PresetBrowserModel::SetStatus(const std::string& name, const std::string& value)
{
    return SetStatus(name, value, SecondsNow());
}

// The row of the same name is replaced as a whole, its timestamp included. The timestamp is bound
// as text, and StatusRowCallback parses it back with stoull.
int32_t PresetBrowserModel::SetStatus(const std::string& name, const std::string& value, uint64_t timestamp)
{
    return Execute("INSERT OR REPLACE INTO Status (name, value, timestamp) VALUES (?, ?, ?)",
                   {name, value, std::to_string(timestamp)});
}

// Clears both outputs first, so that a missing row reads as an empty value with time 0. The result
// is still 0 then, as finding nothing is no SQLite error.
int32_t PresetBrowserModel::GetStatus(const std::string& name, std::string& value, uint64_t& timestamp)
{
    value.clear();
    timestamp = 0;
    StatusRow row{&value, &timestamp};
    return Execute("SELECT value,timestamp FROM Status WHERE name = ?", {name}, StatusRowCallback, &row);
}

// Deletes the rows of table whose key no row of referencingTable holds. The names are checked, but
// condition is pasted in as it stands, so it has to be fixed SQL and not a text from outside. If
// referencingTable is empty, the subquery is empty too and every row that meets condition goes.
int32_t PresetBrowserModel::DeleteUnreferencedRows(const std::string& table,
                                                   const std::string& referencingColumn,
                                                   const std::string& referencingTable,
                                                   const std::string& condition, const std::string& keyColumn)
{
    const std::string key = keyColumn.empty() ? "key_id" : keyColumn;
    if (!IsIdentifier(table) || !IsIdentifier(referencingColumn) || !IsIdentifier(referencingTable) ||
        !IsIdentifier(key))
    {
        BRENVIK_LOG(kModelLogCategory, kLogError,
                    "DeleteUnreferencedRows: not a table or column name: ", table, ", ", referencingColumn,
                    ", ", referencingTable, ", ", key);
        return 1;
    }
    // One NULL among the references would make NOT IN delete nothing.
    std::string sql = "DELETE FROM " + table + " WHERE " + key + " NOT IN (SELECT DISTINCT " +
                      referencingColumn + " FROM " + referencingTable + " WHERE " + referencingColumn +
                      " IS NOT NULL)";
    if (!condition.empty())
        sql += " AND " + condition;
    return Execute(sql);
}

// Reads the keys of registered names once, so that a scan of many presets resolves them from maps
// instead of by queries. The maps are a snapshot: a name registered later is missing, and
// ResolveRowKeys then falls back to the database.
PresetNameSets PresetBrowserModel::LoadNameSets()
{
    PresetNameSets sets;
    Execute("SELECT name, factory, key_id FROM Packs", {}, BankKeyRowCallback, &sets.banks);
    Execute("SELECT name, key_id FROM Sound_Designers", {}, NameKeyRowCallback, &sets.soundDesigners);
    Execute("SELECT name, key_id FROM Artists", {}, NameKeyRowCallback, &sets.artists);
    Execute("SELECT name, key_id FROM Types_V2", {}, NameKeyRowCallback, &sets.types);
    Execute("SELECT name, key_id FROM Types", {}, NameKeyRowCallback, &sets.legacyTypes);
    Execute("SELECT name, type_key, key_id FROM Subtypes_V2", {}, SubtypeKeyRowCallback, &sets.subtypes);
    sets.characteristics = LoadCharacteristicKeys();
    return sets;
}

std::map<std::pair<std::string, std::string>, int32_t> PresetBrowserModel::LoadCharacteristicKeys()
{
    std::map<std::pair<std::string, std::string>, int32_t> keys;
    Execute("SELECT c.name, ct.name, c.key_id FROM Characteristics c INNER JOIN Characteristics_Types ct ON "
            "ct.key_id = c.type_key",
            {}, CharacteristicKeyRowCallback, &keys);
    return keys;
}

std::string PresetBrowserModel::GetPathRelativeToRoot(const std::string& path, bool keepSeparator) const
{
    namespace fs = std::filesystem;
    // The root is the folder that holds the database, and canonical fails if it does not exist.
    // The path itself may have a missing tail, which weakly_canonical accepts. On an error, and
    // for a path outside the root, the path is returned unchanged.
    std::error_code error;
    const fs::path root = fs::canonical(fs::path(mDatabasePath).parent_path(), error);
    if (error)
        return path;
    const fs::path full = fs::weakly_canonical(path, error);
    if (error)
        return path;
    // Whole components: "/a/preset2" does not lie below "/a/preset".
    auto fullPart = full.begin();
    for (auto rootPart = root.begin(); rootPart != root.end(); ++rootPart, ++fullPart)
    {
        if (fullPart == full.end() || *fullPart != *rootPart)
            return path;
    }
    const std::string text = full.string();
    // With the root "/a/preset" (9 characters), "/a/preset/b/x" is cut at 10 and gives "b/x", or
    // at 9 with keepSeparator and gives "/b/x". The root itself has no tenth character, hence the
    // length test and the empty result.
    const size_t length = root.string().size() + (keepSeparator ? 0 : 1);
    return length <= text.size() ? text.substr(length) : std::string();
}

void PresetBrowserModel::RegisterInstrument(int32_t instrumentId)
{
    if (instrumentId == 0)
        return;
    const std::string name = GetInstrumentName(instrumentId, true);
    const std::string displayName = DisplayNameOfInstrument(instrumentId);
    const std::string version = std::to_string(InstrumentVersion(instrumentId));
    const int64_t category = InstrumentCategory(instrumentId);
    // Every save registers its instrument: a row that holds these values
    // already is left as it is, so that the listings it joins stay valid.
    Execute(
        "INSERT OR IGNORE INTO Instruments (key_id, name, display_name, version, category_id) VALUES (?, ?, "
        "?, ?, ?)",
        {int64_t{instrumentId}, name, displayName, version, category});
    // IS NOT compares NULL like a value, so a column that is still NULL is filled in; with <> the
    // comparison would be NULL and the row would be passed over. The four values are bound twice,
    // first for SET and then for the comparison.
    Execute(
        "UPDATE Instruments SET name = ?, display_name = ?, version = ?, category_id = ? WHERE key_id = "
        "? AND "
        "(name IS NOT ? OR display_name IS NOT ? OR version IS NOT ? OR category_id IS NOT ?)",
        {name, displayName, version, category, int64_t{instrumentId}, name, displayName, version, category});
}

// Returns the ids of the names that were recognised. Unknown names are logged and skipped, so the
// result may be shorter than names and its positions need not match. An empty name or a version of
// 0 throws, and the instruments before it are registered by then.
std::vector<int32_t> PresetBrowserModel::RegisterInstruments(const std::vector<std::string>& names)
{
    std::vector<int32_t> ids;
    if (names.empty())
        return ids;
    BRENVIK_LOG(kModelLogCategory, kLogNotice, "Adding Instruments : ");
    for (const std::string& name : names)
    {
        // A configuration without a name is the program's fault, not the
        // user's: it must not start on a half-registered product.
        if (name.empty())
            BRENVIK_THROW("ERROR: Instrument name is not defined");
        // The versioned name, else the table's name with or without its
        // suffix, as the view files may give it.
        int32_t id = GetInstrumentIdFromName(name);
        // Runs just while id is 0, so the first match in the table wins, and a name that was found
        // directly skips the loop. Entry 0 is left out because 0 means "not found" here.
        for (int32_t candidate = 1; id == 0 && candidate < kInstrumentCount; ++candidate)
            if (GetInstrumentBaseName(candidate) == name ||
                GetInstrumentName(candidate, /*withVersion=*/false) == name)
                id = candidate;
        if (id == 0)
        {
            BRENVIK_LOG(kModelLogCategory, kLogNotice, "No valid instrument id found for instrument: ", name);
            continue;
        }
        if (InstrumentVersion(id) == 0)
            BRENVIK_THROW("ERROR: Instrument major version will never be 0");
        RegisterInstrument(id);
        ids.push_back(id);
    }
    BRENVIK_LOG(kModelLogCategory, kLogNotice, "-> success");
    return ids;
}

// Adds the instruments in one go, then their variations. INSERT OR IGNORE leaves existing
// instrument rows as they are, unlike RegisterInstrument, which brings them up to date.
void PresetBrowserModel::InsertInstruments(const std::set<int32_t>& instrumentIds)
{
    if (instrumentIds.empty() || mDatabase == nullptr)
        return;
    std::vector<SqlValues> rows;
    for (const int32_t id : instrumentIds)
    {
        rows.push_back({int64_t{id}, GetInstrumentName(id, /*withVersion=*/true), DisplayNameOfInstrument(id),
                        int64_t{InstrumentVersion(id)}, int64_t{InstrumentCategory(id)}});
    }
    mDatabase->executeEach("INSERT OR IGNORE INTO Instruments (key_id, name, display_name, version, "
                           "category_id) VALUES (?, ?, ?, ?, ?)",
                           rows);
    for (const int32_t id : instrumentIds)
    {
        const VariationInfo* variations = FindInstrumentVariations(id);
        const size_t count = variations != nullptr ? variations->variationNames.size() : 1;
        // An instrument without a list of variations, or with an empty one, still gets one row,
        // with index 0; presets refer to it by that row's key.
        for (size_t index = 0; index < std::max<size_t>(count, 1); ++index)
            RegisterVariation(static_cast<int32_t>(index), id, true);
    }
    // Runs DELETE FROM Variations WHERE instrument_id NOT IN the key_id values of Instruments,
    // which removes the variations of instruments that have no row. It has to follow the insert
    // above, or the variations of new instruments would count as left over.
    DeleteUnreferencedRows("Variations", "key_id", "Instruments", {}, "instrument_id");
}

// With create false this is a lookup: the row's key, or 0 when there is none. With create true an
// existing row is renamed if its name differs and its key returned, while a row inserted just now
// gives 0; its key comes from a later lookup. An instrument without variations uses its own name
// and index 0 whatever index was asked for.
int32_t PresetBrowserModel::RegisterVariation(int32_t variationIndex, int32_t instrumentId, bool create)
{
    std::string name = GetInstrumentName(instrumentId, true);
    std::string displayName = DisplayNameOfInstrument(instrumentId);
    const VariationInfo* variations = FindInstrumentVariations(instrumentId);
    if (variations != nullptr && !variations->variationNames.empty())
    {
        if (variationIndex < 0 || static_cast<size_t>(variationIndex) >= variations->variationNames.size())
        {
            // Key 1 would name another instrument's variation.
            BRENVIK_LOG(kModelLogCategory, kLogError, "No variation ", variationIndex, " of instrument ",
                        instrumentId);
            return 0;
        }
        name = variations->variationNames[static_cast<size_t>(variationIndex)];
        displayName = name;
    }
    else
        variationIndex = 0;
    KeyAndName row;
    Execute("SELECT key_id,name FROM Variations WHERE variation_idx = ? AND instrument_id = ?",
            {int64_t{variationIndex}, int64_t{instrumentId}}, KeyAndNameRowCallback, &row);
    if (!create)
        return static_cast<int32_t>(row.key);
    if (row.found)
    {
        if (row.name != name)
            Execute("UPDATE Variations SET name=?, display_name=? WHERE key_id=?",
                    {name, displayName, row.key});
        return static_cast<int32_t>(row.key);
    }
    Execute("INSERT OR IGNORE INTO Variations (name, display_name, variation_idx, instrument_id) VALUES (?, "
            "?, ?, ?)",
            {name, displayName, int64_t{variationIndex}, int64_t{instrumentId}});
    return 0;
}

// The insert does nothing if the bank exists, and the SELECT then finds the key in both cases; an
// ignored insert would not supply one. An empty name has no bank and gives 0.
int32_t PresetBrowserModel::GetOrCreatePackKeyId(const std::string& name, bool factory)
{
    if (name.empty())
        return 0;
    Execute("INSERT OR IGNORE INTO Packs (name, factory) VALUES (?, ?)", {name, Flag(factory)});
    return static_cast<int32_t>(
        LookUpNumber("SELECT key_id FROM Packs WHERE name = ? AND factory = ?", {name, Flag(factory)}));
}

namespace
{

// The same insert-then-look-up for the tables that have just a name. The table name is pasted into
// the SQL, so callers pass constants. An empty name creates no row and gives 0, which stands for
// "none" in a preset's row.
int32_t GetOrCreateNameKey(PresetBrowserModel& model, const std::string& table, const std::string& name)
{
    if (name.empty() || model.GetDatabase() == nullptr)
        return 0;
    Database& database = *model.GetDatabase();
    database.execute("INSERT OR IGNORE INTO " + table + " (name) VALUES (?)", {name});
    std::string key;
    database.execute("SELECT key_id FROM " + table + " WHERE name = ?", {name}, SingleTextRowCallback, &key);
    return static_cast<int32_t>(LeadingNumber(key.c_str()));
}

} // namespace

int32_t PresetBrowserModel::GetOrCreateSoundDesignerKeyId(const std::string& name)
{
    return GetOrCreateNameKey(*this, "Sound_Designers", name);
}

int32_t PresetBrowserModel::GetOrCreateArtistKeyId(const std::string& name)
{
    return GetOrCreateNameKey(*this, "Artists", name);
}

int32_t PresetBrowserModel::GetOrCreateTypeV2KeyId(const std::string& name)
{
    return GetOrCreateNameKey(*this, "Types_V2", name);
}

// The type has to have a row already; if it has none, nothing is created and the result is 0. An
// empty subtype is allowed and gets a row of its own below the type, which GetSubtypeNamesOfType
// leaves out of its list.
int32_t PresetBrowserModel::GetOrCreateSubtypeV2KeyId(const std::string& subtype, const std::string& type)
{
    if (type.empty())
        return 0;
    const std::string typeKey = GetTypeV2KeyId(type);
    if (typeKey.empty())
        return 0;
    const int64_t key = LeadingNumber(typeKey.c_str());
    Execute("INSERT OR IGNORE INTO Subtypes_V2 (name, type_key) VALUES (?, ?)", {subtype, key});
    return static_cast<int32_t>(
        LookUpNumber("SELECT key_id FROM Subtypes_V2 WHERE name = ? AND type_key = ?", {subtype, key}));
}

std::string PresetBrowserModel::GetPackKeyId(const std::string& name, bool factory)
{
    if (name.empty())
        return {};
    return LookUpText("SELECT key_id FROM Packs WHERE name = ? AND factory = ?", {name, Flag(factory)});
}

std::string PresetBrowserModel::GetTypeV2KeyId(const std::string& name)
{
    if (name.empty())
        return {};
    return LookUpText("SELECT key_id FROM Types_V2 WHERE name = ?", {name});
}

std::string PresetBrowserModel::GetSubtypeV2KeyId(const std::string& subtype, const std::string& type)
{
    if (subtype.empty())
        return {};
    const std::string typeKey = GetTypeV2KeyId(type);
    if (typeKey.empty())
        return {};
    return LookUpText("SELECT key_id FROM Subtypes_V2 WHERE name = ? AND type_key = ?",
                      {subtype, LeadingNumber(typeKey.c_str())});
}

std::string PresetBrowserModel::GetCharacteristicTypeKeyId(const std::string& name)
{
    if (name.empty())
        return {};
    return LookUpText("SELECT key_id FROM Characteristics_Types WHERE name = ?", {name});
}

// Joins the subtypes that presets in the database use with those the instrument's taxonomy knows,
// so a name of the user's own appears beside the standard ones. A type without a row still gives
// the taxonomy's names.
std::vector<std::string> PresetBrowserModel::GetSubtypeNamesOfType(const std::string& type,
                                                                   int32_t instrumentId)
{
    AllColumnsList used;
    const std::string typeKey = GetTypeV2KeyId(type);
    if (!typeKey.empty())
        Execute("SELECT DISTINCT(st.name) FROM Subtypes_V2 st INNER JOIN Preset_Id pi ON pi.subtype_v2 = "
                "st.key_id "
                "INNER JOIN Types_V2 t ON t.key_id = st.type_key WHERE t.key_id = ? AND st.name != ''",
                {LeadingNumber(typeKey.c_str())}, AllColumnsListRowCallback, &used);
    std::vector<std::string> names = std::move(used.values);
    const TaxonomyMap& taxonomy = TaxonomyForInstrument(instrumentId);
    if (const auto found = taxonomy.find(type); found != taxonomy.end())
    {
        for (const std::string& subtype : found->second)
        {
            // Duplicates are found by exact text, so "Pad" and "pad" would both stay in the list,
            // next to each other after the sort.
            if (std::find(names.begin(), names.end(), subtype) == names.end())
                names.push_back(subtype);
        }
    }
    StableSortCaseInsensitive(names);
    return names;
}

void PresetBrowserModel::InsertPacks(const std::set<std::pair<std::string, bool>>& banks)
{
    if (banks.empty() || mDatabase == nullptr)
        return;
    std::vector<SqlValues> rows;
    for (const auto& [name, factory] : banks)
        rows.push_back({name, Flag(factory)});
    mDatabase->executeEach("INSERT OR IGNORE INTO Packs (name,factory) VALUES (?, ?)", rows);
}

void PresetBrowserModel::InsertSoundDesigners(const std::set<std::string>& names)
{
    InsertNames(*this, "Sound_Designers", names);
}

void PresetBrowserModel::InsertArtists(std::set<std::string>& names)
{
    // Removes the empty name from the caller's own set, which is passed by reference, so that no
    // artist row with an empty name is made.
    names.erase(std::string());
    InsertNames(*this, "Artists", names);
}

void PresetBrowserModel::InsertTypesV2(const std::set<std::string>& names)
{
    InsertNames(*this, "Types_V2", names);
}

void PresetBrowserModel::InsertTypes(const std::set<std::string>& names)
{
    InsertNames(*this, "Types", names);
}

// The types have to be inserted before this call, as each subtype's row needs its type's key. The
// keys are looked up one at a time, and the rows are then inserted together.
void PresetBrowserModel::InsertSubtypesV2(const std::set<std::pair<std::string, std::string>>& subtypes)
{
    if (subtypes.empty() || mDatabase == nullptr)
        return;
    std::vector<SqlValues> rows;
    for (const auto& [subtype, type] : subtypes)
    {
        const std::string typeKey = GetTypeV2KeyId(type);
        if (typeKey.empty())
        {
            // Its type was not registered: this subtype alone is left out.
            BRENVIK_LOG(kModelLogCategory, kLogError, "Subtype ", subtype, " of unknown type ", type,
                        " not registered");
            continue;
        }
        rows.push_back({subtype, LeadingNumber(typeKey.c_str())});
    }
    mDatabase->executeEach("INSERT OR IGNORE INTO Subtypes_V2 (name,type_key) VALUES (?, ?)", rows);
}

namespace
{

// Serves both the sets of a scan and the vectors of a single preset. A type's row is created when
// its first name needs it, and its key read again afterwards; a type without names creates
// nothing.
template <typename Collection>
void InsertCharacteristicRows(PresetBrowserModel& model,
                              const std::map<std::string, Collection>& characteristics)
{
    Database* database = model.GetDatabase();
    if (database == nullptr)
        return;
    std::vector<SqlValues> rows;
    for (const auto& [type, names] : characteristics)
    {
        if (names.empty())
            continue;
        std::string typeKey = model.GetCharacteristicTypeKeyId(type);
        if (typeKey.empty())
        {
            database->execute("INSERT OR IGNORE INTO Characteristics_Types (name) VALUES (?)", {type});
            typeKey = model.GetCharacteristicTypeKeyId(type);
        }
        for (const std::string& name : names)
            rows.push_back({name, LeadingNumber(typeKey.c_str())});
    }
    database->executeEach("INSERT OR IGNORE INTO Characteristics (name, type_key) VALUES (?, ?)", rows);
}

} // namespace

void PresetBrowserModel::InsertCharacteristics(
    const std::map<std::string, std::set<std::string>>& characteristics)
{
    InsertCharacteristicRows(*this, characteristics);
}

void PresetBrowserModel::RegisterPresetCharacteristics(
    const std::map<std::string, std::vector<std::string>>& characteristics)
{
    InsertCharacteristicRows(*this, characteristics);
}

// Turns the names of a preset into row keys, with 0 for "none". Names are looked up in the
// registered maps first, if given. A 0 from there leads to the GetOrCreate methods, which may
// insert rows, so this is more than a read.
PresetBrowserModel::PresetRowKeys PresetBrowserModel::ResolveRowKeys(const PresetDataId& id,
                                                                     const PresetNameSets* registered)
{
    // A name missing from the registered ones is created on its own.
    const auto find = [](const auto& map, const auto& name) -> int64_t
    {
        const auto found = map.find(name);
        return found != map.end() ? found->second : 0;
    };
    PresetRowKeys keys;
    if (registered != nullptr)
    {
        keys.bank = find(registered->banks, std::pair{id.pack, id.isFactory});
        keys.designer = find(registered->soundDesigners, id.soundDesigner);
        keys.artist = find(registered->artists, id.artist);
        keys.type = find(registered->types, id.type);
        // The type comes before the subtype because its key is part of the subtype's. If the type
        // was not in the map, the subtype is looked up with type 0, misses, and is resolved below
        // by the type's name.
        keys.subtype = find(registered->subtypes, std::pair{id.subtype, static_cast<int32_t>(keys.type)});
    }
    keys.bank = keys.bank != 0 ? keys.bank : GetOrCreatePackKeyId(id.pack, id.isFactory);
    keys.designer = keys.designer != 0 ? keys.designer : GetOrCreateSoundDesignerKeyId(id.soundDesigner);
    keys.artist = keys.artist != 0 ? keys.artist : GetOrCreateArtistKeyId(id.artist);
    keys.type = keys.type != 0 ? keys.type : GetOrCreateTypeV2KeyId(id.type);
    keys.subtype = keys.subtype != 0 ? keys.subtype : GetOrCreateSubtypeV2KeyId(id.subtype, id.type);
    // Looks the variation up without creating it; it has to be registered by InsertInstruments
    // beforehand, or the key stays 0.
    keys.variation = RegisterVariation(id.variationIndex, id.instrumentId, false);
    // A preset of one instrument has no parts: their index is -1.
    if (id.variationIndexPart1 >= 0)
        keys.variation1 = RegisterVariation(id.variationIndexPart1, id.instrumentPart1, /*create=*/false);
    if (id.variationIndexPart2 >= 0)
        keys.variation2 = RegisterVariation(id.variationIndexPart2, id.instrumentPart2, /*create=*/false);
    return keys;
}

// Returns the key of the preset's row, or 0 if none could be written. A null registered means a
// single preset, for which instruments and characteristics are registered here. With registered
// given, the caller has done that for the whole batch. The caller also links the characteristics,
// through LinkPresetToCharacteristics.
int64_t PresetBrowserModel::AddOrUpdatePreset(const PresetDataId& id, const std::string& filePath,
                                              uint64_t saveTime, const PresetRowExtras& extras,
                                              const PresetNameSets* registered)
{
    if (mDatabase == nullptr)
        return 0;
    for (const int32_t instrument : {id.instrumentId, id.instrumentPart1, id.instrumentPart2})
    {
        if (instrument != 0 && registered == nullptr)
            RegisterInstrument(instrument);
    }
    // One path form everywhere, so that the same file always finds its row.
    const std::string path = GetCanonicalPath(filePath, true);
    const int64_t existing = GetPresetKeyIdFromPath(path);
    if (existing == 0)
    {
        const PresetRowKeys keys = ResolveRowKeys(id, registered);
        // A row in no bank is listed nowhere, and a scan takes its file as
        // known: none is written (the next scan adds it).
        if (keys.bank == 0 && !id.pack.empty())
        {
            BRENVIK_LOG(kModelLogCategory, kLogError, "The bank ", id.pack, " has no row: preset ", filePath,
                        " not added");
            return 0;
        }
        // The old type column gets a literal 0, so the bound values go from name straight to
        // type_v2. Values and columns match by position alone: a new column has to be added at the
        // same place in both lists.
        Execute(
            "INSERT INTO Preset_Id (name, type, type_v2, subtype_v2, instrument_key, sound_designer, artist, "
            "pack, "
            "instrument_variation_key_id, file_path, time_last_save, comment, mode, instrument_key_part1, "
            "instrument_key_part2, instrument_variation_part1_key_id, instrument_variation_part2_key_id, "
            "instrument_version, instrument_version_part1, instrument_version_part2, favorite, "
            "hide_in_browser) "
            "VALUES (?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {id.name,
             keys.type,
             keys.subtype,
             int64_t{id.instrumentId},
             keys.designer,
             keys.artist,
             keys.bank,
             keys.variation,
             path,
             std::to_string(saveTime),
             id.comment,
             int64_t{id.mode},
             int64_t{id.instrumentPart1},
             int64_t{id.instrumentPart2},
             keys.variation1,
             keys.variation2,
             id.instrumentVersion,
             id.instrumentVersionPart1,
             id.instrumentVersionPart2,
             Flag(id.isFavorite),
             Flag(extras.hidden != 0)});
        // The key is read back by path. It is 0 if the insert failed, and the product ids and
        // metadata are then not written, since they would hang on a key that no preset has.
        const int64_t key = GetPresetKeyIdFromPath(path);
        if (key != 0)
            SetPresetProductIds(key, extras.productIds);
        if (key != 0)
            SetPresetMetadata(key, id.metadata);
        if (registered == nullptr)
            RegisterPresetCharacteristics(id.characteristics);
        return key;
    }
    // An update keeps the row's key, its hidden flag and its product ids.
    UpdatePresetRow(existing, id, saveTime, std::nullopt, true, registered);
    if (registered == nullptr)
        RegisterPresetCharacteristics(id.characteristics);
    return existing;
}

// Builds the UPDATE in pieces. The first columns are set in each case; the others join when there
// is something to set. Each "=?" added to the text needs its value added at the same step, as the
// two match by position.
void PresetBrowserModel::UpdatePresetRow(int64_t presetKey, const PresetDataId& id, uint64_t saveTime,
                                         std::optional<bool> hidden, bool writeName,
                                         const PresetNameSets* registered)
{
    const PresetRowKeys keys = ResolveRowKeys(id, registered);
    std::string sql =
        "UPDATE Preset_Id SET time_last_save=?, favorite=?, comment=?, mode=?, instrument_key=?, "
        "instrument_key_part1=?, instrument_key_part2=?, instrument_variation_part1_key_id=?, "
        "instrument_variation_part2_key_id=?, instrument_variation_key_id=?";
    SqlValues values{std::to_string(saveTime),
                     Flag(id.isFavorite),
                     id.comment,
                     int64_t{id.mode},
                     int64_t{id.instrumentId},
                     int64_t{id.instrumentPart1},
                     int64_t{id.instrumentPart2},
                     keys.variation1,
                     keys.variation2,
                     keys.variation};
    const std::pair<const char*, int64_t> columns[] = {{"sound_designer", keys.designer},
                                                       {"artist", keys.artist},
                                                       {"type_v2", keys.type},
                                                       {"subtype_v2", keys.subtype},
                                                       {"pack", keys.bank}};
    for (const auto& [column, key] : columns)
    {
        // A key of 0 leaves the column out, so an update with an empty artist keeps the artist
        // that the row has. The texts below follow the same rule for empty strings.
        if (key != 0)
        {
            sql += std::string(", ") + column + "=?";
            values.emplace_back(key);
        }
    }
    const std::pair<const char*, const std::string*> texts[] = {
        {"name", writeName ? &id.name : nullptr},
        {"instrument_version", &id.instrumentVersion},
        {"instrument_version_part1", &id.instrumentVersionPart1},
        {"instrument_version_part2", &id.instrumentVersionPart2}};
    for (const auto& [column, text] : texts)
    {
        if (text != nullptr && !text->empty())
        {
            sql += std::string(", ") + column + "=?";
            values.emplace_back(*text);
        }
    }
    // No value means that the flag in the row stays; AddOrUpdatePreset passes nullopt for that.
    if (hidden.has_value())
    {
        sql += ", hide_in_browser=?";
        values.emplace_back(Flag(*hidden));
    }
    // The WHERE parameter is the last one in the text, so the preset's key has to be the last
    // value.
    sql += " WHERE key_id = ?";
    values.emplace_back(presetKey);
    Execute(sql, values);
    SetPresetMetadata(presetKey, id.metadata);
}

// Replaces the preset's links by the given characteristics. The keys map has the form that
// LoadCharacteristicKeys returns and has to be loaded after the characteristics were inserted. A
// name without a key is logged and left out while the others are linked.
void PresetBrowserModel::LinkPresetToCharacteristics(
    const std::map<std::string, std::vector<std::string>>& characteristics, int64_t presetKey,
    const std::map<std::pair<std::string, std::string>, int32_t>& keys)
{
    if (mDatabase == nullptr)
        return;
    // Every name is checked before anything changes, so that a missing one
    // never leaves the preset with half its old links.
    std::vector<SqlValues> rows;
    std::string missing;
    for (const auto& [type, names] : characteristics)
    {
        for (const std::string& name : names)
        {
            const auto found = keys.find({name, type});
            if (found == keys.end() || found->second == 0)
                missing += (missing.empty() ? "" : ", ") + type + "/" + name;
            else
                rows.push_back({presetKey, int64_t{found->second}});
        }
    }
    if (!missing.empty())
        BRENVIK_LOG(kModelLogCategory, kLogError,
                    "Some characteristics are missing in the database for preset ", presetKey, ": ", missing);
    Execute("DELETE FROM Preset_Characteristics WHERE preset_key = ?", {presetKey});
    mDatabase->executeEach(
        "INSERT OR IGNORE INTO Preset_Characteristics (preset_key, characteristic_key) VALUES (?, ?)", rows);
}

// The given list is the whole new state: ids that are not in it go, and an empty list removes them
// all. Repeated ids are ignored by the insert.
void PresetBrowserModel::SetPresetProductIds(int64_t presetKey, const std::vector<int32_t>& productIds)
{
    if (mDatabase == nullptr)
        return;
    Execute("DELETE FROM Preset_ProductIds WHERE preset_key = ?", {presetKey});
    std::vector<SqlValues> rows;
    for (const int32_t id : productIds)
        rows.push_back({presetKey, int64_t{id}});
    mDatabase->executeEach("INSERT OR IGNORE INTO Preset_ProductIds (preset_key, product_id) VALUES (?, ?)",
                           rows);
}

void PresetBrowserModel::SetPresetMetadata(int64_t presetKey,
                                           const std::map<std::string, std::string>& metadata)
{
    if (mDatabase == nullptr)
        return;
    Execute("DELETE FROM Preset_Metadata WHERE preset_key = ?", {presetKey});
    std::vector<SqlValues> rows;
    for (const auto& [name, value] : metadata)
        rows.push_back({presetKey, name, value});
    mDatabase->executeEach(
        "INSERT OR REPLACE INTO Preset_Metadata (preset_key, name, value) VALUES (?, ?, ?)", rows);
}

namespace
{

// What refers to a preset's key, the preset's own row last: nothing may keep
// referring to a deleted key.
constexpr std::pair<const char*, const char*> kPresetKeyColumns[] = {
    {"Preset_Characteristics", "preset_key"},
    {"Preset_Metadata", "preset_key"},
    {"Preset_ProductIds", "preset_key"},
    {"Preset_Tags_V2", "preset_key"},
    {"Playlist_Presets", "preset_key"},
    {"Featured", "preset_key"},
    {"Preset_Id", "key_id"},
};
// Keys bound to one statement of a deletion of many.
constexpr size_t kKeysPerStatement = 500;

} // namespace

// Pass useTransaction as false when the connection has a transaction open already, since a second
// one could not begin on it. With true the deletions from the several tables take effect together
// or not at all.
void PresetBrowserModel::DeletePreset(int64_t presetKey, bool useTransaction)
{
    if (mDatabase == nullptr)
        return;
    std::unique_ptr<ScopedTransaction> transaction;
    if (useTransaction)
        transaction = std::make_unique<ScopedTransaction>(*mDatabase);
    DeletePresets({presetKey});
    if (transaction != nullptr)
        transaction->Commit();
}

void PresetBrowserModel::DeletePresets(const std::vector<int64_t>& presetKeys)
{
    if (mDatabase == nullptr)
        return;
    // Works in batches to stay below SQLite's limit of bound values in a statement, which has long
    // been 999 by default. 1200 keys make three: 0 to 499, 500 to 999 and 1000 to 1199. Each batch
    // runs through all the tables before the next starts, and an empty list runs nothing.
    for (size_t begin = 0; begin < presetKeys.size(); begin += kKeysPerStatement)
    {
        const size_t end = std::min(presetKeys.size(), begin + kKeysPerStatement);
        const SqlValues keys(presetKeys.begin() + static_cast<std::ptrdiff_t>(begin),
                             presetKeys.begin() + static_cast<std::ptrdiff_t>(end));
        for (const auto& [table, column] : kPresetKeyColumns)
            Execute(std::string("DELETE FROM ") + table + " WHERE " + column + " IN (" +
                        SqlPlaceholders(keys.size()) + ")",
                    keys);
    }
}

int32_t PresetBrowserModel::SetPresetsFavorite(const std::vector<int64_t>& presetKeys, bool favourite)
{
    if (presetKeys.empty())
        return 0;
    // The flag comes first because its placeholder stands before the list. The keys are not split
    // into batches here, so their number plus one has to stay within SQLite's limit of bound
    // values.
    SqlValues values{Flag(favourite)};
    for (const int64_t key : presetKeys)
        values.emplace_back(key);
    return Execute("UPDATE Preset_Id SET favorite = ? WHERE key_id IN (" +
                       SqlPlaceholders(presetKeys.size()) + ")",
                   values);
}

// Compares the text of the path exactly, so callers pass it in the form GetCanonicalPath gives.
// Returns 0 for a file without a row, which is how AddOrUpdatePreset chooses between insert and
// update.
int64_t PresetBrowserModel::GetPresetKeyIdFromPath(const std::string& filePath)
{
    return LookUpNumber("SELECT key_id FROM Preset_Id WHERE file_path = ?", {filePath});
}

// The query covers visible presets alone, so asking for hidden ones gives an empty path at once.
// Without matchFactory a factory bank and a user's bank of the same name both match.
std::string PresetBrowserModel::GetPresetFilePath(const PresetDataId& id, bool matchFactory, int32_t hidden)
{
    if (hidden != 0)
        return {};
    std::string sql =
        "SELECT file_path FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack WHERE pi.name = ? "
        "AND pi.instrument_key = ? AND p.name = ? AND pi.hide_in_browser = 0";
    SqlValues values{id.name, int64_t{id.instrumentId}, id.pack};
    if (matchFactory)
    {
        sql += " AND p.factory = ?";
        values.emplace_back(Flag(id.isFactory));
    }
    return LookUpText(sql, values);
}

void PresetBrowserModel::UpdatePresetFilePath(const std::string& oldPath, const std::string& newPath)
{
    // The new path has to be in canonical form like the stored ones, or later lookups of the file
    // would miss this row and a second one would be added.
    Execute("UPDATE Preset_Id SET file_path = ? WHERE file_path = ?", {newPath, oldPath});
}

void PresetBrowserModel::RenamePresetRow(const std::string& oldPath, const std::string& newName,
                                         const std::string& newPath)
{
    Execute("UPDATE Preset_Id SET name = ?, file_path = ? WHERE file_path = ?", {newName, newPath, oldPath});
}

// With resolve the file has to exist; without it a missing tail is accepted and just normalised.
// If resolving fails, the path comes back as it was given, so callers cannot see the failure from
// the result.
std::string GetCanonicalPath(const std::string& path, bool resolve)
{
    std::error_code error;
    const std::filesystem::path result =
        resolve ? std::filesystem::canonical(path, error) : std::filesystem::weakly_canonical(path, error);
    return error ? path : result.string();
}

std::vector<std::string> GetTaxonomyTypeNames(bool effectProduct)
{
    std::vector<std::string> names;
    for (const auto& [type, subtypes] : effectProduct ? EffectTypeSubtypes() : SoundTypeSubtypes())
        names.push_back(type);
    return names;
}

// For type "Bass" and subtype "Other" an effect product gives "Other", an instrument gives "Other
// Bass", and display mode 2 gives "Bass > Other". Mode 2 is tested last because it replaces the
// label made before. Without a subtype the label starts as the type alone.
std::string FormatPresetTypeLabel(int32_t typeDisplayMode, const PresetDataId& id, bool effectProduct)
{
    std::string label = id.subtype.empty() ? id.type : id.subtype;
    if (effectProduct)
        return label;
    if (id.subtype == "Other")
        label = "Other " + id.type;
    if (typeDisplayMode == 2)
        label = id.type + " > " + id.subtype;
    return label;
}

// An empty path clears the current preset. An id without an instrument changes nothing, so the
// preset before it stays current. Otherwise the three values are set together and browseIndex is
// reset.
void PresetBrowserModel::SetCurrentPresetId(const PresetDataId& id, const std::string& path, int32_t rowIndex)
{
    if (path.empty())
    {
        currentPresetId = PresetDataId();
        currentPresetPath.clear();
        currentPresetIndex = -1;
        return;
    }
    if (id.instrumentId == 0)
        return;
    currentPresetId = id;
    currentPresetPath = path;
    currentPresetIndex = rowIndex;
    browseIndex = -1;
}

// Keeps the order of the indexes and skips those outside the rows, so the result may be shorter
// than the input and its positions then no longer match.
std::vector<std::string>
PresetBrowserModel::GetPresetPathsFromIndexes(const std::vector<int32_t>& indexes) const
{
    std::vector<std::string> paths;
    paths.reserve(indexes.size());
    for (const int32_t index : indexes)
    {
        if (index >= 0 && static_cast<size_t>(index) < rows.size())
            paths.push_back(rows[static_cast<size_t>(index)].filePath);
    }
    return paths;
}

int32_t PresetBrowserModel::FindCurrentPresetIndex() const
{
    const auto matches = [this](const PresetListEntry& entry)
    { return entry.id.pack == currentPresetId.pack && entry.id.name == currentPresetId.name; };
    // The rows may have been listed anew since the index was stored, so it counts only if its row
    // still has the same bank and name. Testing it first also keeps the user's place when several
    // rows match; the search below would give the first of them.
    if (currentPresetIndex >= 0 && static_cast<size_t>(currentPresetIndex) < rows.size() &&
        matches(rows[static_cast<size_t>(currentPresetIndex)]))
        return currentPresetIndex;
    const auto found = std::find_if(rows.begin(), rows.end(), matches);
    return found != rows.end() ? static_cast<int32_t>(found - rows.begin()) : -1;
}

} // namespace Brenvik::JuceBrenvikLib
