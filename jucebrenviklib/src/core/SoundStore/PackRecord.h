#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The store's descriptions of one pack: the full catalogue record, the short
// form the tiles read, and the text forms the catalogue tables store.
namespace Brenvik::JuceBrenvikLib
{

// A calendar day, or one of the three special values.
struct PackDate
{
    enum Kind : int32_t
    {
        kNotADate = 0,
        kDay = 1,
        kNegativeInfinity = 2,
        kPositiveInfinity = 3,
    };
    Kind kind = kNotADate;
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;

    bool operator==(const PackDate& other) const
    {
        return kind == other.kind &&
               (kind != kDay || (year == other.year && month == other.month && day == other.day));
    }
};

// "YYYY-MM-DD", "-infinity", "+infinity" or "not-a-date-time".
std::string PackDateToText(const PackDate& date);
// Year, month and day separated by "-", "/", ".", "," or a blank; the month a
// number or an English month name or abbreviation; the three special texts.
// Absent for anything else, or a day the month does not have.
std::optional<PackDate> PackDateFromText(const std::string& text);

struct PackParent
{
    int32_t productId = 0;
    std::string name;
    bool operator==(const PackParent& other) const
    {
        return productId == other.productId && name == other.name;
    }
};

struct DemoSong
{
    std::string title;
    std::string file;
    std::string description;
    std::string url;
};

struct PackRecord
{
    PackRecord() = default;
    PackRecord(const PackRecord&) = delete;
    PackRecord& operator=(const PackRecord&) = delete;
    PackRecord(PackRecord&& other) noexcept { *this = std::move(other); }
    // Moves every field and leaves the source as a new record.
    PackRecord& operator=(PackRecord&& other) noexcept;

    int32_t productId = 0;
    std::string name;
    std::string price;
    std::string basePrice;
    bool isFree = false;
    bool isCurrentlyFree = false;
    std::string discount;
    int32_t presetCount = 0;
    std::string iconsFolder;
    std::string baseline;
    int32_t state = 0;
    std::vector<PackParent> parents;
    std::string soundDesigner;
    std::string description;
    std::vector<std::string> previewPresets;
    std::vector<std::string> presets;
    std::map<std::string, std::set<std::string>> genres;
    PackDate issuedOn;
    std::vector<DemoSong> demoSongs;
    bool owned = false;
    int64_t hash = 0;
    bool hashComputed = false;
};

// "id,name" pairs joined by ";".
std::string PackParentsToText(const std::vector<PackParent>& parents);
// The pairs back, sorted by name; a pair without a name keeps its id.
std::vector<PackParent> PackParentsFromText(const std::string& text);

// What a tile shows of one pack; a zeroed record stands for an unknown pack.
struct PackShortInfo
{
    int32_t productId = 0;
    std::string name;
    std::string price;
    std::string basePrice;
    bool isFree = false;
    bool isCurrentlyFree = false;
    bool isNew = false;
    std::string discount;
    int32_t presetCount = 0;
    // Presets of the pack present in the preset library.
    int32_t installedPresetCount = 0;
    std::string iconsFolder;
    std::string baseline;
    int32_t tileStatus = 0;
};

// The tile status codes of a pack.
enum PackTileStatus : int32_t
{
    kTileStatusNone = 0,
    kTileStatusNotInstalled = 2,
    kTileStatusInstalled = 3,
    kTileStatusBusy = 5,
    kTileStatusContentMissing = 6,
};

// One preset row of the pack page.
struct StoreResultListRow
{
    std::string presetName;
    std::string packName;
    std::string typeName;
    std::string soundDesigner;
    std::string instrumentName;
    std::string filePath;
    int64_t presetKey = 0;
};

} // namespace Brenvik::JuceBrenvikLib
