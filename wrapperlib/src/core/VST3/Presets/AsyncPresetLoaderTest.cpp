/*
 * Tests the loader with steps that can hold the worker inside its first read, so that what is
 * queued behind it is known before the worker goes on. Each test calls Hold, queues requests,
 * calls Release and compares the recorded results, apart from the last one, which stops the worker
 * first. The recorded results and the flags share one mutex and one condition, because the steps
 * run on the worker or on the calling thread.
 */
#include "wrapperlib/src/core/VST3/Presets/AsyncPresetLoader.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace Brenvik::WrapperLib
{
namespace
{

// A loader whose first read, of "hold", waits until released, so that
// requests pile up behind it; records every result as "name:code" and the
// thread each apply ran on.
class HeldLoader final : public IPresetLoadSteps
{
public:
    // mLoader is declared last, so the mutex, the condition and the records exist before the
    // worker starts.
    HeldLoader() : mLoader(std::make_unique<AsyncPresetLoader>(*this)) {}
    // The worker goes before what its steps use.
    ~HeldLoader() override { mLoader.reset(); }
    HeldLoader(const HeldLoader&) = delete;
    HeldLoader& operator=(const HeldLoader&) = delete;

    int32_t ReadPreset(const JuceBrenvikLib::PresetToLoad& request, JuceBrenvikLib::PresetData&) override
    {
        if (request.path == "hold")
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mHeld = true;
            mChanged.notify_all();
            // The wait gives the mutex up, so Hold can see mHeld and Release can set mReleased.
            // After Hold, Release has to come before destruction, or joining the worker would wait
            // on this read.
            mChanged.wait(lock, [this] { return mReleased; });
        }
        return request.path == "missing" ? AsyncPresetLoader::kNotFound : AsyncPresetLoader::kLoaded;
    }
    bool ApplyPreset(const JuceBrenvikLib::PresetToLoad& request, JuceBrenvikLib::PresetData&) override
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        // Recorded for a refused preset too, so the list counts calls to ApplyPreset and not
        // successes.
        mApplyThreads.push_back(std::this_thread::get_id());
        return request.path != "refused";
    }
    void TellResult(const JuceBrenvikLib::PresetToLoad& request, int32_t code) override
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mResults.push_back(request.path + ":" + std::to_string(code));
        mChanged.notify_all();
    }

    AsyncPresetLoader& Loader() { return *mLoader; }

    static JuceBrenvikLib::PresetToLoad Request(const std::string& name, uint32_t slot,
                                                bool asynchronous = true)
    {
        JuceBrenvikLib::PresetToLoad request;
        request.path = name;
        request.slot = slot;
        request.asynchronous = asynchronous;
        return request;
    }

    // Queues "hold" for slot 1 and returns once the worker reads it.
    void Hold()
    {
        mLoader->Load(Request("hold", 1));
        std::unique_lock<std::mutex> lock(mMutex);
        // The worker empties the ring before it starts a load, so once the read has begun the ring
        // is free for the test's own requests.
        ASSERT_TRUE(mChanged.wait_for(lock, std::chrono::seconds(20), [this] { return mHeld; }));
    }
    void Release()
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mReleased = true;
        mChanged.notify_all();
    }
    // The results once count of them came (a hang fails at the bound).
    std::vector<std::string> Results(size_t count)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        EXPECT_TRUE(
            mChanged.wait_for(lock, std::chrono::seconds(20), [&] { return mResults.size() >= count; }));
        // A copy of the whole list, which may hold more than count entries.
        return mResults;
    }
    std::vector<std::thread::id> ApplyThreads()
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mApplyThreads;
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mHeld = false;
    bool mReleased = false;
    std::vector<std::string> mResults;
    std::vector<std::thread::id> mApplyThreads;
    std::unique_ptr<AsyncPresetLoader> mLoader;
};

std::string Code(int32_t code)
{
    return std::to_string(code);
}

TEST(AsyncPresetLoaderTest, OnlyTheLatestRequestOfEachSlotIsLoaded)
{
    const std::string loaded = Code(AsyncPresetLoader::kLoaded);
    const std::string abandoned = Code(AsyncPresetLoader::kAbandoned);
    // The results are in load order. In the first case 1a and 1b wait when the read of "hold"
    // ends, so that load for slot 1 is abandoned with code 3; then only 1b and 2b, the latest of
    // their slots, are loaded, slot 1 before slot 2.
    const struct
    {
        const char* what;
        std::vector<std::pair<std::string, uint32_t>> queued;
        std::vector<std::string> results;
    } cases[] = {
        {"two per part",
         {{"1a", 1}, {"2a", 2}, {"1b", 1}, {"2b", 2}},
         {"hold:" + abandoned, "1b:" + loaded, "2b:" + loaded}},
        {"the whole instrument after the parts",
         {{"1a", 1}, {"2a", 2}, {"0a", 0}},
         {"hold:" + abandoned, "0a:" + loaded}},
        {"a part after the whole",
         {{"0a", 0}, {"2a", 2}},
         {"hold:" + abandoned, "0a:" + loaded, "2a:" + loaded}},
        // A request for the other part leaves the running load alone; slot 3
        // is no slot.
        {"the other part only", {{"3a", 3}, {"2a", 2}}, {"hold:" + loaded, "2a:" + loaded}},
        {"failures",
         {{"missing", 1}, {"refused", 2}},
         {"hold:" + abandoned, "missing:" + Code(AsyncPresetLoader::kNotFound),
          "refused:" + Code(AsyncPresetLoader::kUnreadable)}},
    };
    for (const auto& c : cases)
    {
        // A new loader for each case, as mReleased stays set and the results pile up.
        HeldLoader held;
        held.Hold();
        // Load accepts slot 3 as well: the slot is checked only when the worker collects its
        // batch.
        for (const auto& [name, slot] : c.queued)
            EXPECT_TRUE(held.Loader().Load(HeldLoader::Request(name, slot))) << c.what;
        held.Release();
        EXPECT_EQ(held.Results(c.results.size()), c.results) << c.what;
    }
}

TEST(AsyncPresetLoaderTest, AFullRingDropsTheNewRequest)
{
    HeldLoader held;
    held.Hold();
    // Eleven cells hold ten requests.
    for (int k = 0; k < 10; ++k)
        EXPECT_TRUE(held.Loader().Load(HeldLoader::Request("r" + std::to_string(k), 2))) << k;
    // "hold" used cell 0, so the read index is 1. The ten requests fill cells 1 to 10 and bring
    // the write index round to 0, whose next cell is the read index: full.
    EXPECT_FALSE(held.Loader().Load(HeldLoader::Request("dropped", 2)));
    held.Release();
    // The ten share slot 2, so only the last, r9, is loaded. None is for slot 1 or 0, which lets
    // "hold" finish.
    EXPECT_EQ(held.Results(2), (std::vector<std::string>{"hold:" + Code(AsyncPresetLoader::kLoaded),
                                                         "r9:" + Code(AsyncPresetLoader::kLoaded)}));
}

// A synchronous request drops what is pending, stops the running load and
// then loads on the caller's thread.
TEST(AsyncPresetLoaderTest, ASynchronousRequestFlushesThenRunsOnTheCallersThread)
{
    HeldLoader held;
    held.Hold();
    held.Loader().Load(HeldLoader::Request("1a", 1));
    held.Loader().Load(HeldLoader::Request("2a", 2));
    bool loaded = false;
    std::thread::id caller;
    // Load blocks in its flush until the worker leaves the held read, so it needs a thread other
    // than the one that releases it.
    std::thread synchronous(
        [&]
        {
            caller = std::this_thread::get_id();
            loaded = held.Loader().Load(HeldLoader::Request("sync", 0, false));
        });
    // Releasing before the flush is requested could let the worker load 1a and 2a first.
    while (!held.Loader().IsFlushRequested())
        std::this_thread::yield();
    held.Release();
    // After the join, loaded and caller can be read without a lock.
    synchronous.join();
    EXPECT_TRUE(loaded);
    EXPECT_EQ(held.Results(2), (std::vector<std::string>{"hold:" + Code(AsyncPresetLoader::kAbandoned),
                                                         "sync:" + Code(AsyncPresetLoader::kLoaded)}));
    // "hold" was abandoned between its read and its apply, so the synchronous load is the only one
    // that applied.
    ASSERT_EQ(held.ApplyThreads().size(), 1u);
    EXPECT_EQ(held.ApplyThreads()[0], caller);
}

TEST(AsyncPresetLoaderTest, StoppingTwiceOrAfterwardsDestroyingDoesNothingMore)
{
    HeldLoader held;
    held.Loader().Stop();
    held.Loader().Stop();
    // Queued, but no worker runs it.
    EXPECT_TRUE(held.Loader().Load(HeldLoader::Request("late", 1)));
    EXPECT_FALSE(held.Loader().IsLoading());
    // A synchronous request still runs on the caller's thread.
    EXPECT_TRUE(held.Loader().Load(HeldLoader::Request("sync", 0, false)));
    // "late" stays in the ring and leaves no result. The synchronous request is not held up by it,
    // since Flush returns at once when the worker has been joined.
    EXPECT_EQ(held.Results(1), (std::vector<std::string>{"sync:" + Code(AsyncPresetLoader::kLoaded)}));
}

} // namespace
} // namespace Brenvik::WrapperLib
