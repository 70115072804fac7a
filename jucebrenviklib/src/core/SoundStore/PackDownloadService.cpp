/*
 * Fetches a store catalogue and downloads sound packs on worker threads, then reports on the JUCE
 * message thread. A pack download reads a small JSON manifest, streams the archive to disk while
 * hashing it, checks size and digest, unpacks into a staging folder and finally swaps that folder
 * into place. The shared mAlive flag ties this together: the destructor clears it, which stops
 * running transfers and silences callbacks still queued, and then joins the workers, so they can
 * use the object until they end.
 */
#include "jucebrenviklib/src/core/SoundStore/PackDownloadService.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/core/SoundStore/ContentDigest.h"
#include "jucebrenviklib/src/core/SoundStore/HttpFetch.h"
#include "jucebrenviklib/src/core/SoundStore/StoreCatalogue.h"
#include "jucebrenviklib/src/model/Json/BoundedJson.h"
#include "jucebrenviklib/src/model/Utils/ArchiveUnpacking.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;

// Bounds the manifest twice: as it is transferred and again when it is parsed.
constexpr int64_t kManifestLimit = 64 * 1024;

// The body of a 200 answer, at most limit bytes within totalTimeoutMs; none
// (logged) otherwise.
std::optional<std::string> FetchText(const std::string& url, int64_t limit, int32_t totalTimeoutMs,
                                     HttpLimits limits, const std::atomic<bool>& alive)
{
    // limits is a copy, so the service's shared transfer settings keep their values.
    limits.maximumBytes = limit;
    limits.totalTimeoutMs = totalTimeoutMs;
    std::string body;
    const HttpResult result = HttpGet(url, limits, alive,
                                      [&body](const char* data, size_t size)
                                      {
                                          body.append(data, size);
                                          return true;
                                      });
    if (!result.Ok())
    {
        // A stop caused by the service going away is no error and is not logged.
        if (alive.load())
            BRENVIK_LOG("soundstore", kLogError, "Download: ", result.Describe(url));
        return std::nullopt;
    }
    return body;
}

struct Manifest
{
    std::string url;
    int64_t size = 0;
    std::string md5;
};

// Gives none for every defect: a missing key or a wrong type throws inside the try block, and
// values out of range are tested. Download relies on a size above 0, because it divides by it.
std::optional<Manifest> ParseManifest(const std::string& text, const std::string& baseUrl)
{
    try
    {
        const nlohmann::json json = ParseBoundedJson(text, {static_cast<size_t>(kManifestLimit), 4, 64});
        Manifest manifest{json.at("url").get<std::string>(), json.at("size").get<int64_t>(),
                          json.at("md5").get<std::string>()};
        if (manifest.size <= 0 || manifest.size > PackDownloadService::kMaximumArchiveBytes ||
            manifest.md5.size() != 32)
            return std::nullopt;
        // A relative archive address is taken from the manifest's base.
        if (manifest.url.find("://") == std::string::npos)
            manifest.url = baseUrl + "/" + manifest.url;
        return manifest;
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

std::string LowerCase(std::string text)
{
    // The cast matters: std::tolower is undefined for negative values, which a plain char can
    // hold.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// mAlive is shared because queued callbacks can outlive the service and still have to read the
// flag.
PackDownloadService::PackDownloadService(std::string baseUrl, Progress progress, Completed completed,
                                         TimeLimits times)
    : mBaseUrl(std::move(baseUrl)), mTimes(times), mProgress(std::move(progress)),
      mCompleted(std::move(completed)), mAlive(std::make_shared<std::atomic<bool>>(true))
{
    // Addresses are built as base, slash, name, so trailing slashes go. A base of slashes alone
    // becomes empty, which the Start methods refuse.
    while (!mBaseUrl.empty() && mBaseUrl.back() == '/')
        mBaseUrl.pop_back();
}

PackDownloadService::~PackDownloadService()
{
    // Cleared before the joins, so that the progress callback ends a running transfer instead of
    // the join waiting for the whole download. The workers never take mThreadsMutex, so joining
    // under it cannot deadlock.
    mAlive->store(false);
    std::lock_guard<std::mutex> lock(mThreadsMutex);
    for (std::thread& thread : mThreads)
        if (thread.joinable())
            thread.join();
}

std::string PackDownloadService::Md5Hex(const std::string& bytes)
{
    return GetBytesMD5Hex(bytes);
}

// Blocks until the pack is in place or has failed, so it runs on a worker. Each failure after the
// staging paths are made removes the staging folder and the archive.
bool PackDownloadService::Download(int32_t productId, const std::string& destination, const std::string& part)
{
    const std::atomic<bool>& alive = *mAlive;
    // Product 7 gives "/7.json" after the base, and with the part "drums" it gives
    // "/7-drums.json".
    const std::string manifestUrl =
        mBaseUrl + "/" + std::to_string(productId) + (part.empty() ? "" : "-" + part) + ".json";
    const std::optional<std::string> manifestText =
        FetchText(manifestUrl, kManifestLimit, mTimes.manifestTimeoutMs, mTimes.transfer, alive);
    if (!manifestText)
        return false;
    const std::optional<Manifest> manifest = ParseManifest(*manifestText, mBaseUrl);
    if (!manifest)
    {
        BRENVIK_LOG("soundstore", kLogError, "Pack download: invalid manifest ", manifestUrl);
        return false;
    }
    const int64_t size = manifest->size;

    // Written to disk as it arrives, beside the destination, and unpacked
    // there; then moved into place whole.
    std::error_code error;
    const fs::path target(destination);
    // A sibling of the target, so the final rename stays within one folder. For "packs/Piano" the
    // name starts with "packs/.Piano-", and the random digits keep it apart from other attempts.
    const fs::path staging = target.parent_path() / ("." + target.filename().string() + "-" +
                                                     GenerateRandomHexString("%%%%%%%%") + ".partial");
    const fs::path archivePath = staging.string() + ".zip";
    // These calls overwrite error, so a message that needs it has to be logged first.
    const auto cleanUp = [&]
    {
        fs::remove(archivePath, error);
        fs::remove_all(staging, error);
    };
    // Creates missing parent folders too, which the archive beside the staging folder also needs.
    fs::create_directories(staging, error);
    std::ofstream file(archivePath, std::ios::binary | std::ios::trunc);
    if (error || !file)
    {
        BRENVIK_LOG("soundstore", kLogError, "Pack download: cannot write beside ", "\"", destination, "\"");
        cleanUp();
        return false;
    }
    // Progress reaches the message thread in steps of a hundredth.
    int32_t reported = 0;
    std::shared_ptr<std::atomic<bool>> token = mAlive;
    Progress progress = mProgress;
    Md5Digest digest;
    int64_t received = 0;
    HttpLimits limits = mTimes.transfer;
    // The announced size is the limit, so a longer body ends as kTooLarge and received can never
    // exceed size.
    limits.maximumBytes = size;
    const HttpResult result =
        HttpGet(manifest->url, limits, alive,
                [&](const char* data, size_t count)
                {
                    // Only bytes that were written are hashed and counted; a failed write ends the
                    // transfer.
                    if (!file.write(data, static_cast<std::streamsize>(count)))
                        return false;
                    digest.Update(data, count);
                    received += static_cast<int64_t>(count);
                    // Rounds down: of 2000 bytes, 30 received give 1, and 1990 give 99. A step is
                    // posted only when the number grows, so many small blocks do not flood the
                    // message queue.
                    const auto hundredths = static_cast<int32_t>(received * 100 / size);
                    if (progress && hundredths > reported)
                    {
                        reported = hundredths;
                        // Captures copies and not this, because the call may run after the service
                        // is gone; the token is tested at that moment.
                        juce::MessageManager::callAsync(
                            [token, progress, productId, hundredths]
                            {
                                if (token->load())
                                    progress(productId, static_cast<float>(hundredths) / 100.0f);
                            });
                    }
                    return true;
                });
    // Closing writes out what is still buffered, so the file state is tested only afterwards, and
    // the archive is complete before it is unpacked.
    file.close();
    bool ok = result.Ok() && !file.fail();
    if (!result.Ok() && alive.load())
    {
        if (result.outcome == HttpResult::Outcome::kTooLarge)
            BRENVIK_LOG("soundstore", kLogError, "Pack download: ", manifest->url, " holds more than the ",
                        size, " bytes announced");
        else
            BRENVIK_LOG("soundstore", kLogError, "Pack download: ", result.Describe(manifest->url));
    }
    if (ok && received != size)
    {
        BRENVIK_LOG("soundstore", kLogError, "Pack download: ", manifest->url, " holds less than the ", size,
                    " bytes announced");
        ok = false;
    }
    // Hex ends the digest, so it is taken once, here. It gives lower-case digits, while a manifest
    // may use capitals.
    if (ok && digest.Hex() != LowerCase(manifest->md5))
    {
        BRENVIK_LOG("soundstore", kLogError, "Pack download: the digest of ", manifest->url,
                    " does not match its manifest");
        ok = false;
    }
    std::string unpackError;
    // Reached only after size and digest agree. Unpacking is given no stop flag, so the destructor
    // waits for it to finish.
    if (ok && alive.load() && !UnpackArchive(archivePath.string(), staging.string(), unpackError))
    {
        BRENVIK_LOG("soundstore", kLogError, "Pack download: ", unpackError);
        ok = false;
    }
    // Tested again after unpacking, so that a service being destroyed leaves the existing pack as
    // it is.
    ok = ok && alive.load();
    fs::remove(archivePath, error);
    if (ok)
    {
        // The old pack stays until the new one is fully unpacked. It has to go first, because a
        // folder cannot be renamed onto one that still has content. The rename then sets error
        // anew, and that result decides.
        fs::remove_all(target, error);
        fs::rename(staging, target, error);
        ok = !error;
        if (!ok)
            BRENVIK_LOG("soundstore", kLogError, "Pack download: cannot move the pack into ", "\"",
                        destination, "\"", ": ", error.message());
    }
    if (!ok)
        cleanUp();
    return ok;
}

// Blocks like Download and has no callback; none means that the text could not be fetched or
// whatever ParseStoreCatalogue returned as none.
std::optional<std::vector<PackRecord>> PackDownloadService::FetchCatalogue()
{
    const std::string url = mBaseUrl + "/" + kStoreCatalogueFile;
    const std::optional<std::string> text =
        FetchText(url, kMaximumCatalogueBytes, mTimes.catalogueTimeoutMs, mTimes.transfer, *mAlive);
    if (!text)
    {
        BRENVIK_LOG("soundstore", kLogError, "Store catalogue: cannot fetch ", url, " (at most ",
                    kMaximumCatalogueBytes, " bytes)");
        return std::nullopt;
    }
    return ParseStoreCatalogue(*text);
}

// False means that nothing was started and fetched will not be called. After true, a failed fetch
// still reaches fetched, as an empty optional, unless the service is destroyed first.
bool PackDownloadService::StartCatalogueFetch(CatalogueFetched fetched)
{
    if (mBaseUrl.empty() || !mAlive->load())
        return false;
    std::lock_guard<std::mutex> lock(mThreadsMutex);
    std::shared_ptr<std::atomic<bool>> alive = mAlive;
    mThreads.emplace_back(
        [this, alive, fetched = std::move(fetched)]
        {
            // Held by a shared pointer so that copies of the queued callback share one list; it is
            // moved out in the single call.
            auto packs = std::make_shared<std::optional<std::vector<PackRecord>>>(FetchCatalogue());
            if (!alive->load())
                return;
            juce::MessageManager::callAsync(
                [alive, fetched, packs]
                {
                    if (alive->load() && fetched)
                        fetched(std::move(*packs));
                });
        });
    return true;
}

bool PackDownloadService::StartPackDownload(int32_t productId, const std::string& destination,
                                            const std::string& part)
{
    // False means that no completion will follow.
    if (productId < 1 || destination.empty() || mBaseUrl.empty() || !mAlive->load())
        return false;
    {
        // A second transfer would race the running one for the folder; the
        // running one reports for both.
        std::lock_guard<std::mutex> running(mRunningMutex);
        // insert reports false when the product is already in the set. This lock is released
        // before mThreadsMutex is taken, so the two are never held together here.
        if (!mRunning.insert(productId).second)
            return true;
    }
    std::lock_guard<std::mutex> lock(mThreadsMutex);
    std::shared_ptr<std::atomic<bool>> alive = mAlive;
    mThreads.emplace_back(
        [this, alive, productId, destination, part]
        {
            const bool success = Download(productId, destination, part);
            {
                std::lock_guard<std::mutex> running(mRunningMutex);
                // Removed before the completion is posted, so that a completion handler can start
                // the same product again.
                mRunning.erase(productId);
            }
            if (!alive->load())
                return;
            // Copied while the service still exists; the queued call must not reach for the member
            // later.
            Completed completed = mCompleted;
            juce::MessageManager::callAsync(
                [alive, completed, productId, success, part]
                {
                    if (alive->load() && completed)
                        completed(productId, success, part);
                });
        });
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
