/*
 * Turns pack dates and parent lists into text and back, and moves whole pack records. Date text is
 * split at separators, its parts go through the number and month helpers, and only then is the day
 * checked against the calendar. Parent lists are joined and split in one pass each, and reading
 * sorts them by name. Nothing here keeps state between calls.
 */
#include "jucebrenviklib/src/core/SoundStore/PackRecord.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace Brenvik::JuceBrenvikLib
{
namespace
{

bool IsDateSeparator(char c)
{
    return c == '-' || c == '/' || c == '.' || c == ',' || c == ' ';
}

bool IsLeapYear(int32_t year)
{
    // Century years need the 400 rule: 1900 has 28 days in February, 2000 has 29.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must already be 1 to 12, because it indexes the table unchecked.
int32_t DaysInMonth(int32_t year, int32_t month)
{
    static constexpr std::array<int32_t, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[static_cast<size_t>(month - 1)];
}

// 1 to 12 for a number or an English month name or its abbreviation; 0 else.
int32_t ParseMonth(const std::string& text)
{
    // A number is not held to the calendar here: "13" comes back as 13, so the caller has to check
    // the range.
    if (!text.empty() && std::all_of(text.begin(), text.end(),
                                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return text.size() <= 2 ? std::atoi(text.c_str()) : 0;
    static constexpr std::array<const char*, 12> kNames{"january",   "february", "march",    "april",
                                                        "may",       "june",     "july",     "august",
                                                        "september", "october",  "november", "december"};
    std::string lower;
    for (const char c : text)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A short form must be exactly three letters: "Sep" gives 9, while "Sept" gives 0.
    for (size_t i = 0; i < kNames.size(); ++i)
        if (lower == kNames[i] || (lower.size() == 3 && std::string(kNames[i]).compare(0, 3, lower) == 0))
            return static_cast<int32_t>(i) + 1;
    return 0;
}

// Takes digits only, so signs and blanks fail. The digit limit keeps the conversion within range,
// and a failure leaves the value untouched.
bool ParseNumber(const std::string& text, size_t maxDigits, int32_t& value)
{
    if (text.empty() || text.size() > maxDigits ||
        !std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return false;
    value = std::atoi(text.c_str());
    return true;
}

} // namespace

std::string PackDateToText(const PackDate& date)
{
    switch (date.kind)
    {
    case PackDate::kNegativeInfinity:
        return "-infinity";
    case PackDate::kPositiveInfinity:
        return "+infinity";
    case PackDate::kDay:
    {
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
        return text;
    }
    case PackDate::kNotADate:
        break;
    }
    return "not-a-date-time";
}

std::optional<PackDate> PackDateFromText(const std::string& text)
{
    if (text == "-infinity")
        return PackDate{PackDate::kNegativeInfinity};
    if (text == "+infinity")
        return PackDate{PackDate::kPositiveInfinity};
    // This is a successful parse holding the default kind, unlike the empty optional returned for
    // unreadable text.
    if (text == "not-a-date-time")
        return PackDate{};
    // Each separator opens a new part, even an empty one: "2020-Jan-05" gives three parts, but
    // "2020--01-05" gives four and is refused.
    std::vector<std::string> parts(1);
    for (const char c : text)
    {
        if (IsDateSeparator(c))
            parts.emplace_back();
        else
            parts.back() += c;
    }
    PackDate date{PackDate::kDay};
    if (parts.size() != 3 || !ParseNumber(parts[0], 4, date.year) || !ParseNumber(parts[2], 2, date.day))
        return std::nullopt;
    date.month = ParseMonth(parts[1]);
    // The calendar starts in 1400, as the date type it stands for does.
    if (date.year < 1400 || date.month < 1 || date.month > 12 || date.day < 1 ||
        date.day > DaysInMonth(date.year, date.month))
        return std::nullopt;
    return date;
}

PackRecord& PackRecord::operator=(PackRecord&& other) noexcept
{
    if (this == &other)
        return *this;
    // Exchanging also resets numbers and flags, which a plain move would leave in the source. The
    // move constructor relies on this list too, so a field missing here would be lost in both.
    productId = std::exchange(other.productId, 0);
    name = std::exchange(other.name, {});
    price = std::exchange(other.price, {});
    basePrice = std::exchange(other.basePrice, {});
    isFree = std::exchange(other.isFree, false);
    isCurrentlyFree = std::exchange(other.isCurrentlyFree, false);
    discount = std::exchange(other.discount, {});
    presetCount = std::exchange(other.presetCount, 0);
    iconsFolder = std::exchange(other.iconsFolder, {});
    baseline = std::exchange(other.baseline, {});
    state = std::exchange(other.state, 0);
    parents = std::exchange(other.parents, {});
    soundDesigner = std::exchange(other.soundDesigner, {});
    description = std::exchange(other.description, {});
    previewPresets = std::exchange(other.previewPresets, {});
    presets = std::exchange(other.presets, {});
    genres = std::exchange(other.genres, {});
    issuedOn = std::exchange(other.issuedOn, {});
    demoSongs = std::exchange(other.demoSongs, {});
    owned = std::exchange(other.owned, false);
    hash = std::exchange(other.hash, 0);
    hashComputed = std::exchange(other.hashComputed, false);
    return *this;
}

std::string PackParentsToText(const std::vector<PackParent>& parents)
{
    std::string text;
    for (const PackParent& parent : parents)
    {
        if (!text.empty())
            text += ';';
        text += std::to_string(parent.productId) + "," + parent.name;
    }
    return text;
}

std::vector<PackParent> PackParentsFromText(const std::string& text)
{
    std::vector<PackParent> parents;
    size_t start = 0;
    // The last part ends at the text's size, which puts the next start one past it and ends the
    // loop. Empty text yields one empty part, which is skipped.
    while (start <= text.size())
    {
        const size_t end = std::min(text.find(';', start), text.size());
        const std::string part = text.substr(start, end - start);
        if (!part.empty())
        {
            const size_t comma = part.find(',');
            PackParent parent;
            // Conversion stops at the comma, so "12,Bass" gives 12; a part without leading digits
            // gives 0.
            parent.productId = static_cast<int32_t>(std::strtol(part.c_str(), nullptr, 10));
            // The name ends at a second comma if there is one; otherwise the count wraps to a huge
            // value and substr stops at the end.
            if (comma != std::string::npos)
                parent.name = part.substr(comma + 1, part.find(',', comma + 1) - comma - 1);
            parents.push_back(std::move(parent));
        }
        start = end + 1;
    }
    // Parents with equal names keep their order in the text.
    std::stable_sort(parents.begin(), parents.end(),
                     [](const PackParent& a, const PackParent& b) { return a.name < b.name; });
    return parents;
}

} // namespace Brenvik::JuceBrenvikLib
