#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "basictools/log/CLog.h"

// The display messages of the third keyboard model: a message type and
// numbered, typed fields, encoded into the bytes the display-data parameter
// carries to the device. Builders keep no state.
namespace Brenvik::WrapperLib
{

// Colours of the third model, ARGB.
inline constexpr uint32_t BlueColour = 0xFF00BCFAu;
inline constexpr uint32_t OrangeColour = 0xFFFF792Fu;
inline constexpr uint32_t GreenColour = 0xFF2AFF86u;
inline constexpr uint32_t WhiteColour = 0xFFFFFFFFu;

// One typed field value. A text is a view: the caller's string must outlive
// the message.
struct DRV3Value
{
    enum Tag : int32_t
    {
        kByte = 1,
        kNumber14 = 2,
        kColour = 3,
        kText = 4,
    };

    static DRV3Value Byte(uint8_t value) { return {kByte, value, {}}; }
    static DRV3Value Number14(uint16_t value) { return {kNumber14, value, {}}; }
    static DRV3Value Colour(uint32_t argb) { return {kColour, argb, {}}; }
    static DRV3Value Text(std::string_view text) { return {kText, 0, text}; }

    // A channel of 0-255 as the device's 1-127; computed in single precision
    // as the device expects.
    static uint8_t ColourChannel(uint32_t channel)
    {
        return static_cast<uint8_t>(static_cast<float>(channel & 0xFFu) * 0.49411768f + 1.0f);
    }

    void AppendTo(std::string& out) const
    {
        switch (tag)
        {
        case kByte:
            out.push_back(static_cast<char>(number & 0xFFu));
            return;
        case kNumber14:
            out.push_back(static_cast<char>((number >> 7) & 0xFFu));
            out.push_back(static_cast<char>(number & 0x7Fu));
            return;
        case kColour:
            out.push_back(static_cast<char>(ColourChannel(number >> 16)));
            out.push_back(static_cast<char>(ColourChannel(number >> 8)));
            out.push_back(static_cast<char>(ColourChannel(number)));
            return;
        case kText:
            for (const char character : text)
                out.push_back(static_cast<char>(static_cast<uint8_t>(character) & 0x7Fu));
            return;
        }
    }

    Tag tag = kByte;
    uint32_t number = 0;
    std::string_view text;
};

// One display message; fields go out in ascending key order.
struct DRV3Message
{
    explicit DRV3Message(uint16_t messageId) : id(messageId) {}

    DRV3Message& Set(uint8_t key, DRV3Value value)
    {
        fields.insert_or_assign(key, value);
        return *this;
    }

    // The id's low byte, the prefix, then key, value and 0 per field.
    std::string Encode() const
    {
        std::string out;
        out.push_back(static_cast<char>(id & 0xFFu));
        out += prefix;
        for (const auto& [key, value] : fields)
        {
            out.push_back(static_cast<char>(key));
            value.AppendTo(out);
            out.push_back('\0');
        }
        return out;
    }

    uint16_t id;
    std::string prefix;
    std::map<uint8_t, DRV3Value> fields;
};

// A line of the two-line screens. Callers cut the text at its first newline.
struct DRV3Line
{
    std::string text;
    uint32_t colour = 0;
    bool hasColour = false;
};

// The record of the value popups (ids 28 and 29).
struct DRV3ValuePopup
{
    std::string_view first;
    std::string_view second;
    uint8_t value = 0;
    uint32_t colour = 0;
    bool hasColour = false;
    uint16_t id = 28;
};

namespace DRV3
{

// Message types.
enum : uint16_t
{
    kGlobalColourMsg = 0,
    kTwoLineMsg = 12,
    kEmptyListMsg = 13,
    kValueScreenMsg = 14,
    kIconScreenMsg = 16,
    kTwoIconScreenMsg = 17,
    kListTitleMsg = 20,
    kListAppendMsg = 21,
    kListPrependMsg = 22,
    kPopupMsg = 24,
    kMarkedPopupMsg = 27,
    kValuePopupMsg = 28,
    kValuePopup2Msg = 29,
    kListIconTitleMsg = 40,
};

// Key k: the text, k + 1: whether a colour follows, k + 2: the colour.
inline void AddLineFields(DRV3Message& message, uint8_t key, const DRV3Line& line)
{
    message.Set(key, DRV3Value::Text(line.text));
    message.Set(static_cast<uint8_t>(key + 1), DRV3Value::Byte(line.hasColour ? 1 : 0));
    if (line.hasColour)
        message.Set(static_cast<uint8_t>(key + 2), DRV3Value::Colour(line.colour));
}

inline DRV3Message TwoLineFields(uint16_t id, const DRV3Line& line1, const DRV3Line& line2)
{
    DRV3Message message(id);
    AddLineFields(message, 0, line1);
    AddLineFields(message, 3, line2);
    return message;
}

inline std::string GlobalColourMsg(uint32_t argb)
{
    return DRV3Message(kGlobalColourMsg).Set(0, DRV3Value::Colour(argb)).Encode();
}

// Hides display button n (0-7).
inline std::string ClearMsg(uint32_t n)
{
    return DRV3Message(static_cast<uint16_t>(n + 1)).Set(0, DRV3Value::Byte(0)).Encode();
}

inline std::string TwoLineMsg(const DRV3Line& line1, const DRV3Line& line2)
{
    return TwoLineFields(kTwoLineMsg, line1, line2).Encode();
}

inline std::string EmptyListMsg(const DRV3Line& line1, const DRV3Line& line2)
{
    return TwoLineFields(kEmptyListMsg, line1, line2).Encode();
}

inline std::string ValueScreenMsg(const DRV3Line& line1, const DRV3Line& line2)
{
    return TwoLineFields(kValueScreenMsg, line1, line2).Encode();
}

inline std::string IconScreenMsg(const DRV3Line& line1, const DRV3Line& line2, uint16_t icon)
{
    return TwoLineFields(kIconScreenMsg, line1, line2)
        .Set(6, DRV3Value::Byte(static_cast<uint8_t>(icon & 0xFFu)))
        .Encode();
}

inline std::string TwoIconScreenMsg(const DRV3Line& line1, const DRV3Line& line2, uint8_t leftIcon,
                                    uint8_t rightIcon, uint8_t selectedIcon)
{
    return TwoLineFields(kTwoIconScreenMsg, line1, line2)
        .Set(6, DRV3Value::Byte(leftIcon))
        .Set(7, DRV3Value::Byte(rightIcon))
        .Set(8, DRV3Value::Byte(selectedIcon))
        .Encode();
}

inline std::string PopupMsg(const DRV3Line& line1, const DRV3Line& line2)
{
    return TwoLineFields(kPopupMsg, line1, line2).Encode();
}

inline std::string MarkedPopupMsg(const DRV3Line& line1, const DRV3Line& line2, uint16_t marker)
{
    return TwoLineFields(kMarkedPopupMsg, line1, line2)
        .Set(6, DRV3Value::Byte(static_cast<uint8_t>(marker & 0xFFu)))
        .Encode();
}

inline std::string_view FirstLine(std::string_view text)
{
    return text.substr(0, std::min(text.find('\n'), text.size()));
}

inline std::string ValuePopupMsg(const DRV3ValuePopup& popup)
{
    DRV3Message message(popup.id);
    message.Set(0, DRV3Value::Text(FirstLine(popup.first)));
    message.Set(1, DRV3Value::Text(FirstLine(popup.second)));
    message.Set(2, DRV3Value::Byte(popup.value));
    message.Set(3, DRV3Value::Byte(popup.hasColour ? 1 : 0));
    if (popup.hasColour)
        message.Set(4, DRV3Value::Colour(popup.colour));
    return message.Encode();
}

// Icon of a preset type name, matched exactly; 15 for any other.
inline uint16_t SoundTypeIcon(std::string_view name)
{
    static constexpr std::array<std::string_view, 14> kTypes{
        "Bass", "Brass & Winds", "Drums",    "Electric Piano", "Keys",    "Lead",     "Organ",
        "Pad",  "Piano",         "Sequence", "Sound Effects",  "Strings", "Template", "Vocal"};
    for (size_t index = 0; index < kTypes.size(); ++index)
    {
        if (kTypes[index] == name)
            return static_cast<uint16_t>(index + 1);
    }
    return 15;
}

inline constexpr uint16_t kGenericInstrumentIcon = 59;

// Icon of an entry of the instrument table; none for entry 0, the generic
// icon for entries the device's icon set does not draw and past the table.
inline std::optional<uint16_t> InstrumentIcon(size_t instrument)
{
    static constexpr std::array<std::pair<uint8_t, uint8_t>, 7> kOwnIcons{
        {{1, 18}, {2, 42}, {3, 39}, {18, 24}, {60, 18}, {96, 87}, {97, 88}}};
    if (instrument == 0)
        return std::nullopt;
    for (const auto& [entry, icon] : kOwnIcons)
    {
        if (entry == instrument)
            return icon;
    }
    return kGenericInstrumentIcon;
}

} // namespace DRV3

// A row of a list screen: payload is std::monostate for plain lists and the
// row's action for action lists.
template <typename Payload> struct DRV3ListRow
{
    std::string text;
    Payload payload{};
    std::optional<uint16_t> icon;
};

// The list behind a list screen. The device keeps a window of at most seven
// rows around the cursor; the model sends the rows entering it and never
// removals. The owning screen sets the sink before the first send.
template <typename Payload> class DRV3ListModel
{
public:
    using Row = DRV3ListRow<Payload>;
    static constexpr size_t kWindowRows = 7;

    // One past the last visible row for cursor and rows rows.
    static size_t WindowEnd(size_t cursor, size_t rows)
    {
        return std::min(rows, cursor < 4 ? kWindowRows : cursor + 4);
    }
    static size_t WindowFirst(size_t cursor, size_t rows)
    {
        const size_t end = WindowEnd(cursor, rows);
        return end < kWindowRows + 1 ? 0 : end - kWindowRows;
    }

    std::string TitleMsg() const
    {
        const bool withIcons = rowIcons || defaultRowIcon.has_value();
        DRV3Message message(withIcons ? DRV3::kListIconTitleMsg : DRV3::kListTitleMsg);
        message.Set(0, DRV3Value::Text(title));
        if (titleIcon)
            message.Set(1, DRV3Value::Byte(static_cast<uint8_t>(*titleIcon & 0xFFu)));
        message.Set(2, DRV3Value::Number14(static_cast<uint16_t>(rows.size() & 0xFFFFu)));
        BRENVIK_LOG("controllers", kLogDebug, "DRV3Format TitleMsg: ", title,
                    " has side icon: ", defaultRowIcon.has_value());
        return message.Encode();
    }
    std::string AppendMsg(size_t index, const Row& row, std::optional<uint16_t> cursorValue) const
    {
        BRENVIK_LOG("controllers", kLogDebug, "DRV3Format AppendMsg: ", row.text);
        return RowMsg(DRV3::kListAppendMsg, index, row, cursorValue);
    }
    std::string PrependMsg(size_t index, const Row& row, std::optional<uint16_t> cursorValue) const
    {
        BRENVIK_LOG("controllers", kLogDebug, "DRV3Format PrependMsg: ", row.text);
        return RowMsg(DRV3::kListPrependMsg, index, row, cursorValue);
    }

    // The title and every row of the window, each row with the cursor.
    void FullRefresh()
    {
        if (!shown)
            return;
        const size_t end = WindowEnd(cursor, rows.size());
        const size_t first = WindowFirst(cursor, rows.size());
        BRENVIK_LOG("controllers", kLogDebug, "DRV3Format FullRefresh: Visible range [", first, ", ", end,
                    "[");
        sink(TitleMsg());
        for (size_t index = first; index < end; ++index)
            sink(AppendMsg(index, rows[index], Cursor14(cursor)));
    }

    // The cursor moved from oldCursor to newCursor (already stored).
    void ScrollMsg(size_t oldCursor, size_t newCursor)
    {
        if (oldCursor == newCursor)
            return;
        const size_t distance = oldCursor > newCursor ? oldCursor - newCursor : newCursor - oldCursor;
        if (distance >= kWindowRows)
            return FullRefresh();
        const size_t count = rows.size();
        if (newCursor < oldCursor)
        {
            const size_t oldFirst = WindowFirst(oldCursor, count);
            const size_t newFirst = WindowFirst(newCursor, count);
            if (newFirst < oldFirst)
            {
                for (size_t index = oldFirst; index > newFirst; --index)
                    sink(PrependMsg(index - 1, rows[index - 1],
                                    index == oldFirst ? Cursor14(newCursor) : std::nullopt));
                return;
            }
        }
        else
        {
            const size_t oldEnd = WindowEnd(oldCursor, count);
            const size_t newEnd = WindowEnd(newCursor, count);
            if (oldEnd < newEnd)
            {
                for (size_t index = oldEnd; index < newEnd; ++index)
                    sink(AppendMsg(index, rows[index], index == oldEnd ? Cursor14(newCursor) : std::nullopt));
                return;
            }
        }
        BRENVIK_LOG("controllers", kLogDebug, "DRV3Format ScrollMsg");
        sink(DRV3Message(DRV3::kListAppendMsg)
                 .Set(3, DRV3Value::Number14(Cursor14(newCursor).value()))
                 .Encode());
    }

    // Appends row; a shown list redraws when the row lands in its window.
    void AddRow(Row row)
    {
        const size_t before = rows.size();
        if (row.icon)
            rowIcons = true;
        rows.push_back(std::move(row));
        if (shown && WindowFirst(cursor, rows.size()) <= before && before < WindowEnd(cursor, rows.size()))
            FullRefresh();
    }

    std::string title;
    std::optional<uint16_t> titleIcon;
    std::optional<uint16_t> defaultRowIcon;
    std::vector<Row> rows;
    bool shown = true;
    bool rowIcons = false;
    std::optional<size_t> highlighted;
    size_t cursor = 0;
    std::function<void(const std::string&)> sink;

private:
    static std::optional<uint16_t> Cursor14(size_t value) { return static_cast<uint16_t>(value & 0xFFFFu); }

    std::string RowMsg(uint16_t id, size_t index, const Row& row, std::optional<uint16_t> cursorValue) const
    {
        DRV3Message message(id);
        message.Set(0, DRV3Value::Text(row.text));
        const std::optional<uint16_t> icon = row.icon ? row.icon : defaultRowIcon;
        if (icon)
            message.Set(1, DRV3Value::Byte(static_cast<uint8_t>(*icon & 0xFFu)));
        message.Set(2, DRV3Value::Byte(highlighted && *highlighted == index ? 1 : 0));
        if (cursorValue)
            message.Set(3, DRV3Value::Number14(*cursorValue));
        return message.Encode();
    }
};

using DRV3PlainListModel = DRV3ListModel<std::monostate>;
using DRV3ActionListModel = DRV3ListModel<std::function<bool()>>;

} // namespace Brenvik::WrapperLib
