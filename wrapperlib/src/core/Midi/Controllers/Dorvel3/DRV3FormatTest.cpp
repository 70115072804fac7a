/*
 * Checks the display message encoder and the list model against exact bytes, from single fields up
 * to complete sysex frames. Two helpers turn integer lists into byte strings and byte strings into
 * readable hex. A recording list stands behind the window tests: its sink collects each message
 * the model sends, and taking the record empties it, so one check never sees the output of the
 * previous one. Expected rows are mostly built with the model's own row encoder, so those
 * comparisons prove which rows go out and in what order, while literal bytes pin the layout. The
 * last test sends messages through a browser and a child component on a rig.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/DRV3Format.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/fixtures/DRV3Rig.h"
#include "wrapperlib/src/core/Midi/Controllers/MidiControllerBrowser.h"

namespace Brenvik::WrapperLib
{
namespace
{

// Builds the string value by value because the messages are full of zero bytes, at which a string
// made from a plain literal would end.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (const int value : values)
        bytes.push_back(static_cast<char>(value));
    return bytes;
}

// Gives failed comparisons a readable form: the bytes 0x15 0x03 become "15 03".
std::string Hex(const std::string& bytes)
{
    static const char* const kDigits = "0123456789ABCDEF";
    std::string text;
    for (const char byte : bytes)
    {
        // A plain char may be signed; without the cast a byte such as 0xC3 would be negative and
        // index outside the digits.
        const auto value = static_cast<uint8_t>(byte);
        if (!text.empty())
            text.push_back(' ');
        text.push_back(kDigits[value >> 4]);
        text.push_back(kDigits[value & 0xF]);
    }
    return text;
}

TEST(DRV3Format, MessagesEncodeFieldByFieldInKeyOrder)
{
    // With hasColour false the flag field is 0 and the colour field is left out, so in the encoded
    // cases key 1 is followed directly by key 3.
    const DRV3Line plainA{"A", 0, false};
    const DRV3Line blueB{"B", 0xFF0000FFu, true};
    const std::string newlineFirst = "Cutoff\nignored";
    const std::string second = "50 %";
    // The popup holds views, so both texts are named strings that live until the message has been
    // encoded. Its id 29 replaces the default 28, and the text after the newline must not appear
    // in the output.
    const DRV3ValuePopup popup{newlineFirst, second, 0x40, 0x00FF8000u, true, 29};

    // The id has more than eight bits on purpose: Encode sends its low byte, 0x34.
    DRV3Message shuffled(0x1234);
    // Keys go in as 9, 2, 5 and must come out as 2, 5, 9, because the fields sit in a std::map.
    // The two text bytes C3 A9 lose their top bit and become 43 29.
    shuffled.Set(9, DRV3Value::Byte(0))
        .Set(2, DRV3Value::Number14(16383))
        .Set(5, DRV3Value::Text("\xC3\xA9"));
    // Setting key 2 again replaces 16383. 200 is sent as 01 48, since 200 = 1 * 128 + 72.
    shuffled.Set(2, DRV3Value::Number14(200));

    struct Case
    {
        const char* what;
        std::string encoded;
        std::string expected;
    };
    // Each expectation reads as the id, then key, value and a closing 0 per field. In the first
    // one, 05 01 01 7F 00 is key 5 with the blue of the second line: channels 0, 0, 255 become 1,
    // 1, 127. A channel of 128 gives 128 * 0.494 + 1 = 64.2, cut to 0x40. Icon 0x142 is reduced to
    // its low byte 0x42.
    const std::vector<Case> cases{
        {"two lines, the second coloured", DRV3::TwoLineMsg(plainA, blueB),
         Bytes({0x0C, 0x00, 0x41, 0x00, 0x01, 0x00, 0x00, 0x03, 0x42, 0x00, 0x04, 0x01, 0x00, 0x05, 0x01,
                0x01, 0x7F, 0x00})},
        {"cursor alone", DRV3Message(DRV3::kListAppendMsg).Set(3, DRV3Value::Number14(200)).Encode(),
         Bytes({0x15, 0x03, 0x01, 0x48, 0x00})},
        {"id low byte, keys ascending, last value wins, texts to seven bits", shuffled.Encode(),
         Bytes({0x34, 0x02, 0x01, 0x48, 0x00, 0x05, 0x43, 0x29, 0x00, 0x09, 0x00, 0x00})},
        {"colour channels 255, 128, 0; alpha dropped", DRV3::GlobalColourMsg(0x12FF8000u),
         Bytes({0x00, 0x00, 0x7F, 0x40, 0x01, 0x00})},
        {"white", DRV3::GlobalColourMsg(WhiteColour), Bytes({0x00, 0x00, 0x7F, 0x7F, 0x7F, 0x00})},
        {"channels 1, 2, 254", DRV3::GlobalColourMsg(0xFF0102FEu),
         Bytes({0x00, 0x00, 0x01, 0x01, 0x7E, 0x00})},
        {"button 7 hidden", DRV3::ClearMsg(7), Bytes({0x08, 0x00, 0x00, 0x00})},
        {"icon screen", DRV3::IconScreenMsg(plainA, plainA, 0x142),
         Bytes({0x10, 0x00, 0x41, 0x00, 0x01, 0x00, 0x00, 0x03, 0x41, 0x00, 0x04, 0x00, 0x00, 0x06, 0x42,
                0x00})},
        {"two icons", DRV3::TwoIconScreenMsg(plainA, plainA, 1, 2, 3),
         Bytes({0x11, 0x00, 0x41, 0x00, 0x01, 0x00, 0x00, 0x03, 0x41, 0x00, 0x04,
                0x00, 0x00, 0x06, 0x01, 0x00, 0x07, 0x02, 0x00, 0x08, 0x03, 0x00})},
        {"marked popup", DRV3::MarkedPopupMsg(plainA, plainA, 0x53),
         Bytes({0x1B, 0x00, 0x41, 0x00, 0x01, 0x00, 0x00, 0x03, 0x41, 0x00, 0x04, 0x00, 0x00, 0x06, 0x53,
                0x00})},
        {"value popup: first lines only", DRV3::ValuePopupMsg(popup),
         Bytes({0x1D, 0x00}) + "Cutoff" + Bytes({0x00, 0x01}) + "50 %" +
             Bytes({0x00, 0x02, 0x40, 0x00, 0x03, 0x01, 0x00, 0x04, 0x7F, 0x40, 0x01, 0x00})},
    };
    for (const Case& test : cases)
    {
        EXPECT_EQ(Hex(test.encoded), Hex(test.expected)) << test.what;
    }
    // These three builders share the field layout of TwoLineMsg, so the id in the first byte is
    // what is left to check.
    EXPECT_EQ(DRV3::EmptyListMsg(plainA, plainA)[0], 13);
    EXPECT_EQ(DRV3::ValueScreenMsg(plainA, plainA)[0], 14);
    EXPECT_EQ(DRV3::PopupMsg(plainA, plainA)[0], 24);
}

TEST(DRV3Format, IconsByTypeNameAndInstrument)
{
    // An icon is the position in the name table plus one, so "Electric Piano" at index 3 gives 4.
    // "bass" and "Pads" show that neither case nor a common beginning counts as a match.
    const std::vector<std::pair<std::string, uint16_t>> types{{"Bass", 1},
                                                              {"Brass & Winds", 2},
                                                              {"Electric Piano", 4},
                                                              {"Sound Effects", 11},
                                                              {"Vocal", 14},
                                                              {"bass", 15},
                                                              {"", 15},
                                                              {"Pads", 15}};
    for (const auto& [name, icon] : types)
    {
        EXPECT_EQ(DRV3::SoundTypeIcon(name), icon) << name;
    }
    // Entries 10, 98 and 5000 have no icon of their own and get 59. The entry is compared, not
    // used as an index, so large numbers need no bounds check.
    const std::vector<std::pair<size_t, uint16_t>> instruments{
        {1, 18}, {2, 42}, {3, 39}, {18, 24}, {60, 18}, {96, 87}, {97, 88}, {10, 59}, {98, 59}, {5000, 59}};
    for (const auto& [index, icon] : instruments)
    {
        EXPECT_EQ(DRV3::InstrumentIcon(index), std::optional<uint16_t>(icon)) << index;
    }
    // Entry 0 yields no icon at all, which differs from the generic 59.
    EXPECT_EQ(DRV3::InstrumentIcon(0), std::nullopt);
}

// A list of count rows "R0", "R1", ... recording what it sends.
struct RecordedList
{
    // Rows are put into the vector directly, not through AddRow, so building the list sends
    // nothing. The sink captures this, so the object must stay where it was constructed while the
    // model can send.
    explicit RecordedList(size_t count)
    {
        for (size_t row = 0; row < count; ++row)
            model.rows.push_back({"R" + std::to_string(row), {}, std::nullopt});
        model.title = "LIST";
        model.sink = [this](const std::string& bytes) { sent.push_back(bytes); };
    }
    void Move(size_t from, size_t to)
    {
        // ScrollMsg expects the new cursor to be stored already: for long jumps it falls back to
        // FullRefresh, which reads the member and not the arguments.
        model.cursor = to;
        model.ScrollMsg(from, to);
    }
    // Encodes the expected message without sending it. Highlight and default icon come from the
    // model as it stands at the time of the call.
    std::string Row(size_t row, std::optional<uint16_t> cursor) const
    {
        return model.AppendMsg(row, model.rows[row], cursor);
    }
    std::vector<std::string> Take() { return std::exchange(sent, {}); }

    DRV3PlainListModel model;
    std::vector<std::string> sent;
};

TEST(DRV3Format, ListsKeepASevenRowWindowAroundTheCursor)
{
    // The window ends three rows past the cursor, clipped to the list, and starts seven rows
    // before its end. Cursor 10 of 20 gives 7 to 14; cursor 19 would end at 23, is clipped to 20
    // and so starts at 13.
    struct Window
    {
        size_t cursor, rows, first, end;
    };
    for (const Window& window : std::vector<Window>{{0, 20, 0, 7},
                                                    {3, 20, 0, 7},
                                                    {4, 20, 1, 8},
                                                    {10, 20, 7, 14},
                                                    {19, 20, 13, 20},
                                                    {2, 5, 0, 5},
                                                    {0, 0, 0, 0}})
    {
        EXPECT_EQ(DRV3PlainListModel::WindowFirst(window.cursor, window.rows), window.first) << window.cursor;
        EXPECT_EQ(DRV3PlainListModel::WindowEnd(window.cursor, window.rows), window.end) << window.cursor;
    }

    RecordedList list(20);
    list.model.cursor = 10;
    list.model.highlighted = 12;
    list.model.FullRefresh();
    // The title message has no icon field here; its last field is the row count, 20, as 00 14.
    std::vector<std::string> expected{Bytes({0x14, 0x00}) + "LIST" + Bytes({0x00, 0x02, 0x00, 0x14, 0x00})};
    for (size_t row = 7; row < 14; ++row)
        expected.push_back(list.Row(row, 10));
    EXPECT_EQ(list.Take(), expected);
    // Key 2 carries 01 for the highlighted row, and without a cursor value key 3 is missing.
    EXPECT_EQ(Hex(list.Row(12, std::nullopt)), "15 00 52 31 32 00 02 01 00") << "the highlighted row";

    struct Scroll
    {
        size_t from, to;
        std::vector<std::string> sent;
    };
    const RecordedList& rows = list;
    const auto prepend = [&](size_t row, std::optional<uint16_t> cursor)
    { return list.model.PrependMsg(row, list.model.rows[row], cursor); };
    // When the window moves, only the first message sent carries the cursor. From 2 to 8 the end
    // goes from 7 to 12, so rows 7 to 11 are appended. From 9 to 3 the start goes from 6 to 0, so
    // rows 5 down to 0 are prepended, nearest first. From 0 to 3 the window stays and the cursor
    // goes out alone.
    const std::vector<Scroll> scrolls{
        {10, 11, {rows.Row(14, 11)}},
        {11, 10, {prepend(7, 10)}},
        {0, 3, {Bytes({0x15, 0x03, 0x00, 0x03, 0x00})}},
        {3, 4, {rows.Row(7, 4)}},
        {2,
         8,
         {rows.Row(7, 8), rows.Row(8, std::nullopt), rows.Row(9, std::nullopt), rows.Row(10, std::nullopt),
          rows.Row(11, std::nullopt)}},
        {9,
         3,
         {prepend(5, 3), prepend(4, std::nullopt), prepend(3, std::nullopt), prepend(2, std::nullopt),
          prepend(1, std::nullopt), prepend(0, std::nullopt)}},
        {5, 5, {}},
    };
    for (const Scroll& scroll : scrolls)
    {
        // The old position is passed in, so the cases need not continue from one another.
        list.Move(scroll.from, scroll.to);
        EXPECT_EQ(list.Take(), scroll.sent) << scroll.from << " to " << scroll.to;
    }
    // Seven rows or more: the whole window again.
    list.Move(2, 9);
    const std::vector<std::string> refresh = list.Take();
    // The title plus rows 6 to 12; the size is asserted first because the next lines index up to
    // 7.
    ASSERT_EQ(refresh.size(), 8U);
    EXPECT_EQ(refresh[1], list.Row(6, 9));
    EXPECT_EQ(refresh[7], list.Row(12, 9));

    RecordedList empty(0);
    empty.model.FullRefresh();
    EXPECT_EQ(empty.Take(),
              std::vector<std::string>{Bytes({0x14, 0x00}) + "LIST" + Bytes({0x00, 0x02, 0x00, 0x00, 0x00})});
}

TEST(DRV3Format, AddedRowsRedrawOnlyAShownListWhoseWindowTheyEnter)
{
    RecordedList list(0);
    list.model.shown = false;
    list.model.AddRow({"Hidden", {}, std::nullopt});
    EXPECT_TRUE(list.Take().empty());

    list.model.shown = true;
    // The hidden row was stored although nothing was sent, so this one has index 1 and the redraw
    // is a title and two rows.
    list.model.AddRow({"Bass", {}, 1});
    std::vector<std::string> sent = list.Take();
    ASSERT_EQ(sent.size(), 3U);
    EXPECT_EQ(sent[0][0], 40) << "a row icon turns the title into the icon form";
    EXPECT_EQ(Hex(sent[2]), "15 00 42 61 73 73 00 01 01 00 02 00 00 03 00 00 00");
    for (int row = 2; row < 7; ++row)
        list.model.AddRow({"Row", {}, std::nullopt});
    // Each of the five additions redraws everything: the list grows from 3 to 7 rows, and each
    // redraw adds one title message.
    EXPECT_EQ(list.Take().size(), 4U + 5U + 6U + 7U + 8U);
    list.model.AddRow({"Eighth", {}, std::nullopt});
    EXPECT_TRUE(list.Take().empty()) << "below the window";

    // An action list with a default row icon and a title icon.
    DRV3ActionListModel actions;
    std::vector<std::string> sentActions;
    actions.sink = [&](const std::string& bytes) { sentActions.push_back(bytes); };
    actions.title = "MORE";
    // Only the low byte, 05, reaches the title message.
    actions.titleIcon = 0x105;
    actions.defaultRowIcon = 9;
    actions.AddRow({"EDIT", [] { return true; }, std::nullopt});
    // The default row icon alone is enough for the icon title, id 0x28, and the row without an
    // icon of its own sends 9.
    ASSERT_EQ(sentActions.size(), 2U);
    EXPECT_EQ(Hex(sentActions[0]), "28 00 4D 4F 52 45 00 01 05 00 02 00 01 00");
    EXPECT_EQ(Hex(sentActions[1]), "15 00 45 44 49 54 00 01 09 00 02 00 00 03 00 00 00");
    EXPECT_TRUE(actions.rows[0].payload());
}

// The browser end of a tree, with no states of its own.
class PlainBrowser : public MidiControllerBrowser
{
public:
    using MidiControllerBrowser::MidiControllerBrowser;
    int32_t GetState() const override { return 0; }
    void SetState(int64_t, bool) override {}
    int32_t GetStateCount() const override { return 1; }
};

TEST(DRV3Format, EncodedMessagesReachTheWireAsOneSevenBitSysexFrame)
{
    testing::Drv3Rig rig;
    rig.Run(
        [&]
        {
            PlainBrowser browser("Browser", rig.Hw());
            SysexComponent& screen = browser.AddChild(std::make_unique<SysexComponent>("Screen"));
            const std::string accented = "Caf\xC3\xA9";
            // The lines are temporaries, which is fine because each builder returns a finished
            // string before they are destroyed.
            const std::vector<std::string> messages{
                DRV3::TwoLineMsg({accented, 0, false}, {"B", 0xFF0000FFu, true}),
                DRV3Message(DRV3::kListAppendMsg).Set(3, DRV3Value::Number14(200)).Encode(),
                DRV3::GlobalColourMsg(WhiteColour),
            };
            for (const std::string& message : messages)
                screen.SendToParent(message);
            const std::vector<std::vector<uint8_t>> sent = rig.Sent();
            // A failed assertion leaves the lambda, so the loop below never indexes messages with
            // a mismatched count.
            ASSERT_EQ(sent.size(), messages.size());
            for (size_t index = 0; index < sent.size(); ++index)
            {
                EXPECT_EQ(sent[index], testing::Drv3Rig::Frame(messages[index]));
                // The first and last bytes are skipped: they are the sysex start and end, the two
                // places where the top bit may be set.
                for (size_t byte = 1; byte + 1 < sent[index].size(); ++byte)
                {
                    EXPECT_LE(sent[index][byte], 0x7F) << index << ":" << byte;
                }
            }
            // The first four bytes are left to the Frame comparison above; from there on the
            // cursor message 15 03 01 48 00 must stand unchanged before the closing F7.
            EXPECT_EQ(
                std::vector<uint8_t>(sent[1].begin() + 4, sent[1].end()),
                (std::vector<uint8_t>{0x7F, 0x42, 0x00, testing::kDrv3Device, testing::kDrv3DisplayCommand,
                                      0x15, 0x03, 0x01, 0x48, 0x00, 0xF7}));

            // The longest message the screens send (seven-bit texts of two
            // full lines and icons) fits the display parameter whole.
            const std::string longLine(256, 'x');
            // Each line takes 258 bytes of text field, 3 of flag and 5 of colour; with the id and
            // three icon fields of 3 bytes that makes 542.
            const std::string longest =
                DRV3::TwoIconScreenMsg({longLine, 0xFFFFFFFFu, true}, {longLine, 0xFFFFFFFFu, true}, 1, 2, 3);
            ASSERT_LE(longest.size(), testing::Drv3Rig::kDisplaySize);
            screen.SendToParent(longest);
            EXPECT_EQ(rig.Sent(), std::vector<std::vector<uint8_t>>{testing::Drv3Rig::Frame(longest)});
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
