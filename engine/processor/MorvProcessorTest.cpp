#include "engine/processor/MorvProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "basictools/log/CLog.h"
#include "engine/testing/EngineDriver.h"

namespace Brenvik::Processor {
namespace {

using engine::testing::EngineDriver;

TEST(MorvProcessorTest, OwnParametersFollowTheTree)
{
    MorvProcessor processor;
    EXPECT_EQ(processor.extraParams.size(), 149u);
    EXPECT_EQ(MorvProcessor::kFirstProcessorParamId, 2341u);
    EXPECT_EQ(processor.GetParameterCount(), 2490u);
    EXPECT_EQ(processor.inputCount, 0u);
    EXPECT_EQ(processor.outputCount, 2u);
}

TEST(MorvProcessorTest, NamesReachTheHostThroughTheEngineLibrary)
{
    EngineDriver driver;
    ASSERT_TRUE(driver.Loaded()) << driver.Error();
    const struct
    {
        uint32_t id;
        const char* name;
    } cases[] = {
        {2341, "VST3_PitchBend"}, {2346, "Panic"}, {2347, "PresetLoading"}, {2348, "GUI Visible"},
        {2349, "Synth_Master_Volume"}, {2357, "VU_LevelRight"}, {2358, "MPE_PitchBend_0"},
        {2373, "MPE_PitchBend_15"}, {2374, "MPE_Aftertouch_0"}, {2405, "MPE_Brightness_15"},
        {2406, "Master_Volume"}, {2420, "Aftertouch Type"}, {2426, "ArpSeq_On"}, {2427, "Func1_Poly"},
        {2430, "Func4_Poly"}, {2433, "Modulation_Depth"}, {2436, "Chord_Key1"}, {2444, "Chord_Key9"},
        {2445, "Chord_Key10"}, {2460, "Chord_Key25"}, {2461, "Pan_Voice1"}, {2469, "VoicePlaying1"},
        {2476, "VoicePlaying8"}, {2477, "OutOscSpread"}, {2483, "Condition"}, {2489, "ModDispersionAmount"},
        {2490, "ToolTipUpdate"}, {2491, "ToolTipText"},
    };
    for (const auto& c : cases)
    {
        ParamDescription description;
        uint32_t id = 0;
        ASSERT_TRUE(driver.Processor()->GetParameterInfo(c.id, &id, &description)) << c.id;
        EXPECT_STREQ(description.name, c.name) << c.id;
        EXPECT_EQ(id, c.id);
    }

    // The module tree is not built yet: its ids have no names and read 0.
    ParamDescription unnamed;
    EXPECT_FALSE(driver.Processor()->GetParameterDescription(36, &unnamed));
    float value = -2.0f;
    EXPECT_TRUE(driver.Processor()->GetParameter(2340, &value));
    EXPECT_EQ(value, 0.0f);
}

TEST(MorvProcessorTest, RecordsStartAtTheirInitialValues)
{
    MorvProcessor processor;
    auto record = [&processor](uint32_t id) -> dsp::ModuleParam& {
        return processor.extraParams[id - MorvProcessor::kFirstProcessorParamId];
    };
    const struct
    {
        uint32_t id;
        int32_t kind;
        float value;
        float normalized;
    } cases[] = {
        {2341, 1, -1.0f, 0.0f},   // pitch bend at the bottom
        {2349, 4, 0.0f, 1.0f},    // master volume at 0 dB
        {2358, 1, 0.0f, 0.5f},    // MPE bend centred
        {2406, 1, -60.0f, 0.0f},  // re-mapped from plain to decibels
        {2410, 18, 1.0f, 0.0f},   // UnisonNb counts from 1
        {2424, 5, -0.25f, 0.0f},
        {2433, 4, 0.0f, 0.0f},
        {2480, 18, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        dsp::ModuleParam& param = record(c.id);
        EXPECT_EQ(param.kind, c.kind) << c.id;
        EXPECT_FLOAT_EQ(param.GetValue(), c.value) << c.id;
        EXPECT_FLOAT_EQ(param.GetNormalizedValue(), c.normalized) << c.id;
    }
    EXPECT_EQ(processor.paramChanged[2406 - 2341], 1) << "a re-mapping marks the record changed";

    const struct
    {
        uint32_t id;
        float normalized;
        float value;
    } steps[] = {{2410, 1.0f, 8.0f}, {2411, 1.0f, 9.0f}, {2409, 0.5f, 4.0f}, {2483, 1.0f, 3.0f}};
    for (const auto& c : steps)
    {
        processor.SetParameter(c.id, c.normalized);
        EXPECT_FLOAT_EQ(record(c.id).GetValue(), c.value) << c.id;
    }
}

TEST(MorvProcessorTest, PresetLoadingHoldsBackReportsAndPanicResetsHard)
{
    MorvProcessor processor;
    processor.SetParameter(2347, 1.0f);
    EXPECT_TRUE(processor.presetLoading);
    processor.AddParameterChange(2343, 0.0f);
    EXPECT_EQ(processor.outputParams.Count(), 0u);

    processor.SetParameter(2347, 0.0f);
    EXPECT_FALSE(processor.presetLoading);
    EXPECT_TRUE(processor.loadedOnce);
    processor.AddParameterChange(2343, 0.0f);
    EXPECT_EQ(processor.outputParams.Count(), 1u);

    processor.MarkParametersChanged(false);
    processor.dirty = false;
    processor.SetParameter(2346, 0.0f);
    EXPECT_FALSE(processor.dirty) << "Panic below 0.5 only stores the value";
    processor.SetParameter(2346, 1.0f);
    EXPECT_TRUE(processor.dirty);
    EXPECT_TRUE(std::all_of(processor.paramChanged.begin(), processor.paramChanged.end(),
                            [](uint8_t flag) { return flag == 1; }));
}

class LogCapture : public CLog::Output
{
public:
    LogCapture()
    {
        auto config = std::make_unique<CLog::Config>();
        config->logInRelease = true;
        config->outputColors = false;
        Logger().InstallConfig(std::move(config));
        Logger().SetOutput(this);
    }
    ~LogCapture() override
    {
        Logger().SetOutput(nullptr);
        Logger().InstallConfig(nullptr);
    }
    void OnLogLine(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

TEST(MorvProcessorTest, NameBeyondTheOwnParametersIsLogged)
{
    LogCapture capture;
    MorvProcessor processor;
    char text[256] = {};
    dsp::NameBuffer buffer{sizeof(text), text, 0, 1};
    processor.GetParameterName(2490, buffer);
    EXPECT_EQ(buffer.length, 0u);
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_NE(capture.lines[0].find("paramId 2490 out of bounds. Accessing 150 additional parameters but only 149 "
                                    "ModuleParam are initialized"),
              std::string::npos)
        << capture.lines[0];
}

TEST(MorvProcessorTest, DriverRendersSilentBlocksWithChangesAndNotes)
{
    EngineDriver driver;
    ASSERT_TRUE(driver.Loaded()) << driver.Error();
    driver.SetSampleRate(48000.0f);
    EXPECT_EQ(driver.BlockSize(), 48u);
    EXPECT_EQ(driver.Processor()->GetInfo()->mBlockSize, 48);
    EXPECT_EQ(driver.Processor()->GetLatency(), 48u);

    driver.SendParameter(2342, 0.75f);
    driver.SendParameter(2490, 36.0f);
    driver.SendMidi(0x90, 60, 100);
    driver.SendMidi(0xA0, 60, 127);
    EngineDriver::Stereo out = driver.Render(10);
    ASSERT_EQ(out.left.size(), 480u);
    ASSERT_EQ(out.right.size(), 480u);
    EXPECT_TRUE(std::all_of(out.left.begin(), out.left.end(), [](float s) { return s == 0.0f; }));
    EXPECT_TRUE(std::all_of(out.right.begin(), out.right.end(), [](float s) { return s == 0.0f; }));

    float value = 0.0f;
    EXPECT_TRUE(driver.Processor()->GetParameter(2342, &value));
    EXPECT_FLOAT_EQ(value, 0.75f);
    ASSERT_EQ(driver.OutputPackets().size(), 1u);
    EXPECT_EQ(driver.OutputPackets()[0].id, 2491);
    EXPECT_EQ(driver.OutputPackets()[0].text, "29.1 Hz");
    EXPECT_TRUE(driver.OutputChanges().empty());
    EXPECT_TRUE(driver.Handler().messages.empty());
}

} // namespace
} // namespace Brenvik::Processor
