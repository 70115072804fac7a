/*
 * Tests how the engine follows an MTS master: the connection indicator, the filtering of notes and
 * the pitch that is really heard. The tests that need a master open the library named by the
 * override variable and steer it through its FakeMts functions before they send notes to an
 * EngineDriver. Without the variable they either skip or check plain equal temperament. The fake's
 * settings belong to the process, so each test that changes them resets them at its end.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/processor/MtsClient.h"
#include "engine/testing/EngineDriver.h"
#include "engine/testing/SignalAnalysis.h"
#include "engine/testing/TestRates.h"

namespace Brenvik::Processor
{
namespace
{

using engine::testing::EngineDriver;

constexpr uint32_t kHasMasterId = 2354;
constexpr uint32_t kVoicePlaying1Id = 2469;
using Brenvik::dsp::testing::kRate;

// One saw through an open filter, full sustain, centred bend and tuning.
const std::pair<uint32_t, float> kPlayablePatch[] = {
    {2341, 0.5f}, {2406, 1.0f}, {2408, 0.5f}, {2, 0.5f},  {16, 0.5f}, {5, 1.0f},
    {9, 1.0f},    {10, 0.0f},   {2421, 0.0f}, {36, 1.0f}, {55, 1.0f}, {73, 1.0f},
};

// The pitch of one held note, measured after the glide and envelope settle.
double PlayedFrequency(uint8_t note)
{
    // A value-returning function cannot use the fatal ASSERT macros, so a failed load is recorded
    // here and left by hand.
    EngineDriver driver;
    EXPECT_TRUE(driver.Loaded()) << driver.Error();
    if (!driver.Loaded())
        return 0.0;
    driver.SetSampleRate(kRate);
    for (const auto& [id, value] : kPlayablePatch)
        driver.SendParameter(id, value);
    driver.Render(2);
    driver.SendMidi(0x90, note, 100);
    driver.Render(100);
    // Sample rate divided by block size gives the number of blocks in about one second, long
    // enough for a steady count of zero crossings.
    const auto held = driver.Render(static_cast<uint32_t>(kRate) / driver.BlockSize());
    return dsp::testing::ZeroCrossingFrequency(held.left, kRate);
}

float Read(EngineDriver& driver, uint32_t id)
{
    // Starts at -1 so that a value that was never written matches neither 0 nor 1.
    float value = -1.0f;
    EXPECT_TRUE(driver.Processor()->GetParameter(id, &value));
    return value;
}

// Runs in the main test pass (no master) and again with the fake master
// named by the override variable.
TEST(MorvProcessorMts, IndicatorShowsWhetherAMasterIsConnected)
{
    const bool overridden = std::getenv(MtsLibrary::kOverrideVariable) != nullptr;
    if (!overridden &&
        (std::filesystem::exists(MtsLibrary::kSystemPath) || std::filesystem::exists(MtsLibrary::kLocalPath)))
        GTEST_SKIP() << "a master library is installed";
    EngineDriver driver;
    ASSERT_TRUE(driver.Loaded()) << driver.Error();
    driver.SetSampleRate(48000.0f);
    driver.Render(1);
    EXPECT_EQ(Read(driver, kHasMasterId), overridden ? 1.0f : 0.0f);
}

TEST(MorvProcessorMts, MasterFiltersNotesBeforeAnyVoiceStarts)
{
    const char* path = std::getenv(MtsLibrary::kOverrideVariable);
    if (path == nullptr)
        GTEST_SKIP() << "needs " << MtsLibrary::kOverrideVariable;
    // The loader keeps one copy of a library per process, so settings made through this handle
    // reach the same state that the engine sees when it opens this path.
    void* master = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(master, nullptr);
    auto setFiltered = reinterpret_cast<void (*)(int, int, bool)>(dlsym(master, "FakeMts_SetFiltered"));
    setFiltered(-1, 61, true);

    EngineDriver driver;
    ASSERT_TRUE(driver.Loaded()) << driver.Error();
    driver.SetSampleRate(48000.0f);
    driver.SendMidi(0x90, 61, 100);
    driver.Render(2);
    // The eight indicators have consecutive ids, 2469 to 2476.
    for (uint32_t k = 0; k < 8; ++k)
        EXPECT_EQ(Read(driver, kVoicePlaying1Id + k), 0.0f) << k;

    driver.SendMidi(0x90, 60, 100);
    driver.Render(2);
    float playing = 0.0f;
    for (uint32_t k = 0; k < 8; ++k)
        playing += Read(driver, kVoicePlaying1Id + k);
    // A sum of exactly one shows that the filter holds back key 61 alone and that key 60 starts a
    // single voice.
    EXPECT_EQ(playing, 1.0f);

    reinterpret_cast<void (*)()>(dlsym(master, "FakeMts_Reset"))();
    dlclose(master);
}

// With the master, note 69 plays at the master's 432 Hz and an untouched
// note stays where equal temperament puts it; without one, both are equal
// tempered. The oscillator's own tuning sits 0.03 % below the table.
TEST(MorvProcessorMts, NotesPlayAtTheMastersFrequencies)
{
    const char* path = std::getenv(MtsLibrary::kOverrideVariable);
    if (path == nullptr &&
        (std::filesystem::exists(MtsLibrary::kSystemPath) || std::filesystem::exists(MtsLibrary::kLocalPath)))
        GTEST_SKIP() << "a master library is installed";
    void* master = path != nullptr ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (path != nullptr)
    {
        ASSERT_NE(master, nullptr);
        reinterpret_cast<void (*)(int, int, double)>(dlsym(master, "FakeMts_SetFrequency"))(-1, 69, 432.0);
    }
    // The factor is about 0.9997: 432 Hz is expected as 431.87 and 220 Hz as 219.94. The tolerance
    // of 0.5 Hz is still far too narrow to mistake 440 for 432.
    constexpr double kOscillatorTuning = 439.87 / 440.0;
    struct Case
    {
        uint8_t note;
        double withMaster;
        double without;
    };
    for (const Case& c : {Case{69, 432.0, 440.0}, Case{57, 220.0, 220.0}})
    {
        const double expected = (master != nullptr ? c.withMaster : c.without) * kOscillatorTuning;
        EXPECT_NEAR(PlayedFrequency(c.note), expected, 0.5) << int{c.note};
    }
    if (master != nullptr)
    {
        reinterpret_cast<void (*)()>(dlsym(master, "FakeMts_Reset"))();
        dlclose(master);
    }
}

} // namespace
} // namespace Brenvik::Processor
