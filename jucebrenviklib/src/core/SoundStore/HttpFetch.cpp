/*
 * Runs one blocking GET through a libcurl easy handle and sorts its end into a single outcome.
 * HttpGet places a Transfer on its stack and hands its address to libcurl, which passes it back to
 * the body and progress callbacks during the transfer. A callback can only make libcurl stop, so
 * it also leaves a flag in the Transfer, and HttpGet reads the flags afterwards together with the
 * curl code and the HTTP status.
 */
#include "jucebrenviklib/src/core/SoundStore/HttpFetch.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Holds references to HttpGet's arguments, which is enough because the transfer ends before
// HttpGet returns.
struct Transfer
{
    const HttpLimits& limits;
    const std::atomic<bool>& keepGoing;
    const HttpSink& sink;
    CURL* handle = nullptr;
    int64_t bytes = 0;
    bool statusChecked = false;
    bool tooLarge = false;
    bool badStatus = false;
    bool sinkStopped = false;
};

bool IsWebAddress(const std::string& url)
{
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// Returning anything but the block's length makes libcurl end the transfer with a write error; the
// flag set beforehand tells HttpGet which of the reasons it was.
size_t OnBody(char* data, size_t size, size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    const size_t length = size * count;
    if (!transfer.statusChecked)
    {
        // Nothing of an error page reaches the sink.
        long status = 0;
        curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
        transfer.statusChecked = true;
        transfer.badStatus = status != 200;
    }
    if (transfer.badStatus)
        return 0;
    // The block is refused whole: with 900 bytes taken and a limit of 1000, a block of 200 is
    // dropped and the count stays at 900. This also bounds bodies whose size was not announced.
    if (transfer.bytes + static_cast<int64_t>(length) > transfer.limits.maximumBytes)
    {
        transfer.tooLarge = true;
        return 0;
    }
    transfer.bytes += static_cast<int64_t>(length);
    // An empty sink is allowed: the body is then counted and dropped. The count already includes a
    // block that the sink refuses.
    if (transfer.sink && !transfer.sink(data, length))
    {
        transfer.sinkStopped = true;
        return 0;
    }
    return length;
}

// Called about once a second even while nothing arrives: the caller's stop.
int OnProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A value other than 0 makes libcurl end with CURLE_ABORTED_BY_CALLBACK, which HttpGet turns
    // into kStopped.
    return static_cast<Transfer*>(context)->keepGoing.load() ? 0 : 1;
}

struct HandleDeleter
{
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

} // namespace

std::string HttpResult::Describe(const std::string& url) const
{
    switch (outcome)
    {
    case Outcome::kOk:
        return url + " gave " + std::to_string(bytes) + " bytes";
    case Outcome::kRefusedAddress:
        return url + " is not an http or https address";
    case Outcome::kTimedOut:
        return url + " took too long (" + error + ")";
    case Outcome::kStatus:
        return url + " answered " + std::to_string(status);
    case Outcome::kTooLarge:
        return url + " is larger than allowed";
    case Outcome::kStopped:
        return url + ": stopped";
    case Outcome::kFailed:
        break;
    }
    return url + " could not be fetched (" + error + ")";
}

HttpResult HttpGet(const std::string& url, const HttpLimits& limits, const std::atomic<bool>& keepGoing,
                   const HttpSink& sink)
{
    HttpResult result;
    if (!IsWebAddress(url))
    {
        result.outcome = HttpResult::Outcome::kRefusedAddress;
        return result;
    }
    static std::once_flag initialised;
    // Several threads may make their first request at the same time; the global setup has to run
    // once, before any handle exists.
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    const std::unique_ptr<CURL, HandleDeleter> handle(curl_easy_init());
    if (handle == nullptr)
    {
        // The outcome is still its default, kFailed.
        result.error = "no transfer handle";
        return result;
    }
    Transfer transfer{limits, keepGoing, sink};
    transfer.handle = handle.get();
    CURL* curl = handle.get();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // With 0 redirects a redirect answer is not followed and ends as kStatus, since it is not 200.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, limits.redirects > 0 ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(limits.redirects));
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its timeouts, which would not suit a process with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(limits.stallBytesPerSecond));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stallSeconds));
    // Ends the transfer early when the announced size is too large; OnBody counts what really
    // arrives.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maximumBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // libcurl leaves the progress callback uncalled by default; without this line keepGoing would
    // have no effect.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    char message[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);

    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    result.bytes = transfer.bytes;
    // Filled after a success as well, so callers have to test the outcome and not whether this
    // text is empty.
    result.error = message[0] != '\0' ? message : curl_easy_strerror(code);
    // An answer other than 200 without a body never reaches OnBody and ends with CURLE_OK, so the
    // status is tested here; one with a body is known by badStatus. The connect, total and
    // low-speed bounds share CURLE_OPERATION_TIMEDOUT, so a stall also becomes kTimedOut. What
    // matches no branch stays kFailed.
    if (code == CURLE_OK && result.status != 200)
        result.outcome = HttpResult::Outcome::kStatus;
    else if (code == CURLE_OK)
        result.outcome = HttpResult::Outcome::kOk;
    else if (transfer.badStatus)
        result.outcome = HttpResult::Outcome::kStatus;
    else if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        result.outcome = HttpResult::Outcome::kTooLarge;
    else if (transfer.sinkStopped || code == CURLE_ABORTED_BY_CALLBACK)
        result.outcome = HttpResult::Outcome::kStopped;
    else if (code == CURLE_OPERATION_TIMEDOUT)
        result.outcome = HttpResult::Outcome::kTimedOut;
    return result;
}

} // namespace Brenvik::JuceBrenvikLib
