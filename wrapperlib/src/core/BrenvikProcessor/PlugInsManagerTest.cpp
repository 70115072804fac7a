/*
 * Exercises PlugInsManager with a fake engine library that logs its calls and counts the
 * processors destroyed. The tests cover slot counts, loading, sample rate and block size, the slot
 * locks between two threads, and the filling and eviction of the engine cache. Each test builds
 * its own ManagerRig, and anything set on the fake before the engine is created must be set before
 * Start. Work done on other threads is awaited with WaitFor before its result is checked.
 */
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/BrenvikProcessor/fixtures/FakeEngineLibrary.h"

namespace Brenvik::WrapperLib
{
namespace
{

// Overrides nothing, so the manager gets the interface's own default answers.
struct NullOwner : IPlugInsOwner
{
};

// A manager over descriptors of the fake engine: kind 0 main, then others.
struct ManagerRig
{
    testing::FakeEngineLibrary fake;
    ProcessorDescriptors descriptors;
    NullOwner owner;
    // Declared last and therefore destroyed first, while the descriptors, the owner and the fake
    // library it was given still exist.
    std::unique_ptr<PlugInsManager> manager;

    // Only kind 0 can be given another path, which lets a test make the main library hard or
    // impossible to find.
    explicit ManagerRig(int kinds, const std::string& mainPath = MORV_FAKE_ENGINE_PATH)
    {
        descriptors.AddDescriptor(mainPath, "Main", true);
        for (int i = 1; i < kinds; ++i)
            descriptors.AddDescriptor(MORV_FAKE_ENGINE_PATH, "Other" + std::to_string(i), false);
        manager = std::make_unique<PlugInsManager>(&descriptors);
    }
    // A failed Init ends the start: the factories are then not loaded.
    bool Start() { return manager->Init(&owner, nullptr) && manager->LoadPlugInsFactories(); }
};

// Polls up to 2000 times with a sleep of 1 ms, so it gives up after two seconds at the earliest.
// The condition is evaluated once more for the result, so it must bear being called again after it
// has come true.
bool WaitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 2000 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return condition();
}

TEST(PlugInsManagerTest, OneDescriptorGivesOneSlotAnyOtherCountThree)
{
    // Each pair holds the number of kinds and the slots expected: two kinds already give three
    // slots, and a third adds none.
    for (const auto& [kinds, slots] : {std::pair{1, 1u}, {2, 3u}, {3, 3u}})
    {
        ManagerRig rig(kinds);
        ASSERT_TRUE(rig.Start()) << kinds;
        EXPECT_EQ(rig.manager->GetSlotCount(), slots) << kinds;
        // Only the main processor is installed, in slot 0, for the product's instrument.
        ASSERT_NE(rig.manager->ActiveSlot(0).handler, nullptr);
        EXPECT_TRUE(rig.manager->ActiveSlot(0).handler->IsInitialized());
        EXPECT_EQ(rig.manager->ActiveSlot(0).handler->GetInstrumentIndex(),
                  PlugInsManager::kMainInstrumentIndex);
        EXPECT_TRUE(rig.manager->ActiveSlot(0).needsBinding);
        for (size_t slot = 1; slot < rig.manager->GetSlotCount(); ++slot)
            EXPECT_TRUE(rig.manager->ActiveSlot(slot).IsEmpty());
        for (int kind = 0; kind < kinds; ++kind)
            EXPECT_TRUE(rig.manager->HasFactories(kind));
    }
}

TEST(PlugInsManagerTest, LoadingReportsMissingLibrariesAndRetriesWithoutDotSlash)
{
    // The capture outlives both rigs, so its counts add up over the whole test. A count of one in
    // the second block also shows that the first block did not log that message.
    Brenvik::testing::LogCapture capture({"process", "internal", "description"});
    {
        // An absolute path behind "./" is found on the second look-up.
        ManagerRig rig(1, std::string("./") + MORV_FAKE_ENGINE_PATH);
        EXPECT_TRUE(rig.Start());
        EXPECT_FALSE(rig.manager->ActiveSlot(0).IsEmpty());
        // Loading again succeeds without doing anything and says so in the log.
        EXPECT_TRUE(rig.manager->LoadPlugInsFactories());
        EXPECT_EQ(capture.Matching("Plugins already loaded, no need to reload").size(), 1u);
        // A second Init finds the factories of the first load.
        EXPECT_FALSE(rig.manager->Init(&rig.owner, nullptr));
        EXPECT_EQ(capture.Matching("twice the same").size(), 1u);
        EXPECT_EQ(capture.Matching("[LOG] ## desc.mProcessorId = 0").size(), 1u);
        EXPECT_EQ(capture.Matching("[LOG] ## desc.mProcessorInstanceName = ").size(), 1u);
        EXPECT_EQ(capture.Matching("ProcessorDescriptor idx0 Type:./").size(), 1u);
    }
    {
        ManagerRig rig(1, "/nonexistent/libnothing.so");
        EXPECT_TRUE(rig.manager->Init(&rig.owner, nullptr));
        EXPECT_FALSE(rig.manager->LoadPlugInsFactories());
        // IsLoaded tells that loading has been run, not that a library was found.
        EXPECT_TRUE(rig.manager->IsLoaded());
        EXPECT_TRUE(rig.manager->ActiveSlot(0).IsEmpty());
        EXPECT_EQ(capture.Matching("unable to find lib: /nonexistent/libnothing.so").size(), 1u);
        EXPECT_EQ(capture.Matching("could not load the engine ").size(), 1u);
        SlotEngine record;
        // Without factories for kind 0 no engine can be created, even in a record outside the
        // slots.
        EXPECT_FALSE(rig.manager->CreateEngineInSlot(record, 0, 3, false));
        EXPECT_EQ(capture.Matching("invalid processorid 0 for mPlugInFactories").size(), 1u);
    }
}

TEST(PlugInsManagerTest, FailedInitialisationLeavesAnUninitialisedEngine)
{
    ManagerRig rig(1);
    FakeEngineConfig config = rig.fake.DefaultConfig();
    config.initFails = 1;
    // Start creates and initialises the main engine, so the fake must be told to fail before it.
    rig.fake.Configure(config);
    Brenvik::testing::LogCapture capture({"internal"});
    EXPECT_FALSE(rig.Start());
    EXPECT_EQ(capture.Matching("could not init the engine ").size(), 1u);
    // The engine stays in its slot after the failure. Code that uses a slot must therefore ask
    // IsInitialized as well as test the handler, as the mixer does.
    ASSERT_NE(rig.manager->ActiveSlot(0).handler, nullptr);
    EXPECT_FALSE(rig.manager->ActiveSlot(0).handler->IsInitialized());
}

TEST(PlugInsManagerTest, SampleRateAndBlockSizeAreAppliedOnlyWhenTheyChange)
{
    ManagerRig rig(1);
    ASSERT_TRUE(rig.Start());
    SlotEngine& slot = rig.manager->ActiveSlot(0);
    rig.manager->SetSampleRate(48000.0f, 256u);
    EXPECT_EQ(slot.sampleRate, 48000.0f);
    EXPECT_TRUE(slot.maxBlockSizeSet);
    EXPECT_EQ(slot.maxBlockSize, 256u);
    // The log is emptied so that the check below sees only the calls caused by the new block size
    // at an unchanged rate.
    rig.fake.ClearLog();
    rig.manager->SetSampleRate(48000.0f, 512u);
    EXPECT_EQ(slot.maxBlockSize, 512u);
    EXPECT_EQ(rig.fake.CallLog().find("2:"), std::string::npos) << rig.fake.CallLog();
    // Giving no block size withdraws the earlier one, although the rate stays the same.
    rig.manager->SetSampleRate(48000.0f, std::nullopt);
    EXPECT_FALSE(slot.maxBlockSizeSet);
}

TEST(PlugInsManagerTest, AudioThreadNeverWaitsForTheMessageThreadLock)
{
    // Two kinds are needed here: a single one would give only slot 0, and the test uses slots 1
    // and 2.
    ManagerRig rig(2);
    ASSERT_TRUE(rig.Start());
    PlugInsManager& manager = *rig.manager;

    // Held by the message thread: the audio thread skips the slot.
    manager.LockActiveSlot(2);
    EXPECT_FALSE(manager.TryLockActiveSlotFromAudio(2));
    // The locks are separate for each slot. This one stays held until the end of the first part,
    // where it is released together with slot 2's.
    EXPECT_TRUE(manager.TryLockActiveSlotFromAudio(1));
    manager.UnlockActiveSlot(2);
    EXPECT_TRUE(manager.TryLockActiveSlotFromAudio(2));

    // Held by the audio thread: the message thread waits, and its request
    // keeps the audio thread out once released.
    std::atomic<bool> acquired{false};
    std::thread message(
        [&]
        {
            manager.LockActiveSlot(2);
            acquired = true;
        });
    // The release below must come after the request. Released earlier, the lock could be taken by
    // the other thread without any waiting, and the test would prove nothing.
    EXPECT_TRUE(WaitFor([&] { return manager.IsActiveSlotRequested(2); })) << "the lock was never asked for";
    EXPECT_FALSE(acquired);
    manager.UnlockActiveSlot(2);
    message.join();
    EXPECT_TRUE(acquired);
    // The hold outlasts the thread that took it, as the lock is a plain word without an owning
    // thread. That is also why this thread can release it in the next step.
    EXPECT_FALSE(manager.TryLockActiveSlotFromAudio(2));
    manager.UnlockActiveSlot(2);
    manager.UnlockActiveSlot(1);

    // Installing through the slot takes the lock: it waits for the audio thread.
    ASSERT_TRUE(manager.TryLockActiveSlotFromAudio(1));
    std::atomic<bool> installed{false};
    std::thread installer([&] { installed = manager.PutProcessorInstanceInActiveSlot(1, 1, 3); });
    EXPECT_TRUE(WaitFor([&] { return manager.IsActiveSlotRequested(1); }))
        << "the install never asked for the lock";
    EXPECT_FALSE(installed);
    // Reading the slot here is sound because this thread still holds its lock and the installer
    // can only wait.
    EXPECT_TRUE(manager.ActiveSlot(1).IsEmpty());
    manager.UnlockActiveSlot(1);
    installer.join();
    EXPECT_TRUE(installed);
    EXPECT_EQ(manager.ActiveSlot(1).processorId, 1);
}

TEST(PlugInsManagerTest, CacheWithoutCapacityKeepsOnlyTheMainKind)
{
    ManagerRig rig(2);
    ASSERT_TRUE(rig.Start());
    PlugInsManager& manager = *rig.manager;
    ASSERT_TRUE(manager.PutProcessorInstanceInActiveSlot(1, 1, 3));
    ASSERT_TRUE(manager.PutProcessorInstanceInActiveSlot(2, 0, 3));

    const uint64_t testThread = static_cast<uint64_t>(pthread_self());
    // Counted after both installs, so the difference below covers just the engine that is retired.
    const int32_t destroyedBefore = rig.fake.DestroyedProcessors();
    // Emptying slot 1 retires the other kind to the collector.
    ASSERT_TRUE(manager.PutProcessorInstanceInActiveSlot(1, -1, 3));
    EXPECT_EQ(manager.ActiveSlot(1).processorId, -1);
    EXPECT_EQ(manager.CachedCount(), 0u);
    // The engine is destroyed on another thread at some later moment. The thread's id is compared
    // only after the count has risen, as it would otherwise belong to an earlier destruction or to
    // none.
    ASSERT_TRUE(WaitFor([&] { return rig.fake.DestroyedProcessors() == destroyedBefore + 1; }));
    EXPECT_NE(rig.fake.LastDestructorThread(), testThread);

    // The main kind goes back to the cache and leaves it for the next slot.
    rig.fake.ClearLog();
    ASSERT_TRUE(manager.PutProcessorInstanceInActiveSlot(2, -1, 3));
    EXPECT_EQ(manager.CachedCount(0), 1u);
    EXPECT_EQ(rig.fake.CallLog(), "33");
    rig.fake.ClearLog();
    ASSERT_TRUE(manager.PutProcessorInstanceInActiveSlot(1, 0, 3));
    EXPECT_EQ(manager.CachedCount(), 0u);
    EXPECT_EQ(rig.fake.CallLog().substr(0, 2), "34");

    // The same kind again only re-applies the settings.
    rig.fake.ClearLog();
    // The address is kept to show that the very same engine stays in place rather than an equal
    // one taken from the cache.
    PlugInHandler* before = manager.ActiveSlot(1).handler.get();
    ASSERT_TRUE(manager.PutProcessorInstanceInActiveSlot(1, 0, 3));
    EXPECT_EQ(manager.ActiveSlot(1).handler.get(), before);
    EXPECT_EQ(rig.fake.CallLog(), "");

    // The next cache set-up without capacity destroys the cache.
    ASSERT_TRUE(manager.PutProcessorInstanceInActiveSlot(1, -1, 3));
    EXPECT_EQ(manager.CachedCount(), 1u);
    manager.InitEngineCache();
    EXPECT_EQ(manager.CachedCount(), 0u);
}

TEST(PlugInsManagerTest, PreFillIsBoundedByMaxCountAndCapacity)
{
    // In the first case the request for 5 ready engines is cut to the maximum of 2. In the second
    // a capacity of 3, less the main engine, leaves room for 2 of the 5. In the third nothing is
    // asked for, so nothing is made ahead.
    struct Case
    {
        uint32_t capacity;
        uint32_t minReady;
        uint32_t maxCount;
        size_t cached;
    };
    // The main engine in slot 0 counts against the capacity.
    for (const Case& c : {Case{10, 5, 2, 2}, Case{3, 5, 5, 2}, Case{10, 0, 3, 0}})
    {
        ManagerRig rig(2);
        ASSERT_TRUE(rig.Start());
        PlugInsManager& manager = *rig.manager;
        manager.SetCacheCapacity(c.capacity);
        manager.SetCacheLimits(1, {c.minReady, c.maxCount});
        manager.InitEngineCache();
        EXPECT_EQ(manager.CachedCount(1), c.cached) << c.capacity << " " << c.minReady;
        // The limits are brought into line when they are stored or used: the first case sets 5
        // ready against a maximum of 2.
        EXPECT_LE(manager.GetCacheLimits(1).minReady, manager.GetCacheLimits(1).maxCount);
    }
}

TEST(PlugInsManagerTest, EvictionKeepsMinReadyAndEnginesDieOffTheCallingThread)
{
    ManagerRig rig(3);
    ASSERT_TRUE(rig.Start());
    PlugInsManager& manager = *rig.manager;
    manager.SetCacheCapacity(4);
    // Kind 1 keeps both of its engines ready, so neither may be evicted, while kind 2 has no such
    // reserve and can be evicted down to zero.
    manager.SetCacheLimits(1, {2, 2});
    manager.SetCacheLimits(2, {0, 2});
    manager.InitEngineCache();
    ASSERT_EQ(manager.CachedCount(1), 2u);

    const uint64_t testThread = static_cast<uint64_t>(pthread_self());
    // Slot 0 + two ready engines of kind 1 + one returned engine of kind 2 fill the capacity.
    ASSERT_TRUE(manager.PutProcessorInstanceInActiveSlot(1, 2, 3));
    ASSERT_TRUE(manager.PutProcessorInstanceInActiveSlot(1, -1, 3));
    EXPECT_EQ(manager.CachedCount(2), 1u);

    // A new main engine evicts the oldest entry above its kind's minReady: kind 2.
    const int32_t destroyedBefore = rig.fake.DestroyedProcessors();
    // Slot 0, two cached engines of kind 1 and one of kind 2 make 4, the capacity. A fifth engine
    // needs room, and only kind 2 can give it.
    ASSERT_TRUE(manager.PutProcessorInstanceInActiveSlot(1, 0, 3));
    EXPECT_EQ(manager.CachedCount(1), 2u);
    EXPECT_EQ(manager.CachedCount(2), 0u);
    ASSERT_TRUE(WaitFor([&] { return rig.fake.DestroyedProcessors() == destroyedBefore + 1; }));
    EXPECT_NE(rig.fake.LastDestructorThread(), testThread);

    // The main engine goes back to the cache; a new kind-2 engine then evicts it.
    ASSERT_TRUE(manager.PutProcessorInstanceInActiveSlot(1, -1, 3));
    EXPECT_EQ(manager.CachedCount(0), 1u);
    // Again 4 engines exist, and the cached main engine is the only one above its kind's reserve:
    // being the main kind does not protect it.
    ASSERT_TRUE(manager.PutProcessorInstanceInActiveSlot(1, 2, 3));
    EXPECT_EQ(manager.CachedCount(0), 0u);
    EXPECT_EQ(manager.CachedCount(1), 2u);
    ASSERT_TRUE(WaitFor([&] { return rig.fake.DestroyedProcessors() == destroyedBefore + 2; }));
    EXPECT_NE(rig.fake.LastDestructorThread(), testThread);

    // At capacity with nothing evictable, a returned engine of another kind is retired.
    ASSERT_TRUE(manager.PutProcessorInstanceInActiveSlot(2, 2, 3));
    ASSERT_TRUE(manager.PutProcessorInstanceInActiveSlot(2, -1, 3));
    EXPECT_EQ(manager.CachedCount(2), 0u);
    // The count runs on from the single figure taken above, so this is the third engine destroyed
    // since then.
    ASSERT_TRUE(WaitFor([&] { return rig.fake.DestroyedProcessors() == destroyedBefore + 3; }));
    EXPECT_NE(rig.fake.LastDestructorThread(), testThread);

    // A transition engine cleared under its lock returns to the cache.
    ASSERT_TRUE(manager.PutProcessorInstanceInSlot(manager.TransitionSlot(0), 1, 3));
    EXPECT_EQ(manager.CachedCount(1), 1u);
    manager.ClearTransitionSlot(0);
    EXPECT_TRUE(manager.TransitionSlot(0).IsEmpty());
    EXPECT_EQ(manager.CachedCount(1), 2u);
}

} // namespace
} // namespace Brenvik::WrapperLib
