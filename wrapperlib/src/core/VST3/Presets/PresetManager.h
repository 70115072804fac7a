#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/Preset/SoundDesignMode.h"
#include "wrapperlib/src/core/VST3/Presets/AsyncPresetLoader.h"
#include "wrapperlib/src/core/VST3/Presets/PresetBrowserLink.h"
#include "wrapperlib/src/core/VST3/Presets/PresetCapture.h"
#include "wrapperlib/src/core/VST3/Presets/PresetLoadJobs.h"
#include "wrapperlib/src/core/VST3/Undo/PresetUndoableChange.h"
#include "wrapperlib/src/core/VST3/UsageStatistics.h"
#include "wrapperlib/src/model/Params/ParamSource.h"
#include "wrapperlib/src/model/Params/ParamValue.h"

namespace Brenvik::JuceBrenvikLib
{

// A preset as the undo history keeps it: the values, texts, id and part
// records, and the browser's selected result at the time.
struct PresetFileContent
{
    PresetData mPreset;
    std::string mSelection;
    // The values of slots 1 and 2, slot N at N - 1; a slot that held no
    // instrument has an empty record.
    std::vector<PresetData> mParts;
};

namespace Performance
{
class IPerformanceManager;
}

} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::WrapperLib
{

class BaseController;
class OutputHWManager;

struct ParamDescriptor;

// The host wrapper's parameter bridge: which of a slot's parameters a load
// or a save takes, the value a preset gives each one (defaults for missing
// entries, data brought to its size, values of older parameter versions
// converted) and what of a current value a preset stores.
class PresetParamWrapper : public JuceBrenvikLib::IPresetParamWrapper
{
public:
    explicit PresetParamWrapper(BaseController* controller = nullptr) : mController(controller) {}

    // The modes: the storage flags a parameter must all carry to take part
    // (0: every parameter) and the source of the changes made.
    void ClearParamFilter() { mParamFilter = 0; }
    void SetStateMode() { SetMode(ParamSource::kSilent, kStateFilter); }
    void SetPresetMode() { SetMode(ParamSource::kInstrumentChange, kPresetFilter); }
    void SetPresetSaveMode() { SetMode(ParamSource::kInstrumentChange, kPresetFilter); }
    void SetPresetEditMode() { SetMode(ParamSource::kController, kPresetFilter); }
    void SetMidiAssignableMode() { SetMode(ParamSource::kController, kMidiAssignableFilter); }
    void SetParamFilter(uint64_t filter) { mParamFilter = filter & kFilterMask; }
    uint64_t GetParamFilter() const { return mParamFilter; }
    ParamSource GetChangeSource() const { return mChangeSource; }
    // Parameters reset on every load pass any filter.
    bool Passes(const ParamDescriptor& descriptor) const;

    void PrepareForPresetCapture() override { SetPresetSaveMode(); }
    void PrepareForPresetApply() override { SetPresetMode(); }
    void BeginSlotTransfer() override { SetPresetEditMode(); }

    // Slot (0: the active slots in order) internal ids, then host ids, of
    // the parameters that pass the filter.
    std::vector<uint32_t> GetParameterIds(uint32_t slot, int32_t tableSet) const override;
    // The slot's MIDI-assignable parameters, as the list the MIDI-assignable
    // mode gives but for those that carry the host's MIDI in, without
    // leaving that mode to the loads and saves after it; controlsOnly keeps
    // the keyboard's controls among them.
    std::vector<uint32_t> GetMidiAssignableParameterIds(uint32_t slot, bool controlsOnly) const;
    // The key of a parameter in a preset: its name, after the slot's prefix
    // for slots 1 and 2.
    static std::string GetParamKey(const ParamDescriptor& descriptor, uint32_t slot);

    // The value the preset gives the parameter, of the parameter's kind and
    // size: its default when the preset has none, data cut or padded with
    // zero bytes (logged). None when the load leaves the current value
    // (current: the parameter's, null when it has none).
    std::optional<ParamValue> GetPresetValue(const JuceBrenvikLib::PresetData& preset, const std::string& key,
                                             const ParamDescriptor& descriptor,
                                             const ParamValue* current) const;
    // The stored value of a parameter with older versions, brought to the
    // current version's list or range; slot picks the preset's version.
    static void ConvertVersionedValue(JuceBrenvikLib::PresetData& preset, const ParamDescriptor& descriptor,
                                      const std::string& key, uint32_t slot);
    // ConvertVersionedValue over every versioned parameter of the slots.
    void ConvertVersionedParams(JuceBrenvikLib::PresetData& preset, uint32_t slot) const;
    // The controller's versioned converter over the slot (0: the whole
    // preset); 0 when it converted nothing or the slot has no part or no
    // known instrument.
    uint32_t RunPresetConverter(JuceBrenvikLib::PresetData& preset, uint32_t slot) const;
    // The value under key, or no entry where the parameter is not stored:
    // a default it keeps, a value reset on load, a macro value before the
    // user changed a macro.
    static void StoreValue(JuceBrenvikLib::PresetData& preset, const std::string& key,
                           const ParamDescriptor& descriptor, const ParamValue& value, bool userChangedMacro);
    // The bytes a load gives a data parameter from its stored text: the
    // parameter's own size, cut or padded with zero bytes (an empty text is
    // all zeros), unless its size varies.
    static std::string FitDataText(const ParamDescriptor& descriptor, std::string text);
    // The entries of the slot's parameters that do not pass the filter.
    void RemoveFilteredOutParams(JuceBrenvikLib::PresetData& preset, uint32_t slot) const;

    // One parameter's value from the preset, whatever the filter: in the
    // edit mode as a program change the host and the listeners hear of,
    // else stored as the mode's source stores it. tableSet 1 writes the
    // live-preset set, which a load does not compare with the value there.
    void ApplyParameter(const JuceBrenvikLib::PresetData& preset, uint32_t parameterId,
                        int32_t tableSet) override;
    // The parameter's current value into the preset under its key (see
    // StoreValue); a parameter the slot lacks leaves the preset as it is.
    void CaptureParameter(JuceBrenvikLib::PresetData& preset, uint32_t parameterId,
                          int32_t tableSet) override;
    // The descriptor's display name and name, from the normal set.
    std::string GetParameterDisplayText(uint32_t parameterId, int32_t options) const override;
    std::string GetParameterName(uint32_t parameterId, int32_t options) const override;
    // The descriptor's "singleid": the voice of a multi-voice instrument the
    // parameter belongs to, -1 for none.
    int32_t GetParameterPart(uint32_t parameterId) const override;

    std::string GetInstrumentVersion(int32_t instrumentId) const override;

private:
    static constexpr uint64_t kFilterMask = 0x7FFFF;
    static constexpr int32_t kLiveTableSet = 1;
    static constexpr uint64_t kStateFilter = 0x1;
    static constexpr uint64_t kPresetFilter = 0x2;
    static constexpr uint64_t kMidiAssignableFilter = 0x10000;
    void SetMode(ParamSource source, uint64_t filter)
    {
        mChangeSource = source;
        mParamFilter = filter;
    }
    // The slots a request names: one, or the active ones.
    std::vector<uint32_t> GetSlots(uint32_t slot) const;
    std::vector<uint32_t> ListParameterIds(uint32_t slot,
                                           const std::function<bool(const ParamDescriptor&)>& takes) const;
    // The descriptor of the id in the instrument the normal or live set puts
    // on its slot; the default one (logged) for a slot past the last.
    const ParamDescriptor& DescriptorOf(uint32_t parameterId, bool live) const;

    BaseController* mController;
    uint64_t mParamFilter = 0;
    ParamSource mChangeSource = ParamSource::kInstrumentChange;
};

// The host wrapper's preset manager, as far as the controller's parameter
// lookups need it: whether the preset loader is applying a live-preset load,
// and the part the user works on. The library's browser hooks are answered
// through its browser controller.
class PresetManager : public IPresetUndoManager, public JuceBrenvikLib::IPresetManager
{
public:
    static constexpr int32_t kNormalLoad = PresetLoadJob::kNormalLoad;
    static constexpr int32_t kLiveLoad = PresetLoadJob::kLiveLoad;
    using LoadJob = PresetLoadJob;

    // The sound-design markers are read once, here. The manager's loads go
    // through a parameter wrapper over the controller.
    explicit PresetManager(BaseController* controller)
        : mController(controller), mSoundDesignFlags(JuceBrenvikLib::GetSoundDesignMode())
    {
        SetPresetParamWrapper(std::make_unique<PresetParamWrapper>(controller));
        SetBrowserHooks(mBrowser);
    }
    ~PresetManager() override;
    PresetManager(const PresetManager&) = delete;
    PresetManager& operator=(const PresetManager&) = delete;

    // The job the loader is applying, and the thread applying it.
    PresetLoadJobs& GetLoadJobs() { return mLoadJobs; }

    // 0 for none, 1 or 2 for the first or second part of a multi preset.
    int32_t GetSelectedPart() const { return mSelectedPart; }
    void SetSelectedPart(int32_t part) { mSelectedPart = part; }

    BaseController* GetController() const { return mController; }

    // The manager's state value as the editor's widgets ask for it.
    int32_t GetState() const { return mState; }
    void SetState(int32_t state) { mState = state; }

    // Null until the controller creates it.
    JuceBrenvikLib::PresetBrowserController* GetBrowserController() const { return mBrowser.Get(); }
    JuceBrenvikLib::PresetBrowserController& GetPresetBrowserController() override;
    // The controller's editor builds both; none without a controller or an
    // editor.
    JuceBrenvikLib::DeclarativeUI::UIBuilder* GetUIBuilder() override;
    std::shared_ptr<JuceBrenvikLib::DeclarativeUI::UIBuilder> CreateUIBuilder(juce::Component* root) override;
    // Where the user's presets are saved: the folder set for them, else the
    // folder of the browser's database, else the presets root.
    std::string GetUserPresetsFolder() const override;
    void SetUserPresetsFolder(std::string folder) { mUserPresetsFolder = std::move(folder); }
    // $XDG_DATA_HOME/Brenvik/preset ($HOME/.local/share without it); empty
    // without either.
    static std::string GetDefaultUserPresetsFolder();

    // A preset was renamed or moved to another bank (from its identity then
    // to the one it has now, its file at path): the undo steps that load it
    // load it under its new identity, and name it so; when it is the sound
    // that plays (current), the current preset's identity and file follow.
    // Tells no listener.
    void FollowPresetMove(const JuceBrenvikLib::PresetDataId& from, const JuceBrenvikLib::PresetDataId& to,
                          const std::string& path, bool current);
    // Installs a new browser controller, deleting the one it replaces; the
    // library's browser hooks answer through it.
    void SetBrowserController(std::unique_ptr<JuceBrenvikLib::PresetBrowserController> controller)
    {
        mBrowser.Set(std::move(controller));
    }

    std::string GetPresetsRootFolder() const override { return mPresetsRootFolder; }

    // The texts kept per processor slot (the export folder of the
    // sound-design tools, the chosen skin); any thread.
    bool GetSlotPreferenceText(const std::string& name, std::string& text, int32_t slot) override;
    void SetSlotPreferenceText(const std::string& name, const std::string& value, bool notify,
                               int32_t slot) override;
    // Every text of one slot, by name: what the host state carries.
    std::map<std::string, std::string> GetSlotPreferenceTexts(int32_t slot) const;
    // The values kept per processor slot (the tutorials' flags, the
    // browser's panels), beside the texts and carried alike.
    bool GetSlotPreferenceValue(const std::string& name, float& value, int32_t slot) override;
    void SetSlotPreferenceValue(const std::string& name, bool notify, int32_t slot, float value) override;
    std::map<std::string, float> GetSlotPreferenceValues(int32_t slot) const;
    // The instrument on the slot with its version: the folder of its shared
    // presets.
    std::string GetSlotInstrumentName(int32_t slot) const override;
    void SetPresetsRootFolder(std::string folder) { mPresetsRootFolder = std::move(folder); }

    // The instrument the current multi preset puts into instrument slot 1
    // or 2 (0 for none); none for another slot.
    std::optional<int32_t> GetPresetSlotInstrument(uint32_t slot) const
    {
        if (slot == 1)
            return currentPreset.id.instrumentPart1;
        if (slot == 2)
            return currentPreset.id.instrumentPart2;
        return std::nullopt;
    }

    // Empties slot 1 or 2 of the current preset (its part, child and values);
    // false, and nothing done, without a current preset (no name or no
    // pack) or a slot to empty.
    bool RemoveSlot(uint32_t slot);

    // What the multi-instrument player shows, read when a reload changes a
    // slot's instrument: the view mode, the player's instrument and the two
    // view flags; the reload then says whether the instrument view shows.
    int32_t mViewMode = 0;
    int32_t mPlayerInstrumentId = 0;
    std::array<bool, 2> mViewFlags{};
    bool mShowInstrumentView = false;

    // The preset of a slot changed (a slot's instrument was reset).
    void NotifySlotPresetChanged(int32_t slot) { mLastChangedSlot = slot; }
    int32_t GetLastChangedSlot() const { return mLastChangedSlot; }

    std::atomic<bool> mTerminating{false};

    // ---- The current preset as the host's state saves and restores it ----

    // The parameters the preset layer treats apart, by identifier.
    bool IsParameterRole1(uint32_t parameterId) override { return parameterId == 431 || parameterId == 172; }
    bool IsParameterRole2(uint32_t parameterId) override { return parameterId == 601; }
    bool IsParameterRole3(uint32_t parameterId) override { return parameterId == 570; }
    bool IsParameterRole4(uint32_t parameterId) override { return parameterId == 511; }
    bool IsParameterRole5(uint32_t parameterId) override { return parameterId == 155; }

    // While the controller applies a preset as its state.
    bool IsControllerStateA() override;
    // While a load's values are being applied (the first step of an
    // asynchronous load, the values of a synchronous one).
    bool IsControllerStateB() override { return mApplyingPresetValues.load(std::memory_order_acquire); }
    void SetControllerStateB(bool applying) override
    {
        mApplyingPresetValues.store(applying, std::memory_order_release);
    }
    // The controller's engine-activity flag.
    bool IsControllerStateF() override;
    // While the controller's preset-loading flag is set.
    bool IsPresetLoading() const override;
    // Frames a preset change: the flag (and for slot 0 "PresetLoading"),
    // an undo snapshot at the start and the undo step at the end, after
    // which the listeners hear that the load is over.
    void SetPresetLoading(bool loading, int32_t child) override;

    // The browser's lists follow the database while nothing narrows them.
    void OnDatabaseChanged() override
    {
        if (mBrowser.Get() != nullptr)
            mBrowser.Get()->RefreshFiltersIfUnfiltered();
    }
    bool IsSoundDesignMode() override { return mSoundDesignFlags.soundDesignMode; }
    bool IsKeyboardDisplayZiderivid3() override;
    bool IsKeyboardDisplaySabrel3() override;
    // The connected keyboard's browsing display shows what the browser
    // holds now; nothing without a keyboard.
    void RefreshHardwareBrowsing();
    // The connected keyboard shows the part the mapping tab now selects;
    // nothing without a keyboard.
    void RefreshHardwarePartSelection();
    // A text for the connected keyboard's display; nothing without one.
    void SendHardwareText(const std::string& text) override;
    // The sample files that travel with an exported preset, and the arriving
    // ones of an imported preset, as the controller's samples managers say;
    // nothing without a controller.
    void CollectExportFiles(JuceBrenvikLib::PresetData& preset,
                            std::vector<JuceBrenvikLib::FileToExport>& files, bool flag) override;
    void PrepareImportFiles(JuceBrenvikLib::PresetData& preset,
                            std::vector<JuceBrenvikLib::FileToImport>& files, bool flag) override;
    // The store shows another pack: the samples managers look in its folder.
    void UpdateStoreSampleFolders();
    // The marker keeps the mode for the next start; a marker that cannot be
    // written is logged, the mode still changes.
    void SetSoundDesignMode(bool on) override;
    bool IsDesignerModeA() override { return mSoundDesignFlags.markerPresent; }
    bool IsDesignerModeB() override { return mSoundDesignFlags.validatorMode; }
    // While the controller initialises or applies a preset or a stored state.
    bool IsControllerBusy() const;
    bool IsPresetLoadingOrBusy() const override { return IsControllerBusy(); }

    // What the editor's actions ask of the preset manager.
    bool IsLoadingPreset() const override { return IsPresetLoading(); }
    void SetLocalPresetLoading(bool loading) override { mLocalPresetLoading = loading; }
    bool IsLocalPresetLoading() const { return mLocalPresetLoading; }
    JuceBrenvikLib::IUndoSystem* GetUndoSystem() override;
    void ApplySoundChange(const std::function<void()>& change) override;
    void SetListParameterFromText(const std::string& text) override;
    // The controller's NKS layout file on the desktop, shown as a menu.
    void ExportNksFiles() override;

    // How a preset is applied: a text, the slot, and two mode fields.
    struct LoadOptions
    {
        std::string mText;
        int32_t mSlot = 0;
        int32_t mMode = 0;
        int32_t mFlags = 0;
        // The second step of an asynchronous request: its first step made
        // the engines ready.
        bool mAsynchronous = false;
        // Only the slot's values: the current preset stays the one it is.
        bool mValuesOnly = false;
    };

    static constexpr int32_t kStateCategory = PresetCapture::kStateCategory;
    static constexpr int32_t kPresetCategory = PresetCapture::kPresetCategory;
    // What presets and states capture of the values; a capture of the
    // current preset.
    PresetCapture& GetCapture() { return mCapture; }
    JuceBrenvikLib::PresetData CollectPresetData(int32_t selection) const
    {
        return mCapture.Collect(currentPreset, selection);
    }

    // What a preset saves of the child: slot 0's preset parameters for the
    // preset itself.
    JuceBrenvikLib::PresetData GetCurrentPresetData(uint32_t child) override;
    bool SaveCurrentPresetAsOpening() override;
    // Puts the preset's values into slot 0's parameters (names the
    // instrument does not know are skipped) and makes its id and texts the
    // current preset's. 1 when applied, 0 when nothing was.
    int32_t LoadPresetData(JuceBrenvikLib::PresetData& preset, const LoadOptions& options);
    void SetPresetModified() { currentPresetModified = true; }
    // A behaviour changed a parameter after the current preset was applied
    // (a preset lock put back its value): the preset no longer holds.
    void NotifyParamModified(uint32_t /*id*/) { SetPresetModified(); }
    // After a preset was applied to slot (0 a whole preset, else its part):
    // the mapping manager reloads the slots the preset fills and repairs
    // macro ranges; true when a macro was re-mapped.
    // After a slot's values were written: the preset locks, the linked
    // parameters and the mappings follow them.
    void SettleSlotValues(uint32_t slot);
    bool UpdateMappingsAfterLoad(uint32_t part);
    // A user's preset load: LoadPresetData recorded as one undoable change.
    // reason: 0 for a whole preset, N for part N of a multi preset. A
    // second step still waiting (of an earlier asynchronous request) is
    // dropped: this load is newer.
    int32_t LoadPreset(JuceBrenvikLib::PresetData& preset, const LoadOptions& options, int32_t reason);

    // ---- The asynchronous load's two steps ----
    // The first step, on the loader's worker: converts the read preset and
    // puts its values into the live-preset tables, then posts the second
    // step. False when the preset cannot be loaded (the current sound stays)
    // or the load gave way to a flush or a stop.
    bool RunFirstStep(const JuceBrenvikLib::PresetToLoad& request, JuceBrenvikLib::PresetData& preset);
    // What the first step hands to the second, copied into the posted call.
    struct LoadStep2Request
    {
        JuceBrenvikLib::PresetData mPreset;
        JuceBrenvikLib::PresetToLoad mRequest;
        int32_t mMode = kNormalLoad;
        // The ids whose values the live-preset tables hold, in the order
        // the second step applies them; empty when the second step applies
        // the preset itself (a player preset changes the keyboard parts' instruments).
        std::vector<uint32_t> mStagedIds;
        // Their values, read from the live set when the second step starts.
        std::vector<std::optional<ParamValue>> mStagedValues;
        uint64_t mGeneration = 0;
    };
    // The second step, on the message thread: the live values reach the
    // slot's parameters as one undo step framed by "PresetLoading", and the
    // preset becomes current. Dropped (true) when a newer load came first.
    bool RunSecondStep(LoadStep2Request& step);
    bool IsSecondStepPending() const { return mStep2Pending.load(std::memory_order_acquire); }
    // A request to load a preset file (its path in mName): read on the
    // loader's worker, then applied on the message thread by LoadPreset,
    // one undo step; a synchronous request runs at once. Message thread;
    // requests from other threads hop there first.
    void LoadRequest(const JuceBrenvikLib::PresetToLoad& request);
    // Null until the first request.
    AsyncPresetLoader* GetPresetLoader() const { return mLoader.get(); }
    // A preset of a multi-slot player puts its parts' instruments on slots
    // 1 and 2 (for a part's load, on that part's slot only); a part the
    // preset lacks empties its slot.
    void PutPresetInstrumentsOnSlots(const JuceBrenvikLib::PresetData& preset, int32_t slot);
    // A preset chosen in a menu: its file, read and loaded as a user's load.
    bool LoadChosenPreset(const JuceBrenvikLib::PresetDataId& id, int32_t child) override;

    // ---- The views' load requests ----
    // A synchronous request runs the loader's two steps here; an
    // asynchronous one goes to the worker, whose read runs its checks.
    bool RequestPresetLoad(const JuceBrenvikLib::PresetToLoad& request) override;
    // Only the controller's own manager: the controller's parameter lookups
    // on the loader's thread follow its load.
    bool HasLoaderThread() const override;
    // The loader's application: a user's load, one undo step.
    bool LoadPresetData(JuceBrenvikLib::PresetData& preset,
                        const JuceBrenvikLib::PresetToLoad& request) override;

    // IPresetUndoManager. The undo files go to a folder of this manager's
    // own beside the product's temporary files.
    std::string WriteUndoPresetFile(const JuceBrenvikLib::PresetFileContent& content) override;
    void SetUndoLoad(bool loading) override { mUndoLoad = loading; }
    bool IsUndoLoad() const { return mUndoLoad; }
    bool HasPresetBrowserController() override { return mBrowser.Get() != nullptr; }
    // Throws for a file that cannot be read.
    void LoadPresetFromPath(const std::string& path) override;
    void ClearPresetUndoFolder() override;
    void MarkCurrentPresetModified() override { SetPresetModified(); }
    std::string GetPresetName(const JuceBrenvikLib::PresetFileContent& content, int32_t part) override;
    void RestorePartValues(const JuceBrenvikLib::PresetFileContent& content) override;
    // The values of the part's slot as a preset holds them; an empty record
    // for a slot without instrument.
    JuceBrenvikLib::PresetData CollectPartData(uint32_t part);
    std::string GetUndoFolder() const;

    // A load that waits for the loader; a restored state cancels it. The
    // loader thread reads the flags.
    std::atomic<bool> mLoadPending{false};
    std::atomic<bool> mNextLoadPending{false};
    std::atomic<bool> mLoaderPending{false};
    LoadOptions mQueuedRequest;
    void CancelPendingLoad();

    // The usage statistics document; objects merge recursively.
    // The session's usage document and events.
    UsageStatistics& GetStatistics() { return mStatistics; }
    // Termination: the current preset's time and the session record.
    void FinishUsageStatistics();
    // The time since the last call to the current preset, once the
    // controller is initialised; nothing without a controller.
    void ChargePresetUsage();
    // Termination: the loader's thread ends (a load under way finishes
    // first, what is pending is dropped); asynchronous requests wait from
    // then on, synchronous ones still run on the caller's thread.
    void StopLoader();

    using UsageEvent = UsageStatistics::Event;
    using IPresetManager::AddUsageEvent;
    void AddUsageEvent(const std::string& category, const std::string& action, const std::string& content,
                       int32_t count) override
    {
        mStatistics.Record(category, action, count, content);
    }

    // Reserved internal parameter 12 of slot 0 to its item (0 for the first).
    void SetHardwareFilterDisplayItem(float item);

    // ---- The player's parameters the editor and hardware set ----
    // Reserved internal parameter 11 of slot 0 to value.
    void SetControlParameterA(float value) override;
    void SetControlParameterB(float item) override { SetHardwareFilterDisplayItem(item); }
    // "MapControllerTab" of slot 0; 0 without it.
    void SetControlParameterC(float value) override;
    float GetControlParameterC() override;
    // "UrlAudioStreamerPlay" of slot 0 to 0: the preview stops.
    void ResetControlParameterD() override;
    // "PresetMode" of the slot: 1 while the current preset (for slot N, its
    // child N) is a multi preset.
    void UpdatePresetModeParameter(int32_t child) override;
    // The preset that was current is charged its time first; a single
    // player preset made current on slot 0 shows its mode on slot 1.
    void SetCurrentPreset(const JuceBrenvikLib::PresetData& preset, const std::string& path,
                          uint32_t child) override;
    // A copy without the variation list and extra text (of the preset and
    // its children) is saved.
    bool SavePreset(const JuceBrenvikLib::PresetData& preset, uint32_t slot, bool viewFlag) override;
    // Whether the controller reads the keyboard bank file at path.
    bool CanImportHardwareBank(const std::string& path) const override;
    // The bank's presets, named as ReadHardwareBank names them, saved as
    // user presets and added to the browser; presets receives them (as
    // saved). False when no reader takes the file.
    bool ImportHardwareBank(const std::string& path, std::vector<JuceBrenvikLib::PresetData>& presets,
                            const std::string& bankName) override;
    // Refused (false, logged) while a preset loads.
    bool ConvertSingleOnSlot1ToMulti() override;
    // A user's edit of parameter id, once it marked the preset modified: a
    // single player preset whose own settings (slot 0) change becomes a
    // multi preset, so that what is saved keeps the part and the change.
    void OnParamEdited(uint32_t id);
    bool TurnMultiToSingle(int32_t removedSlot) override;
    // The display name and value text of a parameter of an instrument by
    // name, a list's item from the last item list not newer than version;
    // the name and the value with six decimals for one it lacks.
    std::pair<std::string, std::string> FormatParameterValue(int32_t instrumentId, const std::string& name,
                                                             float value, const Version& version) override;
    std::string FormatParameterName(int32_t instrumentId, const std::string& name) override;
    // A sound pack's demo song, for the controller's preview player; without
    // a player (this product's controller makes none) it is dropped.
    void SetPreviewUrl(const std::string& url) override;
    // The store's preview of a pack's presets: while on, the sound is one
    // the user is only trying, and the controller reacts (its state is not
    // written, the editor shows the preview). Message thread.
    void SetStorePreview(bool previewing);
    bool IsStorePreview() const { return mStorePreview; }

    // ---- The controller's answers to the library's hooks (PresetManagerHooks.cpp) ----
    // The part being edited; another part's view is rebuilt, and the
    // mapping manager works on it (part 0 also leaves assign mode).
    void SetCurrentChild(int32_t child) override;
    // The name of slot 0's parameter shown as displayName; empty for none.
    std::string GetParameterDisplayName(const std::string& displayName) override;
    // Whether the instrument on the slot (never slot 0) has its parameter file.
    bool LoadSlotParameterFile(int32_t slot) override;
    // Through the controller; false without one.
    bool LoadInstrumentParameterFile(int32_t instrumentId) override;
    // From the mapping manager; empty without a controller or for an id it
    // does not know.
    std::string GetMappedParameterName(int32_t id, bool withPrefix) override;
    // The preset applied as the plug-in's state; false without a controller
    // or when nothing was applied.
    bool ApplyPresetData(const JuceBrenvikLib::PresetData& preset) override;
    JuceBrenvikLib::IUndoSystemGetter* GetUndoSystemGetter() override;
    // The controller's mapping manager: GenerateMacro, and LoadCurrentSlot
    // of the slot's mappings; false without a controller.
    bool GenerateMacro(int32_t part, uint64_t macroIndex, bool single) override;
    bool LoadSlotMappings(uint32_t slot, uint64_t macroIndex, bool single) override;
    // Each macro's ranges repaired, the parts' first for a player preset;
    // true when any was re-mapped.
    bool RemapSlotParameters() override;
    // The controller's current preset data, without what only this session
    // knows of it; an empty preset without a controller.
    JuceBrenvikLib::PresetData GetInstrumentPresetData() override;
    // The controller's preset undo step: a snapshot first, the step after.
    void StorePresetStateForUndo(bool flag) override;
    void PushPresetUndoableChange() override;
    void FinishPresetUndoStep() override { PushPresetUndoableChange(); }

    // Shows something on the connected keyboard; a display it cannot show
    // (no browser yet) is logged. Nothing without a keyboard.
    void UpdateKeyboard(const char* what, const std::function<void(OutputHWManager&)>& update);

private:
    BaseController* mController;
    JuceBrenvikLib::SoundDesignModeFlags mSoundDesignFlags;
    PresetLoadJobs mLoadJobs;
    int32_t mSelectedPart = 0;
    int32_t mState = 0;
    PresetBrowserLink mBrowser;
    mutable std::mutex mSlotTextsMutex;
    std::map<std::pair<int32_t, std::string>, std::string> mSlotTexts;
    std::map<std::pair<int32_t, std::string>, float> mSlotValues;
    std::string mPresetsRootFolder;
    std::string mUserPresetsFolder;
    int32_t mLastChangedSlot = -1;
    PresetCapture mCapture{mController};
    UsageStatistics mStatistics;
    bool mUndoLoad = false;
    bool mStorePreview = false;
    bool mLocalPresetLoading = false;
    int32_t mUndoFileCounter = 0;
    // Read by the steps the loader posts: they run only while it lives.
    std::shared_ptr<PresetManager*> mAlive = std::make_shared<PresetManager*>(this);
    // Held by each of the two load steps: steps of different requests never
    // overlap, and the live-preset tables change only under it.
    std::mutex mLoadMutex;
    std::atomic<bool> mStep2Pending{false};
    std::atomic<bool> mApplyingStep2{false};
    std::atomic<bool> mStopping{false};
    std::atomic<bool> mApplyingPresetValues{false};
    // Counts the loads that supersede a waiting second step.
    std::atomic<uint64_t> mLoadGeneration{0};
    // The loader's steps, made with it; outlive it. Shared, not unique: the
    // inline constructor may destroy it where it is not a complete type.
    class LoadSteps;
    std::shared_ptr<LoadSteps> mLoadSteps;
    // Declared last: stopped before anything its worker uses goes.
    std::unique_ptr<AsyncPresetLoader> mLoader;
    // Records the frame's undo snapshot or step; what throws (no browser
    // to name the step) is logged and leaves the change without one.
    static void TryUndoStep(const char* what, const std::function<void()>& record);
    // Where the load steps report their times; none without a controller.
    JuceBrenvikLib::Performance::IPerformanceManager* GetPerformanceManager() const;
    // The read preset applied on the message thread.
    bool ApplyLoadedPreset(const JuceBrenvikLib::PresetToLoad& request, JuceBrenvikLib::PresetData& preset,
                           const LoadStep2Request* staged = nullptr);
    int32_t LoadPresetFramed(JuceBrenvikLib::PresetData& preset, const LoadOptions& options, int32_t reason,
                             const LoadStep2Request* staged);
    int32_t LoadPresetValues(JuceBrenvikLib::PresetData& preset, const LoadOptions& options,
                             const LoadStep2Request* staged);
    // The applied preset becomes current, its file too, and the listeners
    // and the browser hear of it.
    void MakeLoadedPresetCurrent(const JuceBrenvikLib::PresetData& preset, const LoadOptions& options);
    // The live set of every slot holding an instrument is built (message
    // thread) so that the worker only writes values into it.
    void PrepareLiveSlots();
    // The engine side of a load (PresetManagerEngines.cpp). Before the
    // values: engines replaced by earlier swaps are retired (message thread
    // only) and the slot's engine is asked whether it is ready.
    void PrepareEnginesForLoad(uint32_t slot, bool retire);
    // The preset's instruments on the slot's engines, through the engine
    // cache; false when no engine was switched.
    bool SwapEnginesForLoad(const JuceBrenvikLib::PresetData& preset, uint32_t slot, bool asynchronous);
    // The converted preset's values into the live-preset tables; the ids
    // written, or none when the live set cannot take them.
    std::optional<std::vector<uint32_t>> StagePresetValues(JuceBrenvikLib::PresetData& preset, uint32_t slot);
};

// The identity of the preset being played; without a preset manager a
// placeholder named "Unknown" of type "Custom" whose numbers are -1.
JuceBrenvikLib::PresetDataId GetCurrentPresetId(const PresetManager* presets);

} // namespace Brenvik::WrapperLib
