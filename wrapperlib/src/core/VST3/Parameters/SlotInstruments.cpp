/*
 * Puts an instrument into a slot and brings the slot's parameters, engine, view, preferences and
 * MIDI controllers in line with it. ReloadParams is the centre: it picks the main or the live set,
 * empties the engine, loads the instrument's parameter file, rebuilds the slot's parameters,
 * installs the new engine and applies the stored preferences. SelectSlotEngine then binds engines
 * to parameters, and ResetSlots and RefreshSlotParameters send the current values to the listeners
 * again. Everything outside is reached through mLinks. ReadControllerNames has to run before
 * LoadOwnParamFile and LoadDeviceMap, because both use the names it leaves in mControllerNames.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "basictools/files/PathUtils.h"
#include "basictools/files/Resources.h"
#include "basictools/loader/MultiThreadLoader.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Midi/MidiConfigManager.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/debug/ScopedTimer.h"
#include "wrapperlib/src/core/BrenvikProcessor/ParamValueScaling.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/VST3/Hardware/IHardwareOutput.h"
#include "wrapperlib/src/core/VST3/IControllerStatus.h"
#include "wrapperlib/src/core/VST3/IControllerSubsystems.h"
#include "wrapperlib/src/core/VST3/IInstrumentChanges.h"
#include "wrapperlib/src/core/VST3/Parameters/IParameterStore.h"
#include "wrapperlib/src/core/VST3/Parameters/IParametersModifier.h"
#include "wrapperlib/src/core/VST3/Parameters/PlugInContentLoader.h"
#include "wrapperlib/src/core/VST3/Parameters/SlotInstruments.h"
#include "wrapperlib/src/core/VST3/Parameters/SlotMidiControllers.h"
#include "wrapperlib/src/core/VST3/Parameters/SlotParameters.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/ResourcePaths.h"
#include "wrapperlib/src/core/actions/PolyLimiter.h"
#include "wrapperlib/src/model/BrenvikProcessor/ProcessorDescriptors.h"
#include "wrapperlib/src/model/Params/ContentLoader.h"
#include "wrapperlib/src/model/Params/ParamListenerRegistry.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"
#include "wrapperlib/src/model/VST3/IMidiLearnConfig.h"

namespace Brenvik::WrapperLib
{
namespace
{

// Per-slot internal parameter "SlotActive1"; the three slots' are consecutive.
constexpr int32_t kSlotActiveIndex = 2;

// The product's own controllers, in the maker's shared folder; empty, and
// the map read without them, when there is no shared folder.
std::string ProductDeviceMapPath()
{
    std::string why;
    std::string path = ResourcePaths::GetProductControllerFile(why);
    if (path.empty())
        BRENVIK_LOG("midi", kLogWarning, "No product device map: ", why);
    return path;
}

// The resources folder is process-wide: one parameter file at a time moves
// it, from the host's thread or the preset loader's.
std::mutex& ParamFileResourcesMutex()
{
    // A function-local static is built at the first call, and the language makes that first call
    // thread-safe, so no static initialisation order matters here.
    static std::mutex mutex;
    return mutex;
}

// Searches folder first while it lives, then puts the resources folder back,
// also when the load throws or fails.
class ScopedParamFileFolder
{
public:
    // mLock is declared before mSaved, so the mutex is held before the current folder is read;
    // reading first could save a folder another thread has set for its own file. The destructor
    // body runs before the members go, so the folder is also put back under the lock.
    explicit ScopedParamFileFolder(const std::string& folder)
        : mLock(ParamFileResourcesMutex()), mSaved(CSingleton<Resources>::GetInstance()->GetResourcesFolder())
    {
        CSingleton<Resources>::GetInstance()->AddNewResourcesPath(folder);
    }
    ~ScopedParamFileFolder()
    {
        // An empty saved folder means that none was set before; there is nothing to go back to,
        // and the parameter file's folder stays.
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
    // Takes no mutex: ReloadParams keeps this object alive while LoadParamFile locks
    // ParamFileResourcesMutex on the same thread, and a std::mutex cannot be locked twice by one
    // thread.
    ScopedResourcesFolder() : mSaved(CSingleton<Resources>::GetInstance()->GetResourcesFolder()) {}
    ~ScopedResourcesFolder()
    {
        if (mSaved.empty())
            return;
        // A destructor is noexcept by default, so an exception leaving it would end the process,
        // above all when it runs because a reload threw. Failing to restore the folder is
        // swallowed instead.
        try
        {
            // After a normal parameter file load ScopedParamFileFolder has already put the folder
            // back; the comparison avoids adding the same path a second time.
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
    // The two tables are numbered separately from 0. A VST parameter is addressed by its plain
    // index, an internal one by its index with kInternalParamFlag set: internal parameter 5 is
    // kInternalParamFlag | 5, while 5 alone is a VST parameter.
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
    // All conditions must hold together: view mode 1, one of the two instrument ids, and both view
    // flags. ReloadParams asks this before RebuildSlotView, so the answer describes the views as
    // they were before the slot's old one is removed.
    return manager.mViewMode == 1 &&
           (manager.mPlayerInstrumentId == 60 || manager.mPlayerInstrumentId == 1) && manager.mViewFlags[0] &&
           manager.mViewFlags[1];
}

// The processor that runs the main slot; the fallback when none says so.
const ProcessorDescriptor& MainProcessor()
{
    // Returns a reference into the process-wide descriptors, not a copy. When several descriptors
    // carry isMain, the first in their order wins.
    const ProcessorDescriptors& processors = *ProcessorDescriptors::GetInstance();
    const auto& all = processors.GetDescriptors();
    const auto found =
        std::find_if(all.begin(), all.end(), [](const ProcessorDescriptor& d) { return d.isMain; });
    if (found != all.end())
        return *found;
    BRENVIK_LOG("description", kLogError, "ProcessorDescriptors: main processor not found.");
    return processors.GetFallback();
}

// The preferences file goes to the user's configuration folder of the
// instrument whenever there is one (Preferences::SetFolder), else beside the
// parameter file: never into the main instrument's file.
void SetPreferencesFolder(Preferences& preferences, const std::string& instrument,
                          const std::string& paramFile)
{
    // The error_code overload of is_directory does not throw: a folder that cannot be examined
    // counts as absent, and the parameter file's parent folder is used. For an instrument named
    // Foo the folder tested is Brenvik/Foo below the program data folder, and the preferences then
    // go to its resources subfolder.
    const std::string base = CSingleton<Resources>::GetInstance()->GetProgramDataFolder() + "/Brenvik/";
    std::error_code error;
    if (std::filesystem::is_directory(base + instrument, error))
        preferences.SetFolder(base + instrument + "/resources", instrument);
    else
        preferences.SetFolder(GetParentFolder(paramFile), instrument);
}

} // namespace

SlotInstruments::SlotInstruments(Links links) : mLinks(std::move(links))
{
}

SlotInstruments::~SlotInstruments() = default;

// Asked of the subsystems at each call rather than cached. A null result means there is no engine
// host; ReloadParams, SelectSlotEngine and FitSlotEngineStreams test for it before they touch a
// slot.
PlugInsManager* SlotInstruments::Engines() const
{
    return mLinks.subsystems.GetPlugInsManager();
}

ProcessDataManager* SlotInstruments::ProcessData() const
{
    return mLinks.subsystems.GetProcessDataManager();
}

PresetManager* SlotInstruments::Presets() const
{
    return mLinks.subsystems.GetPresetManager();
}

std::unique_ptr<ContentLoader> SlotInstruments::CreateContentLoader(int32_t instrumentId,
                                                                    std::vector<std::string> controllerNames)
{
    return std::make_unique<PlugInContentLoader>(static_cast<uint32_t>(instrumentId), false,
                                                 std::move(controllerNames));
}

// Three outcomes: mOk false with an empty path when the instrument has no name or no file, mOk
// false with the path kept when the file was found but did not parse, and mOk true with the path.
// ReloadParams turns both failures into an empty slot.
SlotInstruments::ParamFileResult SlotInstruments::LoadParamFile(int32_t instrumentId)
{
    ParamFileResult result;
    const std::string name = JuceBrenvikLib::GetInstrumentName(instrumentId, true);
    if (name.empty() || !CSingleton<Resources>::GetInstance()->FindFile(name + ".xml", result.mPath))
    {
        // The search writes into mPath, so it is cleared to make sure that a failed search does
        // not look like a found file.
        result.mPath.clear();
        return result;
    }
    // Parsed by another instance of the process already.
    if (MultiThreadLoader::GetLoadStatus(result.mPath) == MultiThreadLoader::kLoaded)
    {
        result.mOk = true;
        return result;
    }
    // The file is found with the folder as it was; from here on the resources folder is the file's
    // own, until the function returns. The mutex is held as long, so parsing and the flag changes
    // below run for one file at a time in the process.
    const ScopedParamFileFolder folder(std::filesystem::path(result.mPath).parent_path().string());
    const std::unique_ptr<ContentLoader> loader = CreateContentLoader(instrumentId, {});
    // Just kFailed counts as a failure; any other status goes on to the success path.
    if (loader->Load(result.mPath, mLinks.status.GetHostName()) == MultiThreadLoader::kFailed)
    {
        BRENVIK_LOG("param", kLogError, "The parameter file '", result.mPath,
                    "' has not been parsed correctly");
        return result;
    }
    // Looked up after the load, since the load is what fills the instrument's descriptors. Missing
    // descriptors skip the flag change and do not turn the result into a failure.
    if (ParameterDescriptors* descriptors =
            ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(instrumentId)))
        ClearMidiAssignable(*descriptors);
    result.mOk = true;
    return result;
}

// Indexed by the product's instrument id, not by what slot 0 holds at the moment.
ParameterDescriptors& SlotInstruments::GetOwnParamDescriptors()
{
    return InstrumentParamDescArray::GetInstance()->At(
        static_cast<uint32_t>(mLinks.status.GetProductInstrumentId()));
}

// Order matters: the parameters are rebuilt for the record's instrument first, the engine is
// installed next, and it is synchronised last, when both sides exist. installEngine returns the
// holder it filled during a live load and null when it worked on the active slot, and that answer
// selects how the sync is done.
void SlotInstruments::ReloadMainSlot(SlotData& slotData, InternalParamIds& tables, bool live,
                                     const std::function<SlotEngine*()>& installEngine)
{
    ControllerSlot& record = *slotData.mSlot;
    mLinks.parameters.AddParameters(slotData, tables, record.mInstrumentId);
    if (live)
    {
        // Load reads the preferences file into the record; LoadPreferenceParams then applies the
        // entries held there, so it has to come second.
        record.mPreferences.Load();
        LoadPreferenceParams(0);
    }
    SlotEngine* holder = installEngine();
    if (ParameterDescriptors* registry =
            ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(record.mInstrumentId)))
    {
        // The holder is not the active slot, so it is written without the slot lock. With a null
        // holder the engine sits in the active slot, where the audio thread may be using it, and
        // the sync needs the lock.
        if (holder != nullptr)
        {
            Engines()->SyncSlotParameters(*holder, *registry, 0);
        }
        else
        {
            mLinks.subsystems.WithActiveSlotLocked(
                0, [&] { Engines()->SyncSlotParameters(Engines()->ActiveSlot(0), *registry, 0); });
        }
    }
}

// Runs in a fixed order: decide whether the engine must go, empty it, load the parameter file,
// swap the view, rebuild parameters and controllers, restart the mappings, install the engine,
// then apply preferences. Slot 0 takes a shorter way through ReloadMainSlot. An id whose file is
// missing or broken leaves the slot empty.
void SlotInstruments::ReloadParams(uint32_t slot, int32_t newId)
{
    if (slot >= InternalParamIds::kSlotCount)
        return;
    // A live-preset load rebuilds the live set, which takes over when the
    // load ends; anything else rebuilds the slot in place. Only the loader's
    // thread works on the live set: the message thread reloads its own slot
    // while the loader applies the next preset.
    const bool live = mLinks.parameters.UsesLiveParameterSet();
    ControllerSlot& record = mLinks.parameters.GetSlot(slot, live);
    InternalParamIds& tables = mLinks.parameters.GetInternalIds(live);
    SlotData slotData;
    slotData.mSlot = &record;
    slotData.mVstParameters = &mLinks.parameters.GetVstParameters(live);
    slotData.mListenerRegistry = &mLinks.parameters.GetListenerRegistry();
    slotData.mSlotId = static_cast<int32_t>(slot);
    slotData.mLive = live;
    // Read from the main set even during a live load: newId is compared with the instrument
    // playing now, not with whatever an earlier load left in the live record.
    const int32_t currentId = mLinks.parameters.GetSlots(false)[slot].mInstrumentId;

    // Several processor slots: each slot's engine follows its instrument.
    const bool multi = Engines() != nullptr && Engines()->GetSlotCount() > 1;
    // With several processor slots this is true even when the instrument stays. Going from 7 to 7
    // gives true with three engine slots and false with one; from 7 to 8 gives true in both cases.
    record.mReloadRequested = multi || currentId != newId;

    // Installs the engine of the slot: in the slot itself, under its lock,
    // or, during a live load, in the holder the live swap takes it from.
    auto installEngine = [&](int32_t processorId, int32_t instrumentId) -> SlotEngine*
    {
        // The exchange slot is separate from the active one, so it is filled without the slot
        // lock. mEngineExchangePending records that an engine waits there to be taken over.
        if (live)
        {
            SlotEngine& holder = Engines()->ExchangeSlot(slot);
            Engines()->PutProcessorInstanceInSlot(holder, processorId, instrumentId);
            record.mEngineExchangePending = true;
            return &holder;
        }
        mLinks.subsystems.WithActiveSlotLocked(
            slot,
            [&] {
                Engines()->PutProcessorInstanceInSlot(Engines()->ActiveSlot(slot), processorId, instrumentId);
            });
        return nullptr;
    };

    if (slot == 0)
    {
        // With one processor slot nothing more is done for slot 0. With several, its engine is the
        // main processor whatever newId is; newId is passed along as the instrument.
        if (multi)
            ReloadMainSlot(slotData, tables, live,
                           [&] { return installEngine(MainProcessor().processorId, newId); });
        return;
    }

    record.mInstrumentChanged = currentId != newId;
    const std::string name = JuceBrenvikLib::GetInstrumentName(newId, true);
    // Id 0 means no instrument, and -1 is the processor id that goes with it; installEngine(-1, 0)
    // below empties a slot with the same value.
    const int32_t processorId =
        newId == 0 ? -1 : ProcessorDescriptors::GetInstance()->FindLibPath(name).processorId;
    // Decides whether the engine must be replaced, looking at the slot that will receive it: the
    // exchange slot in a live load, else the active one. If it holds processor 4 and the new
    // instrument also runs on 4, unload stays false and the engine is left in place, neither
    // emptied here nor installed at the end. An empty entry or another processor id makes it true.
    bool unload = false;
    if (Engines() != nullptr && record.mReloadRequested && slot < Engines()->GetSlotCount())
    {
        const SlotEngine& entry = live ? Engines()->ExchangeSlot(slot) : Engines()->ActiveSlot(slot);
        unload = entry.IsEmpty() || entry.processorId != processorId;
    }
    if (name.empty())
        record.ClearBehaviours();
    // Emptied before the slot's parameters are touched and filled again at the end, so that an
    // engine due for replacement does not sit in this slot while its parameters are rebuilt for
    // another instrument.
    if (unload)
        installEngine(-1, 0);

    const ScopedResourcesFolder resourcesFolder;
    // work means there is an instrument to load, anything that the slot's record changes at all.
    // With 5 in the record: a plain reload of 5 gives false and false, a live reload of 5 gives
    // true and true, and a change to an id without a name gives false and true, which clears the
    // slot without loading a file.
    const bool work = (record.mInstrumentId != newId || live) && !name.empty();
    const bool anything = work || record.mInstrumentId != newId;
    int32_t effectiveId = 0;
    if (anything)
    {
        const std::string timerName = "Reload params " + name;
        const JuceBrenvikLib::Performance::ScopedTimer timer(
            timerName.c_str(), mLinks.subsystems.GetPerformanceManager(), kLogNotice);
        // The macros of the slot's old instrument go with it.
        if (!live)
            mLinks.changes.ForgetSlotMappings(slot, newId == 0);
        const ParamFileResult file = name.empty() ? ParamFileResult{} : LoadParamFile(newId);
        // A file that is missing or does not parse makes the id 0, so the slot ends up empty
        // instead of naming an instrument that has no parameters.
        effectiveId = file.mOk ? newId : 0;
        // A live load leaves the view alone here. RebuildSlotView has to come before AddParameters
        // and SetPreferencesFolder: it saves the preferences of the instrument leaving the slot,
        // which needs the record and its folder still to be that instrument's.
        if (!live && mLinks.parameters.GetSlots(false)[slot].mInstrumentId != effectiveId)
        {
            const bool playerView = Presets() != nullptr && IsPlayerView(*Presets());
            RebuildSlotView(slot);
            if (Presets() != nullptr)
                Presets()->mShowInstrumentView = effectiveId != 0 && !playerView;
        }
        mLinks.parameters.AddParameters(slotData, tables, effectiveId);
        if (!name.empty())
            FillMidiControllers(slot, tables, name, effectiveId,
                                mLinks.parameters.GetSlot(0, live).mInstrumentId);
        // The folder must be set before the Load at the end of this function, which reads the
        // preferences of the new instrument from it.
        if (!name.empty() && effectiveId != 0)
            SetPreferencesFolder(record.mPreferences, name, file.mPath);
        if (ProcessData() != nullptr && Engines() != nullptr && slot < Engines()->GetSlotCount())
        {
            // The audio thread tracks the notes while it renders the slot.
            mLinks.subsystems.WithActiveSlotLocked(
                slot, [&] { ProcessData()->GetHeldNotes(slot) = ProcessDataManager::HeldNotes{}; });
        }
    }
    else
    {
        // Nothing was reloaded, so the slot keeps its instrument; an engine that was emptied above
        // is installed again for this id.
        effectiveId = record.mInstrumentId;
    }

    if (newId != currentId)
    {
        mLinks.changes.RestartSlotMappings(slot, live, record.mInstrumentId);
        // The live set's mappings are made apart; the swap that ends the
        // load takes them over.
        if (live)
            record.mMappingExchangePending = true;
    }
    if (work && effectiveId != 0)
        mLinks.changes.CreateSlotBehaviours(slotData, name);

    // The counterpart of the emptying above, under the same flag. The id is the effective one: if
    // the new instrument wants processor 4 but its file failed, this installs -1 with instrument
    // 0, and the slot stays without an engine.
    if (unload)
    {
        const std::string timerName = "Preload engine " + name;
        const JuceBrenvikLib::Performance::ScopedTimer timer(
            timerName.c_str(), mLinks.subsystems.GetPerformanceManager(), kLogNotice);
        installEngine(effectiveId == 0 ? -1 : processorId, effectiveId);
    }
    if (anything && effectiveId != 0)
    {
        mLinks.parameters.GetSlotData(slot).mSlot->mPreferences.Load();
        LoadPreferenceParams(slot);
    }
}

void SlotInstruments::FillMidiControllers(uint32_t slot, InternalParamIds& tables, const std::string& name,
                                          int32_t instrument, int32_t mainInstrument)
{
    // The slot's instrument's own MIDI configuration says which of its
    // parameters the host's controllers drive where the main instrument
    // has a helper the slot's lacks.
    const OutputMidiManager* output = mLinks.hardware.FindOutputMidiManager();
    // FillSlotMidiControllers gets a pointer into configs, which is destroyed when this function
    // returns. Without an output manager the configurations are loaded with an empty controller
    // name.
    const std::unique_ptr<JuceBrenvikLib::MidiConfigManager> configs =
        LoadSlotMidiConfigs(CSingleton<Resources>::GetInstance()->GetProgramDataFolder(), name,
                            output != nullptr ? output->GetCurrentControllerName() : std::string());
    FillSlotMidiControllers(tables, slot, instrument, mainInstrument, &configs->GetCurrentMidiConfig(false));
}

// Slot 0 is refused: its view does not come and go with slot instruments. The old instrument's
// preferences are saved first, while the record still names it; then the preset manager's entry,
// the view and the slot's owned objects go, in that order.
void SlotInstruments::RebuildSlotView(uint32_t slot)
{
    if (slot == 0 || slot >= InternalParamIds::kSlotCount)
        return;
    // The slot's view belongs to the message thread; the preset loader
    // waits for it there.
    MessageThread::RunForHostCall(
        [this, slot]
        {
            ControllerSlot& active = mLinks.parameters.GetSlots(false)[slot];
            if (active.mInstrumentId != 0)
                active.mPreferences.Save();
            if (Presets() != nullptr)
                Presets()->RemoveSlot(slot);
            mLinks.changes.CloseSlotView(slot);
            ControllerSlot& live = mLinks.parameters.GetSlots(true)[slot];
            for (size_t list : {ControllerSlot::kPresetLockList, ControllerSlot::kLinkedList})
            {
                // Removed one by one from the back, so the objects added last go first. The swap
                // then hands over the live set's list and leaves the empty one there: with a, b, c
                // active and d live, c, b and a are destroyed, the active list becomes d and the
                // live list is empty.
                while (!active.mOwnedObjects[list].empty())
                    active.mOwnedObjects[list].pop_back();
                std::swap(active.mOwnedObjects[list], live.mOwnedObjects[list]);
            }
        });
}

// Slot 0 stands for every slot, any other id for itself. The result is false when some engine
// could not be bound. Empty slots are not bound but still notified, so that what the process data
// keeps for an engine that left is brought up to date.
bool SlotInstruments::SelectSlotEngine(const SlotData& slotData, const std::function<void()>& callback)
{
    // Every slot's voice cap follows the instruments; multi while slots 1
    // and 2 both hold one.
    const bool multi = mLinks.parameters.GetSlots(false)[1].mInstrumentId != 0 &&
                       mLinks.parameters.GetSlots(false)[2].mInstrumentId != 0;
    for (ControllerSlot& record : mLinks.parameters.GetSlots(false))
    {
        if (record.mPolyLimiter != nullptr)
            record.mPolyLimiter->ApplyConfiguration(static_cast<uint32_t>(record.mInstrumentId), multi);
    }
    // Without an engine host there is nothing to bind, which counts as success; the voice caps
    // above have been applied all the same.
    if (Engines() == nullptr)
        return true;

    auto bind = [this, &callback](uint32_t slot)
    {
        if (slot >= Engines()->GetSlotCount())
            return true;
        ParameterDescriptors& registry = ParameterDescriptors::GetDescriptors(
            static_cast<uint32_t>(mLinks.parameters.GetSlots(false)[slot].mInstrumentId));
        // A preset being loaded brings its own values: only then the preset
        // lists are sent, else the state lists.
        const ParameterDescriptors::SendListSet lists = mLinks.status.IsPresetLoading()
                                                            ? ParameterDescriptors::SendListSet::kPreset
                                                            : ParameterDescriptors::SendListSet::kState;
        const bool bound =
            Engines()->BindParameters(Engines()->ActiveSlot(slot), registry, slot, lists, callback);
        // What the editor shows of the engine (spread, voices) starts from
        // the engine's own state, not from the descriptors' defaults.
        for (const ReadBackItem& item : Engines()->ReadEngineOutputs(slot))
        {
            const float value = ScaleIProcessorValueToParam(
                mLinks.parameters.GetParamDescriptorById(item.paramId), item.valueCount, item.value);
            // Written just when it differs from the parameter, so an engine that agrees with the
            // controller causes no change. The source kEngine marks the value as coming from the
            // engine.
            if (mLinks.parameters.GetParamFloatValue(item.paramId) != value)
                mLinks.entry.SetParamValueFromSource(ParamSource::kEngine, item.paramId, ParamValue(value));
        }
        return bound;
    };
    auto notify = [this](uint32_t slot)
    {
        if (ProcessData() != nullptr)
        {
            ProcessData()->OnSlotEngineChanged(slot);
            FitSlotEngineStreams(slot);
        }
    };

    const auto s = static_cast<uint32_t>(slotData.mSlotId);
    if (s != 0)
    {
        bool result = true;
        if (s < InternalParamIds::kSlotCount && mLinks.parameters.GetSlots(false)[s].mInstrumentId != 0)
            result = bind(s);
        notify(s);
        return result;
    }
    bool result = true;
    for (uint32_t k = 0; k < InternalParamIds::kSlotCount; ++k)
    {
        // bind stands on the left on purpose: with result first, the short circuit of && would
        // skip the remaining slots after one failure. This way each slot holding an instrument is
        // bound, and one failure still makes the result false.
        if (mLinks.parameters.GetSlots(false)[k].mInstrumentId != 0)
            result = bind(k) && result;
        notify(k);
    }
    return result;
}

void SlotInstruments::FitSlotEngineStreams(uint32_t slot)
{
    if (ProcessData() == nullptr || slot >= InternalParamIds::kSlotCount)
        return;
    // One ring per feedback stream of the engine now active, at the
    // processing rate.
    const int32_t instrument = mLinks.parameters.GetSlots(false)[slot].mInstrumentId;
    const PlugInHandler* handler = Engines() != nullptr && slot < Engines()->GetSlotCount()
                                       ? Engines()->ActiveSlot(slot).handler.get()
                                       : nullptr;
    // An empty slot or one without a handler needs no rings, so its count is 0.
    const int32_t streams = handler != nullptr && instrument != 0 ? handler->GetInfo().mAuxOutputNumber : 0;
    // The count is signed and is clamped before the cast, because -1 turned into a size_t would
    // ask for an enormous number of rings.
    ProcessData()->FitFeedbackRings(slot, static_cast<size_t>(std::max(streams, 0)));
    // Slot 0 is bound even when its instrument id is 0; the other slots only while they hold an
    // instrument.
    if (slot == 0 || instrument != 0)
        mLinks.changes.BindSlotEngineStreams(static_cast<uint32_t>(instrument), slot);
}

// Applies the entries that record.mPreferences already holds; reading the file is the caller's
// step. Entries whose name the instrument does not know, or whose parameter is not kept in
// preferences, are passed over, so a file with foreign entries does no more than lose those.
void SlotInstruments::LoadPreferenceParams(uint32_t slot)
{
    SlotData slotData = mLinks.parameters.GetSlotData(slot);
    if (slotData.mSlot == nullptr || (slot != 0 && slotData.mSlot->mInstrumentId == 0))
        return;
    ControllerSlot& record = *slotData.mSlot;
    const auto instrument = static_cast<uint32_t>(record.mInstrumentId);
    PlugInHandler* engine = nullptr;
    // The engine is fed directly only for slot 0 and only before the controller is initialised. In
    // any other case engine stays null and this function sets just the controller's parameters.
    if (slot == 0 && !mLinks.status.IsInitialised() && Engines() != nullptr && Engines()->GetSlotCount() > 0)
        engine = Engines()->ActiveSlot(0).handler.get();

    // The descriptor of a preference entry, when it is stored in the
    // preference file.
    auto findStored = [&](const std::string& name, uint32_t& id) -> const ParamDescriptor*
    {
        const std::optional<uint32_t> index = ParameterDescriptors::FindParamIdByName(instrument, name);
        if (!index)
            return nullptr;
        // The table index is per instrument and the id per slot: index 5 in slot 2 becomes 2 *
        // kParamIdsPerSlot + 5.
        id = slot * kParamIdsPerSlot + *index;
        const ParamDescriptor& descriptor = mLinks.parameters.GetParamDescriptor(id, record.mInstrumentId);
        if ((descriptor.mStorageFlags.to_ullong() & kSavedInPreferences) == 0)
            return nullptr;
        return &descriptor;
    };
    auto sizeAccepts = [](const ParamDescriptor& descriptor, uint64_t size)
    {
        // A parameter of fixed size takes data up to the size of its default: with a default of 16
        // bytes, 12 and 16 are accepted and 20 is not. Parameters flagged kVariableSizeData take
        // any size.
        return (descriptor.mStorageFlags.to_ullong() & kVariableSizeData) != 0 ||
               descriptor.mDefaultValue.GetDataSize() >= size;
    };

    // Copies: applying a value may let a listener change the preferences.
    const std::vector<Preferences::FloatEntry> floats = record.mPreferences.GetFloats();
    for (const auto& [name, value] : floats)
    {
        uint32_t id = 0;
        const ParamDescriptor* descriptor = findStored(name, id);
        if (descriptor == nullptr)
            continue;
        if (descriptor->mDefaultValue.IsFloat() && sizeAccepts(*descriptor, sizeof(float)))
        {
            if (BaseParameter* parameter = mLinks.parameters.FindParamEntry(id, slotData))
            {
                ParamValue newValue(value);
                // Marked as changed before it is set: RefreshSlotParameters skips parameters
                // flagged kOptimizedLoad that have no change to report, and a value from the
                // preferences must not be among those.
                parameter->MarkChangedSinceNotified();
                parameter->SetParamValue(newValue, ParamSource::kInstrumentChange, 0);
            }
        }
        if (engine != nullptr && descriptor->mEngineParamIndex >= 0)
            engine->SetParameter(*descriptor, value);
        mLinks.changes.CacheInternalSetting(id);

        const std::optional<uint32_t> midiChannel =
            mLinks.parameters.GetReservedInternalParamId(InternalParamIds::kMidiChannel, 0);
        if (midiChannel && *midiChannel == id)
        {
            // Turns the stored fraction into a list index. With 17 names, 0.5 gives 8.5 and so
            // index 8, 0.05 gives 0.85 and so 0, and 1.0 gives 17, which is held to the last
            // index, 16. Without a list the index is 0, which also keeps count - 1 from becoming
            // -1.
            const auto count = static_cast<int32_t>(
                descriptor->mItemList != nullptr ? descriptor->mItemList->mNames.size() : 0);
            const auto index = static_cast<int32_t>(std::trunc(static_cast<float>(count) * value));
            mLinks.learn.SetMidiChannelIndex((index < 1 || count == 0) ? 0 : std::min(count - 1, index));
        }
    }

    const std::vector<Preferences::DataEntry> data = record.mPreferences.GetData();
    for (const auto& [name, bytes] : data)
    {
        uint32_t id = 0;
        const ParamDescriptor* descriptor = findStored(name, id);
        // Data entries apply to data parameters alone: a float parameter is skipped even when its
        // name matches, and so are bytes too long for a parameter of fixed size.
        if (descriptor == nullptr || descriptor->mDefaultValue.IsFloat() ||
            !sizeAccepts(*descriptor, bytes.size()))
            continue;
        ParamValue newValue;
        newValue.SetData(bytes.data(), bytes.size());
        if (BaseParameter* parameter = mLinks.parameters.FindParamEntry(id, slotData))
        {
            parameter->MarkChangedSinceNotified();
            parameter->SetParamValue(newValue, ParamSource::kInstrumentChange, 0);
        }
        if (engine != nullptr && descriptor->mEngineParamIndex >= 0)
        {
            auto size = static_cast<uint32_t>(bytes.size());
            engine->SetParameterString(id, bytes.data(), &size);
        }
    }
}

// slotNumber counts from 1: the id is the first slot's plus slotNumber - 1, so slot 1 gives the
// first id and slot 3 the first plus 2. A slotNumber of 0 would address the parameter before them.
// The value is just on or off, 1 for any instrument id but 0.
void SlotInstruments::SetSlotActiveParam(uint32_t slotNumber, int32_t instrumentId)
{
    const std::optional<uint32_t> first = mLinks.parameters.GetInternalParamId(kSlotActiveIndex, 0);
    if (!first)
        return;
    BRENVIK_LOG("audio_engine", kLogNotice, "[Controller] set param SlotActive to ", instrumentId,
                " on slot ", slotNumber);
    ParamValue value(instrumentId != 0 ? 1.0f : 0.0f);
    mLinks.parameters.SetParamValueFromSource(ParamSource::kController, *first + slotNumber - 1, value);
}

// With an id, that one parameter is stored, else every preference parameter of the instrument;
// both ways end by writing the file. An empty slot other than 0 has nothing to save and counts as
// success, while false means a slot out of range or a file that could not be saved.
bool SlotInstruments::SavePreferenceParams(uint32_t slot, std::optional<uint32_t> id)
{
    if (slot >= InternalParamIds::kSlotCount)
        return false;
    ControllerSlot& record = mLinks.parameters.GetSlots(false)[slot];
    if (slot != 0 && record.mInstrumentId == 0)
        return true;

    auto store = [&](uint32_t paramId, const ParamDescriptor& descriptor, bool optimize)
    {
        if (descriptor.mDefaultValue.IsFloat())
        {
            // With optimize, a float equal to its default is not written. A single parameter saved
            // by id is stored whatever its value.
            const float value = mLinks.parameters.GetParamFloatValue(paramId);
            if (!optimize || value != descriptor.mDefaultValue.GetFloat())
                record.mPreferences.SetFloat(descriptor.mName, value);
            return;
        }
        // Data parameters are read from their entry and stored only while the main parameter set
        // is in use; during work on the live set they are left out.
        const BaseParameter* parameter =
            mLinks.parameters.FindParamEntry(paramId, mLinks.parameters.GetSlotData(slot));
        if (parameter != nullptr && !mLinks.parameters.UsesLiveParameterSet())
            record.mPreferences.SetData(descriptor.mName, parameter->GetValue().GetData(),
                                        parameter->GetValue().GetDataSize());
    };

    if (id)
    {
        store(*id, mLinks.parameters.GetParamDescriptor(*id, record.mInstrumentId), false);
    }
    else if (const ParameterDescriptors* tables =
                 ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(record.mInstrumentId)))
    {
        for (uint32_t index : tables->GetPreferenceParams())
        {
            const uint32_t paramId = slot * kParamIdsPerSlot + index;
            const ParamDescriptor& descriptor = tables->GetDescriptor(index);
            store(paramId, descriptor, (descriptor.mStorageFlags.to_ullong() & kOptimizedSave) != 0);
        }
    }
    return record.mPreferences.Save();
}

// instrumentId chooses the descriptors to go through and slot the ids written to. Float parameters
// are left alone; a data parameter whose default has 16 bytes receives sixteen zero bytes. Without
// descriptors for the instrument nothing is written.
void SlotInstruments::EmptySlotDataParameters(int32_t instrumentId, uint32_t slot)
{
    const ParameterDescriptors* tables =
        ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(instrumentId));
    if (tables == nullptr)
        return;
    const std::vector<ParamDescriptor>& internals = tables->GetInternalParamDescriptors();
    for (uint32_t index = 0; index < internals.size(); ++index)
    {
        if (internals[index].mDefaultValue.IsFloat())
            continue;
        // Zeros of the parameter's own size: a longer value is refused, and
        // a shorter record is one its readers cannot read.
        const std::vector<uint8_t> zeros(internals[index].mDefaultValue.GetDataSize(), 0);
        ParamValue empty;
        empty.SetData(zeros.data(), zeros.size());
        mLinks.parameters.SetParamValueFromSource(
            ParamSource::kEngine, kInternalParamFlag | (slot * kParamIdsPerSlot + index), empty);
    }
}

void SlotInstruments::ResetSlots(int32_t slot, ParamSource source, const std::function<void()>& completion)
{
    if (slot == 0 || slot == -1)
    {
        // 0 and -1 both go through all slots, but RequestSlotReset marks slots for 0 only, so -1
        // refreshes those already pending. An empty slot is passed over with its mark left set,
        // and a later reset picks it up once an instrument is there.
        for (uint32_t k = 0; k < InternalParamIds::kSlotCount; ++k)
        {
            if (!mLinks.parameters.GetSlots(false)[k].mResetPending ||
                mLinks.parameters.GetSlots(false)[k].mInstrumentId == 0)
                continue;
            RefreshSlotParameters(k, source, completion);
        }
    }
    else if (slot > 0 && slot < static_cast<int32_t>(InternalParamIds::kSlotCount) &&
             mLinks.parameters.GetSlots(false)[slot].mResetPending)
    {
        RefreshSlotParameters(static_cast<uint32_t>(slot), source, completion);
    }

    // Everything below concerns a changed instrument; for other sources the values sent above are
    // the whole reset.
    if (source != ParamSource::kInstrumentChange)
        return;
    if (slot != 0)
    {
        // The preset manager keeps no slot entries yet: no slot holds a part.
        BRENVIK_LOG("preset", kLogInfo, "Cannot get instrument on slot ", slot, " - only ", 0,
                    " slots availables");
    }
    else
    {
        // The new instrument's values are not what the controllers were
        // picking up: every one picks up afresh.
        mLinks.learn.GetMidiConfigManager().ResetTakeoverStates();
        if (mLinks.status.IsInitialised() && !mLinks.status.IsPresetLoading())
            mDefaultAssignmentsReset = true;
    }
    // The preset manager keeps slots 1 and 2 in one mode only, in which each
    // shows the light editor of the instrument it plays.
    mLinks.changes.BuildLightSlotViews();
    // Thrown after the refresh, so by then the listeners have had their values and the pending
    // marks are cleared. A caller must have the browser controller in place before it resets with
    // kInstrumentChange.
    if (Presets() == nullptr || Presets()->GetBrowserController() == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    Presets()->GetBrowserController()->SelectSlot(slot);
    Presets()->NotifySlotPresetChanged(slot);
}

// Marks the slots first, because ResetSlots refreshes marked slots only. Slot 0 marks every slot;
// a negative slot or one out of range marks none.
void SlotInstruments::RequestSlotReset(int32_t slot, ParamSource source,
                                       const std::function<void()>& completion)
{
    if (slot == 0)
    {
        for (ControllerSlot& record : mLinks.parameters.GetSlots(false))
            record.mResetPending = true;
    }
    else if (slot > 0 && slot < static_cast<int32_t>(InternalParamIds::kSlotCount))
    {
        mLinks.parameters.GetSlots(false)[static_cast<uint32_t>(slot)].mResetPending = true;
    }
    ResetSlots(slot, source, completion);
}

void SlotInstruments::RefreshSlotParameters(uint32_t slot, ParamSource source,
                                            const std::function<void()>& completion)
{
    if (slot >= InternalParamIds::kSlotCount)
        return;
    const std::optional<uint32_t> presetLoading =
        mLinks.parameters.GetInternalParamId(InternalParamIds::kPresetLoading, static_cast<int32_t>(slot));
    // Slots 1 and 2 take their values as one block, as a preset load would.
    const bool markLoading = slot != 0 && !mLinks.status.IsPresetLoading() && presetLoading;
    if (markLoading)
    {
        BRENVIK_LOG("gui", kLogNotice, "[Controller] set param PresetLoading to 1");
        mLinks.entry.SetParamValueFromSource(ParamSource::kMapping, *presetLoading, ParamValue(1.0f));
    }

    ControllerSlot& record = mLinks.parameters.GetSlots(false)[slot];
    // Cleared before the listeners run, so that a mark set again by one of them during the refresh
    // is kept for the next reset.
    record.mResetPending = false;
    if (record.mInstrumentId != 0)
    {
        // Decides whether a parameter's listeners hear its present value; the value itself is not
        // changed. Parameters ignored on load are left out, and with optimizeTest so are
        // kOptimizedLoad ones that have not changed since the last notification.
        const auto notify = [&](BaseParameter& parameter, uint32_t id, bool optimizeTest)
        {
            const ParamDescriptor& descriptor =
                mLinks.parameters.GetParamDescriptor(id, record.mInstrumentId);
            if (descriptor.HasStorageFlag(kIgnoredOnLoad))
                return;
            if (optimizeTest && descriptor.HasStorageFlag(kOptimizedLoad) &&
                !parameter.HasChangedSinceNotified())
                return;
            // On an instrument change only values that belong to a preset are sent, plus those
            // saved in the state when an initialised controller is loading a preset.
            if (source == ParamSource::kInstrumentChange &&
                !(descriptor.HasStorageFlag(kSavedInPreset) ||
                  (descriptor.HasStorageFlag(kSavedInState) && mLinks.status.IsInitialised() &&
                   mLinks.status.IsPresetLoading())))
                return;
            parameter.NotifyListeners(parameter.GetValue(), source);
        };

        const uint32_t offset = slot * kParamIdsPerSlot;
        // For kSilent the optimisation is off, so unchanged internal parameters are sent too. The
        // VST parameters below keep it whatever the source.
        for (size_t k = 0; k < record.mInternalParameters.size(); ++k)
            notify(record.mInternalParameters[k], kInternalParamFlag | (offset + static_cast<uint32_t>(k)),
                   source != ParamSource::kSilent);
        // Runs between the internal and the VST parameters, once for each refreshed slot that
        // holds an instrument: a reset of slot 0 with all three slots filled calls it three times,
        // so it has to bear repetition.
        if (completion)
            completion();
        if (slot == 0)
        {
            // Slot 0's VST parameters sit in the controller's container, where the index is the
            // id; the other slots keep theirs in the record and add the slot's offset. Entries of
            // the container that are not a VstParam are passed over.
            for (int32_t k = 0; k < mLinks.parameters.GetVstParameters(false).getParameterCount(); ++k)
            {
                if (auto* vst = dynamic_cast<VstParam*>(
                        mLinks.parameters.GetVstParameters(false).getParameterByIndex(k)))
                    notify(*vst, static_cast<uint32_t>(k), true);
            }
        }
        else
        {
            for (size_t k = 0; k < record.mVstParameters.size(); ++k)
                notify(*record.mVstParameters[k], offset + static_cast<uint32_t>(k), true);
        }
    }

    if (markLoading)
    {
        BRENVIK_LOG("gui", kLogNotice, "[Controller] set param PresetLoading to 0");
        mLinks.entry.SetParamValueFromSource(ParamSource::kMapping, *presetLoading, ParamValue(0.0f));
    }
}

// Fills mControllerNames from the device map. The list is cleared first and assigned only when
// parsing succeeds, so after a missing path or a bad map it is empty, which LoadDeviceMap takes as
// nothing to load.
void SlotInstruments::ReadControllerNames()
{
    mControllerNames.clear();
    if (mLinks.status.GetResources().mMidiPrefsPath.empty())
        return;
    // A bad device map costs the controller integration, never the plug-in.
    OutputMidiManager& output = mLinks.hardware.GetOutputMidiManager();
    output.SetProductFilePath(ProductDeviceMapPath());
    try
    {
        mControllerNames =
            output.ParseControllerNames(mLinks.status.GetResources().mMidiPrefsPath, /*requireDefault=*/true);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG_AT("midi", kLogError, "Device map not loaded: ", error.what());
    }
}

void SlotInstruments::LoadDeviceMap()
{
    mConnectedControllerNames.clear();
    // No names: no map, or one that did not read (logged).
    if (mLinks.status.GetResources().mMidiPrefsPath.empty() || mControllerNames.empty())
        return;
    OutputMidiManager& output = mLinks.hardware.GetOutputMidiManager();
    try
    {
        // The handlers are set before the map is loaded, so that they are in place for anything
        // the load asks. They capture this, so the output manager must not call them once this
        // object is gone.
        output.SetParamItemCounter(
            [this](uint32_t id)
            {
                const ItemList* items = mLinks.parameters.GetParamDescriptorById(id).mItemList;
                return items != nullptr ? static_cast<int32_t>(items->mNames.size()) : 0;
            });
        output.SetPreferredController(
            [this]
            {
                // The controller preferred is the one named in slot 0's preferences; the name
                // starts out empty in case none is stored.
                std::string name;
                mLinks.parameters.GetSlots(false)[0].mPreferences.GetGuiString("MidiController", name);
                return name;
            });
        output.SetParamValueReader(
            [this](uint32_t id) -> std::optional<ParamValue>
            {
                const BaseParameter* parameter = mLinks.parameters.GetParameter(id);
                return parameter != nullptr ? std::optional<ParamValue>(parameter->GetValue()) : std::nullopt;
            });
        output.SetControllerNameHandler([this](const std::string& name)
                                        { mLinks.hardware.SetMidiControllerName(name); });
        const std::function<uint32_t(std::string)> nameToId = mLinks.parameters.GetFunParamNameToId(0);
        // The callback holds nameToId, a local, by reference, so it is good for the duration of
        // this call only.
        output.LoadMIDIControllersFromFile(mLinks.status.GetResources().mMidiPrefsPath,
                                           [&nameToId](const std::string& name) -> int64_t
                                           {
                                               const uint32_t id = nameToId(name);
                                               // The result is 64 bits wide and signed, so -1 for
                                               // an unknown name cannot collide with a 32-bit
                                               // parameter id.
                                               return id == kInvalidParamId ? -1 : static_cast<int64_t>(id);
                                           });
        output.RegisterParamListeners(mLinks.parameters.GetListenerRegistry());
        // The start-up's choice of controller follows what is plugged in.
        output.GetConnectedControllerNames(mConnectedControllerNames);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG_AT("midi", kLogError, "Device map not loaded: ", error.what());
    }
}

// Uses mControllerNames, so the names must have been read before. Unlike the loader of a slot
// instrument, which goes when its file is read, this one is kept as a member. The load status is
// returned as it is, and the MIDI learn flags stay as the file set them, since LoadParamFile
// clears them for slot instruments.
int32_t SlotInstruments::LoadOwnParamFile()
{
    mContentLoader = std::make_unique<PlugInContentLoader>(
        static_cast<uint32_t>(mLinks.parameters.GetSlots(false)[0].mInstrumentId), true, mControllerNames);
    return mContentLoader->Load(mLinks.status.GetResources().mParamXML, mLinks.status.GetHostName());
}

} // namespace Brenvik::WrapperLib
