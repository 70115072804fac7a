#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Brenvik::JuceBrenvikLib
{

// The maker's instruments by InstrumentId (0 to 104, 0 for none). Only the
// rows the plug-in names so far carry their name; the others read as empty
// until the whole table is filled in. Every row has its category.
struct InstrumentEntry
{
    std::string_view name;
    int32_t version = 0;
    int32_t category = 0;
    std::string_view suffix;
};

inline constexpr int32_t kInstrumentCount = 105;
inline constexpr int32_t kEffectsCategory = 9;

// Category of every id, from 0 "No Category" to 10 "Companion".
inline constexpr std::array<int32_t, kInstrumentCount> kInstrumentCategories = {
    0, 8, 1, 1,  1, 1, 1, 1,  1, 3, 0, 4, 6, 1, 4, //
    2, 3, 3, 4,  2, 9, 3, 2,  3, 9, 2, 7, 1, 3, 9, //
    9, 9, 9, 9,  0, 7, 2, 2,  4, 0, 9, 9, 9, 9, 9, //
    9, 9, 9, 10, 9, 0, 1, 5,  7, 9, 9, 9, 1, 1, 3, //
    8, 9, 9, 9,  9, 2, 2, 10, 1, 7, 1, 0, 1, 3, 9, //
    2, 9, 7, 7,  9, 9, 9, 7,  9, 7, 9, 7, 1, 3, 9, //
    9, 1, 7, 9,  1, 9, 7, 2,  2, 9, 9, 7, 2, 1, 9, //
};

inline const std::array<InstrumentEntry, kInstrumentCount>& GetInstrumentTable()
{
    static const std::array<InstrumentEntry, kInstrumentCount> table = []
    {
        std::array<InstrumentEntry, kInstrumentCount> rows{};
        for (size_t id = 0; id < rows.size(); ++id)
            rows[id].category = kInstrumentCategories[id];
        const auto named = [&rows](size_t id, std::string_view name, int32_t version, std::string_view suffix)
        {
            rows[id].name = name;
            rows[id].version = version;
            rows[id].suffix = suffix;
        };
        named(1, "Halvec", 4, " ");
        named(4, "Vasko", 3, " V");
        named(6, "Sarvel", 3, " V");
        named(8, "Trelm", 2, " V");
        named(13, "Quillet", 2, " V");
        named(14, "Gorsel", 1, " V");
        named(19, "Dummy Vst3", 1, "");
        named(20, "Dummy FX", 1, "");
        named(22, "Olvane", 6, "");
        named(26, "Ormund", 1, " V");
        named(48, "Kestrom Connect", 3, "");
        named(51, "Morv", 1, " V");
        named(60, "Halvec", 5, " V");
        named(66, "Wendrix", 4, " V");
        named(72, "Vasko", 4, " V");
        named(103, "Trelm", 3, " V");
        return rows;
    }();
    return table;
}

// Effects have a preset taxonomy, vocabulary and factory banks of their own;
// ids outside the table count as instruments.
inline bool IsEffectInstrument(int32_t id)
{
    return id >= 0 && id < kInstrumentCount &&
           GetInstrumentTable()[static_cast<size_t>(id)].category == kEffectsCategory;
}

// Their display name never carries the version.
inline bool IsVersionlessInstrument(int32_t id)
{
    switch (id)
    {
    case 15: case 22: case 48: case 60: case 66: case 71: case 77: case 78: case 82: case 84: case 86: case 96:
    case 101:
        return true;
    default:
        return false;
    }
}

// The name with its suffix, and the version when asked for and 2 or more.
inline std::string GetInstrumentName(int32_t id, bool withVersion)
{
    if (id <= 0 || id >= kInstrumentCount)
        return {};
    const InstrumentEntry& entry = GetInstrumentTable()[static_cast<size_t>(id)];
    if (entry.name.empty())
        return {};
    std::string name = std::string(entry.name) + std::string(entry.suffix);
    if (withVersion && entry.version >= 2 && !IsVersionlessInstrument(id))
        name += std::to_string(entry.version);
    return name;
}

// The first id whose versioned name equals text, or 0.
inline int32_t GetInstrumentIdFromName(std::string_view text)
{
    for (int32_t id = 0; id < kInstrumentCount; ++id)
    {
        if (GetInstrumentName(id, true) == text)
            return id;
    }
    return 0;
}

} // namespace Brenvik::JuceBrenvikLib
