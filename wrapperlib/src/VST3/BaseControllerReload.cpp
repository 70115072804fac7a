#include <algorithm>
#include <filesystem>
#include <mutex>

#include "basictools/files/PathUtils.h"
#include "basictools/files/Resources.h"
#include "basictools/loader/MultiThreadLoader.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/basics/InstrumentTable.h"
#include "jucebrenviklib/src/debug/ScopedTimer.h"
#include "wrapperlib/src/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/BrenvikProcessor/ProcessorDescriptors.h"
#include "wrapperlib/src/GUI/MessageThread.h"
#include "wrapperlib/src/Params/ContentLoader.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/PresetManager.h"

namespace Brenvik::WrapperLib
{
namespace
{

// The resources folder is process-wide: one parameter file at a time moves
// it, from the host's thread or the preset loader's.
std::mutex& ParamFileResourcesMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Searches folder first while it lives, then puts the resources folder back,
// also when the load throws or fails.
class ScopedParamFileFolder
{
public:
    explicit ScopedParamFileFolder(const std::string& folder)
        : mLock(ParamFileResourcesMutex()), mSaved(CSingleton<Resources>::GetInstance()->GetResourcesFolder())
    {
        CSingleton<Resources>::GetInstance()->AddNewResourcesPath(folder);
    }
    ~ScopedParamFileFolder()
    {
        if (!mSaved.empty())
            CSingleton<Resources>::GetInstance()->AddNewResourcesPath(mSaved);
    }
    ScopedParamFileFolder(const ScopedParamFileFolder&) = delete;
    ScopedParamFileFolder& operator=(const ScopedParamFileFolder&) = delete;

private:
    std::lock_guard<std::mutex> mLock;
    std::string mSaved;
};

// Puts the resources folder back when a reload ends, also when it throws.
class ScopedResourcesFolder
{
public:
    ScopedResourcesFolder() : mSaved(CSingleton<Resources>::GetInstance()->GetResourcesFolder()) {}
    ~ScopedResourcesFolder()
    {
        if (mSaved.empty())
            return;
        try
        {
            if (CSingleton<Resources>::GetInstance()->GetResourcesFolder() != mSaved)
                CSingleton<Resources>::GetInstance()->AddNewResourcesPath(mSaved);
        }
        catch (...)
        {
        }
    }
    ScopedResourcesFolder(const ScopedResourcesFolder&) = delete;
    ScopedResourcesFolder& operator=(const ScopedResourcesFolder&) = delete;

private:
    std::string mSaved;
};

// Slot instruments answer no MIDI learn: only the main instrument's
// parameters are offered to it.
void ClearMidiAssignable(ParameterDescriptors& descriptors)
{
    const auto vstCount = static_cast<uint32_t>(descriptors.GetVstParamDescriptors().size());
    for (uint32_t k = 0; k < vstCount; ++k)
        descriptors.ForceStorageFlags(k, 0, kMidiAssignable);
    const auto internalCount = static_cast<uint32_t>(descriptors.GetInternalParamDescriptors().size());
    for (uint32_t k = 0; k < internalCount; ++k)
        descriptors.ForceStorageFlags(kInternalParamFlag | k, 0, kMidiAssignable);
}

// The player instruments whose own view hides a slot's instrument view.
bool IsPlayerView(const PresetManager& manager)
{
    return manager.mViewMode == 1 &&
           (manager.mPlayerInstrumentId == 60 || manager.mPlayerInstrumentId == 1) && manager.mViewFlags[0] &&
           manager.mViewFlags[1];
}

// The mapping state of slot 1 or 2 for the instrument it now holds; the
// working slot stays as it was.
void InitializePartMappings(ParamMappingMgr& mappings, uint32_t slot, int32_t instrumentId)
{
    const uint32_t working = mappings.GetWorkingSlot();
    try
    {
        if (!mappings.InitializeSlot(slot, instrumentId))
            BRENVIK_LOG("parameters", kLogError, "Inconsistent macros of slot ", slot, " for instrument ",
                        instrumentId);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("parameters", kLogError, "Mappings of slot ", slot, " for instrument ", instrumentId,
                    " not built: ", error.what());
    }
    // What was built goes live, so that its listening ends with the slot.
    mappings.SwapStagingState(slot);
    mappings.SetWorkingSlot(working);
}

// The processor that runs the main slot; the fallback when none says so.
const ProcessorDescriptor& MainProcessor()
{
    const ProcessorDescriptors& processors = *ProcessorDescriptors::GetInstance();
    const auto& all = processors.GetDescriptors();
    const auto found =
        std::find_if(all.begin(), all.end(), [](const ProcessorDescriptor& d) { return d.isMain; });
    if (found != all.end())
        return *found;
    BRENVIK_LOG("description", kLogError, "ProcessorDescriptors: main processor not found.");
    return processors.GetFallback();
}

// The preferences file goes to the user's configuration folder whenever
// there is one (Preferences::SetFolder), else beside the parameter file.
void SetPreferencesFolder(Preferences& preferences, const std::string& instrument,
                          const std::string& paramFile)
{
    const std::string base = CSingleton<Resources>::GetInstance()->GetProgramDataFolder() + "/Brenvik/";
    std::error_code error;
    if (std::filesystem::is_directory(base + instrument, error))
        preferences.SetFolder(base + instrument + "/resources");
    else
        preferences.SetFolder(GetParentFolder(paramFile));
}

// The slot's mappings start over for its instrument; a live load prepares
// them apart, in the second half of the states, so that the sounding slot
// keeps its own meanwhile. Once the mapping configuration is read, the
// part's macros and mapping families are rebuilt for its new instrument.
void RestartSlotMappings(ParamMappingMgr& manager, uint32_t slot, bool live, int32_t instrumentId)
{
    ParamMappingMgr::SlotMappingState& mappings =
        manager.GetSlotState(slot + (live ? ParamMappingMgr::kSlotCount : 0));
    mappings = ParamMappingMgr::SlotMappingState{};
    mappings.slot = static_cast<int32_t>(slot);
    mappings.instrumentId = instrumentId;
    manager.mMappingChanged.store(true, std::memory_order_release);
    if (!live && manager.GetPresetManager() != nullptr)
        InitializePartMappings(manager, slot, instrumentId);
}

} // namespace

std::unique_ptr<ContentLoader> BaseController::CreateContentLoader(int32_t instrumentId,
                                                                   std::vector<std::string> controllerNames)
{
    return std::make_unique<ContentLoader>(static_cast<uint32_t>(instrumentId), false,
                                           std::move(controllerNames));
}

BaseController::ParamFileResult BaseController::LoadParamFile(int32_t instrumentId)
{
    ParamFileResult result;
    const std::string name = JuceBrenvikLib::GetInstrumentName(instrumentId, true);
    if (name.empty() || !CSingleton<Resources>::GetInstance()->FindFile(name + ".xml", result.mPath))
    {
        result.mPath.clear();
        return result;
    }
    // Parsed by another instance of the process already.
    if (MultiThreadLoader::GetLoadStatus(result.mPath) == MultiThreadLoader::kLoaded)
    {
        result.mOk = true;
        return result;
    }
    const ScopedParamFileFolder folder(std::filesystem::path(result.mPath).parent_path().string());
    const std::unique_ptr<ContentLoader> loader = CreateContentLoader(instrumentId, {});
    if (loader->Load(result.mPath, mHostName) == MultiThreadLoader::kFailed)
    {
        BRENVIK_LOG("param", kLogError, "The parameter file '", result.mPath,
                    "' has not been parsed correctly");
        return result;
    }
    if (ParameterDescriptors* descriptors =
            ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(instrumentId)))
        ClearMidiAssignable(*descriptors);
    result.mOk = true;
    return result;
}

ParameterDescriptors& BaseController::GetOwnParamDescriptors()
{
    return InstrumentParamDescArray::GetInstance()->At(static_cast<uint32_t>(mProductInstrumentId));
}

void BaseController::ReloadParams(uint32_t slot, int32_t newId)
{
    if (slot >= InternalParamIds::kSlotCount)
        return;
    // A live-preset load rebuilds the live set, which takes over when the
    // load ends; anything else rebuilds the slot in place. Only the loader's
    // thread works on the live set: the message thread reloads its own slot
    // while the loader applies the next preset.
    const bool live = UsesLiveParameterSet();
    ControllerSlot& record = GetSlot(slot, live);
    InternalParamIds& tables = GetInternalIds(live);
    SlotData slotData;
    slotData.mSlot = &record;
    slotData.mVstParameters = &GetVstParameters(live);
    slotData.mListenerRegistry = mListenerRegistry.get();
    slotData.mSlotId = static_cast<int32_t>(slot);
    slotData.mLive = live;
    const int32_t currentId = mSlots[slot].mInstrumentId;

    // Several processor slots: each slot's engine follows its instrument.
    const bool multi = mPlugInsManager != nullptr && mPlugInsManager->GetSlotCount() > 1;
    record.mReloadRequested = multi || currentId != newId;

    // Installs the engine of the slot: in the slot itself, under its lock,
    // or, during a live load, in the holder the live swap takes it from.
    auto installEngine = [&](int32_t processorId, int32_t instrumentId) -> SlotEngine*
    {
        if (live)
        {
            SlotEngine& holder = mPlugInsManager->ExchangeSlot(slot);
            mPlugInsManager->PutProcessorInstanceInSlot(holder, processorId, instrumentId);
            record.mEngineExchangePending = true;
            return &holder;
        }
        mEngineSwitch.WithActiveSlotLocked(slot,
                                           [&]
                                           {
                                               mPlugInsManager->PutProcessorInstanceInSlot(
                                                   mPlugInsManager->ActiveSlot(slot), processorId,
                                                   instrumentId);
                                           });
        return nullptr;
    };

    if (slot == 0)
    {
        if (!multi)
            return;
        AddParameters(slotData, tables, record.mInstrumentId);
        if (live)
        {
            record.mPreferences.Load();
            LoadPreferenceParams(0);
        }
        SlotEngine* holder = installEngine(MainProcessor().mProcessorId, newId);
        if (ParameterDescriptors* registry =
                ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(record.mInstrumentId)))
        {
            if (holder != nullptr)
            {
                mPlugInsManager->SyncSlotParameters(*holder, *registry, 0);
            }
            else
            {
                mEngineSwitch.WithActiveSlotLocked(
                    0, [&]
                    { mPlugInsManager->SyncSlotParameters(mPlugInsManager->ActiveSlot(0), *registry, 0); });
            }
        }
        return;
    }

    record.mInstrumentChanged = currentId != newId;
    const std::string name = JuceBrenvikLib::GetInstrumentName(newId, true);
    const int32_t processorId =
        newId == 0 ? -1 : ProcessorDescriptors::GetInstance()->FindLibPath(name).mProcessorId;
    bool unload = false;
    if (mPlugInsManager != nullptr && record.mReloadRequested && slot < mPlugInsManager->GetSlotCount())
    {
        const SlotEngine& entry =
            live ? mPlugInsManager->ExchangeSlot(slot) : mPlugInsManager->ActiveSlot(slot);
        unload = entry.IsEmpty() || entry.processorId != processorId;
    }
    if (name.empty())
        record.ClearBehaviours();
    if (unload)
        installEngine(-1, 0);

    const ScopedResourcesFolder resourcesFolder;
    const bool work = (record.mInstrumentId != newId || live) && !name.empty();
    const bool anything = work || record.mInstrumentId != newId;
    int32_t effectiveId = 0;
    if (anything)
    {
        const std::string timerName = "Reload params " + name;
        const JuceBrenvikLib::Performance::ScopedTimer timer(timerName.c_str(), mPerformanceManager,
                                                             kLogNotice);
        // The macros of the slot's old instrument go with it.
        if (!live)
        {
            // The manager stops listening to the old parameters first; an
            // emptied slot also takes slot 0's macro links with it.
            mParamMappingMgr.ClearSlotMappings(slot, newId == 0);
            mParamMappingMgr.GetSlotState(slot) = ParamMappingMgr::SlotMappingState{};
            mParamMappingMgr.mMappingChanged.store(true, std::memory_order_release);
        }
        const ParamFileResult file = name.empty() ? ParamFileResult{} : LoadParamFile(newId);
        effectiveId = file.mOk ? newId : 0;
        if (!live && mSlots[slot].mInstrumentId != effectiveId)
        {
            const bool playerView = mPresetManager != nullptr && IsPlayerView(*mPresetManager);
            RebuildSlotView(slot);
            if (mPresetManager != nullptr)
                mPresetManager->mShowInstrumentView = effectiveId != 0 && !playerView;
        }
        AddParameters(slotData, tables, effectiveId);
        record.mInstrumentId = effectiveId;
        if (!name.empty() && effectiveId != 0)
            SetPreferencesFolder(record.mPreferences, name, file.mPath);
        if (mProcessDataManager != nullptr && mPlugInsManager != nullptr &&
            slot < mPlugInsManager->GetSlotCount())
        {
            // The audio thread tracks the notes while it renders the slot.
            mEngineSwitch.WithActiveSlotLocked(
                slot, [&] { mProcessDataManager->GetHeldNotes(slot) = ProcessDataManager::HeldNotes{}; });
        }
    }
    else
    {
        effectiveId = record.mInstrumentId;
    }

    if (newId != currentId)
        RestartSlotMappings(mParamMappingMgr, slot, live, record.mInstrumentId);
    if (work && effectiveId != 0)
        mBehaviours.CreateAndAddAllParamActions(slotData, name);

    if (unload)
    {
        const std::string timerName = "Preload engine " + name;
        const JuceBrenvikLib::Performance::ScopedTimer timer(timerName.c_str(), mPerformanceManager,
                                                             kLogNotice);
        installEngine(effectiveId == 0 ? -1 : processorId, effectiveId);
    }
    if (anything && effectiveId != 0)
    {
        GetSlotData(slot).mSlot->mPreferences.Load();
        LoadPreferenceParams(slot);
    }
}

void BaseController::RebuildSlotView(uint32_t slot)
{
    if (slot == 0 || slot >= InternalParamIds::kSlotCount)
        return;
    // The slot's view belongs to the message thread; the preset loader
    // waits for it there.
    MessageThread::RunForHostCall(
        [this, slot]
        {
            ControllerSlot& active = mSlots[slot];
            if (active.mInstrumentId != 0)
                active.mPreferences.Save();
            if (mPresetManager != nullptr)
                mPresetManager->RemoveSlot(slot);
            CloseSlotInstrumentView(slot, false);
            ControllerSlot& live = mLiveSlots[slot];
            for (size_t list : {ControllerSlot::kPresetLockList, ControllerSlot::kLinkedList})
            {
                while (!active.mOwnedObjects[list].empty())
                    active.mOwnedObjects[list].pop_back();
                std::swap(active.mOwnedObjects[list], live.mOwnedObjects[list]);
            }
        });
}

} // namespace Brenvik::WrapperLib
