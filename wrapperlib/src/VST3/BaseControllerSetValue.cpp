#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/ControllerDiagnostics.h"
#include "wrapperlib/src/VST3/PresetManager.h"
#include "wrapperlib/src/actions/PolyLimiter.h"

namespace Brenvik::WrapperLib
{

namespace
{

// MIDI helper groups of the host's pitch bend and mod wheel.
constexpr uint32_t kPitchBendHelper = 0;
constexpr uint32_t kModWheelHelper = 6;
constexpr uint32_t kKeyboardNoteCount = 128;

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

bool IsOneOf(ParamSource source, std::initializer_list<ParamSource> sources)
{
    for (const ParamSource s : sources)
    {
        if (s == source)
            return true;
    }
    return false;
}

void LogSizeMismatch(const ParamDescriptor& descriptor, uint64_t size)
{
    BRENVIK_LOG("parameters", kLogError, "parameter value size set (", size,
                ") is bigger than the param data descriptor size (", descriptor.mDefaultValue.GetDataSize(), ")",
                descriptor.mName);
}

bool IsSingleMappedSource(const ParamDescriptor& descriptor)
{
    return descriptor.HasMappingRole(MappingRole::kMappable) && descriptor.mMappedSlot == -1 &&
           descriptor.mMappingCount == 1;
}

} // namespace

bool BaseController::SetParamValueFromSource(ParamSource source, uint32_t id, const ParamValue& value)
{
    ParamValue copy(value);
    return SetParamValueFromSource(source, id, copy);
}

bool BaseController::ApplyParamValue(ParamSource source, uint32_t id, ParamValue& value,
                                     BaseParameter* parameter, uint32_t slot)
{
    if (parameter == nullptr)
        return false;
    const bool completeEdit = source == ParamSource::kCompleteEdit && componentHandler != nullptr;
    if (completeEdit)
        componentHandler->beginEdit(id);
    // A host gesture opened here is closed on every way out.
    struct EndEditOnExit
    {
        Steinberg::Vst::IComponentHandler* handler;
        uint32_t id;
        ~EndEditOnExit()
        {
            if (handler != nullptr)
                handler->endEdit(id);
        }
    } endEdit{completeEdit ? componentHandler : nullptr, id};
    // Noted on the way out, once the value went to the host or the engine:
    // the engine's values read before it took the change are older.
    struct NoteChangeOnExit
    {
        BaseController* controller;
        uint32_t slot;
        ~NoteChangeOnExit()
        {
            if (controller != nullptr)
                controller->NoteSlotChange(slot);
        }
    } noteChange{IsOneOf(source, {ParamSource::kEngine, ParamSource::kDisplayOnly}) ? nullptr : this, slot};

    if (!IsOneOf(source, {ParamSource::kSilent, ParamSource::kInstrumentChange, ParamSource::kMapping}))
        RecordParameterUndoableChange(source, id, value, false);

    const ParamDescriptor& descriptor = GetParamDescriptorById(id);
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

    if (mHostKind == HostFamily::kProTools && source == ParamSource::kEngine &&
        (descriptor.mVstFlags & kVstProgramChange) != 0)
    {
        HandleProgramChange(id, mProgramChangeChannel, value.GetFloat());
        return true;
    }

    if (source == ParamSource::kHost && !IsInternalParamId(id) && mParamIdAutomation == -1)
    {
        BRENVIK_LOG("parameters", kLogInfo, "Set mParamIdAutomation to ", id);
        mParamIdAutomation = static_cast<int32_t>(id);
    }
    const AutomationIdGuard automationGuard(mParamIdAutomation, source, id);

    // A value only shown while a takeover waits changes no preset.
    if (mPresetManager != nullptr &&
        !IsOneOf(source, {ParamSource::kSilent, ParamSource::kInstrumentChange, ParamSource::kDisplayOnly,
                          ParamSource::kMapping}) &&
        (source != ParamSource::kEngine || descriptor.mUpdatePresetChangeFromEngine))
    {
        bool buildingUi = false;
        for (const ControllerSlot& record : mSlots)
            buildingUi = buildingUi || record.mBuildingUI;
        const bool saved = descriptor.HasStorageFlag(kSavedInState | kSavedInPreset | kSavedInPreferences);
        if (!descriptor.HasStorageFlag(kDoesNotSetModified) && saved && !mPresetLoading && !buildingUi &&
            !mInitialising && !mSlotUpdate &&
            (source == ParamSource::kHost || value != parameter->GetValue()))
            MarkCurrentPresetModified();
    }

    if (source == ParamSource::kDisplayOnly)
    {
        parameter->NotifyListeners(value, source);
        return false;
    }
    const bool quiet = source == ParamSource::kSilent || source == ParamSource::kInstrumentChange;
    parameter->SetParamValue(value, source, quiet ? 0 : BaseParameter::kNotifyAlways);
    // A listener may change the parameter again: V is the value as stored now.
    const ParamValue stored = parameter->GetValue();

    // Hardware part transfer: edits of slot 0 toggle the matching transfer
    // switches of the parts that take them.
    const bool transfer1 = mParamMappingMgr.IsPartTransferOn(1);
    const bool transfer2 = mParamMappingMgr.IsPartTransferOn(2);
    if (!mParamMappingMgr.IsPartTransferOn(0) && (transfer1 || transfer2))
    {
        bool toggled = false;
        float last = 0.0f;
        for (const uint32_t part : {1u, 2u})
        {
            if (mParamMappingMgr.IsPartTransferOn(part) && !mParamMappingMgr.IsExcludedFromTransfer(id))
                toggled = ToggleSlotTransfer(part, descriptor, id, last) || toggled;
        }
        if (toggled)
        {
            std::string text = last == 1.0f ? "On" : "Off";
            text = (transfer1 && transfer2 ? "Part 1 & 2 : " : transfer1 ? "Part 1 " : "Part 2 ") + text;
            // The hardware screen shows display name + ":\n" + text once a
            // hardware output manager is connected.
            PostAccessibilityAnnouncement(descriptor.mDisplayName + text);
        }
    }
    else if (!transfer1 && !transfer2 && stored.IsFloat())
    {
        std::vector<std::pair<uint32_t, float>> linked;
        CollectLinkedChanges(static_cast<int32_t>(slot), id, linked, stored.GetFloat());
        for (const auto& [linkedId, linkedValue] : linked)
            SetParamValueFromSource(source, linkedId, ParamValue(linkedValue));
        // The host's own change, on its thread, moved others that it does
        // not know of: it reads them again before the call returns.
        if (source == ParamSource::kHost && !linked.empty())
            AnnounceRestoredValues();
    }

    // Changing the MIDI channel from the editor would leave notes hanging on
    // the old channel.
    if (IsEditorSource(source))
    {
        const std::optional<uint32_t> midiChannel = GetReservedInternalParamId(InternalParamIds::kMidiChannel, 0);
        const std::optional<uint32_t> soundsOff = ParameterDescriptors::FindParamIdByName(
            static_cast<uint32_t>(mSlots[0].mInstrumentId), "VST3_CtrlAllSoundsOff");
        if (midiChannel && *midiChannel == id && soundsOff)
        {
            SetParamValueFromSource(ParamSource::kController, *soundsOff, ParamValue(1.0f));
            SetParamValueFromSource(ParamSource::kController, *soundsOff, ParamValue(0.0f));
            const std::optional<uint32_t> firstNote = GetInternalParamId(InternalParamIds::kKeyboardNote1, 0);
            const size_t internalCount = mSlots[0].mInternalParameters.size();
            for (uint32_t note = 0; firstNote && note < kKeyboardNoteCount; ++note)
            {
                // Only the keyboard's own note parameters follow the first one.
                const uint32_t noteId = *firstNote + note;
                if ((noteId & ~kInternalParamFlag) < internalCount &&
                    GetParamDescriptorById(noteId).mName == "KeyboardNote" + std::to_string(note + 1))
                    SetParamValueFromSource(ParamSource::kController, noteId, ParamValue(0.0f));
            }
        }
    }

    if (descriptor.HasAnyMappingRole() &&
        !IsOneOf(source, {ParamSource::kSilent, ParamSource::kInstrumentChange, ParamSource::kDisplayOnly,
                          ParamSource::kMapping, ParamSource::kMappedTarget}))
    {
        if (descriptor.HasMappingRole(MappingRole::kMappable))
        {
            if (descriptor.mMappingCount == 1)
                mParamMappingMgr.OnMappedParamChanged(source, id, stored);
            else
                mParamMappingMgr.OnMacroValueChanged(source, id, stored);
        }
        if (descriptor.HasMappingRole(MappingRole::kAmount) ||
            descriptor.HasMappingRole(MappingRole::kEnvelopeAmount) ||
            descriptor.HasMappingRole(MappingRole::kMinimum) ||
            descriptor.HasMappingRole(MappingRole::kMaximum))
            mParamMappingMgr.OnMappingParamChanged(source, id, stored);
        const int32_t target =
            mParamMappingMgr.FindMappedParamByName(descriptor.mMappingParamName, slot, descriptor.mMappingIndex);
        // A base value moves its mapped target from there.
        if (descriptor.HasMappingRole(MappingRole::kBaseValue) && target != -1)
            mParamMappingMgr.PropagateMappedValue(source, static_cast<uint32_t>(target), stored);
        if (descriptor.HasStorageFlag(kParamTransferTarget) && target != -1 && static_cast<uint32_t>(target) != id)
            SetParamValueFromSource(source, static_cast<uint32_t>(target), stored);
        if (descriptor.HasMappingRole(MappingRole::kMacroName))
            mParamMappingMgr.OnMacroNameChanged(id);
    }
    bool candidate =
        IsEditorSource(source) ||
        IsOneOf(source, {ParamSource::kController, ParamSource::kMappedTarget, ParamSource::kCompleteEdit});
    if (mHostKind == HostFamily::kFlStudio)
    {
        bool midiHelper = false;
        const auto& helpers = mInternalIds.GetMidiHelpers();
        for (const uint32_t group : {kPitchBendHelper, kModWheelHelper})
        {
            for (const InternalParamIds::MidiHelperEntry& entry : helpers[group])
                midiHelper = midiHelper || (entry.mFound && static_cast<uint32_t>(entry.mId) == id);
        }
        candidate =
            candidate || source == ParamSource::kMidiLearned ||
            (source == ParamSource::kHost && (descriptor.mVstFlags & kVstCanAutomate) == 0 && midiHelper);
    }

    const bool propagate = descriptor.HasStorageFlag(kAudioSamplePath) ||
                           (candidate && mInitialised && !mTerminating.load(std::memory_order_acquire));
    if ((propagate || source == ParamSource::kEngine) && mInitialised &&
        descriptor.HasStorageFlag(kSavedInPreferences))
        SavePreferenceParams(slot, id);
    if (!propagate)
        return true;

    if (slot == 0 && !IsInternalParamId(id))
    {
        if (mHostKind == HostFamily::kProTools && mParamIdAutomation != -1 &&
            mParamIdAutomation != static_cast<int32_t>(id))
        {
            LogEditSentToProcessorDuringAutomation(id, descriptor.mName, static_cast<uint32_t>(mParamIdAutomation));
            PushParamDataToProcessor(id, stored);
        }
        else if (IsApplyingState())
        {
            // A restored state is the host's own data: no host echoes edits
            // made inside setState, so the engine takes the values here.
            if (!IsSingleMappedSource(descriptor))
                PushToSlotEngine(0, id, stored);
        }
        else if (!IsSingleMappedSource(descriptor))
        {
            mPerformingEditId = id;
            LogPerformEdit(id, descriptor.mName);
            const Steinberg::tresult result =
                componentHandler != nullptr ? componentHandler->performEdit(id, stored.GetFloat())
                                            : Steinberg::kResultFalse;
            mPerformingEditId = kInvalidParamId;
            if (result != Steinberg::kResultOk && !mInitialising)
                LogPerformEditFailed(id, descriptor.mName, stored.GetFloat());
        }
        return true;
    }

    if (slot != 0 && IsEditorSource(source) && mParamMappingMgr.HasMappingFromSource(id))
        return true;
    // The slot's voice cap may send the engine less than the user asked.
    if (const std::optional<float> limited = FindLimitedValue(id))
    {
        PushToSlotEngine(slot, id, ParamValue(*limited));
        return true;
    }
    PushToSlotEngine(slot, id, stored);
    return true;
}

std::optional<float> BaseController::FindLimitedValue(uint32_t id) const
{
    const uint32_t slot = GetSlotOfParamId(id);
    if (slot >= InternalParamIds::kSlotCount || mSlots[slot].mPolyLimiter == nullptr)
        return std::nullopt;
    return mSlots[slot].mPolyLimiter->GetLimitedValue(id);
}

void BaseController::PushToSlotEngine(uint32_t slot, uint32_t id, const ParamValue& value)
{
    // An engine still to be bound takes every value with its binding.
    if (mPlugInsManager != nullptr)
    {
        if (slot >= mPlugInsManager->GetSlotCount())
            return;
        const SlotEngine& engine = mPlugInsManager->ActiveSlot(slot);
        if (engine.IsEmpty() || engine.needsBinding)
            return;
    }
    PushParamDataToProcessor(id, value);
}

void BaseController::MarkCurrentPresetModified()
{
    if (mPresetManager != nullptr)
        mPresetManager->SetCurrentPresetModified(true);
}

void BaseController::RequestSlotReset(int32_t slot, ParamSource source,
                                      const std::function<void()>& completion)
{
    if (slot == 0)
    {
        for (ControllerSlot& record : mSlots)
            record.mResetPending = true;
    }
    else if (slot > 0 && slot < static_cast<int32_t>(InternalParamIds::kSlotCount))
    {
        mSlots[static_cast<uint32_t>(slot)].mResetPending = true;
    }
    ResetSlots(slot, source, completion);
}

void BaseController::RefreshSlotParameters(uint32_t slot, ParamSource source,
                                           const std::function<void()>& completion)
{
    if (slot >= InternalParamIds::kSlotCount)
        return;
    const std::optional<uint32_t> presetLoading = GetInternalParamId(InternalParamIds::kPresetLoading,
                                                                      static_cast<int32_t>(slot));
    // Slots 1 and 2 take their values as one block, as a preset load would.
    const bool markLoading = slot != 0 && !mPresetLoading && presetLoading;
    if (markLoading)
    {
        BRENVIK_LOG("gui", kLogNotice, "[Controller] set param PresetLoading to 1");
        SetParamValueFromSource(ParamSource::kMapping, *presetLoading, ParamValue(1.0f));
    }

    ControllerSlot& record = mSlots[slot];
    record.mResetPending = false;
    if (record.mInstrumentId != 0)
    {
        const auto notify = [&](BaseParameter& parameter, uint32_t id, bool optimizeTest)
        {
            const ParamDescriptor& descriptor = GetParamDescriptor(id, record.mInstrumentId);
            if (descriptor.HasStorageFlag(kIgnoredOnLoad))
                return;
            if (optimizeTest && descriptor.HasStorageFlag(kOptimizedLoad) && !parameter.HasChangedSinceNotified())
                return;
            if (source == ParamSource::kInstrumentChange &&
                !(descriptor.HasStorageFlag(kSavedInPreset) ||
                  (descriptor.HasStorageFlag(kSavedInState) && mInitialised && mPresetLoading)))
                return;
            parameter.NotifyListeners(parameter.GetValue(), source);
        };

        const uint32_t offset = slot * kParamIdsPerSlot;
        for (size_t k = 0; k < record.mInternalParameters.size(); ++k)
            notify(record.mInternalParameters[k], kInternalParamFlag | (offset + static_cast<uint32_t>(k)),
                   source != ParamSource::kSilent);
        if (completion)
            completion();
        if (slot == 0)
        {
            for (int32_t k = 0; k < parameters.getParameterCount(); ++k)
            {
                if (auto* vst = dynamic_cast<VstParam*>(parameters.getParameterByIndex(k)))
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
        SetParamValueFromSource(ParamSource::kMapping, *presetLoading, ParamValue(0.0f));
    }
}

} // namespace Brenvik::WrapperLib
