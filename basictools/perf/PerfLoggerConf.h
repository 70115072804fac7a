#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>

namespace Brenvik
{

// The performance logger's settings, each taken from the environment variable
// of its name when that exists (even empty), else from a "PERF_" line of
// "log.conf", else from its default.
struct PerfLoggerConf
{
    enum Charset : int32_t
    {
        kFillBlock = 0,
        kShaded = 1,
        kAscii = 2,
    };

    // Counters 20 and 21 of a histogram hold the values outside its range.
    static constexpr int32_t kMaxBarCount = 20;
    static constexpr int64_t kDefaultMaxDuration = 1000000; // 1 ms

    bool enabled = false;
    bool colour = true;
    std::string histogramColumn;
    int32_t barCount = 10;
    int32_t height = 4;
    int64_t minDuration = 0;
    int64_t maxDuration = kDefaultMaxDuration;
    float minRatio = 0.f;
    float maxRatio = 100.f;
    int32_t charset = kFillBlock;

    // Answers a setting's text, or nothing when it is not set.
    using Lookup = std::function<std::optional<std::string>(const std::string& key)>;

    // Fills the settings from the lookup; configuration errors are printed on
    // errors and fall back to the stated values.
    void Read(const Lookup& lookup, std::ostream& errors);

    // Reads the environment, then the file at logConfPath (none when empty or
    // unreadable); errors go to the standard output.
    void Load(const std::string& logConfPath);

    // The "PERF_" lines of a "log.conf" text, key to value; a later line with
    // the same key wins.
    static std::map<std::string, std::string> ReadConfLines(std::istream& input);
};

} // namespace Brenvik
