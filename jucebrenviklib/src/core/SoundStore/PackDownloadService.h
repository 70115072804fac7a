#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "jucebrenviklib/src/core/SoundStore/HttpFetch.h"
#include "jucebrenviklib/src/core/SoundStore/PackRecord.h"

// Fetches a pack's content over HTTP into a destination folder. For a
// product id and a content part it reads the manifest
// "<base>/<product id>[-<part>].json" ({"url", "size", "md5"}), downloads the
// ZIP archive it names to disk as it arrives, checks its size and MD5
// digest, unpacks it (within a size bound) into a staging folder beside the
// destination and only then moves it into place:
// a refused or broken download leaves the destination as it was. Archive
// members that would land outside the folder, and links, refuse the pack.
// Nothing of a pack is ever run. It also fetches the store's catalogue,
// "<base>/catalogue.json". Each download has a thread of its own; the
// reports reach the message thread.
namespace Brenvik::JuceBrenvikLib
{

// How long a download's requests may wait: every transfer as the transfer
// limits say (the connection, the stall bound), a catalogue and a manifest
// also within their whole time. A destroyed service ends its transfers
// within about a second.
struct PackDownloadTimes
{
    HttpLimits transfer;
    int32_t catalogueTimeoutMs = 120000;
    int32_t manifestTimeoutMs = 30000;
};

class PackDownloadService
{
public:
    using Progress = std::function<void(int32_t productId, float fraction)>;
    using Completed = std::function<void(int32_t productId, bool success, const std::string& part)>;
    // The catalogue's packs; absent when it could not be fetched or read.
    using CatalogueFetched = std::function<void(std::optional<std::vector<PackRecord>> packs)>;

    // An archive larger than this is refused whatever its manifest says.
    static constexpr int64_t kMaximumArchiveBytes = int64_t{4} << 30;

    using TimeLimits = PackDownloadTimes;

    PackDownloadService(std::string baseUrl, Progress progress, Completed completed, TimeLimits times = {});
    // Stops the downloads and waits for them; no report follows.
    ~PackDownloadService();
    PackDownloadService(const PackDownloadService&) = delete;
    PackDownloadService& operator=(const PackDownloadService&) = delete;

    // False (nothing started) for a bad id or destination, or without a base.
    bool StartPackDownload(int32_t productId, const std::string& destination, const std::string& part);

    // The work of one download, on the caller's thread; true when the
    // destination holds the checked content. Progress is posted to the
    // message thread.
    bool Download(int32_t productId, const std::string& destination, const std::string& part);

    // Fetches and reads the catalogue on a thread of its own; fetched gets
    // the result on the message thread. False (nothing started) without a
    // base.
    bool StartCatalogueFetch(CatalogueFetched fetched);
    // The work of a catalogue fetch, on the caller's thread; failures are
    // logged.
    std::optional<std::vector<PackRecord>> FetchCatalogue();

    // "" for d41d8cd98f00b204e9800998ecf8427e.
    static std::string Md5Hex(const std::string& bytes);

private:
    std::string mBaseUrl;
    TimeLimits mTimes;
    Progress mProgress;
    Completed mCompleted;
    std::shared_ptr<std::atomic<bool>> mAlive;
    std::mutex mThreadsMutex;
    std::vector<std::thread> mThreads;
    // The packs whose download runs: asked for again, they follow it.
    std::mutex mRunningMutex;
    std::set<int32_t> mRunning;
};

} // namespace Brenvik::JuceBrenvikLib
