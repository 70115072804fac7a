/*
 * Checks the manager from the outside: blocks and frames are pushed, drained, and then read back
 * through the histories, the recording, the aggregates, the named points and the report text. Most
 * cases build the manager with false as second argument, so nothing moves until the test itself
 * calls DrainQueues, which makes capacities and sizes exact. The cases that use the real thread
 * poll with WaitFor instead, because a drain there happens at an unknown moment. Block makes the
 * input, HistoryTotals reads the history, and ValuesOf and CountOf search the report as plain
 * text.
 */
#include "PerformanceManager.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/WaitFor.h"

namespace Brenvik::JuceBrenvikLib::Performance
{
namespace
{

// Each field gets a value that can be recognised later: the main slot is twice the total, so a
// total of 2 must show up as 4, and swapped fields are noticed. The fourth slot's 9 is the marker
// that the report test searches for, so that test's other inputs must not produce the digit 9.
AudioStatistics Block(float totalMs, uint16_t samples, float rate = 48000.0f)
{
    AudioStatistics block;
    block.totalMs = totalMs;
    block.mainSlotUsPerSample = totalMs * 2.0f;
    block.slotAUsPerSample = 0.25f;
    block.slotBUsPerSample = 0.0f;
    block.fourthSlotUsPerSample = 9.0f;
    block.numSamples = samples;
    block.sampleRate = rate;
    return block;
}

// Returns the totals of the history, oldest first. The capacity and the copy are read under two
// separate locks, so the drain thread may resize the history in between. CopyAudioHistory returns
// the full history size, not the number copied, hence the smaller of the two is kept: it drops
// unused default records and never adds any.
std::vector<float> HistoryTotals(const PerformanceManagerImpl& manager)
{
    std::vector<AudioStatistics> records(manager.GetAudioHistoryCapacity());
    const size_t size = manager.CopyAudioHistory(records.data(), records.size());
    records.resize(std::min(size, records.size()));
    std::vector<float> totals;
    for (const AudioStatistics& record : records)
        totals.push_back(record.totalMs);
    return totals;
}

// The values list of one data point of a report, "" when it is absent.
std::string ValuesOf(const std::string& report, const std::string& name)
{
    // The closing quote and the comma are part of the key, so that "RenderFrame" does not match
    // "RenderFrame::Repaint".
    const std::string key = "\"name\": \"" + name + "\",";
    const size_t at = report.find(key);
    if (at == std::string::npos)
        return "<absent>";
    // Searching on from the name finds the list of this data point and not that of an earlier one.
    const size_t open = report.find("\"values\":[", at);
    const size_t close = report.find(']', open);
    // 10 is the length of "values":[ with its quotes, so "values":[1,2] gives 1,2 and an empty
    // list gives an empty string.
    return report.substr(open + 10, close - open - 10);
}

size_t CountOf(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

TEST(PerformanceManagerTest, TheInboxRefusesThe4097thBlockAndDrainsTheRestInOrder)
{
    PerformanceManagerImpl manager("Morv V", false);
    manager.StartRecording("inbox");
    for (int i = 0; i < 4096; ++i)
        ASSERT_TRUE(manager.PushAudioStatistics(Block(static_cast<float>(i), 512))) << i;
    // The total of 5000 lies outside the accepted 0 to 4095, so it would stand out below if a full
    // inbox overwrote a record instead of refusing the new one.
    EXPECT_FALSE(manager.PushAudioStatistics(Block(5000.0f, 512)));
    manager.DrainQueues();
    // One drain moves the whole inbox into the recording, while the history fed by the same pass
    // keeps just its newest records.
    EXPECT_EQ(manager.GetAudioRecordingSize(), 4096u);
    // 48000 / 512: the newest 93 blocks, oldest first.
    ASSERT_EQ(manager.GetAudioHistoryCapacity(), 93u);
    const std::vector<float> totals = HistoryTotals(manager);
    ASSERT_EQ(totals.size(), 93u);
    // The drain first fills the initial 100 places with 3996 to 4095. The resize to 93 then drops
    // the seven oldest, so the first total is 4096 - 93 = 4003 and the last is 4095.
    for (size_t i = 0; i < totals.size(); ++i)
        EXPECT_EQ(totals[i], static_cast<float>(4096 - 93 + i)) << i;
    // The drain has freed the inbox, so the producer can push again.
    EXPECT_TRUE(manager.PushAudioStatistics(Block(1.0f, 512)));
}

TEST(PerformanceManagerTest, TheAudioHistoryHoldsAboutOneSecondOfBlocks)
{
    PerformanceManagerImpl manager("Morv V", false);
    // The capacity before a first block has told the rate and the block size.
    EXPECT_EQ(manager.GetAudioHistoryCapacity(), 100u);
    for (int i = 0; i < 200; ++i)
        manager.PushAudioStatistics(Block(static_cast<float>(i), 512));
    manager.DrainQueues();
    EXPECT_EQ(manager.GetAudioHistoryCapacity(), 93u);
    // 48000 / 128 = 375, but the resize comes after the records are stored. The history holds 107
    // to 199 in 93 places when block 200 arrives, so 107 is pushed out before the capacity grows.
    // That leaves 93 records, from 108 to 200.
    manager.PushAudioStatistics(Block(200.0f, 128));
    manager.DrainQueues();
    EXPECT_EQ(manager.GetAudioHistoryCapacity(), 375u);
    const std::vector<float> totals = HistoryTotals(manager);
    ASSERT_EQ(totals.size(), 93u);
    EXPECT_EQ(totals.front(), 108.0f);
    EXPECT_EQ(totals.back(), 200.0f);
    // Neither an empty block nor a rate below one block changes the history
    // into one that divides by zero or holds nothing.
    const std::pair<uint16_t, float> odd[] = {{0, 48000.0f}, {512, 100.0f}, {512, NAN}};
    for (const auto& [samples, rate] : odd)
    {
        // The cases build on each other. Zero samples skip the resize and leave 375; 100 / 512 is
        // 0 as an integer and is raised to 1; NaN fails both range comparisons, so it is never
        // cast to an integer and the capacity stays 1.
        manager.PushAudioStatistics(Block(1.0f, samples, rate));
        manager.DrainQueues();
        EXPECT_GE(manager.GetAudioHistoryCapacity(), 1u) << samples << " " << rate;
    }
}

TEST(PerformanceManagerTest, RecordingsKeepTheirBlocksUntilTheNextStart)
{
    Brenvik::testing::LogCapture capture({"performance"}, kLogWarning);
    PerformanceManagerImpl manager("Morv V", false);
    manager.StartRecording("first");
    for (int i = 0; i < 3; ++i)
        manager.PushAudioStatistics(Block(1.0f, 512));
    // Needed before the stop: StopRecording drains by itself only for a manager served by the
    // thread, so here undrained blocks would miss the recording.
    manager.DrainQueues();
    manager.StopRecording();
    EXPECT_EQ(manager.GetAudioRecordingSize(), 3u);
    EXPECT_EQ(manager.GetLastRecordingName(), "first");
    // Blocks after the stop go to the history only.
    manager.PushAudioStatistics(Block(1.0f, 512));
    manager.DrainQueues();
    EXPECT_EQ(manager.GetAudioRecordingSize(), 3u);

    // A stop without a start logs a warning and still copies the empty current name over the last
    // one, so "first" is gone afterwards. The recorded blocks are not touched.
    manager.StopRecording();
    EXPECT_EQ(capture.Matching("Stopped recording, but no recording was started.").size(), 1u);
    EXPECT_EQ(manager.GetLastRecordingName(), "");

    manager.StartRecording("second");
    manager.PushAudioStatistics(Block(1.0f, 512));
    manager.DrainQueues();
    // The start clears the block recorded under "second" at once, without a stop in between.
    manager.StartRecording("third");
    EXPECT_EQ(capture
                  .Matching("Starting a new recording while another was active. Discarding previous with "
                            "name:second")
                  .size(),
              1u);
    EXPECT_EQ(manager.GetAudioRecordingSize(), 0u);
}

TEST(PerformanceManagerTest, NamedDataPointsKeepTwoCharactersOfTheirUnitAndCountSaturates)
{
    PerformanceManagerImpl manager("Morv V", false);
    // The cut is made at two bytes and moves back if it would split a character. "\xC2\xB5s" is
    // cut before the s and keeps its two-byte character whole. In "a\xC3\xA9" the byte after the
    // cut is a continuation byte, so the end moves from 2 to 1 and only "a" remains.
    const std::pair<std::string, std::string> units[] = {
        {"count", "co"}, {"s", "s"}, {"", ""}, {"\xC2\xB5s", "\xC2\xB5"}, {"a\xC3\xA9", "a"}};
    for (const auto& [given, kept] : units)
    {
        manager.SetNamedDataPoint("point", given, 1.5f);
        // Starts as a non-empty string, so that the case with the empty unit proves that the
        // lookup wrote to it.
        std::string unit = "x";
        float value = 0.0f;
        ASSERT_TRUE(manager.GetNamedDataPoint("point", unit, value));
        EXPECT_EQ(unit, kept) << given;
        EXPECT_EQ(value, 1.5f);
    }
    // More sets than a uint16_t can count: a wrapping counter would end at 70000 - 65536 = 4464
    // instead of staying at 65535.
    for (int i = 0; i < 70000; ++i)
        manager.SetNamedDataPoint("many", "ms", static_cast<float>(i));
    EXPECT_EQ(manager.GetNamedDataPointCount("many"), 65535u);
    // A failed lookup must leave the caller's variables as they were, so both start with values
    // that can be recognised.
    std::string unit = "left";
    float value = 7.0f;
    manager.ClearNamedDataPoints();
    EXPECT_FALSE(manager.GetNamedDataPoint("many", unit, value));
    EXPECT_EQ(unit, "left");
    EXPECT_EQ(value, 7.0f);
}

TEST(PerformanceManagerTest, TheFirstFrameWithAGpuTimeMarksTheFirstOnscreenPaint)
{
    PerformanceManagerImpl manager("Morv V", false);
    std::string unit;
    float value = 0.0f;
    // A GPU time of exactly 0 does not count as a paint: the frame is stored, but the mark stays
    // pending for a later one.
    manager.PushRenderStatistics(FrameStatistics{});
    EXPECT_FALSE(manager.GetNamedDataPoint("First onscreen paint", unit, value));
    FrameStatistics painted;
    painted.gpu = 2.0f;
    manager.PushRenderStatistics(painted);
    // No drain is needed here, since the push itself sets the data point on the calling thread.
    ASSERT_TRUE(manager.GetNamedDataPoint("First onscreen paint", unit, value));
    EXPECT_EQ(unit, "s");
    EXPECT_GT(value, 0.0f);
    manager.PushRenderStatistics(painted);
    // The first painted frame cleared the pending flag, so the second neither sets the point again
    // nor raises its count.
    EXPECT_EQ(manager.GetNamedDataPointCount("First onscreen paint"), 1u);
    manager.DrainQueues();
    // CopyRenderHistory takes no size and writes the whole history, so the buffer must have room
    // for the full capacity.
    std::vector<FrameStatistics> frames(IPerformanceManager::kRenderHistoryCapacity);
    EXPECT_EQ(manager.CopyRenderHistory(frames.data()), 3u);
}

TEST(PerformanceManagerTest, AggregatesGiveMinimumMaximumAndMeanOfTheHistory)
{
    PerformanceManagerImpl manager("Morv V", false);
    // Out of order on purpose, so that neither the first nor the last value is the maximum. The
    // running mean goes 1, 2.5, 2.5.
    for (const float total : {1.0f, 4.0f, 2.5f})
        manager.PushAudioStatistics(Block(total, 512));
    manager.DrainQueues();
    manager.ComputeAggregates();
    // ComputeAggregates returns early while aggregates are off, so the struct still holds its
    // initial zeros although the history has three blocks.
    EXPECT_EQ(manager.GetAudioAggregate().maximum[0], 0.0f) << "off until enabled";
    manager.SetAggregatesEnabled(true);
    manager.ComputeAggregates();
    const StatisticsAggregate audio = manager.GetAudioAggregate();
    EXPECT_EQ(audio.minimum[0], 1.0f);
    EXPECT_EQ(audio.maximum[0], 4.0f);
    EXPECT_FLOAT_EQ(audio.mean[0], 2.5f);
    // Index 1 is the main slot, twice the total in each block: (2 + 8 + 5) / 3 = 5.
    EXPECT_FLOAT_EQ(audio.mean[1], 5.0f);
    EXPECT_EQ(audio.mean[4], 9.0f);
    // Audio has five time fields, while the arrays have seven places for the frame fields; the
    // last two are never written for audio.
    EXPECT_EQ(audio.mean[5], 0.0f);
    // An empty frame history leaves its aggregate alone.
    EXPECT_EQ(manager.GetRenderAggregate().maximum[1], 0.0f);
}

// The thread starts with the first manager and stops with the last, and it
// fills the histories without a recording.
TEST(PerformanceManagerTest, TheDrainThreadRunsWhileAnyManagerLives)
{
    auto first = std::make_unique<PerformanceManagerImpl>("Morv V");
    auto second = std::make_unique<PerformanceManagerImpl>("Morv V");
    // No wait is needed: the running flag is set before the thread is created, within the first
    // manager's constructor.
    EXPECT_TRUE(first->IsThreadRunning());
    EXPECT_TRUE(first->IsAudioCollectionActive());
    FrameStatistics frame;
    frame.gpu = 1.0f;
    EXPECT_TRUE(first->PushRenderStatistics(frame));
    first->PushAudioStatistics(Block(3.0f, 512));
    // A null destination copies nothing and just returns the size, which makes it a cheap
    // condition to poll.
    ASSERT_TRUE(Brenvik::testing::WaitFor(
        [&] { return first->CopyAudioHistory(nullptr, 0) > 0 && first->CopyRenderHistory(nullptr) > 0; }))
        << "the drain thread never took the block and the frame outside a recording";
    EXPECT_EQ(first->GetAudioRecordingSize(), 0u);
    // So a history-only report outside a recording holds the block.
    DumpOptions historyOnly;
    historyOnly.historyOnly = true;
    EXPECT_EQ(ValuesOf(first->BuildReport(historyOnly, "d"), "AudioProcessing:total time"), "3");
    second.reset();
    EXPECT_TRUE(first->IsThreadRunning()) << "one manager still lives";
    // A recording keeps the blocks that came before its stop.
    first->StartRecording("one");
    first->PushAudioStatistics(Block(4.0f, 512));
    // No wait for the thread before this stop. Either the thread has already moved the block into
    // the recording, or the stop drains it under the same lock, so the count is exact.
    first->StopRecording();
    EXPECT_EQ(first->GetAudioRecordingSize(), 1u);
    EXPECT_TRUE(first->IsThreadRunning()) << "the thread stopped with the recording";
    // Removing the last manager joins the thread before the reset returns, so the next lines need
    // no polling.
    first.reset();
    PerformanceManagerImpl unthreaded("Morv V", false);
    EXPECT_FALSE(unthreaded.IsThreadRunning()) << "the thread outlived the last manager";
    // Shares the thread object that unthreaded keeps alive; being the first manager on its list,
    // it starts the thread.
    PerformanceManagerImpl third("Morv V");
    EXPECT_TRUE(third.IsThreadRunning()) << "a new manager starts the thread again";
}

TEST(PerformanceManagerTest, AnIdleDrainThreadSleepsUntilTheNextBlockOrFrame)
{
    PerformanceManagerImpl manager("Morv V");
    manager.PushAudioStatistics(Block(1.0f, 512));
    ASSERT_TRUE(Brenvik::testing::WaitFor([&] { return manager.CopyAudioHistory(nullptr, 0) == 1; }));
    // Takes at least a quarter of a second, since the inboxes must stay empty for kIdleBeforeSleep
    // before the thread sleeps.
    ASSERT_TRUE(Brenvik::testing::WaitFor([&] { return manager.IsThreadAsleep(); }))
        << "with every inbox empty the thread kept polling";
    EXPECT_TRUE(manager.IsAudioCollectionActive()) << "a sleeping thread still collects";

    manager.PushAudioStatistics(Block(2.0f, 512));
    EXPECT_TRUE(Brenvik::testing::WaitFor([&] { return manager.CopyAudioHistory(nullptr, 0) == 2; }))
        << "a block did not wake the thread";
    // The thread must be asleep again, or the frame would be found by ordinary polling and the
    // wake from the render side would go untested.
    ASSERT_TRUE(Brenvik::testing::WaitFor([&] { return manager.IsThreadAsleep(); }));
    FrameStatistics frame;
    frame.renderFrame = 3.0f;
    manager.PushRenderStatistics(frame);
    EXPECT_TRUE(Brenvik::testing::WaitFor([&] { return manager.CopyRenderHistory(nullptr) == 1; }))
        << "a frame did not wake the thread";
}

// A host that plays, stops long enough for the drain thread to fall asleep,
// and plays again: the recording holds every block in order, and after each
// stretch the history ends with its last block without waiting for a stop.
TEST(PerformanceManagerTest, WhileTheHostPlaysTheHistoryAndTheRecordingHoldEveryBlock)
{
    PerformanceManagerImpl manager("Morv V");
    manager.StartRecording("play");
    constexpr int kStretches = 3;
    constexpr int kBlocksPerStretch = 400;
    int pushed = 0;
    for (int stretch = 0; stretch < kStretches; ++stretch)
    {
        // Makes each stretch begin with a push that has to wake the thread.
        ASSERT_TRUE(Brenvik::testing::WaitFor([&] { return manager.IsThreadAsleep(); }));
        for (int i = 0; i < kBlocksPerStretch; ++i)
        {
            // A stretch of 400 blocks fits into the inbox of 4096 even if the thread never ran in
            // the meantime, so a refused push is a real failure and not a matter of timing.
            ASSERT_TRUE(manager.PushAudioStatistics(Block(static_cast<float>(pushed++), 512)));
            // A host's blocks come apart in time; some land while a drain runs.
            if (i % 8 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        ASSERT_TRUE(Brenvik::testing::WaitFor(
            [&]
            {
                const std::vector<float> totals = HistoryTotals(manager);
                return !totals.empty() && totals.back() == static_cast<float>(pushed - 1);
            }))
            << "the last block of stretch " << stretch << " stayed in the inbox";
        const std::vector<float> totals = HistoryTotals(manager);
        ASSERT_EQ(totals.size(), 93u);
        // Nothing is pushed now, so the history stands still. After the first stretch it holds 307
        // to 399, after the third 1107 to 1199.
        for (size_t k = 0; k < totals.size(); ++k)
            EXPECT_EQ(totals[k], static_cast<float>(pushed - 93 + static_cast<int>(k)));
    }
    manager.StopRecording();
    ASSERT_EQ(manager.GetAudioRecordingSize(), static_cast<size_t>(pushed));
    std::string expected;
    for (int i = 0; i < pushed; ++i)
        expected += (i == 0 ? "" : ",") + std::to_string(i);
    EXPECT_EQ(ValuesOf(manager.BuildReport(DumpOptions{}, "d"), "AudioProcessing:total time"), expected);
}

// ---- The report. ----

TEST(PerformanceReportTest, AnEmptyManagerReportsSixEmptyFrameMeasures)
{
    PerformanceManagerImpl manager("Morv V", false);
    const std::string report = manager.BuildReport(DumpOptions{}, "20260101-090807");
    std::string expected =
        "{\n  \"testSuites\": [\n    {\n      \"name\": \"Morv V\",\n      \"date\": \"20260101-090807\",\n"
        "      \"tests\": [\n        {\n          \"name\": \"Unnamed\",\n          \"dataPoints\": [\n";
    // The order is part of the expected text. The time since the previous frame is collected but
    // is no measure of the report.
    const char* const names[] = {"RenderFrame",
                                 "RenderFrame::MessageManagerLock",
                                 "RenderFrame::Repaint",
                                 "RenderFrame::RenderOpenGL",
                                 "RenderFrame::SwapBuffers",
                                 "GPU"};
    bool first = true;
    for (const char* name : names)
    {
        // The comma opens the next entry's line instead of closing the one before; the comparison
        // is exact, so the layout has to match to the byte.
        expected += first ? "" : ",";
        first = false;
        expected += std::string("            {\n              \"name\": \"") + name +
                    "\",\n              \"unit\": \"ms\",\n              \"values\":[]\n            }\n";
    }
    expected += "          ]\n        }\n      ]\n    }\n  ]\n}\n";
    EXPECT_EQ(report, expected);
}

TEST(PerformanceReportTest, MeasuresComeFromTheRecordingOrElseTheHistory)
{
    PerformanceManagerImpl manager("Morv V", false);
    manager.SetNamedDataPoint("Audio Engine Creation", "ms", 12.0f);
    // Picked for the number format: a plain fraction, a value that needs an exponent, and one
    // rounded to six significant digits, 123456.7 to 123457.
    for (const float total : {0.25f, 1.5e-05f, 123456.7f})
        manager.PushAudioStatistics(Block(total, 512));
    // Has to come before StartRecording. A block joins the recording if one is on when it is
    // drained, not when it was pushed, so without this line the three blocks would be recorded
    // too.
    manager.DrainQueues();
    manager.StartRecording("take \"one\"");
    manager.PushAudioStatistics(Block(1.0f, 512));
    manager.PushAudioStatistics(Block(2.0f, 256));
    FrameStatistics frame;
    frame.renderFrame = 4.0f;
    // NaN has no JSON number and is expected as null. It also fails both comparisons of the first
    // paint check, so no extra named point appears in the counts below.
    frame.gpu = NAN;
    manager.PushRenderStatistics(frame);
    manager.DrainQueues();
    manager.StopRecording();

    const std::string recorded = manager.BuildReport(DumpOptions{}, "d");
    EXPECT_NE(recorded.find("\"name\": \"take \\\"one\\\"\","), std::string::npos) << recorded;
    EXPECT_EQ(ValuesOf(recorded, "Audio Engine Creation"), "12");
    EXPECT_EQ(ValuesOf(recorded, "AudioProcessing:total time"), "1,2");
    EXPECT_EQ(ValuesOf(recorded, "AudioProcessing:NumSamples"), "512,256");
    EXPECT_EQ(ValuesOf(recorded, "AudioProcessing:MainSlot"), "2,4");
    EXPECT_EQ(ValuesOf(recorded, "AudioProcessing:SlotA"), "0.25,0.25");
    EXPECT_EQ(ValuesOf(recorded, "RenderFrame"), "4");
    EXPECT_EQ(ValuesOf(recorded, "GPU"), "null");
    // One named point and six frame measures leave five for audio.
    EXPECT_EQ(CountOf(recorded, "\"unit\""), 12u) << recorded;
    EXPECT_EQ(recorded.find("9"), std::string::npos) << "the fourth slot is never reported";

    DumpOptions historyOnly;
    historyOnly.historyOnly = true;
    historyOnly.includeNamedDataPoints = false;
    const std::string history = manager.BuildReport(historyOnly, "d");
    // The three earlier blocks and the two recorded ones: a drain during a recording feeds the
    // history as well.
    EXPECT_EQ(ValuesOf(history, "AudioProcessing:total time"), "0.25,1.5e-05,123457,1,2");
    EXPECT_EQ(ValuesOf(history, "Audio Engine Creation"), "<absent>");
    EXPECT_EQ(manager.GetAudioRecordingSize(), 2u) << "a history-only report keeps the recording";

    DumpOptions onlyNamed;
    onlyNamed.includeAudio = onlyNamed.includeRender = false;
    EXPECT_EQ(CountOf(manager.BuildReport(onlyNamed, "d"), "\"unit\""), 1u);
}

TEST(PerformanceReportTest, EqualBlockSizesAreReportedOnce)
{
    PerformanceManagerImpl manager("Morv V", false);
    for (int i = 0; i < 3; ++i)
        manager.PushAudioStatistics(Block(1.0f, 512));
    manager.DrainQueues();
    // Compare "512,256" in the test above: the list is written in full when the sizes differ.
    EXPECT_EQ(ValuesOf(manager.BuildReport(DumpOptions{}, "d"), "AudioProcessing:NumSamples"), "512");
}

TEST(PerformanceReportTest, AClearingDumpWritesTheFileAndEmptiesTheRecording)
{
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("perf-report-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    PerformanceManagerImpl manager("Morv V", false);
    // Drained before the recording starts, so its total of 3 is in the history alone and shows
    // which source a report used.
    manager.PushAudioStatistics(Block(3.0f, 512));
    manager.DrainQueues();
    manager.StartRecording("take");
    manager.PushAudioStatistics(Block(1.0f, 512));
    manager.DrainQueues();
    manager.StopRecording();
    DumpOptions clearing;
    clearing.clearAfterDump = true;
    const std::string path = (folder / "perflog.json").string();
    ASSERT_TRUE(manager.DumpStats(path, clearing));
    std::ifstream file(path);
    const std::string first((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(first.find("\"name\": \"take\""), std::string::npos);
    EXPECT_TRUE(std::regex_search(first, std::regex("\"date\": \"[0-9]{8}-[0-9]{6}\"")));
    EXPECT_EQ(ValuesOf(first, "AudioProcessing:total time"), "1");
    EXPECT_EQ(manager.GetAudioRecordingSize(), 0u);
    EXPECT_EQ(manager.GetLastRecordingName(), "");
    const std::string second = manager.BuildReport(DumpOptions{}, "d");
    EXPECT_NE(second.find("\"name\": \"Unnamed\""), std::string::npos);
    // With the recording cleared, the report falls back to the history, which the clearing dump
    // has left intact.
    EXPECT_EQ(ValuesOf(second, "AudioProcessing:total time"), "3,1");

    {
        Brenvik::testing::LogCapture capture({"performance"}, kLogNotice);
        // The parent folder is never created, so the file cannot be opened.
        const std::string bad = (folder / "missing" / "perflog.json").string();
        EXPECT_FALSE(manager.DumpStats(bad, clearing));
        EXPECT_EQ(capture.Matching("Failed to open file for write:" + bad).size(), 1u);
        EXPECT_TRUE(manager.DumpStats(std::nullopt, clearing));
        EXPECT_EQ(capture.Matching("Stats dump:").size(), 1u);
        EXPECT_EQ(capture.Matching("\"testSuites\"").size(), 1u);
    }
    {
        // A capture from warning level up does not see the dump, which the capture at notice level
        // above did see.
        Brenvik::testing::LogCapture quiet({"performance"}, kLogWarning);
        EXPECT_TRUE(manager.DumpStats(std::string(), clearing));
        EXPECT_TRUE(quiet.Matching("Stats dump:").empty());
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::Performance
