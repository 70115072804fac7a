/*
 * Checks the queue in three situations: before any add, when more records arrive than fit, and
 * after a drain. The overflow case runs adds and drains in turn on one queue and reads the
 * captured log between them, because an add only counts a drop and the next drain turns that count
 * into a log line.
 */
#include "processorsdk/tools/OutputPacketManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "processorsdk/ProcessorRecords.h"

namespace Brenvik::Processor
{
namespace
{

// Must match kText in ReportDroppedOutputRecords, which is local to that function, so a change of
// wording has to be made in both places.
constexpr const char* kFullText =
    "OutputPacketManager buffer full : processorsdk/tools/OutputPacketManager45";

TEST(OutputPacketManagerTest, StartsEmptyWithUnusedRecords)
{
    OutputPacketManager<ParamChange, 256> changes;
    OutputPacketManager<OutputPacket, 10> packets;
    EXPECT_EQ(changes[0].id, -1);
    EXPECT_EQ(packets[9].id, -1);
    EXPECT_EQ(packets[9].data, nullptr);

    // Starts at 99 so that the zero below proves Drain writes the count even when it returns null.
    uint64_t count = 99;
    EXPECT_EQ(changes.Drain(count), nullptr);
    EXPECT_EQ(count, 0u);
}

TEST(OutputPacketManagerTest, KeepsCapacityDropsTheRestAndLogsOneLinePerDrain)
{
    Brenvik::testing::LogCapture log;
    OutputPacketManager<ParamChange, 256> queue;
    for (int32_t i = 0; i < 256; ++i)
        queue.AddPacket({i, 0, static_cast<float>(i) / 256.0f});
    EXPECT_TRUE(log.Lines().empty());

    queue.AddPacket({999, 0, 1.0f});
    EXPECT_EQ(queue.Count(), 256u);
    EXPECT_EQ(queue.Dropped(), 1u);
    EXPECT_TRUE(log.Lines().empty()) << "nothing is logged while adding";

    uint64_t count = 0;
    const ParamChange* list = queue.Drain(count);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(count, 256u);
    EXPECT_EQ(list[0].id, 0);
    EXPECT_EQ(list[255].id, 255);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find(kFullText), std::string::npos) << log.Lines()[0];
    EXPECT_EQ(log.Lines()[0].find("dropped"), std::string::npos) << log.Lines()[0];

    // A flood still gives a single line, which counts the drops.
    for (int32_t i = 0; i < 300; ++i)
        queue.AddPacket({i, 0, 0.0f});
    // 300 records into 256 places leave 44 drops; 45 would mean the first drain had not reset its
    // drop counter.
    queue.Drain(count);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_NE(log.Lines()[1].find(std::string(kFullText) + " (44 records dropped)"), std::string::npos)
        << log.Lines()[1];

    queue.Drain(count);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(log.Lines().size(), 2u) << "a drain without drops logs nothing";
}

TEST(OutputPacketManagerTest, DrainLeavesRecordsReadableAndRefillsFromTheStart)
{
    OutputPacketManager<ParamChange, 4> queue;
    queue.AddPacket({7, 0, 0.5f});
    queue.AddPacket({8, 0, 0.25f});
    uint64_t count = 0;
    const ParamChange* list = queue.Drain(count);
    ASSERT_EQ(count, 2u);

    EXPECT_EQ(list[1].id, 8) << "records stay until overwritten";
    // The list points into the queue's own array and a drain only resets the count, so this add
    // overwrites slot 0.
    queue.AddPacket({9, 0, 1.0f});
    EXPECT_EQ(list[0].id, 9);
    EXPECT_EQ(list[1].id, 8);
    EXPECT_EQ(queue.Count(), 1u);
}

} // namespace
} // namespace Brenvik::Processor
