/*
 * Turns plain values into display text and typed text back into plain values, both steered by the
 * unit string. Formatting tries the adaptive time and frequency units first, then infinities, then
 * the fixed units, and ends with a generic number. Parsing splits the text into a number and a
 * suffix, and SuffixScale says what to multiply by or refuses the suffix with NaN. The functions
 * share no state, so a unit added to one direction needs its counterpart in the other.
 */
#include "basictools/math/mapping/ValueText.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "basictools/math/mapping/PotardMappingUtils.h"

namespace Brenvik::MappingTools
{
namespace
{

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // substr stops at the end of a shorter text, which then simply compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

std::string Fixed(int32_t decimals, float value)
{
    // No minus sign before a value that rounds to zero.
    const double scale = std::pow(10.0, decimals);
    // For example -0.01 with one decimal scales to -0.1 and rounds to -0, so plain 0 is printed.
    double shown = static_cast<double>(value);
    if (std::fabs(std::round(shown * scale)) == 0.0)
        shown = 0.0;
    // The largest float has 39 digits; with a sign, a point and the at most nine decimals a suffix
    // can ask for, that is 50 characters.
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%.*f", decimals, shown);
    return text.data();
}

std::string Signed(int32_t decimals, float value)
{
    std::string text = Fixed(decimals, value);
    // Judged on the rounded text, not the value: 0.004 with two decimals reads 0.00 and gets no
    // plus.
    if (text.front() != '-' && text.find_first_not_of("0.") != std::string::npos)
        text.insert(text.begin(), '+');
    return text;
}

// The decimals of a "-prec-a-b" suffix starting at position, or the defaults.
void ReadPrecisions(std::string_view unit, size_t position, int32_t& larger, int32_t& smaller)
{
    // Reads one digit; past the end or on another character the caller's fallback stays.
    const auto digit = [&](size_t at, int32_t fallback)
    { return at < unit.size() && unit[at] >= '0' && unit[at] <= '9' ? unit[at] - '0' : fallback; };
    // In "Hz-kHz-prec-0-1" position is 6, so the digits are read at 12 and 14. The second is
    // optional.
    if (unit.size() >= position + 6 && unit.substr(position, 5) == "-prec" && unit[position + 5] == '-')
    {
        larger = digit(position + 6, larger);
        if (unit.size() >= position + 9 && unit[position + 7] == '-')
            smaller = digit(position + 8, smaller);
    }
}

std::string FormatTime(std::string_view unit, float plain)
{
    const bool inMilliseconds = StartsWith(unit, "ms-s");
    const float seconds = inMilliseconds ? plain * 0.001f : plain;
    // -1 marks a precision the unit does not give, which leaves the choice to the size of the
    // value.
    int32_t secondsDecimals = -1;
    int32_t millisecondsDecimals = -1;
    ReadPrecisions(unit, 4, secondsDecimals, millisecondsDecimals);
    // With only the first digit given, milliseconds show whole: "ms-s-prec-1" turns 12.34 into "12
    // ms".
    if (secondsDecimals >= 0 && millisecondsDecimals < 0)
        millisecondsDecimals = 0;
    if (std::fabs(seconds) >= 1.0f)
    {
        const int32_t decimals = secondsDecimals >= 0 ? secondsDecimals : std::fabs(seconds) >= 10.0f ? 1 : 2;
        return Fixed(decimals, seconds) + " s";
    }
    // A value already in milliseconds is used as it came, which spares it the rounding of a trip
    // through seconds.
    const float milliseconds = inMilliseconds ? plain : plain * 1000.0f;
    const float size = std::fabs(milliseconds);
    const int32_t decimals = millisecondsDecimals >= 0 ? millisecondsDecimals
                             : size >= 10.0f           ? 0
                             : size >= 1.0f            ? 1
                                                       : 2;
    return Fixed(decimals, milliseconds) + " ms";
}

std::string FormatFrequency(std::string_view unit, float hertz)
{
    int32_t kilohertzDecimals = 2;
    int32_t hertzDecimals = 1;
    int32_t first = -1;
    int32_t second = -1;
    // The digits follow the order of the names in the unit: the first is for Hz, the second for
    // kHz, so "prec-0-1" shows 1234 as "1.2 kHz".
    ReadPrecisions(unit, 6, first, second);
    if (first >= 0)
        hertzDecimals = first;
    if (second >= 0)
        kilohertzDecimals = second;
    if (std::fabs(hertz) >= 1000.0f)
        return Fixed(kilohertzDecimals, hertz * 0.001f) + " kHz";
    return Fixed(hertzDecimals, hertz) + " Hz";
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    // tolower is undefined for negative values, and the bytes of the degree sign are negative
    // where char is signed; hence the unsigned cast here and in Trimmed.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// What a typed suffix scales a number by, in the quantity of unit; NaN when
// the suffix names another quantity.
float SuffixScale(std::string_view unit, const std::string& suffix)
{
    constexpr float kOther = std::numeric_limits<float>::quiet_NaN();
    // A bare 50 under "%" is fifty percent, a plain 0.5; other units take the number as it stands.
    if (suffix.empty())
        return StartsWith(unit, "%") ? 0.01f : 1.0f;
    if (StartsWith(unit, "Hz-kHz") || unit == "Hz")
    {
        if (suffix == "hz")
            return 1.0f;
        return suffix == "k" || suffix == "khz" ? 1000.0f : kOther;
    }
    if (StartsWith(unit, "s-ms") || StartsWith(unit, "ms-s") || unit == "s" || unit == "ms")
    {
        // Plain units in one second: "1.5 s" gives 1500 under "ms-s", and "350 ms" gives 350 *
        // 0.001 = 0.35 under "s-ms".
        const float perSecond = StartsWith(unit, "ms") ? 1000.0f : 1.0f;
        if (suffix == "s" || suffix == "sec")
            return perSecond;
        return suffix == "ms" ? perSecond * 0.001f : kOther;
    }
    // The suffix arrives in lower case, so the unit must be lowered too or "dB" would never match.
    const std::string lowerUnit = Lower(unit);
    if (unit == "%")
        return suffix == "%" ? 0.01f : kOther;
    // Semitones and cents convert into each other: "50 ct" under "st" is 0.5, "2 st" under "ct" is
    // 200.
    if (unit == "st")
        return suffix == "st" || suffix == "semitones" || suffix == "semi" ? 1.0f
               : suffix == "ct"                                            ? 0.01f
                                                                           : kOther;
    if (unit == "ct")
        return suffix == "ct" || suffix == "cents" ? 1.0f : suffix == "st" ? 100.0f : kOther;
    if (unit == "deg")
        return suffix == "deg" || suffix == "\xC2\xB0" ? 1.0f : kOther;
    if (unit == ":1")
        return suffix == ":1" ? 1.0f : kOther;
    return suffix == lowerUnit ? 1.0f : kOther;
}

} // namespace

std::string FormatValueText(std::string_view unit, float plain)
{
    // NaN is shown as 0, while infinities go on to the branches below.
    if (!std::isfinite(plain))
        plain = std::isnan(plain) ? 0.0f : plain;
    if (StartsWith(unit, "s-ms") || StartsWith(unit, "ms-s"))
        return FormatTime(unit, plain);
    if (StartsWith(unit, "Hz-kHz"))
        return FormatFrequency(unit, plain);
    // Has to come before the Signed calls, which would write "+inf".
    if (std::isinf(plain))
        return std::string(plain < 0.0f ? "-inf" : "inf") + (unit.empty() ? "" : " " + std::string(unit));
    if (unit == "%")
    {
        // Whole percents above 10, tenths below; "0 %", not "0.0 %".
        const float percent = plain * 100.0f;
        // The limit is 9.95 rather than 10 because one decimal would already round such a value to
        // 10.0.
        std::string text = Fixed(std::fabs(percent) >= 9.95f ? 0 : 1, percent);
        if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0)
            text.resize(text.size() - 2);
        return text + " %";
    }
    if (unit == "dB")
        return Signed(1, plain) + " dB";
    // Likewise 9.995 is where two decimals would round up to 10.00.
    if (unit == "st" || unit == "oct")
        return Signed(std::fabs(plain) >= 9.995f ? 1 : 2, plain) + " " + std::string(unit);
    if (unit == "ct")
        return Signed(1, plain) + " ct";
    if (unit == "deg")
        return Fixed(0, plain) + "\xC2\xB0";
    if (unit == ":1")
        return Fixed(1, plain) + ":1";
    const std::string number = FormatFloat(-1, plain);
    return unit.empty() ? number : number + " " + std::string(unit);
}

std::optional<float> ParseValueText(std::string_view unit, std::string_view text)
{
    text = Trimmed(text);
    const std::string lower = Lower(text);
    // Caught before strtof, whose infinite results are refused below. This lets the "-inf dB" that
    // FormatValueText writes be read back.
    if (lower == "-inf" || lower == "-inf db" || lower == "-infinity")
        return -std::numeric_limits<float>::infinity();
    // strtof needs a terminated string, which a view does not promise. end points into this copy,
    // so it must outlive the reading of the suffix.
    const std::string copy(text);
    char* end = nullptr;
    const float number = std::strtof(copy.c_str(), &end);
    // Refuses text without a leading number, a typed "nan", and numbers too large for a float,
    // such as 1e50.
    if (end == copy.c_str() || !std::isfinite(number))
        return std::nullopt;
    const std::string suffix = Lower(Trimmed(std::string_view(end)));
    const float scale = SuffixScale(unit, suffix);
    if (std::isnan(scale))
        return std::nullopt;
    return number * scale;
}

std::string HostUnitOf(std::string_view unit)
{
    if (StartsWith(unit, "s-ms"))
        return "s";
    if (StartsWith(unit, "ms-s"))
        return "ms";
    if (StartsWith(unit, "Hz-kHz"))
        return "Hz";
    if (unit == "deg")
        return "\xC2\xB0";
    return std::string(unit);
}

double HostNumberScale(std::string_view unit)
{
    return StartsWith(unit, "%") ? 100.0 : 1.0;
}

} // namespace Brenvik::MappingTools
