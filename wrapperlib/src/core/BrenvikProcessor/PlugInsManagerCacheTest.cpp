/*
 * Checks how engines created for the cache get their instrument, what happens when a kind has no
 * descriptor, and how the report functions word and grade their messages. The cache tests run a
 * real PlugInsManager on a fake engine library, prefill it through InitEngineCache, then look at
 * cache counts, slot contents or captured log lines.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManagerReports.h"
#include "wrapperlib/src/core/BrenvikProcessor/fixtures/FakeEngineLibrary.h"

namespace Brenvik::WrapperLib
{
namespace
{

// Adds nothing to the interface; it exists because the manager fills no slot while its owner is
// null.
struct CacheOwner : IPlugInsOwner
{
};

// A folder named after an instrument holding a link to the fake engine.
struct InstrumentFolder
{
    // The process id and the counter give each object its own root, so parallel test processes and
    // several folders in one test do not collide.
    explicit InstrumentFolder(const std::string& instrumentName)
        : root(std::filesystem::temp_directory_path() /
               ("cachejob-" + std::to_string(::getpid()) + "-" + std::to_string(++sCount)))
    {
        std::filesystem::create_directories(root / instrumentName);
        library = root / instrumentName / "libfake.so";
        std::filesystem::create_symlink(MORV_FAKE_ENGINE_PATH, library);
    }
    // remove_all deletes the link itself and does not follow it, so the fake engine library stays
    // in place.
    ~InstrumentFolder() { std::filesystem::remove_all(root); }

    static inline int sCount = 0;
    std::filesystem::path root;
    std::filesystem::path library;
};

// The instrument of an engine the cache made, found by taking it into slot 1.
int32_t CachedInstrument(const std::string& libraryPath, bool isMain)
{
    testing::FakeEngineLibrary fake;
    ProcessorDescriptors descriptors;
    // Two kinds give three slots; the tested one is the main kind or the other.
    descriptors.AddDescriptor(isMain ? libraryPath : MORV_FAKE_ENGINE_PATH, "Main", true);
    descriptors.AddDescriptor(isMain ? MORV_FAKE_ENGINE_PATH : libraryPath, "Other", false);
    // Ids follow the order in which the descriptors were added: the main one is 0 and the other is
    // 1.
    const int32_t kind = isMain ? 0 : 1;
    PlugInsManager manager(&descriptors);
    CacheOwner owner;
    EXPECT_TRUE(manager.Init(&owner, nullptr));
    EXPECT_TRUE(manager.LoadPlugInsFactories());
    manager.SetCacheCapacity(4);
    // The main engine of slot 0 counts as one of its kind.
    manager.SetCacheLimits(kind,
                           isMain ? PlugInsManager::CacheLimits{2, 2} : PlugInsManager::CacheLimits{1, 1});
    manager.InitEngineCache();
    EXPECT_EQ(manager.CachedCount(kind), 1u);
    // Instrument 0 is passed on purpose: a newly created engine would be given 0, so a result of
    // 60 can only come from the cached one. Where 0 is the expected answer, the cached count
    // falling from 1 to 0 shows that the cached engine was used.
    EXPECT_TRUE(manager.PutProcessorInstanceInActiveSlot(2, kind, 0));
    EXPECT_EQ(manager.CachedCount(kind), 0u);
    const SlotEngine& slot = manager.ActiveSlot(2);
    // An empty slot gives -1, which stays distinct from 0, the result for a path that names no
    // instrument.
    return slot.handler ? slot.handler->GetInstrumentIndex() : -1;
}

TEST(CacheEngineJobTest, InstrumentComesFromTheMainFlagOrTheLibraryPath)
{
    InstrumentFolder halvec("Halvec V");
    InstrumentFolder unknown("Nothing Known");
    EXPECT_EQ(CachedInstrument(halvec.library.string(), false), 60);
    // Same folder as the line above, but the main flag takes precedence over the path.
    EXPECT_EQ(CachedInstrument(halvec.library.string(), true), PlugInsManager::kMainInstrumentIndex);
    EXPECT_EQ(CachedInstrument(unknown.library.string(), false), 0);
}

TEST(CacheEngineJobTest, AnUnknownProcessorIsLoggedAndLeavesTheCacheShort)
{
    testing::FakeEngineLibrary fake;
    ProcessorDescriptors descriptors;
    descriptors.AddDescriptor(MORV_FAKE_ENGINE_PATH, "Main", true);
    PlugInsManager manager(&descriptors);
    CacheOwner owner;
    ASSERT_TRUE(manager.Init(&owner, nullptr));
    ASSERT_TRUE(manager.LoadPlugInsFactories());
    manager.SetCacheCapacity(4);
    // Kind 7 has no descriptor, yet its limits still make InitEngineCache queue one creation job,
    // which then fails.
    manager.SetCacheLimits(7, {1, 1});
    Brenvik::testing::LogCapture capture({"description", "init"}, kLogError);
    manager.InitEngineCache();
    EXPECT_EQ(manager.CachedCount(), 0u);
    EXPECT_EQ(capture.Matching("parameter not found").size(), 1u);
    const auto failed = capture.Matching("Failed to create processor for ");
    ASSERT_EQ(failed.size(), 1u);
    std::string line = failed[0];
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    // The prefix is 31 characters long, so matching the end of the line shows that no instance
    // name was printed after it.
    EXPECT_EQ(line.substr(line.size() - 31), "Failed to create processor for ");
}

TEST(PlugInsManagerReportsTest, TextsAndLevels)
{
    Brenvik::testing::LogCapture capture({"parameters", "init"}, kLogWarning);
    // 0x80000005 is 2147483653, above the signed 32-bit maximum, so the expected text also proves
    // that the id is printed as unsigned.
    ReportSetParameterFailed("Cutoff", 0x80000005u);
    ReportSetParameterDataFailed("Sample", 7);
    ReportSetupFailed("Morv", "PlugInsManager", 464, "SetUpPluginSlot");
    EXPECT_EQ(capture.Matching("set parameter failed for param Cutoff param id 2147483653").size(), 1u);
    EXPECT_EQ(capture.Matching("set parameter data failed for param Sample param id 7").size(), 1u);
    EXPECT_EQ(capture
                  .Matching("error when setting processor::setup on plug in handler Morv PlugInsManager:464 "
                            "[SetUpPluginSlot] ")
                  .size(),
              1u);

    // Filtered out: nothing is written.
    Brenvik::testing::LogCapture quiet({"parameters"}, kLogError);
    ReportSetParameterFailed("Cutoff", 1);
    EXPECT_TRUE(quiet.Lines().empty());
}

} // namespace
} // namespace Brenvik::WrapperLib
