#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

// One HTTP GET over libcurl whose every wait is bounded: the connection, the
// whole transfer, a transfer that stalls or trickles, and the caller's stop,
// which ends it within about a second. Only http and https, redirects only
// when asked; the body goes to a sink as it arrives and is never held here.
namespace Brenvik::JuceBrenvikLib
{

struct HttpLimits
{
    int64_t maximumBytes = 0;
    int32_t connectTimeoutMs = 10000;
    // The whole transfer; 0 for none (the stall bound still holds).
    int32_t totalTimeoutMs = 0;
    // A transfer slower than this many bytes a second for stallSeconds ends.
    int32_t stallBytesPerSecond = 1024;
    int32_t stallSeconds = 30;
    // Redirects followed, to http and https only.
    int32_t redirects = 0;
};

struct HttpResult
{
    enum class Outcome
    {
        kOk,
        // Refused before sending: not an http or https address.
        kRefusedAddress,
        // No answer, or the connection failed or stalled.
        kFailed,
        kTimedOut,
        // An answer other than 200.
        kStatus,
        // The body grew past the limit (announced or sent).
        kTooLarge,
        // The sink refused a block, or the caller stopped the transfer.
        kStopped,
    };
    Outcome outcome = Outcome::kFailed;
    long status = 0;
    int64_t bytes = 0;
    std::string error;

    bool Ok() const { return outcome == Outcome::kOk; }
    // One line for a log: the address's fate, in words.
    std::string Describe(const std::string& url) const;
};

// The sink takes each block of the body; false stops the transfer.
using HttpSink = std::function<bool(const char* data, size_t size)>;

HttpResult HttpGet(const std::string& url, const HttpLimits& limits, const std::atomic<bool>& keepGoing,
                   const HttpSink& sink);

} // namespace Brenvik::JuceBrenvikLib
