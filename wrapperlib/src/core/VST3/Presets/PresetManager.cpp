#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "basictools/CSingleton.h"
#include "basictools/files/PathUtils.h"
#include "basictools/files/RegularFileStream.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/PresetBrowser/PresetLoader.h"
#include "jucebrenviklib/src/model/debug/ScopedTimer.h"
#include "wrapperlib/src/core/BrenvikProcessor/UrlAudioPlayer.h"
#include "wrapperlib/src/core/GUI/ControllerConstants.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/ControllerApplyScopes.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"
#include "wrapperlib/src/model/Params/Preferences.h"

namespace Brenvik::WrapperLib
{

namespace
{

// A load's step in the timing reports, under the preset's name.
std::string LoadStepTimerName(const JuceBrenvikLib::PresetData& preset, const std::string& step)
{
    return "Load '" + preset.id.name + "' " + step;
}

// Whether a preset's value of the parameter is applied on load: values the
// engine derives itself (older records hold some) would replace what it
// derived, and be taken for an edit. The plug-in keeps the engine's.
bool IsLoaded(BaseController& controller, uint32_t id)
{
    const ParamDescriptor& descriptor = controller.GetParamDescriptorById(id);
    return !(descriptor.HasStorageFlag(kIgnoredOnLoad) &&
             !descriptor.HasStorageFlag(kSavedInState | kSavedInPreset)) &&
           !controller.IsDerivedByEngine(id);
}

// The wrapper of a load: a restored state takes what states save.
PresetParamWrapper MakeLoadWrapper(BaseController& controller)
{
    PresetParamWrapper wrapper(&controller);
    if (controller.GetHostState().IsStateRestoring())
        wrapper.SetStateMode();
    else
        wrapper.SetPresetMode();
    return wrapper;
}

// Brings the preset's values of older versions to the current ones (when
// convert is set and the preset names the target's part), and gives the
// target's ids in the order a load applies them: the float values first,
// then the data, a mapping's holder being taken once the values it maps are
// in place.
std::vector<uint32_t> ConvertAndListIds(BaseController& controller, PresetParamWrapper& wrapper,
                                        JuceBrenvikLib::PresetData& preset, uint32_t target, bool convert)
{
    const bool namesPreset =
        target == 0 || target > preset.children.size() ||
        !(preset.children[target - 1].name.empty() || preset.children[target - 1].pack.empty());
    if (namesPreset && convert)
    {
        wrapper.ConvertVersionedParams(preset, target);
        wrapper.RunPresetConverter(preset, target);
        JuceBrenvikLib::SetPresetInstrumentVersion(wrapper, preset);
    }
    std::vector<uint32_t> ids = wrapper.GetParameterIds(target, 0);
    std::stable_partition(ids.begin(), ids.end(),
                          [&](uint32_t id)
                          { return controller.GetParamDescriptorById(id).mDefaultValue.IsFloat(); });
    return ids;
}

} // namespace

bool PresetManager::RemoveSlot(uint32_t slot)
{
    const JuceBrenvikLib::PresetDataId& id = currentPreset.id;
    return !id.name.empty() && !id.pack.empty() && currentPreset.RemoveSlot(slot);
}

bool PresetManager::GetSlotPreferenceText(const std::string& name, std::string& text, int32_t slot)
{
    std::lock_guard<std::mutex> lock(mSlotTextsMutex);
    const auto found = mSlotTexts.find({slot, name});
    if (found == mSlotTexts.end())
        return false;
    text = found->second;
    return true;
}

void PresetManager::SetSlotPreferenceText(const std::string& name, const std::string& value, bool /*notify*/,
                                          int32_t slot)
{
    std::lock_guard<std::mutex> lock(mSlotTextsMutex);
    mSlotTexts[{slot, name}] = value;
}

std::map<std::string, std::string> PresetManager::GetSlotPreferenceTexts(int32_t slot) const
{
    std::lock_guard<std::mutex> lock(mSlotTextsMutex);
    std::map<std::string, std::string> texts;
    for (const auto& [key, value] : mSlotTexts)
        if (key.first == slot)
            texts.emplace(key.second, value);
    return texts;
}

bool PresetManager::GetSlotPreferenceValue(const std::string& name, float& value, int32_t slot)
{
    std::lock_guard<std::mutex> lock(mSlotTextsMutex);
    const auto found = mSlotValues.find({slot, name});
    if (found == mSlotValues.end())
        return false;
    value = found->second;
    return true;
}

void PresetManager::SetSlotPreferenceValue(const std::string& name, bool /*notify*/, int32_t slot,
                                           float value)
{
    std::lock_guard<std::mutex> lock(mSlotTextsMutex);
    mSlotValues[{slot, name}] = value;
}

std::map<std::string, float> PresetManager::GetSlotPreferenceValues(int32_t slot) const
{
    std::lock_guard<std::mutex> lock(mSlotTextsMutex);
    std::map<std::string, float> values;
    for (const auto& [key, value] : mSlotValues)
        if (key.first == slot)
            values.emplace(key.second, value);
    return values;
}

bool PresetManager::IsPresetLoading() const
{
    return mController != nullptr && mController->GetHostState().IsPresetLoading();
}

void PresetManager::SetPresetLoading(bool loading, int32_t child)
{
    if (mController == nullptr)
        return;
    // What the frame changes becomes one undo step. The snapshot goes before
    // the flag, since none is taken while a load runs; an edit whose step
    // cannot be recorded still goes on.
    if (loading)
        TryUndoStep("snapshot", [this] { mController->GetUndo().StorePresetStateForUndo(0); });
    mController->GetHostState().ExchangePresetLoading(loading);
    // A restored state frames itself.
    const std::optional<uint32_t> id =
        child == 0 && !mController->GetHostState().IsStateRestoring()
            ? mController->GetParameters().GetInternalParamId(InternalParamIds::kPresetLoading, 0)
            : std::nullopt;
    if (id && mController->GetParameters().GetParameter(*id) != nullptr)
    {
        BRENVIK_LOG("audio_engine", kLogNotice, "[Controller] set param PresetLoading to ", loading ? 1 : 0);
        mController->SetParamValueFromSource(ParamSource::kController, *id,
                                             ParamValue(loading ? 1.0f : 0.0f));
    }
    if (loading)
        return;
    TryUndoStep("step", [this] { mController->GetUndo().PushPresetUndoableChange(); });
    // A copy: a listener may leave while it is told.
    const std::set<IListener*> told = GetListeners();
    for (IListener* listener : told)
    {
        if (GetListeners().count(listener) != 0)
            listener->OnPresetNotification();
    }
}

void PresetManager::TryUndoStep(const char* what, const std::function<void()>& record)
{
    try
    {
        record();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("preset", kLogWarning, "The preset change has no undo ", what, ": ", error.what());
    }
}

void PresetManager::SetSoundDesignMode(bool on)
{
    mSoundDesignFlags.soundDesignMode = on;
    if (!JuceBrenvikLib::WriteSoundDesignModeMarker(on))
        BRENVIK_LOG("preset", kLogWarning, "The sound design mode marker could not be written");
}

bool PresetManager::IsControllerBusy() const
{
    return mController != nullptr &&
           (mController->GetHostState().IsInitialising() || mController->GetHostState().IsPresetLoading() ||
            mController->GetHostState().IsStateRestoring());
}

JuceBrenvikLib::IUndoSystem* PresetManager::GetUndoSystem()
{
    return mController != nullptr ? &mController->GetUndo().GetUndoSystem() : nullptr;
}

void PresetManager::ApplySoundChange(const std::function<void()>& change)
{
    if (mController == nullptr)
    {
        change();
        return;
    }
    // As a preset's values: to the engine in one faded block, and the host
    // rereads them all once instead of taking an edit of each.
    const BaseController::SoundChangeScope sound(*mController, 0);
    const BaseController::PresetApplyScope applying(*mController);
    change();
}

int32_t PresetManager::LoadPresetData(JuceBrenvikLib::PresetData& preset, const LoadOptions& options)
{
    return LoadPresetValues(preset, options, nullptr);
}

int32_t PresetManager::LoadPresetValues(JuceBrenvikLib::PresetData& preset, const LoadOptions& options,
                                        const LoadStep2Request* staged)
{
    if (options.mSlot < 0 || options.mSlot >= static_cast<int32_t>(InternalParamIds::kSlotCount))
        return 0;
    const auto slot = static_cast<uint32_t>(options.mSlot);
    // Without a plug-in there are no parameters: the preset only becomes
    // current.
    if (mController == nullptr)
    {
        MakeLoadedPresetCurrent(preset, options);
        return 1;
    }
    // One change of the sound, faded, whatever road brought the preset.
    const BaseController::SoundChangeScope change(*mController, slot);
    // The whole step, the listeners' replies included, is a preset load.
    struct LoadingScope
    {
        BaseController& controller;
        bool outer;
        ~LoadingScope() { controller.GetHostState().ExchangePresetLoading(outer); }
    } loading{*mController, mController->GetHostState().ExchangePresetLoading(true)};
    // Every parameter of the slot takes part, not only those the preset
    // names: a value the preset lacks goes back to its default rather than
    // keeping the previous sound's.
    PresetParamWrapper wrapper = MakeLoadWrapper(*mController);
    // A single preset of a multi-slot player fills every active slot.
    const uint32_t target =
        JuceBrenvikLib::IsMultiSlotInstrument(preset.id.instrumentId) && preset.id.mode == 0 ? 0 : slot;
    // A staged preset was converted by the first step.
    const std::vector<uint32_t> ids =
        ConvertAndListIds(*mController, wrapper, preset, target, staged == nullptr);
    // The slot's instruments changed between the steps: the staged values
    // belong to other parameters.
    if (staged != nullptr && staged->mStagedIds != ids)
    {
        BRENVIK_LOG("preset", kLogError, "The preset ", preset.id.name,
                    " was not loaded: its slot changed instrument during the load");
        return 0;
    }
    // Every value as the preset stores it: the mappings of the sound before
    // move none of them, and are rebuilt from them once all are in.
    struct WritingScope
    {
        HostState& state;
        bool outer;
        bool ended = false;
        void End()
        {
            if (!std::exchange(ended, true))
                state.ExchangeWritingPresetValues(outer);
        }
        ~WritingScope() { End(); }
    } writing{mController->GetHostState(), mController->GetHostState().ExchangeWritingPresetValues(true)};
    for (size_t index = 0; index < ids.size(); ++index)
    {
        const uint32_t id = ids[index];
        BaseParameter* parameter = mController->GetParameters().GetParameter(id);
        if (parameter == nullptr || !IsLoaded(*mController, id))
            continue;
        const ParamDescriptor& descriptor = mController->GetParamDescriptorById(id);
        // What a save leaves out (the plug-in's own data, such as the
        // keyboard controller's name) keeps its value.
        if (!descriptor.mDefaultValue.IsFloat() && !descriptor.HasStorageFlag(kSavedInPreset))
            continue;
        std::optional<ParamValue> value;
        if (staged != nullptr)
        {
            // The first step's value, set through the normal road so that
            // every listener, behaviour and the mapping manager hear it.
            const std::optional<ParamValue>& live = staged->mStagedValues[index];
            if (!live)
                continue;
            const bool unchanged = descriptor.HasStorageFlag(kOptimizedLoad) &&
                                   !descriptor.HasStorageFlag(kResetOnPresetLoad) &&
                                   descriptor.mDefaultValue.IsFloat() && live->IsFloat() &&
                                   parameter->GetValue().EqualsFloat(live->GetFloat());
            if (!unchanged)
                value = *live;
        }
        else
        {
            value = wrapper.GetPresetValue(preset,
                                           PresetParamWrapper::GetParamKey(descriptor, GetSlotOfParamId(id)),
                                           descriptor, &parameter->GetValue());
        }
        if (value)
            mController->GetParameters().SetParamValueFromSource(ParamSource::kController, id, *value);
    }
    writing.End();
    // A path a later value of the load wrote over is found again, or
    // reported missing, before anyone hears of the preset.
    mController->GetSampleFiles().CheckLoadedSamples(slot);
    if (options.mValuesOnly)
        SettleSlotValues(slot);
    else
        MakeLoadedPresetCurrent(preset, options);
    return 1;
}

void PresetManager::MakeLoadedPresetCurrent(const JuceBrenvikLib::PresetData& preset,
                                            const LoadOptions& options)
{
    const auto slot = static_cast<uint32_t>(options.mSlot);
    // The preset that was current until now is charged its time.
    ChargePresetUsage();
    if (&preset != &currentPreset)
    {
        currentPreset.id = preset.id;
        currentPreset.paramValues = preset.paramValues;
        currentPreset.paramTexts = preset.paramTexts;
        currentPreset.children = preset.children;
        currentPreset.childrenParts = preset.childrenParts;
    }
    // The file of the preset is the current one (a song's preset or an
    // undone one by its identity): the browser's row and the next step
    // through the list follow it.
    if (slot == 0)
        currentPresetPath = !options.mText.empty() || mBrowser.Get() == nullptr
                                ? options.mText
                                : mBrowser.Get()->FindPresetFilePath(preset.id);
    currentPresetModified = false;
    if (mController != nullptr)
        SettleSlotValues(slot);
    NotifyPresetLoadedNow();
    if (mBrowser.Get() != nullptr && slot == 0)
        mBrowser.Get()->NotifyPresetLoaded(false);
}

void PresetManager::SettleSlotValues(uint32_t slot)
{
    mController->GetParameters().RestorePresetLockedValues(slot);
    mController->GetParameters().ResynchronizeLinkedParams(slot);
    UpdateMappingsAfterLoad(slot);
}

bool PresetManager::UpdateMappingsAfterLoad(uint32_t part)
{
    if (mController == nullptr)
        return false;
    mController->GetParamMappingMgr().UpdateCurrentSlot(part);
    return RemapSlotParameters();
}

void PresetManager::RefreshHardwarePartSelection()
{
    UpdateKeyboard("part", [](OutputHWManager& hardware) { hardware.GetParts().OnPartSelectionChanged(); });
}

void PresetManager::StopLoader()
{
    // A first step waiting for a second one that will never run gives up.
    mStopping.exchange(true, std::memory_order_acq_rel);
    if (mLoader != nullptr)
        mLoader->Stop();
}

JuceBrenvikLib::PresetDataId GetCurrentPresetId(const PresetManager* presets)
{
    if (presets != nullptr)
        return presets->GetCurrentPreset().id;
    JuceBrenvikLib::PresetDataId unknown("Unknown", "", "Custom", "", -1);
    unknown.instrumentId = -1;
    return unknown;
}

PresetManager::~PresetManager()
{
    StopLoader();
    // A bank's export or import uses the browser, which goes with this.
    StopBankTasks();
    mAlive.reset();
    ClearPresetUndoFolder();
}

// A load's steps: the file checked as the loader checks it, the preset
// applied (on the message thread, or the first step on the worker), and the
// result logged and told to the toolbar.
class PresetManager::LoadSteps final : public IPresetLoadSteps
{
public:
    explicit LoadSteps(PresetManager& manager) : mManager(manager) {}

    int32_t ReadPreset(const JuceBrenvikLib::PresetToLoad& info, JuceBrenvikLib::PresetData& preset) override
    {
        // The loader's checks; its codes are the worker's. The loader brings
        // the preset up to date itself, once, after them: the read only
        // follows the file's place.
        JuceBrenvikLib::PresetToLoad checked = info;
        checked.targetInstrument = static_cast<int32_t>(ControllerDescriptors::kProductInstrumentId);
        checked.readOptions = static_cast<int32_t>(JuceBrenvikLib::PresetData::kReadCheckFileSystem);
        return JuceBrenvikLib::PresetLoader::CheckPresetFile(checked, preset);
    }
    bool ApplyPreset(const JuceBrenvikLib::PresetToLoad& info, JuceBrenvikLib::PresetData& preset) override
    {
        const std::string timerName =
            LoadStepTimerName(preset, info.asynchronous ? "Step 1 Async" : "Step 1 Sync");
        const JuceBrenvikLib::Performance::ScopedTimer timer(timerName.c_str(),
                                                             mManager.GetPerformanceManager(), kLogNotice);
        if (!info.asynchronous || MessageThread::IsMessageThread())
            return mManager.ApplyLoadedPreset(info, preset);
        return mManager.RunFirstStep(info, preset);
    }
    void TellResult(const JuceBrenvikLib::PresetToLoad& info, int32_t code) override
    {
        if (code == AsyncPresetLoader::kNotFound)
            BRENVIK_LOG("preset", kLogError, "The preset can't be found: ", info.path);
        else if (code == AsyncPresetLoader::kUnreadable)
            BRENVIK_LOG("preset", kLogError, "Error could not read preset file ", info.path);
        if (!info.asynchronous || code == AsyncPresetLoader::kAbandoned)
            return;
        // The toolbar reports the end, after the preset was applied.
        MessageThread::Post(
            [alive = std::weak_ptr<PresetManager*>(mManager.mAlive), code]
            {
                const std::shared_ptr<PresetManager*> manager = alive.lock();
                if (manager != nullptr && (*manager)->mBrowser.Get() != nullptr)
                    (*manager)->mBrowser.Get()->Toolbar().NotifyLoadFinished(code);
            });
    }

private:
    PresetManager& mManager;
};

void PresetManager::LoadRequest(const JuceBrenvikLib::PresetToLoad& request)
{
    // The ring has one producer, the message thread.
    if (!MessageThread::IsMessageThread() && MessageThread::IsRunning())
    {
        std::weak_ptr<PresetManager*> alive = mAlive;
        MessageThread::Post(
            [alive, request]
            {
                if (const std::shared_ptr<PresetManager*> manager = alive.lock())
                    (*manager)->LoadRequest(request);
            });
        return;
    }
    if (request.asynchronous)
    {
        PrepareLiveSlots();
        // Engines are retired on the message thread only; the worker then
        // asks the slot's engine.
        if (mController != nullptr && mController->GetEngineSwitch().SwapsEnginesOnLoad())
        {
            mController->GetEngineSwitch().ApplyPendingEngineSwaps();
            mController->GetEngineSwitch().SettleEngineSwaps();
        }
    }
    if (mLoader == nullptr)
    {
        mLoadSteps = std::make_shared<LoadSteps>(*this);
        mLoader = std::make_unique<AsyncPresetLoader>(*mLoadSteps);
    }
    mLoader->Load(request);
}

void PresetManager::PrepareLiveSlots()
{
    if (mController == nullptr)
        return;
    for (uint32_t slot = 0; slot < InternalParamIds::kSlotCount; ++slot)
    {
        const int32_t instrument = mController->GetParameters().GetSlot(slot, false).mInstrumentId;
        ControllerSlot& live = mController->GetParameters().GetSlot(slot, true);
        if (instrument == 0 || (live.mInstrumentId == instrument && !live.mInternalParameters.empty()))
            continue;
        const std::lock_guard<std::mutex> lock(mLoadMutex);
        SlotData slotData;
        slotData.mSlot = &live;
        slotData.mVstParameters = &mController->GetParameters().GetVstParameters(true);
        slotData.mListenerRegistry = &mController->GetParameters().GetListenerRegistry();
        slotData.mSlotId = static_cast<int32_t>(slot);
        slotData.mLive = true;
        try
        {
            mController->GetParameters().AddParameters(
                slotData, mController->GetParameters().GetInternalIds(true), instrument);
        }
        catch (const std::exception& error)
        {
            // The first step then leaves the values to the second.
            BRENVIK_LOG("preset", kLogError, "The live preset set of slot ", slot,
                        " could not be built: ", error.what());
        }
    }
}

std::optional<std::vector<uint32_t>> PresetManager::StagePresetValues(JuceBrenvikLib::PresetData& preset,
                                                                      uint32_t slot)
{
    // A player preset puts instruments on the parts, which the message
    // thread does: the second step applies such a preset itself.
    if (mController == nullptr || slot >= InternalParamIds::kSlotCount ||
        JuceBrenvikLib::IsMultiSlotInstrument(preset.id.instrumentId))
        return std::nullopt;
    for (uint32_t s = 0; s < InternalParamIds::kSlotCount; ++s)
    {
        const ControllerSlot& normal = mController->GetParameters().GetSlot(s, false);
        const ControllerSlot& live = mController->GetParameters().GetSlot(s, true);
        const bool sameSize =
            s == 0 ? mController->GetParameters().GetVstParameters(false).getParameterCount() ==
                         mController->GetParameters().GetVstParameters(true).getParameterCount()
                   : normal.mVstParameters.size() == live.mVstParameters.size();
        if (normal.mInstrumentId != live.mInstrumentId ||
            normal.mInternalParameters.size() != live.mInternalParameters.size() || !sameSize)
            return std::nullopt;
    }
    PresetParamWrapper wrapper = MakeLoadWrapper(*mController);
    std::vector<uint32_t> ids = ConvertAndListIds(*mController, wrapper, preset, slot, true);
    for (const uint32_t id : ids)
    {
        // On this thread, during a live load, the lookup gives the live set.
        BaseParameter* live = mController->GetParameters().GetParameter(id);
        if (live == nullptr)
            continue;
        const ParamDescriptor& descriptor = mController->GetParamDescriptorById(id);
        std::optional<ParamValue> value = wrapper.GetPresetValue(
            preset, PresetParamWrapper::GetParamKey(descriptor, GetSlotOfParamId(id)), descriptor, nullptr);
        if (value)
            live->SetParamValue(*value, ParamSource::kSilent, 0);
    }
    return ids;
}

bool PresetManager::RunFirstStep(const JuceBrenvikLib::PresetToLoad& request,
                                 JuceBrenvikLib::PresetData& preset)
{
    PresetLoadJobs::MarkLivePresetThread();
    // Only one second step waits at a time: its values are in the live set.
    while (mStep2Pending.load(std::memory_order_acquire))
    {
        if (mStopping.load(std::memory_order_acquire) || mLoader == nullptr || mLoader->IsFlushRequested())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    LoadStep2Request step;
    {
        const std::lock_guard<std::mutex> lock(mLoadMutex);
        // Engines were retired when the request came, on the message thread.
        PrepareEnginesForLoad(request.slot, false);
        const LoadJob job{kLiveLoad};
        mLoadJobs.SetCurrent(&job);
        struct JobScope
        {
            PresetManager& manager;
            ~JobScope() { manager.mLoadJobs.SetCurrent(nullptr); }
        } jobScope{*this};
        if (!JuceBrenvikLib::IsPresetVersionSupported(
                *this, preset, static_cast<int32_t>(ControllerDescriptors::kProductInstrumentId)))
        {
            BRENVIK_LOG("preset", kLogError, "The preset ", preset.id.name,
                        " was saved by a newer version of its instrument: not loaded");
            return false;
        }
        SetControllerStateB(true);
        std::optional<std::vector<uint32_t>> staged;
        try
        {
            staged = StagePresetValues(preset, request.slot);
        }
        catch (...)
        {
            SetControllerStateB(false);
            throw;
        }
        SetControllerStateB(false);
        step.mMode = staged ? kLiveLoad : kNormalLoad;
        if (staged)
            step.mStagedIds = std::move(*staged);
        step.mPreset = std::move(preset);
        step.mRequest = request;
        step.mGeneration = mLoadGeneration.load(std::memory_order_acquire);
        mStep2Pending.exchange(true, std::memory_order_acq_rel);
    }
    std::weak_ptr<PresetManager*> alive = mAlive;
    const bool posted = MessageThread::Post(
        [alive, step]() mutable
        {
            if (const std::shared_ptr<PresetManager*> manager = alive.lock())
                (*manager)->RunSecondStep(step);
        });
    if (!posted)
        mStep2Pending.exchange(false, std::memory_order_acq_rel);
    return posted;
}

bool PresetManager::RunSecondStep(LoadStep2Request& step)
{
    if (mApplyingStep2.exchange(true, std::memory_order_acq_rel))
        return false;
    struct StepScope
    {
        PresetManager& manager;
        ~StepScope()
        {
            manager.mStep2Pending.exchange(false, std::memory_order_acq_rel);
            manager.mApplyingStep2.exchange(false, std::memory_order_acq_rel);
        }
    } scope{*this};
    {
        const std::lock_guard<std::mutex> lock(mLoadMutex);
        mStep2Pending.exchange(false, std::memory_order_acq_rel);
        // A newer request for the slot, or a load made meanwhile, wins.
        if (mLoadGeneration.load(std::memory_order_acquire) != step.mGeneration ||
            (mLoader != nullptr && mLoader->IsSuperseded(step.mRequest.slot)))
            return true;
        if (step.mRequest.slot == 0)
            mBrowser.RecordPresetOpened(step.mRequest.path);
        // The live set is read under the lock; the values are then applied
        // without it, so that a listener may ask for the next load.
        step.mStagedValues.clear();
        for (const uint32_t id : step.mStagedIds)
        {
            const BaseParameter* live =
                mController == nullptr
                    ? nullptr
                    : mController->GetLivePresets()
                          .GetSlotParamPair(static_cast<int32_t>(GetSlotOfParamId(id)), GetInSlotIndex(id))
                          .second;
            step.mStagedValues.push_back(live != nullptr ? std::optional<ParamValue>(live->GetValue())
                                                         : std::nullopt);
        }
    }
    return ApplyLoadedPreset(step.mRequest, step.mPreset, step.mMode == kLiveLoad ? &step : nullptr);
}

JuceBrenvikLib::Performance::IPerformanceManager* PresetManager::GetPerformanceManager() const
{
    return mController != nullptr ? mController->GetPerformanceManager() : nullptr;
}

bool PresetManager::ApplyLoadedPreset(const JuceBrenvikLib::PresetToLoad& request,
                                      JuceBrenvikLib::PresetData& preset, const LoadStep2Request* staged)
{
    LoadOptions options;
    options.mText = request.path;
    options.mSlot = static_cast<int32_t>(request.slot);
    options.mAsynchronous = request.asynchronous;
    try
    {
        if (!JuceBrenvikLib::IsPresetVersionSupported(
                *this, preset, static_cast<int32_t>(ControllerDescriptors::kProductInstrumentId)))
        {
            BRENVIK_LOG("preset", kLogError, "The preset ", preset.id.name,
                        " was saved by a newer version of its instrument: not loaded");
            return false;
        }
        const std::string timerName = LoadStepTimerName(preset, "Step 2");
        const JuceBrenvikLib::Performance::ScopedTimer timer(timerName.c_str(), GetPerformanceManager(),
                                                             kLogNotice);
        if (staged == nullptr)
            return LoadPreset(preset, options, options.mSlot) != 0;
        return LoadPresetFramed(preset, options, options.mSlot, staged) != 0;
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("preset", kLogError, "The preset ", preset.id.name,
                    " could not be applied: ", error.what());
        return false;
    }
}

void PresetManager::PutPresetInstrumentsOnSlots(const JuceBrenvikLib::PresetData& preset, int32_t slot)
{
    if (mController == nullptr || !JuceBrenvikLib::IsMultiSlotInstrument(preset.id.instrumentId) ||
        slot < 0 || slot >= static_cast<int32_t>(InternalParamIds::kSlotCount))
        return;
    // A part's load changes that part; the whole preset, both. A slot that
    // holds the instrument already keeps it.
    for (uint32_t part = 1; part < InternalParamIds::kSlotCount; ++part)
    {
        if (slot != 0 && static_cast<uint32_t>(slot) != part)
            continue;
        const int32_t instrument = JuceBrenvikLib::PresetData::GetSlotInstrumentId(preset, part);
        if (mController->GetParameters().GetSlotInstrumentId(part) != instrument)
            mController->GetInstruments().ReloadParams(part, instrument);
    }
}

int32_t PresetManager::LoadPreset(JuceBrenvikLib::PresetData& preset, const LoadOptions& options,
                                  int32_t reason)
{
    mLoadGeneration.fetch_add(1, std::memory_order_acq_rel);
    return LoadPresetFramed(preset, options, reason, nullptr);
}

int32_t PresetManager::LoadPresetFramed(JuceBrenvikLib::PresetData& preset, const LoadOptions& options,
                                        int32_t reason, const LoadStep2Request* staged)
{
    if (mController == nullptr)
        return LoadPresetValues(preset, options, staged);
    const auto slot = static_cast<uint32_t>(std::max(options.mSlot, 0));
    // An asynchronous request's first step made the engines ready.
    if (!options.mAsynchronous)
        PrepareEnginesForLoad(slot, true);
    const bool swapped = SwapEnginesForLoad(preset, slot, options.mAsynchronous);
    // The sound changes as a whole: what the load sends the engines, its
    // start and end marks included, reaches them faded, in one block.
    const BaseController::SoundChangeScope change(*mController, slot);
    // Taken before the frame: a snapshot is refused while a load runs.
    mController->GetUndo().StorePresetStateForUndo(reason);
    // The frame closes on every way out, and a failed load leaves no half
    // snapshot behind.
    struct Frame
    {
        PresetManager& manager;
        int32_t slot;
        bool done = false;
        ~Frame()
        {
            if (done)
                return;
            manager.mController->GetUndo().DropPresetUndoSnapshot();
            manager.SetPresetLoading(/*loading=*/false, slot);
        }
    } frame{*this, options.mSlot};
    SetPresetLoading(true, options.mSlot);
    PutPresetInstrumentsOnSlots(preset, options.mSlot);
    int32_t result = 0;
    {
        const BaseController::PresetApplyScope applying(*mController);
        // Unless the values wait for the fade, the audio thread leaves the
        // slot (slot 0: every slot) alone while they change; the lock goes
        // before the host hears of them.
        struct SlotHold
        {
            BaseController& controller;
            uint32_t slot;
            bool locked;
            ~SlotHold()
            {
                if (locked)
                    controller.GetEngineSwitch().LockSlotProcessing(false, slot);
                else if (slot == 0)
                    controller.GetEngineSwitch().RefreshMultiCore();
            }
        } hold{*mController, slot, !mController->GetEngineSwitch().HoldsSlotValues(slot)};
        if (hold.locked)
            mController->GetEngineSwitch().LockSlotProcessing(true, slot);
        SetControllerStateB(true);
        struct ApplyingScope
        {
            PresetManager& manager;
            ~ApplyingScope() { manager.SetControllerStateB(false); }
        } applyingValues{*this};
        result = LoadPresetValues(preset, options, staged);
        // A switched engine starts from its own values: it is given every
        // one, directly, with the audio thread off it. Without a switch the
        // engine holds them all already, and a binding would clear its
        // voices.
        if (swapped && result != 0)
        {
            mController->GetEngineSwitch().LockSlotProcessing(true, slot);
            const bool bound = mController->GetInstruments().SelectSlotEngine(
                mController->GetParameters().GetSlotData(slot));
            mController->GetEngineSwitch().LockSlotProcessing(false, slot);
            if (!bound)
                BRENVIK_LOG("audio_engine", kLogError, "The engine of slot ", slot,
                            " did not take the preset's values");
        }
    }
    // The frame's end records the load's undo step.
    frame.done = true;
    SetPresetLoading(/*loading=*/false, options.mSlot);
    return result;
}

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

std::string PresetManager::WriteUndoPresetFile(const JuceBrenvikLib::PresetFileContent& content)
{
    const std::filesystem::path folder = GetUndoFolder();
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / ("undo" + std::to_string(mUndoFileCounter++) + ".preset");
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    JuceBrenvikLib::PresetData copy = content.mPreset;
    JuceBrenvikLib::WritePresetDataToStream(file, copy);
    file.close();
    if (!file)
        throw std::runtime_error("Cannot write the preset undo file " + path.string());
    return path.string();
}

void PresetManager::LoadPresetFromPath(const std::string& path)
{
    RegularFileStream file(path);
    if (!file.is_open())
        throw std::runtime_error("Cannot read the preset file " + path + ": " + file.Why());
    JuceBrenvikLib::PresetData preset;
    JuceBrenvikLib::LoadPresetDataFromStream(preset, file);
    LoadPresetData(preset, LoadOptions{});
}

JuceBrenvikLib::PresetData PresetManager::CollectPartData(uint32_t part)
{
    if (mController == nullptr || part == 0 || part >= InternalParamIds::kSlotCount)
        return {};
    const int32_t instrument = mController->GetParameters().GetSlotInstrumentId(part);
    if (instrument == 0)
        return {};
    JuceBrenvikLib::PresetData values = GetCurrentPresetData(part);
    // The instrument the values belong to: a part that holds another one
    // when they come back does not take them.
    values.id.instrumentId = instrument;
    values.children.clear();
    values.childrenParts.clear();
    return values;
}

void PresetManager::RestorePartValues(const JuceBrenvikLib::PresetFileContent& content)
{
    if (mController == nullptr)
        return;
    for (size_t index = 0; index < content.mParts.size(); ++index)
    {
        const auto part = static_cast<int32_t>(index + 1);
        JuceBrenvikLib::PresetData values = content.mParts[index];
        if (values.id.instrumentId == 0 || part >= static_cast<int32_t>(InternalParamIds::kSlotCount))
            continue;
        if (mController->GetParameters().GetSlotInstrumentId(static_cast<uint32_t>(part)) !=
            values.id.instrumentId)
        {
            BRENVIK_LOG("preset", kLogWarning, "The values of part ", part,
                        " were not restored: the part holds another instrument now");
            continue;
        }
        LoadOptions options;
        options.mSlot = part;
        options.mValuesOnly = true;
        LoadPresetValues(values, options, nullptr);
    }
}

void PresetManager::ClearPresetUndoFolder()
{
    std::error_code error;
    std::filesystem::remove_all(GetUndoFolder(), error);
}

std::string PresetManager::GetPresetName(const JuceBrenvikLib::PresetFileContent& content, int32_t part)
{
    if (part <= 0)
        return content.mPreset.id.name;
    const auto index = static_cast<size_t>(part - 1);
    return index < content.mPreset.children.size() ? content.mPreset.children[index].name : std::string();
}

void PresetManager::FollowPresetMove(const JuceBrenvikLib::PresetDataId& from,
                                     const JuceBrenvikLib::PresetDataId& to, const std::string& path,
                                     bool current)
{
    if (current)
    {
        SetCurrentPresetId(to, ControllerDescriptors::kProductInstrumentId);
        // The list lights the file, the arrows step from it and a save goes
        // there.
        currentPresetPath = path;
    }
    if (mController == nullptr)
        return;
    const auto same = [](const JuceBrenvikLib::PresetDataId& a, const JuceBrenvikLib::PresetDataId& b)
    {
        return a.name == b.name && a.pack == b.pack && a.isFactory == b.isFactory &&
               a.instrumentId == b.instrumentId;
    };
    // A side that loaded the preset loads its copy under the new identity.
    const auto follow = [&](const PresetUndoableChange::Content& content) -> PresetUndoableChange::Content
    {
        if (!same(content->mPreset.id, from))
            return content;
        auto moved = std::make_shared<JuceBrenvikLib::PresetFileContent>(*content);
        moved->mPreset.id.name = to.name;
        moved->mPreset.id.pack = to.pack;
        moved->mPreset.id.isFactory = to.isFactory;
        return moved;
    };
    mController->GetUndo().GetUndoSystem().ForEachChange(
        [&](UndoableChange& change)
        {
            auto* load = dynamic_cast<PresetUndoableChange*>(&change);
            if (load == nullptr)
                return false;
            PresetUndoableChange::Content before = follow(load->GetBefore());
            PresetUndoableChange::Content after = follow(load->GetAfter());
            if (before == load->GetBefore() && after == load->GetAfter())
                return false;
            load->ReplaceContents(std::move(before), std::move(after));
            return true;
        });
}

void PresetManager::CancelPendingLoad()
{
    // A restored state is newer than a waiting second step.
    mLoadGeneration.fetch_add(1, std::memory_order_acq_rel);
    mLoadPending.exchange(false, std::memory_order_acq_rel);
    mNextLoadPending.exchange(false, std::memory_order_acq_rel);
    mLoaderPending.exchange(false, std::memory_order_acq_rel);
    mQueuedRequest = LoadOptions{};
}

JuceBrenvikLib::PresetBrowserController& PresetManager::GetPresetBrowserController()
{
    if (mBrowser.Get() == nullptr)
        return IPresetManager::GetPresetBrowserController();
    return *mBrowser.Get();
}

JuceBrenvikLib::DeclarativeUI::UIBuilder* PresetManager::GetUIBuilder()
{
    IControllerEditor* editor = mController != nullptr ? mController->GetEditorLink().GetEditor() : nullptr;
    return editor != nullptr ? editor->GetMainUIBuilder() : nullptr;
}

std::shared_ptr<JuceBrenvikLib::DeclarativeUI::UIBuilder>
PresetManager::CreateUIBuilder(juce::Component* root)
{
    IControllerEditor* editor = mController != nullptr ? mController->GetEditorLink().GetEditor() : nullptr;
    return editor != nullptr ? editor->MakeDetachedUIBuilder(root) : nullptr;
}

std::string PresetManager::GetUserPresetsFolder() const
{
    if (!mUserPresetsFolder.empty())
        return mUserPresetsFolder;
    if (mBrowser.Get() == nullptr)
        return GetPresetsRootFolder();
    return GetParentFolder(mBrowser.Get()->Folders().GetDatabasePath());
}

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

bool PresetManager::IsKeyboardDisplayZiderivid3()
{
    const OutputHWManager* hardware =
        mController != nullptr ? mController->GetHardwareControls().GetOutputHWManager() : nullptr;
    return hardware != nullptr && hardware->IsDorvelZiderivid3();
}

bool PresetManager::IsKeyboardDisplaySabrel3()
{
    const OutputHWManager* hardware =
        mController != nullptr ? mController->GetHardwareControls().GetOutputHWManager() : nullptr;
    return hardware != nullptr && hardware->IsSabrel3();
}

void PresetManager::RefreshHardwareBrowsing()
{
    UpdateKeyboard("display", [](OutputHWManager& hardware) { hardware.RefreshBrowserDisplay(true); });
}

void PresetManager::UpdateKeyboard(const char* what, const std::function<void(OutputHWManager&)>& update)
{
    OutputHWManager* hardware =
        mController != nullptr ? mController->GetHardwareControls().GetOutputHWManager() : nullptr;
    if (hardware == nullptr)
        return;
    try
    {
        update(*hardware);
    }
    catch (const std::runtime_error& error)
    {
        BRENVIK_LOG("midi", kLogError, "[PresetManager] The keyboard's ", what,
                    " was not refreshed: ", error.what());
    }
}

void PresetManager::SendHardwareText(const std::string& text)
{
    OutputHWManager* hardware =
        mController != nullptr ? mController->GetHardwareControls().GetOutputHWManager() : nullptr;
    if (hardware != nullptr)
        hardware->SetHardwareDisplay(text, /*remember=*/true);
}

void PresetManager::CollectExportFiles(JuceBrenvikLib::PresetData& preset,
                                       std::vector<JuceBrenvikLib::FileToExport>& files, bool flag)
{
    if (mController != nullptr)
        mController->GetSampleFiles().GetPresetSampleFiles(preset, files, flag);
}

void PresetManager::PrepareImportFiles(JuceBrenvikLib::PresetData& preset,
                                       std::vector<JuceBrenvikLib::FileToImport>& files, bool /*flag*/)
{
    if (mController != nullptr)
        mController->GetSampleFiles().GetPresetExportFiles(preset, files);
}

void PresetManager::UpdateStoreSampleFolders()
{
    if (mController != nullptr)
        mController->GetSampleFiles().UpdateStoreSampleFolders();
}

JuceBrenvikLib::PresetData PresetManager::GetCurrentPresetData(uint32_t child)
{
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
        return JuceBrenvikLib::PresetData::WritePresetFile(HostState::GetDefaultPresetFilePath(),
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
        mController->GetStateRestore().SetListParamFromText(text);
}

void PresetManager::ExportNksFiles()
{
    if (mController != nullptr)
        mController->GetExports().ExportNksText();
}

void PresetManager::ChargePresetUsage()
{
    // Presets made current while the plug-in initialises are not the user's.
    if (mController != nullptr && mController->mInitialised)
        mStatistics.AddPresetUsage(currentPreset.id);
}

void PresetManager::FinishUsageStatistics()
{
    ChargePresetUsage();
    mStatistics.WriteSession();
}

void PresetManager::SetHardwareFilterDisplayItem(float item)
{
    if (mController == nullptr)
        return;
    constexpr int32_t kHardwareFilterDisplay = 12;
    const std::optional<uint32_t> id =
        mController->GetParameters().GetReservedInternalParamId(kHardwareFilterDisplay, 0);
    if (!id)
        return;
    BaseParameter* parameter = mController->GetParameters().GetParameter(*id);
    if (parameter == nullptr)
        return;
    const uint32_t count = parameter->GetItemCount();
    ParamValue value(count > 1 ? item / static_cast<float>(count - 1) : 0.0f);
    mController->GetParameters().SetParamValueFromSource(ParamSource::kController, *id, value);
}

void PresetManager::SetPreviewUrl(const std::string& url)
{
    // Dropped unless the product's controller made a preview player.
    if (mController != nullptr && mController->GetAudioPreview().GetUrlAudioPlayer() != nullptr)
        mController->GetAudioPreview().GetUrlAudioPlayer()->SetUrl(url);
}

void PresetManager::SetStorePreview(bool previewing)
{
    if (previewing == mStorePreview)
        return;
    mStorePreview = previewing;
    if (mController != nullptr)
        mController->GetMessages().PreviewModeChanged(previewing);
}

} // namespace Brenvik::WrapperLib
