#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "basictools/files/FileRangeLock.h"

namespace Brenvik::JuceBrenvikLib
{

class Database;

// The turns the instances on one library take on its banks, through a file
// beside the preset database. A bank's deletion holds its bank alone while
// it reads, deletes and removes the bank's presets, and again while it
// looks at what is left; whatever puts a preset's file into a bank and its
// row into the database (a save, a scan's commit, an import, a copy) holds
// the bank with the others meanwhile. So a preset is in the bank whole, file
// and row, before the deletion or after it, and what the deletion tells of
// the bank is what is there.
class BankLock
{
public:
    using Kind = FileRangeLock::Kind;
    using Wait = FileRangeLock::Wait;

    // How long the host's thread waits for another instance that deletes
    // the bank (a few thousand presets take a second).
    static constexpr std::chrono::milliseconds kHostThreadWait{3000};

    // Takes the banks of the library of database. With no database, or no
    // lock file the folder can hold (logged), there is nothing to share and
    // nothing is taken: the caller goes on alone.
    BankLock(const Database* database, const std::vector<std::string>& banks, Kind kind, const Wait& wait);
    ~BankLock();
    BankLock(const BankLock&) = delete;
    BankLock& operator=(const BankLock&) = delete;

    // False only when another kept a bank past the wait (or the wait was
    // given up).
    bool MayGoOn() const { return !mBusy; }

    // The file of the turns of the library whose database is at path.
    static std::string LockFileOf(const std::string& databasePath);

private:
    std::unique_ptr<FileRangeLock> mLock;
    bool mBusy = false;
};

} // namespace Brenvik::JuceBrenvikLib
