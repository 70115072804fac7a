#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace Brenvik::JuceBrenvikLib
{

// SQLite keeps the index of a write-ahead log in a file beside the database
// ("-shm") that every connection maps into memory. It grows that file by
// writing one byte per memory page, which on a file system whose blocks are
// smaller than a page (a 1 KB-block ext4) leaves holes behind the mapping:
// the first write into a hole on a full disk has no block to land on and the
// process dies of SIGBUS. While a guard lives, the pages of each region
// SQLite maps for its connection are given their blocks before SQLite writes
// to them; a disk that cannot back them makes the mapping fail with SQLite's
// I/O error, which the caller meets as a database that cannot be read.
//
// The guard owns the copy of SQLite's methods the connection's file handle
// points at: it is let go once the connection has closed (a closing
// connection maps its shared memory too, to checkpoint the journal).
// Nothing of it is static, so that a host may close the connection after
// the module's statics went.
class SharedMemoryGuard
{
public:
    // file is SQLite's handle of a connection's main database file (what
    // SQLITE_FCNTL_FILE_POINTER gives); databasePath names it for the log.
    // Null when the handle's methods are of a kind this does not know (the
    // mapping is then SQLite's own).
    static std::unique_ptr<SharedMemoryGuard> Install(void* file, std::string databasePath);
    ~SharedMemoryGuard();
    SharedMemoryGuard(const SharedMemoryGuard&) = delete;
    SharedMemoryGuard& operator=(const SharedMemoryGuard&) = delete;

    // Why the last mapping was refused; empty when none was. Taken once.
    std::string TakeFailure();

    struct Methods;

private:
    SharedMemoryGuard() = default;
    friend struct Methods;
    void NoteFailure(std::string why);

    std::unique_ptr<Methods> mMethods;
    std::string mDatabasePath;
    std::mutex mFailureMutex;
    std::string mFailure;
};

} // namespace Brenvik::JuceBrenvikLib
