/*
 * Runs SQL on a SQLite library that is loaded at run time and called through a table of function
 * pointers. A thread works on its own connection if it opened one, and on the shared default
 * connection otherwise; ChooseConnection decides this anew for each call. Statements go through
 * Run, which handles retries, logging and the busy notice, to RunOnce, which prepares, binds and
 * steps. Transactions are recorded per connection, and background ones are also counted per file
 * across the process, so that the default connection waits for those and for no other holder.
 * Where both are held, the transactions' mutex is taken before the connections' mutex.
 */
#include "jucebrenviklib/src/model/PresetDatabase/Database.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "basictools/KeptStatic.h"
#include "basictools/files/Resources.h"
#include "basictools/files/SetAsideFile.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/PresetDatabase/SqliteSharedMemory.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr const char* kDatabaseLogCategory = "database";
constexpr const char* kLibraryName = "libsqlite";

// SQLite's constants used here.
constexpr int kOk = 0;
constexpr int kError = 1;
constexpr int kAbort = 4;
constexpr int kMisuse = 21;
constexpr int kRange = 25;
constexpr int kRow = 100;
constexpr int kDone = 101;
constexpr int kNullType = 5;
constexpr int kIntegerType = 1;
// SQLITE_FCNTL_FILE_POINTER: the connection's handle of its main file.
constexpr int kFileControlFilePointer = 7;

using Statement = void*;
using Destructor = void (*)(void*);
// SQLite copies a text bound with this destructor value.
const Destructor kTransient = reinterpret_cast<Destructor>(-1);

// This process's background transactions by database file: the default
// connection waits for those only, whichever Database began them.
std::mutex& OwnTransactionsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<std::string, int32_t>& OwnTransactions()
{
    static KeptStatic<std::unordered_map<std::string, int32_t>> counts(
        [] { return std::unordered_map<std::string, int32_t>{}; });
    return counts.Get();
}

// Begin adds 1 and the end of the transaction adds -1. The count is kept from going below zero,
// because a negative one would hide the next transaction from HasOwnTransaction.
void CountOwnTransaction(const std::string& file, int32_t step)
{
    const std::lock_guard<std::mutex> lock(OwnTransactionsMutex());
    int32_t& count = OwnTransactions()[file];
    count = std::max(0, count + step);
}

bool HasOwnTransaction(const std::string& file)
{
    const std::lock_guard<std::mutex> lock(OwnTransactionsMutex());
    const auto found = OwnTransactions().find(file);
    return found != OwnTransactions().end() && found->second > 0;
}

// Two spellings of one path, such as /a/x/../p.db and /a/p.db, must share a count, hence the
// canonical form. The weak variant also accepts a file that does not exist yet. If it fails, the
// path is used as given.
std::string FileKeyOf(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path : canonical.string();
}

// Tells whether any SQL is left after a statement. Semicolons count as blank, so the rest of
// "COMMIT; \n" is not prepared again, and null counts as blank too.
bool IsBlank(const char* text)
{
    for (; text != nullptr && *text != '\0'; ++text)
    {
        if (*text != ' ' && *text != '\n' && *text != '\t' && *text != '\r' && *text != ';')
            return false;
    }
    return true;
}

} // namespace

// The entry points of the loaded library, null until Load has bound them. Their signatures must
// match SQLite's C interface exactly, since Bind casts the address without any check.
struct Database::Api
{
    int (*close)(void*) = nullptr;
    int (*open)(const char*, void**) = nullptr;
    int (*busyTimeout)(void*, int) = nullptr;
    int (*exec)(void*, const char*, RowCallback, void*, char**) = nullptr;
    void* execBlob = nullptr; // optional, never called
    void (*free)(void*) = nullptr;
    int (*walCheckpoint)(void*, const char*, int, int*, int*) = nullptr;
    const char* (*errmsg)(void*) = nullptr;
    int (*prepare)(void*, const char*, int, Statement*, const char**) = nullptr;
    int (*prepareV2)(void*, const char*, int, Statement*, const char**) = nullptr;
    int (*bindBlob)(Statement, int, const void*, int, Destructor) = nullptr;
    int (*step)(Statement) = nullptr;
    int (*finalize)(Statement) = nullptr;
    int (*columnBytes)(Statement, int) = nullptr;
    const void* (*columnBlob)(Statement, int) = nullptr;
    // What binding values and reading rows take.
    int (*bindText)(Statement, int, const char*, int, Destructor) = nullptr;
    int (*bindInt64)(Statement, int, long long) = nullptr;
    int (*bindDouble)(Statement, int, double) = nullptr;
    int (*bindNull)(Statement, int) = nullptr;
    int (*bindParameterCount)(Statement) = nullptr;
    int (*reset)(Statement) = nullptr;
    int (*clearBindings)(Statement) = nullptr;
    int (*columnCount)(Statement) = nullptr;
    const unsigned char* (*columnText)(Statement, int) = nullptr;
    const char* (*columnName)(Statement, int) = nullptr;
    int (*columnType)(Statement, int) = nullptr;
    long long (*columnInt64)(Statement, int) = nullptr;
    // Optional: without it no change stamp is given.
    int (*totalChanges)(void*) = nullptr;
    // Optional: without it no row changes are kept.
    void* (*updateHook)(void*, void (*)(void*, int, const char*, const char*, long long), void*) = nullptr;
    // Optional: without it the default connection has no busy time-out at
    // all and background ones SQLite's own.
    int (*busyHandler)(void*, int (*)(void*, int), void*) = nullptr;
    // Optional: without it SQLite maps its shared memory as it does.
    int (*fileControl)(void*, const char*, int, void*) = nullptr;
    // Optional: the English text of a result code.
    const char* (*errstr)(int) = nullptr;
};

namespace
{

// Leaves function null when the library lacks the name. Load gathers the result for the functions
// it requires and ignores it for the optional ones, which are tested for null where they are used.
template <typename Function> bool Bind(DynamicLibrary& library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(library.GetFunction(name, false));
    return function != nullptr;
}

} // namespace

// mFileKey is computed from mDatabasePath, so that member has to be declared first.
Database::Database(std::string path, int32_t busyTimeoutMs)
    : mApi(new Api), mDatabasePath(std::move(path)), mFileKey(FileKeyOf(mDatabasePath)),
      mBusyTimeout(busyTimeoutMs)
{
    // Load can throw from openDatabase, and the destructor does not run for an object whose
    // constructor threw. Until Load has returned, this owner is what frees the table.
    std::unique_ptr<Api> owner(mApi);
    Load(MakeDylibFileName(kLibraryName));
    owner.release();
}

Database::Database(std::string path, int32_t busyTimeoutMs, const std::string& libraryPath)
    : mApi(new Api), mDatabasePath(std::move(path)), mFileKey(FileKeyOf(mDatabasePath)),
      mBusyTimeout(busyTimeoutMs)
{
    std::unique_ptr<Api> owner(mApi);
    Load(libraryPath);
    owner.release();
}

// The connections are closed while the library is still loaded, and the table goes last because
// closing calls through it. Transactions still counted are taken back, or other Database objects
// on the same file would go on waiting for them.
Database::~Database()
{
    if (mLoaded)
    {
        CloseConnection(mDefaultConnection);
        for (const auto& [thread, connection] : mThreadConnections)
            CloseConnection(connection);
        for (const auto& [connection, own] : mOpenTransactions)
        {
            if (own)
                CountOwnTransaction(mFileKey, -1);
        }
    }
    mSharedSQLite.Close();
    delete mApi;
}

// A missing library or function is logged and leaves mLoaded false. Run then answers kNotLoaded,
// and nothing is thrown. An opening that fails, by contrast, throws DatabaseError.
void Database::Load(const std::string& libraryPath)
{
    struct stat status;
    if (::stat(libraryPath.c_str(), &status) != 0)
    {
        BRENVIK_LOG(kDatabaseLogCategory, kLogError, "Failed to find sqlite dynamic library ", libraryPath);
        return;
    }
    if (!mSharedSQLite.Load(libraryPath.c_str(), false))
    {
        BRENVIK_LOG(kDatabaseLogCategory, kLogError, "Failed to load sqlite dynamic library from ",
                    libraryPath, " (", mSharedSQLite.GetLastError(), ")");
        return;
    }
    Api& api = *mApi;
    // The &= operator does not short-circuit, so each Bind below is carried out even after one has
    // failed.
    bool bound = true;
    bound &= Bind(mSharedSQLite, "sqlite3_close", api.close);
    bound &= Bind(mSharedSQLite, "sqlite3_open", api.open);
    bound &= Bind(mSharedSQLite, "sqlite3_busy_timeout", api.busyTimeout);
    bound &= Bind(mSharedSQLite, "sqlite3_exec", api.exec);
    Bind(mSharedSQLite, "sqlite3_exec_blob", api.execBlob);
    Bind(mSharedSQLite, "sqlite3_total_changes", api.totalChanges);
    Bind(mSharedSQLite, "sqlite3_update_hook", api.updateHook);
    Bind(mSharedSQLite, "sqlite3_busy_handler", api.busyHandler);
    Bind(mSharedSQLite, "sqlite3_file_control", api.fileControl);
    Bind(mSharedSQLite, "sqlite3_errstr", api.errstr);
    bound &= Bind(mSharedSQLite, "sqlite3_free", api.free);
    bound &= Bind(mSharedSQLite, "sqlite3_wal_checkpoint_v2", api.walCheckpoint);
    bound &= Bind(mSharedSQLite, "sqlite3_errmsg", api.errmsg);
    bound &= Bind(mSharedSQLite, "sqlite3_prepare", api.prepare);
    bound &= Bind(mSharedSQLite, "sqlite3_prepare_v2", api.prepareV2);
    bound &= Bind(mSharedSQLite, "sqlite3_bind_blob", api.bindBlob);
    bound &= Bind(mSharedSQLite, "sqlite3_step", api.step);
    bound &= Bind(mSharedSQLite, "sqlite3_finalize", api.finalize);
    bound &= Bind(mSharedSQLite, "sqlite3_column_bytes", api.columnBytes);
    bound &= Bind(mSharedSQLite, "sqlite3_column_blob", api.columnBlob);
    bound &= Bind(mSharedSQLite, "sqlite3_bind_text", api.bindText);
    bound &= Bind(mSharedSQLite, "sqlite3_bind_int64", api.bindInt64);
    bound &= Bind(mSharedSQLite, "sqlite3_bind_double", api.bindDouble);
    bound &= Bind(mSharedSQLite, "sqlite3_bind_null", api.bindNull);
    bound &= Bind(mSharedSQLite, "sqlite3_bind_parameter_count", api.bindParameterCount);
    bound &= Bind(mSharedSQLite, "sqlite3_reset", api.reset);
    bound &= Bind(mSharedSQLite, "sqlite3_clear_bindings", api.clearBindings);
    bound &= Bind(mSharedSQLite, "sqlite3_column_count", api.columnCount);
    bound &= Bind(mSharedSQLite, "sqlite3_column_text", api.columnText);
    bound &= Bind(mSharedSQLite, "sqlite3_column_name", api.columnName);
    bound &= Bind(mSharedSQLite, "sqlite3_column_type", api.columnType);
    bound &= Bind(mSharedSQLite, "sqlite3_column_int64", api.columnInt64);
    if (!bound)
    {
        BRENVIK_LOG(kDatabaseLogCategory, kLogError, "Failed to load sqlite functions");
        return;
    }
    // Must be set before the opening, because openDatabase, OpenConnection and Run check it and
    // would do nothing useful without it.
    mLoaded = true;
    openDatabase(mDatabasePath, mBusyTimeout);
}

// Opens the default connection and prepares it. The opening is counted first, so that change
// stamps of the connection before cannot pass for stamps of this one, and the row hook is set
// again because it belongs to a connection.
void Database::openDatabase(const std::string& path, int32_t busyTimeoutMs)
{
    if (!mLoaded)
        return;
    BRENVIK_LOG(kDatabaseLogCategory, kLogNotice, "openDatabase");
    OpenConnection(path, mDefaultConnection, busyTimeoutMs);
    ++mDefaultOpenings;
    HookDefaultConnection();
    // Readers on the message thread go on while the population writes.
    std::string mode;
    // The mode is stored in the file, so it is asked first. Switching to the write-ahead log needs
    // the file exclusively, which is spared when an earlier opening has done it.
    if (execute("PRAGMA journal_mode", SingleTextRowCallback, &mode) == kOk && mode != "wal" && mode != "WAL")
        execute("PRAGMA journal_mode=WAL");
    // A negative size is in KiB: about 20 MB of page cache, for this connection alone.
    execute("PRAGMA cache_size=-20000");
}

// Fills the slot it is given. The slot's address tells the default connection from a thread's, so
// the default one must be opened straight into mDefaultConnection and not through a copy. The flag
// giveUp points to is read during later waits and has to live as long as the connection.
void Database::OpenConnection(const std::string& path, Connection& connection, int32_t busyTimeoutMs,
                              const std::atomic<bool>* giveUp)
{
    const int result = mApi->open(path.c_str(), &connection);
    if (result != kOk)
    {
        // The message is read before the handle is closed, since it belongs to the handle. There
        // is no handle at all when SQLite ran out of memory.
        const std::string message = "Failed to open/create database : " + path + " : " +
                                    (connection != nullptr ? mApi->errmsg(connection) : "out of memory");
        // SQLite hands back a handle even when opening failed; it must go.
        mApi->close(connection);
        connection = nullptr;
        BRENVIK_LOG(kDatabaseLogCategory, kLogError, message);
        throw DatabaseError(message, result);
    }
    // Before the first statement maps the write-ahead log's shared memory.
    void* file = nullptr;
    if (mApi->fileControl != nullptr &&
        mApi->fileControl(connection, "main", kFileControlFilePointer, &file) == kOk)
    {
        if (std::unique_ptr<SharedMemoryGuard> guard = SharedMemoryGuard::Install(file, path))
        {
            const std::lock_guard<std::mutex> lock(mGuardsMutex);
            mGuards[connection] = std::move(guard);
        }
    }
    if (!mLoaded)
        return;
    mBusyTimeout = busyTimeoutMs;
    const bool isDefault = &connection == &mDefaultConnection;
    // Without a handler of our own, the default connection gets a time-out of 0 and fails at once,
    // and a background one waits inside SQLite, where giveUp is not looked at.
    if (mApi->busyHandler == nullptr)
    {
        mApi->busyTimeout(connection, isDefault ? 0 : busyTimeoutMs);
        return;
    }
    // SQLite keeps the bare pointer, so the object lives on the heap, where its address does not
    // depend on the map. It may be dropped only after the connection is closed.
    auto waiting = std::make_unique<Waiting>();
    waiting->database = this;
    waiting->isDefault = isDefault;
    waiting->giveUp = giveUp;
    waiting->timeout = std::chrono::milliseconds(busyTimeoutMs);
    mApi->busyHandler(connection, &Database::OnBusy, waiting.get());
    const std::lock_guard<std::mutex> lock(mWaitingMutex);
    mWaiting[connection] = std::move(waiting);
}

// SQLite calls this while a lock is held by another: 0 lets the statement fail as busy, 1 tries
// the lock again. Attempt 0 starts the clock of a new wait. With a time-out of 100 ms, a
// background connection tries about every 2 ms until 100 ms have passed.
int Database::OnBusy(void* context, int attempt)
{
    Waiting& waiting = *static_cast<Waiting*>(context);
    const auto now = std::chrono::steady_clock::now();
    if (attempt == 0)
        waiting.since = now;
    if (waiting.once || (waiting.giveUp != nullptr && waiting.giveUp->load()))
        return 0;
    const auto waited = now - waiting.since;
    if (waiting.isDefault)
    {
        // Another process may hold the file for as long as it likes: the
        // host's thread waits only for this process's own short
        // transactions.
        if (waited >= std::chrono::milliseconds(kOwnTransactionWaitMs) ||
            !HasOwnTransaction(waiting.database->mFileKey))
            return 0;
    }
    else if (waited >= waiting.timeout)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return 1;
}

// Run calls the listener with mBusyMissMutex held, and during a commit or rollback with
// mTransactionsMutex held as well. The listener must therefore neither set a listener nor begin or
// end a transaction, but leave such work for later.
void Database::SetBusyMissListener(std::function<void()> listener)
{
    const std::lock_guard<std::mutex> lock(mBusyMissMutex);
    mBusyMissListener = std::move(listener);
}

// Call it after closing the connection: until then OnBusy may still be handed the erased object.
void Database::ForgetWaiting(Connection connection)
{
    const std::lock_guard<std::mutex> lock(mWaitingMutex);
    mWaiting.erase(connection);
}

// Gives the calling thread a connection of its own, which ChooseConnection returns to it from then
// on. A second call does nothing while the first connection is open. CloseThreadConnection has to
// be called on the same thread.
void Database::OpenThreadConnection(const std::atomic<bool>* giveUp)
{
    if (mApi->open == nullptr)
        throw std::bad_function_call();
    std::lock_guard<std::mutex> lock(mConnectionsMutex);
    // If the opening throws, the slot stays with a null connection. The thread's statements then
    // fail with kMisuse instead of moving to the default connection, and another call here tries
    // again.
    Connection& connection = mThreadConnections[pthread_self()];
    if (connection == nullptr)
        OpenConnection(mDatabasePath, connection, mBusyTimeout, giveUp);
}

// Waits by taking the write lock and giving it back at once. True therefore means that the file
// was free a moment ago, not that it is held for the caller, whose own transaction can still meet
// a lock. False comes from giveUp, a library that is not loaded, or a thread without a connection
// of its own.
bool Database::WaitUntilWritable(const std::atomic<bool>& giveUp, const std::function<void()>& onHeld)
{
    if (!mLoaded)
        return false;
    const Connection connection = ChooseConnection();
    if (connection == nullptr || connection == mDefaultConnection)
        return false;
    // Stays null when SQLite has no busy handler to set. Then the first try may wait too.
    Waiting* waiting = nullptr;
    {
        const std::lock_guard<std::mutex> lock(mWaitingMutex);
        const auto found = mWaiting.find(connection);
        if (found != mWaiting.end())
            waiting = found->second.get();
    }
    for (bool first = true; !giveUp; first = false)
    {
        // Quiet tries: here a held file is what is waited for, not a fault.
        // The first does not wait, so that a held file is told at once.
        if (waiting != nullptr)
            waiting->once = first;
        char* error = nullptr;
        // Calls SQLite directly, because Run would log each failed try as an error and add its own
        // retries.
        const int result = mApi->exec(connection, "BEGIN IMMEDIATE", nullptr, nullptr, &error);
        if (waiting != nullptr)
            waiting->once = false;
        if (error != nullptr)
            mApi->free(error);
        if (result == kOk)
        {
            // Ends the trial transaction, as the Begin that follows would fail inside an open one.
            mApi->exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
            return true;
        }
        // Anything but a lock is for the work that follows to report.
        if (result != kBusy && result != kLocked)
            return true;
        if (first && onHeld)
            onHeld();
        std::this_thread::sleep_for(std::chrono::milliseconds(kBusyRetryDelayMs));
    }
    return false;
}

// Asks for a value in the file's header, which makes SQLite open and read the file, and returns
// the bare result code. It goes past Run, so a failure is neither logged nor retried and does not
// reach the busy listener.
int32_t Database::TryRead()
{
    if (!mLoaded)
        return kNotLoaded;
    const Connection connection = ChooseConnection();
    if (connection == nullptr)
        return kNotLoaded;
    char* error = nullptr;
    const int result = mApi->exec(connection, "PRAGMA user_version", nullptr, nullptr, &error);
    if (error != nullptr)
        mApi->free(error);
    return result;
}

// Closing rolls back a transaction that is still open, so its record and count are ended here as
// well. The map entry goes last, because the steps before it use its connection.
void Database::CloseThreadConnection()
{
    if (mApi->close == nullptr)
        throw std::bad_function_call();
    // The transactions' mutex first, as everywhere.
    const std::lock_guard<std::mutex> transactions(mTransactionsMutex);
    std::lock_guard<std::mutex> lock(mConnectionsMutex);
    const auto found = mThreadConnections.find(pthread_self());
    if (found == mThreadConnections.end())
        return;
    EndOwnTransaction(found->second);
    CloseConnection(found->second);
    ForgetWaiting(found->second);
    mThreadConnections.erase(found);
}

// Two counters make up the stamp: data_version moves when another connection commits, and
// total_changes when this connection writes. Both belong to one connection and start afresh on a
// new one, so the stamp also carries the number of the default connection's opening. Without an
// answer from SQLite there is no stamp.
std::optional<Database::ChangeStamp> Database::GetChangeStamp()
{
    if (!mLoaded || mApi->totalChanges == nullptr)
        return std::nullopt;
    const Connection connection = ChooseConnection();
    if (connection == nullptr)
        return std::nullopt;
    std::string version;
    if (execute("PRAGMA data_version", SingleTextRowCallback, &version) != 0 || version.empty())
        return std::nullopt;
    ChangeStamp stamp{std::strtoll(version.c_str(), nullptr, 10), mApi->totalChanges(connection)};
    if (connection == mDefaultConnection)
    {
        stamp.connection = mDefaultOpenings;
        const std::lock_guard<std::mutex> lock(mRowChangesMutex);
        stamp.tracked = mTrackingRows;
    }
    return stamp;
}

// Returns true again when tracking is already on, without setting the hook anew, which would drop
// the rows gathered so far. The flag is set first because HookDefaultConnection does nothing
// without it.
bool Database::TrackRowChanges()
{
    if (!mLoaded || mApi->updateHook == nullptr)
        return false;
    {
        const std::lock_guard<std::mutex> lock(mRowChangesMutex);
        if (mTrackingRows)
            return true;
        mTrackingRows = true;
    }
    HookDefaultConnection();
    return true;
}

// Sets the hook on the default connection, so rows written on a thread's own connection are not
// gathered here. It takes mRowChangesMutex itself and must be called without it.
void Database::HookDefaultConnection()
{
    {
        const std::lock_guard<std::mutex> lock(mRowChangesMutex);
        if (!mTrackingRows || mDefaultConnection == nullptr)
            return;
    }
    // Not under our lock: SQLite takes the connection's own here, and holds
    // it while a statement runs, during which OnRowChange takes ours.
    mApi->updateHook(mDefaultConnection, &Database::OnRowChange, this);
    const std::lock_guard<std::mutex> lock(mRowChangesMutex);
    // What the connection before wrote is not known row by row.
    mRowChanges = {};
    mTrackedRowCount = 0;
}

// Runs inside the statement that changes the row, so it must not use the connection. Inserts,
// updates and deletes are noted alike by row id, and a row changed twice appears twice.
void Database::OnRowChange(void* context, int, const char*, const char* table, long long row)
{
    auto& self = *static_cast<Database*>(context);
    const std::lock_guard<std::mutex> lock(self.mRowChangesMutex);
    RowChanges& changes = self.mRowChanges;
    if (changes.lost)
        return;
    // The limit counts the rows of all tables together. The first row past it drops the whole list
    // and marks it lost, since a partial list would pass for a complete one. Later rows are
    // ignored until the list is taken.
    if (++self.mTrackedRowCount > kTrackedRows)
    {
        changes.rowsByTable.clear();
        changes.lost = true;
        return;
    }
    changes.rowsByTable[table != nullptr ? table : ""].push_back(row);
}

// Hands over the list and starts an empty one. With tracking off the new list is marked lost from
// the start, so that being empty is not read as nothing having changed.
Database::RowChanges Database::TakeRowChanges()
{
    const std::lock_guard<std::mutex> lock(mRowChangesMutex);
    RowChanges taken = std::exchange(mRowChanges, RowChanges{{}, !mTrackingRows});
    mTrackedRowCount = 0;
    return taken;
}

// Takes mConnectionsMutex, which the caller must not hold already.
Database::Connection Database::ChooseConnection()
{
    std::lock_guard<std::mutex> lock(mConnectionsMutex);
    const auto found = mThreadConnections.find(pthread_self());
    return found != mThreadConnections.end() ? found->second : mDefaultConnection;
}

// Runs each statement in sql in turn, or a single statement once per row of values. The first
// failure stops it, and what was done before stays unless a transaction is rolled back. Rows are
// stepped here rather than by sqlite3_exec, so an exception from a reader or callback passes
// through C++ frames only and reaches Run.
int32_t Database::RunOnce(Connection connection, const std::string& sql, const std::vector<SqlValues>* rows,
                          RowCallback callback, StatementRowReader reader, void* context,
                          std::string& message)
{
    if (connection == nullptr)
    {
        message = "no connection";
        return kMisuse;
    }
    const Api& api = *mApi;
    const char* next = sql.c_str();
    std::vector<const char*> values;
    std::vector<char*> names;
    while (!IsBlank(next))
    {
        Statement statement = nullptr;
        const char* tail = nullptr;
        int result = api.prepareV2(connection, next, -1, &statement, &tail);
        if (result != kOk)
        {
            message = api.errmsg(connection);
            return result;
        }
        next = tail;
        // SQLite gives no statement for text that holds just a comment, which IsBlank does not
        // recognise.
        if (statement == nullptr)
            continue;
        // Finalised on every way out, an escaping row reader included.
        const std::unique_ptr<void, int (*)(Statement)> owner(statement, api.finalize);
        // One row without values lets a plain statement run exactly once through the same loop.
        const std::vector<SqlValues> noValues(1);
        const std::vector<SqlValues>& bindings = rows != nullptr ? *rows : noValues;
        // next already points behind the prepared statement, so a second one is noticed before the
        // first has run.
        if (rows != nullptr && !IsBlank(next))
        {
            message = "values are bound to a single statement only";
            return kMisuse;
        }
        for (const SqlValues& row : bindings)
        {
            // SQLite would treat a parameter without a value as NULL without complaint, so the
            // count is compared first. Two placeholders with three values give kRange.
            if (static_cast<size_t>(api.bindParameterCount(statement)) != row.size())
            {
                message = "statement takes " + std::to_string(api.bindParameterCount(statement)) +
                          " values, " + std::to_string(row.size()) + " given";
                return kRange;
            }
            for (size_t i = 0; i < row.size() && result == kOk; ++i)
            {
                // SQLite numbers parameters from 1.
                const int index = static_cast<int>(i) + 1;
                if (const auto* text = std::get_if<std::string>(&row[i]))
                    result = api.bindText(statement, index, text->data(), static_cast<int>(text->size()),
                                          kTransient);
                else if (const auto* number = std::get_if<int64_t>(&row[i]))
                    result = api.bindInt64(statement, index, *number);
                else if (const auto* real = std::get_if<double>(&row[i]))
                    result = api.bindDouble(statement, index, *real);
                else
                    result = api.bindNull(statement, index);
            }
            while (result == kOk)
            {
                const int stepped = api.step(statement);
                if (stepped == kDone)
                    break;
                if (stepped != kRow)
                {
                    result = stepped;
                    break;
                }
                if (reader != nullptr)
                {
                    // The reader gets a view of the current row. Texts taken from it are SQLite's
                    // own and last until the next step at most, so a reader copies what it keeps.
                    // If a callback is given too, it is not called.
                    const StatementRow::Access access{api.columnType, api.columnInt64, api.columnText};
                    reader(context, StatementRow(access, statement, api.columnCount(statement)));
                    continue;
                }
                if (callback == nullptr)
                    continue;
                const int count = api.columnCount(statement);
                // The arrays are filled anew for each row. NULL arrives as a null pointer, and as
                // with the reader, the texts must be copied to be kept.
                values.assign(static_cast<size_t>(count), nullptr);
                names.assign(static_cast<size_t>(count), nullptr);
                for (int column = 0; column < count; ++column)
                {
                    if (api.columnType(statement, column) != kNullType)
                        values[static_cast<size_t>(column)] =
                            reinterpret_cast<const char*>(api.columnText(statement, column));
                    names[static_cast<size_t>(column)] = const_cast<char*>(api.columnName(statement, column));
                }
                // As with sqlite3_exec, a result other than 0 ends the query, and the caller sees
                // kAbort.
                if (callback(context, count, const_cast<char**>(values.data()), names.data()) != 0)
                {
                    message = "query aborted";
                    return kAbort;
                }
            }
            if (result != kOk)
            {
                // The statement's own code and message; finalising keeps it.
                api.reset(statement);
                message = api.errmsg(connection);
                return result;
            }
            // A stepped statement takes no new values until it is reset. The bindings are cleared
            // so that none is carried over into the next row.
            api.reset(statement);
            api.clearBindings(statement);
        }
    }
    return kOk;
}

// The default connection gets one run; a background one gets up to kBusyRetries more, with a pause
// before each. A retry starts again from the first statement and the first row of values, not from
// where the file was busy.
int32_t Database::Run(const std::string& sql, const std::vector<SqlValues>* rows, RowCallback callback,
                      void* context, StatementRowReader reader)
{
    if (!mLoaded)
        return kNotLoaded;
    BRENVIK_LOG(kDatabaseLogCategory, kLogNotice, "[execute] ", sql);
    std::string message;
    int32_t result = kOk;
    const Connection connection = ChooseConnection();
    // The default connection gives up at once (see OnBusy); a background
    // one tries again.
    const bool isDefault = connection == mDefaultConnection;
    const int32_t retries = isDefault ? 0 : kBusyRetries;
    for (int32_t run = 0; run <= retries; ++run)
    {
        if (run > 0)
        {
            BRENVIK_LOG(kDatabaseLogCategory, kLogDebug, "[execute] database busy, retry ", run);
            std::this_thread::sleep_for(std::chrono::milliseconds(kBusyRetryDelayMs));
        }
        message.clear();
        try
        {
            result = RunOnce(connection, sql, rows, callback, reader, context, message);
        }
        catch (const std::exception& error)
        {
            BRENVIK_LOG(kDatabaseLogCategory, kLogNotice, "[execute] PREVIOUS CMD THROW");
            message = error.what();
            // An exception in the first run ends the loop as an error. In a retry it counts as
            // busy, so the remaining retries still take place.
            result = run == 0 ? kError : kBusy;
        }
        if (result != kBusy)
            break;
    }
    // The exchange tells the listener of the first miss only. Further ones stay silent for as long
    // as mBusyMiss is set.
    if (isDefault && connection != nullptr && (result == kBusy || result == kLocked) &&
        !mBusyMiss.exchange(true))
    {
        const std::lock_guard<std::mutex> lock(mBusyMissMutex);
        if (mBusyMissListener)
            mBusyMissListener();
    }
    if (result != kOk)
        BRENVIK_LOG(kDatabaseLogCategory, kLogError, "[execute] query failed with error code ", result, " (",
                    message.empty() ? "Unknown sqlite error" : message, "): ", sql);
    return result;
}

int32_t Database::execute(const std::string& sql, RowCallback callback, void* context)
{
    return Run(sql, nullptr, callback, context);
}

// The values make one row even when empty, so a statement with placeholders is then refused with
// kRange instead of running with NULLs.
int32_t Database::execute(const std::string& sql, const SqlValues& values, RowCallback callback,
                          void* context)
{
    const std::vector<SqlValues> rows{values};
    return Run(sql, &rows, callback, context);
}

int32_t Database::executeRows(const std::string& sql, const SqlValues& values, StatementRowReader reader,
                              void* context)
{
    const std::vector<SqlValues> rows{values};
    return Run(sql, &rows, nullptr, context, reader);
}

bool StatementRow::IsNull(int column) const
{
    return column < 0 || column >= mCount || mAccess.type(mStatement, column) == kNullType;
}

// Text is read up to its first non-digit: "12abc" gives 12, "abc" gives 0, and a real 3.7 gives 3
// by way of its text. The type is asked first, since SQLite leaves it undefined after a conversion
// to text. A column outside the row gives 0, like NULL.
int64_t StatementRow::Number(int column) const
{
    if (column < 0 || column >= mCount)
        return 0;
    const int type = mAccess.type(mStatement, column);
    if (type == kIntegerType)
        return mAccess.integer(mStatement, column);
    if (type == kNullType)
        return 0;
    return std::strtoll(Text(column), nullptr, 10);
}

// The pointer is SQLite's own and ends with the row.
const char* StatementRow::Text(int column) const
{
    if (IsNull(column))
        return nullptr;
    return reinterpret_cast<const char*>(mAccess.text(mStatement, column));
}

// A text with a zero byte inside is cut there, because its length is not asked for.
std::string StatementRow::String(int column) const
{
    // SQLite gives no text for NULL: one call instead of asking the type first.
    if (column < 0 || column >= mCount)
        return {};
    const auto* text = reinterpret_cast<const char*>(mAccess.text(mStatement, column));
    return text != nullptr ? std::string(text) : std::string();
}

// Keeps NULL and integers as they are. Everything else becomes text, so a real 0.5 comes back as
// the string "0.5".
SqlValue StatementRow::Value(int column) const
{
    if (IsNull(column))
        return nullptr;
    if (mAccess.type(mStatement, column) == kIntegerType)
        return static_cast<int64_t>(mAccess.integer(mStatement, column));
    return String(column);
}

// Accepts the integer 1 and the exact text "1". "01" is not one, and neither is a real, whose text
// is "1.0".
bool StatementRow::IsOne(int column) const
{
    if (column < 0 || column >= mCount)
        return false;
    const int type = mAccess.type(mStatement, column);
    if (type == kIntegerType)
        return mAccess.integer(mStatement, column) == 1;
    const char* text = Text(column);
    return text != nullptr && std::strcmp(text, "1") == 0;
}

// Prepares the statement once for all rows. It opens no transaction: a caller that wants all rows
// or none begins one around it. The early return also keeps an empty list from preparing the
// statement at all.
int32_t Database::executeEach(const std::string& sql, const std::vector<SqlValues>& rows)
{
    if (rows.empty())
        return kOk;
    return Run(sql, &rows, nullptr, nullptr);
}

// Records the transaction under the calling thread's connection. True is also returned when the
// library is not loaded, so that callers go on as usual, although code then holds kNotLoaded. On a
// thread's own connection BEGIN IMMEDIATE is used whatever statement says.
bool Database::Begin(const char* statement, int32_t* code)
{
    std::unique_lock<std::mutex> lock(mTransactionsMutex);
    const Connection connection = ChooseConnection();
    // SQLite does not nest transactions, so a second one on the same connection is refused before
    // it reaches the file, and code is left untouched.
    if (mOpenTransactions.count(connection) != 0)
    {
        BRENVIK_LOG(kDatabaseLogCategory, kLogError,
                    "ScopedTransaction: could not begin a transaction on this connection.");
        return false;
    }
    // A background transaction takes the write lock at its start: while it
    // lasts, the default connection knows whom it waits for.
    const bool own = connection != nullptr && connection != mDefaultConnection;
    // A task's own connection, which only its thread uses, waits for the
    // file up to its time-out: not holding the mutex, which the commit of
    // the transaction it waits for needs (and the host's thread too).
    if (own)
        lock.unlock();
    const int32_t result = execute(own ? "BEGIN IMMEDIATE" : statement);
    if (own)
        lock.lock();
    if (code != nullptr)
        *code = result;
    // A connection that could not begin holds no transaction to end.
    if (result != kOk && result != kNotLoaded)
        return false;
    // The value notes whether the process-wide count was raised, so that ending the transaction
    // lowers it exactly when it was.
    mOpenTransactions[connection] = own && result == kOk;
    if (own && result == kOk)
        CountOwnTransaction(mFileKey, 1);
    return true;
}

// The caller holds mTransactionsMutex. A connection without a record is left alone, so ending
// twice does not lower the count twice.
void Database::EndOwnTransaction(Connection connection)
{
    const auto found = mOpenTransactions.find(connection);
    if (found == mOpenTransactions.end())
        return;
    if (found->second)
        CountOwnTransaction(mFileKey, -1);
    mOpenTransactions.erase(found);
}

bool Database::HasTransaction()
{
    std::lock_guard<std::mutex> lock(mTransactionsMutex);
    return mOpenTransactions.count(ChooseConnection()) != 0;
}

bool Database::BeginTransaction(int32_t* code)
{
    return Begin("BEGIN", code);
}

bool Database::BeginImmediateTransaction(int32_t* code)
{
    return Begin("BEGIN IMMEDIATE", code);
}

// The record is dropped even if COMMIT fails. ScopedTransaction then sends a ROLLBACK from its
// destructor, which needs no record.
bool Database::Commit(int32_t* code)
{
    std::lock_guard<std::mutex> lock(mTransactionsMutex);
    const int32_t result = execute("COMMIT");
    EndOwnTransaction(ChooseConnection());
    if (code != nullptr)
        *code = result;
    return result == kOk;
}

// Lets others at the file between two parts of long work, while the record stays, so the enclosing
// ScopedTransaction still ends it. The count is lowered for the gap and raised again only if the
// new BEGIN worked. The iterator stays valid because the mutex is held throughout.
void Database::CommitAndBegin()
{
    std::lock_guard<std::mutex> lock(mTransactionsMutex);
    const Connection connection = ChooseConnection();
    const auto found = mOpenTransactions.find(connection);
    const bool own = connection != nullptr && connection != mDefaultConnection;
    execute("COMMIT");
    if (found != mOpenTransactions.end() && found->second)
    {
        CountOwnTransaction(mFileKey, -1);
        found->second = false;
    }
    const bool began = execute(own ? "BEGIN IMMEDIATE" : "BEGIN") == kOk;
    if (found != mOpenTransactions.end() && own && began)
    {
        CountOwnTransaction(mFileKey, 1);
        found->second = true;
    }
}

void Database::Rollback()
{
    std::lock_guard<std::mutex> lock(mTransactionsMutex);
    execute("ROLLBACK");
    EndOwnTransaction(ChooseConnection());
}

// mode is one of SQLite's own checkpoint modes and is passed on as it is. The null name means all
// databases attached to the connection.
void Database::Checkpoint(int32_t mode)
{
    if (mLoaded)
        mApi->walCheckpoint(ChooseConnection(), nullptr, mode, nullptr, nullptr);
}

// Code 5 gives "SQLite code 5 (database is locked)", or just "SQLite code 5" when the library has
// no sqlite3_errstr.
std::string Database::DescribeResult(int32_t code) const
{
    const char* text = mApi->errstr != nullptr ? mApi->errstr(code) : nullptr;
    return "SQLite code " + std::to_string(code) + (text != nullptr ? std::string(" (") + text + ")" : "");
}

// Returns 0 both for a file whose version was never set and for a failed query. A caller that must
// tell them apart passes result and looks at the code.
int32_t Database::GetUserVersion(int32_t* result)
{
    std::string text;
    const int32_t code = execute("PRAGMA user_version", SingleTextRowCallback, &text);
    if (result != nullptr)
        *result = code;
    return std::atoi(text.c_str());
}

void Database::SetUserVersion(int32_t version)
{
    execute("PRAGMA user_version = " + std::to_string(version));
}

// Drops indexes, then tables, in one transaction, so that a failed commit leaves the old content.
// SQLite's internal objects are passed over, as they cannot be dropped by name.
bool Database::EmptyDatabase()
{
    if (!mLoaded)
        return false;
    BRENVIK_LOG(kDatabaseLogCategory, kLogNotice, "EmptyDatabase");
    bool emptied = true;
    {
        ScopedTransaction transaction(*this);
        const std::pair<const char*, const char*> kinds[] = {{"index", "DROP INDEX "},
                                                             {"table", "DROP TABLE "}};
        for (const auto& [kind, drop] : kinds)
        {
            // The names are gathered before the first drop, because SQLite refuses to drop a table
            // while a query on the connection is still being read.
            std::vector<std::string> names;
            execute(std::string("SELECT name FROM sqlite_master WHERE type = '") + kind +
                        "' AND name NOT LIKE 'sqlite_%' ORDER BY rootpage DESC",
                    FirstColumnListRowCallback, &names);
            for (const std::string& name : names)
            {
                BRENVIK_LOG(kDatabaseLogCategory, kLogDebug, drop, name);
                // Names come from the file itself: quoted as identifiers.
                std::string quoted = "\"";
                // A quote inside the name is doubled: a"b becomes "a""b".
                for (const char c : name)
                    quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
                execute(drop + quoted + "\"");
            }
        }
        if (!transaction.Commit())
        {
            BRENVIK_LOG(kDatabaseLogCategory, kLogWarning, "Database was not cleaned correctly.");
            emptied = false;
        }
    }
    // VACUUM fails inside a transaction, so the block above has to end first. It rebuilds the file
    // without the pages that the drops left free.
    execute("VACUUM");
    return emptied;
}

// The guard is taken out only after the close, since SQLite may still use the shared memory while
// it closes. A connection without a guard needs nothing more.
void Database::CloseConnection(Connection connection)
{
    const int closed = mApi->close(connection);
    std::unique_ptr<SharedMemoryGuard> guard;
    {
        const std::lock_guard<std::mutex> lock(mGuardsMutex);
        const auto found = mGuards.find(connection);
        if (found == mGuards.end())
            return;
        guard = std::move(found->second);
        mGuards.erase(found);
    }
    // A connection that did not close (a statement still open) keeps using
    // the guard's methods for as long as the process lives.
    if (closed != kOk)
        static_cast<void>(guard.release());
}

std::string Database::TakeSharedMemoryFailure()
{
    const Connection connection = ChooseConnection();
    const std::lock_guard<std::mutex> lock(mGuardsMutex);
    const auto found = mGuards.find(connection);
    return found != mGuards.end() ? found->second->TakeFailure() : std::string();
}

// Closes the connections of other threads as well, so none of them may be running a statement. The
// two mutexes are taken one after the other, never together, which keeps to the order used
// elsewhere.
void Database::CloseConnections()
{
    {
        std::lock_guard<std::mutex> lock(mConnectionsMutex);
        CloseConnection(mDefaultConnection);
        ForgetWaiting(mDefaultConnection);
        mDefaultConnection = nullptr;
        for (const auto& [thread, connection] : mThreadConnections)
        {
            CloseConnection(connection);
            ForgetWaiting(connection);
        }
        mThreadConnections.clear();
    }
    std::lock_guard<std::mutex> lock(mTransactionsMutex);
    for (const auto& [connection, own] : mOpenTransactions)
    {
        if (own)
            CountOwnTransaction(mFileKey, -1);
    }
    mOpenTransactions.clear();
}

// The connections are closed before mFileKey changes, because their open transactions are counted
// under the old key. Threads that had their own connection use the default one until they open
// another.
void Database::Reopen(const std::string& path)
{
    if (!mLoaded)
        return;
    CloseConnections();
    mDatabasePath = path;
    mFileKey = FileKeyOf(path);
    openDatabase(mDatabasePath, mBusyTimeout);
}

// Returns the path the old file was moved to. An empty result means that it is still in place, and
// then the same file is opened again. The connections are closed first so that none keeps writing
// to the moved file.
std::string Database::ReplaceWithNewFile()
{
    if (!mLoaded)
        return {};
    CloseConnections();
    const std::string aside = SetAsideUnreadableFile(mDatabasePath);
    if (!aside.empty())
    {
        // The journal belongs to the old file: it goes with it.
        std::error_code ignored;
        std::filesystem::rename(mDatabasePath + "-wal", aside + "-wal", ignored);
        // This file is only an index into the write-ahead log, which SQLite builds again, so it is
        // removed rather than kept with the old database.
        std::filesystem::remove(mDatabasePath + "-shm", ignored);
        BRENVIK_LOG(kDatabaseLogCategory, kLogError, "The preset database ", mDatabasePath,
                    " was moved aside to ", aside, "; a new one is created");
    }
    else
        BRENVIK_LOG(kDatabaseLogCategory, kLogError, "The preset database ", mDatabasePath,
                    " could not be moved aside");
    openDatabase(mDatabasePath, mBusyTimeout);
    return aside;
}

// mBeginResult is written while mBegan is being initialised, so it has to be declared before
// mBegan to keep the code.
ScopedTransaction::ScopedTransaction(Database& database, bool immediate)
    : mDatabase(&database), mBegan(immediate ? database.BeginImmediateTransaction(&mBeginResult)
                                             : database.BeginTransaction(&mBeginResult))
{
}

// Covers an early return, an exception and a failed commit alike. A transaction that was refused
// at its start is not rolled back, since the open one belongs to someone else.
ScopedTransaction::~ScopedTransaction()
{
    if (mBegan && !mCommitted)
        mDatabase->Rollback();
}

bool ScopedTransaction::Commit(int32_t* code)
{
    if (mBegan)
        mCommitted = mDatabase->Commit(code);
    return mCommitted;
}

// With several rows the last one wins. Without any row the string keeps what it held, so callers
// start with an empty one.
int SingleTextRowCallback(void* context, int columnCount, char** values, char**)
{
    if (context != nullptr && columnCount == 1)
        *static_cast<std::string*>(context) = values[0] != nullptr ? values[0] : "";
    return 0;
}

// NULL is added as an empty string, which keeps one entry per row.
int FirstColumnListRowCallback(void* context, int columnCount, char** values, char**)
{
    if (context != nullptr && columnCount > 0)
        static_cast<std::vector<std::string>*>(context)->push_back(values[0] != nullptr ? values[0] : "");
    return 0;
}

// The first row sets the column count if the caller has not. NULLs are left out, so the list can
// be shorter than rows times columns: two rows of three with one NULL give five values.
int AllColumnsListRowCallback(void* context, int columnCount, char** values, char**)
{
    auto* list = static_cast<AllColumnsList*>(context);
    if (list == nullptr || columnCount == 0)
        return 0;
    if (list->columnCount < 0)
        list->columnCount = columnCount;
    for (int column = 0; column < list->columnCount && column < columnCount; ++column)
    {
        if (values[column] != nullptr)
            list->values.emplace_back(values[column]);
    }
    return 0;
}

// std::stoull throws for NULL or a text without a number. Run catches it and returns kError on the
// first run, and the caller's number stays as it was.
int SingleUnsignedRowCallback(void* context, int columnCount, char** values, char**)
{
    if (context != nullptr && columnCount == 1)
        *static_cast<uint64_t*>(context) = std::stoull(values[0] != nullptr ? values[0] : "");
    return 0;
}

} // namespace Brenvik::JuceBrenvikLib
