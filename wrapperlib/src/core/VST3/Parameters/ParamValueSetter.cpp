#include "wrapperlib/src/core/VST3/Parameters/ParamValueSetter.h"

#include <string>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/Macros/IValueMapping.h"
#include "wrapperlib/src/core/VST3/ControllerAccessibility.h"
#include "wrapperlib/src/core/VST3/ControllerDiagnostics.h"
#include "wrapperlib/src/core/VST3/Host/IHostCalls.h"
#include "wrapperlib/src/core/VST3/IControllerStatus.h"
#include "wrapperlib/src/core/VST3/Parameters/IEnginePush.h"
#include "wrapperlib/src/core/VST3/Parameters/IParameterStore.h"
#include "wrapperlib/src/core/VST3/Parameters/InternalParamIds.h"
#include "wrapperlib/src/core/VST3/Parameters/ParamSourceRules.h"
#include "wrapperlib/src/model/Params/BaseParameter.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"
#include "wrapperlib/src/model/Params/VstParam.h"

namespace Brenvik::WrapperLib
{

namespace
{

// MIDI helper groups of the host's pitch bend and mod wheel.
constexpr uint32_t kPitchBendHelper = 0;
constexpr uint32_t kModWheelHelper = 6;
constexpr uint32_t kKeyboardNoteCount = 128;

// A complete edit is one host gesture: opened here, closed on every way out.
class CompleteEditScope
{
public:
    CompleteEditScope(IHostCalls& host, bool complete, uint32_t id)
        : mHost(complete ? &host : nullptr), mId(id)
    {
        if (mHost != nullptr)
            mHost->CallHost([id](Steinberg::Vst::IComponentHandler& handler) { handler.beginEdit(id); });
    }
    ~CompleteEditScope()
    {
        if (mHost != nullptr)
            mHost->CallHost([id = mId](Steinberg::Vst::IComponentHandler& handler) { handler.endEdit(id); });
    }
    CompleteEditScope(const CompleteEditScope&) = delete;
    CompleteEditScope& operator=(const CompleteEditScope&) = delete;

private:
    IHostCalls* mHost;
    uint32_t mId;
};

// Notes the slot's value changed on the way out, once it went to the host or
// the engine: the engine's values read before it took the change are older.
class SlotChangeNote
{
public:
    SlotChangeNote(IEnginePush* engine, uint32_t slot, uint32_t id) : mEngine(engine), mSlot(slot), mId(id) {}
    ~SlotChangeNote()
    {
        if (mEngine != nullptr)
            mEngine->NoteSlotChange(mSlot, mId);
    }
    SlotChangeNote(const SlotChangeNote&) = delete;
    SlotChangeNote& operator=(const SlotChangeNote&) = delete;

private:
    IEnginePush* mEngine;
    uint32_t mSlot;
    uint32_t mId;
};

// Clears the automated parameter on every way out of a host change.
class AutomationIdGuard
{
public:
    AutomationIdGuard(int32_t& automationId, ParamSource source, uint32_t id)
        : mAutomationId(automationId), mSource(source), mId(static_cast<int32_t>(id))
    {
    }
    ~AutomationIdGuard()
    {
        if (mSource == ParamSource::kHost && mAutomationId == mId)
        {
            BRENVIK_LOG("parameters", kLogInfo, "Reset mParamIdAutomation to -1");
            mAutomationId = -1;
        }
    }
    AutomationIdGuard(const AutomationIdGuard&) = delete;
    AutomationIdGuard& operator=(const AutomationIdGuard&) = delete;

private:
    int32_t& mAutomationId;
    ParamSource mSource;
    int32_t mId;
};

void LogSizeMismatch(const ParamDescriptor& descriptor, uint64_t size)
{
    BRENVIK_LOG("parameters", kLogError, "parameter value size set (", size,
                ") is bigger than the param data descriptor size (", descriptor.mDefaultValue.GetDataSize(),
                ")", descriptor.mName);
}

// The value's kind and size against the descriptor's; logs a refusal.
bool FitsDescriptor(const ParamDescriptor& descriptor, const ParamValue& value)
{
    const uint64_t declaredSize = descriptor.mDefaultValue.GetDataSize();
    if (descriptor.mDefaultValue.IsFloat() != value.IsFloat())
    {
        if (declaredSize < value.GetDataSize())
            LogSizeMismatch(descriptor, value.GetDataSize());
        BRENVIK_LOG("parameters", kLogError, "Invalid parameter type", descriptor.mName);
        return false;
    }
    if (!descriptor.HasStorageFlag(kVariableSizeData) && declaredSize < value.GetDataSize())
    {
        LogSizeMismatch(descriptor, value.GetDataSize());
        return false;
    }
    return true;
}

// Stores the value, or for a display-only source only tells the listeners;
// false when nothing was stored.
bool StoreParamValue(ParamSource source, ParamValue& value, BaseParameter& parameter)
{
    if (source == ParamSource::kDisplayOnly)
    {
        parameter.NotifyListeners(value, source);
        return false;
    }
    parameter.SetParamValue(value, source, NotifiesOnStore(source) ? BaseParameter::kNotifyAlways : 0);
    return true;
}

bool IsSingleMappedSource(const ParamDescriptor& descriptor)
{
    return descriptor.HasMappingRole(MappingRole::kMappable) && descriptor.mMappedSlot == -1 &&
           descriptor.mMappingCount == 1;
}

} // namespace

bool ParamValueSetter::ApplyParamValue(ParamSource source, uint32_t id, ParamValue& value,
                                       BaseParameter* parameter, uint32_t slot)
{
    if (parameter == nullptr)
        return false;
    // A learned controller's move is a whole edit for the host, so that its
    // automation records it.
    const bool learnedHostEdit =
        source == ParamSource::kMidiLearned && slot == 0 && !IsInternalParamId(id) && IsLive();
    const CompleteEditScope completeEdit(mLinks.host, source == ParamSource::kCompleteEdit || learnedHostEdit,
                                         id);
    const SlotChangeNote slotChange(NotesSlotChange(source) ? &mLinks.engine : nullptr, slot, id);

    // Before anything is stored, so that the history sees the old value.
    if (OffersUndo(source))
        mLinks.store.RecordParameterUndoableChange(source, id, value, /*force=*/false);
    const ParamDescriptor& descriptor = mLinks.store.GetParamDescriptorById(id);
    if (!FitsDescriptor(descriptor, value))
        return false;
    if (HandleEngineProgramChange(source, id, descriptor, value))
        return true;

    BeginHostAutomation(source, id);
    const AutomationIdGuard automationGuard(mRecord.mParamIdAutomation, source, id);
    MarkPresetModifiedByChange(source, id, descriptor, value, *parameter);
    if (!StoreParamValue(source, value, *parameter))
        return false;
    // A listener may change the parameter again: V is the value as stored now.
    const ParamValue stored = parameter->GetValue();

    ApplyPartTransferOrLinks(source, id, slot, descriptor, stored);
    ReleaseNotesOnMidiChannelChange(source, id);
    ForwardToMappingManager(source, id, slot, descriptor, stored);
    // The remote's held notes are those the engine reports playing.
    if (source == ParamSource::kEngine)
        mLinks.store.NoteRemoteValue(id, stored);
    PropagateParamValue(source, id, slot, descriptor, stored);
    return true;
}

bool ParamValueSetter::HandleEngineProgramChange(ParamSource source, uint32_t id,
                                                 const ParamDescriptor& descriptor, const ParamValue& value)
{
    // Pro Tools takes program changes the engine cache sends again as a
    // program change, not as a value.
    if (mLinks.host.GetHostKind() != HostFamily::kProTools || source != ParamSource::kEngine ||
        (descriptor.mVstFlags & kVstProgramChange) == 0)
        return false;
    mLinks.store.SelectProgram(id, mRecord.mProgramChangeChannel, value.GetFloat());
    return true;
}

void ParamValueSetter::BeginHostAutomation(ParamSource source, uint32_t id)
{
    if (source == ParamSource::kHost && !IsInternalParamId(id) && mRecord.mParamIdAutomation == -1)
    {
        BRENVIK_LOG("parameters", kLogInfo, "Set mParamIdAutomation to ", id);
        mRecord.mParamIdAutomation = static_cast<int32_t>(id);
    }
}

void ParamValueSetter::MarkPresetModifiedByChange(ParamSource source, uint32_t id,
                                                  const ParamDescriptor& descriptor, const ParamValue& value,
                                                  const BaseParameter& parameter)
{
    if (!MayMarkPresetModified(source, descriptor.mUpdatePresetChangeFromEngine))
        return;
    const IControllerStatus& state = mLinks.status;
    const bool saved = descriptor.HasStorageFlag(kSavedInState | kSavedInPreset | kSavedInPreferences);
    if (!descriptor.HasStorageFlag(kDoesNotSetModified) && saved && !state.IsPresetLoading() &&
        !mLinks.store.IsBuildingSlotEditor() && !state.IsInitialising() && !state.IsUpdatingSlot() &&
        (source == ParamSource::kHost || value != parameter.GetValue()))
        mLinks.store.MarkPresetModified(id);
}

void ParamValueSetter::ApplyPartTransferOrLinks(ParamSource source, uint32_t id, uint32_t slot,
                                                const ParamDescriptor& descriptor, const ParamValue& stored)
{
    // Hardware part transfer: edits of slot 0 toggle the matching transfer
    // switches of the parts that take them.
    IValueMapping& mapping = mLinks.mapping;
    const bool transfer1 = mapping.IsPartTransferOn(1);
    const bool transfer2 = mapping.IsPartTransferOn(2);
    if (!mapping.IsPartTransferOn(0) && (transfer1 || transfer2))
    {
        bool toggled = false;
        float last = 0.0f;
        for (const uint32_t part : {1u, 2u})
        {
            if (mapping.IsPartTransferOn(part) && !mapping.IsExcludedFromTransfer(id))
                toggled = mapping.ToggleSlotTransfer(part, descriptor, id, last) || toggled;
        }
        if (toggled)
        {
            std::string text = last == 1.0f ? "On" : "Off";
            text = (transfer1 && transfer2 ? "Part 1 & 2 : " : transfer1 ? "Part 1 " : "Part 2 ") + text;
            mLinks.store.ShowHardwareText(descriptor.mDisplayName + ":\n" + text);
            ControllerAccessibility::PostAccessibilityAnnouncement(descriptor.mDisplayName + text);
        }
    }
    else if (!transfer1 && !transfer2 && stored.IsFloat())
    {
        std::vector<std::pair<uint32_t, float>> linked;
        mLinks.store.CollectLinkedChanges(static_cast<int32_t>(slot), id, linked, stored.GetFloat());
        for (const auto& [linkedId, linkedValue] : linked)
        {
            // A host write moved others the host lists: each reaches it as
            // an edit of its own. Asking the host to reread every value would
            // let it take back writes of its own still on their way.
            const bool hostListed = source == ParamSource::kHost && slot == 0 &&
                                    !IsInternalParamId(linkedId) &&
                                    !IsHiddenFromHost(mLinks.store.GetParamDescriptorById(linkedId));
            mLinks.store.SetParamValueFromSource(hostListed ? ParamSource::kCompleteEdit : source, linkedId,
                                                 ParamValue(linkedValue));
        }
    }
}

void ParamValueSetter::ReleaseNotesOnMidiChannelChange(ParamSource source, uint32_t id)
{
    // Changing the MIDI channel from the editor would leave notes hanging on
    // the old channel.
    if (!IsEditorSource(source))
        return;
    IParameterStore& store = mLinks.store;
    const std::optional<uint32_t> midiChannel =
        store.GetReservedInternalParamId(InternalParamIds::kMidiChannel, 0);
    const std::optional<uint32_t> soundsOff = ParameterDescriptors::FindParamIdByName(
        static_cast<uint32_t>(store.GetSlotInstrument(0)), "VST3_CtrlAllSoundsOff");
    if (!midiChannel || *midiChannel != id || !soundsOff)
        return;
    store.SetParamValueFromSource(ParamSource::kController, *soundsOff, ParamValue(1.0f));
    store.SetParamValueFromSource(ParamSource::kController, *soundsOff, ParamValue(0.0f));
    const std::optional<uint32_t> firstNote = store.GetInternalParamId(InternalParamIds::kKeyboardNote1, 0);
    const size_t internalCount = store.GetInternalParamCount(0);
    for (uint32_t note = 0; firstNote && note < kKeyboardNoteCount; ++note)
    {
        // Only the keyboard's own note parameters follow the first one.
        const uint32_t noteId = *firstNote + note;
        if ((noteId & ~kInternalParamFlag) < internalCount &&
            store.GetParamDescriptorById(noteId).mName == "KeyboardNote" + std::to_string(note + 1))
            store.SetParamValueFromSource(ParamSource::kController, noteId, ParamValue(0.0f));
    }
}

void ParamValueSetter::ForwardToMappingManager(ParamSource source, uint32_t id, uint32_t slot,
                                               const ParamDescriptor& descriptor, const ParamValue& stored)
{
    if (!descriptor.HasAnyMappingRole() || !FeedsMapping(source))
        return;
    IValueMapping& mapping = mLinks.mapping;
    // A preset stores its targets' values beside its macros': the mappings
    // of the sound before must not move them while the values go in.
    if (mLinks.status.IsWritingPresetValues())
    {
        if (descriptor.HasMappingRole(MappingRole::kMacroName))
            mapping.OnMacroNameChanged(id);
        return;
    }
    if (descriptor.HasMappingRole(MappingRole::kMappable))
    {
        if (descriptor.mMappingCount == 1)
            mapping.OnMappedParamChanged(source, id, stored);
        else
            mapping.OnMacroValueChanged(source, id, stored);
    }
    if (descriptor.HasMappingRole(MappingRole::kAmount) ||
        descriptor.HasMappingRole(MappingRole::kEnvelopeAmount) ||
        descriptor.HasMappingRole(MappingRole::kMinimum) || descriptor.HasMappingRole(MappingRole::kMaximum))
        mapping.OnMappingParamChanged(source, id, stored);
    const int32_t target =
        mapping.FindMappedParamByName(descriptor.mMappableParamName, slot, descriptor.mMappingIndex);
    // A base value moves its mapped target from there.
    if (descriptor.HasMappingRole(MappingRole::kBaseValue) && target != -1)
        mapping.PropagateMappedValue(source, static_cast<uint32_t>(target), stored);
    if (descriptor.HasStorageFlag(kParamTransferTarget) && target != -1 &&
        static_cast<uint32_t>(target) != id)
        mLinks.store.SetParamValueFromSource(source, static_cast<uint32_t>(target), stored);
    if (descriptor.HasMappingRole(MappingRole::kMacroName))
        mapping.OnMacroNameChanged(id);
}

bool ParamValueSetter::IsHostEditCandidate(ParamSource source, uint32_t id,
                                           const ParamDescriptor& descriptor) const
{
    // The host hears a learned controller's moves: its automation and its
    // view of the parameter follow them.
    if (IsHostEditSource(source) || source == ParamSource::kMidiLearned)
        return true;
    if (mLinks.host.GetHostKind() != HostFamily::kFlStudio)
        return false;
    // This host also takes the learned controllers, and the pitch bend and
    // mod wheel helpers it cannot automate, as edits.
    bool midiHelper = false;
    const auto& helpers = mLinks.store.GetNormalInternalIds().GetMidiHelpers();
    for (const uint32_t group : {kPitchBendHelper, kModWheelHelper})
    {
        for (const InternalParamIds::MidiHelperEntry& entry : helpers[group])
            midiHelper = midiHelper || (entry.mFound && static_cast<uint32_t>(entry.mId) == id);
    }
    return source == ParamSource::kHost && (descriptor.mVstFlags & kVstCanAutomate) == 0 && midiHelper;
}

void ParamValueSetter::PropagateParamValue(ParamSource source, uint32_t id, uint32_t slot,
                                           const ParamDescriptor& descriptor, const ParamValue& stored)
{
    const bool propagate = descriptor.HasStorageFlag(kAudioSamplePath) ||
                           (IsHostEditCandidate(source, id, descriptor) && IsLive());
    if ((propagate || source == ParamSource::kEngine) && mLinks.status.IsInitialised() &&
        descriptor.HasStorageFlag(kSavedInPreferences))
        mLinks.store.SavePreferenceParam(slot, id);
    if (!propagate)
        return;
    if (slot == 0 && !IsInternalParamId(id))
        SendToHost(source, id, descriptor, stored);
    else
        SendToSlotEngine(source, id, slot, stored);
}

void ParamValueSetter::SendToHost(ParamSource source, uint32_t id, const ParamDescriptor& descriptor,
                                  const ParamValue& stored)
{
    const IControllerStatus& state = mLinks.status;
    if (mLinks.host.GetHostKind() == HostFamily::kProTools && mRecord.mParamIdAutomation != -1 &&
        mRecord.mParamIdAutomation != static_cast<int32_t>(id))
    {
        LogEditSentToProcessorDuringAutomation(id, descriptor.mName,
                                               static_cast<uint32_t>(mRecord.mParamIdAutomation));
        mLinks.engine.PushParamDataToProcessor(id, stored);
    }
    else if (state.IsApplyingState() || state.IsApplyingPreset() || !mLinks.host.CanReachHost())
    {
        // A restored state is the host's own data: no host echoes edits
        // made inside setState, so the engine takes the values here. A
        // preset's values go the same way; the host rereads them all. So do
        // the edits of a host that offers no run loop: the edit could only
        // reach it from inside one of its own calls.
        if (!IsSingleMappedSource(descriptor))
            mLinks.engine.PushToSlotEngine(0, id, stored);
    }
    else if (!IsSingleMappedSource(descriptor))
    {
        // The host was not offered this one to automate and may not list it
        // (Ardour lists none such): the engine takes it here as well.
        if (!mLinks.host.IsHostAutomatable(id))
            mLinks.engine.PushToSlotEngine(0, id, stored);
        if (source == ParamSource::kMidiLearned && stored.IsFloat())
            mLinks.engine.NoteLearnedEcho(id, stored.GetFloat());
        mRecord.mSentEdits[id] = stored.GetFloat();
        LogPerformEdit(id, descriptor.mName);
        const float value = stored.GetFloat();
        if (!mLinks.host.HasHostHandler())
        {
            if (!state.IsInitialising())
                LogPerformEditFailed(id, descriptor.mName, value);
            return;
        }
        // A preset applied before the host's thread takes the edit
        // supersedes it: the host rereads every value after the preset,
        // and an edit it took late would reach the engine after it.
        mLinks.host.CallHost(
            [this, id, value, name = descriptor.mName, initialising = state.IsInitialising(),
             presets = mRecord.mPresetsApplied.load()](Steinberg::Vst::IComponentHandler& handler)
            {
                if (mRecord.mPresetsApplied.load() != presets)
                {
                    BRENVIK_LOG("parameters", kLogInfo, "performEdit(", id,
                                ") dropped: a preset came after it");
                    return;
                }
                mRecord.mPerformingEditValue = value;
                mRecord.mPerformingEditId = id;
                const Steinberg::tresult result = handler.performEdit(id, value);
                mRecord.mPerformingEditId = kInvalidParamId;
                if (result != Steinberg::kResultOk && !initialising)
                    LogPerformEditFailed(id, name, value);
            });
    }
}

void ParamValueSetter::SendToSlotEngine(ParamSource source, uint32_t id, uint32_t slot,
                                        const ParamValue& stored)
{
    if (slot != 0 && IsEditorSource(source) && mLinks.mapping.HasMappingFromSource(id))
        return;
    // The slot's voice cap may send the engine less than the user asked.
    if (const std::optional<float> limited = mLinks.store.FindLimitedValue(id))
    {
        mLinks.engine.PushToSlotEngine(slot, id, ParamValue(*limited));
        return;
    }
    mLinks.engine.PushToSlotEngine(slot, id, stored);
}

bool ParamValueSetter::IsLive() const
{
    return mLinks.status.IsInitialised() && !mLinks.status.IsTerminating();
}

} // namespace Brenvik::WrapperLib
