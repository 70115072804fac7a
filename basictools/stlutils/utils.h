#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

// Byte-string helpers shared by the whole plug-in. UTF-8 passes through
// untouched: every function here counts bytes, not characters. None of them
// keeps state, so they may run on any thread.
namespace Brenvik
{

// Arithmetic constants by name, as the expression readers keep them.
using NumericConstantMap = std::unordered_map<std::string, double>;

// Replaces every occurrence of what by with, left to right; inserted text is
// never searched again, so replacing "a" by "aa" terminates. An empty what
// changes nothing. True when at least one occurrence was replaced.
bool ReplaceAllInPlace(std::string& text, std::string_view what, std::string_view with);

// The same on a copy; replaced tells whether anything changed.
std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with, bool& replaced);
std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with);

// Replaces each constant's name by its value printed as a stream prints a
// double (6 significant digits: 0.5, 12.25, 1e+06). Names listed in excluded,
// and empty names, are left alone.
std::string SubstituteNumericConstants(std::string_view text, const NumericConstantMap& constants,
                                       const std::vector<std::string>& excluded);

inline constexpr uint32_t kSplitUnlimited = std::numeric_limits<uint32_t>::max();

// Appends the pieces of text to pieces (which is not cleared).
// wholeDelimiter false: pieces are the maximal runs of bytes not in
// delimiters; runs of delimiters never make empty pieces.
// wholeDelimiter true: delimiters is one separator text; one leading
// separator is skipped, and empty pieces between or after separators are kept.
// At most maxCount pieces are appended; the rest of the text is dropped.
void SplitString(std::string_view text, std::vector<std::string>& pieces, std::string_view delimiters,
                 bool wholeDelimiter = false, uint32_t maxCount = kSplitUnlimited);

// The same, appending views into text; they stay valid as long as text does.
void SplitStringView(std::string_view text, std::vector<std::string_view>& pieces,
                     std::string_view delimiters, bool wholeDelimiter = false,
                     uint32_t maxCount = kSplitUnlimited);

// The blanks that TrimCharacters usually drops.
inline constexpr std::string_view kWhiteSpaceCharacters = " \t\n\v\f\r";

// Drops the leading and trailing bytes that occur in characters.
std::string TrimCharacters(std::string_view text, std::string_view characters);

// Case conversion of the ASCII letters only: other bytes (UTF-8 sequences
// included) pass unchanged, whatever the process locale is.
std::string ToLowerAscii(std::string_view text);
std::string ToUpperAscii(std::string_view text);

// '0' to '9' only, whatever the process locale is.
constexpr bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// True when the whole text reads as one float, without surrounding blanks.
bool IsNumber(std::string_view text);

// The float that text reads as by the rule of IsNumber, none when it does
// not. A value too small for a float reads as the nearest one, where
// std::stof would throw for a text that IsNumber accepts.
std::optional<float> ReadFloat(std::string_view text);

// The integer at the start of text as std::stoi reads it: leading blanks, an
// optional sign, decimal digits, anything after them ignored. No number, or
// one out of range, throws CException naming what and quoting text.
int32_t ParseLeadingInt32(std::string_view text, std::string_view what);

// Case-insensitive order in which digit runs compare by value: "track2"
// before "Track10", "abc" before "abcd".
bool NaturalLess(std::string_view a, std::string_view b);

// "1023 B", "1 kB", "2 MB" ... up to "EB"; the number is rounded down.
std::string FormatByteSize(uint64_t bytes);

// Decodes pairs of hexadecimal digits; an odd length gives nothing, and a pair
// that does not read as hexadecimal gives a zero byte.
std::vector<uint8_t> HexToBytes(std::string_view text);

// Replaces every "%" of the pattern by a random lower-case hexadecimal digit,
// as in "%%%%-%%%%-%%%%-%%%%".
std::string GenerateRandomHexString(std::string_view pattern);

// Characters accepted in names typed by the user.
inline constexpr std::string_view AllowedNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";

// Characters that names must not contain.
inline constexpr std::string_view ReservedNameCharacters = "+,;:!?=<>#/\\\"";

namespace stlutils
{

// The texts of [first, last) with separator between neighbours. The result is
// sized once before anything is copied.
template <typename Iterator> std::string join(Iterator first, Iterator last, const std::string& separator)
{
    if (first == last)
        return {};
    using Category = typename std::iterator_traits<Iterator>::iterator_category;
    if constexpr (std::is_base_of_v<std::random_access_iterator_tag, Category>)
    {
        if (last < first)
            throw std::invalid_argument("stlutils::join : end must be reachable from begin");
    }

    size_t count = 0;
    size_t length = 0;
    for (Iterator it = first; it != last; ++it)
    {
        length += std::string_view(*it).size();
        ++count;
    }
    length += (count - 1) * separator.size();

    std::string result;
    result.reserve(length);
    result.append(std::string_view(*first));
    for (Iterator it = std::next(first); it != last; ++it)
    {
        result.append(separator);
        result.append(std::string_view(*it));
    }
    return result;
}

template <typename Iterator> std::string join(Iterator first, Iterator last, const char* separator)
{
    return join(first, last, std::string(separator != nullptr ? separator : ""));
}

} // namespace stlutils

} // namespace Brenvik
