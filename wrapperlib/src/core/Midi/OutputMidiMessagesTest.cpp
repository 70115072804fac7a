/*
 * Pins the exact MIDI bytes and log lines that OutputMidiManager produces for a given action and
 * parameter value. A test builds an action, usually with MakeAction, and passes it to
 * EncodingFixture, which runs it on a manager wired to a fake port and hands back just the
 * messages that this one action added. Expected bytes are written out by hand, so a change of
 * layout, rounding or order shows up as a failed comparison. The RPN conversion is also tested
 * directly, without a port. Log tests start their capture after the fixture is built, which keeps
 * loading and opening out of the captured lines.
 */
#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/Midi/MidiOutputPorts.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/Midi/fixtures/FakeMidiPorts.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"
#include "wrapperlib/src/model/Params/ParamValue.h"

namespace Brenvik::WrapperLib
{
namespace
{

using SentBytes = std::vector<std::vector<uint8_t>>;

// A controller with patch ids 2 (values) and 5 (global) on an open fake port.
struct EncodingFixture
{
    Brenvik::testing::TempFolder folder;
    // Shared with the port factory inside the manager, so the tests can read what was sent. It
    // must stay declared before manager, whose initialiser uses it.
    std::shared_ptr<testing::FakePortLog> ports = std::make_shared<testing::FakePortLog>();
    OutputMidiManager manager;

    // No controller is attached and no send thread is started, so a test can read the sent
    // messages as soon as ExecuteAction returns.
    explicit EncodingFixture(MidiRPN::Format format = MidiRPN::kUnsigned)
        : manager(nullptr, format, std::make_unique<testing::FakeMidiOutputPortFactory>(ports),
                  /*startSendThread=*/false)
    {
        // The patch ids 2 and 5 chosen here come back as the fourth payload byte of the version 2
        // messages below: 2 for set-value and property messages, 5 for LED, display and connect
        // messages.
        folder.Write("map.xml", R"(<rootnode><defaultcontroller name="C"/>
          <controller name="C" midiname="a" patchid_setvalues="2" patchid_global="5"/></rootnode>)");
        manager.LoadMIDIControllersFromFile(folder / "map.xml", [](const std::string&) { return -1; });
        // The port name equals the midiname in the map above, and the map is loaded first.
        manager.OpenOutputPort(0, "a");
    }
    SentBytes Send(const OutputAction& action, const ParamValue& value)
    {
        // The port log keeps growing over the fixture's life, so the count taken before the action
        // marks where its own messages begin. An action that sends nothing gives an empty list.
        const size_t before = ports->Messages().size();
        manager.ExecuteAction(action, value);
        SentBytes all = ports->Messages();
        return SentBytes(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    }
};

// Fields not set here keep their defaults. Tests pass -1 as the item when the action uses a list
// of items or addresses none.
OutputAction MakeAction(OutputMessageType type, uint64_t version, int32_t item)
{
    OutputAction action;
    action.mType = type;
    action.mVersion = version;
    action.mItemId = item;
    return action;
}

TEST(OutputMidiMessages, SingleItemLayoutsByteForByte)
{
    using T = OutputMessageType;
    OutputAction wideOn = MakeAction(T::kSetValueWide, 2, 4);
    // The on value replaces the parameter value: with 100 set, an input of 0.3 is sent as 00 64,
    // and 0x64 is 100.
    wideOn.mOnValue = 100;
    OutputAction property = MakeAction(T::kSetProperty, 2, 6);
    property.mIndex = 3;
    property.mSubCommandId = 9;
    OutputAction colour3 = MakeAction(T::kSetLedColorString, 3, 8);
    // The parameter value picks the entry, 0.0 the first and 1.0 the second. Colour bytes are
    // halved to seven bits and kept at 1 or more: FF8000 becomes 7F 40 01 and 000000 becomes 01 01
    // 01. The number after the comma is the last byte, 0 when it is absent.
    colour3.mValues = {"#FF8000,5", "000000"};
    const std::vector<std::tuple<OutputAction, float, std::vector<uint8_t>>> cases{
        {MakeAction(T::kSetValue, 2, 5), 0.5f,
         testing::SysexMessage({0x7F, 0x42, 0x02, 0x02, 0x00, 0x05, 0x40})},
        {MakeAction(T::kSetValue, 1, 5), 0.5f, testing::SysexMessage({0x02, 0x02, 0x03, 0x05, 0x40})},
        {MakeAction(T::kSetValue, 2, 5), 1.0f,
         testing::SysexMessage({0x7F, 0x42, 0x02, 0x02, 0x00, 0x05, 0x7F})},
        // NaN is the first step, not undefined behaviour.
        {MakeAction(T::kSetValue, 2, 5), std::nanf(""),
         testing::SysexMessage({0x7F, 0x42, 0x02, 0x02, 0x00, 0x05, 0x00})},
        // Item bytes above seven bits are cut to keep the SysEx whole.
        {MakeAction(T::kSetValue, 2, 200), 0.0f,
         testing::SysexMessage({0x7F, 0x42, 0x02, 0x02, 0x00, 0x48, 0x00})},
        {MakeAction(T::kSetLed, 1, 2), 0.5f, testing::SysexMessage({0x02, 0x08, 0x03, 0x02, 0x00})},
        {MakeAction(T::kSetLed, 1, 2), 0.51f, testing::SysexMessage({0x02, 0x08, 0x03, 0x02, 0x7F})},
        {MakeAction(T::kSetLed, 2, 2), 1.0f,
         testing::SysexMessage({0x7F, 0x42, 0x02, 0x05, 0x10, 0x02, 0x7F})},
        {MakeAction(T::kSetLedColor, 2, 3), 1.0f,
         testing::SysexMessage({0x7F, 0x42, 0x02, 0x05, 0x11, 0x03, 0x7F})},
        {MakeAction(T::kSetValueWide, 2, 4), 1.0f,
         testing::SysexMessage({0x7F, 0x42, 0x0A, 0x02, 0x00, 0x04, 0x7F, 0x7F})},
        {wideOn, 0.3f, testing::SysexMessage({0x7F, 0x42, 0x0A, 0x02, 0x00, 0x04, 0x00, 0x64})},
        {property, 0.5f, testing::SysexMessage({0x7F, 0x42, 0x00, 0x02, 0x09, 0x06, 0x03, 0x40, 0x00})},
        {MakeAction(T::kConnect, 2, 7), 0.0f, testing::SysexMessage({0x7F, 0x42, 0x00, 0x05, 0x7F, 0x07})},
        {MakeAction(T::kSoftConnect, 2, -1), 1.0f,
         testing::SysexMessage({0x7F, 0x42, 0x00, 0x05, 0x7F, 0x01})},
        {colour3, 0.0f, testing::SysexMessage({0x7F, 0x42, 0x00, 0x05, 0x03, 0x08, 0x7F, 0x40, 0x01, 0x05})},
        {colour3, 1.0f, testing::SysexMessage({0x7F, 0x42, 0x00, 0x05, 0x03, 0x08, 0x01, 0x01, 0x01, 0x00})},
    };
    // One fixture serves all cases, which works because Send returns only new messages. The LED
    // cases with 0.5 and 0.51 mark the threshold: exactly one half is still off.
    EncodingFixture fixture;
    for (const auto& [action, value, expected] : cases)
        EXPECT_EQ(fixture.Send(action, ParamValue(value)), SentBytes{expected})
            << static_cast<int>(action.mType) << " v" << action.mVersion << " value " << value;
}

TEST(OutputMidiMessages, ItemListsChooseOneItemAmongExclusiveOnes)
{
    EncodingFixture fixture;
    OutputAction action = MakeAction(OutputMessageType::kSetValue, 2, -1);
    // The 0 in the list is a place without an item: it takes part in the choice but no message is
    // sent for it.
    action.mItems = {3, 0, 7};
    auto value = [](uint8_t item, uint8_t v) {
        return testing::SysexMessage({0x7F, 0x42, 0x02, 0x02, 0x00, item, v});
    };
    // The items are first all set to 0, then the chosen one is switched on, so two exclusive items
    // are not left on together. The value 1.0 picks the last entry, item 7.
    EXPECT_EQ(fixture.Send(action, ParamValue(1.0f)), (SentBytes{value(3, 0), value(7, 0), value(7, 127)}));
    // With three entries 0.4 falls on the middle one, the 0, so both real items are cleared and
    // none is switched on.
    EXPECT_EQ(fixture.Send(action, ParamValue(0.4f)), (SentBytes{value(3, 0), value(7, 0)}));
    action.mUseMultipleItems = true;
    EXPECT_TRUE(fixture.Send(action, ParamValue(1.0f)).empty());
    // The multiple-items flag is still set here, so this checks an empty list together with the
    // flag.
    action.mItems.clear();
    EXPECT_TRUE(fixture.Send(action, ParamValue(1.0f)).empty());
}

TEST(OutputMidiMessages, DisplayTextsAreCutAndMasked)
{
    EncodingFixture fixture;
    const OutputAction lcd = MakeAction(OutputMessageType::kLcd, 2, -1);
    // The limit shows in the whole message: 150 characters end up in 109 bytes, and the closing
    // 0xF7 at index 108 must survive the cut.
    const SentBytes longText = fixture.Send(lcd, ParamValue(std::string(150, 'a')));
    ASSERT_EQ(longText.size(), 1u);
    EXPECT_EQ(longText[0].size(), 109u);
    EXPECT_EQ(longText[0][108], 0xF7);
    // A text that begins with a zero byte counts as empty, even though an x follows. The explicit
    // length 3 is needed because a string built from the bare literal would stop at the first
    // zero.
    EXPECT_TRUE(fixture.Send(lcd, ParamValue(std::string("\0\0x", 3))).empty());
    // A numeric value holds no text for the display, so nothing is sent.
    EXPECT_TRUE(fixture.Send(lcd, ParamValue(0.5f)).empty());
    // A stray 0xF7 would end the message early.
    EXPECT_EQ(fixture.Send(lcd, ParamValue(std::string("A\0B\xF7", 4))),
              SentBytes{testing::SysexMessage({0x7F, 0x42, 0x04, 0x05, 0x60, 'A', 0x00, 'B', 0x77})});
    // In version 3 the sub-command id takes the fifth payload byte, where version 2 sends 0x60.
    OutputAction lcd3 = MakeAction(OutputMessageType::kLcd, 3, -1);
    lcd3.mSubCommandId = 2;
    EXPECT_EQ(fixture.Send(lcd3, ParamValue(std::string("Hi"))),
              SentBytes{testing::SysexMessage({0x7F, 0x42, 0x00, 0x05, 0x02, 'H', 'i'})});
}

TEST(OutputMidiMessages, RpnAndNrpnAreFourControllersAndMutedByDefault)
{
    EncodingFixture fixture;
    const OutputAction nrpn = MakeAction(OutputMessageType::kNrpn, 1, 300);
    // The very same action is sent again after unmuting, so the empty result here is due to the
    // mute alone.
    EXPECT_TRUE(fixture.Send(nrpn, ParamValue(1.0f)).empty());
    fixture.manager.SetRpnNrpnOutputMuted(false);
    // Number and value are each split into seven-bit halves, low half first. 300 is 2 * 128 + 44,
    // giving 44 then 2; the full value 16383 gives 127 and 127.
    EXPECT_EQ(fixture.Send(nrpn, ParamValue(1.0f)),
              (SentBytes{{0xB0, 98, 44}, {0xB0, 99, 2}, {0xB0, 38, 127}, {0xB0, 6, 127}}));
    // RPN uses controllers 100 and 101 where NRPN uses 98 and 99. Half of 16383 is cut down to
    // 8191, which is 63 * 128 + 127, hence 0x7F then 0x3F.
    EXPECT_EQ(fixture.Send(MakeAction(OutputMessageType::kRpn, 1, 7), ParamValue(0.5f)),
              (SentBytes{{0xB0, 100, 7}, {0xB0, 101, 0}, {0xB0, 38, 0x7F}, {0xB0, 6, 0x3F}}));
}

// The signed format sends the plain value times the RPN scale over 8192,
// negative values as 14-bit two's complement.
TEST(OutputMidiMessages, SignedRpnValuesAreTwosComplementOfThePlainValue)
{
    ParamDescriptor bipolar;
    // Maps 0..1 linearly onto -1..1, so 0.25 stands for the plain value -0.5. That gives -4096,
    // and adding 16384 makes 12288.
    bipolar.mMapping = MappingTools::CreatePotardMapping(MappingTools::kMappingLinear, 2, -1.0f, 1.0f, 0, 0);
    ParamDescriptor doubled;
    doubled.mRpnScaleFactor = 2.0f;
    const ParamDescriptor plain;
    const struct
    {
        // A reference, so the descriptors above must outlive the table.
        const ParamDescriptor& descriptor;
        float value;
        // A plain integer, so the table can also hold 5, a number given without a MidiRPN name,
        // for which the result is 0 and not an empty one.
        int32_t format;
        std::optional<uint16_t> data;
    } cases[] = {
        {bipolar, 0.25f, MidiRPN::kSigned, 12288},                                           // -0.5
        {bipolar, 0.0f, MidiRPN::kSigned, 8192},                                             // -1
        {bipolar, 0.5f, MidiRPN::kSigned, 0},      {bipolar, 0.75f, MidiRPN::kSigned, 4095}, // 0.5
        {bipolar, 1.0f, MidiRPN::kSigned, 8191},   {plain, 0.5f, MidiRPN::kSigned, 4095},
        {doubled, 1.0f, MidiRPN::kSigned, 16383}, // 16384 kept inside
        {doubled, 0.75f, MidiRPN::kSigned, 12288}, {plain, 1.0f, MidiRPN::kUnsigned, 16383},
        {plain, -3.0f, MidiRPN::kUnsigned, 0},     {plain, 0.7f, 5, 0},
    };
    // The result 12288 is expected twice: for -0.5 as a negative number, and for 0.75 doubled to
    // 1.5, since 1.5 * 8192 is 12288 as well. The fourteen bits alone do not tell the two apart.
    for (const auto& c : cases)
        EXPECT_EQ(NormalizedToRpnValue(c.descriptor, c.value, c.format), c.data)
            << c.value << " in format " << c.format;
    ParamDescriptor tooLarge;
    tooLarge.mRpnScaleFactor = 3.0f;
    // A result of 16384 is pulled back to 16383, but 3 * 8192 = 24576 lies far outside fourteen
    // bits and gives no value at all.
    EXPECT_EQ(NormalizedToRpnValue(tooLarge, 1.0f, MidiRPN::kSigned), std::nullopt);
}

// A signed send logs the bits it sends; a value outside the parameter's
// range is refused with a warning and sends nothing.
TEST(OutputMidiMessages, SignedRpnSendsLogTheirBitsAndRefuseValuesOutOfRange)
{
    EncodingFixture fixture(MidiRPN::kSigned);
    fixture.manager.SetRpnNrpnOutputMuted(false);
    // Both categories are captured because the test looks for the line on the sent bits and for
    // the one on the refused value.
    Brenvik::testing::LogCapture log({"midi", "parameters"}, kLogNotice);
    const OutputAction rpn = MakeAction(OutputMessageType::kRpn, 2, 7);
    EXPECT_EQ(fixture.Send(rpn, ParamValue(1.0f)),
              (SentBytes{{0xB0, 100, 7}, {0xB0, 101, 0}, {0xB0, 38, 0x7F}, {0xB0, 6, 0x3F}}));
    // 8191 is 63 * 128 + 127, so the high half reads 0111111 and the low half 1111111, the same
    // bits as 0x3F and 0x7F in the message above.
    EXPECT_EQ(
        log.Matching("==> MSB : 0111111 LSB : 1111111 / Param : 7 / ValueNorm : 1 / Data Sent : 8191").size(),
        1u);
    EXPECT_TRUE(fixture.Send(rpn, ParamValue(1.5f)).empty());
    EXPECT_EQ(
        log.Matching("Converting param to RPN or NRPN failed due to out of mapping range. Value : 1.5 / "
                     "Mapping Min : 0 / Mapping Max : 1")
            .size(),
        1u);
}

// What the sends to the controller log: category, level and text of each
// line, in order, for one item and for a list of items.
TEST(OutputMidiMessages, SendsLogWhatTheySet)
{
    using T = OutputMessageType;
    // Item 7 stands last, so the value 1.0 selects it. The logged list keeps the 0 although no
    // message goes out for it.
    const auto list = [](T type, uint64_t version)
    {
        OutputAction action = MakeAction(type, version, -1);
        action.mItems = {3, 0, 7};
        return action;
    };
    OutputAction multiple = list(T::kSetValue, 2);
    multiple.mUseMultipleItems = true;
    OutputAction multipleWide = list(T::kSetValueWide, 2);
    multipleWide.mUseMultipleItems = true;
    using Line = std::tuple<std::string, std::string, std::string>;
    const std::vector<std::tuple<OutputAction, float, std::vector<Line>>> cases{
        {MakeAction(T::kSetValue, 2, 5),
         0.5f,
         {{"midi", "debug", "SetValue: itemid 5, value 64 (float val: 0.5)"}}},
        {list(T::kSetValue, 2),
         1.0f,
         {{"midi", "debug", "SetValue: set itemids [3,0,7] values to 0."},
          {"midi", "debug", "SetValue: set itemid 7 value to 127"}}},
        {MakeAction(T::kSetLed, 2, 4),
         0.75f,
         {{"midi", "debug", "SetLed: itemid 4, LED value 127 (float val: 0.75)"}}},
        {list(T::kSetLed, 1),
         1.0f,
         {{"midi", "debug", "SetLed: set itemids [3,0,7] LEDs to 0."},
          {"midi", "debug", "SetLed: set itemid 7 LED to 127"}}},
        {list(T::kSetValueWide, 2),
         1.0f,
         {{"midi", "debug", "SetValueWide: set itemids [3,0,7] values to 0."},
          {"midi", "debug", "SetValueWide: set itemid 7 value to 127"}}},
        {MakeAction(T::kSetLedColor, 2, 3),
         0.75f,
         {{"midi", "debug", "SetLedColor: itemid 3, LED color127 (float val: 0.75)"}}},
        {list(T::kSetLedColor, 2),
         0.0f,
         {{"midi", "debug", "SetLed: set itemids [3,0,7] LEDs color to 127"}}},
        {multiple, 1.0f, {{"midi", "error", "SetValue: mUseMultipleItems support not implemented."}}},
        {multipleWide, 1.0f, {{"midi", "error", "SetValueWide: mUseMultipleItems support not implemented."}}},
    };
    for (const auto& [action, value, expected] : cases)
    {
        // A fresh fixture for each case, built before the capture, so that the lines from loading
        // the map and opening the port are not recorded.
        EncodingFixture fixture;
        Brenvik::testing::LogCapture log({"midi"}, kLogDebug);
        fixture.Send(action, ParamValue(value));
        std::vector<Line> lines;
        for (const std::string& line : log.Lines())
        {
            // Cutting at the last "Set" drops whatever precedes the message text. This relies on
            // the later "set" in these texts being in lower case.
            const Brenvik::testing::LogCapture::Entry entry = Brenvik::testing::LogCapture::Split(line);
            // The bytes sent are logged too, byte by byte; the errors come
            // after their place in the source.
            if (entry.text.find("Set") != std::string::npos)
                lines.emplace_back(entry.category, entry.level, entry.text.substr(entry.text.rfind("Set")));
        }
        // The first expected text names the failing case, so each case needs at least one expected
        // line.
        EXPECT_EQ(lines, expected) << std::get<2>(expected.front());
    }
}

// Every message the port is handed is logged byte by byte at debug level.
TEST(OutputMidiMessages, SentBytesAreLoggedInLowerCaseHexadecimal)
{
    EncodingFixture fixture;
    Brenvik::testing::LogCapture log({"midi"}, kLogDebug);
    fixture.Send(MakeAction(OutputMessageType::kSetValue, 1, 5), ParamValue(0.5f));
    // Only the tail of the message is matched, including the 0xF7 that closes the SysEx and the
    // space after the last byte.
    EXPECT_EQ(log.Matching("02 02 03 05 40 f7 ").size(), 1u);
    // A message handed straight to SendMessageToPort is logged in the same way as one made from an
    // action.
    EXPECT_TRUE(fixture.manager.SendMessageToPort(juce::MidiMessage::controllerEvent(1, 123, 0)));
    EXPECT_EQ(log.Matching("b0 7b 00 ").size(), 1u);
    EXPECT_EQ(fixture.ports->Messages().back(), (std::vector<uint8_t>{0xB0, 0x7B, 0x00}));
}

TEST(OutputMidiMessages, NothingIsSentWithoutAPort)
{
    EncodingFixture fixture;
    fixture.manager.CloseOutputPort();
    // This action does send a message while the port is open, so the empty result comes from the
    // closed port.
    EXPECT_TRUE(fixture.Send(MakeAction(OutputMessageType::kSetValue, 2, 5), ParamValue(1.0f)).empty());
}

} // namespace
} // namespace Brenvik::WrapperLib
