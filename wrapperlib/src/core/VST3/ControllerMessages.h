#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace Brenvik::WrapperLib
{

class BaseControllerMessageListener;
class IControllerMessageTargets;
class IControllerSubsystems;
class IControllerTimerTargets;
class IHostCalls;
class IParameterStore;
struct PostMessageToMessageQueue;

// The controller's hop to the message thread and its timers: work started
// on another thread becomes a message the listener runs there, on the
// message thread (or without a message manager) it runs at once. It also
// holds the sample-rate check, whose notice is one of the messages, and the
// store preview's mode, whose reaction hops the same way.
class ControllerMessages
{
public:
    // Kinds of PostMessageToMessageQueue.
    enum MessageKind : int32_t
    {
        kSetParamFromSource = 0,
        kSetParamValue = 1,
        kRestoreState = 2,
        kResetSlots = 3,
        kSampleRateNotice = 4,
        kLoadMonoStereoDefaultPreset = 5,
    };

    // Timers of the message listener.
    enum TimerId : int32_t
    {
        kEngineSwapTimer = 0,
        kHardwarePresetTimer = 1,
        kEditorFocusTimer = 2,
        kHardwareSlotTimer = 3,
        kAudioPreviewTimer = 4,
    };

    // What of the controller the messages and timers drive.
    struct Links
    {
        IParameterStore& store;
        IControllerSubsystems& subsystems;
        // Asked to restart the component when the latency changes.
        IHostCalls& host;
        IControllerMessageTargets& messages;
        IControllerTimerTargets& timers;
    };
    explicit ControllerMessages(Links links);
    ~ControllerMessages();
    ControllerMessages(const ControllerMessages&) = delete;
    ControllerMessages& operator=(const ControllerMessages&) = delete;

    // Made by initialize, dropped on the message thread by the controller's
    // destructor; tests set it themselves.
    void CreateListener();
    // Whether work must be posted: off the message thread while the
    // plug-in's message loop runs.
    static bool MustPost();
    std::unique_ptr<BaseControllerMessageListener>& GetListenerHolder() { return mListener; }
    BaseControllerMessageListener* GetListener() const { return mListener.get(); }

    void PostControllerMessage(int32_t kind, int32_t intValue, float floatValue);
    void HandleControllerMessage(PostMessageToMessageQueue& message);
    void OnControllerTimer(int32_t timerId);
    // The default preset of the host's channel layout: v 1.0 mono, 0.5 mono
    // to stereo, 0.0 stereo; nothing once a state was restored.
    void LoadMonoStereoDefaultPreset(float v);

    // The supported-rate rule of setupProcessing: outside the range the
    // notice is posted once per stretch of unsupported rates.
    void CheckSampleRate(double rate);
    // Tells the user that the host's sample rate is not supported (in the
    // editor when it is open) and asks the host to restart the component.
    void NotifySamplerateUnsupported();
    // The Ok button of the unsupported-rate notice: in the stand-alone shell
    // with the editor open, the shell hears the supported range (17, 18, in
    // whole hertz) and is asked to open its audio settings (0). True.
    bool OnSampleRateNoticeOk();
    // The range of slot 0's engine, read when processing is made.
    void SetSampleRateRange(float minRate, float maxRate);
    // Tells the stand-alone shell that range (17, 18, in whole hertz).
    void NotifySampleRateRange();
    float GetMinSampleRate() const { return mMinSampleRate; }
    float GetMaxSampleRate() const { return mMaxSampleRate; }
    // False from an unsupported rate until a supported one comes.
    bool IsSampleRateSupported() const { return mSampleRateNoticeArmed; }

    // The preset manager's store preview switched on or off. Any thread: the
    // reaction runs on the message thread.
    void PreviewModeChanged(bool storePreview);
    bool IsStorePreviewMode() const { return mStorePreviewMode.load(std::memory_order_acquire) != 0; }
    // The host's state is not written while a store preview plays.
    bool CanGetState() const { return !IsStorePreviewMode(); }
    // The store preview's reaction, on the message thread.
    void RunStorePreviewReaction();

private:
    Links mLinks;
    std::unique_ptr<BaseControllerMessageListener> mListener;
    // Set by the host's set-up, read by the posted notice on the message
    // thread.
    std::atomic<bool> mSampleRateNoticeArmed{true};
    float mMinSampleRate = 44100.0f;
    float mMaxSampleRate = 384000.0f;
    std::atomic<uint8_t> mStorePreviewMode{0};
};

} // namespace Brenvik::WrapperLib
