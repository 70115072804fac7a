/*
 * Moves presets between files, the current preset record and the controller's parameters. A
 * request enters through LoadRequest, which hands it to a loader on the message thread; the
 * loader's apply step leads through ApplyLoadedPreset and LoadPreset, which adds undo and the
 * loading frame, to LoadPresetData, which writes the values. CollectPresetData goes the other way
 * and rebuilds a preset's values from the live parameters. Both directions share currentPreset,
 * which LoadPresetData replaces only after the new values are set. The remaining methods write and
 * clear undo files, charge usage statistics and pass calls on to the preset browser when there is
 * one.
 */
#include "wrapperlib/src/VST3/PresetManager.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "basictools/CSingleton.h"
#include "basictools/files/PathUtils.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/PresetBrowser/PresetLoader.h"
#include "wrapperlib/src/BrenvikProcessor/UrlAudioPlayer.h"
#include "wrapperlib/src/GUI/ControllerConstants.h"
#include "wrapperlib/src/GUI/MessageThread.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/Params/Preferences.h"
#include "wrapperlib/src/VST3/BaseController.h"

namespace Brenvik::WrapperLib
{

namespace
{

// selection is a set of category bits, and one match is enough. With kPresetCategory alone, a
// parameter saved only in the state is left out; with 0, nothing is selected.
bool IsSelected(const ParamDescriptor& descriptor, int32_t selection)
{
    return ((selection & PresetManager::kStateCategory) != 0 && descriptor.HasStorageFlag(kSavedInState)) ||
           ((selection & PresetManager::kPresetCategory) != 0 && descriptor.HasStorageFlag(kSavedInPreset));
}

void AddValue(BaseController& controller, const BaseParameter& parameter, int32_t selection,
              JuceBrenvikLib::PresetData& preset)
{
    const ParamDescriptor& descriptor = controller.GetParamDescriptorById(parameter.GetId());
    // The name is the key a value is stored under, so a descriptor without one has nowhere to go.
    if (descriptor.mName.empty() || !IsSelected(descriptor, selection))
        return;
    const ParamValue& value = parameter.GetValue();
    // A sound's data values (mapping holders, macro names) travel as their
    // bytes; the plug-in's own (the keyboard controller's name, saved in the
    // state only) is taken again by the state's restore.
    if (!value.IsFloat() && !descriptor.HasStorageFlag(kSavedInPreset))
        return;
    // Nothing here tracks macro edits: such values are always kept.
    PresetParamWrapper::StoreValue(preset, descriptor.mName, descriptor, value, true);
}

// Whether a preset's value of the parameter is applied on load: values the
// engine derives itself (older records hold some) would replace what it
// derived, and be taken for an edit. The plug-in keeps the engine's.
bool IsLoaded(BaseController& controller, uint32_t id)
{
    const ParamDescriptor& descriptor = controller.GetParamDescriptorById(id);
    // kIgnoredOnLoad does not exclude a parameter by itself: one that also carries both saved
    // flags is still loaded, unless the engine derives it.
    return !(descriptor.HasStorageFlag(kIgnoredOnLoad) &&
             !descriptor.HasStorageFlag(kSavedInState | kSavedInPreset)) &&
           !controller.IsDerivedByEngine(id);
}

} // namespace

JuceBrenvikLib::PresetData PresetManager::CollectPresetData(int32_t selection) const
{
    // Starting from a copy keeps the id, the texts and the children; only paramValues is rebuilt.
    // Without a controller or a main slot the caller therefore gets the current preset with no
    // values, not an empty preset.
    JuceBrenvikLib::PresetData preset = currentPreset;
    preset.paramValues.clear();
    if (mController == nullptr)
        return preset;
    const SlotData slotData = mController->GetSlotData(0);
    if (slotData.mSlot == nullptr)
        return preset;
    for (const InternalParam& parameter : slotData.mSlot->mInternalParameters)
        AddValue(*mController, parameter, selection, preset);
    if (slotData.mVstParameters != nullptr)
    {
        // The container holds base-class pointers, so an entry that is not a VstParam comes out of
        // the cast as null and is skipped.
        for (int32_t k = 0; k < slotData.mVstParameters->getParameterCount(); ++k)
        {
            if (auto* vst = dynamic_cast<VstParam*>(slotData.mVstParameters->getParameterByIndex(k)))
                AddValue(*mController, *vst, selection, preset);
        }
    }
    return preset;
}

namespace
{

// The players whose presets carry two parts in slots 1 and 2.
bool IsPartsPlayer(int32_t instrument)
{
    return instrument == 1 || instrument == 60;
}

} // namespace

// Works on the current preset's id only; parameter values and the children list are not touched
// here. An id that lacks its name or its pack is left as it is.
void PresetManager::RemoveSlot(uint32_t slot)
{
    JuceBrenvikLib::PresetDataId& id = currentPreset.id;
    if (id.name.empty() || id.pack.empty())
        return;
    JuceBrenvikLib::SetPartFields(id, slot, nullptr);
}

bool PresetManager::IsPresetLoading() const
{
    return mController != nullptr && mController->IsPresetLoading();
}

// Changes two things: the controller's loading flag, for whichever child is loading, and the
// kPresetLoading parameter, only for child 0 outside a state restore.
void PresetManager::SetPresetLoading(bool loading, int32_t child)
{
    if (mController == nullptr)
        return;
    // Done ahead of the early returns below, so IsPresetLoading is also right while a single part
    // loads or a state is restored.
    mController->ExchangePresetLoading(loading);
    // A restored state frames itself.
    if (child != 0 || mController->IsStateRestoring())
        return;
    const std::optional<uint32_t> id = mController->GetInternalParamId(InternalParamIds::kPresetLoading, 0);
    if (!id || mController->GetParameter(*id) == nullptr)
        return;
    BRENVIK_LOG("audio_engine", kLogNotice, "[Controller] set param PresetLoading to ", loading ? 1 : 0);
    mController->SetParamValueFromSource(ParamSource::kController, *id, ParamValue(loading ? 1.0f : 0.0f));
}

// The mode changes in memory even when the marker cannot be written; the failure is only logged.
void PresetManager::SetSoundDesignMode(bool on)
{
    mSoundDesignFlags.soundDesignMode = on;
    if (!JuceBrenvikLib::WriteSoundDesignModeMarker(on))
        BRENVIK_LOG("preset", kLogWarning, "The sound design mode marker could not be written");
}

bool PresetManager::IsControllerBusy() const
{
    return mController != nullptr &&
           (mController->IsInitialising() || mController->IsPresetLoading() || mController->IsStateRestoring());
}

// Null without a controller. Otherwise the address belongs to the controller's undo system, which
// the caller does not own.
JuceBrenvikLib::IUndoSystem* PresetManager::GetUndoSystem()
{
    return mController != nullptr ? &mController->GetUndoSystem() : nullptr;
}

// Writes a preset into one slot's parameters and makes it the current preset. Gives 1 when applied
// and 0, with nothing changed, without a controller or for a slot outside 0 to kSlotCount - 1. It
// takes no undo snapshot and leaves the slots' instruments alone: LoadPreset does both around it.
// The preset may be changed by the version conversion.
int32_t PresetManager::LoadPresetData(JuceBrenvikLib::PresetData& preset, const LoadOptions& options)
{
    if (mController == nullptr || options.mSlot < 0 ||
        options.mSlot >= static_cast<int32_t>(InternalParamIds::kSlotCount))
        return 0;
    const auto slot = static_cast<uint32_t>(options.mSlot);
    // The whole step, the listeners' replies included, is a preset load.
    struct LoadingScope
    {
        BaseController& controller;
        // The flag as it was before this load. Writing it back instead of false keeps the flag
        // raised when LoadPreset had already set it, until that frame closes.
        bool outer;
        // Runs on an exception too, so a throwing load cannot leave the flag changed.
        ~LoadingScope() { controller.ExchangePresetLoading(outer); }
    } loading{*mController, mController->ExchangePresetLoading(true)};
    // Every parameter of the slot takes part, not only those the preset
    // names: a value the preset lacks goes back to its default rather than
    // keeping the previous sound's.
    PresetParamWrapper wrapper(mController);
    // The same code serves a restored session and a preset the user picked; the controller's
    // restore flag decides which mode the wrapper reads in.
    if (mController->IsStateRestoring())
        wrapper.SetStateMode();
    else
        wrapper.SetPresetMode();
    // A single preset of a multi-slot player fills every active slot.
    const uint32_t target =
        JuceBrenvikLib::IsMultiSlotInstrument(preset.id.instrumentId) && preset.id.mode == 0 ? 0 : slot;
    // False only when the target part has an entry with no name or no pack. With two children,
    // target 2 is judged by children[1], while target 3 has no entry to judge by and counts as
    // named. The order of the tests matters: target 0 and a target past the end must be settled
    // before target - 1 is used as an index.
    const bool namesPreset =
        target == 0 || target > preset.children.size() ||
        !(preset.children[target - 1].name.empty() || preset.children[target - 1].pack.empty());
    if (namesPreset)
    {
        // Both steps run before the first GetPresetValue, so the loop below reads the preset as
        // they leave it.
        wrapper.ConvertVersionedParams(preset, target);
        JuceBrenvikLib::SetPresetInstrumentVersion(wrapper, preset);
    }
    // The float values first, then the data: a mapping's holder is taken
    // once the values it maps are in place.
    std::vector<uint32_t> ids = wrapper.GetParameterIds(target, 0);
    // The stable form keeps the order inside each group: float A, data B, float C, data D become
    // A, C, B, D.
    std::stable_partition(ids.begin(), ids.end(),
                          [&](uint32_t id)
                          { return mController->GetParamDescriptorById(id).mDefaultValue.IsFloat(); });
    for (const uint32_t id : ids)
    {
        BaseParameter* parameter = mController->GetParameter(id);
        if (parameter == nullptr || !IsLoaded(*mController, id))
            continue;
        const ParamDescriptor& descriptor = mController->GetParamDescriptorById(id);
        // What a save leaves out (the plug-in's own data, such as the
        // keyboard controller's name) keeps its value.
        if (!descriptor.mDefaultValue.IsFloat() && !descriptor.HasStorageFlag(kSavedInPreset))
            continue;
        // The key is built from the slot of the parameter's own id, not from target. When the
        // wrapper gives no value, the parameter keeps the one it has.
        std::optional<ParamValue> value =
            wrapper.GetPresetValue(preset, PresetParamWrapper::GetParamKey(descriptor, GetSlotOfParamId(id)),
                                   descriptor, &parameter->GetValue());
        if (value)
            mController->SetParamValueFromSource(ParamSource::kController, id, *value);
    }
    // The preset that was current until now is charged its time.
    mStatistics.AddPresetUsage(currentPreset.id);
    // Comes after the usage call, which still needed the old id. The address test covers a caller
    // that passes currentPreset itself, where there is nothing to copy. Members are copied one by
    // one, so a member not listed here keeps its previous value.
    if (&preset != &currentPreset)
    {
        currentPreset.id = preset.id;
        currentPreset.paramValues = preset.paramValues;
        currentPreset.paramTexts = preset.paramTexts;
        currentPreset.children = preset.children;
        currentPreset.childrenParts = preset.childrenParts;
    }
    currentPresetModified = false;
    // Locked values are put back after the loop, which may have overwritten them. This and the
    // next two steps take the requested slot, even where target became 0. The notification comes
    // last, so listeners see the finished sound.
    mController->RestorePresetLockedValues(slot);
    mController->ResynchronizeLinkedParams(slot);
    UpdateMappingsAfterLoad(slot);
    NotifyPresetLoadedNow();
    return 1;
}

// The answer is true when at least one repair call reported a change, and false without a
// controller.
bool PresetManager::UpdateMappingsAfterLoad(uint32_t part)
{
    if (mController == nullptr)
        return false;
    ParamMappingMgr& mapping = mController->GetParamMappingMgr();
    mapping.UpdateCurrentSlot(part);
    // Ranges a preset left outside 0..1 are mapped afresh: the parts' first
    // macros, then the main slot's fourth.
    bool repaired = false;
    if (IsPartsPlayer(currentPreset.id.instrumentId))
    {
        repaired = mapping.RepairMacroMappings(1, 0);
        // The call stands to the left of ||, so it runs even when part 1 was already repaired.
        repaired = mapping.RepairMacroMappings(2, 0) || repaired;
    }
    // Same order of operands here: with repaired on the left, a repair in a part would skip the
    // main slot.
    return mapping.RepairMacroMappings(0, 3) || repaired;
}

// The loader is stopped first because its apply step captures this directly. Resetting mAlive then
// lets tasks still queued on the message thread find no manager and return. The undo folder goes
// last; its name comes from this object's address, so nobody else could find it afterwards.
PresetManager::~PresetManager()
{
    if (mLoader != nullptr)
        mLoader->Stop();
    mAlive.reset();
    ClearPresetUndoFolder();
}

// Callable from other threads: the request is copied into a task and the call returns before
// anything is loaded. When no message thread is running, the request is handled on the calling
// thread.
void PresetManager::LoadRequest(const JuceBrenvikLib::PresetToLoad& request)
{
    // The ring has one producer, the message thread.
    if (!MessageThread::IsMessageThread() && MessageThread::IsRunning())
    {
        // The task may run after the manager is gone, so it holds a weak reference and does
        // nothing once that has expired.
        std::weak_ptr<PresetManager*> alive = mAlive;
        MessageThread::Post(
            [alive, request]
            {
                if (const std::shared_ptr<PresetManager*> manager = alive.lock())
                    (*manager)->LoadRequest(request);
            });
        return;
    }
    // The loader is made by the first request and kept for the later ones, so the steps below are
    // set up once.
    if (mLoader == nullptr)
    {
        AsyncPresetLoader::Steps steps;
        steps.read = [](const JuceBrenvikLib::PresetToLoad& info, JuceBrenvikLib::PresetData& preset)
        {
            // The loader's checks; its codes are the worker's.
            JuceBrenvikLib::PresetToLoad checked = info;
            // The product's instrument and read options replace whatever the request carried; the
            // copy is needed because info is const.
            checked.targetInstrument = static_cast<int32_t>(ControllerDescriptors::kProductInstrumentId);
            checked.readOptions = static_cast<int32_t>(JuceBrenvikLib::PresetData::kReadForManager);
            return JuceBrenvikLib::PresetLoader::CheckPresetFile(checked, preset);
        };
        // this serves only the branch that applies at once; the posted task goes through alive,
        // since it may outlive the manager.
        steps.apply = [this, alive = std::weak_ptr<PresetManager*>(mAlive)](
                          const JuceBrenvikLib::PresetToLoad& info, JuceBrenvikLib::PresetData& preset)
        {
            // A synchronous request is applied on whichever thread runs this step; an asynchronous
            // one only if that is already the message thread.
            if (!info.asynchronous || MessageThread::IsMessageThread())
                return ApplyLoadedPreset(info, preset);
            // Applied on the message thread, unless a newer request for the
            // slot came in meanwhile.
            auto read = std::make_shared<JuceBrenvikLib::PresetData>(std::move(preset));
            // The answer is that of Post, given without waiting for the preset to be applied. A
            // later failure in ApplyLoadedPreset shows up in the log only.
            return MessageThread::Post(
                [alive, info, read]
                {
                    const std::shared_ptr<PresetManager*> manager = alive.lock();
                    // Tested when the task runs, not when it is posted, so a request made in
                    // between for the same slot makes this one drop its result.
                    if (manager == nullptr || (*manager)->mLoader == nullptr ||
                        (*manager)->mLoader->IsSuperseded(info.slot))
                        return;
                    (*manager)->ApplyLoadedPreset(info, *read);
                });
        };
        steps.result = [alive = std::weak_ptr<PresetManager*>(mAlive)](
                           const JuceBrenvikLib::PresetToLoad& info, int32_t code)
        {
            if (code == AsyncPresetLoader::kNotFound)
                BRENVIK_LOG("preset", kLogError, "The preset can't be found: ", info.path);
            else if (code == AsyncPresetLoader::kUnreadable)
                BRENVIK_LOG("preset", kLogError, "Error could not read preset file ", info.path);
            // Read errors are logged for both kinds of load, but the browser hears only of
            // asynchronous ones that were not abandoned.
            if (!info.asynchronous || code == AsyncPresetLoader::kAbandoned)
                return;
            // The toolbar reports the end, after the preset was applied.
            MessageThread::Post(
                [alive, code]
                {
                    const std::shared_ptr<PresetManager*> manager = alive.lock();
                    if (manager != nullptr && (*manager)->mBrowserController != nullptr)
                        (*manager)->mBrowserController->NotifyLoadFinished(code);
                });
        };
        mLoader = std::make_unique<AsyncPresetLoader>(std::move(steps));
    }
    mLoader->Load(request);
}

// True only when LoadPreset gives a non-zero result. A standard exception from the version check
// or the load is logged and turned into false, so it does not reach the loader.
bool PresetManager::ApplyLoadedPreset(const JuceBrenvikLib::PresetToLoad& request,
                                      JuceBrenvikLib::PresetData& preset)
{
    LoadOptions options;
    options.mText = request.path;
    options.mSlot = static_cast<int32_t>(request.slot);
    try
    {
        if (!JuceBrenvikLib::IsPresetVersionSupported(
                *this, preset, static_cast<int32_t>(ControllerDescriptors::kProductInstrumentId)))
        {
            BRENVIK_LOG("preset", kLogError, "The preset ", preset.id.name,
                        " was saved by a newer version of its instrument: not loaded");
            return false;
        }
        // The slot is passed a second time as the reason, which LoadPreset hands to the undo
        // snapshot.
        return LoadPreset(preset, options, options.mSlot) != 0;
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("preset", kLogError, "The preset ", preset.id.name,
                    " could not be applied: ", error.what());
        return false;
    }
}

// Does nothing for a single-slot instrument or a slot out of range. For slot 2 and two children,
// part 1 is skipped and part 2 takes the instrument of children[1].
void PresetManager::PutPresetInstrumentsOnSlots(const JuceBrenvikLib::PresetData& preset, int32_t slot)
{
    if (mController == nullptr || !JuceBrenvikLib::IsMultiSlotInstrument(preset.id.instrumentId) ||
        slot < 0 || slot >= static_cast<int32_t>(InternalParamIds::kSlotCount))
        return;
    const auto instrumentOf = [&](uint32_t part) -> int32_t
    {
        // Parts count from 1 and children from 0. A part without a child gives instrument 0, and
        // its slot is then reloaded with 0 unless it holds that already.
        if (part <= preset.children.size())
            return preset.children[part - 1].instrumentId;
        BRENVIK_LOG("preset", kLogInfo, "Cannot get instrument on slot ", part, " - only ",
                    preset.children.size(), " slots availables");
        return 0;
    };
    // A part's load changes that part; the whole preset, both. A slot that
    // holds the instrument already keeps it.
    for (uint32_t part = 1; part < InternalParamIds::kSlotCount; ++part)
    {
        if (slot != 0 && static_cast<uint32_t>(slot) != part)
            continue;
        const int32_t instrument = instrumentOf(part);
        if (mController->GetSlotInstrumentId(part) != instrument)
            mController->ReloadParams(part, instrument);
    }
}

// The full load: undo snapshot, loading frame, instruments, values, end of frame, undo entry.
// Without a controller LoadPresetData simply gives 0. An exception passes through to the caller
// after the frame has cleaned up.
int32_t PresetManager::LoadPreset(JuceBrenvikLib::PresetData& preset, const LoadOptions& options, int32_t reason)
{
    if (mController == nullptr)
        return LoadPresetData(preset, options);
    // Taken before the frame: a snapshot is refused while a load runs.
    mController->StorePresetStateForUndo(reason);
    // The frame closes on every way out, and a failed load leaves no half
    // snapshot behind.
    struct Frame
    {
        PresetManager& manager;
        int32_t slot;
        bool done = false;
        // Does its work only when an exception leaves the function early; on the normal way out
        // done is already set.
        ~Frame()
        {
            if (done)
                return;
            manager.SetPresetLoading(false, slot);
            manager.mController->DropPresetUndoSnapshot();
        }
    } frame{*this, options.mSlot};
    SetPresetLoading(true, options.mSlot);
    // Instruments go in before the values, because LoadPresetData skips an id that has no
    // parameter at that moment.
    PutPresetInstrumentsOnSlots(preset, options.mSlot);
    int32_t result = 0;
    {
        // The inner block ends this scope before the loading flag is lowered.
        const BaseController::PresetApplyScope applying(*mController);
        result = LoadPresetData(preset, options);
    }
    SetPresetLoading(false, options.mSlot);
    // Set before the push, so that an exception from the push neither closes the frame a second
    // time nor drops the snapshot.
    frame.done = true;
    mController->PushPresetUndoableChange();
    return result;
}

// The name holds the manager's address as a decimal number, so it stays the same for the object's
// whole life, and writing and clearing meet in the same folder. Without a user folder the system's
// temporary folder is the parent.
std::string PresetManager::GetUndoFolder() const
{
    std::string parent = Preferences::GetUserFolder(CSingleton<Resources>::GetInstance()->GetProductName());
    if (parent.empty())
        parent = std::filesystem::temp_directory_path().string();
    // One folder per manager: several instances share the user's folder.
    return (std::filesystem::path(parent) / "tmp" /
            ("undo_" + std::to_string(reinterpret_cast<uintptr_t>(this))))
        .string();
}

// Gives the path of the file written and throws when that fails. With the counter at 4 the file is
// undo4.preset and the next one undo5.preset; the counter advances even if the write fails.
std::string PresetManager::WriteUndoPresetFile(const JuceBrenvikLib::PresetFileContent& content)
{
    const std::filesystem::path folder = GetUndoFolder();
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / ("undo" + std::to_string(mUndoFileCounter++) + ".preset");
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // Whatever the writer does to its argument stays out of content.
    JuceBrenvikLib::PresetData copy = content.mPreset;
    JuceBrenvikLib::WritePresetDataToStream(file, copy);
    // Closing flushes the buffer, so an error such as a full disk may appear only here. The test
    // has to come after it; it also catches a file that never opened.
    file.close();
    if (!file)
        throw std::runtime_error("Cannot write the preset undo file " + path.string());
    return path.string();
}

// Goes straight to LoadPresetData, so no undo snapshot is taken and the kPresetLoading parameter
// is not changed. Throws when the file cannot be opened.
void PresetManager::LoadPresetFromPath(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("Cannot read the preset file " + path);
    JuceBrenvikLib::PresetData preset;
    JuceBrenvikLib::LoadPresetDataFromStream(preset, file);
    LoadPresetData(preset, LoadOptions{});
}

// Paths given out by WriteUndoPresetFile are dead after this. With the error_code form a failed
// removal does not throw and is ignored; a folder that was never made is no error.
void PresetManager::ClearPresetUndoFolder()
{
    std::error_code error;
    std::filesystem::remove_all(GetUndoFolder(), error);
}

// Part 0 or below means the whole preset. With one child, part 1 gives its name and part 2 an
// empty string.
std::string PresetManager::GetPresetName(const JuceBrenvikLib::PresetFileContent& content, int32_t part)
{
    if (part <= 0)
        return content.mPreset.id.name;
    const auto index = static_cast<size_t>(part - 1);
    return index < content.mPreset.children.size() ? content.mPreset.children[index].name : std::string();
}

// Clears the pending flags and the queued request. It does not touch mLoader, so a load already
// handed to it is not stopped here.
void PresetManager::CancelPendingLoad()
{
    mLoadPending.exchange(false, std::memory_order_acq_rel);
    mNextLoadPending.exchange(false, std::memory_order_acq_rel);
    mLoaderPending.exchange(false, std::memory_order_acq_rel);
    mQueuedRequest = LoadOptions{};
}

JuceBrenvikLib::PresetBrowserController& PresetManager::GetPresetBrowserController()
{
    if (mBrowserController == nullptr)
        return IPresetManager::GetPresetBrowserController();
    return *mBrowserController;
}

// A folder set explicitly wins; without a browser the presets root is used, otherwise the folder
// that holds the browser's database.
std::string PresetManager::GetUserPresetsFolder() const
{
    if (!mUserPresetsFolder.empty())
        return mUserPresetsFolder;
    if (mBrowserController == nullptr)
        return GetPresetsRootFolder();
    return GetParentFolder(mBrowserController->GetDatabasePath());
}

// Only absolute paths count: an empty or relative XDG_DATA_HOME falls through to HOME. With
// HOME=/home/user the base is /home/user/.local/share. When neither is usable the result is empty,
// which callers must expect.
std::string PresetManager::GetDefaultUserPresetsFolder()
{
    std::string base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
        base = data;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        base = std::string(home) + "/.local/share";
    if (base.empty())
        return {};
    return RemoveTrailingSeparators(base) + "/Brenvik/preset";
}

std::string PresetManager::FindPresetFilePath(const JuceBrenvikLib::PresetDataId& id)
{
    return mBrowserController != nullptr ? mBrowserController->FindPresetFilePath(id) : std::string();
}

void PresetManager::AddOrUpdatePresetInBrowser(const JuceBrenvikLib::PresetDataId& id,
                                               const std::string& path)
{
    if (mBrowserController != nullptr)
        mBrowserController->AddOrUpdatePreset(id, path);
}

// Null as long as there is no browser controller.
JuceBrenvikLib::PresetBrowserModel* PresetManager::GetPresetDatabase()
{
    return mBrowserController != nullptr ? mBrowserController->GetModel() : nullptr;
}

void PresetManager::UpdatePresetBrowserLists()
{
    if (mBrowserController != nullptr)
        mBrowserController->UpdateSmartFilledControllers(true);
}

void PresetManager::RefreshPresetBrowser(bool viewFlag)
{
    if (mBrowserController == nullptr)
        return;
    mBrowserController->UpdateSmartFilledControllers(false);
    mBrowserController->FilterPresetList(true, viewFlag);
}

void PresetManager::NotifyPresetSavedToBrowser(const JuceBrenvikLib::PresetData& preset)
{
    if (mBrowserController != nullptr)
        mBrowserController->NotifyPresetSaved(preset);
}

// Child 0 is collected from the live parameters, limited to what belongs in a preset, so values
// saved only in the state are left out. A part goes through the base class instead.
JuceBrenvikLib::PresetData PresetManager::GetCurrentPresetData(uint32_t child)
{
    // Must come before the wrapper is used on the next line; the capture is then prepared for both
    // branches.
    CheckPresetParamWrapper();
    mPresetParamWrapper->PrepareForPresetCapture();
    if (child != 0)
        return IPresetManager::GetCurrentPresetData(*mPresetParamWrapper, child, 0);
    return CollectPresetData(kPresetCategory);
}

bool PresetManager::SaveCurrentPresetAsOpening()
{
    try
    {
        // Written through a temporary file: a failed write keeps the old one.
        return JuceBrenvikLib::PresetData::WritePresetFile(BaseController::GetDefaultPresetFilePath(),
                                                           GetCurrentPresetData(0));
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("preset", kLogError, "The opening preset could not be saved: ", error.what());
        return false;
    }
}

void PresetManager::SetListParameterFromText(const std::string& text)
{
    if (mController != nullptr)
        mController->SetListParamFromText(text);
}

void PresetManager::MergeUsageData(const nlohmann::json& data)
{
    // JSON of another kind, null included, is ignored.
    if (data.is_object())
        mStatistics.Merge(data);
}

void PresetManager::FinishUsageStatistics()
{
    // A preset is otherwise charged only when the next one replaces it, so the last one has to be
    // added here, before the session is written.
    mStatistics.AddPresetUsage(currentPreset.id);
    mStatistics.WriteSession();
}

void PresetManager::SetHardwareFilterDisplayItem(float item)
{
    if (mController == nullptr)
        return;
    constexpr int32_t kHardwareFilterDisplay = 12;
    const std::optional<uint32_t> id = mController->GetReservedInternalParamId(kHardwareFilterDisplay, 0);
    if (!id)
        return;
    BaseParameter* parameter = mController->GetParameter(*id);
    if (parameter == nullptr)
        return;
    const uint32_t count = parameter->GetItemCount();
    // Turns an item index into the 0..1 range: with 5 items, item 2 gives 2 / 4 = 0.5 and item 4
    // gives 1.0. The item must lie in 0..count - 1 for that. A count of 0 or 1 gives 0.0, which
    // avoids dividing by zero and the wrap of the unsigned count - 1.
    ParamValue value(count > 1 ? item / static_cast<float>(count - 1) : 0.0f);
    mController->SetParamValueFromSource(ParamSource::kController, *id, value);
}

void PresetManager::SetPreviewUrl(const std::string& url)
{
    // Dropped unless the product's controller made a preview player.
    if (mController != nullptr && mController->GetUrlAudioPlayer() != nullptr)
        mController->GetUrlAudioPlayer()->SetUrl(url);
}

} // namespace Brenvik::WrapperLib
