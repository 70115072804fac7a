/*
 * Copies an SQLite database and its write-ahead log byte for byte to a new place. Each copy is
 * written under a temporary name and then hard-linked to its final one, which fails when that name
 * is taken. The order is log, database, mark: whoever finds the new database finds its log beside
 * it, and the mark is written only after the copy succeeded.
 */
#include "jucebrenviklib/src/model/PresetDatabase/PresetDatabaseMigration.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "basictools/files/AtomicFileWrite.h"
#include "basictools/files/RegularFileStream.h"
#include "basictools/log/CLog.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

namespace fs = std::filesystem;

constexpr const char* kMigrationLogCategory = "database";
// The array is 16 bytes with its closing zero, which belongs to the header too, so sizeof compares
// all 16.
constexpr char kSqliteHeader[] = "SQLite format 3";
constexpr const char* kCarriedMarkSuffix = ".carried";

bool IsRegularFile(const std::string& path)
{
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(path, error));
}

// A link counts as present even when it leads nowhere; a path that cannot be examined counts as
// absent.
bool PathExists(const std::string& path)
{
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

std::optional<std::string> ReadBytes(const std::string& path)
{
    RegularFileStream in(path);
    if (!in)
        return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    if (in.bad())
        return std::nullopt;
    return bytes;
}

// Writes bytes to path only when nothing is there: a second instance that
// raced us keeps its own file.
bool CreateFileWith(const std::string& path, const std::string& bytes)
{
    // The temporary file lies beside path because a hard link cannot cross file systems; the
    // process id keeps two processes apart.
    const std::string temporary = path + ".carry" + std::to_string(::getpid());
    if (!WriteFileAtomically(temporary, bytes))
        return false;
    const bool linked = ::link(temporary.c_str(), path.c_str()) == 0;
    // unlink may change errno, and the caller logs the reason link failed.
    const int linkError = errno;
    ::unlink(temporary.c_str());
    errno = linkError;
    return linked;
}

} // namespace

bool CarryOverDatabaseFile(const std::string& source, const std::string& target)
{
    // The mark stays when the user later deletes the database to rebuild it.
    const std::string mark = target + kCarriedMarkSuffix;
    if (source.empty() || target.empty() || PathExists(target) || PathExists(mark) || !IsRegularFile(source))
        return false;
    const std::optional<std::string> bytes = ReadBytes(source);
    // A file shorter than the header compares unequal, so an empty one is refused here as well.
    if (!bytes || bytes->compare(0, sizeof kSqliteHeader, kSqliteHeader, sizeof kSqliteHeader) != 0)
    {
        BRENVIK_LOG(kMigrationLogCategory, kLogError, "Earlier preset database ", source,
                    " is no database file and is not carried over");
        return false;
    }
    // The log goes first: a database that appears without it would lose
    // what the log still holds.
    const std::string sourceLog = source + "-wal";
    const std::string targetLog = target + "-wal";
    if (PathExists(targetLog))
    {
        // A log left without its database would be replayed onto the copy.
        BRENVIK_LOG(kMigrationLogCategory, kLogError, "Earlier preset database ", source,
                    " not carried over: ", targetLog, " is in the way");
        return false;
    }
    bool wroteLog = false;
    if (IsRegularFile(sourceLog))
    {
        const std::optional<std::string> log = ReadBytes(sourceLog);
        if (!log || !CreateFileWith(targetLog, *log))
        {
            BRENVIK_LOG(kMigrationLogCategory, kLogError, "Earlier preset database ", source,
                        " not carried over: its log could not be copied to ", targetLog, " (",
                        std::strerror(errno), ")");
            return false;
        }
        wroteLog = true;
    }
    if (!CreateFileWith(target, *bytes))
    {
        BRENVIK_LOG(kMigrationLogCategory, kLogError, "Earlier preset database ", source,
                    " not carried over to ", target, " (", std::strerror(errno), ")");
        // A log left here would make the next attempt stop at the check for targetLog.
        if (wroteLog)
            ::unlink(targetLog.c_str());
        return false;
    }
    // Without the mark the copy still counts as done: target itself stops another one for as long
    // as it exists.
    if (!WriteFileAtomically(mark, source + "\n"))
        BRENVIK_LOG(kMigrationLogCategory, kLogError, "Could not mark ", target, " as carried over");
    BRENVIK_LOG(kMigrationLogCategory, kLogInfo, "Preset database carried over from ", source, " to ",
                target);
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
