#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "wrapperlib/src/core/BrenvikProcessor/SpscRing.h"
#include "wrapperlib/src/core/Midi/ControllerDescription.h"
#include "wrapperlib/src/core/Midi/MidiRPN.h"
#include "wrapperlib/src/model/Params/ParamListenerRegistry.h"
#include "wrapperlib/src/model/Params/ParamSource.h"
#include "wrapperlib/src/model/Params/ParamValue.h"

namespace juce
{
class MidiMessage;
} // namespace juce

namespace rapidxml
{
template <class Ch> class xml_node;
} // namespace rapidxml

namespace Brenvik::JuceBrenvikLib
{
class IMidiAssignmentManager;
} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::WrapperLib
{

class BaseController;
class IMidiOutputPort;
class IMidiOutputPortFactory;

// The file an "include" of a device map names: the attribute after the
// including file's folder and "/".
std::string IncludedMapPath(const std::string& includingFile, const std::string& attribute);

// Opens every SysEx message to the controllers.
inline constexpr std::array<uint8_t, 3> kSysexManufacturerId{0x00, 0x3A, 0x5C};

// The MIDI output side of the keyboard controllers: the audio side leaves
// note and value changes in lock-free rings and wakes the send thread, which
// sends them on the controller's port; the message thread sends on the same
// port under the port lock.
class OutputMidiManager : public IParamListener
{
public:
    static constexpr size_t kQueueCapacity = 512;

    // One change for the controller: a parameter id, the sample offset, the
    // value, and the channel (notes) or note number (pressure).
    struct ParamPacket
    {
        uint32_t mParamId = 0;
        int32_t mOffset = 0;
        float mValue = 0.0f;
        int32_t mChannelOrNote = 0;
    };
    static_assert(sizeof(ParamPacket) == 16);

    // Ports come from the maker's MIDI output library, or, when it cannot be
    // loaded, from the platform's MIDI outputs. Starts the send thread.
    explicit OutputMidiManager(BaseController* controller = nullptr,
                               MidiRPN::Format format = MidiRPN::kUnsigned);
    // The given factory (null: the choice above); without startSendThread
    // the rings are left to the caller.
    OutputMidiManager(BaseController* controller, MidiRPN::Format format,
                      std::unique_ptr<IMidiOutputPortFactory> factory, bool startSendThread);
    // Ends the send thread after at most one more pass, then closes the port.
    ~OutputMidiManager() override;
    OutputMidiManager(const OutputMidiManager&) = delete;
    OutputMidiManager& operator=(const OutputMidiManager&) = delete;

    MidiRPN::Format GetRpnFormat() const { return mRpnFormat; }

    // Replaces the device map by the file's and selects the preferred or
    // the default controller. False for a missing file or one without
    // controllers; a bad file is logged, leaves the map empty and throws its
    // CException on.
    virtual bool LoadMIDIControllersFromFile(const std::string& path, const ParamIdLookup& lookup);
    // The same from a parsed root (null: empties the map, false); path
    // names the file in errors and places its includes.
    virtual bool LoadMIDIControllers(const rapidxml::xml_node<char>* root, const std::string& path,
                                     const ParamIdLookup& lookup);
    // The first controller of that name, or an empty description.
    const ControllerDescription& FindController(const std::string& name) const;
    bool SelectController(const std::string& name);
    const std::vector<ControllerDescription>& GetControllers() const { return mControllers; }
    const StandaloneOptions& GetStandaloneOptions() const { return mStandalone; }
    const std::string& GetCurrentControllerName() const { return mCurrentControllerName; }
    // The controller chosen last by the user, read by every load; none: the
    // map's default.
    void SetPreferredController(std::function<std::string()> preferred)
    {
        mPreferredController = std::move(preferred);
    }
    // The item count of a parameter with items, else 0: actions with item
    // lists or discrete values must match it. None: nothing is checked.
    void SetParamItemCounter(std::function<int32_t(uint32_t)> counter)
    {
        mParamItemCount = std::move(counter);
    }

    // A parameter's current value, for resending them all; none: not sent.
    void SetParamValueReader(std::function<std::optional<ParamValue>(uint32_t)> reader)
    {
        mParamValueReader = std::move(reader);
    }
    // Told the name of every controller made current, whether or not a port
    // opened (the preset browser and the preference name it).
    void SetControllerNameHandler(std::function<void(const std::string&)> handler)
    {
        mControllerNameHandler = std::move(handler);
    }
    // Told the browser mode: 0 when a controller has no port to open, 2 or 0
    // after locking the port, and the flag of the maker's library when it
    // reports a change (on the message thread).
    void SetBrowserModeHandler(std::function<void(int)> handler) { mBrowserModeHandler = std::move(handler); }
    // What the maker's library's port notifications go through: on any
    // thread; the browser mode handler gets the flag on the message thread
    // while the manager lives.
    std::function<void(bool)> GetLibraryPortCallback() const;
    // Locks the port to this instance: browser mode 2 when that worked, else 0.
    void LockPortForBrowsing();
    // Locks again when the port reports lock state 1; otherwise nothing.
    void RelockPortForBrowsing();

    // Opens the index-th output port of the platform in place of the current
    // one, which is unlocked first; name is what the user is shown when it
    // fails. False, and no port, when it cannot be opened.
    bool OpenOutputPort(int index, const std::string& name);
    void CloseOutputPort();
    bool HasOutputPort() const { return mOutputPort != nullptr; }
    // When the port answers that it may not speak, it sends its soft
    // disconnect; true when it was asked.
    bool SendSoftDisconnectIfSilent();
    const std::string& GetOpenedPortName() const { return mOpenedPortName; }
    std::string GetOpenPortErrorMessage() const { return GetOpenPortErrorMessage(mOpenedPortName); }
    // What the port service tells the user of a port it could not open.
    std::string GetOpenPortErrorMessage(const std::string& name) const;

    // Makes the description current: the old controller's close actions go
    // to the old port, then the new one's port is looked for among
    // portNames (given names first, else the last matching port) and
    // opened. 0: a port failed to open, 1: opened, 2: nothing to open.
    virtual int SetCurrentController(const ControllerDescription& description,
                                     const std::vector<std::string>& portNames, std::string& inputName,
                                     std::string& outputName);
    // Opens the port at index (none below 0) and runs the init actions.
    virtual int SetMidiOutput(const ControllerDescription& description, const std::string& inputName,
                              const std::string& outputName, int index);
    // Selects the first controller with an input of that name; false when
    // none has one.
    bool SelectControllerByMidiInput(const std::string& inputName);
    // The current controller's close actions, when it has that input.
    void CloseControllerByMidiInput(const std::string& inputName);
    // Appends a controller's name for each of its outputs among the ports.
    void GetConnectedControllerNames(std::vector<std::string>& names);
    std::string GetMidiInputName() const;
    std::string GetMidiOutputName() const;

    // A parameter's change: sent through the current controller's actions
    // unless its origin says the controller knows it already.
    void OnParamChanged(uint32_t id, const ParamValue& value, ParamSource origin) override;
    // Listens to every parameter an action of the map names.
    void RegisterParamListeners(ParamListenerRegistry& registry);
    const std::set<uint32_t>& GetListenedParams() const { return mListenedParams; }
    virtual bool IgnoresChangeOrigin(ParamSource origin) const;
    // One tick of the pacing timer: sends pending values, one per tick when
    // the controller asks for pacing.
    void TimerCallback();
    bool IsTimerRunning() const { return mTimerRunning; }
    virtual void RunInitActions(const ControllerDescription& description);
    virtual void RunCloseActions(const ControllerDescription& description);
    void CloseCurrentController() { RunCloseActions(FindController(mCurrentControllerName)); }
    // Sends unless only changes are sent and the value is the last one.
    bool SendIfNeeded(const OutputAction& action, const ParamValue& value);
    // Sends the action's messages for the value on the open port, under the
    // port lock; nothing without a port.
    virtual void ExecuteAction(const OutputAction& action, const ParamValue& value);
    // Sends the current value of every bound value, LED, wide-value and
    // property action of the current controller; a paced controller gets
    // them through the timer.
    void SendCurrentValues();
    // Binds the current controller's control actions to the parameters the
    // user's configuration assigns to their controller numbers on channel 1
    // (cc -1: every control), with knob takeover where one is bound; new
    // parameters are listened to through the registry of
    // RegisterParamListeners.
    void BindAssignedParams(JuceBrenvikLib::IMidiAssignmentManager& manager, int32_t cc);
    // Gives the controller configuration's RPN and NRPN assignments that
    // are sent back an "rpn" or "nrpn" action of their parameter, in the
    // controller of that configuration's name; loaded actions stay.
    void AddRpnFeedbackActions(JuceBrenvikLib::IMidiAssignmentManager& manager);
    // While set, "rpn" and "nrpn" actions send nothing.
    void SetRpnNrpnOutputMuted(bool muted) { mRpnNrpnOutputMuted = muted; }

    // Sends at once; the caller holds the port lock. False without a port.
    bool SendMessageToPort(const juce::MidiMessage& message);
    // Logs the bytes at debug level ("b0 7b 00 ") and sends them now.
    static bool SendMessageToPort(IMidiOutputPort& port, const juce::MidiMessage& message);

    // The send thread's passes over the rings.
    virtual void ProcessQueuedParamChanges();
    virtual void ProcessEngineParamChanges();
    virtual void ProcessMidiOutputQueue();

    bool IsEnabled() const { return mEnabled.load(std::memory_order_acquire); }
    void SetEnabled(bool enabled) { mEnabled.store(enabled, std::memory_order_release); }
    // 1: notes are echoed to the controller; 2: it is told all notes off.
    int32_t GetProtocolMode() const { return mProtocolMode.load(std::memory_order_acquire); }
    void SetProtocolMode(int32_t mode) { mProtocolMode.store(mode, std::memory_order_release); }

    // Audio side, single producer; false when the ring is full.
    bool AddParameterPacketOnAudioMidiOutputQueue(uint32_t paramId, int32_t offset, float value,
                                                  int32_t channelOrNote);
    // A packed three-byte message (status, data 1, data 2).
    bool AddMidiMessageOnAudioMidiOutputQueue(uint32_t message);
    // Audio side: one note for the keyboard controller (velocity 0 to 127);
    // false, and logged, when the ring is full.
    virtual bool SendNoteToController(int32_t note, int32_t velocity, bool on, uint32_t slot,
                                      int32_t channel);
    // Message thread: All Notes Off (controller 123, value 0) on channels 1
    // and 2, then the send thread is woken. They go through a ring of their
    // own, as the audio side is the one producer of the notes ring; a full
    // ring refuses (logged). False when one was refused.
    bool SendAllNotesOffOnAudioMidiOutputQueue();

    // The controller names of a MIDI preference file: its default controller
    // first, then its controllers in document order, then the new names of
    // its includes at any depth and, with requireDefault, of the product
    // file. A missing or empty file gives no names; a rejected file or a
    // missing required name throws CException.
    std::vector<std::string> ParseControllerNames(const std::string& path, bool requireDefault) const;
    // The port of the controller of that name; none opens by name yet.
    virtual bool OpenPort(const std::string& name)
    {
        (void)name;
        return false;
    }
    // Lets other instances drive the controller.
    virtual void UnlockCurrentPort();

    // The product's own controller file, read after the preferences; none
    // by default.
    void SetProductFilePath(std::string path) { mProductFilePath = std::move(path); }

    bool HasPendingOutput() const
    {
        return !mEngineParamQueue.IsEmpty() || !mMidiOutputQueue.IsEmpty() || !mUiMidiOutputQueue.IsEmpty();
    }
    // Raises the wake flag and notifies the send thread, from any thread
    // (the audio thread's way: no lock). The thread waits on the flag
    // itself, so no wake-up is lost to one that meets its wait.
    void WakeSendThread();
    bool TakeWakeFlag() { return mWakeThread.exchange(false, std::memory_order_acq_rel); }

    SpscRing<ParamPacket, kQueueCapacity>& GetEngineParamQueue() { return mEngineParamQueue; }
    SpscRing<uint32_t, kQueueCapacity>& GetMidiOutputQueue() { return mMidiOutputQueue; }

protected:
    // Ends the send thread after at most one more pass; once only. A class
    // that overrides the passes calls it in its own destructor, so that the
    // last pass still runs its overrides.
    void StopSendThread();

    // Serialises every use of the port between the message thread and the
    // send thread. Not recursive, never held across a wait.
    class PortLockGuard
    {
    public:
        explicit PortLockGuard(std::atomic<bool>& lock);
        ~PortLockGuard() { mLock.store(false, std::memory_order_release); }
        PortLockGuard(const PortLockGuard&) = delete;
        PortLockGuard& operator=(const PortLockGuard&) = delete;

    private:
        std::atomic<bool>& mLock;
    };

private:
    class PacingTimer;
    struct LoadContext;
    struct BrowserModeRelay;
    // The maker's library, or the platform's outputs when it cannot be
    // loaded (logged, and the missing-file notice queued).
    std::unique_ptr<IMidiOutputPortFactory> MakePlatformPortFactory();
    ControllerDescription* CurrentDescription();
    void HandleAction(OutputAction& action, uint32_t id, const ParamValue& value, ParamSource origin);
    void StartTimer();
    void StopTimer();
    std::vector<std::string> ParseControllerNames(const std::string& path, bool requireDefault,
                                                  std::vector<std::string>& visited) const;
    void ParseControllerNodes(const LoadContext& context, const rapidxml::xml_node<char>* root);
    void ParseIncludedFile(const LoadContext& context, const std::string& file);
    void ParseActions(ControllerDescription& description, const rapidxml::xml_node<char>* controller,
                      const ParamIdLookup& lookup);
    void WaitAndSendQueueDataToOutput();
    void DrainParamQueue(SpscRing<ParamPacket, kQueueCapacity>& queue);
    void SendQueuedMessages(SpscRing<uint32_t, kQueueCapacity>& queue);

    std::vector<ControllerDescription> mControllers;
    std::set<uint32_t> mListenedParams;
    const ControllerDescription mEmptyController;
    bool mRpnNrpnOutputMuted = true;
    StandaloneOptions mStandalone;
    int32_t mPatchIdSetValues = 0;
    int32_t mPatchIdGlobal = 0;
    std::string mCurrentControllerName;
    std::string mInputName;
    std::string mOutputName;
    std::unordered_map<uint32_t, ParamValue> mLastSentValues;
    std::vector<std::pair<uint32_t, ParamValue>> mPendingAsyncValues;
    std::unique_ptr<PacingTimer> mTimer;
    std::shared_ptr<BrowserModeRelay> mBrowserModeRelay;
    bool mTimerRunning = false;
    std::function<std::string()> mPreferredController;
    std::function<int32_t(uint32_t)> mParamItemCount;
    std::function<std::optional<ParamValue>(uint32_t)> mParamValueReader;
    std::function<void(const std::string&)> mControllerNameHandler;
    std::function<void(int)> mBrowserModeHandler;
    ParamListenerRegistry* mListenerRegistry = nullptr;
    std::string mProductFilePath;
    std::atomic<bool> mEnabled{false};
    std::atomic<int32_t> mProtocolMode{0};
    SpscRing<ParamPacket, kQueueCapacity> mEngineParamQueue;
    SpscRing<uint32_t, kQueueCapacity> mMidiOutputQueue;
    // Messages the message thread queues for the controller.
    SpscRing<uint32_t, kQueueCapacity> mUiMidiOutputQueue;
    // Values queued for the controller by the message thread.
    SpscRing<ParamPacket, kQueueCapacity> mParamQueue;
    std::thread mSendThread;
    std::atomic<bool> mPortLock{false};
    std::atomic<bool> mStopThread{false};
    std::atomic<bool> mWakeThread{false};
    std::string mOpenedPortName;
    BaseController* mController = nullptr;
    std::unique_ptr<IMidiOutputPortFactory> mPortFactory;
    std::unique_ptr<IMidiOutputPort> mOutputPort;
    MidiRPN::Format mRpnFormat = MidiRPN::kUnsigned;
};

} // namespace Brenvik::WrapperLib
