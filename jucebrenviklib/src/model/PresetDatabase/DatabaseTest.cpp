/*
 * Runs the Database class against real SQLite files in a temporary folder and checks what it
 * leaves there from outside, through the fixture's own SQLite shell. Failures are judged by the
 * returned SQLite code and by the text caught in a LogCapture, which has to exist before the
 * statement that logs. The concurrent tests hold a lock or a transaction open on one connection
 * while another works, and pass promises between the threads so that their steps come in a fixed
 * order.
 */
#include "jucebrenviklib/src/model/PresetDatabase/Database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <utility>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/WaitFor.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using testing::LogCapture;
using testing::RunSqliteShell;
using testing::SqliteShellSession;
using testing::SystemSqliteLibrary;
using testing::TempFolder;

// A fresh database path for one test. The folder is declared before the path because the path is
// built from it. A test declares this before the database it opens, so that the connection closes
// before the folder is destroyed.
struct DatabaseFile
{
    TempFolder folder;
    std::string path = folder / "db.db3";
    std::unique_ptr<Database> Open(int32_t busyTimeoutMs = 1000) const
    {
        return std::make_unique<Database>(path, busyTimeoutMs, SystemSqliteLibrary());
    }
};

TEST(DatabaseTest, OpensTheFileInWriteAheadModeAndBindsEveryValue)
{
    DatabaseFile file;
    auto database = file.Open();
    ASSERT_TRUE(database->IsLoaded());
    EXPECT_EQ(database->GetUserVersion(), 0);
    ASSERT_EQ(database->execute("CREATE TABLE t (name TEXT, n INTEGER, x REAL, z TEXT)"), 0);
    // Quotes and SQL words in a value stay a value.
    const std::string name = "O'Hara'); DROP TABLE t; --";
    ASSERT_EQ(database->execute("INSERT INTO t VALUES (?, ?, ?, ?)", {name, int64_t{-7}, 0.5, nullptr}), 0);
    std::string read;
    database->execute("SELECT name FROM t WHERE n = ?", {int64_t{-7}}, SingleTextRowCallback, &read);
    EXPECT_EQ(read, name);

    database->SetUserVersion(42);
    EXPECT_EQ(database->GetUserVersion(), 42);
    // The connection is closed first, so that the shell reads what the file holds and not what an
    // open connection still has in hand.
    database.reset();
    // The shell prints a line for each row and puts | between columns. The last column is the
    // result of z IS NULL, so the 1 at the end shows that the bound nullptr was stored as NULL and
    // not as empty text.
    EXPECT_EQ(RunSqliteShell(file.path,
                             "PRAGMA journal_mode; PRAGMA user_version; SELECT name, n, x, z IS NULL FROM t"),
              "wal\n42\n" + name + "|-7|0.5|1\n");
}

// A column as the text callback sees it: present or NULL, and its text.
using TextColumn = std::pair<bool, std::string>;

// Keeps the presence flag beside the text because NULL and '' would both read as an empty string.
// The context has to be a vector of TextColumn; columns are appended, so several rows would run on
// in one list.
int CollectTextColumns(void* context, int columnCount, char** values, char**)
{
    auto& columns = *static_cast<std::vector<TextColumn>*>(context);
    for (int i = 0; i < columnCount; ++i)
        columns.emplace_back(values[i] != nullptr, values[i] != nullptr ? values[i] : "");
    return 0;
}

struct IndexedColumn
{
    bool null;
    int64_t number;
    std::string text;
    bool one;
};

// Reads each column in the four ways a StatementRow offers, then adds one more entry read at the
// indexes Count() and -1. The result is therefore one longer than the row.
void CollectIndexedColumns(void* context, const StatementRow& row)
{
    auto& columns = *static_cast<std::vector<IndexedColumn>*>(context);
    for (int i = 0; i < row.Count(); ++i)
        columns.push_back({row.IsNull(i), row.Number(i), row.String(i), row.IsOne(i)});
    // Out of range reads as NULL.
    columns.push_back({row.IsNull(row.Count()), row.Number(-1), row.String(row.Count()), row.IsOne(-1)});
}

TEST(DatabaseTest, RowsReadByIndexAgreeWithTheirText)
{
    DatabaseFile file;
    auto database = file.Open();
    // Every storage class, and texts that only start like numbers.
    const std::string values =
        "NULL, 1, -7, 9007199254740993, 1.0, 2.5, -3.9, '1', '12abc', ' 1', '', 'x', '01', X'31'";
    // 9007199254740993 is 2^53 + 1, which a double cannot hold: a number read by way of a double
    // would come out as 9007199254740992 and fail the comparison below.
    const std::string sql = "SELECT " + values;
    std::vector<TextColumn> texts;
    ASSERT_EQ(database->execute(sql, {}, CollectTextColumns, &texts), 0);
    std::vector<IndexedColumn> indexed;
    ASSERT_EQ(database->executeRows(sql, {}, CollectIndexedColumns, &indexed), 0);
    ASSERT_EQ(indexed.size(), texts.size() + 1);
    for (size_t i = 0; i < texts.size(); ++i)
    {
        SCOPED_TRACE(i);
        const auto& [present, text] = texts[i];
        EXPECT_EQ(indexed[i].null, !present);
        EXPECT_EQ(indexed[i].text, text);
        // The number by index has to be what strtoll makes of the text: '12abc' gives 12, ' 1'
        // gives 1, 2.5 gives 2, -3.9 gives -3, and 'x' and '' give 0.
        EXPECT_EQ(indexed[i].number, present ? std::strtoll(text.c_str(), nullptr, 10) : 0);
        // Just the exact text "1" counts as one: the integer 1, '1' and the blob X'31' do, while
        // 1.0, ' 1' and '01' do not, although each of those has the number 1.
        EXPECT_EQ(indexed[i].one, present && text == "1");
    }
    const IndexedColumn& outside = indexed.back();
    EXPECT_TRUE(outside.null);
    EXPECT_EQ(outside.number, 0);
    EXPECT_EQ(outside.text, "");
    EXPECT_FALSE(outside.one);
}

TEST(DatabaseTest, ALibraryWithoutTheFunctionsLeavesTheDatabaseInert)
{
    TempFolder folder;
    LogCapture log({"database"});
    // A real library that is not SQLite.
    Database notSqlite(folder / "db.db3", 1000, "/lib/x86_64-linux-gnu/libz.so.1");
    Database missing(folder / "db.db3", 1000, folder / "libsqlite.so");
    for (Database* database : {&notSqlite, &missing})
    {
        EXPECT_FALSE(database->IsLoaded());
        EXPECT_EQ(database->execute("SELECT 1"), Database::kNotLoaded);
        EXPECT_EQ(database->execute("SELECT ?", {int64_t{1}}), Database::kNotLoaded);
        EXPECT_EQ(database->GetUserVersion(), 0);
        EXPECT_FALSE(database->EmptyDatabase());
        // A transaction on a database without a library can be made and destroyed like another
        // one; it just reports that nothing was committed.
        ScopedTransaction transaction(*database);
        EXPECT_FALSE(transaction.Commit());
    }
    EXPECT_EQ(log.Matching("Failed to load sqlite functions").size(), 1u);
    EXPECT_EQ(log.Matching("Failed to find sqlite dynamic library " + folder / "libsqlite.so").size(), 1u);
    // SQLite would create the file on opening it, so its absence shows that neither database got
    // as far as an open.
    EXPECT_FALSE(std::filesystem::exists(folder / "db.db3"));
}

TEST(DatabaseTest, AFileThatCannotBeOpenedThrowsWithSqlitesCode)
{
    TempFolder folder;
    LogCapture log({"database"});
    try
    {
        // SQLite creates a missing file but not the folders above it, so the open fails with its
        // code 14.
        Database database(folder / "missing/folder/db.db3", 1000, SystemSqliteLibrary());
        FAIL() << "opened";
    }
    catch (const DatabaseError& error)
    {
        EXPECT_EQ(error.GetCode(), 14); // cannot open
        EXPECT_NE(std::string(error.what())
                      .find("Failed to open/create database : " + folder / "missing/folder/db.db3"),
                  std::string::npos);
    }
}

// The default connection serves the host's calls: a file another process
// holds makes its statements fail at once (the lock is held through all of
// them), noted for a background task; a background connection tries again,
// and waits for the file until it is free or it is told to give up.
TEST(DatabaseTest, AFileHeldElsewhereIsNeverWaitedForOnTheDefaultConnectionButInTheBackground)
{
    DatabaseFile file;
    file.Open()->execute("CREATE TABLE t (n INTEGER)");
    SqliteShellSession other(file.path);
    other.Run("BEGIN EXCLUSIVE; INSERT INTO t VALUES (1);");

    // However long its busy time-out, the default connection does not wait
    // for the file: the host's call it serves returns at once.
    {
        // The time-out is twice the bound that ReturnsInTime allows. A default connection that
        // honoured it would still be waiting when the bound runs out, so passing means that it did
        // not wait.
        const auto patient = file.Open(static_cast<int32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(2 * testing::kHangBound).count()));
        EXPECT_EQ(testing::ReturnsInTime([&] { return patient->execute("INSERT INTO t VALUES (2)"); },
                                         "a write the file's holder keeps out"),
                  Database::kBusy);
    }
    auto database = file.Open(200);
    int told = 0;
    database->SetBusyMissListener([&told] { ++told; });
    LogCapture log({"database"});
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(database->execute("INSERT INTO t VALUES (2)"), Database::kBusy);
    EXPECT_TRUE(database->execute("SELECT n FROM t") == 0) << "a reader is never held in write-ahead mode";
    EXPECT_EQ(log.Matching("[execute] database busy, retry").size(), 0u);
    EXPECT_EQ(
        log.Matching("[execute] query failed with error code 5 (database is locked): INSERT INTO t").size(),
        10u);
    // Ten statements missed the file, yet the listener was told once: a miss that is noted already
    // is not announced again. TakeBusyMiss then hands out the note and clears it, which is why the
    // second call returns false.
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(database->TakeBusyMiss());
    EXPECT_FALSE(database->TakeBusyMiss());

    std::atomic<bool> giveUp{false};
    // Carries the result of the first insert out of the background thread while that thread goes
    // on to wait. The main thread thus checks the busy result and the three logged retries before
    // it releases the lock with COMMIT.
    std::promise<int32_t> tried;
    auto background = std::async(std::launch::async,
                                 [&]
                                 {
                                     database->OpenThreadConnection(&giveUp);
                                     tried.set_value(database->execute("INSERT INTO t VALUES (3)"));
                                     const bool writable = database->WaitUntilWritable(giveUp);
                                     const int32_t inserted = database->execute("INSERT INTO t VALUES (4)");
                                     database->CloseThreadConnection();
                                     return std::make_pair(writable, inserted);
                                 });
    EXPECT_EQ(tried.get_future().get(), Database::kBusy);
    EXPECT_EQ(log.Matching("[execute] database busy, retry").size(), 3u);
    other.Run("COMMIT;");
    const auto [writable, inserted] = background.get();
    EXPECT_TRUE(writable);
    EXPECT_EQ(inserted, 0);
    // Misses on a background connection leave no note, as that thread deals with the wait itself.
    EXPECT_FALSE(database->TakeBusyMiss());

    other.Run("BEGIN EXCLUSIVE;");
    auto abandoned = std::async(std::launch::async,
                                [&]
                                {
                                    database->OpenThreadConnection(&giveUp);
                                    const bool writable = database->WaitUntilWritable(giveUp);
                                    database->CloseThreadConnection();
                                    return writable;
                                });
    // The flag may be set before or after the other thread starts to wait; the wait has to end
    // with false in both cases.
    giveUp = true;
    EXPECT_FALSE(abandoned.get());
    other.Run("COMMIT;");
    EXPECT_EQ(database->execute("INSERT INTO t VALUES (?)", {int64_t{2}}), 0);
    // 1 came from the shell session, 4 from the background thread after its wait and 2 from the
    // default connection at the end. The refused inserts of 2 and 3 left nothing behind.
    EXPECT_EQ(RunSqliteShell(file.path, "SELECT n FROM t ORDER BY n"), "1\n2\n4\n");
}

TEST(DatabaseTest, FailuresAreLoggedAndTheConnectionGoesOn)
{
    DatabaseFile file;
    auto database = file.Open();
    LogCapture log({"database"});
    struct Case
    {
        int32_t result;
        std::string sql;
        SqlValues values;
        std::string logged;
    };
    // The first code is SQLite's own for a syntax error. The other two cases give too many values
    // and bind a value to a text of two statements; their messages come with SQLite's codes 25
    // (range) and 21 (misuse).
    const Case cases[] = {
        {1, "SELEC 1", {}, "code 1 (near \"SELEC\": syntax error): SELEC 1"},
        {25, "SELECT ?", {int64_t{1}, int64_t{2}}, "code 25 (statement takes 1 values, 2 given)"},
        {21, "SELECT ?; SELECT 2", {int64_t{1}}, "code 21 (values are bound to a single statement only)"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(database->execute(c.sql, c.values), c.result) << c.sql;
        EXPECT_EQ(log.Matching(c.logged).size(), 1u) << c.logged;
    }

    // A row reader that throws ends its statement only.
    const auto throwing = [](void*, int, char**, char**) -> int { throw std::invalid_argument("stoull"); };
    uint64_t number = 0;
    EXPECT_EQ(database->execute("SELECT 'x'", throwing, nullptr), 1);
    EXPECT_EQ(database->execute("SELECT 'not a number'", SingleUnsignedRowCallback, &number), 1);
    EXPECT_EQ(log.Matching("[execute] PREVIOUS CMD THROW").size(), 2u);
    // The same callback and variable work right after the throw, so the failed statement did not
    // block the connection.
    EXPECT_EQ(database->execute("SELECT 12", SingleUnsignedRowCallback, &number), 0);
    EXPECT_EQ(number, 12u);
}

TEST(DatabaseTest, TransactionsAreOnePerConnection)
{
    DatabaseFile file;
    auto database = file.Open();
    database->execute("CREATE TABLE t (n INTEGER)");
    LogCapture log({"database"});
    {
        ScopedTransaction outer(*database);
        EXPECT_TRUE(outer.Began());
        {
            ScopedTransaction inner(*database);
            // SQLite has no BEGIN inside a BEGIN, so the inner object owns no transaction. Its
            // Commit returns false and its destruction must not roll back the outer one: row 1 is
            // still there at the end.
            EXPECT_FALSE(inner.Began());
            database->execute("INSERT INTO t VALUES (1)");
            EXPECT_FALSE(inner.Commit());
        }
        EXPECT_EQ(log.Matching("ScopedTransaction: could not begin a transaction on this connection.").size(),
                  1u);
        EXPECT_TRUE(outer.Commit());
    }
    {
        // Goes out of scope without Commit, which rolls back row 2. The bare Commit after it then
        // finds no open transaction and fails.
        ScopedTransaction rolledBack(*database);
        database->execute("INSERT INTO t VALUES (2)");
    }
    EXPECT_FALSE(database->Commit());
    EXPECT_EQ(
        log.Matching("[execute] query failed with error code 1 (cannot commit - no transaction is active): "
                     "COMMIT")
            .size(),
        1u);
    EXPECT_EQ(RunSqliteShell(file.path, "SELECT n FROM t"), "1\n");
}

TEST(DatabaseTest, AThreadWritesOnItsOwnConnectionWhileOthersRead)
{
    DatabaseFile file;
    auto database = file.Open();
    database->execute("CREATE TABLE t (n INTEGER)");
    std::promise<void> written;
    std::promise<void> checked;
    std::thread writer(
        [&]
        {
            database->OpenThreadConnection();
            {
                ScopedTransaction transaction(*database);
                // The row is inserted but not committed when written is set. The thread then waits
                // for checked, so the main thread's count and its own BEGIN both fall inside the
                // open write transaction.
                database->execute("INSERT INTO t VALUES (1)");
                written.set_value();
                checked.get_future().wait();
                transaction.Commit();
            }
            database->Checkpoint(1);
            database->CloseThreadConnection();
        });
    written.get_future().wait();
    // Starts at 99 so that the expected 0 has to come from the query and not from an untouched
    // variable.
    uint64_t count = 99;
    // The default connection reads the last committed state meanwhile.
    EXPECT_EQ(database->execute("SELECT COUNT(*) FROM t", SingleUnsignedRowCallback, &count), 0);
    EXPECT_EQ(count, 0u);
    ScopedTransaction own(*database);
    EXPECT_TRUE(own.Began());
    checked.set_value();
    writer.join();
    EXPECT_TRUE(own.Commit());
    database->execute("SELECT COUNT(*) FROM t", SingleUnsignedRowCallback, &count);
    EXPECT_EQ(count, 1u);
}

TEST(DatabaseTest, EmptyingDropsIndexesThenTables)
{
    DatabaseFile file;
    auto database = file.Open();
    database->execute(
        "CREATE TABLE a (n INTEGER); CREATE TABLE \"odd name\" (n INTEGER); CREATE INDEX ia ON a(n); "
        "INSERT INTO a VALUES (1)");
    LogCapture log({"database"}, kLogDebug);
    EXPECT_TRUE(database->EmptyDatabase());
    // The log is captured at debug level because the DROP statements are looked for in it. The
    // index has to go first: dropping table a would take ia with it, and a later DROP INDEX ia
    // would fail. The table with a space in its name needs quoting in its DROP.
    const auto drops = log.Matching("DROP ");
    ASSERT_GE(drops.size(), 3u);
    EXPECT_NE(drops[0].find("DROP INDEX ia"), std::string::npos);
    EXPECT_EQ(log.Matching("query failed").size(), 0u);
    database.reset();
    EXPECT_EQ(RunSqliteShell(file.path, "SELECT COUNT(*) FROM sqlite_master"), "0\n");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
