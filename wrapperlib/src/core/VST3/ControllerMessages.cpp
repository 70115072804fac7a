/*
 * Carries the controller's work over to the message thread. A request from another thread is
 * queued through the listener and comes back in handleMessage; one made on the message thread, or
 * while no message loop runs, is handled at once, and both meet in HandleControllerMessage, which
 * calls the linked interfaces. Timer callbacks pass through the listener too. The sample rate
 * notice takes this path, while the preview mode switch posts through a linked target.
 * CreateListener has to run before another thread posts, or the message is dropped with a warning.
 */
#include "wrapperlib/src/core/VST3/ControllerMessages.h"
#include "wrapperlib/src/core/VST3/Host/IHostCalls.h"

#include <exception>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Utils/StandaloneHostNotifier.h"
#include "jucebrenviklib/src/model/basics/InstrumentVariations.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/BaseControllerMessageListener.h"
#include "wrapperlib/src/core/VST3/EditorLink.h"
#include "wrapperlib/src/core/VST3/IControllerEditor.h"
#include "wrapperlib/src/core/VST3/IControllerMessageTargets.h"
#include "wrapperlib/src/core/VST3/IControllerSubsystems.h"
#include "wrapperlib/src/core/VST3/IControllerTimerTargets.h"
#include "wrapperlib/src/core/VST3/Parameters/IParameterStore.h"
#include "wrapperlib/src/core/VST3/Parameters/IParametersModifier.h"
#include "wrapperlib/src/core/VST3/Parameters/InternalParamIds.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/State/HostState.h"
#include "wrapperlib/src/model/Params/BaseParameter.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr int32_t kNotifyMinSampleRate = 17;
constexpr int32_t kNotifyMaxSampleRate = 18;
constexpr int32_t kNotifyOpenAudioSettings = 0;

// Runs the work at once on the calling thread and turns what it throws into a log line beginning
// with the given name. Changes made before the throw stay in place.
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
        // Reached for thrown values not derived from std::exception, which have no text to log.
        BRENVIK_LOG("internal", kLogError, what, " failed");
    }
}

} // namespace

// Stops the timers while this object is still whole, since timerCallback uses its members. A timer
// id added to ControllerMessages belongs in this list too.
BaseControllerMessageListener::~BaseControllerMessageListener()
{
    stopTimer(ControllerMessages::kEngineSwapTimer);
    stopTimer(ControllerMessages::kHardwarePresetTimer);
    stopTimer(ControllerMessages::kEditorFocusTimer);
    stopTimer(ControllerMessages::kHardwareSlotTimer);
    stopTimer(ControllerMessages::kAudioPreviewTimer);
    // juce::MessageListener's own destructor drops the messages still queued.
}

void BaseControllerMessageListener::handleMessage(const juce::Message& message)
{
    if (mMessages == nullptr)
        return;
    auto* controllerMessage = dynamic_cast<const PostMessageToMessageQueue*>(&message);
    // Messages of a foreign type give null from the cast and are ignored. The bound is the highest
    // kind accepted from the queue: a kind numbered above it is dropped here, though a direct call
    // would still handle it.
    if (controllerMessage == nullptr ||
        controllerMessage->mKind > ControllerMessages::kLoadMonoStereoDefaultPreset)
        return;
    // JUCE hands the message over as const. Those posted by PostControllerMessage are created
    // non-const, so the cast is well defined for them.
    RunGuarded(
        "Controller message", [&]
        { mMessages->HandleControllerMessage(const_cast<PostMessageToMessageQueue&>(*controllerMessage)); });
}

void BaseControllerMessageListener::timerCallback(int timerId)
{
    // The last id is the upper bound, so a timer numbered above it would fire without effect.
    if (mMessages == nullptr || timerId < 0 || timerId > ControllerMessages::kAudioPreviewTimer)
        return;
    RunGuarded("Controller timer", [&] { mMessages->OnControllerTimer(timerId); });
}

ControllerMessages::ControllerMessages(Links links) : mLinks(std::move(links))
{
}

ControllerMessages::~ControllerMessages() = default;

// Without a running message loop a posted message would not be delivered, so the work is then done
// on the calling thread.
bool ControllerMessages::MustPost()
{
    return MessageThread::IsRunning() && !MessageThread::IsMessageThread();
}

// A second call replaces the listener, and the destructor of the former one stops its timers.
void ControllerMessages::CreateListener()
{
    mListener = std::make_unique<BaseControllerMessageListener>(this);
}

void ControllerMessages::PostControllerMessage(int32_t kind, int32_t intValue, float floatValue)
{
    // Marked on the calling thread before the message is queued, so the pending reset can be seen
    // before the message thread carries it out.
    if (kind == kResetSlots)
    {
        mLinks.messages.MarkSlotsResetPending();
    }
    // ResetSlots gets this value as its first argument. The kinds that set a parameter read their
    // id from it, which callers of this function have no way to pass.
    const int32_t second = kind == kResetSlots ? 0 : -1;
    if (MustPost())
    {
        if (mListener == nullptr)
        {
            BRENVIK_LOG("message", kLogWarning, "No message listener: message ", kind, " dropped");
            return;
        }
        // postMessage takes ownership, so the message is not deleted here.
        mListener->postMessage(new PostMessageToMessageQueue(kind, intValue, second, ParamValue(floatValue)));
        return;
    }
    // Handled before this function returns. RunGuarded is not in this path, so an exception
    // reaches the caller.
    PostMessageToMessageQueue message(kind, intValue, second, ParamValue(floatValue));
    HandleControllerMessage(message);
}

void ControllerMessages::HandleControllerMessage(PostMessageToMessageQueue& message)
{
    switch (message.mKind)
    {
    case kSetParamFromSource:
        mLinks.messages.SetParamValueFromSource(SourceOfCode(message.mFirstValue),
                                                static_cast<uint32_t>(message.mSecondValue), message.mValue);
        break;
    case kSetParamValue:
        mLinks.messages.SetParamValue(SourceOfCode(message.mFirstValue),
                                      static_cast<uint32_t>(message.mSecondValue), message.mValue);
        break;
    case kRestoreState:
        mLinks.messages.ApplyRestoredState();
        break;
    case kResetSlots:
        mLinks.messages.ResetSlots(message.mSecondValue, SourceOfCode(message.mFirstValue));
        break;
    case kSampleRateNotice:
        NotifySamplerateUnsupported();
        break;
    case kLoadMonoStereoDefaultPreset:
    {
        const float v = message.mValue.GetFloat();
        // The value encodes the channel layout: 1 for mono, 0.5 for mono to stereo, 0 for stereo,
        // the last accepted for one host family alone. Written as a negated list of equalities, it
        // also rejects NaN, which equals nothing.
        if (!(v == 1.0f || v == 0.5f || (v == 0.0f && mLinks.messages.GetHostKind() == HostFamily::kReaper)))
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

// Works in a fixed order: choose the default preset by name, set the "Variations" parameter, store
// the matching variation index in the current preset id, then apply the preset.
void ControllerMessages::LoadMonoStereoDefaultPreset(float v)
{
    HostState& hostState = mLinks.messages.GetHostState();
    // The host's own state wins over the default for the channel layout.
    if (hostState.IsStateRestored())
        return;
    bool found = false;
    if (v == 1.0f)
        found = mLinks.messages.InitDefaultPreset("Mono");
    else if (v == 0.5f)
        found =
            mLinks.messages.InitDefaultPreset("MonoToStereo") || mLinks.messages.InitDefaultPreset("Stereo");
    else
        found = mLinks.messages.InitDefaultPreset("Stereo");
    // Last resort when no preset for the layout exists; its result is not checked, and the steps
    // below run either way.
    if (!found)
        mLinks.messages.InitDefaultPreset("Factory");
    BRENVIK_LOG("state", kLogInfo, "[loadMonoStereoDefault] Bank:", hostState.GetDefaultPreset().id.pack,
                " Preset:", hostState.GetDefaultPreset().id.name);

    const int32_t instrument = mLinks.store.GetSlotInstrument(0);
    const ParameterDescriptors& registry =
        ParameterDescriptors::GetDescriptors(static_cast<uint32_t>(instrument));
    const auto& internals = registry.GetInternalParamDescriptors();
    for (uint32_t index = 0; index < internals.size(); ++index)
    {
        if (internals[index].mName != "Variations")
            continue;
        // The position in the descriptor table becomes the id: index 3 gives 0x80000003. The loop
        // does not stop at a match, so further descriptors of the same name are set as well.
        const uint32_t id = kInternalParamFlag | index;
        if (BaseParameter* parameter = mLinks.messages.GetParameter(id))
        {
            // Has to come before SetParamValue, since it compares with the old value. A value that
            // is not a float counts as changed.
            if (!parameter->GetValue().IsFloat() || parameter->GetValue().GetFloat() != v)
                parameter->MarkChangedSinceNotified();
            ParamValue value(v);
            parameter->SetParamValue(value, ParamSource::kController, 1);
        }
    }
    const JuceBrenvikLib::VariationInfo* variations = JuceBrenvikLib::FindInstrumentVariations(
        static_cast<int32_t>(ControllerDescriptors::kProductInstrumentId));
    PresetManager* presets = mLinks.subsystems.GetPresetManager();
    // The check for an empty list keeps size() - 1 below from wrapping around to a huge number.
    if (variations != nullptr && !variations->variationNames.empty() && presets != nullptr)
    {
        JuceBrenvikLib::PresetDataId id = presets->GetCurrentPreset().id;
        // Spreads 0 to 1 over the list and cuts off the fraction: with three names 0, 0.5 and 1
        // give 0, 1 and 2; with two names 0.5 gives 0.
        id.variationIndex =
            static_cast<int32_t>(static_cast<float>(variations->variationNames.size() - 1) * v);
        presets->SetCurrentPresetId(id, ControllerDescriptors::kProductInstrumentId);
    }
    mLinks.messages.ApplyDefaultPreset();
}

void ControllerMessages::OnControllerTimer(int32_t timerId)
{
    switch (timerId)
    {
    case kEngineSwapTimer:
        // The two timers that stop themselves read their results in opposite ways: false here
        // means no swap is left to finish, while true from FocusEditor means it is done. Until
        // then they keep firing.
        if (!mLinks.timers.FinishEngineSwaps() && mListener != nullptr)
            mListener->stopTimer(kEngineSwapTimer);
        break;
    case kHardwarePresetTimer:
        mLinks.timers.LoadHardwareSelectedPreset();
        break;
    case kEditorFocusTimer:
        if (mLinks.timers.FocusEditor() && mListener != nullptr)
            mListener->stopTimer(kEditorFocusTimer);
        break;
    case kHardwareSlotTimer:
        // The part button is held.
        mLinks.timers.OnHardwarePartButtonHeld();
        break;
    case kAudioPreviewTimer:
        mLinks.timers.ReleaseUrlAudioStreams();
        break;
    default:
        break;
    }
}

void ControllerMessages::CheckSampleRate(double rate)
{
    // Both limits count as supported.
    if (rate < mMinSampleRate || rate > mMaxSampleRate)
    {
        // exchange returns the former value, so of several unsupported checks in a row, even from
        // different threads, one posts the notice. Once armed, with a range of 44100 to 96000, the
        // rates 192000, 192000, 48000, 192000 post twice: the third arms the flag again.
        if (mSampleRateNoticeArmed.exchange(false))
            PostControllerMessage(kSampleRateNotice, ToCode(ParamSource::kEngine), 0.0f);
        return;
    }
    mSampleRateNoticeArmed = true;
    if (IControllerEditor* editor = mLinks.messages.GetEditorLink().GetEditor())
        editor->HideUnsupportedRateNotice();
}

void ControllerMessages::NotifySamplerateUnsupported()
{
    // A supported rate came in after the notice was posted.
    if (mSampleRateNoticeArmed)
        return;
    if (IControllerEditor* editor = mLinks.messages.GetEditorLink().GetEditor())
        editor->ShowUnsupportedRateNotice();
    // Sent also when no editor is open; the flag tells a VST3 host that the plug-in's latency has
    // changed.
    mLinks.host.RestartHost(Steinberg::Vst::kLatencyChanged);
}

bool ControllerMessages::OnSampleRateNoticeOk()
{
    EditorLink& editorLink = mLinks.messages.GetEditorLink();
    if (mLinks.messages.GetHostName() != kStandaloneHostName || !editorLink.HasView())
        return true;
    // The limits go out first, so they have been sent by the time the audio settings are asked
    // for.
    NotifySampleRateRange();
    editorLink.GetEditor()->NotifyStandaloneHost(kNotifyOpenAudioSettings);
    return true;
}

void ControllerMessages::NotifySampleRateRange()
{
    // Whole hertz, as the shell reads them.
    const auto lowest = static_cast<int32_t>(mMinSampleRate);
    const auto highest = static_cast<int32_t>(mMaxSampleRate);
    JuceBrenvikLib::StandaloneHostNotifier& notifier = mLinks.messages.GetStandaloneHostNotifier();
    // The receiver gets an address and a byte count, so the type of these locals is part of the
    // format. The casts above cut toward zero: 44100.5 goes out as 44100.
    notifier.Notify(kNotifyMinSampleRate, &lowest, sizeof(lowest));
    notifier.Notify(kNotifyMaxSampleRate, &highest, sizeof(highest));
}

// Does not check the current rate again; the new limits count from the next CheckSampleRate.
void ControllerMessages::SetSampleRateRange(float minRate, float maxRate)
{
    mMinSampleRate = minRate;
    mMaxSampleRate = maxRate;
}

void ControllerMessages::PreviewModeChanged(bool storePreview)
{
    // Stored before the reaction is run or posted, because the reaction reads the mode back
    // instead of receiving it. After two quick changes, a late reaction acts on the newer mode.
    mStorePreviewMode.store(storePreview ? 1 : 0, std::memory_order_release);
    if (MessageThread::IsMessageThread())
        RunStorePreviewReaction();
    else
        mLinks.messages.PostStorePreviewReaction();
}

void ControllerMessages::RunStorePreviewReaction()
{
    if (PresetManager* presets = mLinks.subsystems.GetPresetManager())
        presets->SendMessage(PresetManager::kPresetListChangedMessage);
    const bool previewing = IsStorePreviewMode();
    // Views are dropped on entering preview, not on leaving it. Counting starts at 1, so slot 0
    // keeps its view.
    if (previewing)
        for (uint32_t slot = 1; slot < InternalParamIds::kSlotCount; ++slot)
            mLinks.messages.GetEditorLink().DropSlotView(slot);
    // The editor shows the preview from this parameter.
    if (const std::optional<uint32_t> mode =
            mLinks.store.GetReservedInternalParamId(static_cast<int32_t>(InternalParamIds::kPreviewMode), 0))
    {
        // A store without this reserved parameter gives an empty optional, and the step is
        // skipped.
        ParamValue value(previewing ? 1.0f : 0.0f);
        mLinks.messages.SetParamValueFromSource(ParamSource::kController, *mode, value);
    }
}

} // namespace Brenvik::WrapperLib
