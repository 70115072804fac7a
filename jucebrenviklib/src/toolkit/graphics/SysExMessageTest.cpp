/*
 * Checks both SysEx helpers with literal byte lists: the framing must show in the caller's vector
 * as well as in the message, and data bytes must come out 7-bit.
 */
#include "jucebrenviklib/src/toolkit/graphics/SysExMessage.h"

#include <gtest/gtest.h>

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using SysExBytes = std::vector<unsigned char>;

TEST(SysExMessageTest, FramesTheListInPlaceAndInTheMessage)
{
    struct Case
    {
        SysExBytes input;
        SysExBytes framed;
    };
    const Case cases[] = {
        {{0xF0, 0x01}, {0xF0, 0x01, 0xF7}},
        {{0x01}, {0xF0, 0x01, 0xF7}},
        {{}, {0xF0, 0xF7}},
        {{0x00, 0x20, 0x7F}, {0xF0, 0x00, 0x20, 0x7F, 0xF7}},
    };
    for (const Case& c : cases)
    {
        // MakeSysExMessage changes its argument, so it gets a copy and the table entry stays
        // const.
        SysExBytes bytes = c.input;
        const juce::MidiMessage message = MakeSysExMessage(bytes);
        EXPECT_EQ(bytes, c.framed);
        ASSERT_EQ(message.getRawDataSize(), static_cast<int>(c.framed.size()));
        EXPECT_EQ(SysExBytes(message.getRawData(), message.getRawData() + message.getRawDataSize()),
                  c.framed);
        EXPECT_TRUE(message.isSysEx());
        EXPECT_EQ(message.getTimeStamp(), 0.0);
    }
}

TEST(SysExMessageTest, DataBytesLoseTheirTopBit)
{
    SysExBytes bytes;
    // 0xC5 loses 0x80 and becomes 0x45; -1 has its low seven bits set and becomes 0x7F.
    for (const int value : {0xC5, 0x7F, 0x80, 0x00, -1})
        AppendSysExDataByte(bytes, value);
    EXPECT_EQ(bytes, (SysExBytes{0x45, 0x7F, 0x00, 0x00, 0x7F}));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
