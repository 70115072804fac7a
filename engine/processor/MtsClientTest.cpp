/*
 * Runs the client against a fake master library whose state the tests set from outside. FakeMaster
 * and MtsLibrary each open that library, so a frequency or filter set through the first is what a
 * client reads through the second. The fixture opens its own MtsLibrary, while the last two tests
 * use the process-wide one and skip themselves when the environment does not suit them. Expected
 * offsets come from the formula 12 * log2(f / 440), taken at note 69, where the equal-tempered
 * frequency is 440 Hz.
 */
#include "engine/processor/MtsClient.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

namespace Brenvik::Processor
{
namespace
{

// The fake master's controls, reached through the same loaded copy the
// client binds.
struct FakeMaster
{
    void* handle = dlopen(MORV_FAKE_MTS_LIBRARY, RTLD_NOW | RTLD_LOCAL);

    template <typename F> F Get(const char* name) { return reinterpret_cast<F>(dlsym(handle, name)); }

    FakeMaster() { Get<void (*)()>("FakeMts_Reset")(); }
    ~FakeMaster()
    {
        // Another handle may keep the library loaded after dlclose, so its state is reset here
        // rather than left for the next test.
        Get<void (*)()>("FakeMts_Reset")();
        dlclose(handle);
    }
    void SetHasMaster(bool on) { Get<void (*)(bool)>("FakeMts_SetHasMaster")(on); }
    void SetTablePresent(bool on) { Get<void (*)(bool)>("FakeMts_SetTablePresent")(on); }
    int RegisteredClients() { return Get<int (*)()>("FakeMts_RegisteredClients")(); }
    void SetChannelApart(int channel, bool on)
    {
        Get<void (*)(int, bool)>("FakeMts_SetChannelApart")(channel, on);
    }
    void SetFrequency(int channel, int note, double hz)
    {
        Get<void (*)(int, int, double)>("FakeMts_SetFrequency")(channel, note, hz);
    }
    void SetFiltered(int channel, int note, bool on)
    {
        Get<void (*)(int, int, bool)>("FakeMts_SetFiltered")(channel, note, on);
    }
};

// Addresses the fake's shared table and filter. A channel tuned apart does not follow them.
constexpr int kAllChannels = -1;

class MtsClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(master.handle, nullptr);
        ASSERT_TRUE(library.Open({MORV_FAKE_MTS_LIBRARY}));
    }

    // Declared before library, so it is destroyed after it: the fake is reset once library has
    // closed.
    FakeMaster master;
    MtsLibrary library;
};

TEST(MtsLibrary, OverrideReplacesTheStandardPathsWhichKeepTheirOrder)
{
    EXPECT_EQ(MtsLibrary::SearchPaths("/opt/master.so"), std::vector<std::string>{"/opt/master.so"});
    const std::vector<std::string> standard{"/Library/Application Support/MTS-ESP/libMTS.dylib",
                                            "/usr/local/lib/libMTS.so"};
    EXPECT_EQ(MtsLibrary::SearchPaths(nullptr), standard);
    EXPECT_EQ(MtsLibrary::SearchPaths(""), standard);
}

TEST(MtsLibrary, MissingOrIncompleteMasterMeansEqualTemperament)
{
    // The first path fails to load; the second loads but lacks a name, so Bind closes it again.
    // Both must leave a client that calls no master function.
    for (const char* path : {"/nonexistent/libMTS.so", MORV_INCOMPLETE_MTS_LIBRARY})
    {
        SCOPED_TRACE(path);
        MtsLibrary library;
        EXPECT_FALSE(library.Open({path}));
        EXPECT_FALSE(library.IsBound());
        MtsClient client(library);
        EXPECT_FALSE(client.IsOnline());
        for (uint8_t note : {0, 60, 61, 69, 127})
        {
            EXPECT_FALSE(client.ShouldFilter(note, 0));
            EXPECT_EQ(client.Retuning(note, 3), 0.0);
            EXPECT_EQ(client.RetunedNote(note, 3), static_cast<float>(note));
        }
    }
}

TEST_F(MtsClientTest, LaterPathIsTriedWhenTheFirstFails)
{
    MtsLibrary other;
    // The incomplete library sits in the middle on purpose: names bound from it must be gone
    // before the third path is tried.
    EXPECT_TRUE(other.Open({"/nonexistent/libMTS.so", MORV_INCOMPLETE_MTS_LIBRARY, MORV_FAKE_MTS_LIBRARY}));
    MtsClient client(other);
    master.SetFrequency(kAllChannels, 69, 432.0);
    EXPECT_NEAR(client.Retuning(69, 0), 12.0 * std::log2(432.0 / 440.0), 1e-12);
}

TEST_F(MtsClientTest, ClientsRegisterForTheirLifetime)
{
    // Counts are compared with this starting value, so the test does not assume that no other
    // client is registered.
    const int before = master.RegisteredClients();
    {
        MtsClient first(library);
        MtsClient second(library);
        EXPECT_EQ(master.RegisteredClients(), before + 2);
    }
    // Both clients went out of scope above, and each destructor took back its one registration.
    EXPECT_EQ(master.RegisteredClients(), before);
}

TEST_F(MtsClientTest, MasterRetunesAndFiltersNotes)
{
    MtsClient client(library);
    EXPECT_TRUE(client.IsOnline());
    EXPECT_NEAR(client.Retuning(69, 0), 0.0, 1e-9);
    EXPECT_NEAR(client.Retuning(60, 0), 0.0, 1e-9);

    master.SetFrequency(kAllChannels, 69, 432.0);
    master.SetFiltered(kAllChannels, 61, true);
    const double expected = 12.0 * std::log2(432.0 / 440.0);
    // No channel is tuned apart here, so the 16 channels share one cache row and must agree.
    for (uint8_t channel = 0; channel < 16; ++channel)
    {
        EXPECT_NEAR(client.Retuning(69, channel), expected, 1e-12);
        // The tolerance is wider than for Retuning because the result is a float, whose steps near
        // 69 are about 0.000008.
        EXPECT_NEAR(client.RetunedNote(69, channel), 69.0 + expected, 1e-4);
        EXPECT_TRUE(client.ShouldFilter(61, channel));
        EXPECT_FALSE(client.ShouldFilter(60, channel));
    }

    // A new scale is picked up although the old answer was cached.
    master.SetFrequency(kAllChannels, 69, 880.0);
    // The cached frequency, 432, differs from 880, so the offset is computed again: one octave up
    // is 12.
    EXPECT_NEAR(client.Retuning(69, 0), 12.0, 1e-12);
}

TEST_F(MtsClientTest, ChannelTunedApartUsesItsOwnTableAndFilter)
{
    MtsClient client(library);
    master.SetChannelApart(2, true);
    master.SetFrequency(2, 69, 220.0);
    master.SetFiltered(2, 64, true);
    master.SetFiltered(kAllChannels, 61, true);

    // 220 Hz is an octave below 440, hence -12.
    EXPECT_NEAR(client.Retuning(69, 2), -12.0, 1e-12);
    // Channel 3 reads the shared table and its cache row, so channel 2's -12 does not reach it.
    EXPECT_NEAR(client.Retuning(69, 3), 0.0, 1e-9);
    EXPECT_TRUE(client.ShouldFilter(64, 2));
    // A channel's own filter replaces the shared one instead of adding to it: 61 is filtered for
    // the other channels only.
    EXPECT_FALSE(client.ShouldFilter(61, 2));
    EXPECT_TRUE(client.ShouldFilter(61, 3));
    EXPECT_FALSE(client.ShouldFilter(64, 3));
    // Channels beyond 15 fall back to the shared table.
    EXPECT_TRUE(client.ShouldFilter(61, 200));
    EXPECT_NEAR(client.Retuning(69, 200), 0.0, 1e-9);
}

TEST_F(MtsClientTest, DisconnectedMasterFiltersNothingAndRetunesNothing)
{
    MtsClient client(library);
    master.SetFrequency(kAllChannels, 69, 432.0);
    master.SetFiltered(kAllChannels, 61, true);
    // The tuning and filter set above stay in the fake, but the client asks for a master first and
    // never gets to them.
    master.SetHasMaster(false);
    EXPECT_FALSE(client.IsOnline());
    EXPECT_FALSE(client.ShouldFilter(61, 0));
    EXPECT_EQ(client.Retuning(69, 0), 0.0);

    master.SetHasMaster(true);
    // A master without a table is connected yet not online; Retuning meets the null table and
    // returns 0 before touching the cache.
    master.SetTablePresent(false);
    EXPECT_FALSE(client.IsOnline());
    EXPECT_EQ(client.Retuning(69, 0), 0.0);
}

TEST_F(MtsClientTest, UnusableFrequenciesKeepEqualTemperamentAndTargetsStayOnTheKeyboard)
{
    MtsClient client(library);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each value fails the finite-and-positive test, so the offset is exactly 0 and EXPECT_EQ
    // needs no tolerance. NaN never matches the cache and is judged anew on each call.
    for (double hz : {0.0, -440.0, nan, inf})
    {
        master.SetFrequency(kAllChannels, 69, hz);
        EXPECT_EQ(client.Retuning(69, 0), 0.0) << hz;
        EXPECT_EQ(client.RetunedNote(69, 0), 69.0f) << hz;
    }
    // 40000 Hz lies near note 147 and 1 Hz near -36, so the two targets are clamped to 127 and 0.
    master.SetFrequency(kAllChannels, 127, 40000.0);
    master.SetFrequency(kAllChannels, 0, 1.0);
    EXPECT_EQ(client.RetunedNote(127, 0), 127.0f);
    EXPECT_EQ(client.RetunedNote(0, 0), 0.0f);
    // 128 is the first note past the table and is refused before any lookup.
    EXPECT_EQ(client.Retuning(128, 0), 0.0);
    EXPECT_FALSE(client.ShouldFilter(200, 0));
}

// The process-wide library honours the override at load; run with the
// variable set by its own test entry, skipped otherwise.
TEST(MtsProcessLibrary, OpensTheOverrideAtLoad)
{
    // The process-wide library reads the variable once, while loading, so setting it inside the
    // test would come too late.
    if (std::getenv(MtsLibrary::kOverrideVariable) == nullptr)
        GTEST_SKIP() << "needs " << MtsLibrary::kOverrideVariable;
    EXPECT_TRUE(MtsLibrary::Process().IsBound());
    FakeMaster master;
    master.SetFrequency(kAllChannels, 69, 432.0);
    // Declared after master, so it deregisters before the fake is reset and its handle closed.
    MtsClient client;
    EXPECT_TRUE(client.IsOnline());
    EXPECT_NEAR(client.Retuning(69, 0), 12.0 * std::log2(432.0 / 440.0), 1e-12);
}

TEST(MtsProcessLibrary, WithoutAMasterNothingIsBound)
{
    const char* overridePath = std::getenv(MtsLibrary::kOverrideVariable);
    // A library at either standard path could have been bound at load, which would make the checks
    // below depend on the machine.
    if (overridePath != nullptr || std::filesystem::exists(MtsLibrary::kSystemPath) ||
        std::filesystem::exists(MtsLibrary::kLocalPath))
        GTEST_SKIP() << "a master library is installed or overridden";
    EXPECT_FALSE(MtsLibrary::Process().IsBound());
    MtsClient client;
    EXPECT_FALSE(client.IsOnline());
    EXPECT_EQ(client.Retuning(69, 0), 0.0);
}

} // namespace
} // namespace Brenvik::Processor
