/*
 * Loads the system's SQLite at run time, puts the heap under it and checks both promises of that
 * heap through real SQL: blocks in use are counted, and bytes outside a live block are poisoned.
 * The cases share one lazily built table of entry points, so the heap is installed once, whichever
 * case runs first. Each case opens its own in-memory database and takes its values from a helper
 * that leaves a stepped statement for the caller to finalise.
 */
#include "tools/fuzz/SqliteHeap.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{

using Brenvik::Fuzz::SqliteHeap;

// SQLite's entry points the cases use, from the system's library, over
// the heap: this program's first use of SQLite.
struct Sqlite
{
    Sqlite()
    {
        void* library = dlopen("libsqlite3.so.0", RTLD_LAZY);
        // Must come before any other call into the library: SQLite refuses a new allocator once it
        // is initialised, and opening a database initialises it.
        installed = library != nullptr && SqliteHeap::Install(library);
        open = reinterpret_cast<decltype(open)>(dlsym(library, "sqlite3_open"));
        close = reinterpret_cast<decltype(close)>(dlsym(library, "sqlite3_close"));
        prepare = reinterpret_cast<decltype(prepare)>(dlsym(library, "sqlite3_prepare_v2"));
        bindText = reinterpret_cast<decltype(bindText)>(dlsym(library, "sqlite3_bind_text"));
        step = reinterpret_cast<decltype(step)>(dlsym(library, "sqlite3_step"));
        columnText = reinterpret_cast<decltype(columnText)>(dlsym(library, "sqlite3_column_text"));
        finalize = reinterpret_cast<decltype(finalize)>(dlsym(library, "sqlite3_finalize"));
        blockSize = reinterpret_cast<decltype(blockSize)>(dlsym(library, "sqlite3_msize"));
    }

    bool installed = false;
    int (*open)(const char*, void**) = nullptr;
    int (*close)(void*) = nullptr;
    int (*prepare)(void*, const char*, int, void**, const char**) = nullptr;
    int (*bindText)(void*, int, const char*, int, void (*)(void*)) = nullptr;
    int (*step)(void*) = nullptr;
    const unsigned char* (*columnText)(void*, int) = nullptr;
    int (*finalize)(void*) = nullptr;
    uint64_t (*blockSize)(void*) = nullptr;
};

Sqlite& Library()
{
    static Sqlite sqlite;
    return sqlite;
}

// A statement whose one value SQLite makes in a block of its own.
void* UpperOf(void* database, const std::string& text)
{
    void* statement = nullptr;
    Library().prepare(database, "SELECT upper(?)", -1, &statement, nullptr);
    // The destructor value -1 is SQLITE_TRANSIENT: SQLite copies the text during the call, so a
    // caller's temporary string may die while the statement lives on.
    Library().bindText(statement, 1, text.data(), static_cast<int>(text.size()),
                       reinterpret_cast<void (*)(void*)>(-1));
    Library().step(statement);
    return statement;
}

TEST(SqliteHeapTest, TheBlocksAStatementOrAConnectionLeavesInUseAreCounted)
{
    Sqlite& sqlite = Library();
    ASSERT_TRUE(sqlite.installed);
    const int64_t beforeOpening = SqliteHeap::LiveBlocks();
    void* database = nullptr;
    ASSERT_EQ(sqlite.open(":memory:", &database), 0);
    EXPECT_GT(SqliteHeap::LeftInUseSince(beforeOpening), 0);

    // Taken with the connection already open, so that its blocks don't count against the
    // statement.
    const int64_t beforeStatement = SqliteHeap::LiveBlocks();
    void* statement = UpperOf(database, "pad");
    EXPECT_GT(SqliteHeap::LeftInUseSince(beforeStatement), 0);
    sqlite.finalize(statement);
    EXPECT_EQ(SqliteHeap::LeftInUseSince(beforeStatement), 0);

    sqlite.close(database);
    EXPECT_EQ(SqliteHeap::LeftInUseSince(beforeOpening), 0);
}

TEST(SqliteHeapTest, AValueReadsWholeButNotPastItsBlockNorAfterItsStatement)
{
#ifndef MORV_SQLITE_HEAP_POISONS
    GTEST_SKIP() << "only the sanitizer's builds mark blocks";
#else
    Sqlite& sqlite = Library();
    ASSERT_TRUE(sqlite.installed);
    void* database = nullptr;
    ASSERT_EQ(sqlite.open(":memory:", &database), 0);
    // Lengths about the sanitizer's granule of 8 and a page.
    for (const size_t length : {0, 1, 7, 8, 9, 100, 4096})
    {
        SCOPED_TRACE(length);
        void* statement = UpperOf(database, std::string(length, 'a'));
        const auto* value = const_cast<unsigned char*>(sqlite.columnText(statement, 0));
        ASSERT_NE(value, nullptr);
        // The size read back is the rounded one: a request of 9 bytes is stored as (9 + 7) & ~7 =
        // 16, which puts the rear fence at value + 16.
        const uint64_t size = sqlite.blockSize(const_cast<unsigned char*>(value));
        // Strictly greater, as the text's terminating zero needs a byte too.
        ASSERT_GT(size, length);
        EXPECT_EQ(__asan_region_is_poisoned(const_cast<unsigned char*>(value), size), nullptr);
        EXPECT_TRUE(__asan_address_is_poisoned(value - 1));
        EXPECT_TRUE(__asan_address_is_poisoned(value + size));
        sqlite.finalize(statement);
        // Only the shadow is asked, the freed byte itself is not read; the block is still held
        // aside, so its marks have not been cleared.
        EXPECT_TRUE(__asan_address_is_poisoned(value));
    }
    sqlite.close(database);
#endif
}

} // namespace
