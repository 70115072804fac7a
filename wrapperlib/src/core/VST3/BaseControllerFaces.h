/*
 * Adapts one BaseController to the many small interfaces its collaborators ask for. Each nested
 * class keeps a reference to the controller and looks its members up at call time, so a face
 * handed out early still finds a manager that is created later. Where a manager may be absent, the
 * face either answers with a neutral value such as 0 or false, or passes the null pointer on. Some
 * faces do more than forward: they restart slot mappings, post values to the message thread, or
 * guard a write with a flag. Several read the same flags, so a change made through RestoreOwner
 * shows up in Status, UndoOwner and others.
 */
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <juce_core/juce_core.h>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/Macros/IValueMapping.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/BaseControllerMessageListener.h"
#include "wrapperlib/src/core/VST3/ControllerApplyScopes.h"
#include "wrapperlib/src/core/VST3/Hardware/IHardwareOutput.h"
#include "wrapperlib/src/core/VST3/Host/IHostUnitTables.h"
#include "wrapperlib/src/core/VST3/IControllerMessageTargets.h"
#include "wrapperlib/src/core/VST3/IControllerStatus.h"
#include "wrapperlib/src/core/VST3/IControllerSubsystems.h"
#include "wrapperlib/src/core/VST3/IControllerTimerTargets.h"
#include "wrapperlib/src/core/VST3/IEditorLinkOwner.h"
#include "wrapperlib/src/core/VST3/IInstrumentChanges.h"
#include "wrapperlib/src/core/VST3/MidiLearn/IMidiLearnHost.h"
#include "wrapperlib/src/core/VST3/Parameters/IEngineHostTargets.h"
#include "wrapperlib/src/core/VST3/Parameters/IEngineParts.h"
#include "wrapperlib/src/core/VST3/Parameters/IEngineSwitchHost.h"
#include "wrapperlib/src/core/VST3/Parameters/IHelperReactionTargets.h"
#include "wrapperlib/src/core/VST3/Parameters/IParameterSets.h"
#include "wrapperlib/src/core/VST3/Parameters/IParameterStore.h"
#include "wrapperlib/src/core/VST3/Presets/ILiveExchangeOwner.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/Undo/IUndoOwner.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParamListenerRegistry.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"
#include "wrapperlib/src/model/VST3/IMidiLearnConfig.h"
#include "wrapperlib/src/model/VST3/IParamEditing.h"
#include "wrapperlib/src/model/VST3/IStateRestoreOwner.h"
#include "wrapperlib/src/model/VST3/IValueRoute.h"

namespace Brenvik::WrapperLib
{

// The controller as its collaborators see it, through the narrow interfaces
// they take: the value pipeline and the edit gestures, the parameter model,
// the slots' instruments and the state restore. Built before any
// collaborator, they only forward, and hold nothing of their own.
struct BaseController::Faces
{
    // Works on the normal parameter set, not on the live one. Value writes go through the
    // controller's own SetParamValueFromSource, whereas MessageTargets and EditorLinkOwner write
    // straight to the parameter model.
    class Store final : public IParameterStore
    {
    public:
        explicit Store(BaseController& controller) : mController(controller) {}

        const ParamDescriptor& GetParamDescriptorById(uint32_t id) override
        {
            return mController.mParameters.GetParamDescriptorById(id);
        }
        BaseParameter* GetParameter(uint32_t id) override { return mController.mParameters.GetParameter(id); }
        ParamInterface& GetParamInterface(uint32_t id) override
        {
            return mController.mParameters.GetParamInterface(id);
        }
        float GetParamFloatValue(uint32_t id) override
        {
            return mController.mParameters.GetParamFloatValue(id);
        }
        // A slot past the end reads as instrument 0 instead of being an error. The caller
        // therefore cannot tell a missing slot from one whose instrument id is 0.
        int32_t GetSlotInstrument(uint32_t slot) const override
        {
            return slot < mController.mSlots.size() ? mController.mSlots[slot].mInstrumentId : 0;
        }
        std::optional<uint32_t> GetInternalParamId(int32_t index, int32_t slot) override
        {
            return mController.mParameters.GetInternalParamId(index, slot);
        }
        std::optional<uint32_t> GetReservedInternalParamId(int32_t index, int32_t slot) override
        {
            return mController.mParameters.GetReservedInternalParamId(index, slot);
        }
        // These are the ids of the normal set; the live ones are reached through
        // Sets::GetIds(true).
        const InternalParamIds& GetNormalInternalIds() const override { return mController.mInternalIds; }
        // As with the instrument, a slot past the end counts 0 parameters, so the slot number
        // needs no check beforehand.
        size_t GetInternalParamCount(uint32_t slot) const override
        {
            return slot < mController.mSlots.size() ? mController.mSlots[slot].mInternalParameters.size() : 0;
        }
        // True as soon as one normal slot is building its UI: flags of false, true, false give
        // true. With no slots at all the answer is false.
        bool IsBuildingSlotEditor() const override
        {
            bool building = false;
            for (const ControllerSlot& record : mController.mSlots)
                building = building || record.mBuildingUI;
            return building;
        }
        bool SetParamValueFromSource(ParamSource source, uint32_t id, const ParamValue& value) override
        {
            return mController.SetParamValueFromSource(source, id, value);
        }
        // The same gesture call is offered by the Editing face, so changes recorded through either
        // one end up in the same place.
        void RecordParameterUndoableChange(ParamSource source, uint32_t id, const ParamValue& value,
                                           bool force) override
        {
            mController.mGestures.RecordParameterUndoableChange(source, id, value, force);
        }
        // Does nothing without a preset manager, not even the gestures' mark. Otherwise the
        // current preset is marked as modified first, and the preset manager then learns which
        // parameter was edited.
        void MarkPresetModified(uint32_t id) override
        {
            if (mController.mPresetManager == nullptr)
                return;
            mController.mGestures.MarkCurrentPresetModified();
            mController.mPresetManager->OnParamEdited(id);
        }
        // Results are delivered through out, which the caller owns; the face neither clears it nor
        // looks at what it already holds.
        void CollectLinkedChanges(int32_t slot, uint32_t id, std::vector<std::pair<uint32_t, float>>& out,
                                  float value) override
        {
            mController.CollectLinkedChanges(slot, id, out, value);
        }
        // An empty optional is passed through unchanged, so a caller can tell the absence of a
        // limited value from a limited value of 0.
        std::optional<float> FindLimitedValue(uint32_t id) const override
        {
            return mController.mParameters.FindLimitedValue(id);
        }
        void SavePreferenceParam(uint32_t slot, uint32_t id) override
        {
            mController.mInstruments.SavePreferenceParams(slot, id);
        }
        // The value is dropped unless the shell link has a remote controller to tell.
        void NoteRemoteValue(uint32_t id, const ParamValue& value) override
        {
            if (mController.mShellLink.GetRemoteController() != nullptr)
                mController.mShellLink.UpdateRemoteNotesPlayed(id, value);
        }
        void SelectProgram(uint32_t id, int32_t globalChannel, float value) override
        {
            mController.mHostEdits.HandleProgramChange(id, globalChannel, value);
        }
        // Without a hardware manager the text is dropped, not kept for a manager created later.
        // The remember flag is set for each text sent from here.
        void ShowHardwareText(const std::string& text) override
        {
            if (OutputHWManager* hardware = mController.mHardwareControls.GetOutputHWManager())
                hardware->SetHardwareDisplay(text, /*remember=*/true);
        }

    private:
        // A plain reference without ownership, as in the other faces: the controller has to
        // outlive the face and whoever calls it.
        BaseController& mController;
    };

    // The mapping manager, and the hardware's part transfer.
    class Mapping final : public IValueMapping
    {
    public:
        explicit Mapping(BaseController& controller) : mController(controller) {}

        bool IsPartTransferOn(uint32_t part) const override
        {
            return mController.mParamMappingMgr.IsPartTransferOn(part);
        }
        bool IsExcludedFromTransfer(uint32_t id) const override
        {
            return mController.mParamMappingMgr.IsExcludedFromTransfer(id);
        }
        // The one call here that goes to the hardware controls instead of the mapping manager.
        // newValue is a non-const reference, so the caller has to read it again afterwards, as the
        // call may have changed it.
        bool ToggleSlotTransfer(uint32_t part, const ParamDescriptor& edited, uint32_t editedId,
                                float& newValue) override
        {
            return mController.mHardwareControls.ToggleSlotTransfer(part, edited, editedId, newValue);
        }
        void OnMappedParamChanged(ParamSource source, uint32_t id, const ParamValue& value) override
        {
            mController.mParamMappingMgr.OnMappedParamChanged(source, id, value);
        }
        void OnMacroValueChanged(ParamSource source, uint32_t id, const ParamValue& value) override
        {
            mController.mParamMappingMgr.OnMacroValueChanged(source, id, value);
        }
        void OnMappingParamChanged(ParamSource source, uint32_t id, const ParamValue& value) override
        {
            mController.mParamMappingMgr.OnMappingParamChanged(source, id, value);
        }
        void OnMacroNameChanged(uint32_t id) override { mController.mParamMappingMgr.OnMacroNameChanged(id); }
        void PropagateMappedValue(ParamSource source, uint32_t targetId, const ParamValue& baseValue) override
        {
            mController.mParamMappingMgr.PropagateMappedValue(source, targetId, baseValue);
        }
        // The result is a signed index-like value handed back as it comes, so any check of it
        // belongs to the caller.
        int32_t FindMappedParamByName(const std::string& sourceName, uint32_t slot,
                                      int32_t index) const override
        {
            return mController.mParamMappingMgr.FindMappedParamByName(sourceName, slot, index);
        }
        bool HasMappingFromSource(uint32_t sourceId) const override
        {
            return mController.mParamMappingMgr.HasMappingFromSource(sourceId);
        }

    private:
        BaseController& mController;
    };

    // The normal and live parameter sets.
    class Sets final : public IParameterSets
    {
    public:
        explicit Sets(BaseController& controller) : mController(controller) {}

        // The live flag picks one of two complete sets. Slots, host parameters and ids have to be
        // fetched with the same flag, or the ids of one set would be used on the containers of the
        // other. The references lead to the controller's own members, so changes made through them
        // take effect at once.
        Slots& GetSlots(bool live) override { return live ? mController.mLiveSlots : mController.mSlots; }
        Steinberg::Vst::ParameterContainer& GetHostParameters(bool live) override
        {
            return live ? mController.mLiveParameters : mController.parameters;
        }
        InternalParamIds& GetIds(bool live) override
        {
            return live ? mController.mLiveInternalIds : mController.mInternalIds;
        }
        // One registry serves both sets, which is why there is no live flag. It is held by pointer
        // and dereferenced here, so it must exist before the first call.
        ParamListenerRegistry& GetListenerRegistry() override { return *mController.mListenerRegistry; }
        const ControllerDescriptors& GetDescriptors() const override { return mController.mDescriptors; }

    private:
        BaseController& mController;
    };

    // Answers what the controller is doing right now. The answers come from separate flags read
    // one by one, so two calls in a row are no joint snapshot. References returned for the host
    // name, resources and MPE settings point into the controller and follow its later changes.
    class Status final : public IControllerStatus
    {
    public:
        explicit Status(BaseController& controller) : mController(controller) {}

        bool IsInitialised() const override { return mController.mInitialised; }
        bool IsInitialising() const override { return mController.mHostState.IsInitialising(); }
        bool IsPresetLoading() const override { return mController.mHostState.IsPresetLoading(); }
        // The acquire load pairs with the exchange in RestoreOwner::MarkStarted: a thread that
        // sees the flag cleared there also sees what was written before it.
        bool IsTerminating() const override
        {
            return mController.mTerminating.load(std::memory_order_acquire);
        }
        // Set by RestoreOwner::UpdateMappingCurrentSlot for the length of its update, so that code
        // run by those writes can tell them from edits.
        bool IsUpdatingSlot() const override { return mController.mSlotUpdate; }
        bool IsApplyingState() const override { return mController.mHostState.IsApplyingState(); }
        bool IsApplyingPreset() const override { return mController.mHostState.IsApplyingPreset(); }
        bool IsWritingPresetValues() const override { return mController.mHostState.IsWritingPresetValues(); }
        // This state belongs to the preset manager's load jobs, not to the host state as the
        // neighbouring ones do. Without a preset manager no live load can be under way, so the
        // answer is false.
        bool IsApplyingLiveLoad() const override
        {
            PresetManager* manager = mController.mPresetManager.get();
            return manager != nullptr && manager->GetLoadJobs().IsApplyingLiveLoad();
        }
        const std::string& GetHostName() const override { return mController.mHostName; }
        int32_t GetProductInstrumentId() const override { return mController.mProductInstrumentId; }
        const ResourcePaths& GetResources() const override { return mController.mResources; }
        const MpeSettings& GetMpeSettings() const override { return mController.mMpeSettings; }
        // The switch is kept as an atomic number, where 0 is off and every other value is on.
        // Reading it involves no parameter lookup, unlike EditorLinkOwner::IsMultiCoreOn.
        bool IsMultiCoreOn() const override
        {
            return mController.mMultiCore.load(std::memory_order_acquire) != 0;
        }

    private:
        BaseController& mController;
    };

    // The gestures, the MIDI learn, the preset manager's part and state and
    // the editor's open slots.
    class Editing final : public IParamEditing
    {
    public:
        explicit Editing(BaseController& controller) : mController(controller) {}

        int32_t GetEditedParamId() const override { return mController.mGestures.GetEditedParamId(); }
        bool IsUnderGesture(uint32_t id) const override { return mController.mGestures.IsUnderGesture(id); }
        void RecordParameterUndoableChange(ParamSource source, uint32_t id, const ParamValue& value,
                                           bool force) override
        {
            mController.mGestures.RecordParameterUndoableChange(source, id, value, force);
        }
        void SelectLearnTarget(uint32_t targetId, bool unassign, bool setMode) override
        {
            mController.mMidiLearn.SetLastSelectedParameterId(targetId, unassign, setMode);
        }
        bool IsMidiLearnModeOn() const override { return mController.mMidiLearn.IsMidiLearnModeOn(); }
        void SetMidiAssignMode(bool on) override { mController.mMidiLearn.SetMidiAssignMode(on); }
        int32_t GetSelectedMidiLearnParamId() const override
        {
            return mController.mMidiLearn.GetSelectedMidiLearnParamId();
        }
        void ClearMidiLearnSelection() override { mController.mMidiLearn.ClearMidiLearnSelection(); }
        // Without a preset manager this reads as part 0, which looks the same as part 0 being
        // selected.
        int32_t GetSelectedPart() const override
        {
            return mController.mPresetManager != nullptr ? mController.mPresetManager->GetSelectedPart() : 0;
        }
        // Falls back to 0 in the same way; a caller that must know whether the manager exists can
        // ask Subsystems::GetPresetManager.
        int32_t GetPresetManagerState() const override
        {
            return mController.mPresetManager != nullptr ? mController.mPresetManager->GetState() : 0;
        }
        bool IsSlotEditorShown(uint32_t slot) const override
        {
            return mController.mEditorLink->IsSlotGuiVisible(slot);
        }

    private:
        BaseController& mController;
    };

    // The message hop, then the last step.
    class Route final : public IValueRoute
    {
    public:
        explicit Route(BaseController& controller) : mController(controller) {}

        // Has three answers. An empty optional means no hop is needed and the caller goes on with
        // the value itself. False means a hop was needed but there is no listener, so nothing was
        // sent and the value is intact. True means the value is on its way to the message thread.
        std::optional<bool> PostToMessageThread(int32_t kind, ParamSource source, uint32_t id,
                                                ParamValue& value) override
        {
            if (!ControllerMessages::MustPost())
                return std::nullopt;
            if (mController.mMessages.GetListener() == nullptr)
                return false;
            // JUCE takes ownership of the posted message, so the bare new needs no delete here.
            // The value is moved into it, so after a true result the caller must not rely on what
            // its variable still holds.
            mController.mMessages.GetListener()->postMessage(new PostMessageToMessageQueue(
                kind, ToCode(source), static_cast<int32_t>(id), std::move(value)));
            return true;
        }
        // Runs on the calling thread without testing for a hop. PostToMessageThread therefore has
        // to be asked first, and this is called when it gave an empty optional.
        bool ApplyParamValue(ParamSource source, uint32_t id, ParamValue& value, BaseParameter* parameter,
                             uint32_t slot) override
        {
            return mController.mValueSetter.ApplyParamValue(source, id, value, parameter, slot);
        }

    private:
        BaseController& mController;
    };

    // Hands out the managers as raw pointers that the controller goes on owning. A pointer is null
    // while the controller holds no such object and dangles once the object is replaced, so
    // callers should test it and fetch it afresh instead of storing it.
    class Subsystems final : public IControllerSubsystems
    {
    public:
        explicit Subsystems(BaseController& controller) : mController(controller) {}

        PresetManager* GetPresetManager() const override { return mController.mPresetManager.get(); }
        PlugInsManager* GetPlugInsManager() const override { return mController.mPlugInsManager.get(); }
        ProcessDataManager* GetProcessDataManager() const override
        {
            return mController.mProcessDataManager.get();
        }
        JuceBrenvikLib::Performance::IPerformanceManager* GetPerformanceManager() const override
        {
            return mController.mPerformanceManager;
        }
        // The work is handed to the engine switch, which runs it for the slot under its own lock.
        // Work that touches a slot's engine belongs in here, because the pointer from
        // GetPlugInsManager brings no lock with it.
        void WithActiveSlotLocked(uint32_t slot, const std::function<void()>& work) override
        {
            mController.mEngineSwitch.WithActiveSlotLocked(slot, work);
        }

    private:
        BaseController& mController;
    };

    // The mapping manager, the behaviours, the editor and the helper
    // reactions when a slot's instrument changes.
    class InstrumentChanges final : public IInstrumentChanges
    {
    public:
        explicit InstrumentChanges(BaseController& controller) : mController(controller) {}

        // The manager clears the slot while its old state is still in place, and only then is that
        // state replaced by an empty one. In the other order the clearing would find nothing left
        // to undo.
        void ForgetSlotMappings(uint32_t slot, bool emptied) override
        {
            ParamMappingMgr& manager = mController.mParamMappingMgr;
            manager.ClearSlotMappings(slot, emptied);
            manager.GetSlotState(slot) = ParamMappingMgr::SlotMappingState{};
            // Stored last and with release order, so a thread that reads the flag with acquire
            // order and sees true also sees the emptied state.
            manager.mMappingChanged.store(true, std::memory_order_release);
        }
        // A live load prepares the mappings apart, in the second half of the
        // states, so that the sounding slot keeps its own meanwhile. Once the
        // mapping configuration is read, the part's macros and mapping
        // families are rebuilt for its new instrument.
        void RestartSlotMappings(uint32_t slot, bool live, int32_t instrumentId) override
        {
            // The states form two halves of kSlotCount entries. A normal restart of slot 1 uses
            // entry 1, a live one uses entry 1 + kSlotCount. The slot field is set to 1 in both
            // cases, so the state still names its real slot after it has been swapped into the
            // first half.
            ParamMappingMgr& manager = mController.mParamMappingMgr;
            ParamMappingMgr::SlotMappingState& mappings =
                manager.GetSlotState(slot + (live ? ParamMappingMgr::kSlotCount : 0));
            mappings = ParamMappingMgr::SlotMappingState{};
            mappings.slot = static_cast<int32_t>(slot);
            mappings.instrumentId = instrumentId;
            manager.mMappingChanged.store(true, std::memory_order_release);
            // A live restart ends here: its state waits in the second half until
            // LiveExchangeOwner::ExchangeSlotMappings swaps it in. For a normal restart the preset
            // manager pointer tells whether mappings can be built yet; while it is null the slot
            // keeps the empty state set above.
            if (!live && manager.GetPresetManager() != nullptr)
                InitializePartMappings(manager, slot, instrumentId);
        }
        void CreateSlotBehaviours(const SlotData& slotData, const std::string& baseName) override
        {
            mController.mBehaviours.CreateAndAddAllParamActions(slotData, baseName);
        }
        // The link is told not to notify about this close.
        void CloseSlotView(uint32_t slot) override
        {
            mController.mEditorLink->CloseSlotInstrumentView(slot, /*notify=*/false);
        }
        // Builds the light views of slots 1 and 2, in this order; slot 0 is left out.
        void BuildLightSlotViews() override
        {
            mController.mEditorLink->BuildLightGui(1);
            mController.mEditorLink->BuildLightGui(2);
        }
        void CacheInternalSetting(uint32_t id) override
        {
            mController.mReactions.CacheInternalSettingFromParam(id);
        }
        void BindSlotEngineStreams(uint32_t instrument, uint32_t slot) override
        {
            mController.BindSlotEngineStreams(instrument, slot);
        }

    private:
        // The mapping state of slot 1 or 2 for the instrument it now holds;
        // the working slot stays as it was. What was built goes live, so
        // that its listening ends with the slot.
        static void InitializePartMappings(ParamMappingMgr& mappings, uint32_t slot, int32_t instrumentId)
        {
            // Remembered because building a slot can move the working slot. It is set back at the
            // end, whether the build succeeded, reported false or threw a standard exception.
            const uint32_t working = mappings.GetWorkingSlot();
            try
            {
                // False means the macros did not fit together. This is logged and the work goes
                // on, so the instrument change itself is not stopped by it.
                if (!mappings.InitializeSlot(slot, instrumentId))
                    BRENVIK_LOG("parameters", kLogError, "Inconsistent macros of slot ", slot,
                                " for instrument ", instrumentId);
            }
            catch (const std::exception& error)
            {
                BRENVIK_LOG("parameters", kLogError, "Mappings of slot ", slot, " for instrument ",
                            instrumentId, " not built: ", error.what());
            }
            // Reached after a logged failure too, so that listeners added before the failure
            // belong to the live state and are removed together with the slot.
            mappings.SwapStagingState(slot);
            mappings.SetWorkingSlot(working);
        }

        BaseController& mController;
    };

    // The state restore's holds and start-up records.
    class RestoreOwner final : public IStateRestoreOwner
    {
    public:
        explicit RestoreOwner(BaseController& controller) : mController(controller) {}

        // The scope object lasts as long as the returned pointer or a copy of it, and ends with
        // the last one. shared_ptr<void> hides the type from the caller yet still runs the right
        // destructor. Dropping the result at once would end the hold before any work is done.
        std::shared_ptr<void> HoldStateApply() override
        {
            return std::make_shared<StateApplyScope>(mController);
        }
        // Works like HoldStateApply, with a scope that covers the host restarts. The two are
        // separate, so a caller that needs both must keep both pointers.
        std::shared_ptr<void> HoldHostRestarts() override
        {
            return std::make_shared<HostThreadRestartScope>(mController);
        }
        // A plain switch without a scope or a count: a caller that passes true has to pass false
        // later, and two nested suspensions end with the first false.
        void SuspendMappingSlotUpdates(bool suspended) override
        {
            mController.mParamMappingMgr.mSlotUpdateSuspended = suspended;
        }
        // The setter puts mSlotUpdate to true and, when the scope ends, to false, not to its
        // former value. It also does so when the update throws, so Status::IsUpdatingSlot cannot
        // stay stuck at true.
        void UpdateMappingCurrentSlot() override
        {
            // As at start-up: the update's writes finish the restored sound,
            // they are no edit of it.
            const juce::ScopedValueSetter<bool> updating(mController.mSlotUpdate, true, false);
            mController.mParamMappingMgr.UpdateCurrentSlot(0);
        }
        void OnStateRestored() override { mController.OnStateRestored(); }
        void AnnounceValuesChanged() override
        {
            mController.mHostCalls.RestartHost(Steinberg::Vst::kParamValuesChanged);
        }
        bool CanGetState() const override { return mController.mMessages.CanGetState(); }
        // Marks the controller as initialised before it clears the terminating flag. The release
        // half of the exchange makes the first write visible to a thread that reads the cleared
        // flag with acquire order. The flag's former value is not needed.
        void MarkStarted() override
        {
            mController.mInitialised = true;
            mController.mTerminating.exchange(false, std::memory_order_acq_rel);
        }
        void SetPanicParamId(int32_t id) override { mController.mPanicParamId = id; }
        // Sets the exact host and the family derived from it together, since both are read
        // separately: EngineSwitchHost asks for the application, LearnHost and MessageTargets for
        // the family. Writing one alone would let them disagree.
        void SetHostApplication(HostApplicationKind application) override
        {
            mController.mHostApplication = application;
            mController.mHostKind = HostFamilyOf(application);
        }
        IParamListener& GetHelperReactions() override { return mController.mReactions; }
        const std::string& GetAccessibilityStatePath() const override
        {
            return mController.mAccessibility.GetAccessibilityStatePath();
        }
        void WriteAccessibilityFlag(bool on) override { mController.mAccessibility.WriteFlagFile(on); }

    private:
        BaseController& mController;
    };

    // What the controller's messages drive, on the message thread.
    class MessageTargets final : public IControllerMessageTargets
    {
    public:
        explicit MessageTargets(BaseController& controller) : mController(controller) {}

        // Writes straight to the parameter model, since these calls come from messages that have
        // already arrived. The value is a non-const reference, so the model may alter the caller's
        // copy.
        bool SetParamValueFromSource(ParamSource source, uint32_t id, ParamValue& value) override
        {
            return mController.mParameters.SetParamValueFromSource(source, id, value);
        }
        bool SetParamValue(ParamSource source, uint32_t id, ParamValue& value) override
        {
            return mController.mParameters.SetParamValue(source, id, value);
        }
        BaseParameter* GetParameter(uint32_t id) override { return mController.mParameters.GetParameter(id); }
        // Marks the slots of the normal set; the live slots keep their flags. The reset itself is
        // a separate step, asked for through ResetSlots.
        void MarkSlotsResetPending() override
        {
            for (ControllerSlot& slot : mController.mSlots)
                slot.mResetPending = true;
        }
        void ResetSlots(int32_t slot, ParamSource source) override
        {
            mController.mInstruments.ResetSlots(slot, source, {});
        }
        HostState& GetHostState() override { return mController.mHostState; }
        void ApplyRestoredState() override { mController.mStateRestore.ApplyRestoredState(); }
        bool InitDefaultPreset(const std::string& bank) override
        {
            return mController.mStateRestore.InitDefaultPreset(bank);
        }
        // Takes the preset data kept in the host state and applies it by the same route as a
        // restored state, with applyModified off. InitDefaultPreset is the call that takes a bank
        // name.
        void ApplyDefaultPreset() override
        {
            mController.mStateRestore.setStateFromPresetData(mController.mHostState.GetDefaultPreset(),
                                                             /*applyModified=*/false);
        }
        const std::string& GetHostName() const override { return mController.mHostName; }
        HostFamily GetHostKind() const override { return mController.mHostKind; }
        EditorLink& GetEditorLink() override { return *mController.mEditorLink; }
        JuceBrenvikLib::StandaloneHostNotifier& GetStandaloneHostNotifier() override
        {
            return mController.mShellLink.GetStandaloneHostNotifier();
        }
        // The lambda captures nothing and receives the controller as an argument when the task
        // runs, so the posted task holds no pointer to this face. The reaction runs after the
        // current message, not inside this call.
        void PostStorePreviewReaction() override
        {
            mController.mTasks.PostControllerTask("store preview reaction", [](BaseController& controller)
                                                  { controller.GetMessages().RunStorePreviewReaction(); });
        }

    private:
        BaseController& mController;
    };

    // What the controller's timers drive.
    class TimerTargets final : public IControllerTimerTargets
    {
    public:
        explicit TimerTargets(BaseController& controller) : mController(controller) {}

        // The result is handed back unchanged, so the timer code can decide from it whether to go
        // on.
        bool FinishEngineSwaps() override { return mController.mEngineSwitch.FinishEngineSwaps(); }
        void LoadHardwareSelectedPreset() override
        {
            mController.mHardwareControls.LoadHardwareSelectedPreset(/*fromTimer=*/true);
        }
        void OnHardwarePartButtonHeld() override { mController.mHardwareControls.OnHardwarePartButtonHeld(); }
        // Counts as done when there is no editor, so a caller that repeats the call until it
        // returns true does not wait for a window that is not there. With an editor, the answer is
        // whether it took the keyboard focus.
        bool FocusEditor() override
        {
            IControllerEditor* editor = mController.mEditorLink->GetEditor();
            return editor == nullptr || editor->TakeKeyboardFocus();
        }
        void ReleaseUrlAudioStreams() override { mController.mAudioPreview.ReleaseUrlAudioStreams(); }

    private:
        BaseController& mController;
    };

    // The SDK's unit and program-list tables of the host's unit tree.
    class UnitTables final : public IHostUnitTables
    {
    public:
        explicit UnitTables(BaseController& controller) : mController(controller) {}

        const ParamDescriptor& GetParamDescriptorById(uint32_t id) override
        {
            return mController.mParameters.GetParamDescriptorById(id);
        }
        std::optional<uint32_t> GetFirstProgramChangeId() override
        {
            return mController.mParameters.GetReservedVstParamId(kProgramChangeReservedVst, 0);
        }
        // The SDK takes over the caller's reference to the unit, and to the list in
        // AddProgramList, so the caller must not release it afterwards.
        void AddUnit(Steinberg::Vst::Unit* unit) override { mController.addUnit(unit); }
        void AddProgramList(Steinberg::Vst::ProgramList* list) override { mController.addProgramList(list); }
        // Removing an entry drops the reference held by the table. The index map goes as well: it
        // leads from a program list's id to its position, and an old entry would point past the
        // end or to the wrong list once the tables are filled again.
        void ClearTables() override
        {
            while (!mController.units.empty())
                mController.units.pop_back();
            while (!mController.programLists.empty())
                mController.programLists.pop_back();
            mController.programIndexMap.clear();
        }

    private:
        // "VST_ProgramChange_0" among the reserved VST parameters.
        static constexpr int32_t kProgramChangeReservedVst = 3;

        BaseController& mController;
    };

    // The host and the MIDI output that MIDI learn tells.
    class LearnHost final : public IMidiLearnHost
    {
    public:
        explicit LearnHost(BaseController& controller) : mController(controller) {}

        void TellHostAssignmentsChanged() override
        {
            // Live reads the assignments again only through a wrapper.
            const std::string& host = mController.mHostName;
            // Wrappers are recognised by the host name they report, or by the controller's own AAX
            // test. This is separate from mHostKind, so the host family can be Live while the name
            // is that of the VST2 wrapper.
            const bool wrapper = host == kVst2WrapperHostName || host == kAuWrapperHostName ||
                                 host == kStandaloneHostName || mController.IsAAXWrapper();
            // Without a component handler there is no host to tell. Otherwise the restart is
            // skipped in just one case: Live as host without a wrapper. Live through the VST2
            // wrapper gets it, and so does any other host family.
            if (mController.componentHandler != nullptr &&
                !(mController.mHostKind == HostFamily::kAbletonLive && !wrapper))
                mController.mHostCalls.RestartHost(Steinberg::Vst::kMidiCCAssignmentChanged);
        }
        bool MapsToControllerParam(int32_t bus, int32_t channel, int32_t controller) override
        {
            // The first proxy id depends on the instrument in slot 0, so it is looked up at each
            // call instead of being stored.
            const uint32_t first = ParameterDescriptors::GetFirstMIDICCHelperVstIndex(
                static_cast<uint32_t>(mController.mSlots[0].mInstrumentId));
            Steinberg::Vst::ParamID id = 0;
            // The tests run from left to right: an unset first id ends the check before the
            // assignment is asked for, and id is compared only after kResultOk has filled it.
            // Proxies lie channel after channel, so channel 2 with controller 7 must give first +
            // 2 * kControllersPerChannel + 7. Any other id means the controller is assigned to
            // something else.
            return first != ParameterDescriptors::kUnsetMidiHelper &&
                   mController.getMidiControllerAssignment(
                       bus, static_cast<Steinberg::int16>(channel),
                       static_cast<Steinberg::Vst::CtrlNumber>(controller), id) == Steinberg::kResultOk &&
                   id == first + static_cast<uint32_t>(channel) * kControllersPerChannel +
                             static_cast<uint32_t>(controller);
        }
        // Only finds the output and may give null; unlike the Get call of HardwareOutput, it is no
        // request to make one.
        OutputMidiManager* FindOutputMidiManager() override
        {
            return mController.mHardwareControls.FindOutputMidiManager();
        }

    private:
        BaseController& mController;
    };

    // MIDI learn's configurations and the keyboard controllers' output, for
    // the collaborators built before either.
    class LearnConfig final : public IMidiLearnConfig
    {
    public:
        explicit LearnConfig(BaseController& controller) : mController(controller) {}

        // Returns a reference into MIDI learn, so although this face may be passed around early,
        // the call itself has to wait until MIDI learn has been built.
        JuceBrenvikLib::MidiConfigManager& GetMidiConfigManager() override
        {
            return mController.mMidiLearn.GetMidiConfigManager();
        }
        void LoadMidiLearnFiles(const std::string& controllerName, int32_t instrument,
                                const std::string& fallbackPath) override
        {
            mController.mMidiLearn.LoadMidiLearnFiles(controllerName, instrument, fallbackPath);
        }
        void RestoreStateMidiConfig(const std::string& text) override
        {
            mController.mMidiLearn.RestoreStateMidiConfig(text);
        }
        void SetMidiChannelIndex(int32_t index) override
        {
            mController.mMidiLearn.SetMidiChannelIndex(index);
        }

    private:
        BaseController& mController;
    };

    // Opens the hardware controls to code that sends MIDI out. It offers both ways to the MIDI
    // output: Get answers a reference and so cannot report that there is none, while Find answers
    // a pointer that has to be tested. Code on the audio thread should use Find, as making the
    // output starts a thread.
    class HardwareOutput final : public IHardwareOutput
    {
    public:
        explicit HardwareOutput(BaseController& controller) : mController(controller) {}

        OutputMidiManager& GetOutputMidiManager() override
        {
            return mController.mHardwareControls.GetOutputMidiManager();
        }
        OutputMidiManager* FindOutputMidiManager() const override
        {
            return mController.mHardwareControls.FindOutputMidiManager();
        }
        void SetMidiControllerName(const std::string& name) override
        {
            mController.mHardwareControls.SetMidiControllerName(name);
        }
        void TryOpenMidiPort(const std::string& name) override
        {
            mController.mHardwareControls.TryOpenMidiPort(name);
        }
        // Creates the manager and at once tells its parts to connect. The second line fetches the
        // new manager and uses it directly, so the order is fixed and creation must have left one
        // in place.
        void CreateOutputHWManager() override
        {
            mController.mHardwareControls.CreateOutputHWManager();
            mController.mHardwareControls.GetOutputHWManager()->GetParts().SendSoftConnect(true);
        }

    private:
        BaseController& mController;
    };

    // What the helper parameters' reactions and a host's write of a MIDI-CC
    // proxy drive, once one comes.
    class ReactionTargets final : public IHelperReactionTargets
    {
    public:
        explicit ReactionTargets(BaseController& controller) : mController(controller) {}

        // Here the collaborators themselves are handed out by reference, not single calls, so a
        // reaction can use their full interface. Nothing is touched until a getter is called,
        // which lets this face exist before they do.
        MidiLearn& GetMidiLearn() override { return mController.mMidiLearn; }
        HardwareControls& GetHardware() override { return mController.mHardwareControls; }
        AudioPreview& GetAudioPreview() override { return mController.mAudioPreview; }
        EditorLink& GetEditorLink() override { return *mController.mEditorLink; }
        StandaloneShellLink& GetShellLink() override { return mController.mShellLink; }

    private:
        BaseController& mController;
    };

    // The engine host's parts, once processing initialized them.
    class EngineParts final : public IEngineParts
    {
    public:
        explicit EngineParts(BaseController& controller) : mController(controller) {}

        // Null before that point, as are the other two, so each pointer needs its own test before
        // use.
        PlugInsManager* GetPlugInsManager() const override { return mController.mPlugInsManager.get(); }
        PlugInsMixer* GetPlugInsMixer() const override { return mController.mPlugInsMixer.get(); }
        ProcessDataManager* GetProcessDataManager() const override
        {
            return mController.mProcessDataManager.get();
        }

    private:
        BaseController& mController;
    };

    // The engine switch's timer, host kind and "MultiCore" switch.
    class EngineSwitchHost final : public IEngineSwitchHost
    {
    public:
        explicit EngineSwitchHost(BaseController& controller) : mController(controller) {}

        // Ticks every 10 milliseconds, about 100 times a second at most, until it is stopped.
        // Starting it again while it runs just begins a new interval. Without a listener no timer
        // starts, and the caller is not told.
        void StartEngineSwapTimer() override
        {
            if (BaseControllerMessageListener* listener = mController.mMessages.GetListener())
                listener->startTimer(ControllerMessages::kEngineSwapTimer, 10);
        }
        // Uses the same timer id as the start, so the listener's other timers keep running.
        // Stopping a timer that is not running does no harm.
        void StopEngineSwapTimer() override
        {
            if (BaseControllerMessageListener* listener = mController.mMessages.GetListener())
                listener->stopTimer(ControllerMessages::kEngineSwapTimer);
        }
        HostApplicationKind GetHostApplication() const override { return mController.mHostApplication; }
        // The optional keeps the lack of an answer apart from a switch that is off, so callers
        // should not turn it into a plain bool without choosing a default.
        std::optional<bool> ReadMultiCoreSwitch() override
        {
            return mController.mParameters.ReadMultiCoreSwitch();
        }

    private:
        BaseController& mController;
    };

    // The engine switch's and MIDI learn's answers to the engine host.
    class EngineHostTargets final : public IEngineHostTargets
    {
    public:
        // Joins two sources for the engine host: the processing state comes from the engine
        // switch, while names, takeover and played values come from MIDI learn.
        explicit EngineHostTargets(BaseController& controller) : mController(controller) {}

        bool IsProcessingStarted() const override { return mController.mEngineSwitch.IsProcessingStarted(); }
        std::string GetParamName(uint32_t id) override
        {
            return mController.mMidiLearn.GetMidiLearnParamName(id);
        }
        // Just leaves a request and returns, so the tables may still hold their old state directly
        // after this call.
        void ResetControllerTakeover() override
        {
            // Audio thread: each table is reset by the thread that owns it.
            mController.mMidiLearn.GetMidiConfigManager().RequestTakeoverReset();
        }
        bool LearnLiveController() override { return mController.mMidiLearn.LearnLiveController(); }
        bool HostWritesControllers() const override { return mController.mMidiLearn.HostWritesControllers(); }
        void NoteHostValuePlayed(uint32_t id, float value, bool learned) override
        {
            mController.mMidiLearn.NoteHostValuePlayed(id, value, learned);
        }

    private:
        BaseController& mController;
    };

    // The live-preset exchange's preset flag and the slot a live load took
    // over.
    class LiveExchangeOwner final : public ILiveExchangeOwner
    {
    public:
        explicit LiveExchangeOwner(BaseController& controller) : mController(controller) {}

        bool IsPresetLoading() const override { return mController.mHostState.IsPresetLoading(); }
        // The active parameter counts from 1 while the slots count from 0: taking over slot 0 sets
        // active parameter 1 to the instrument found in mSlots[0]. The slot must lie inside
        // mSlots, and the record must already hold the new instrument, because its id is read
        // here.
        void OnSlotTakenOver(int32_t slot) override
        {
            mController.mInstruments.SetSlotActiveParam(
                static_cast<uint32_t>(slot) + 1, mController.mSlots[static_cast<size_t>(slot)].mInstrumentId);
        }
        // Exchanges the slot's sounding mappings with those that
        // InstrumentChanges::RestartSlotMappings prepared with live set. It is a swap, so calling
        // it twice for one load would bring the old mappings back.
        void ExchangeSlotMappings(int32_t slot) override
        {
            mController.mParamMappingMgr.SwapStagingState(static_cast<uint32_t>(slot));
        }
        void OnSlotEngineExchanged(int32_t slot) override
        {
            mController.mInstruments.FitSlotEngineStreams(static_cast<uint32_t>(slot));
        }
        // Skipped without a registry, so an exchange can go ahead before or after the registry's
        // lifetime.
        void MergePendingListeners(int32_t slot) override
        {
            if (mController.mListenerRegistry != nullptr)
                mController.mListenerRegistry->MergePendingListeners(static_cast<uint32_t>(slot));
        }

    private:
        BaseController& mController;
    };

    // Lets the undo code tell loads made by the user from those the controller makes itself.
    class UndoOwner final : public IUndoOwner
    {
    public:
        explicit UndoOwner(BaseController& controller) : mController(controller) {}

        PresetManager* GetPresetManager() const override { return mController.mPresetManager.get(); }
        // True when no preset is loading, no state is being restored and start-up is complete.
        // During start-up mInitialised is still false, so the first preset does not count as a
        // user load even when both other flags are clear.
        bool IsUserLoad() const override
        {
            return !mController.mHostState.IsPresetLoading() && !mController.mHostState.IsStateRestoring() &&
                   mController.mInitialised;
        }

    private:
        BaseController& mController;
    };

    // Gives the editor link the little it needs from the controller: a few states to read and one
    // guarded way to write a parameter.
    class EditorLinkOwner final : public IEditorLinkOwner
    {
    public:
        explicit EditorLinkOwner(BaseController& controller) : mController(controller) {}

        // Asks the parameter model, whereas Status::IsMultiCoreOn reads the controller's atomic
        // copy.
        bool IsMultiCoreOn() const override { return mController.mParameters.IsMultiCoreOn(); }
        bool IsInitialised() const override { return mController.mInitialised; }
        int32_t GetSelectedPart() const override
        {
            return mController.mPresetManager != nullptr ? mController.mPresetManager->GetSelectedPart() : 0;
        }
        // For ids that not every product has: an unknown id gives false and nothing is written.
        // True means that the parameter exists, not that the value was accepted, because the
        // result of the write is not looked at.
        bool SetIfPresent(uint32_t id, float value, ParamSource source) override
        {
            if (mController.mParameters.GetParameter(id) == nullptr)
                return false;
            // The model takes the value by non-const reference, so it needs a named object; a
            // temporary would not bind.
            ParamValue held(value);
            mController.mParameters.SetParamValueFromSource(source, id, held);
            return true;
        }

    private:
        BaseController& mController;
    };

    // Each face just stores the reference and calls nothing on it, which is what allows building
    // them while the controller's other members do not exist yet. A face added here must keep to
    // that, and needs a member below as well as an entry in this list, in the same order.
    explicit Faces(BaseController& controller)
        : store(controller), mapping(controller), sets(controller), status(controller), editing(controller),
          route(controller), subsystems(controller), instrumentChanges(controller), restoreOwner(controller),
          messageTargets(controller), timerTargets(controller), unitTables(controller), learnHost(controller),
          learnConfig(controller), hardwareOutput(controller), reactionTargets(controller),
          engineParts(controller), engineSwitchHost(controller), engineHostTargets(controller),
          liveExchangeOwner(controller), undoOwner(controller), editorLinkOwner(controller)
    {
    }

    // The faces are held by value, so their addresses stay the same as long as this object lives
    // and collaborators can keep references to them. For the same reason this object has to
    // outlive those collaborators.
    Store store;
    Mapping mapping;
    Sets sets;
    Status status;
    Editing editing;
    Route route;
    Subsystems subsystems;
    InstrumentChanges instrumentChanges;
    RestoreOwner restoreOwner;
    MessageTargets messageTargets;
    TimerTargets timerTargets;
    UnitTables unitTables;
    LearnHost learnHost;
    LearnConfig learnConfig;
    HardwareOutput hardwareOutput;
    ReactionTargets reactionTargets;
    EngineParts engineParts;
    EngineSwitchHost engineSwitchHost;
    EngineHostTargets engineHostTargets;
    LiveExchangeOwner liveExchangeOwner;
    UndoOwner undoOwner;
    EditorLinkOwner editorLinkOwner;
};

} // namespace Brenvik::WrapperLib
