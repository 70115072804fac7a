/*
 * Tests the queued log from formatting to delivery. The first tests write parts straight into a
 * record and compare the text with that of an output stream; the later ones push lines through
 * rings of their own, drain them into a capture and check order, origin and the number of drops. A
 * private ring keeps other users of the process's ring out of the counts.
 */
#include "basictools/log/RealtimeLog.h"

#include <unistd.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"

namespace Brenvik
{
namespace
{

enum LegacyKind
{
    kLegacyThird = 3
};

// The text the record holds for the parts.
template <typename... Parts> std::string QueuedText(const Parts&... parts)
{
    // Zeroed because the Writer appends at line.length, and Begin, which normally sets it to 0, is
    // not called here.
    RealtimeLog::Line line{};
    RealtimeLog::Writer writer(line);
    (writer.Append(parts), ...);
    // The record's text has no terminator; its length alone says where it ends.
    return std::string(line.text, line.length);
}

// The text the logger's stream makes of the same parts.
template <typename... Parts> std::string StreamText(const Parts&... parts)
{
    std::ostringstream stream;
    (stream << ... << parts);
    return stream.str();
}

// Every kind of part the audio path logs prints as the logger's stream prints it.
TEST(RealtimeLogTest, PartsPrintAsTheLoggersStreamPrintsThem)
{
    const std::string name = "Cutoff";
    const std::string_view view = "view";
    const char* nullText = "no null here";
    // Each pair formats the same arguments both ways. Telling cases are the 8-bit integers, which
    // print as characters ('A', not 65), bools as 1 and 0, and floats cut to six significant
    // digits, such as 123456789.0f as 1.23457e+08.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {QueuedText("text ", name, ' ', view, nullText), StreamText("text ", name, ' ', view, nullText)},
        {QueuedText(0, -1, 4097, std::numeric_limits<int64_t>::min(), std::numeric_limits<uint64_t>::max()),
         StreamText(0, -1, 4097, std::numeric_limits<int64_t>::min(), std::numeric_limits<uint64_t>::max())},
        {QueuedText(static_cast<int16_t>(-60), static_cast<uint16_t>(9), static_cast<uint32_t>(7)),
         StreamText(static_cast<int16_t>(-60), static_cast<uint16_t>(9), static_cast<uint32_t>(7))},
        {QueuedText(static_cast<uint8_t>('A'), static_cast<int8_t>('b'), true, false),
         StreamText(static_cast<uint8_t>('A'), static_cast<int8_t>('b'), true, false)},
        {QueuedText(48000.0f, 0.1f, 0.8f, 1e-7f, 123456789.0f, -2.5f, 1.0f / 3.0f),
         StreamText(48000.0f, 0.1f, 0.8f, 1e-7f, 123456789.0f, -2.5f, 1.0f / 3.0f)},
        {QueuedText(0.0, 1e300, -0.000123456789, std::nan(""), std::numeric_limits<double>::infinity()),
         StreamText(0.0, 1e300, -0.000123456789, std::nan(""), std::numeric_limits<double>::infinity())},
        {QueuedText(kLegacyThird), StreamText(kLegacyThird)},
    };
    for (const auto& [queued, streamed] : cases)
        EXPECT_EQ(queued, streamed);
}

TEST(RealtimeLogTest, ALongLineIsCutAtTheRecordsEnd)
{
    const std::string longText(RealtimeLog::kTextSize + 40, 'x');
    // The record holds 472 characters: "ab" takes 2, the 512 x's are cut to the remaining 470, and
    // the number finds no room and adds nothing.
    EXPECT_EQ(QueuedText("ab", longText, 12345), "ab" + std::string(RealtimeLog::kTextSize - 2, 'x'));
}

// Queued lines reach the logger on the drain, with the time and thread they
// were logged from; a full ring drops lines and the drain says how many.
TEST(RealtimeLogTest, DrainHandsQueuedLinesToTheLoggerAndReportsDrops)
{
    Brenvik::testing::LogCapture capture({"process", "midi"}, kLogNotice);
    // On the heap, since 256 cells of more than 500 bytes each are a lot for a test's stack.
    auto owned = std::make_unique<RealtimeLog>();
    RealtimeLog& ring = *owned;
    BRENVIK_RT_LOG("midi", kLogInfo, "below the category's level");
    std::thread producer([&ring] { ring.Log("midi", kLogNotice, "note ", 60, " vel ", 0.5f); });
    // Joined before the drain, so exactly one line is in the ring by then.
    producer.join();
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_EQ(ring.Drain(), 1u);
    ASSERT_EQ(capture.Lines().size(), 1u);
    const std::string& line = capture.Lines()[0];
    EXPECT_NE(line.find("| midi "), std::string::npos) << line;
    EXPECT_NE(line.find("| notice  | note 60 vel 0.5\n"), std::string::npos) << line;
    // The producer's thread, not the drain's.
    EXPECT_EQ(line.find(" | T" + std::to_string(::gettid())), std::string::npos) << line;

    capture.Clear();
    for (size_t i = 0; i < RealtimeLog::kCapacity + 5; ++i)
        ring.Log("process", kLogError, "line ", i);
    // Reading the count leaves it as it is; the drain below is what clears it.
    EXPECT_EQ(ring.DroppedLines(), 5u);
    EXPECT_EQ(ring.Drain(), RealtimeLog::kCapacity);
    // One line more than was queued: the report of the drops, written after the queued lines.
    ASSERT_EQ(capture.Lines().size(), RealtimeLog::kCapacity + 1);
    EXPECT_NE(capture.Lines().front().find("| line 0\n"), std::string::npos);
    EXPECT_NE(capture.Lines().back().find("5 lines of the audio thread's log were dropped: queue full"),
              std::string::npos)
        << capture.Lines().back();
    // The ring is empty and the drop count was cleared, so neither lines nor a second report are
    // due.
    EXPECT_EQ(ring.Drain(), 0u);
}

// Several producers and a drain at once: every line arrives once, in the
// order each producer logged it, or is counted as dropped.
TEST(RealtimeLogTest, ConcurrentProducersLoseNothingUncounted)
{
    // Warning level lets the drop reports through beside the error lines of the producers.
    Brenvik::testing::LogCapture capture({"process"}, kLogWarning);
    auto owned = std::make_unique<RealtimeLog>();
    RealtimeLog& ring = *owned;
    constexpr int kProducers = 3;
    constexpr int kLinesEach = 2000;
    std::vector<std::thread> producers;
    // Counts the producers still logging, so that this thread knows how long to drain against
    // them.
    std::atomic<int> running{kProducers};
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back(
            [&ring, &running, p]
            {
                for (int i = 0; i < kLinesEach; ++i)
                    ring.Log("process", kLogError, "p", p, " #", i);
                running.fetch_sub(1);
            });
    size_t drained = 0;
    while (running.load() != 0)
        drained += ring.Drain();
    for (std::thread& producer : producers)
        producer.join();
    // Picks up what was queued after the last drain in the loop; with the producers joined,
    // nothing can follow.
    drained += ring.Drain();

    size_t dropped = 0;
    std::vector<int> last(kProducers, -1);
    for (const std::string& line : capture.Lines())
    {
        const std::string marker = "| error   | p";
        const size_t at = line.find(marker);
        // A line without the producers' marker can only be a drop report; anything else fails the
        // test.
        if (at == std::string::npos)
        {
            const size_t report = line.find(" lines of the audio thread's log were dropped");
            ASSERT_NE(report, std::string::npos) << line;
            // The count stands between the last "| " and the phrase: "| 12 lines of" gives 12.
            // Reports are summed because each drain that finds drops writes its own.
            dropped += std::stoul(line.substr(line.rfind("| ", report) + 2));
            continue;
        }
        // Reads one digit, which is enough for fewer than ten producers.
        const int producer = line[at + marker.size()] - '0';
        const int index = std::stoi(line.substr(line.find('#', at) + 1));
        // Strictly greater catches both a repeated and a reordered line, while gaps are allowed
        // because lines may be dropped.
        ASSERT_GT(index, last[static_cast<size_t>(producer)]) << line;
        last[static_cast<size_t>(producer)] = index;
    }
    // Takes the reports out of the captured lines, since Drain does not count them.
    EXPECT_EQ(drained, capture.Lines().size() - (dropped != 0 ? capture.Matching("were dropped").size() : 0));
    // Delivered and dropped lines together must make 3 * 2000 = 6000.
    EXPECT_EQ(drained + dropped, static_cast<size_t>(kProducers * kLinesEach));
}

} // namespace
} // namespace Brenvik
