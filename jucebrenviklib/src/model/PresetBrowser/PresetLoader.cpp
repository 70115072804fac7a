/*
 * Loads a preset in two steps. InitPresetToLoad records the request, lets CheckPresetFile read and
 * vet the file, and converts the data for the target or part; LoadInitializedPreset then has the
 * manager apply that data. Load runs both in a row. mReady is true from the moment the request is
 * recorded until the second step ends or a step fails, and every way out has to lower it, or
 * IsReady would go on reporting a waiting request. VersionRefusal, CheckPresetFile and LoadPreset
 * are static and use no member.
 */
#include "jucebrenviklib/src/model/PresetBrowser/PresetLoader.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "basictools/log/CLog.h"
#include "basictools/log/CTiming.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Preset/IPresetParamWrapper.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"

// The checks report as the preparation they belong to.
#define BRENVIK_LOADER_LOG(level, ...)                                                                       \
    BRENVIK_LOG("preset", (level), ::Brenvik::GetFileNameFromPath(__FILE__, "/", 1), ':',                    \
                static_cast<int>(__LINE__), " [InitPresetToLoad] ", __VA_ARGS__)

namespace Brenvik::JuceBrenvikLib
{
namespace
{

bool FileExists(const std::string& path)
{
    // The error_code overload reports a path that cannot be examined as not existing instead of
    // throwing. An empty path gives false, which is how a request empties a part; a folder counts
    // as existing.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    return !error && std::filesystem::exists(status);
}

int32_t TableVersion(int32_t instrument)
{
    // With 0 for an index outside the table, a version such as "1.0" of an unknown instrument is
    // refused as 1 > 0.
    if (instrument < 0 || instrument >= kInstrumentCount)
        return 0;
    return GetInstrumentTable()[static_cast<size_t>(instrument)].version;
}

} // namespace

bool PresetLoader::Load(const PresetToLoad& request)
{
    PresetData data;
    try
    {
        // A status other than kPrepared ends the load here, with the flag already lowered.
        // mCurrentRequest is passed on because the first step has just copied the request into it.
        return InitPresetToLoad(request, data, /*undo=*/true) == kPrepared &&
               LoadInitializedPreset(mCurrentRequest, data);
    }
    catch (...)
    {
        // An exception can leave either step while the flag is up, so it is lowered before the
        // error goes on to the caller.
        mReady.exchange(false, std::memory_order_acq_rel);
        throw;
    }
}

// LoadInitializedPreset calls this only when a wrapper exists. This version works through the
// manager and leaves the wrapper unused; an override may use it.
bool PresetLoader::ApplyPresetData(PresetData& data, const PresetToLoad& request,
                                   IPresetParamWrapper& /*wrapper*/)
{
    // Answered as the manager answers: a failed load is no success.
    return mManager.LoadPresetData(data, request);
}

void PresetLoader::Reset()
{
    // The flag goes down before the request is emptied, so IsReady does not announce a blank
    // request. The last whole-instrument path is kept.
    mReady.exchange(false, std::memory_order_acq_rel);
    mCurrentRequest = PresetToLoad{};
}

int PresetLoader::CheckPresetFile(const PresetToLoad& request, PresetData& data)
{
    // Tested before the read, so a missing file leaves data as the caller passed it. The read and
    // version refusals below reset it instead.
    if (!FileExists(request.path))
    {
        BRENVIK_LOADER_LOG(kLogError, "Error preset file does not exist at path: ", request.path);
        return kFileMissing;
    }
    if (!PresetData::ReadPresetFile(request.path, data, static_cast<uint32_t>(request.readOptions)))
    {
        data = PresetData{};
        BRENVIK_LOADER_LOG(kLogError, "Error could not read preset file");
        return kRefused;
    }
    // Runs on the id as stored in the file, before any conversion can change its instrument.
    if (const std::string refusal = VersionRefusal(data.id); !refusal.empty())
    {
        data = PresetData{};
        BRENVIK_LOADER_LOG(kLogError, refusal);
        return kRefused;
    }
    if (data.id.playlistPreset > 0 && !IsMultiSlotInstrument(request.targetInstrument) &&
        IsMultiSlotInstrument(data.id.instrumentId))
    {
        BRENVIK_LOADER_LOG(
            kLogWarning, "Loading a playlist Halvec preset into a single product: automatic conversion done");
        data.ConvertHalvecSlotToPluginSingle(1, false);
        // Compared after the conversion, since only then does the id name the instrument of the
        // part. This refusal keeps the converted data.
        if (data.id.instrumentId != request.targetInstrument)
        {
            BRENVIK_LOADER_LOG(kLogError, "Preset converted coming from instrument ",
                               GetInstrumentBaseName(data.id.instrumentId));
            return kRefused;
        }
    }
    data.ApplyCompatibilityUpdates();
    return kPrepared;
}

// Only the number before the first dot counts. With table version 2, "3.0.1" is refused and "2.9"
// passes. A version without a dot is not checked at all, while one with nothing before the dot is
// refused because std::stoi throws.
std::string PresetLoader::VersionRefusal(const PresetDataId& id)
{
    const std::string& version = id.instrumentVersion;
    const size_t dot = version.find('.');
    if (dot == std::string::npos)
        return {};
    try
    {
        const int major = std::stoi(version.substr(0, dot));
        const int32_t installed = TableVersion(id.instrumentId);
        if (major > installed)
            return "Error instrument preset version mismatch: " + std::to_string(major) + " > " +
                   std::to_string(installed);
    }
    catch (const std::exception& error)
    {
        return std::string("Error while checking if the current plugin's version is compatible with the "
                           "preset's version") +
               error.what();
    }
    return {};
}

int PresetLoader::InitPresetToLoad(const PresetToLoad& request, PresetData& data, bool undo)
{
    // The flag is down while the request is copied and raised with release order afterwards, so a
    // thread that then sees IsReady() true also sees the finished copy.
    mReady.exchange(false, std::memory_order_acq_rel);
    mCurrentRequest = request;
    mReady.exchange(true, std::memory_order_acq_rel);
    // The undo state is stored before anything is changed and before the file is looked at, so it
    // is taken even when the load then fails.
    if (undo)
        mManager.PrepareSlotLoad(request.slot);

    if (request.slot >= 1 && !FileExists(request.path))
    {
        // Emptying a part of the current multi preset.
        if (&data != &mManager.GetCurrentPreset())
            data = mManager.GetCurrentPreset();
        // LoadInitializedPreset refuses a preset without a name, so an unnamed current preset gets
        // one here.
        if (data.id.name.empty())
            data.id.name = "Tmp";
        data.id.mode = 1;
        data.RemoveSlot(request.slot);
        mManager.NotifySlotChanged(request.slot);
        return kPrepared;
    }
    if (const int status = CheckPresetFile(request, data); status != kPrepared)
    {
        // Nothing waits to be applied: the bar shows the changes made after
        // a failed load again.
        mReady.exchange(false, std::memory_order_acq_rel);
        return status;
    }

    // A part goes into the multi preset and is not a whole-instrument load: the last whole path
    // stays and the file is not recorded as opened.
    if (request.slot >= 1)
    {
        data.ConvertPresetToHalvecSlot(request.slot, 1);
        mManager.NotifySlotChanged(request.slot);
        return kPrepared;
    }
    if (IsMultiSlotInstrument(request.targetInstrument) && !IsMultiSlotInstrument(data.id.instrumentId))
    {
        data.ConvertPresetToHalvecSlot(1, 0);
        PresetData::SetFxSelectorsFromChild(data);
    }
    // Empty until LoadInitializedPreset accepts the request and stores the new path, so an earlier
    // path does not outlive a preparation whose data is then refused.
    mLastWholeInstrumentPath.clear();
    mManager.BrowserHooks().RecordPresetOpened(request.path);
    return kPrepared;
}

bool PresetLoader::LoadInitializedPreset(const PresetToLoad& request, PresetData& data)
{
    // The path may be empty only for a part, which is the case of emptying it.
    const bool applicable =
        !data.id.name.empty() && !data.id.pack.empty() && (request.slot != 0 || !request.path.empty());
    if (!applicable)
    {
        mReady.exchange(false, std::memory_order_acq_rel);
        return false;
    }
    if (request.slot == 0)
        mLastWholeInstrumentPath = request.path;
    // The request may be the current one, which the manager's work can reset.
    const PresetToLoad applied = request;
    IPresetParamWrapper* wrapper = mManager.GetPresetParamWrapper();
    const bool result = wrapper != nullptr && ApplyPresetData(data, applied, *wrapper);
    mReady.exchange(false, std::memory_order_acq_rel);
    // For an asynchronous request the modified mark, the notification and the controller lookup
    // are all skipped.
    if (applied.asynchronous)
        return result;
    if (applied.markModified)
    {
        mManager.SetCurrentPresetModified(true);
        mManager.NotifyPresetLoadedNow();
    }
    // Without a browser controller this throws to the caller of Load.
    mManager.GetPresetBrowserController();
    return result;
}

bool PresetLoader::LoadPreset(PresetData& data, uint32_t slot, IPresetParamWrapper& wrapper, bool mainMode,
                              bool asynchronous)
{
    // The wrapper is prepared before the name and bank check, so a refused preset has made this
    // call too.
    if (mainMode)
        wrapper.PrepareMainLoad();
    else
        wrapper.PrepareAlternateLoad();
    if (data.id.name.empty() || data.id.pack.empty())
    {
        BRENVIK_LOG_AT("preset", kLogError, "can not load a preset that has no bank nor preset name : ",
                       PresetDataId::ToString(data.id));
        return false;
    }
    // A named local lives until the function returns, so it spans ApplyPreset; an unnamed
    // temporary would be gone before that call.
    const CTiming timing("timing", kLogInfo, "PresetLoader::LoadPreset " + PresetDataId::ToString(data.id));
    return wrapper.ApplyPreset(data, slot, asynchronous);
}

} // namespace Brenvik::JuceBrenvikLib
