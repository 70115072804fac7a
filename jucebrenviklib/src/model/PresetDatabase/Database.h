#pragma once

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "basictools/files/DynamicLibrary.h"

namespace Brenvik::JuceBrenvikLib
{

class SharedMemoryGuard;

// Opening a connection failed; code is SQLite's result code.
class DatabaseError : public std::runtime_error
{
public:
    DatabaseError(const std::string& message, int32_t code) : std::runtime_error(message), mCode(code) {}
    int32_t GetCode() const { return mCode; }

private:
    int32_t mCode;
};

// One value bound to a "?" of a statement.
using SqlValue = std::variant<std::nullptr_t, int64_t, double, std::string>;
using SqlValues = std::vector<SqlValue>;

// SQLite's row callback: context, column count, column texts (null for SQL
// NULL), column names; non-zero stops the statement.
using RowCallback = int (*)(void* context, int columnCount, char** values, char** names);

// One row of a running statement, read by column index: numbers are not
// turned into text on the way. Valid only inside the reader it is given to.
class StatementRow
{
public:
    int Count() const { return mCount; }
    bool IsNull(int column) const;
    // An integer as stored, any other value as the leading number of its
    // text (0 for NULL).
    int64_t Number(int column) const;
    // Null for SQL NULL.
    const char* Text(int column) const;
    // Empty for SQL NULL.
    std::string String(int column) const;
    // The value as stored: null, integer or text (a real or a blob as its
    // text), for comparing values as SQLite orders them.
    SqlValue Value(int column) const;
    // The value's text is exactly "1".
    bool IsOne(int column) const;

private:
    friend class Database;
    struct Access
    {
        int (*type)(void*, int);
        long long (*integer)(void*, int);
        const unsigned char* (*text)(void*, int);
    };
    StatementRow(const Access& access, void* statement, int count)
        : mAccess(access), mStatement(statement), mCount(count)
    {
    }
    const Access& mAccess;
    void* mStatement;
    int mCount;
};
using StatementRowReader = void (*)(void* context, const StatementRow& row);

// The preset database file. SQLite is loaded at run time and never linked;
// every connection to the file lives here. The message thread and any
// thread without its own connection share the default one; a background
// task opens a connection of its own for its thread.
//
// The default connection serves the host's calls: it never waits for the
// file while another process holds it, only (briefly) for a transaction of
// this process's own background tasks. A statement it could not run is
// noted (TakeBusyMiss), so that a task can do the work once the file is
// free. Background connections wait.
class Database
{
public:
    // Result of every operation on a database whose library did not load.
    static constexpr int32_t kNotLoaded = 57005;
    static constexpr int32_t kBusy = 5;
    static constexpr int32_t kLocked = 6;
    static constexpr int32_t kFull = 13;
    // The disk or the file refuses the write (full, read-only, an I/O error,
    // a journal that cannot be made), unlike another program's lock.
    static bool RefusesWrites(int32_t code) { return code == 8 || code == 10 || code == kFull || code == 14; }
    // Background connections try a statement that stays busy this often
    // again.
    static constexpr int32_t kBusyRetries = 3;
    static constexpr int32_t kBusyRetryDelayMs = 50;
    // The longest the default connection waits for a transaction of this
    // process's background tasks.
    static constexpr int32_t kOwnTransactionWaitMs = 50;

    // Loads "libsqlite" from the shared-library folder and opens path.
    // Throws when no folder holds the library or the file cannot be opened.
    Database(std::string path, int32_t busyTimeoutMs);
    // The same with the library file given.
    Database(std::string path, int32_t busyTimeoutMs, const std::string& libraryPath);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool IsLoaded() const { return mLoaded; }
    const std::string& GetPath() const { return mDatabasePath; }

    // Runs constant SQL text (one or more statements) on the calling
    // thread's connection. 0 on success, else SQLite's code, logged; a busy
    // database is retried kBusyRetries times.
    int32_t execute(const std::string& sql, RowCallback callback = nullptr, void* context = nullptr);
    // Runs one statement with its "?" bound to values in order: nothing of
    // the values ever becomes SQL text.
    int32_t execute(const std::string& sql, const SqlValues& values, RowCallback callback = nullptr,
                    void* context = nullptr);
    // The same, each row handed to reader as it is stepped.
    int32_t executeRows(const std::string& sql, const SqlValues& values, StatementRowReader reader,
                        void* context);
    // Runs one statement once per row of values, prepared once.
    int32_t executeEach(const std::string& sql, const std::vector<SqlValues>& rows);

    // The calling thread's own connection, which waits for the file up to
    // the busy time-out, less once giveUp is set (it is read while waiting).
    void OpenThreadConnection(const std::atomic<bool>* giveUp = nullptr);
    void CloseThreadConnection();
    // Waits on the calling thread until its connection can take the write
    // lock (taken and given back at once); false when giveUp was set first.
    // onHeld is told at once when the first try finds the file held.
    bool WaitUntilWritable(const std::atomic<bool>& giveUp, const std::function<void()>& onHeld = {});
    // SQLite's code of one quiet read of the file on the calling thread's
    // connection (0 when it reads): whether another program keeps it from
    // being read, without a log line for each try.
    int32_t TryRead();
    // Whether a statement of the default connection found the file held
    // elsewhere (and did nothing) since the last call.
    bool TakeBusyMiss() { return mBusyMiss.exchange(false); }
    // The same without taking it: the work missed is still to be done.
    bool HasBusyMiss() const { return mBusyMiss.load(); }
    // Called on the statement's thread when a miss is noted while none was.
    void SetBusyMissListener(std::function<void()> listener);

    // Whether the calling thread's connection is in a transaction begun
    // here.
    bool HasTransaction();
    // SQLite's result of the BEGIN goes to code when given.
    bool BeginTransaction(int32_t* code = nullptr);
    // BEGIN IMMEDIATE: takes the write lock at once, so that two processes
    // deciding on the same rows never both go ahead.
    bool BeginImmediateTransaction(int32_t* code = nullptr);
    // SQLite's result of the COMMIT goes to code when given.
    bool Commit(int32_t* code = nullptr);
    void CommitAndBegin();
    void Rollback();

    // Write-ahead-log checkpoint: 0 passive, 1 full.
    void Checkpoint(int32_t mode);

    // What the calling thread's connection knows of the file's changes:
    // another connection's commits move dataVersion, its own writes
    // ownChanges. Two equal stamps: the rows read between them are the
    // same. Nothing when the library cannot tell.
    struct ChangeStamp
    {
        int64_t dataVersion = 0;
        int64_t ownChanges = 0;
        // Which opening of the default connection, 0 for a thread's own:
        // a new one starts its counts again.
        int64_t connection = 0;
        // The rows that connection writes are kept for TakeRowChanges.
        bool tracked = false;
        bool operator==(const ChangeStamp&) const = default;
    };
    std::optional<ChangeStamp> GetChangeStamp();

    // The rows the default connection inserted, updated or deleted since the
    // last take, by table name, from SQLite's update hook (rolled back ones
    // too). lost: more than kTrackedRows, or the connection opened again,
    // or TrackRowChanges was not called: anything may have changed. One
    // reader takes them.
    struct RowChanges
    {
        std::unordered_map<std::string, std::vector<int64_t>> rowsByTable;
        bool lost = true;
    };
    static constexpr size_t kTrackedRows = 512;
    // Starts keeping them; false when the library has no update hook.
    bool TrackRowChanges();
    RowChanges TakeRowChanges();

    // "SQLite code N (its text)", for a reason a person reads.
    std::string DescribeResult(int32_t code) const;
    // Why the calling thread's connection could not map its journal's
    // shared memory (the disk cannot back it); empty when it could. Taken
    // once.
    std::string TakeSharedMemoryFailure();

    // 0 for a new file and when the statement fails; the statement's result
    // goes to result when given.
    int32_t GetUserVersion(int32_t* result = nullptr);
    void SetUserVersion(int32_t version);

    // Drops every index and table and compacts the file; false when the
    // drops could not be committed.
    bool EmptyDatabase();

    // Moves the file (with its journal) aside and opens a new empty one in
    // its place: for a file that cannot be read or rebuilt, which keeps what
    // the user had. Returns the new place of the old file, empty when it
    // could not be moved (the old file then stays open). The caller makes
    // sure no other thread uses the database meanwhile.
    std::string ReplaceWithNewFile();
    // Works on the file at path from now on, the old one left as it is.
    // Throws as the constructor does when it cannot be opened. The caller
    // makes sure no other thread uses the database meanwhile.
    void Reopen(const std::string& path);

private:
    using Connection = void*;
    struct Api;
    // What a connection's busy handler knows.
    struct Waiting
    {
        Database* database = nullptr;
        bool isDefault = false;
        const std::atomic<bool>* giveUp = nullptr;
        std::chrono::milliseconds timeout{0};
        std::chrono::steady_clock::time_point since;
        // Set for one try that must not wait.
        std::atomic<bool> once{false};
    };

    void Load(const std::string& libraryPath);
    void CloseConnection(Connection connection);
    void CloseConnections();
    void openDatabase(const std::string& path, int32_t busyTimeoutMs);
    void OpenConnection(const std::string& path, Connection& connection, int32_t busyTimeoutMs,
                        const std::atomic<bool>* giveUp = nullptr);
    static int OnBusy(void* context, int attempt);
    void ForgetWaiting(Connection connection);
    // The transaction of connection ended: this process no longer holds the
    // file through it.
    void EndOwnTransaction(Connection connection);
    Connection ChooseConnection();
    bool Begin(const char* statement, int32_t* code);
    static void OnRowChange(void* context, int operation, const char* database, const char* table,
                            long long row);
    void HookDefaultConnection();
    int32_t RunOnce(Connection connection, const std::string& sql, const std::vector<SqlValues>* rows,
                    RowCallback callback, StatementRowReader reader, void* context, std::string& message);
    int32_t Run(const std::string& sql, const std::vector<SqlValues>* rows, RowCallback callback,
                void* context, StatementRowReader reader = nullptr);

    // The bound entry points, null while unbound.
    struct Api* mApi;
    DynamicLibrary mSharedSQLite;
    Connection mDefaultConnection = nullptr;
    std::mutex mConnectionsMutex;
    std::unordered_map<pthread_t, Connection> mThreadConnections;
    std::string mDatabasePath;
    // The file's own path, by which this process's connections to it are
    // known whichever Database opened them.
    std::string mFileKey;
    int32_t mBusyTimeout = 0;
    std::atomic<bool> mBusyMiss{false};
    std::mutex mBusyMissMutex;
    std::function<void()> mBusyMissListener;
    bool mLoaded = false;
    std::mutex mWaitingMutex;
    std::unordered_map<Connection, std::unique_ptr<Waiting>> mWaiting;
    std::mutex mTransactionsMutex;
    // Open transactions by connection: true for a background connection's,
    // which holds the write lock from its start.
    std::unordered_map<Connection, bool> mOpenTransactions;
    int64_t mDefaultOpenings = 0;
    // What keeps each connection's shared memory backed by the disk.
    std::mutex mGuardsMutex;
    std::unordered_map<Connection, std::unique_ptr<SharedMemoryGuard>> mGuards;
    std::mutex mRowChangesMutex;
    bool mTrackingRows = false;
    RowChanges mRowChanges;
    size_t mTrackedRowCount = 0;
};

// Begins a transaction on the calling thread's connection and rolls it back
// at the end of the scope unless committed. A scope that could not begin
// (the connection already has one) neither commits nor rolls back.
class ScopedTransaction
{
public:
    explicit ScopedTransaction(Database& database, bool immediate = false);
    ~ScopedTransaction();
    ScopedTransaction(const ScopedTransaction&) = delete;
    ScopedTransaction& operator=(const ScopedTransaction&) = delete;

    // SQLite's result of the COMMIT goes to code when given (untouched when
    // this scope did not begin).
    bool Commit(int32_t* code = nullptr);
    bool Began() const { return mBegan; }
    // SQLite's result of the BEGIN: kBusy when another connection held the
    // write lock past the busy time-out.
    int32_t BeginResult() const { return mBeginResult; }

private:
    Database* mDatabase;
    bool mCommitted = false;
    int32_t mBeginResult = 0;
    bool mBegan = false;
};

// The general row readers.
// context std::string: the value of a one-column row (the last row wins).
int SingleTextRowCallback(void* context, int columnCount, char** values, char** names);
// context std::vector<std::string>: appends column 0.
int FirstColumnListRowCallback(void* context, int columnCount, char** values, char** names);
// context AllColumnsList: appends every non-null column of every row.
struct AllColumnsList
{
    std::vector<std::string> values;
    int32_t columnCount = -1;
};
int AllColumnsListRowCallback(void* context, int columnCount, char** values, char** names);
// context uint64_t: the unsigned number of a one-column row; a non-number
// throws, which execute reports as a failed statement.
int SingleUnsignedRowCallback(void* context, int columnCount, char** values, char** names);

} // namespace Brenvik::JuceBrenvikLib
