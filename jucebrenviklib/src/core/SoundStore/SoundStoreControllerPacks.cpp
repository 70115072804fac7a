#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

#include "basictools/files/RegularFileStream.h"
#include "basictools/log/CLog.h"
#include "basictools/log/CTiming.h"
#include "jucebrenviklib/src/core/SoundStore/SoundStoreController.h"
#include "jucebrenviklib/src/model/Json/JsonFile.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetDatabasePopulation.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetFileProcessing.h"
#include "jucebrenviklib/src/model/basics/InstrumentDisplayNames.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/actions/ISamplesManager.h"

// The current pack's state machine, the download of packs into the working
// folder and their installation into the user's folders and the database.
namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;

struct PackDescriptor
{
    std::string version;
    bool isPreview = false;
};

// False, logged, for a file that is no valid descriptor.
bool ReadPackDescriptor(const fs::path& path, PackDescriptor& descriptor)
{
    std::error_code error;
    if (!fs::exists(path, error))
        return false;
    try
    {
        RegularFileStream file(path);
        const nlohmann::json json = nlohmann::json::parse(file);
        PackDescriptor read;
        read.version = json.at("version").get<std::string>();
        if (json.is_object() && json.contains("is_preview"))
            read.isPreview = json.at("is_preview").get<bool>();
        descriptor = read;
        return true;
    }
    catch (const nlohmann::json::exception&)
    {
        BRENVIK_LOG("preset", kLogError, "[INVALID JSON] The json file is not valid ", path.string());
        return false;
    }
}

std::string Quoted(const fs::path& path)
{
    return QuotedForLog(path.string());
}

// Once a download's working copy has gone, so do the rows of its presets:
// the store would list them, and count them as installed, until the next
// population. The rows hold the copy's canonical path. The number gone.
size_t ForgetWorkingCopyPresets(PresetBrowserModel* model, const fs::path& workingCopy)
{
    if (model == nullptr)
        return 0;
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(workingCopy, error);
    if (error)
    {
        BRENVIK_LOG("soundstore", kLogError, "The presets of ", Quoted(workingCopy),
                    " stay listed until the next scan: ", error.message());
        return 0;
    }
    return RemoveMissingPresets(*model, canonical.string(), /*ownTransaction=*/true);
}

// Where a preset file of a working copy's presets folder is once the pack is
// installed into the library (a former product name's folder under its
// current name), canonical; empty when the path is not one of them or
// nothing is there.
std::string InstalledPresetPath(const std::string& path, const fs::path& workingPresets,
                                const fs::path& library)
{
    if (path.empty())
        return {};
    std::error_code error;
    const fs::path file = fs::weakly_canonical(path, error);
    const fs::path folder = error ? fs::path() : fs::weakly_canonical(workingPresets, error);
    if (error || folder.empty())
        return {};
    const fs::path relative = file.lexically_relative(folder);
    if (relative.empty() || *relative.begin() == ".." || *relative.begin() == ".")
        return {};
    fs::path installed = library;
    for (auto part = relative.begin(); part != relative.end(); ++part)
    {
        const auto renamed = ProductRenames().find(part->string());
        installed /=
            part == relative.begin() && renamed != ProductRenames().end() ? fs::path(renamed->second) : *part;
    }
    if (!fs::is_regular_file(installed, error))
        return {};
    // Named as the library's rows name it, through a user's linked folder too.
    const fs::path named = fs::canonical(installed, error);
    return error ? installed.string() : named.string();
}

} // namespace

void SoundStoreController::FollowInstalledPresets(const std::string& workingPresets,
                                                  const std::string& library)
{
    // The sound of before a visit, when it is that preset, comes back as the
    // library's file.
    if (std::string kept = InstalledPresetPath(mRestoreCurrentPath, workingPresets, library); !kept.empty())
        mRestoreCurrentPath = std::move(kept);
    WrapperLib::PresetManager* manager = GetPresetManager();
    if (manager == nullptr)
        return;
    const std::string installed =
        InstalledPresetPath(manager->GetCurrentPresetPath(), workingPresets, library);
    if (installed.empty() || installed == manager->GetCurrentPresetPath())
        return;
    // Same preset, new file: the list lights it and the arrows step from it.
    const PresetDataId current = manager->GetCurrentPreset().id;
    manager->FollowPresetMove(current, current, installed, /*current=*/true);
    if (PresetBrowserModel* model = GetModel())
        model->SetCurrentPresetId(current, installed, -1);
}

// ---- Pack state ----

void SoundStoreController::SetPackState(int32_t state)
{
    if (state == mPackState)
        return;
    const int32_t old = mPackState;
    mPackState = state;
    if (state == kNoPack)
        mCurrentPack = PackRecord();
    if (mStoreView != nullptr)
    {
        if (old == kContentPresent || old == kIncompleteContent)
            mStoreView->EmitStoreSignal("PackDownloading", 0);
        else if (old == kDownloading)
        {
            if (state != kContentPresent && state != kIncompleteContent)
                mStoreView->EmitStoreSignal("PackDownloading", 0);
        }
        else if (state == kDownloading)
            mStoreView->EmitStoreSignal("PackDownloading", 1);
        mStoreView->PackStateChanged(state == kDownloading && old != kContentPresent &&
                                     old != kIncompleteContent);
    }
    RefreshCurrentPackStatus();
}

void SoundStoreController::RefreshCurrentPackStatus()
{
    const int32_t productId = mCurrentPack.productId;
    if (productId == 0 || mPackState == kNoPack)
        return;
    int32_t code = kTileStatusNotInstalled;
    if (mPackState == kInstalled)
        code = IsPackContentPresent(mCurrentPack.name) || IsPackInstalled(mCurrentPack.name)
                   ? kTileStatusInstalled
                   : kTileStatusNotInstalled;
    SetPackTileStatus(productId, code);
}

void SoundStoreController::AdvancePackState()
{
    const std::string name = mCurrentPack.name;
    const int32_t productId = mCurrentPack.productId;
    // Each state is visited at most once per call: nothing loops.
    for (int step = 0; step < 8; ++step)
    {
        const bool listEmpty = GetRows().empty();
        switch (mPackState)
        {
        case kChecking:
            if (!IsPackInstalled(name) && CheckDownloadedPreviewFlag(name, true))
            {
                if (listEmpty)
                    AddPackPresetsToDB(productId, true);
                SetPackState(kIncompleteContent);
                continue;
            }
            else
            {
                const bool complete = CheckDownloadedPreviewFlag(name, false);
                if (!complete && !IsPackInstalled(name))
                {
                    DownloadPack(productId, name, 1);
                    return;
                }
                if (listEmpty)
                    AddPackPresetsToDB(productId, complete);
                SetPackState(kContentPresent);
                continue;
            }
        case kContentPresent:
            SetPackState(kReady);
            continue;
        case kReady:
            if (!IsPackInstalled(name) && CheckDownloadedPreviewFlag(name, true))
            {
                if (listEmpty)
                    AddPackPresetsToDB(productId, true);
                DownloadPack(productId, name, 1);
                return;
            }
            if (IsPackInstalled(name))
            {
                if (CheckDownloadedPreviewFlag(name, false))
                {
                    const fs::path folder = fs::path(mTemporaryDirectory.GetPath()) / name;
                    FollowInstalledPresets((folder / "Presets").string(), GetPresetLibraryFolder());
                    RemoveFolder((folder / "Presets").string());
                    RemoveFolder((folder / "Samples").string());
                    RemoveFolder((folder / "Shared" / name).string());
                    if (ForgetWorkingCopyPresets(GetModel(), folder) != 0)
                        RefreshPacks(false);
                }
                SetPackState(kInstalled);
                mInstallPending = false;
                return;
            }
            if (mInstallPending)
                InstallCurrentPack();
            return;
        case kIncompleteContent:
            DownloadPack(productId, name, 1);
            return;
        default:
            return;
        }
    }
}

// ---- Download ----

bool SoundStoreController::IsPackDownloading(int32_t productId) const
{
    if (productId == kAnyPack)
        return std::any_of(mDownloadMarks.begin(), mDownloadMarks.end(),
                           [](const std::pair<const int32_t, bool>& mark) { return mark.second; });
    const auto found = mDownloadMarks.find(productId);
    return found != mDownloadMarks.end() && found->second;
}

void SoundStoreController::DownloadPack(int32_t productId, const std::string& packName, int32_t retries)
{
    // Without a working folder the destination would be relative: the
    // download would land wherever the host runs.
    const bool noFolder = mTemporaryDirectory.GetPath().empty();
    if (productId < 1 || packName.empty() || !mDownloadStarter || !IsSafePackName(packName) || noFolder)
    {
        BRENVIK_LOG("soundstore", kLogError, "Can't download pack \"", packName, "\" product id ", productId,
                    " :", productId < 1 ? " - bad product id" : "", packName.empty() ? " - bad name" : "",
                    !packName.empty() && !IsSafePackName(packName) ? " - unsafe name" : "",
                    !mDownloadStarter ? " - no preset manager" : "", noFolder ? " - no working folder" : "");
        if (productId == mCurrentPack.productId)
            mInstallPending = false;
        return;
    }
    const std::string part = CheckDownloadedPreviewFlag(GetPackName(productId), true) ? "samples" : "";
    SetPackTileStatus(productId, kTileStatusBusy);
    BRENVIK_LOG("timing", kLogNotice, "[SoundStore] Download pack ", packName, " starting...");
    mRetriesLeft = retries;
    mTemporaryDirectory.Create();
    const std::string destination = (fs::path(mTemporaryDirectory.GetPath()) / packName).string();
    SetPackDownloading(productId, true);
    if (!mDownloadStarter(productId, destination, part))
    {
        const int32_t left = mRetriesLeft--;
        if (left < 1)
            EndRefusedDownload(productId);
        else
        {
            // One refusal waits for the retry: one it takes the place of ends
            // now. The checking current pack the retry asks for keeps its
            // place, and another pack, which no retry asks for, ends instead.
            const bool retried = mRetryPack == mCurrentPack.productId && mPackState == kChecking;
            if (retried && mRetryPack != productId)
                EndRefusedDownload(productId);
            else
            {
                if (mRetryPack != 0 && mRetryPack != productId)
                    EndRefusedDownload(mRetryPack);
                mRetryPack = productId;
                StartTimer(kRetryTimer, kRetryDelayMs);
            }
        }
        return;
    }
    // Accepted, the pack's download runs: the retry no longer ends it.
    if (productId == mRetryPack)
        mRetryPack = 0;
    if (productId == mCurrentPack.productId && mPackState != kDownloading)
        SetPackState(kDownloading);
}

void SoundStoreController::EndRefusedDownload(int32_t productId)
{
    SetPackDownloading(productId, /*downloading=*/false);
    // Nothing runs: the pack page offers the download again instead of a
    // busy button that does nothing, and waits for no installation.
    if (productId == mCurrentPack.productId)
        mInstallPending = false;
    UpdatePackStatus(productId);
}

void SoundStoreController::NotifyPackProgress(int32_t productId, float fraction)
{
    if (mStoreView == nullptr)
        return;
    const std::string name = GetPackName(productId);
    mStoreView->SetPackProgress(name, std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f);
}

void SoundStoreController::SetPackDownloading(int32_t productId, bool downloading)
{
    mDownloadMarks[productId] = downloading;
    NotifyPackProgress(productId, 0.0f);
    if (mStoreView != nullptr)
        mStoreView->PackDownloadChanged(GetPackName(productId));
}

void SoundStoreController::DownloadPackContent(int32_t productId, bool success, const std::string& part)
{
    if (!mDownloadMarks[productId])
    {
        NotifyPackProgress(productId, 0.0f);
        return;
    }
    const std::string name = GetPackName(productId);
    BRENVIK_LOG("timing", kLogNotice,
                part.empty() ? "[SoundStore] Download full for pack " + name
                             : "[SoundStore] Download component " + part + " for pack " + name,
                success ? " OK" : " NOK");
    const bool complete = part.empty() || part == "samples";
    const bool current = productId == mCurrentPack.productId;
    if (!success)
    {
        // The tiles, told, offer the download again, and the pack its status.
        SetPackDownloading(productId, /*downloading=*/false);
        if (current)
        {
            SetPackState(kChecking);
            mInstallPending = false;
        }
        UpdatePackStatus(productId);
        return;
    }
    if (IsSafePackName(name))
    {
        const fs::path descriptor =
            fs::path(mTemporaryDirectory.GetPath()) / name / "Presets" / (name + ".json");
        std::error_code error;
        if (fs::exists(descriptor, error))
        {
            PackDescriptor read;
            ReadPackDescriptor(descriptor, read);
            const nlohmann::json json{{"is_preview", !complete}, {"version", read.version}};
            // Written whole or not at all: a refused write (a full disk)
            // keeps the descriptor as it was, logged, and the download goes on.
            try
            {
                JsonFileIo::WriteText(descriptor.string(), json.dump(), /*create=*/false);
            }
            catch (const nlohmann::json::exception& invalid)
            {
                JsonFileIo::LogInvalidData(descriptor.string(), invalid.what());
            }
        }
    }
    if (current)
        SetPackState(complete ? kContentPresent : kIncompleteContent);
    AddPackPresetsToDB(productId, true);
    if (current)
    {
        SetPackDownloading(productId, false);
        AdvancePackState();
        if (mStoreView != nullptr)
            mStoreView->CurrentPackDownloaded();
    }
    else if (complete)
    {
        mDownloadMarks[productId] = false;
        NotifyPackProgress(productId, 1.0f);
        mInstallQueue.push_back(productId);
        if (!IsTimerRunning(kInstallTimer))
            StartTimer(kInstallTimer, kInstallIntervalMs);
    }
    else
    {
        // Each request ends once: a part left for later is asked for anew,
        // and a mark left set would hold the browser for ever.
        SetPackDownloading(productId, /*downloading=*/false);
    }
}

bool SoundStoreController::IsPackContentPresent(const std::string& name) const
{
    if (!IsSafePackName(name) || mTemporaryDirectory.GetPath().empty())
        return false;
    std::error_code error;
    return fs::exists(fs::path(mTemporaryDirectory.GetPath()) / name / "Presets" / (name + ".json"), error);
}

bool SoundStoreController::CheckDownloadedPreviewFlag(const std::string& name, bool expected) const
{
    if (!IsPackContentPresent(name))
        return false;
    PackDescriptor descriptor;
    ReadPackDescriptor(fs::path(mTemporaryDirectory.GetPath()) / name / "Presets" / (name + ".json"),
                       descriptor);
    return descriptor.isPreview == expected;
}

std::string SoundStoreController::GetStoreFolder() const
{
    return (fs::path(mTemporaryDirectory.GetPath()) / GetPackName(mCurrentPack.productId)).string();
}

// ---- Installation ----

std::string SoundStoreController::GetSamplesRoot() const
{
    return mSamplesRoot.empty() ? WrapperLib::GetSamplesRootFolder("") : mSamplesRoot;
}

void SoundStoreController::AddPackPresetsToDB(int32_t productId, bool fromDownload)
{
    const CTiming timing("timing", kLogNotice,
                         "[SoundStore] AddPackPresetsToDB " + std::to_string(productId));
    PresetBrowserModel* model = GetModel();
    if (model == nullptr)
        return;
    try
    {
        const std::string name = GetPackName(productId);
        fs::path folder = fs::weakly_canonical(fs::path(mTemporaryDirectory.GetPath()) / name / "Presets");
        const bool workingCopy =
            IsSafePackName(name) && !mTemporaryDirectory.GetPath().empty() && fs::exists(folder);
        if (!workingCopy)
            folder = GetPresetLibraryFolder();
        // A download's presets stay hidden outside the store until installed.
        const bool hide = fromDownload && workingCopy;
        KnownPresetFiles known = GetKnownPresetFiles(*model);
        known.max_load_factor(1.0f);
        // An installed pack may lie in a user's linked folder (one kept on
        // another drive), read as the library's scan reads it. A download's
        // links are never followed.
        const std::vector<LinkedLibraryFolder> links =
            workingCopy ? std::vector<LinkedLibraryFolder>() : FindLinkedLibraryFolders(folder.string());
        const auto isLinkedFolder = [&links](const fs::path& place)
        {
            return std::any_of(links.begin(), links.end(),
                               [&place](const LinkedLibraryFolder& link)
                               { return link.place.lexically_normal() == place.lexically_normal(); });
        };
        {
            const CTiming files("timing", kLogNotice,
                                "[SoundStore] Processing Files " + std::to_string(productId));
            for (const fs::directory_entry& entry : fs::directory_iterator(folder))
                if (fs::is_directory(entry.symlink_status()) || isLinkedFolder(entry.path()))
                    ProcessPresetsFiles(*model, entry.path().string(), known, {}, hide);
        }
        // The pack's presets belong to its product: the pack page lists them.
        if (Database* database = GetStoreDatabase(); database != nullptr && !name.empty())
            database->execute(
                "INSERT OR IGNORE INTO Preset_ProductIds (preset_key, product_id) SELECT pi.key_id, ? FROM "
                "Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE p.name = ?",
                {static_cast<int64_t>(productId), name});
    }
    catch (const fs::filesystem_error& error)
    {
        BRENVIK_LOG("soundstore", kLogError, "Error when adding presets from downloaded pack:", error.what());
    }
    RefreshPacks(false);
    if (!fromDownload)
        FilterPresetList({.refilter = true, .revealCurrent = true});
}

bool SoundStoreController::InstallPack(int32_t productId, const std::string& name)
{
    const CTiming timing("timing", kLogNotice, "[SoundStore] InstallPack");
    BRENVIK_LOG("timing", kLogNotice, "[SoundStore] Install pack ", name, " starting...");
    if (!IsSafePackName(name) || mTemporaryDirectory.GetPath().empty())
    {
        BRENVIK_LOG("soundstore", kLogError, "Error when installing preset pack: bad name \"", name, "\"");
        return false;
    }
    if (IsPackInstalled(name))
        return true;
    if (IsPackDownloading(productId))
        return false;
    if (!IsPackContentPresent(name))
    {
        DownloadPack(productId, name, 1);
        return false;
    }
    SetPackTileStatus(productId, kTileStatusBusy);
    const fs::path base = fs::path(mTemporaryDirectory.GetPath()) / name;
    const fs::path presets = base / "Presets";
    const fs::path shared = base / "Shared";
    const fs::path samples = base / "Samples";
    const fs::path library = GetPresetLibraryFolder();
    // The descriptor goes last: a pack counts as installed only once
    // everything else is in place. Until then it waits beside the presets.
    const fs::path descriptor = presets / (name + ".json");
    const fs::path heldDescriptor = base / (name + ".json");
    bool ok = false;
    bool movedFormer = false;
    try
    {
        if (!fs::is_directory(presets))
        {
            BRENVIK_LOG("soundstore", kLogError, "Error when installing preset pack: folder ",
                        Quoted(presets), " not found.");
        }
        else
        {
            // A pack may still file presets under a product's former name.
            const std::map<std::string, std::string>& deprecated = ProductRenames();
            for (const fs::directory_entry& entry : fs::directory_iterator(presets))
            {
                const std::string folder = entry.path().filename().string();
                const auto found = deprecated.find(folder);
                if (found == deprecated.end() || !fs::is_directory(entry.symlink_status()))
                    continue;
                BRENVIK_LOG("soundstore", kLogWarning, "Deprecated instrument ", folder,
                            ", move presets into ", found->second);
                fs::create_directories(presets / found->second);
                if (CopyFolderContents(entry.path().string(), (presets / found->second).string()))
                {
                    movedFormer = true;
                    fs::remove_all(entry.path());
                }
            }
            const bool hasShared = fs::is_directory(shared);
            const bool hasSamples = fs::is_directory(samples);
            if (fs::exists(descriptor))
                fs::rename(descriptor, heldDescriptor);
            // A destination that cannot be made fails through its copies,
            // each logged, and the other copies are still made.
            std::error_code unmade;
            fs::create_directories(library, unmade);
            ok = CopyFolderContents(presets.string(), library.string());
            if (hasShared)
            {
                fs::create_directories(library / ".." / "Shared", unmade);
                ok = CopyFolderContents(shared.string(), (library / ".." / "Shared").string()) && ok;
            }
            if (hasSamples)
            {
                // The user's own samples are never written by a pack.
                std::error_code error;
                if (fs::exists(samples / "User", error))
                {
                    BRENVIK_LOG("soundstore", kLogError,
                                "Error when installing preset pack: ", Quoted(samples / "User"),
                                " would write into the user's samples");
                    ok = false;
                }
                else
                {
                    fs::create_directories(GetSamplesRoot(), unmade);
                    ok = CopyFolderContents(samples.string(), GetSamplesRoot()) && ok;
                }
            }
            if (ok && fs::exists(heldDescriptor))
                ok = CopyRecursively(heldDescriptor, library);
            if (ok)
            {
                RemoveFolder(presets.string());
                if (hasShared)
                    RemoveFolder(shared.string());
                if (hasSamples)
                    RemoveFolder(samples.string());
                RemoveFolder(heldDescriptor.string());
            }
        }
    }
    catch (const fs::filesystem_error& error)
    {
        BRENVIK_LOG("soundstore", kLogError, "Error when installing preset pack: ", error.what());
        ok = false;
    }
    if (!ok)
    {
        // The working copy stays whole, so the install is retried from it
        // rather than downloaded again.
        std::error_code error;
        if (fs::exists(heldDescriptor, error) && !fs::exists(descriptor, error))
            fs::rename(heldDescriptor, descriptor, error);
        // Presets moved from a former product name's folder are listed
        // where they now lie, so the pack page still plays them, and a
        // preview of one plays on from there.
        if (movedFormer)
        {
            FollowInstalledPresets(presets.string(), presets.string());
            if (ForgetWorkingCopyPresets(GetModel(), base) != 0)
                AddPackPresetsToDB(productId, /*fromDownload=*/true);
        }
        // Nothing runs any more: the pack page offers the installation
        // again instead of a busy button that does nothing, and a queued
        // pack's tiles drop the full ring of its download.
        SetPackDownloading(productId, /*downloading=*/false);
        UpdatePackStatus(productId);
        BRENVIK_LOG("soundstore", kLogError, "Error when installing downloaded preset pack.");
        ReportStoreEvent("Error Installing", name);
        BRENVIK_LOG("timing", kLogNotice, "[SoundStore] Install pack ", name, " NOK");
        return false;
    }
    if (productId == mCurrentPack.productId)
    {
        SetPackState(kInstalled);
        mInstallPending = false;
    }
    FollowInstalledPresets(presets.string(), library.string());
    // The rows of the working copy, read before the installation, go with it.
    ForgetWorkingCopyPresets(GetModel(), base);
    AddPackPresetsToDB(productId, false);
    SetPackDownloading(productId, false);
    RefreshPacks(false);
    ReportStoreEvent("Install Pack", name);
    BRENVIK_LOG("timing", kLogNotice, "[SoundStore] Install pack ", name, " OK");
    return true;
}

void SoundStoreController::InstallCurrentPack()
{
    const CTiming timing("timing", kLogNotice, "[SoundStore] InstallCurrentPack");
    const std::string name = mCurrentPack.name;
    if (mPackState == kDownloading || IsTimerRunning(kRetryTimer))
    {
        mInstallPending = true;
        return;
    }
    const bool complete = CheckDownloadedPreviewFlag(name, false);
    const bool installed = IsPackInstalled(name);
    if (complete || installed)
    {
        if (GetRows().empty())
            AddPackPresetsToDB(mCurrentPack.productId, complete);
        if (mPackState == kReady)
        {
            if (!IsPackInstalled(name))
                InstallPack(GetPackProductId(name), name);
            else
            {
                SetPackState(kInstalled);
                mInstallPending = false;
            }
        }
        return;
    }
    // Neither downloaded nor installed: the state machine starts over from
    // checking, which asks for the download, rather than calling back here.
    mInstallPending = true;
    ForgetStaleDescriptor(name);
    if (mPackState == kReady)
        SetPackState(kChecking);
    AdvancePackState();
}

} // namespace Brenvik::JuceBrenvikLib
