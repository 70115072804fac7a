#pragma once

#include <string>

namespace Brenvik::JuceBrenvikLib
{

// SQLite keeps the index of a write-ahead log in a file beside the database
// ("-shm") that every connection maps into memory. It grows that file by
// writing one byte per memory page, which on a file system whose blocks are
// smaller than a page (a 1 KB-block ext4) leaves holes behind the mapping:
// the first write into a hole on a full disk has no block to land on and the
// process dies of SIGBUS. Here the pages of each region SQLite maps are given
// their blocks before SQLite writes to them; a disk that cannot back them
// makes the mapping fail with SQLite's I/O error, which the caller meets as
// a database that cannot be read.
//
// file is SQLite's handle of a connection's main database file (what
// SQLITE_FCNTL_FILE_POINTER gives); databasePath names the file for the log.
// False when the handle's methods are of a kind this does not know (the
// mapping is then SQLite's own).
bool BackSharedMemoryOf(void* file, const std::string& databasePath);

// Why the shared memory of the database at databasePath was last refused;
// empty when it was not. Taken once.
std::string TakeSharedMemoryFailure(const std::string& databasePath);

} // namespace Brenvik::JuceBrenvikLib
