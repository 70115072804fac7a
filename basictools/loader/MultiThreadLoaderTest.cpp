/*
 * Drives MultiThreadLoader through loaders whose job is a lambda, to pin down when a job runs, who
 * waits for it and which status each caller gets. The jobs steer the timing themselves: they hold
 * their path until CountWaiting, a latch or a future shows that the other threads have got where
 * the case needs them, so no test relies on sleeping for long enough. Loads that could block
 * forever run in an async task watched by ExpectFinishes. Statuses are kept in a registry shared
 * by the whole process, so the fixture clears it and the paths carry the test's name.
 */
#include "basictools/loader/MultiThreadLoader.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/WaitFor.h"

namespace Brenvik
{
namespace
{

using namespace std::chrono_literals;

// A loader whose job is a test function.
class FakeLoader : public MultiThreadLoader
{
public:
    // The job is handed the loader itself, so that it can read GetPath() as a real ReadContent
    // would.
    explicit FakeLoader(std::function<int32_t(FakeLoader&, const std::string&)> job) : mJob(std::move(job)) {}

protected:
    int32_t ReadContent(const std::string& argument) override { return mJob(*this, argument); }

private:
    std::function<int32_t(FakeLoader&, const std::string&)> mJob;
};

// The registry lives as long as the process: each test uses paths of its own,
// and starts with the statuses forgotten (a repeated run meets its own).
class MultiThreadLoaderTest : public ::testing::Test
{
protected:
    // ForgetLoads keeps the entries of running loads, so a test has to join its threads before it
    // ends for the next one to start clean.
    void SetUp() override { MultiThreadLoader::ForgetLoads(); }
};

std::string UniquePath(const std::string& name)
{
    // A key only: nothing is written there.
    return "/nonexistent/loader-test/" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "/" + name;
}

// A wait that never ends cannot be failed cleanly: the blocked threads would
// hang the test binary at exit.
void ExpectFinishes(std::future<void>& done, const char* what)
{
    // Returning after a failed expectation would not help: the destructor of a future from
    // std::async waits for its task, so the test would block there. _Exit ends the process without
    // running destructors.
    if (done.wait_for(10s) != std::future_status::ready)
    {
        std::fprintf(stderr, "%s did not finish: loads wait on each other\n", what);
        std::_Exit(1);
    }
    // Rethrows here whatever the task threw, which would otherwise be lost.
    done.get();
}

// Inside a job: holds it until count other loads of its path wait for it.
void ExpectTheOthersWait(const std::string& path, int32_t count)
{
    // The thread running the job is not counted as waiting: with 8 loads of one path, count is 7.
    // CountWaiting takes the registry lock, which a job may do because Load does not hold that
    // lock while the job runs.
    EXPECT_TRUE(Brenvik::testing::WaitFor([&] { return MultiThreadLoader::CountWaiting(path) == count; }))
        << MultiThreadLoader::CountWaiting(path) << " of " << count << " loads waited for the job";
}

// Runs the job of one loader per thread for one path, all released at once.
std::vector<int32_t> LoadFromThreads(const std::string& path, int threadCount,
                                     const std::function<int32_t(FakeLoader&, const std::string&)>& job)
{
    // -1 is none of the load statuses, so a slot that was never written cannot pass for a result.
    std::vector<int32_t> statuses(threadCount, -1);
    std::latch start(threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i)
    {
        // i is copied because the loop changes it while the threads run. Each thread writes only
        // its own element and the vector is not resized, so the statuses need no lock; the joins
        // below make them visible to the caller.
        threads.emplace_back(
            [&, i]
            {
                FakeLoader loader(job);
                start.arrive_and_wait();
                statuses[i] = loader.Load(path, "arg");
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    return statuses;
}

TEST_F(MultiThreadLoaderTest, ConcurrentLoadsOfOnePathRunTheJobOnceAndShareItsStatus)
{
    const std::string path = UniquePath("a.xml");
    // Atomic so that the count stays right even if a broken loader ran the job on several threads
    // at once. The two strings can be plain: one job writes them, and they are read after the
    // joins.
    std::atomic<int> runs{0};
    std::string seenPath;
    std::string seenArgument;
    const auto statuses = LoadFromThreads(path, 8,
                                          [&](FakeLoader& loader, const std::string& argument)
                                          {
                                              ++runs;
                                              seenPath = loader.GetPath();
                                              seenArgument = argument;
                                              // Keeps the job running until the other 7 loads are
                                              // blocked on it. Without this a late thread could
                                              // find the status already settled, and the waiting
                                              // would go untested.
                                              ExpectTheOthersWait(loader.GetPath(), 7);
                                              return MultiThreadLoader::kLoaded;
                                          });

    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(statuses, std::vector<int32_t>(8, MultiThreadLoader::kLoaded));
    EXPECT_EQ(seenPath, path);
    EXPECT_EQ(seenArgument, "arg");
    EXPECT_EQ(MultiThreadLoader::GetLoadStatus(path), MultiThreadLoader::kLoaded);

    // A later loader object gets the first result without reading again.
    FakeLoader later([&](FakeLoader&, const std::string&) { return ++runs, MultiThreadLoader::kFailed; });
    // This job would answer kFailed, so kLoaded can only be the stored status of the first load.
    EXPECT_EQ(later.Load(path, ""), MultiThreadLoader::kLoaded);
    EXPECT_EQ(runs.load(), 1);
}

TEST_F(MultiThreadLoaderTest, ForgottenPathsAreReadAgain)
{
    const std::string path = UniquePath("again.xml");
    int runs = 0;
    // The comma operator counts the run and then yields the status on its right.
    FakeLoader loader([&](FakeLoader&, const std::string&) { return ++runs, MultiThreadLoader::kFailed; });
    EXPECT_EQ(loader.Load(path, ""), MultiThreadLoader::kFailed);
    MultiThreadLoader::ForgetLoads();
    EXPECT_EQ(MultiThreadLoader::GetLoadStatus(path), MultiThreadLoader::kNotLoaded);
    // A failed path is normally not read again, so the second run counted below comes from
    // ForgetLoads having dropped the entry.
    EXPECT_EQ(loader.Load(path, ""), MultiThreadLoader::kFailed);
    EXPECT_EQ(runs, 2);
}

TEST_F(MultiThreadLoaderTest, ThrowingJobFailsEveryWaiterAndIsNotRetried)
{
    Brenvik::testing::LogCapture log({"description"});
    const std::string path = UniquePath("bad.xml");
    std::atomic<int> runs{0};
    // The return type is spelled out because the job only throws: it would be deduced as void,
    // which does not convert to the function type of the job.
    const auto statuses = LoadFromThreads(path, 8,
                                          [&](FakeLoader& loader, const std::string&) -> int32_t
                                          {
                                              ++runs;
                                              ExpectTheOthersWait(loader.GetPath(), 7);
                                              throw std::runtime_error("broken node");
                                          });

    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(statuses, std::vector<int32_t>(8, MultiThreadLoader::kFailed));
    EXPECT_EQ(MultiThreadLoader::GetLoadStatus(path), MultiThreadLoader::kFailed);
    FakeLoader again([&](FakeLoader&, const std::string&) { return ++runs, MultiThreadLoader::kLoaded; });
    EXPECT_EQ(again.Load(path, ""), MultiThreadLoader::kFailed);
    EXPECT_EQ(runs.load(), 1);

    const auto lines = log.Lines();
    // One line for 8 failed loads: the exception is logged where the job ran, and the waiters just
    // return the stored status.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(
        lines[0].find("| description | error   | [XML] Error on parse file " + path + " : broken node\n"),
        std::string::npos)
        << lines[0];
}

TEST_F(MultiThreadLoaderTest, JobThrowingANonStandardValueLogsTheShortLine)
{
    Brenvik::testing::LogCapture log({"description"});
    const std::string path = UniquePath("odd.xml");
    // An int is no std::exception, so it lands in the catch-all branch, which has no what() to add
    // after the path.
    FakeLoader loader([](FakeLoader&, const std::string&) -> int32_t { throw 42; });
    EXPECT_EQ(loader.Load(path, ""), MultiThreadLoader::kFailed);

    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string expectedEnd = "[XML] Error on parse file " + path + "\n";
    // Must stop the test when it fails: with a shorter line the subtraction below would wrap
    // around and substr would throw.
    ASSERT_GE(lines[0].size(), expectedEnd.size());
    EXPECT_EQ(lines[0].substr(lines[0].size() - expectedEnd.size()), expectedEnd);
}

TEST_F(MultiThreadLoaderTest, StatusOfAPathNeverLoadedIsNotLoaded)
{
    EXPECT_EQ(MultiThreadLoader::GetLoadStatus(UniquePath("never.xml")), MultiThreadLoader::kNotLoaded);
}

// Load returns a stored status only when it is not kNotLoaded. The first answer therefore leaves
// nothing to share and the second load runs the job again; its kLoaded is kept, so the third load
// does not, and runs ends at 2.
TEST_F(MultiThreadLoaderTest, JobAnsweringNotLoadedLeavesThePathOpenForTheNextLoad)
{
    const std::string path = UniquePath("later.xml");
    int runs = 0;
    FakeLoader loader([&](FakeLoader&, const std::string&)
                      { return ++runs == 1 ? MultiThreadLoader::kNotLoaded : MultiThreadLoader::kLoaded; });
    EXPECT_EQ(loader.Load(path, ""), MultiThreadLoader::kNotLoaded);
    EXPECT_EQ(loader.Load(path, ""), MultiThreadLoader::kLoaded);
    EXPECT_EQ(loader.Load(path, ""), MultiThreadLoader::kLoaded);
    EXPECT_EQ(runs, 2);
}

TEST_F(MultiThreadLoaderTest, LoadsOfDifferentPathsRunInParallelWhileOthersWait)
{
    // The job of a.xml only ends once the job of b.xml has run, while a
    // second caller waits for a.xml: that waiter must not hold up b.xml.
    const std::string pathA = UniquePath("a.xml");
    const std::string pathB = UniquePath("b.xml");
    std::promise<void> bRan;
    std::shared_future<void> bRanFuture = bRan.get_future().share();
    std::promise<void> aStarted;

    auto done = std::async(std::launch::async,
                           [&]
                           {
                               std::thread first(
                                   [&]
                                   {
                                       FakeLoader loader(
                                           [&](FakeLoader&, const std::string&)
                                           {
                                               aStarted.set_value();
                                               // The time limit turns a blocked b.xml into a
                                               // kFailed status instead of a job that never ends.
                                               return bRanFuture.wait_for(10s) == std::future_status::ready
                                                          ? MultiThreadLoader::kLoaded
                                                          : MultiThreadLoader::kFailed;
                                           });
                                       EXPECT_EQ(loader.Load(pathA, ""), MultiThreadLoader::kLoaded);
                                   });
                               // Makes sure the first thread owns a.xml before the second load
                               // starts; otherwise the waiter could become the owner and run its
                               // own failing job.
                               aStarted.get_future().wait();
                               std::thread waiter(
                                   [&]
                                   {
                                       // Answers kFailed so that the kLoaded expected below proves
                                       // the status was shared and this job never ran.
                                       FakeLoader loader([](FakeLoader&, const std::string&)
                                                         { return MultiThreadLoader::kFailed; });
                                       EXPECT_EQ(loader.Load(pathA, ""), MultiThreadLoader::kLoaded);
                                   });
                               // Only once the second load is really blocked does loading b.xml
                               // show that a waiter does not keep the registry locked.
                               EXPECT_TRUE(Brenvik::testing::WaitFor(
                                   [&] { return MultiThreadLoader::CountWaiting(pathA) == 1; }))
                                   << "the second load of a.xml never waited";
                               FakeLoader other(
                                   [&](FakeLoader&, const std::string&)
                                   {
                                       bRan.set_value();
                                       return MultiThreadLoader::kLoaded;
                                   });
                               EXPECT_EQ(other.Load(pathB, ""), MultiThreadLoader::kLoaded);
                               first.join();
                               waiter.join();
                           });
    ExpectFinishes(done, "parallel loads");
}

TEST_F(MultiThreadLoaderTest, JobLoadingItsOwnPathIsRefusedInsteadOfWaitingForever)
{
    Brenvik::testing::LogCapture log({"description"});
    const std::string path = UniquePath("self.xml");
    int32_t innerStatus = -1;
    auto done = std::async(std::launch::async,
                           [&]
                           {
                               FakeLoader loader(
                                   [&](FakeLoader&, const std::string&)
                                   {
                                       FakeLoader inner([](FakeLoader&, const std::string&)
                                                        { return MultiThreadLoader::kLoaded; });
                                       // The entry is running and its owner is this very thread,
                                       // so the first step of the chain check already finds the
                                       // caller. The refusal returns kFailed without touching the
                                       // entry, which is why the outer load can still settle as
                                       // kLoaded.
                                       innerStatus = inner.Load(path, "");
                                       return MultiThreadLoader::kLoaded;
                                   });
                               EXPECT_EQ(loader.Load(path, ""), MultiThreadLoader::kLoaded);
                           });
    ExpectFinishes(done, "a job loading its own path");
    EXPECT_EQ(innerStatus, MultiThreadLoader::kFailed);
    EXPECT_EQ(MultiThreadLoader::GetLoadStatus(path), MultiThreadLoader::kLoaded);
    // The one line comes from the refusal; the outer job succeeds and logs nothing.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("[XML] Error on parse file " + path + " : "), std::string::npos);
}

TEST_F(MultiThreadLoaderTest, TwoJobsLoadingEachOthersPathBothFinish)
{
    const std::string pathX = UniquePath("x.xml");
    const std::string pathY = UniquePath("y.xml");
    // Without this meeting point one job could finish its nested load before the other thread had
    // started, and no cycle would form.
    std::latch bothRunning(2);
    // Each job waits until both run, then loads the other's path: one of
    // the two nested loads closes the cycle and is refused.
    auto nestedJob = [&](const std::string& otherPath)
    {
        // otherPath is copied into the job, which runs after nestedJob has returned.
        return [&, otherPath](FakeLoader&, const std::string&)
        {
            bothRunning.arrive_and_wait();
            FakeLoader inner([](FakeLoader&, const std::string&) { return MultiThreadLoader::kLoaded; });
            // Say x asks for y first: the owner of y waits for nothing, so x blocks. Then y asks
            // for x, whose owner waits for y, whose owner is the caller, so this load gets
            // kFailed. The job of y passes that on, x wakes with the status of y and fails as
            // well. The other order gives the same pair of results.
            return inner.Load(otherPath, "") == MultiThreadLoader::kFailed ? MultiThreadLoader::kFailed
                                                                           : MultiThreadLoader::kLoaded;
        };
    };
    int32_t statusX = -1;
    int32_t statusY = -1;
    auto done =
        std::async(std::launch::async,
                   [&]
                   {
                       // The temporary loader lives to the end of the full expression, so it
                       // outlasts its Load call.
                       std::thread onX([&] { statusX = FakeLoader(nestedJob(pathY)).Load(pathX, ""); });
                       std::thread onY([&] { statusY = FakeLoader(nestedJob(pathX)).Load(pathY, ""); });
                       onX.join();
                       onY.join();
                   });
    ExpectFinishes(done, "two jobs loading each other's path");
    // The refused job fails; the other one waited for it and got its result.
    EXPECT_EQ(statusX, MultiThreadLoader::kFailed);
    EXPECT_EQ(statusY, MultiThreadLoader::kFailed);
}

} // namespace
} // namespace Brenvik
