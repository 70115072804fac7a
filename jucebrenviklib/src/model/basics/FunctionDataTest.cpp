/*
 * Checks the byte layout, the bounds and the clean-up of decoded points. Encoded bytes are
 * compared with literal values, while the decoding tests build their input with
 * FunctionDataRecord, so that counts and values Encode would not produce can be fed in.
 */
#include "jucebrenviklib/src/model/basics/FunctionData.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using FunctionData::Point;

// Takes the count apart from the records so that the two can disagree. Both are copied in host
// memory order, so the result matches the format only on a little-endian host where Point is three
// packed floats.
std::vector<uint8_t> FunctionDataRecord(uint32_t count, const std::vector<Point>& records, size_t size)
{
    std::vector<uint8_t> bytes(size, 0);
    if (size >= 4)
        std::memcpy(bytes.data(), &count, 4);
    // A record is copied only when it fits whole, as in Encode; the rest of the buffer stays 0.
    for (size_t i = 0; i < records.size() && 4 + 12 * (i + 1) <= size; ++i)
        std::memcpy(bytes.data() + 4 + 12 * i, &records[i], 12);
    return bytes;
}

TEST(FunctionDataTest, EncodesTheCountAndRecordsLittleEndianAndZeroesTheRest)
{
    const std::vector<Point> points = {{0.0f, 0.0f, 0.5f}, {0.5f, 1.0f, 0.75f}, {0.75f, 0.25f, 0.0f}};
    const std::vector<uint8_t> bytes = FunctionData::Encode(points);
    ASSERT_EQ(bytes.size(), 868u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{3, 0, 0, 0}));
    // The second point's tension, 0.75f, is 0x3f400000.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 24, bytes.begin() + 28),
              (std::vector<uint8_t>{0, 0, 0x40, 0x3f}));
    // Three records end at 4 + 3 * 12 = 40.
    for (size_t k = 40; k < bytes.size(); ++k)
        ASSERT_EQ(bytes[k], 0) << k;
    EXPECT_EQ(FunctionData::Decode(bytes.data(), bytes.size()), points);
    // A smaller parameter takes what fits and says so.
    const std::vector<uint8_t> small = FunctionData::Encode(points, 30);
    ASSERT_EQ(small.size(), 30u);
    EXPECT_EQ(FunctionData::StoredCount(small.data(), small.size()), 2u);
    EXPECT_EQ(FunctionData::Encode(points, 5000).size(), 868u);
}

TEST(FunctionDataTest, DecodeIsBoundedByCountCapacityLimitAndSize)
{
    // More points than the record holds, all finite, in range and ascending in x, so that only the
    // bounds can change the decoded size.
    std::vector<Point> many(80);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = {static_cast<float>(i) / 80.0f, 0.5f, 0.5f};
    struct Case
    {
        const char* what;
        uint32_t count;
        size_t size;
        size_t limit;
        size_t expected;
    };
    // In each row the smallest bound decides. The short parameter holds (100 - 4) / 12 = 8 whole
    // records although it claims 40, and 2000 bytes still give no more than 72.
    const std::vector<Case> cases = {
        {"count", 3, 868, 72, 3},
        {"count beyond the records", 4000000000u, 868, 72, 72},
        {"editor limit", 40, 868, 32, 32},
        {"short parameter", 40, 100, 72, 8},
        {"larger parameter holds no more", 80, 2000, 100, 72},
        {"no header", 5, 3, 72, 0},
        {"empty count", 0, 868, 72, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = FunctionDataRecord(c.count, many, c.size);
        EXPECT_EQ(FunctionData::Decode(bytes.data(), bytes.size(), c.limit).size(), c.expected);
    }
    EXPECT_TRUE(FunctionData::Decode(nullptr, 868).empty());
}

TEST(FunctionDataTest, DecodeDropsNonFiniteRecordsClampsAndSortsByX)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The NaN and infinity records go, which leaves four of the six. The third becomes (1, 0, 1)
    // and therefore sorts last, and the two at x = 0.7 keep their stored order, y 0.5 before 0.3.
    const std::vector<uint8_t> bytes = FunctionDataRecord(6,
                                                          {{0.7f, 0.5f, 0.5f},
                                                           {nan, 0.5f, 0.5f},
                                                           {1.5f, -0.5f, 2.0f},
                                                           {0.2f, 0.1f, inf},
                                                           {0.2f, 0.9f, 0.4f},
                                                           {0.7f, 0.3f, 0.6f}},
                                                          868);
    EXPECT_EQ(
        FunctionData::Decode(bytes.data(), bytes.size()),
        (std::vector<Point>{{0.2f, 0.9f, 0.4f}, {0.7f, 0.5f, 0.5f}, {0.7f, 0.3f, 0.6f}, {1.0f, 0.0f, 1.0f}}));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
