/*
 * Checks the circular delay line: plain, interpolated and all-pass reads, wrapping distances, and
 * the bookkeeping that makes unwritten positions read as silence. Most tests fill a short line
 * through LineOf with rising values, so that a value read back tells which write it came from.
 * Some also look at storage and writtenLimit directly, because correct reads alone would not show
 * how silence is kept.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/fx/delay/DelayLineBase.h"

namespace Brenvik::dsp
{
namespace
{

// Writes start, start + 1 and so on; once writes exceeds length, only the last length values
// remain.
DelayLineBase<float> LineOf(int32_t length, int writes, float start = 1.0f)
{
    DelayLineBase<float> line;
    line.Resize(length);
    for (int i = 0; i < writes; ++i)
        line.Write(start + static_cast<float>(i));
    return line;
}

TEST(DelayLineBaseTest, ReadsBackWritesAndSilenceBeyondThem)
{
    DelayLineBase<float> line = LineOf(8, 3); // wrote 1, 2, 3
    EXPECT_EQ(line.Read(1), 3.0f);
    EXPECT_EQ(line.Read(2), 2.0f);
    EXPECT_EQ(line.Read(3), 1.0f);
    for (int32_t d = 4; d <= 8; ++d)
        EXPECT_EQ(line.Read(d), 0.0f) << d;
    // Distance 0 and the length both address the next slot to be written.
    EXPECT_EQ(line.Read(0), 0.0f);

    // Eight writes fill the line and bring the writer back to position 0, where the first sample
    // still stands.
    for (int i = 4; i <= 8; ++i)
        line.Write(static_cast<float>(i));
    EXPECT_EQ(line.Read(8), 1.0f);
    EXPECT_EQ(line.Read(0), 1.0f);
    EXPECT_EQ(line.writtenLimit, 8);
}

TEST(DelayLineBaseTest, ResetSilencesOldSamplesWithoutClearingThem)
{
    DelayLineBase<float> line = LineOf(8, 20);
    line.Reset();
    for (int32_t d = -3; d <= 12; ++d)
        EXPECT_EQ(line.Read(d), 0.0f) << d;
    // Position 5 still holds 14 from before the reset, so the zeros above come from the silence
    // test and not from cleared memory.
    EXPECT_NE(line.storage[5], 0.0f);

    line.Write(42.0f);
    EXPECT_EQ(line.Read(1), 42.0f);
    // Distance 2 wraps to position 7, which holds an old sample but has not been written since the
    // reset.
    EXPECT_EQ(line.Read(2), 0.0f);
}

TEST(DelayLineBaseTest, DistancesWrapModuloTheLength)
{
    // The writer stands at position 2. Distance 1000001 gives 2 - 1000001 = -999999, which is 1
    // modulo 5, the position of the 12.
    DelayLineBase<float> line = LineOf(5, 12); // holds 8..12, 12 newest
    const struct
    {
        int32_t distance;
        float expected;
    } cases[] = {{1, 12.0f}, {5, 8.0f},        {6, 12.0f},      {-4, 12.0f},
                 {-1, 9.0f}, {1000001, 12.0f}, {-1000000, 8.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(line.Read(c.distance), c.expected) << c.distance;
}

TEST(DelayLineBaseTest, InterpolationIsExactOnParabolas)
{
    DelayLineBase<float> line;
    line.Resize(64);
    // Sample written k writes before the last: value at distance d = (d - 10)^2.
    for (int i = 40; i >= 1; --i)
        line.Write(static_cast<float>((i - 10) * (i - 10)));
    // A fraction of 0 leaves only the sample at the distance itself, so equality can be exact.
    EXPECT_EQ(line.ReadInterpolated(7, 0.0f), line.Read(7));
    for (float f : {0.25f, 0.5f, 0.8f})
    {
        const float d = 7.0f + f;
        // On a parabola y2 - ym1 equals 3 (y1 - y0), so the cubic and higher terms cancel. At 7.5
        // the value is 6.25.
        EXPECT_NEAR(line.ReadInterpolated(7, f), (d - 10.0f) * (d - 10.0f), 1e-4f) << f;
    }
}

TEST(DelayLineBaseTest, AllpassReadDelaysByTheFraction)
{
    // A slow sine through the all-pass read at 3.5 samples matches the sine
    // 3.5 samples back once the state has settled.
    DelayLineBase<float> line;
    line.Resize(32);
    const double w = 2.0 * M_PI * 0.01;
    double worst = 0.0;
    for (int n = 0; n < 400; ++n)
    {
        // Read before the write, so distance 3 is the sample of step n - 3.
        const float y = line.ReadAllpass(3, 0.5f);
        line.Write(static_cast<float>(std::sin(w * n)));
        // The first 200 samples are left out while the recursive state settles.
        if (n > 200)
            worst = std::max(worst, std::abs(y - std::sin(w * (n - 3.5))));
    }
    EXPECT_LT(worst, 2e-3);
}

TEST(DelayLineBaseTest, WriteAtMakesAPastPositionReadable)
{
    DelayLineBase<float> line = LineOf(16, 2);
    // Lands on position 13, near the end of the silent region 2..15, so the upper side is filled
    // and silentEnd drops to 13.
    line.WriteAt(5, 7.0f);
    EXPECT_EQ(line.Read(5), 7.0f);
    EXPECT_EQ(line.Read(4), 0.0f);
    EXPECT_EQ(line.Read(1), 2.0f);
    // Here the lower side is smaller: positions 2 and 3 are filled and writtenLimit rises to 5.
    line.WriteAt(-2, 9.0f); // position 4, beyond the writer
    EXPECT_EQ(line.Read(-2), 9.0f);
}

TEST(DelayLineBaseTest, WrittenThroughLinesReadAndWriteAsTheCheckedPath)
{
    DelayLineBase<float> unsized;
    DelayLineBase<float> reset = LineOf(6, 9);
    reset.Reset();
    // Write 2, then a look-ahead write at position 3 and one more write
    // close the silent region without every position having been written.
    DelayLineBase<float> closedByWriteAt = LineOf(4, 2);
    // Position 3 is the last one, so silentEnd drops to 3 while writtenLimit is still 2; the next
    // write closes the gap.
    closedByWriteAt.WriteAt(-1, 7.0f);
    const bool openAfterWriteAt = closedByWriteAt.WrittenThrough();
    closedByWriteAt.Write(5.0f);
    EXPECT_FALSE(openAfterWriteAt);

    const struct
    {
        const char* name;
        DelayLineBase<float> line;
        bool written;
    } cases[] = {
        {"unsized", unsized, false},  {"one short", LineOf(6, 5), false},
        {"full", LineOf(6, 6), true}, {"wrapped", LineOf(6, 15), true},
        {"reset", reset, false},      {"closed by WriteAt", closedByWriteAt, true},
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(c.line.WrittenThrough(), c.written) << c.name;
        if (!c.written)
            continue;
        // Two copies start from the same state, one for each path, so any difference comes from
        // the path.
        DelayLineBase<float> checked = c.line;
        DelayLineBase<float> fast = c.line;
        // Eight writes outrun the longest line here, so the writer wraps at least once.
        for (int i = 0; i < 8; ++i)
        {
            // The range reaches past both ends of the line, so wrapped distances are compared too.
            for (int32_t d = -7; d <= 13; ++d)
                ASSERT_EQ(fast.ReadWritten(d), checked.Read(d))
                    << c.name << " distance " << d << " after " << i;
            checked.Write(100.0f + static_cast<float>(i));
            fast.WriteWritten(100.0f + static_cast<float>(i));
            ASSERT_TRUE(fast.WrittenThrough()) << c.name;
        }
    }
}

TEST(DelayLineBaseTest, UnsizedLineIsSilentAndSafe)
{
    DelayLineBase<float> line;
    line.Write(1.0f);
    line.WriteAt(3, 1.0f);
    EXPECT_EQ(line.Read(1), 0.0f);
    EXPECT_EQ(line.Read(-7), 0.0f);
    EXPECT_EQ(line.ReadInterpolated(2, 0.5f), 0.0f);
    EXPECT_EQ(line.ReadAllpass(2, 0.5f), 0.0f);

    line.Resize(4);
    line.Write(3.0f);
    // Shrinking to nothing must also forget the sample just written.
    line.Resize(0);
    EXPECT_EQ(line.Read(1), 0.0f);
}

} // namespace
} // namespace Brenvik::dsp
