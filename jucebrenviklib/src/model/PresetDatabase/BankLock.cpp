#include "jucebrenviklib/src/model/PresetDatabase/BankLock.h"

#include <cstdint>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/PresetDatabase/Database.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// A bank's byte: the same in every process and build (FNV-1a of the name in
// ASCII lower case, so that names differing only in case share one). Two
// banks that share a byte only wait for each other.
uint64_t ByteOfBank(const std::string& bank)
{
    uint64_t hash = 14695981039346656037ULL;
    for (const char c : bank)
    {
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        hash = (hash ^ static_cast<unsigned char>(lower)) * 1099511628211ULL;
    }
    constexpr uint64_t kBytes = 1ULL << 31;
    return hash % kBytes;
}

} // namespace

std::string BankLock::LockFileOf(const std::string& databasePath)
{
    return databasePath + "-banks.lock";
}

BankLock::BankLock(const Database* database, const std::vector<std::string>& banks, Kind kind,
                   const Wait& wait)
{
    if (database == nullptr || banks.empty())
        return;
    const std::string& path = database->GetPath();
    // A database in memory shares nothing.
    if (path.empty() || path == ":memory:" || path.rfind("file:", 0) == 0)
        return;
    std::vector<uint64_t> bytes;
    bytes.reserve(banks.size());
    for (const std::string& bank : banks)
        bytes.push_back(ByteOfBank(bank));
    mLock = std::make_unique<FileRangeLock>(LockFileOf(path), std::move(bytes), kind, wait);
    mBusy = mLock->WasBusy();
    if (!mLock->IsHeld() && !mBusy)
        BRENVIK_LOG("preset", kLogWarning, "The banks' turns in ", LockFileOf(path), " cannot be taken (",
                    mLock->GetFailure(), "): another instance's bank deletion may meet this one's saves");
}

BankLock::~BankLock() = default;

} // namespace Brenvik::JuceBrenvikLib
