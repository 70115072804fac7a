#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Brenvik
{

// Locks on single bytes of a file that every process on the machine takes
// through the same file, each held by its own open of the file: another
// thread of this process taking it through its own lock waits as another
// process does. Shared: many hold a byte at once; exclusive: one alone.
// The bytes are names, not data: the file stays empty. Held while the object
// lives.
class FileRangeLock
{
public:
    enum class Kind
    {
        kShared,
        kExclusive,
    };

    static constexpr std::chrono::milliseconds kForever = std::chrono::milliseconds::max();

    struct Wait
    {
        // How long another holder may keep a byte before the lock gives up
        // (kForever: until it is free or the wait is given up).
        std::chrono::milliseconds limit{0};
        // Set: gives up at its next look, as when the limit passed.
        const std::atomic<bool>* giveUp = nullptr;
        // Told at once when the first try finds a byte held by another.
        std::function<void()> onHeld;
    };

    // Takes every byte at offsets of the file at path (made when missing),
    // waiting as wait says. The file must be a regular file: anything else
    // in its place is not opened.
    FileRangeLock(const std::string& path, std::vector<uint64_t> offsets, Kind kind, const Wait& wait);
    ~FileRangeLock();
    FileRangeLock(const FileRangeLock&) = delete;
    FileRangeLock& operator=(const FileRangeLock&) = delete;

    bool IsHeld() const { return mDescriptor >= 0; }
    // Not held because another kept a byte past the wait (or the wait was
    // given up), unlike a file that could not be opened or locked.
    bool WasBusy() const { return mBusy; }
    // Why it is not held: the system's reason, or what is in the file's
    // place; empty when held or busy.
    const std::string& GetFailure() const { return mFailure; }

private:
    int mDescriptor = -1;
    bool mBusy = false;
    std::string mFailure;
};

} // namespace Brenvik
