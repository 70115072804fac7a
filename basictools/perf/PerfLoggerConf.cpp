/*
 * Turns text settings into the histogram and logging options of the performance logger. Loading
 * parses the file into a key-value map, then passes the reader a lookup that asks the environment
 * before that map, so the parsing rules are the same for both sources. Reading starts from the
 * defaults and stops early when no histogram column is named. Durations end up as whole
 * nanoseconds and percentages as fractions of one.
 */
#include "basictools/perf/PerfLoggerConf.h"
#include "basictools/files/RegularFileStream.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace Brenvik
{
namespace
{

constexpr const char* kErrorPrefix = "PerfLogger error: ";

// The unit is whatever follows the number, unchanged: "20%" gives 20 and "%", while "5 ms" gives "
// ms" with its space, which matches no known unit.
struct NumberWithUnit
{
    double number = 0.0;
    std::string unit;
};

NumberWithUnit SplitNumber(const std::string& text)
{
    NumberWithUnit result;
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod skips leading blanks and accepts exponents, so " 2e1us" gives 20 and "us". Without a
    // leading number it yields 0 and leaves the whole text as the unit.
    result.number = std::strtod(begin, &end);
    result.unit = end;
    return result;
}

void PrintTooBig(const NumberWithUnit& value, std::ostream& errors)
{
    // The line is formatted in a stream of its own, so format flags set on the caller's stream
    // cannot change how the number looks.
    std::ostringstream line;
    line << kErrorPrefix << value.number << value.unit << " is too big for a measure duration.\n";
    errors << line.str();
}

int64_t ReadDuration(const NumberWithUnit& value, int64_t fallback, std::ostream& errors)
{
    // 2^63: anything from here on cannot be held in a signed 64-bit count.
    constexpr double kLimit = 9223372036854775808.0;
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // rejected too. The check must come before the cast below, which is undefined for a double
    // outside the 64-bit range.
    if (!(value.number < kLimit && value.number >= -kLimit))
    {
        PrintTooBig(value, errors);
        return fallback;
    }
    int64_t scale = 0;
    if (value.unit == "s")
        scale = 1000000000;
    else if (value.unit == "ns")
        scale = 1;
    else if (value.unit == "us")
        scale = 1000;
    else if (value.unit == "ms")
        scale = 1000000;
    else
    {
        errors << kErrorPrefix
               << "PERF_HISTO_MIN and PERF_HISTO_MAX must have one of these units: %, ns, us, ms, s.\n";
        return fallback;
    }
    int64_t product = 0;
    // The cast drops the fraction before scaling, so "1.5ms" becomes 1000000 ns. The range test
    // above does not cover the product: 1e10 passes it, but 1e10 s would be 1e19 ns and overflows
    // here.
    if (__builtin_mul_overflow(static_cast<int64_t>(value.number), scale, &product))
    {
        PrintTooBig(value, errors);
        return fallback;
    }
    return product;
}

} // namespace

std::map<std::string, std::string> PerfLoggerConf::ReadConfLines(std::istream& input)
{
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(input, line))
    {
        // Only the first word of a line matters: a comment, a key, or a
        // logger setting that is not ours.
        std::istringstream words(line);
        std::string word;
        if (!(words >> word))
            continue;
        // The whole prefix must open the word, which drops "#PERF_X" and "/PERF_X" as well as
        // foreign settings.
        if (word.size() <= 4 || word.compare(0, 5, "PERF_") != 0)
            continue;
        std::string rest;
        std::getline(words, rest);
        const size_t first = rest.find_first_not_of(" \t");
        std::string value;
        if (first != std::string::npos)
        {
            if (rest[first] == '"')
            {
                const size_t close = rest.find('"', first + 1);
                // Inside quotes blanks, '#' and '/' belong to the value; with no closing quote it
                // runs to the end of the line.
                value = rest.substr(first + 1,
                                    close == std::string::npos ? std::string::npos : close - first - 1);
            }
            else
            {
                // An unquoted value ends at a blank, '#' or '/', so "20%/comment" gives "20%".
                const size_t stop = rest.find_first_of(" \t#/", first);
                value = rest.substr(first, stop == std::string::npos ? std::string::npos : stop - first);
            }
        }
        // A key without a value is stored as empty text, which counts as set.
        values[word] = value;
    }
    return values;
}

void PerfLoggerConf::Read(const Lookup& lookup, std::ostream& errors)
{
    *this = PerfLoggerConf{};

    const std::optional<std::string> logger = lookup("PERF_LOGGER");
    enabled = logger && *logger == "1";
    const std::optional<std::string> colourValue = lookup("PERF_LOGGER_COLOR");
    colour = !(colourValue && *colourValue == "0");

    histogramColumn = lookup("PERF_HISTO").value_or(std::string());
    if (histogramColumn.empty())
        return;

    auto readInt = [&lookup](const char* key, int32_t fallback)
    {
        const std::optional<std::string> value = lookup(key);
        if (!value || value->empty())
            return fallback;
        // Text that does not start with a number gives 0, and negative numbers pass through; the
        // measure set limits both when it enables the histogram.
        return static_cast<int32_t>(std::atoi(value->c_str()));
    };
    height = readInt("PERF_HISTO_HEIGHT", height);
    barCount = readInt("PERF_HISTO_NB_BARS", barCount);

    const std::string charsetName = lookup("PERF_HISTO_CHARSET").value_or(std::string());
    if (charsetName == "Ascii")
        charset = kAscii;
    else if (charsetName == "Shaded")
        charset = kShaded;
    else if (charsetName == "FillBlock" || charsetName.empty())
        charset = kFillBlock;
    else
    {
        errors << kErrorPrefix << "unknown PERF_HISTO_CHARSET : " << charsetName << '\n';
        charset = kFillBlock;
    }

    const std::string minText = lookup("PERF_HISTO_MIN").value_or(std::string());
    const std::string maxText = lookup("PERF_HISTO_MAX").value_or(std::string());
    if (minText.empty() || maxText.empty())
    {
        errors << kErrorPrefix
               << "PERF_HISTO_MIN and PERF_HISTO_MAX are required if PERF_HISTO is not empty.\n";
        // Both ranges are filled in because the settings do not know whether the column will
        // record ratios or durations.
        minRatio = 0.f;
        maxRatio = 1.f;
        minDuration = 0;
        maxDuration = kDefaultMaxDuration;
        return;
    }
    const NumberWithUnit minimum = SplitNumber(minText);
    const NumberWithUnit maximum = SplitNumber(maxText);
    // The minimum's unit selects which range is read; the other range keeps its defaults.
    if (minimum.unit == "%")
    {
        double maximumPercent = maximum.number;
        if (maximum.unit != "%")
        {
            errors << kErrorPrefix << "PERF_HISTO_MIN and PERF_HISTO_MAX must have the same unit.\n";
            maximumPercent = 100.0;
        }
        minRatio = static_cast<float>(minimum.number * 0.01);
        maxRatio = static_cast<float>(maximumPercent * 0.01);
        return;
    }
    // Each bound falls back separately, so "3s" with "5min" leaves a minimum of 3000000000 above a
    // maximum of 1000000. The measure set swaps such bounds.
    minDuration = ReadDuration(minimum, 0, errors);
    maxDuration = ReadDuration(maximum, kDefaultMaxDuration, errors);
}

void PerfLoggerConf::Load(const std::string& logConfPath)
{
    std::map<std::string, std::string> fileValues;
    if (!logConfPath.empty())
    {
        RegularFileStream file(logConfPath);
        if (file)
            fileValues = ReadConfLines(file);
    }
    Read(
        [&fileValues](const std::string& key) -> std::optional<std::string>
        {
            if (const char* value = std::getenv(key.c_str()))
                return std::string(value);
            const auto found = fileValues.find(key);
            if (found != fileValues.end())
                return found->second;
            return std::nullopt;
        },
        std::cout);
}

} // namespace Brenvik
