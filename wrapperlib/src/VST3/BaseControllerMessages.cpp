#include <exception>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/basics/InstrumentVariations.h"
#include "wrapperlib/src/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/GUI/MessageThread.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/BaseControllerMessageListener.h"
#include "wrapperlib/src/VST3/PresetManager.h"

namespace Brenvik::WrapperLib
{

namespace
{

// Work reaches the message thread as a message when it starts elsewhere
// while the plug-in's message loop runs.
bool MustPost()
{
    return MessageThread::IsRunning() && !MessageThread::IsMessageThread();
}

// The report of ParameterDescriptors::GetSlotIdFromParamId, for a slot the
// value setters refuse.
void LogOutOfRangeSlot(uint32_t slot, uint32_t slotCount)
{
    BRENVIK_LOG("internal", kLogError, "ParameterDescriptors", ':', 789, " [", "GetSlotIdFromParamId", "] ",
                "out of range slot id ", "\n[LOG] ## outSlotId = ", slot, "\n[LOG] ## mSlotNb = ", slotCount);
}

template <typename Work> void RunGuarded(const char* what, Work&& work)
{
    // Nothing the controller's work throws may reach the toolkit's loop.
    try
    {
        work();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("internal", kLogError, what, " failed: ", error.what());
    }
    catch (...)
    {
        BRENVIK_LOG("internal", kLogError, what, " failed");
    }
}

} // namespace

BaseControllerMessageListener::~BaseControllerMessageListener()
{
    stopTimer(BaseController::kEngineSwapTimer);
    stopTimer(BaseController::kHardwarePresetTimer);
    stopTimer(BaseController::kEditorFocusTimer);
    stopTimer(BaseController::kHardwareSlotTimer);
    stopTimer(BaseController::kAudioPreviewTimer);
    // juce::MessageListener's own destructor drops the messages still queued.
}

void BaseControllerMessageListener::handleMessage(const juce::Message& message)
{
    if (mController == nullptr)
        return;
    auto* controllerMessage = dynamic_cast<const PostMessageToMessageQueue*>(&message);
    if (controllerMessage == nullptr ||
        controllerMessage->mKind > BaseController::kLoadMonoStereoDefaultPreset)
        return;
    RunGuarded("Controller message",
               [&] {
                   mController->HandleControllerMessage(
                       const_cast<PostMessageToMessageQueue&>(*controllerMessage));
               });
}

void BaseControllerMessageListener::timerCallback(int timerId)
{
    if (mController == nullptr || timerId < 0 || timerId > BaseController::kAudioPreviewTimer)
        return;
    RunGuarded("Controller timer", [&] { mController->OnControllerTimer(timerId); });
}

void BaseController::PostControllerMessage(int32_t kind, int32_t intValue, float floatValue)
{
    if (kind == kResetSlots)
    {
        for (ControllerSlot& slot : mSlots)
            slot.mResetPending = true;
    }
    const int32_t second = kind == kResetSlots ? 0 : -1;
    if (MustPost())
    {
        if (mMessageListener == nullptr)
        {
            BRENVIK_LOG("message", kLogWarning, "No message listener: message ", kind, " dropped");
            return;
        }
        mMessageListener->postMessage(
            new PostMessageToMessageQueue(kind, intValue, second, ParamValue(floatValue)));
        return;
    }
    PostMessageToMessageQueue message(kind, intValue, second, ParamValue(floatValue));
    HandleControllerMessage(message);
}

bool BaseController::SetParamValue(ParamSource source, uint32_t id, ParamValue& value)
{
    if (MustPost())
    {
        if (mMessageListener == nullptr)
            return false;
        mMessageListener->postMessage(new PostMessageToMessageQueue(
            kSetParamValue, ToCode(source), static_cast<int32_t>(id), std::move(value)));
        return true;
    }
    const uint32_t slot = GetSlotOfParamId(id);
    if (slot >= mDescriptors.mSlotNb)
    {
        LogOutOfRangeSlot(slot, mDescriptors.mSlotNb);
        return false;
    }
    BaseParameter* parameter = mParameters.FindParamEntry(id, GetSlotData(slot));
    if (parameter == nullptr || parameter->GetValue().IsFloat() != value.IsFloat())
        return false;
    if (parameter->GetValue() == value)
        return true;
    return mValueSetter.ApplyParamValue(source, id, value, parameter, slot);
}

bool BaseController::SetParamValueFromSource(ParamSource source, uint32_t id, ParamValue& value)
{
    if (MustPost())
    {
        if (mMessageListener == nullptr)
            return false;
        mMessageListener->postMessage(new PostMessageToMessageQueue(
            kSetParamFromSource, ToCode(source), static_cast<int32_t>(id), std::move(value)));
        return true;
    }
    // The six low bits never carry a slot.
    const uint32_t slot = ((id & ~kInternalParamFlag) & ~0x3Fu) / kParamIdsPerSlot;
    if (slot >= mDescriptors.mSlotNb)
    {
        LogOutOfRangeSlot(slot, mDescriptors.mSlotNb);
        return false;
    }
    // Values always go to the normal parameter set.
    SlotData slotData;
    slotData.mSlot = &mSlots[slot];
    slotData.mVstParameters = &parameters;
    slotData.mListenerRegistry = mListenerRegistry.get();
    slotData.mSlotId = static_cast<int32_t>(slot);
    return mValueSetter.ApplyParamValue(source, id, value, mParameters.FindParamEntry(id, slotData), slot);
}

void BaseController::HandleControllerMessage(PostMessageToMessageQueue& message)
{
    switch (message.mKind)
    {
    case kSetParamFromSource:
        SetParamValueFromSource(SourceOfCode(message.mFirstValue),
                                static_cast<uint32_t>(message.mSecondValue), message.mValue);
        break;
    case kSetParamValue:
        SetParamValue(SourceOfCode(message.mFirstValue), static_cast<uint32_t>(message.mSecondValue),
                      message.mValue);
        break;
    case kRestoreState:
        ApplyRestoredState();
        break;
    case kResetSlots:
        mInstruments.ResetSlots(message.mSecondValue, SourceOfCode(message.mFirstValue), {});
        break;
    case kSampleRateNotice:
        NotifySamplerateUnsupported();
        break;
    case kLoadMonoStereoDefaultPreset:
    {
        const float v = message.mValue.GetFloat();
        if (!(v == 1.0f || v == 0.5f || (v == 0.0f && mHostKind == HostFamily::kReaper)))
        {
            BRENVIK_LOG(
                "preset", kLogWarning,
                "Unknown value sent to message eLoadMonoStereoDefaultPreset in BaseController, will not "
                "load a default preset.");
            break;
        }
        LoadMonoStereoDefaultPreset(v);
        break;
    }
    default:
        break;
    }
}

void BaseController::LoadMonoStereoDefaultPreset(float v)
{
    // The host's own state wins over the default for the channel layout.
    if (mHostState.IsStateRestored())
        return;
    bool found = false;
    if (v == 1.0f)
        found = InitDefaultPreset("Mono");
    else if (v == 0.5f)
        found = InitDefaultPreset("MonoToStereo") || InitDefaultPreset("Stereo");
    else
        found = InitDefaultPreset("Stereo");
    if (!found)
        InitDefaultPreset("Factory");
    BRENVIK_LOG("state", kLogInfo, "[loadMonoStereoDefault] Bank:", mHostState.GetDefaultPreset().id.pack,
                " Preset:", mHostState.GetDefaultPreset().id.name);

    const int32_t instrument = mSlots[0].mInstrumentId;
    const ParameterDescriptors& registry =
        ParameterDescriptors::GetDescriptors(static_cast<uint32_t>(instrument));
    const auto& internals = registry.GetInternalParamDescriptors();
    for (uint32_t index = 0; index < internals.size(); ++index)
    {
        if (internals[index].mName != "Variations")
            continue;
        const uint32_t id = kInternalParamFlag | index;
        if (BaseParameter* parameter = GetParameter(id))
        {
            if (!parameter->GetValue().IsFloat() || parameter->GetValue().GetFloat() != v)
                parameter->MarkChangedSinceNotified();
            ParamValue value(v);
            parameter->SetParamValue(value, ParamSource::kController, 1);
        }
    }
    const JuceBrenvikLib::VariationInfo* variations = JuceBrenvikLib::FindInstrumentVariations(
        static_cast<int32_t>(ControllerDescriptors::kProductInstrumentId));
    if (variations != nullptr && !variations->variationNames.empty() && mPresetManager != nullptr)
    {
        JuceBrenvikLib::PresetDataId id = mPresetManager->GetCurrentPreset().id;
        id.variationIndex =
            static_cast<int32_t>(static_cast<float>(variations->variationNames.size() - 1) * v);
        mPresetManager->SetCurrentPresetId(id, ControllerDescriptors::kProductInstrumentId);
    }
    setStateFromPresetData(mHostState.GetDefaultPreset(), false);
}

void BaseController::OnControllerTimer(int32_t timerId)
{
    switch (timerId)
    {
    case kEngineSwapTimer:
        if (!mEngineSwitch.FinishEngineSwaps() && mMessageListener != nullptr)
            mMessageListener->stopTimer(kEngineSwapTimer);
        break;
    case kHardwarePresetTimer:
        mHardwareControls.LoadHardwareSelectedPreset(true);
        break;
    case kHardwareSlotTimer:
        // The part button is held.
        mHardwareControls.OnHardwarePartButtonHeld();
        break;
    case kAudioPreviewTimer:
        ReleaseUrlAudioStreams();
        break;
    default:
        // The editor's focus needs an editor, which this controller does
        // not have open.
        break;
    }
}

} // namespace Brenvik::WrapperLib
