#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Brenvik::JuceBrenvikLib
{

// The maker's instruments by InstrumentId (0 to 104, 0 for none). Only the
// rows the plug-in names so far carry their name; the others read as empty
// until the whole table is filled in.
struct InstrumentEntry
{
    std::string_view name;
    int32_t version = 0;
    std::string_view suffix;
};

inline constexpr int32_t kInstrumentCount = 105;

inline const std::array<InstrumentEntry, kInstrumentCount>& GetInstrumentTable()
{
    static const std::array<InstrumentEntry, kInstrumentCount> table = []
    {
        std::array<InstrumentEntry, kInstrumentCount> rows{};
        rows[1] = {"Halvec", 4, " "};
        rows[4] = {"Vasko", 3, " V"};
        rows[6] = {"Sarvel", 3, " V"};
        rows[8] = {"Trelm", 2, " V"};
        rows[13] = {"Quillet", 2, " V"};
        rows[14] = {"Gorsel", 1, " V"};
        rows[19] = {"Dummy Vst3", 1, ""};
        rows[20] = {"Dummy FX", 1, ""};
        rows[22] = {"Olvane", 6, ""};
        rows[26] = {"Ormund", 1, " V"};
        rows[48] = {"Kestrom Connect", 3, ""};
        rows[51] = {"Morv", 1, " V"};
        rows[60] = {"Halvec", 5, " V"};
        rows[66] = {"Wendrix", 4, " V"};
        rows[72] = {"Vasko", 4, " V"};
        rows[103] = {"Trelm", 3, " V"};
        return rows;
    }();
    return table;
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
