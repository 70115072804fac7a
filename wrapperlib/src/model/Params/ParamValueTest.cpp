/*
 * Checks ParamValue from outside, telling inline from heap storage by the address GetData returns.
 * The cases cover the 16-byte inline limit, reuse of the heap buffer, sources that alias the
 * value, ownership after copies and moves, equality, and the error log of GetFloat. Bytes supplies
 * recognisable content, and LogCapture collects the log lines.
 */
#include "wrapperlib/src/model/Params/ParamValue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "basictools/testing/LogCapture.h"

namespace Brenvik::WrapperLib
{
namespace
{

constexpr const char* kGetFloatError = "GetFloat called on a ParamValue containing data.";

// Makes a rising byte pattern from first, so shifted or stale content shows up in a comparison. It
// wraps after 255: with first 1, element 255 is 0.
std::vector<uint8_t> Bytes(size_t count, uint8_t first = 1)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

// Tells whether the bytes lie within the object itself. A float passes as well, since GetData then
// points to the payload.
bool IsInline(const ParamValue& value)
{
    const auto* begin = reinterpret_cast<const uint8_t*>(&value);
    return value.GetData() >= begin && value.GetData() < begin + sizeof(ParamValue);
}

TEST(ParamValueTest, DefaultIsFloatZeroReadableAsFourZeroBytes)
{
    const ParamValue value;
    EXPECT_TRUE(value.IsFloat());
    EXPECT_EQ(value.GetFloat(), 0.0f);
    ASSERT_EQ(value.GetDataSize(), 4u);
    const uint8_t zeros[4] = {};
    EXPECT_EQ(std::memcmp(value.GetData(), zeros, 4), 0);
}

TEST(ParamValueTest, DataUpToSixteenBytesStaysInline)
{
    struct Case
    {
        size_t length;
        bool expectInline;
    };
    // 16 and 17 stand on either side of kInlineCapacity. Length 0 still makes a data value, not a
    // float.
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{16, true}, Case{17, false}, Case{300, false}})
    {
        const std::vector<uint8_t> bytes = Bytes(c.length);
        ParamValue value;
        value.SetData(bytes.data(), bytes.size());
        EXPECT_FALSE(value.IsFloat()) << c.length;
        EXPECT_EQ(value.GetDataSize(), c.length);
        EXPECT_EQ(IsInline(value), c.expectInline) << c.length;
        if (c.length > 0)
        {
            EXPECT_EQ(std::memcmp(value.GetData(), bytes.data(), c.length), 0) << c.length;
        }
    }
}

// Stores 100 bytes, then a second length, and compares the buffer addresses. At 50 the capacity
// equals twice the length and is kept; at 49 it exceeds 98 and is replaced. Ten bytes go inline
// whatever the capacity.
TEST(ParamValueTest, HeapBufferIsReusedForSimilarLengths)
{
    struct Case
    {
        size_t second;
        bool sameBuffer;
        bool expectInline;
    };
    // Reused while the capacity (100) is neither too small nor over twice the length.
    const Case cases[] = {
        {100, true, false}, {60, true, false},   {50, true, false}, {49, false, false},
        {40, false, false}, {101, false, false}, {10, false, true},
    };
    for (const Case& c : cases)
    {
        ParamValue value;
        const std::vector<uint8_t> first = Bytes(100);
        value.SetData(first.data(), first.size());
        const uint8_t* buffer = value.GetData();
        // Starting at 7 makes the second pattern differ from the first, so bytes left over from
        // the first call would fail the comparison.
        const std::vector<uint8_t> second = Bytes(c.second, 7);
        value.SetData(second.data(), second.size());
        // A replacement is allocated while the old block still exists, so the two addresses cannot
        // coincide by chance.
        EXPECT_EQ(value.GetData() == buffer, c.sameBuffer) << c.second;
        EXPECT_EQ(IsInline(value), c.expectInline) << c.second;
        EXPECT_EQ(value.GetDataSize(), c.second);
        EXPECT_EQ(std::memcmp(value.GetData(), second.data(), c.second), 0) << c.second;
    }
}

TEST(ParamValueTest, NullDataStoresZeros)
{
    // 8 takes the inline path and 40 the path that clears a reused heap block.
    for (size_t length : {size_t{8}, size_t{40}})
    {
        ParamValue value;
        // Non-zero content goes in first, so the zeros found later must come from the call with
        // null.
        const std::vector<uint8_t> ones(length, 0xFF);
        value.SetData(ones.data(), ones.size());
        value.SetData(nullptr, length);
        const std::vector<uint8_t> zeros(length, 0);
        EXPECT_EQ(value.GetDataSize(), length);
        EXPECT_EQ(std::memcmp(value.GetData(), zeros.data(), length), 0) << length;
    }
}

// Both calls read from the value they change. Capacity 40 is exactly twice 20, so the first shifts
// the upper half down within the same block; the second copies out of that block before it is
// freed.
TEST(ParamValueTest, DataMayComeFromTheValueItself)
{
    const std::vector<uint8_t> bytes = Bytes(40);
    ParamValue value;
    value.SetData(bytes.data(), bytes.size());
    value.SetData(value.GetData() + 20, 20); // moves to a new, smaller buffer
    EXPECT_EQ(std::memcmp(value.GetData(), bytes.data() + 20, 20), 0);
    value.SetData(value.GetData() + 4, 10); // heap to inline
    // Offset 4 in the shifted content is offset 24 in the original bytes.
    EXPECT_EQ(std::memcmp(value.GetData(), bytes.data() + 24, 10), 0);
}

TEST(ParamValueTest, SetFloatReleasesDataAndCopiesKeepTheirOwnBytes)
{
    const std::vector<uint8_t> bytes = Bytes(64);
    ParamValue value;
    value.SetData(bytes.data(), bytes.size());
    ParamValue copy(value);
    // Different addresses show that the copy has a block of its own; otherwise the SetFloat below
    // would free the bytes that copy still uses.
    EXPECT_NE(copy.GetData(), value.GetData());
    EXPECT_EQ(copy, value);

    value.SetFloat(0.25f);
    EXPECT_TRUE(value.IsFloat());
    EXPECT_EQ(value.GetDataSize(), 4u);
    EXPECT_EQ(value.GetFloat(), 0.25f);
    EXPECT_EQ(std::memcmp(copy.GetData(), bytes.data(), bytes.size()), 0);

    ParamValue assigned;
    assigned = copy;
    EXPECT_EQ(assigned, copy);
    // Assigning a float over a data value must drop the heap block and change the kind.
    assigned = value;
    EXPECT_TRUE(assigned.IsFloat());
    EXPECT_EQ(assigned.GetFloat(), 0.25f);
}

TEST(ParamValueTest, MoveLeavesTheSourceAsFloatZero)
{
    const std::vector<uint8_t> bytes = Bytes(64);
    ParamValue source;
    source.SetData(bytes.data(), bytes.size());
    const uint8_t* buffer = source.GetData();
    ParamValue target(std::move(source));
    // The same address shows that the block was handed over, not copied.
    EXPECT_EQ(target.GetData(), buffer);
    // Reading the moved-from value is valid here, as ParamValue defines its state after a move.
    EXPECT_TRUE(source.IsFloat());
    EXPECT_EQ(source.GetDataSize(), 4u);

    ParamValue other;
    // Twenty bytes give other a heap block of its own, so the move assignment has something to
    // release before it takes the 64-byte one.
    other.SetData(bytes.data(), 20);
    other = std::move(target);
    EXPECT_EQ(other.GetData(), buffer);
    EXPECT_TRUE(target.IsFloat());
}

TEST(ParamValueTest, Equality)
{
    ParamValue half(0.5f);
    ParamValue halfBytes;
    const float number = 0.5f;
    // These are the very 4 bytes of the float 0.5, so only the kind can make the two values
    // differ.
    halfBytes.SetData(&number, sizeof(number));
    EXPECT_NE(half, halfBytes); // exactly one side is a float
    EXPECT_EQ(half, ParamValue(0.5f));
    EXPECT_NE(half, ParamValue(0.25f));

    const std::vector<uint8_t> bytes = Bytes(30);
    ParamValue longer;
    longer.SetData(bytes.data(), 30);
    ParamValue prefix;
    // The first 20 bytes match those of longer, which leaves the size as the only difference.
    prefix.SetData(bytes.data(), 20);
    EXPECT_NE(longer, prefix);
    ParamValue same;
    same.SetData(bytes.data(), 30);
    EXPECT_EQ(longer, same);
    // Inline and heap values compare by bytes only.
    ParamValue inlineValue;
    ParamValue heapValue;
    heapValue.SetData(bytes.data(), 30);
    // Sixteen bytes fit inline, so the 30-byte block is released here and the value must equal one
    // that was filled inline from the start.
    heapValue.SetData(bytes.data(), 16);
    inlineValue.SetData(bytes.data(), 16);
    EXPECT_EQ(inlineValue, heapValue);
}

TEST(ParamValueTest, FloatQueriesOnDataDoNotLog)
{
    Brenvik::testing::LogCapture capture({"internal"});
    ParamValue value;
    value.SetData("ab", 2);
    // GetFloat would read 0.0 from this data value, yet it must not count as equal to the float
    // 0.0.
    EXPECT_FALSE(value.EqualsFloat(0.0f));
    EXPECT_TRUE(value.DiffersFromFloat(0.0f));
    EXPECT_TRUE(capture.Matching(kGetFloatError).empty());

    const ParamValue number(0.75f);
    EXPECT_TRUE(number.EqualsFloat(0.75f));
    EXPECT_FALSE(number.DiffersFromFloat(0.75f));
    EXPECT_TRUE(number.DiffersFromFloat(0.5f));
}

TEST(ParamValueTest, GetFloatOfDataLogsEachCallAndReadsZero)
{
    Brenvik::testing::LogCapture capture({"internal"});
    ParamValue value;
    // Four bytes are as long as a float, so the size alone cannot tell the two kinds apart.
    value.SetData("abcd", 4);
    EXPECT_EQ(value.GetFloat(), 0.0f);
    EXPECT_EQ(value.GetFloat(), 0.0f);
    const std::vector<std::string> lines = capture.Matching(kGetFloatError);
    // Two calls give two lines: the error is not limited to the first occurrence.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("internal"), std::string::npos);
    EXPECT_NE(lines[0].find("error"), std::string::npos);
}

} // namespace
} // namespace Brenvik::WrapperLib
