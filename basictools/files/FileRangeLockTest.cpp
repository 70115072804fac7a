/*
 * Sets byte locks against each other within one thread, across a fork and between two threads,
 * then tries paths that hold no regular file. Every FileRangeLock opens the path itself, so
 * conflicts show even inside one process. Pipes and a condition variable order the two sides, so
 * that a check runs only once the other side has taken the byte or found it held.
 */
#include "basictools/files/FileRangeLock.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"

namespace Brenvik
{
namespace
{

using Brenvik::testing::TempFolder;
using Kind = FileRangeLock::Kind;

// Each lock is an open of its own, as another thread's or another
// process's: shared bytes are held by many, an exclusive byte by one, and
// other bytes are free. Another process's byte keeps the lock waiting too.
TEST(FileRangeLockTest, ABytesHoldersAreManySharedOrOneAlone)
{
    TempFolder folder;
    const std::string path = folder / "banks.lock";
    struct Case
    {
        Kind first;
        Kind second;
        uint64_t secondByte;
        bool secondHeld;
    };
    const Case cases[] = {
        {Kind::kShared, Kind::kShared, 7, true},       {Kind::kShared, Kind::kExclusive, 7, false},
        {Kind::kExclusive, Kind::kShared, 7, false},   {Kind::kExclusive, Kind::kExclusive, 7, false},
        {Kind::kExclusive, Kind::kExclusive, 8, true},
    };
    for (const Case& c : cases)
    {
        // The empty Wait has a limit of zero, so a conflict gives up after the first try instead
        // of sleeping. Both locks end with the iteration, which leaves the bytes free for the next
        // case. Byte 1u << 30 lies far past the end of the empty file, where a range can still be
        // locked.
        const FileRangeLock first(path, {7, 1u << 30}, c.first, {});
        ASSERT_TRUE(first.IsHeld()) << first.GetFailure();
        const FileRangeLock second(path, {c.secondByte}, c.second, {});
        EXPECT_EQ(second.IsHeld(), c.secondHeld) << static_cast<int>(c.first) << static_cast<int>(c.second);
        EXPECT_EQ(second.WasBusy(), !c.secondHeld);
        // Busy is not a failure: the text stays empty in both outcomes.
        EXPECT_EQ(second.GetFailure(), "");
    }

    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Taken after the fork, so the child has an open file description of its own. One opened
        // before it would be shared with the parent, and so would its lock.
        const FileRangeLock held(path, {7}, Kind::kExclusive, {});
        char byte = held.IsHeld() ? 'y' : 'n';
        // The blocking read keeps the byte held until the parent writes to release. _exit runs no
        // destructor, so the lock goes when the system closes the child's descriptors.
        if (::write(ready[1], &byte, 1) != 1 || ::read(release[0], &byte, 1) != 1)
            ::_exit(2);
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y');
    // With waits of 1, 2, 4, 8 and 8 ms the tries fall at about 0, 1, 3, 7, 15 and 23 ms, and the
    // last one is past the 20 ms limit.
    EXPECT_TRUE(
        FileRangeLock(path, {7}, Kind::kShared, {std::chrono::milliseconds(20), nullptr, {}}).WasBusy());
    ASSERT_EQ(::write(release[1], "x", 1), 1);
    int status = 0;
    // The child must be gone before the next lock, which does not wait for the byte.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(FileRangeLock(path, {7}, Kind::kExclusive, {}).IsHeld()) << "the process's byte went with it";
    for (int descriptor : {ready[0], ready[1], release[0], release[1]})
        ::close(descriptor);
}

// A waiter is told once that the byte is held, and takes it once its
// holder lets go; a wait that is given up ends without it.
TEST(FileRangeLockTest, AWaitEndsWhenTheHolderLetsGoOrWhenGivenUp)
{
    TempFolder folder;
    const std::string path = folder / "banks.lock";
    for (const bool giveUp : {false, true})
    {
        // Optional, so that the lock can be released in the middle of the iteration.
        std::optional<FileRangeLock> holder;
        holder.emplace(path, std::vector<uint64_t>{3}, Kind::kExclusive, FileRangeLock::Wait{});
        ASSERT_TRUE(holder->IsHeld());
        std::atomic<bool> givenUp{false};
        std::mutex mutex;
        std::condition_variable changed;
        int told = 0;
        bool held = false;
        bool busy = false;
        std::thread waiter(
            [&]
            {
                // Without a time limit the constructor returns only when the byte is free or
                // givenUp is seen, so busy can only come from the flag.
                const FileRangeLock lock(path, {3}, Kind::kShared,
                                         {FileRangeLock::kForever, &givenUp,
                                          [&]
                                          {
                                              // Runs on the waiter's thread inside the lock's
                                              // constructor, and lets go of the mutex before the
                                              // same thread takes it again below.
                                              const std::lock_guard<std::mutex> guard(mutex);
                                              ++told;
                                              changed.notify_all();
                                          }});
                const std::lock_guard<std::mutex> guard(mutex);
                held = lock.IsHeld();
                busy = lock.WasBusy();
            });
        {
            std::unique_lock<std::mutex> guard(mutex);
            // Without this the holder could let go before the waiter's first try, and told would
            // stay 0.
            changed.wait(guard, [&] { return told > 0; });
        }
        if (giveUp)
            givenUp = true;
        else
            holder.reset();
        // After the join the results can be read without the mutex, and the locals the thread
        // refers to are still alive.
        waiter.join();
        EXPECT_EQ(told, 1);
        EXPECT_EQ(held, !giveUp);
        EXPECT_EQ(busy, giveUp);
    }
}

// Only a regular file is opened as the lock's: a FIFO would wait, a link
// could make a file elsewhere, a folder holds no lock.
TEST(FileRangeLockTest, SomethingElseInTheFilesPlaceIsNotOpened)
{
    TempFolder folder;
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(folder / "folder");
    std::filesystem::create_symlink(folder / "elsewhere", folder / "link");
    const struct
    {
        const char* name;
        const char* failure;
    } cases[] = {{"fifo", "a FIFO"}, {"folder", "a folder"}, {"link", "a link to nothing"}};
    for (const auto& c : cases)
    {
        // The link and the folder already fail in open, while the FIFO opens without blocking and
        // is turned away by the file type check that follows.
        const FileRangeLock lock(folder / c.name, {1}, Kind::kExclusive, {});
        EXPECT_FALSE(lock.IsHeld()) << c.name;
        EXPECT_FALSE(lock.WasBusy()) << c.name;
        EXPECT_EQ(lock.GetFailure(), c.failure) << c.name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere"));
}

} // namespace
} // namespace Brenvik
