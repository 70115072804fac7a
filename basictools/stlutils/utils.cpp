#include "basictools/stlutils/utils.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <locale>
#include <random>
#include <sstream>
#include <system_error>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"

namespace Brenvik
{

bool ReplaceAllInPlace(std::string& text, std::string_view what, std::string_view with)
{
    if (what.empty())
        return false;
    bool replaced = false;
    size_t position = 0;
    while ((position = text.find(what, position)) != std::string::npos)
    {
        text.replace(position, what.size(), with);
        position += with.size();
        replaced = true;
    }
    return replaced;
}

std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with, bool& replaced)
{
    std::string result(text);
    replaced = ReplaceAllInPlace(result, what, with);
    return result;
}

std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with)
{
    bool replaced = false;
    return ReplaceAll(text, what, with, replaced);
}

std::string SubstituteNumericConstants(std::string_view text, const NumericConstantMap& constants,
                                       const std::vector<std::string>& excluded)
{
    std::string result(text);
    std::ostringstream number;
    // The values go into arithmetic expressions: a host's global locale must
    // not turn 0.5 into "0,5".
    number.imbue(std::locale::classic());
    for (const auto& [name, value] : constants)
    {
        if (name.empty() || std::find(excluded.begin(), excluded.end(), name) != excluded.end())
            continue;
        number.str({});
        number << value;
        ReplaceAllInPlace(result, name, number.str());
    }
    return result;
}

namespace
{

template <typename Piece>
void SplitInto(std::string_view text, std::vector<Piece>& pieces, std::string_view delimiters,
               bool wholeDelimiter, uint32_t maxCount)
{
    uint32_t count = 0;
    if (!wholeDelimiter)
    {
        if (delimiters.empty())
        {
            if (!text.empty() && maxCount > 0)
                pieces.emplace_back(text);
            return;
        }
        size_t start = text.find_first_not_of(delimiters);
        while (start != std::string_view::npos && count < maxCount)
        {
            const size_t end = text.find_first_of(delimiters, start);
            pieces.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
            ++count;
            if (end == std::string_view::npos)
                break;
            start = text.find_first_not_of(delimiters, end);
        }
        return;
    }

    if (maxCount == 0)
        return;
    // An empty separator never occurs between pieces: the whole text is one.
    if (delimiters.empty())
    {
        pieces.emplace_back(text);
        return;
    }
    size_t start = text.starts_with(delimiters) ? delimiters.size() : 0;
    for (;;)
    {
        const size_t end = text.find(delimiters, start);
        if (end == std::string_view::npos)
        {
            pieces.emplace_back(text.substr(start));
            return;
        }
        pieces.emplace_back(text.substr(start, end - start));
        if (++count >= maxCount)
            return;
        start = end + delimiters.size();
    }
}

} // namespace

void SplitString(std::string_view text, std::vector<std::string>& pieces, std::string_view delimiters,
                 bool wholeDelimiter, uint32_t maxCount)
{
    SplitInto(text, pieces, delimiters, wholeDelimiter, maxCount);
}

void SplitStringView(std::string_view text, std::vector<std::string_view>& pieces,
                     std::string_view delimiters, bool wholeDelimiter, uint32_t maxCount)
{
    SplitInto(text, pieces, delimiters, wholeDelimiter, maxCount);
}

std::string TrimCharacters(std::string_view text, std::string_view characters)
{
    const size_t first = text.find_first_not_of(characters);
    if (first == std::string_view::npos)
        return characters.empty() ? std::string(text) : std::string();
    const size_t last = text.find_last_not_of(characters);
    return std::string(text.substr(first, last - first + 1));
}

std::string ToLowerAscii(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

std::string ToUpperAscii(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
    {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

bool IsNumber(std::string_view text)
{
    return ReadFloat(text).has_value();
}

std::optional<float> ReadFloat(std::string_view text)
{
    std::istringstream stream{std::string(text)};
    stream.imbue(std::locale::classic());
    float value = 0.0f;
    stream >> std::noskipws >> value;
    if (stream.fail() || !stream.eof())
        return std::nullopt;
    return value;
}

int32_t ParseLeadingInt32(std::string_view text, std::string_view what)
{
    const char* first = text.data();
    const char* const last = text.data() + text.size();
    while (first != last && (*first == ' ' || (*first >= '\t' && *first <= '\r')))
        ++first;
    // from_chars takes "-" but not "+".
    if (first != last && *first == '+' && first + 1 != last && first[1] != '-')
        ++first;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc())
        return value;
    std::string message(what);
    message +=
        error == std::errc::result_out_of_range ? ": integer out of range: \"" : ": not an integer: \"";
    message += text.substr(0, 64);
    message += '"';
    (void)end;
    BRENVIK_THROW(message);
}

namespace
{

int LowerCase(char c)
{
    return std::tolower(static_cast<unsigned char>(c));
}

// Reads the run of digits starting at start. False when it does not fit.
bool ReadDigitRun(std::string_view text, size_t start, int64_t& number)
{
    size_t end = start;
    while (end < text.size() && IsAsciiDigit(text[end]))
        ++end;
    const auto [ptr, error] = std::from_chars(text.data() + start, text.data() + end, number);
    (void)ptr;
    if (error == std::errc())
        return true;
    BRENVIK_LOG("common", kLogError, "Conversion from string to Long Long Int reached out of range.");
    return false;
}

} // namespace

bool NaturalLess(std::string_view a, std::string_view b)
{
    if (a.empty() || b.empty())
        return a.size() < b.size();

    const size_t common = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < common && LowerCase(a[i]) == LowerCase(b[i]))
        ++i;
    if (i == common)
        return a.size() < b.size();

    if (IsAsciiDigit(a[i]) && IsAsciiDigit(b[i]))
    {
        int64_t numberA = 0;
        int64_t numberB = 0;
        const bool aFits = ReadDigitRun(a, i, numberA);
        if (!aFits)
            numberA = std::numeric_limits<int64_t>::max();
        if (!ReadDigitRun(b, i, numberB))
            return aFits ? true : a[i] < b[i];
        if (numberA != numberB)
            return numberA < numberB;
        return a[i] < b[i];
    }
    return LowerCase(a[i]) < LowerCase(b[i]);
}

std::string FormatByteSize(uint64_t bytes)
{
    static constexpr const char* kUnits[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
    if (bytes < 1024)
        return std::to_string(bytes) + " B";
    int unit = 0;
    int shift = 10;
    // 2^70 is beyond 64 bits, so exabytes take everything that is left.
    while (shift < 60 && (bytes >> (shift + 10)) != 0)
    {
        shift += 10;
        ++unit;
    }
    return std::to_string(bytes >> shift) + " " + kUnits[unit];
}

std::vector<uint8_t> HexToBytes(std::string_view text)
{
    std::vector<uint8_t> bytes;
    if (text.size() % 2 != 0)
        return bytes;
    bytes.reserve(text.size() / 2);
    std::istringstream stream;
    stream.imbue(std::locale::classic());
    for (size_t i = 0; i < text.size(); i += 2)
    {
        stream.clear();
        stream.str(std::string(text.substr(i, 2)));
        uint32_t value = 0;
        stream >> std::hex >> value;
        bytes.push_back(static_cast<uint8_t>(value & 0xFFu));
    }
    return bytes;
}

std::string GenerateRandomHexString(std::string_view pattern)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device device("/dev/urandom");
    std::mt19937 generator(device());
    std::uniform_int_distribution<int> digit(0, 15);
    std::string result(pattern);
    for (char& c : result)
    {
        if (c == '%')
            c = kDigits[digit(generator)];
    }
    return result;
}

} // namespace Brenvik
