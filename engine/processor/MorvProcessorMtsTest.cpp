#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/processor/MtsClient.h"
#include "engine/testing/EngineDriver.h"

namespace Brenvik::Processor
{
namespace
{

using engine::testing::EngineDriver;

constexpr uint32_t kHasMasterId = 2354;
constexpr uint32_t kVoicePlaying1Id = 2469;

float Read(EngineDriver& driver, uint32_t id)
{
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
    void* master = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(master, nullptr);
    auto setFiltered = reinterpret_cast<void (*)(int, int, bool)>(dlsym(master, "FakeMts_SetFiltered"));
    setFiltered(-1, 61, true);

    EngineDriver driver;
    ASSERT_TRUE(driver.Loaded()) << driver.Error();
    driver.SetSampleRate(48000.0f);
    driver.SendMidi(0x90, 61, 100);
    driver.Render(2);
    for (uint32_t k = 0; k < 8; ++k)
        EXPECT_EQ(Read(driver, kVoicePlaying1Id + k), 0.0f) << k;

    driver.SendMidi(0x90, 60, 100);
    driver.Render(2);
    float playing = 0.0f;
    for (uint32_t k = 0; k < 8; ++k)
        playing += Read(driver, kVoicePlaying1Id + k);
    EXPECT_EQ(playing, 1.0f);

    reinterpret_cast<void (*)()>(dlsym(master, "FakeMts_Reset"))();
    dlclose(master);
}

} // namespace
} // namespace Brenvik::Processor
