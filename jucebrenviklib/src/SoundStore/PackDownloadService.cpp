/*
 * Downloads a pack over HTTP, checks it against its manifest and unpacks it into a destination
 * folder. StartPackDownload runs Download on a thread of its own, which fetches the manifest, then
 * the archive into memory, compares size and digest, unpacks into a staging folder and renames
 * that into place. Progress and completion are posted to the message thread. A shared alive flag
 * ties it together: the destructor clears it, which ends running reads and silences callbacks
 * still queued, and then joins the threads.
 */
#include "jucebrenviklib/src/SoundStore/PackDownloadService.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/SoundStore/ContentDigest.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;

// Ten seconds, given to the connection as its timeout.
constexpr int kConnectionTimeoutMs = 10000;
// 65536 bytes. A manifest of exactly that size is still read; Download refuses a longer one.
constexpr int64_t kManifestLimit = 64 * 1024;

// The body of a 200 answer, at most limit + 1 bytes; empty optional on a
// failed request or another status.
std::optional<std::string> Fetch(const std::string& url, int64_t limit, const std::atomic<bool>& alive,
                                 const std::function<void(int64_t)>& onBytes)
{
    // Stays 0 when no answer arrives. Redirects are not followed, so a redirect answer fails the
    // test for 200 as well.
    int status = 0;
    std::unique_ptr<juce::InputStream> input =
        juce::URL(juce::String::fromUTF8(url.c_str()))
            .createInputStream(juce::URL::InputStreamOptions(juce::URL::ParameterHandling::inAddress)
                                   .withConnectionTimeoutMs(kConnectionTimeoutMs)
                                   .withNumRedirectsToFollow(0)
                                   .withStatusCode(&status));
    if (input == nullptr || status != 200)
    {
        BRENVIK_LOG("soundstore", kLogError, "Pack download: ", url, " answered ", status);
        return std::nullopt;
    }
    std::string body;
    char buffer[65536];
    // Reading ends only once the body is larger than limit, so the caller can tell too much data
    // from a body that just fits. The flag is checked between reads, so a read in progress is
    // finished first.
    while (alive.load() && static_cast<int64_t>(body.size()) <= limit)
    {
        const int read = input->read(buffer, sizeof buffer);
        // A read error ends the loop just like the end of the data. Fetch does not tell them
        // apart; the size check in Download catches a shortened archive.
        if (read <= 0)
            break;
        body.append(buffer, static_cast<size_t>(read));
        if (onBytes)
            onBytes(static_cast<int64_t>(body.size()));
    }
    if (!alive.load())
        return std::nullopt;
    return body;
}

struct Manifest
{
    std::string url;
    int64_t size = 0;
    std::string md5;
};

std::optional<Manifest> ParseManifest(const std::string& text, const std::string& baseUrl)
{
    try
    {
        // Text that is not JSON, a missing key and a value of the wrong type all throw from the
        // same exception family, so one catch covers them.
        const nlohmann::json json = nlohmann::json::parse(text);
        Manifest manifest{json.at("url").get<std::string>(), json.at("size").get<int64_t>(),
                          json.at("md5").get<std::string>()};
        // Refusing sizes below 1 also keeps the division by size in Download's progress defined.
        // An MD5 digest written in hex has 32 digits.
        if (manifest.size <= 0 || manifest.size > PackDownloadService::kMaximumArchiveBytes ||
            manifest.md5.size() != 32)
            return std::nullopt;
        // A relative archive address is taken from the manifest's base.
        if (manifest.url.find("://") == std::string::npos)
            manifest.url = baseUrl + "/" + manifest.url;
        return manifest;
    }
    catch (const nlohmann::json::exception&)
    {
        return std::nullopt;
    }
}

std::string LowerCase(std::string text)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

PackDownloadService::PackDownloadService(std::string baseUrl, Progress progress, Completed completed)
    : mBaseUrl(std::move(baseUrl)), mProgress(std::move(progress)), mCompleted(std::move(completed)),
      mAlive(std::make_shared<std::atomic<bool>>(true))
{
    // Without its trailing slashes the base can be joined with "/" everywhere without doubling it.
    while (!mBaseUrl.empty() && mBaseUrl.back() == '/')
        mBaseUrl.pop_back();
}

PackDownloadService::~PackDownloadService()
{
    // The flag must be cleared before the joins, or they would wait for whole downloads. The lock
    // is held while joining, so code on the download threads must not take mThreadsMutex.
    mAlive->store(false);
    std::lock_guard<std::mutex> lock(mThreadsMutex);
    for (std::thread& thread : mThreads)
        if (thread.joinable())
            thread.join();
}

// The digest has to come out in lower case, since Download lowers only the manifest's side before
// comparing.
std::string PackDownloadService::Md5Hex(const std::string& bytes)
{
    return GetBytesMD5Hex(bytes);
}

bool PackDownloadService::UnpackArchive(const std::string& archivePath, const std::string& folder)
{
    juce::ZipFile zip{juce::File(juce::String::fromUTF8(archivePath.c_str()))};
    const juce::File target(juce::String::fromUTF8(folder.c_str()));
    // A file that cannot be read as a zip also shows no entries, so this covers more than an empty
    // archive.
    if (zip.getNumEntries() == 0)
    {
        BRENVIK_LOG("soundstore", kLogError, "Pack download: the archive is empty or damaged");
        return false;
    }
    // Every member is checked before anything is written.
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const juce::ZipFile::ZipEntry* entry = zip.getEntry(i);
        const juce::String name = entry->filename;
        const juce::File file = target.getChildFile(name);
        // Any name containing "../" is refused, wherever it stands. isAChildOf then tests the
        // resolved path as well, so a member has to pass both the look at its text and the look at
        // its place.
        if (entry->isSymbolicLink || name.startsWithChar('/') || name.containsChar('\\') ||
            name.contains("../") || name == ".." || name.endsWith("/..") || !file.isAChildOf(target))
        {
            BRENVIK_LOG("soundstore", kLogError, "Pack download: refused archive member ", "\"",
                        name.toStdString(), "\"");
            return false;
        }
    }
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        // A failure here can leave earlier members on disk; Download clears them by removing the
        // whole staging folder.
        const juce::Result result = zip.uncompressEntry(i, target, juce::ZipFile::OverwriteFiles::no,
                                                        juce::ZipFile::FollowSymlinks::no);
        if (result.failed())
        {
            BRENVIK_LOG("soundstore", kLogError, "Pack download: ", result.getErrorMessage().toStdString());
            return false;
        }
    }
    return true;
}

// Blocks until the pack is in place or has failed, so it belongs on a background thread outside
// tests. False covers every failure, with the destination untouched until the new content is fully
// unpacked.
bool PackDownloadService::Download(int32_t productId, const std::string& destination, const std::string& part)
{
    const std::atomic<bool>& alive = *mAlive;
    // Product 5 reads 5.json; with part "presets" it reads 5-presets.json.
    const std::string manifestUrl =
        mBaseUrl + "/" + std::to_string(productId) + (part.empty() ? "" : "-" + part) + ".json";
    const std::optional<std::string> manifestText = Fetch(manifestUrl, kManifestLimit, alive, {});
    if (!manifestText || static_cast<int64_t>(manifestText->size()) > kManifestLimit)
        return false;
    const std::optional<Manifest> manifest = ParseManifest(*manifestText, mBaseUrl);
    if (!manifest)
    {
        BRENVIK_LOG("soundstore", kLogError, "Pack download: invalid manifest ", manifestUrl);
        return false;
    }
    const int64_t size = manifest->size;
    // Progress reaches the message thread in steps of a hundredth.
    int32_t reported = 0;
    std::shared_ptr<std::atomic<bool>> token = mAlive;
    Progress progress = mProgress;
    // The handler runs only inside this Fetch call, so it may hold reported by reference. The
    // message it posts runs later and therefore copies everything it needs.
    const std::optional<std::string> archive =
        Fetch(manifest->url, size, alive,
              [&reported, token, progress, productId, size](int64_t bytes)
              {
                  // With a size of 200000, a body of 65536 bytes gives 32 and is reported as 0.32.
                  // Bytes beyond the announced size are capped at 100, and a value not above the
                  // last one posts nothing.
                  const auto hundredths = static_cast<int32_t>(std::min<int64_t>(bytes, size) * 100 / size);
                  if (!progress || hundredths <= reported)
                      return;
                  reported = hundredths;
                  juce::MessageManager::callAsync(
                      [token, progress, productId, hundredths]
                      {
                          if (token->load())
                              progress(productId, static_cast<float>(hundredths) / 100.0f);
                      });
              });
    if (!archive)
        return false;
    // Checked before the digest, so a broken connection or an overlong answer gets its own
    // message.
    if (static_cast<int64_t>(archive->size()) != size)
    {
        BRENVIK_LOG("soundstore", kLogError, "Pack download: ", manifest->url, " holds ",
                    archive->size() > static_cast<size_t>(size) ? "more" : "less", " than the ", size,
                    " bytes announced");
        return false;
    }
    if (Md5Hex(*archive) != LowerCase(manifest->md5))
    {
        BRENVIK_LOG("soundstore", kLogError, "Pack download: the digest of ", manifest->url,
                    " does not match its manifest");
        return false;
    }

    // Unpacked beside the destination, then moved into place whole.
    std::error_code error;
    const fs::path target(destination);
    // The staging folder is a sibling of the destination, so the final rename normally stays
    // within one file system. The random part keeps two downloads of the same pack out of each
    // other's folder.
    const fs::path staging = target.parent_path() / ("." + target.filename().string() + "-" +
                                                     GenerateRandomHexString("%%%%%%%%") + ".partial");
    fs::create_directories(staging, error);
    // The archive lies beside the staging folder, not in it, so it is never moved into place with
    // the pack.
    const fs::path archivePath = staging.string() + ".zip";
    bool ok = !error;
    if (ok)
    {
        std::ofstream file(archivePath, std::ios::binary | std::ios::trunc);
        file.write(archive->data(), static_cast<std::streamsize>(archive->size()));
        // The flush brings failed writes, such as on a full disk, to light here, and a file that
        // did not open fails too. The block then closes the file before it is unpacked.
        ok = static_cast<bool>(file.flush());
    }
    ok = ok && UnpackArchive(archivePath.string(), staging.string());
    fs::remove(archivePath, error);
    if (ok)
    {
        // A rename cannot replace a folder that has content, so an earlier copy goes first. The
        // rename then overwrites error, so its outcome alone decides.
        fs::remove_all(target, error);
        fs::rename(staging, target, error);
        ok = !error;
        if (!ok)
            BRENVIK_LOG("soundstore", kLogError, "Pack download: cannot move the pack into ", "\"",
                        destination, "\"", ": ", error.message());
    }
    if (!ok)
        fs::remove_all(staging, error);
    return ok;
}

// True means only that a thread was started; the result comes later through the completed
// callback, on the message thread. False means the request was refused, and no callback follows.
bool PackDownloadService::StartPackDownload(int32_t productId, const std::string& destination,
                                            const std::string& part)
{
    if (productId < 1 || destination.empty() || mBaseUrl.empty() || !mAlive->load())
        return false;
    std::lock_guard<std::mutex> lock(mThreadsMutex);
    std::shared_ptr<std::atomic<bool>> alive = mAlive;
    mThreads.emplace_back(
        [this, alive, productId, destination, part]
        {
            const bool success = Download(productId, destination, part);
            if (!alive->load())
                return;
            Completed completed = mCompleted;
            // The callback is copied into the message and the flag is tested again when it runs,
            // since the service may be gone by then.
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
