/*
 * Drives PerfMeasureSet without a logger: the fixture hands each set its own buffer index, so a
 * test chooses the recording buffer by writing that index. Fixed nanosecond values go in through
 * AddMeasure, and the printed text, statistics or counters are compared exactly. Tests that run
 * the real clock through Start and Stop check only sample counts, wide bounds or allocations. A
 * reference or histogram is set before the values it applies to, because it decides how a value is
 * recorded.
 */
#include "basictools/perf/PerfMeasureSet.h"

#include <sstream>

#include <gtest/gtest.h>

#include "basictools/testing/AllocationHooks.h"

namespace Brenvik
{
namespace
{

class PerfMeasureSetTest : public ::testing::Test
{
protected:
    // The factor of 0.001 microseconds per tick makes one counter tick count as one nanosecond:
    // Stop computes ticks * 1000 * 0.001.
    std::unique_ptr<PerfMeasureSet> MakeSet(std::vector<std::string> names, uint32_t unit = 1,
                                            bool enabled = true)
    {
        return std::make_unique<PerfMeasureSet>(names, unit, &mIndex, 0.001, enabled);
    }

    static PerfLoggerConf Histogram(int32_t bars, int32_t height, int64_t minNs, int64_t maxNs,
                                    int32_t charset = PerfLoggerConf::kAscii)
    {
        PerfLoggerConf conf;
        conf.barCount = bars;
        conf.height = height;
        conf.minDuration = minNs;
        conf.maxDuration = maxNs;
        conf.charset = charset;
        return conf;
    }

    // Sets keep a pointer to this index, so they must not outlive the fixture. 0 or 1 selects the
    // buffer that AddMeasure writes.
    std::atomic<uint32_t> mIndex{0};
};

TEST_F(PerfMeasureSetTest, DurationLinesOnlyForColumnsWithSamples)
{
    auto set = MakeSet({"process", "slot0", "audio wait"});
    // Printing truncates to whole microseconds: 1000 and 3500 average 2250 ns, shown as 2us, the
    // maximum 3500 as 3us, and 999 as 0us. Column 1 gets no value and so no line.
    set->AddMeasure(0, 1000);
    set->AddMeasure(0, 3500);
    set->AddMeasure(2, 999);
    std::ostringstream out;
    EXPECT_TRUE(set->PrintStatistics(out, 12, 0, true));
    EXPECT_EQ(out.str(), "process     | Avg: 2us, Min: 1us, Max: 3us, N: 2.\n"
                         "audio wait  | Avg: 0us, Min: 0us, Max: 0us, N: 1.\n");
    std::ostringstream other;
    EXPECT_FALSE(set->PrintStatistics(other, 12, 1, true));
    EXPECT_EQ(other.str(), "");

    // A named set heads its lines with the name, and an idle buffer prints
    // neither.
    set->SetName("process@48000");
    std::ostringstream named;
    EXPECT_TRUE(set->PrintStatistics(named, 12, 0, false));
    EXPECT_EQ(named.str(), "process@48000:\n"
                           "process     | Avg: 2us, Min: 1us, Max: 3us, N: 2.\n"
                           "audio wait  | Avg: 0us, Min: 0us, Max: 0us, N: 1.\n");
    EXPECT_FALSE(set->PrintStatistics(other, 12, 1, false));
    EXPECT_EQ(other.str(), "");
}

TEST_F(PerfMeasureSetTest, RatioLinesCountOverrunsAndTakeColours)
{
    struct Case
    {
        std::vector<int64_t> values;
        bool colour;
        const char* expected;
    };
    // The reference is 1000 ns, so 500 and 1500 become 50% and 150%. Exactly 1000 is coloured red
    // at 100.0% yet not counted as above 100%. At 5.0% no colour is opened, but the reset sequence
    // is still written; without colour, neither appears.
    const Case cases[] = {
        {{500, 1500},
         true,
         "\x1b[1;31mslot0\x1b[0m| Avg: 100.0%, Min: 50.0%, Max: \x1b[1;31m150.0\x1b[0m%. >100%: 1, N: 2.\n"},
        {{1000},
         true,
         "\x1b[1;31mslot0\x1b[0m| Avg: 100.0%, Min: 100.0%, Max: \x1b[1;31m100.0\x1b[0m%. >100%: 0, N: 1.\n"},
        {{400, 200},
         true,
         "\x1b[1;33mslot0\x1b[0m| Avg: 30.0%, Min: 20.0%, Max: \x1b[1;33m40.0\x1b[0m%. >100%: 0, N: 2.\n"},
        {{100},
         true,
         "\x1b[1;32mslot0\x1b[0m| Avg: 10.0%, Min: 10.0%, Max: \x1b[1;32m10.0\x1b[0m%. >100%: 0, N: 1.\n"},
        {{50}, true, "slot0\x1b[0m| Avg:  5.0%, Min:  5.0%, Max:  5.0\x1b[0m%. >100%: 0, N: 1.\n"},
        {{2000}, false, "slot0| Avg: 200.0%, Min: 200.0%, Max: 200.0%. >100%: 1, N: 1.\n"},
    };
    for (const Case& c : cases)
    {
        auto set = MakeSet({"slot0"});
        set->SetReferenceDuration(0, 1000);
        for (int64_t value : c.values)
            set->AddMeasure(0, value);
        std::ostringstream out;
        EXPECT_TRUE(set->PrintStatistics(out, 5, 0, c.colour));
        EXPECT_EQ(out.str(), c.expected);
    }
}

TEST_F(PerfMeasureSetTest, ReferenceChangeRestartsTheEntryAndRetiredBufferResets)
{
    auto set = MakeSet({"process"});
    set->AddMeasure(0, 5000);
    set->SetReferenceDuration(0, 2000); // duration -> ratio: entry restarted
    EXPECT_TRUE(set->GetStatistics(0, 0).ratioMode);
    EXPECT_EQ(set->GetStatistics(0, 0).count, 0u);
    set->SetReferenceDuration(0, 4000); // ratio -> ratio: kept
    // 1000 against 4000 is a ratio of 0.25: ratioSamples grows, while count, which in ratio mode
    // holds only values above the reference, stays 0.
    set->AddMeasure(0, 1000);
    set->SetReferenceDuration(0, 4000);
    EXPECT_EQ(set->GetStatistics(0, 0).ratioSamples, 1u);

    // The switch above restarted only the current buffer's entry; ResetBuffer gives buffer 1 its
    // mode from the column's reference before recording moves there.
    set->ResetBuffer(1);
    EXPECT_TRUE(set->GetStatistics(1, 0).ratioMode);
    mIndex = 1;
    // 8000 is twice the reference, so it raises count in buffer 1, and buffer 0 keeps its single
    // sample.
    set->AddMeasure(0, 8000);
    EXPECT_EQ(set->GetStatistics(1, 0).count, 1u);
    EXPECT_EQ(set->GetStatistics(0, 0).ratioSamples, 1u);
}

TEST_F(PerfMeasureSetTest, DisabledSetRecordsNothingAndBadColumnsAreIgnored)
{
    auto set = MakeSet({"process"}, 1, false);
    set->Start(0);
    set->Stop(0);
    set->AddMeasure(0, 100);
    EXPECT_EQ(set->GetStatistics(0, 0).count, 0u);

    auto enabled = MakeSet({"process"});
    enabled->Start(7);
    enabled->Stop(7);
    enabled->AddMeasure(7, 100);
    enabled->SetReferenceDuration(7, 100);
    enabled->Stop(0); // never started, nothing accumulated: no sample
    EXPECT_EQ(enabled->GetStatistics(0, 0).count, 0u);
    // A started column yields a sample even when no ticks pass, because Stop records whenever
    // start is nonzero.
    enabled->Start(0);
    enabled->Stop(0);
    EXPECT_EQ(enabled->GetStatistics(0, 0).count, 1u);
    EXPECT_GE(enabled->GetStatistics(0, 0).minimum, 0);
}

TEST_F(PerfMeasureSetTest, StartStopTimeAgainstTheCalibratedCounter)
{
    const double factor = PerfMeasureSet::MeasureTickFactor();
    ASSERT_GT(factor, 0.0);
    PerfMeasureSet set({"sleep"}, 0, &mIndex, factor, true);
    set.Start(0);
    usleep(20000);
    set.Stop(0);
    // With one sample the maximum is the measured time in raw nanoseconds. It begins at 0, so a
    // lost sample fails the lower bound; the upper bound leaves room for a late wake-up from the
    // 20 ms sleep.
    const int64_t measured = set.GetStatistics(0, 0).maximum;
    EXPECT_GT(measured, 15000000);
    EXPECT_LT(measured, 2000000000);
}

TEST_F(PerfMeasureSetTest, HistogramBucketsAndNormalisedSettings)
{
    auto set = MakeSet({"process"}, 1);
    // Each setting is out of range: 50 bars become 20, height 0 becomes 1, and the reversed limits
    // are swapped.
    set->EnableHistogram(0, Histogram(50, 0, 2000, 1000));
    const PerfLoggerConf& settings = set->GetHistogramSettings();
    EXPECT_EQ(settings.barCount, 20);
    EXPECT_EQ(settings.height, 1);
    EXPECT_EQ(settings.minDuration, 1000);
    EXPECT_EQ(settings.maxDuration, 2000);
    // Twenty bars over 1000 to 2000 ns are 50 ns wide, so 1049 falls in bar 0 and 1050 in bar 1.
    // The upper limit is exclusive: 2000 counts as above the range, along with 5000.
    for (int64_t value : {999, 1000, 1049, 1050, 1999, 2000, 5000})
        set->AddMeasure(0, value);
    const auto& counters = set->GetCounters(0);
    EXPECT_EQ(counters[PerfMeasureSet::kBelowRangeCounter], 1u);
    EXPECT_EQ(counters[0], 2u);
    EXPECT_EQ(counters[1], 1u);
    EXPECT_EQ(counters[19], 1u);
    EXPECT_EQ(counters[PerfMeasureSet::kAboveRangeCounter], 2u);
    std::ostringstream out;
    EXPECT_TRUE(set->PrintHistogram(out, 0)); // one row: no division by zero

    auto equal = MakeSet({"a"});
    // Equal limits are widened by one at the top, 500 to 501 and 0.5 to 1.5, so the range is never
    // zero wide.
    PerfLoggerConf same = Histogram(-4, 3, 500, 500);
    same.minRatio = same.maxRatio = 0.5f;
    equal->EnableHistogram(0, same);
    EXPECT_EQ(equal->GetHistogramSettings().barCount, 0);
    EXPECT_EQ(equal->GetHistogramSettings().maxDuration, 501);
    EXPECT_FLOAT_EQ(equal->GetHistogramSettings().maxRatio, 1.5f);
}

TEST_F(PerfMeasureSetTest, HistogramDrawing)
{
    auto set = MakeSet({"process"}, 1);
    // Two bars over 1 ms are 500000 ns wide: 600000 lands in the second, and the bar edges are
    // labelled 0, 500 and 1000 in microseconds.
    set->EnableHistogram(0, Histogram(2, 4, 0, 1000000));
    std::ostringstream empty;
    EXPECT_FALSE(set->PrintHistogram(empty, 0));
    for (int64_t value : {10, 20, 30, 600000})
        set->AddMeasure(0, value);
    std::ostringstream out;
    ASSERT_TRUE(set->PrintHistogram(out, 0));
    // Three counts in the first bar: three rows of one count each.
    EXPECT_EQ(out.str(), "process:\n"
                         "  3|     ||||          |\n"
                         "   |     ||||          |\n"
                         "   |     |||| ||||     |\n"
                         "us |     0   500 1000  |\n");
}

TEST_F(PerfMeasureSetTest, HistogramLevelsOfARatioColumn)
{
    auto set = MakeSet({"slot1"}, 1);
    // The duration limits 0 to 1 would put 50 above the range. Against the reference of 100 it is
    // 0.5, inside the ratio limits, so the drawing shows that those apply.
    PerfLoggerConf conf = Histogram(1, 2, 0, 1);
    conf.minRatio = 0.f;
    conf.maxRatio = 1.f;
    conf.charset = PerfLoggerConf::kFillBlock;
    set->EnableHistogram(0, conf);
    set->SetReferenceDuration(0, 100);
    for (int i = 0; i < 8; ++i)
        set->AddMeasure(0, 50);
    set->AddMeasure(0, 150);
    std::ostringstream out;
    ASSERT_TRUE(set->PrintHistogram(out, 0));
    // 8 counts over 2 rows of 4; one count above the range shows as a
    // quarter block on the bottom row.
    EXPECT_EQ(out.str(), "slot1:\n"
                         " 8|    \u2588\u2588\u2588    |\n"
                         "  |    \u2588\u2588\u2588 \u2582\u2582\u2582|\n"
                         "% |   0  100  |\n");
}

#if MORV_HOOKS_COUNT_ALLOCATIONS

TEST_F(PerfMeasureSetTest, RecordingNeverAllocates)
{
    // Building the set and its histogram allocates, so both are done before counting starts.
    auto set = MakeSet({"process", "slot0"});
    set->EnableHistogram(0, Histogram(10, 4, 0, 1000000));
    using testing::tHookAllocations;
    using testing::tHookCounting;
    ASSERT_TRUE(testing::InstallAllocationHooks());
    tHookCounting = true;
    for (int i = 0; i < 1000; ++i)
    {
        set->Start(0);
        set->Start(1);
        set->Stop(1);
        // The reference alternates between 0 and 1000, so column 1 keeps switching between
        // durations and ratios and the restart of its entry is covered too.
        set->SetReferenceDuration(1, i % 2 ? 1000 : 0);
        set->Stop(0);
    }
    // Counting ends before the check so that allocations made by the assertion itself are left
    // out.
    tHookCounting = false;
    EXPECT_EQ(tHookAllocations, 0);
    // Proves the hook counts at all.
    tHookCounting = true;
    auto probe = std::make_unique<int>(1);
    tHookCounting = false;
    EXPECT_GT(tHookAllocations, 0);
}
#endif

} // namespace
} // namespace Brenvik
