/*
 * Moves MIDI messages and parameter changes from the threads that produce them to an output port
 * through ring queues, which one send thread drains. Producers push and WakeSendThread starts a
 * pass; a pass handles parameter changes first, then the message thread's MIDI, then the audio
 * thread's notes. The port is shared between the send thread and the open, close and browse calls,
 * so a spin lock guards its handover. The port library's notifications take another way, posted to
 * the message thread through a relay that can outlive the manager. The controller names of the XML
 * maps are also gathered here, following includes.
 */
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"

#include <sched.h>

#include <algorithm>
#include <filesystem>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <mutex>

#include "basictools/CException.h"
#include "basictools/files/PathUtils.h"
#include "basictools/files/SharedLibraryExtension.h"
#include "basictools/log/CLog.h"
#include "basictools/log/RealtimeLog.h"
#include "basictools/perf/ThreadName.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLFile.h"
#include "basictools/xml/XMLUtils.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/Midi/MidiOutputPorts.h"
#include "wrapperlib/src/core/VST3/BaseController.h"

namespace Brenvik::WrapperLib
{

namespace
{

// Copies the value into its own string, so the name stays valid after the XmlDocument it was read
// from is gone. The attribute is required before ValueOf reads it.
std::string ControllerNameOf(const XmlNode* node)
{
    const XmlAttribute* name = node->first_attribute("name");
    XMLUtils::RequireAttribute(name, __FILE__, __LINE__, "name");
    return std::string(ValueOf(name));
}

// Keeps the order of first appearance. Repeats inside `more` are dropped too, because the search
// covers names added earlier in the same call: [A, B] with [C, A, C] gives [A, B, C].
void AppendNewNames(std::vector<std::string>& names, const std::vector<std::string>& more)
{
    for (const std::string& name : more)
    {
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
}

constexpr char kSendThreadName[] = "OutputMidiMgr";

} // namespace

// The attribute is always taken relative to the folder of the including file, not to the working
// directory, so nested includes resolve against their own parent.
std::string IncludedMapPath(const std::string& includingFile, const std::string& attribute)
{
    return GetParentFolder(includingFile) + "/" + attribute;
}

// Paces the values sent to the controller, on the message thread.
class OutputMidiManager::PacingTimer : public juce::Timer
{
public:
    explicit PacingTimer(OutputMidiManager& manager) : mManager(manager) {}
    void timerCallback() override
    {
        // Nothing may escape into the toolkit's callback.
        try
        {
            mManager.TimerCallback();
        }
        catch (const std::exception& error)
        {
            BRENVIK_LOG_AT("midi", kLogError, "Pending MIDI values not sent: ", error.what());
        }
    }

private:
    OutputMidiManager& mManager;
};

// Takes the library's notifications on its thread to the message thread, as
// long as the manager lives.
struct OutputMidiManager::BrowserModeRelay
{
    std::mutex lock;
    // Read and cleared under `lock`. Null means the manager is being destroyed or gone, and a
    // notification that arrives late then does nothing.
    OutputMidiManager* manager = nullptr;
};

void OutputMidiManager::StartTimer()
{
    // Set even when no message loop exists, so the flag tells that pacing is wanted, not that the
    // toolkit's timer really ticks.
    mTimerRunning = true;
    // Without a message loop (tests) the ticks are driven by hand.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        mTimer->startTimer(1);
}

void OutputMidiManager::StopTimer()
{
    mTimerRunning = false;
    mTimer->stopTimer();
}

OutputMidiManager::PortLockGuard::PortLockGuard(std::atomic<bool>& lock) : mLock(lock)
{
    // exchange returns the old value: false means this thread has just taken the lock, true that
    // another holds it. The lock is not recursive, so a thread that takes it twice spins forever;
    // methods called with it held must not take it again.
    while (mLock.exchange(true, std::memory_order_acquire))
        sched_yield();
}

OutputMidiManager::OutputMidiManager(BaseController* controller, MidiRPN::Format format)
    : OutputMidiManager(controller, format, nullptr, true)
{
}

OutputMidiManager::OutputMidiManager(BaseController* controller, MidiRPN::Format format,
                                     std::unique_ptr<IMidiOutputPortFactory> factory, bool startSendThread)
    : mTimer(std::make_unique<PacingTimer>(*this)), mBrowserModeRelay(std::make_shared<BrowserModeRelay>()),
      mController(controller), mPortFactory(std::move(factory)), mRpnFormat(format)
{
    mBrowserModeRelay->manager = this;
    // Without a controller the handler stays empty, which is why its callers test it before the
    // call.
    if (mController != nullptr)
        mBrowserModeHandler = [controller](int mode)
        {
            // Also reached from the port library's notifications: a browser
            // not made yet is logged, never thrown at them.
            try
            {
                controller->GetHardwareControls().GetPortLock().SetBrowserMode(mode);
            }
            catch (const std::exception& error)
            {
                BRENVIK_LOG("midi", kLogError, "Browser mode ", mode, " not set: ", error.what());
            }
        };
    if (mPortFactory == nullptr)
        mPortFactory = MakePlatformPortFactory();
    // Started last, when the port factory and the handler are in place, since the thread uses this
    // object at once. Without the thread, queued data waits until the Process methods are called
    // directly.
    if (startSendThread)
        mSendThread = std::thread([this] { WaitAndSendQueueDataToOutput(); });
}

std::function<void(bool)> OutputMidiManager::GetLibraryPortCallback() const
{
    // Captures the shared relay and not `this`, so a callback the library still holds after the
    // manager's end touches only memory it co-owns.
    return [relay = mBrowserModeRelay](bool flag)
    {
        const bool posted = MessageThread::Post(
            [relay, flag]
            {
                // Held while the handler runs, so the destructor waits for a notification in
                // progress. The mutex is not recursive: the handler must not destroy the manager.
                std::lock_guard<std::mutex> guard(relay->lock);
                if (relay->manager != nullptr && relay->manager->mBrowserModeHandler)
                    relay->manager->mBrowserModeHandler(flag ? 1 : 0);
            });
        if (!posted)
            BRENVIK_LOG("midi", kLogWarning, "MIDI port notification dropped: no message thread");
    };
}

std::unique_ptr<IMidiOutputPortFactory> OutputMidiManager::MakePlatformPortFactory()
{
    try
    {
        return MakeTesslinkOutputPortFactory(GetLibraryPortCallback());
    }
    catch (const std::exception&)
    {
        // The keyboards then play through the toolkit's ports, which hold no
        // lock to release; the library is no file of this product, so no
        // missing-files notice either. The maker's library is not made for
        // this platform: its absence is the normal case, not a fault.
        BRENVIK_LOG_AT("midi", kLogInfo, "libtesslinkout", kSharedLibraryExtension,
                       " not found: MIDI output through the system's ports");
        return MakeJuceMidiOutputPortFactory();
    }
}

OutputMidiManager::~OutputMidiManager()
{
    {
        // Cut off first, so that no posted notification can reach the members torn down below.
        std::lock_guard<std::mutex> guard(mBrowserModeRelay->lock);
        mBrowserModeRelay->manager = nullptr;
    }
    // The thread must have ended before the port is released, as it sends through it. The port in
    // turn goes before the factory that opened it.
    StopSendThread();
    mTimer.reset();
    mOutputPort.reset();
    mPortFactory.reset();
}

void OutputMidiManager::StopSendThread()
{
    // Makes the call harmless when no thread was started or it has already been joined.
    if (!mSendThread.joinable())
        return;
    // The stop flag goes up before the wake. The other way round, the thread could use up the
    // wake, still read false and go back to sleep, and join would never return.
    mStopThread.store(true, std::memory_order_release);
    WakeSendThread();
    mSendThread.join();
}

// Closes the current port before opening the next one. If opening fails, the manager is left
// without a port: the previous one is not restored, though mOpenedPortName already holds the new
// name.
bool OutputMidiManager::OpenOutputPort(int index, const std::string& name)
{
    std::unique_ptr<IMidiOutputPort> previous;
    {
        PortLockGuard lock(mPortLock);
        // Only the pointer is moved under the lock. The slow steps, unlocking, closing and
        // opening, run outside it, so other threads don't spin meanwhile; messages drained in that
        // gap find no port and are dropped with a log line.
        previous = std::move(mOutputPort);
    }
    if (previous != nullptr)
    {
        previous->UnlockPort();
        previous.reset();
    }
    mOpenedPortName = name;
    std::unique_ptr<IMidiOutputPort> port = mPortFactory->OpenPort(index);
    if (port == nullptr)
        return false;
    PortLockGuard lock(mPortLock);
    mOutputPort = std::move(port);
    return true;
}

void OutputMidiManager::CloseOutputPort()
{
    // Declared outside the inner block so that the port is destroyed after the lock is released.
    std::unique_ptr<IMidiOutputPort> previous;
    {
        PortLockGuard lock(mPortLock);
        previous = std::move(mOutputPort);
    }
}

// Returns true only when the disconnect was sent; with no port, or one that can speak, nothing
// happens.
bool OutputMidiManager::SendSoftDisconnectIfSilent()
{
    PortLockGuard lock(mPortLock);
    if (mOutputPort == nullptr || mOutputPort->CanSpeak())
        return false;
    mOutputPort->SendSoftDisconnect();
    return true;
}

void OutputMidiManager::LockPortForBrowsing()
{
    bool locked = false;
    {
        PortLockGuard lock(mPortLock);
        locked = mOutputPort != nullptr && mOutputPort->LockPort();
    }
    // Called after the lock is released, so the controller's work never runs while other threads
    // spin for the port. Without a port, `locked` stays false and mode 0 is reported.
    if (mBrowserModeHandler)
        mBrowserModeHandler(locked ? 2 : 0);
}

void OutputMidiManager::RelockPortForBrowsing()
{
    int state = 0;
    {
        PortLockGuard lock(mPortLock);
        if (mOutputPort != nullptr)
            state = mOutputPort->GetLockState();
    }
    // The state is read in its own locked block, since LockPortForBrowsing takes the same lock and
    // would spin forever if it were still held here.
    if (state == 1)
        LockPortForBrowsing();
}

void OutputMidiManager::UnlockCurrentPort()
{
    if (mOutputPort != nullptr)
        mOutputPort->UnlockPort();
}

std::string OutputMidiManager::GetOpenPortErrorMessage(const std::string& name) const
{
    return mPortFactory->GetOpenPortErrorMessage(name);
}

// Takes no lock itself: SendQueuedMessages calls it with mPortLock held.
bool OutputMidiManager::SendMessageToPort(const juce::MidiMessage& message)
{
    return mOutputPort != nullptr && SendMessageToPort(*mOutputPort, message);
}

bool OutputMidiManager::SendMessageToPort(IMidiOutputPort& port, const juce::MidiMessage& message)
{
    // The hex text is built only when debug lines are wanted, sparing the send path the string
    // work. Each byte gives two digits and a space: 0x9C becomes "9c ".
    if (Logger().ShouldLog("midi", kLogDebug))
    {
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string bytes;
        const uint8_t* data = message.getRawData();
        for (int i = 0; i < message.getRawDataSize(); ++i)
        {
            bytes += kDigits[data[i] >> 4];
            bytes += kDigits[data[i] & 0x0F];
            bytes += ' ';
        }
        BRENVIK_LOG("midi", kLogDebug, bytes);
    }
    return port.SendMessageNow(message);
}

void OutputMidiManager::WaitAndSendQueueDataToOutput()
{
    // The size is passed without the terminating zero. At 13 characters the name fits the 15 that
    // Linux allows for a thread.
    SetCurrentThreadName(kSendThreadName, sizeof(kSendThreadName) - 1);
    if (mStopThread.load(std::memory_order_acquire))
        return;
    for (;;)
    {
        // The flag's own wait compares and sleeps in one step: a wake raised
        // meanwhile ends it at once.
        mWakeThread.wait(false, std::memory_order_acquire);
        // Cleared before the queues are drained, so data pushed with a wake during the pass causes
        // another pass. Clearing it afterwards could erase that wake and leave the data lying
        // until the next one.
        mWakeThread.exchange(false, std::memory_order_acq_rel);
        try
        {
            ProcessQueuedParamChanges();
            ProcessEngineParamChanges();
            ProcessMidiOutputQueue();
        }
        catch (...)
        {
            BRENVIK_LOG_AT("message", kLogError,
                           "OutputMidiManager::WaitAndSendQueueDataToOutput working quit unexpectedly");
        }
        // Tested after the pass, so what was queued before StopSendThread's wake still gets its
        // turn. An exception ends only the current pass; entries not yet popped stay for the next
        // wake.
        if (mStopThread.load(std::memory_order_acquire))
            break;
    }
}

void OutputMidiManager::DrainParamQueue(SpscRing<ParamPacket, kQueueCapacity>& queue)
{
    // Reported as the engine's values, which are not sent back to the
    // controller.
    ParamPacket packet;
    while (queue.Pop(packet))
        OnParamChanged(packet.mParamId, ParamValue(packet.mValue), ParamSource::kDisplayOnly);
}

void OutputMidiManager::ProcessQueuedParamChanges()
{
    DrainParamQueue(mParamQueue);
}

void OutputMidiManager::ProcessEngineParamChanges()
{
    DrainParamQueue(mEngineParamQueue);
}

void OutputMidiManager::ProcessMidiOutputQueue()
{
    // What the message thread queued (an engine change's all notes off)
    // goes before the notes of the blocks since.
    SendQueuedMessages(mUiMidiOutputQueue);
    SendQueuedMessages(mMidiOutputQueue);
}

void OutputMidiManager::SendQueuedMessages(SpscRing<uint32_t, kQueueCapacity>& queue)
{
    uint32_t packed = 0;
    while (queue.Pop(packed))
    {
        // Taken anew for each message, so a thread that wants to change the port gets in between
        // two messages instead of waiting for the whole queue.
        PortLockGuard lock(mPortLock);
        if (mOutputPort == nullptr)
        {
            BRENVIK_LOG_AT("midi", kLogError, "Cannot send midi message. Output port seems closed.");
            continue;
        }
        // Unpacks what the senders packed: status in the low byte, then the two data bytes.
        // 0x643C90 gives status 0x90, note 0x3C (60) and velocity 0x64 (100).
        const juce::MidiMessage message(static_cast<int>(packed & 0xFFu),
                                        static_cast<int>((packed >> 8) & 0x7Fu),
                                        static_cast<int>((packed >> 16) & 0x7Fu), 0.0);
        BRENVIK_LOG("midi", kLogDebug, "[MIDIForward] Send ", message.getDescription().toStdString());
        SendMessageToPort(message);
    }
}

std::vector<std::string> OutputMidiManager::ParseControllerNames(const std::string& path,
                                                                 bool requireDefault) const
{
    std::vector<std::string> visited;
    return ParseControllerNames(path, requireDefault, visited);
}

// `visited` is shared by the whole recursion and never shrinks, so a file reached by two different
// branches also counts only the first time and yields no names the second.
std::vector<std::string> OutputMidiManager::ParseControllerNames(const std::string& path, bool requireDefault,
                                                                 std::vector<std::string>& visited) const
{
    // Files that include each other are read once.
    std::error_code error;
    // The canonical form makes different spellings of one path, such as "a/../b.xml" and "b.xml",
    // compare equal.
    const std::string canonical = std::filesystem::weakly_canonical(path, error).string();
    if (std::find(visited.begin(), visited.end(), canonical) != visited.end())
    {
        BRENVIK_LOG_AT("midi", kLogError, "Include cycle refused: ", path);
        return {};
    }
    visited.push_back(canonical);
    XmlDocument document;
    std::string text;
    const XmlNode* root = LoadXmlRoot(path, document, text);
    if (root == nullptr)
    {
        BRENVIK_LOG_AT("midi", kLogError, "Error on opening XML file : ", path);
        return {};
    }
    // A file needs a controller element of its own: without one, neither its default controller
    // nor its includes are read.
    if (root->first_node("controller") == nullptr)
    {
        BRENVIK_LOG("midi", kLogInfo, path, ": no MIDI controller.");
        return {};
    }

    std::vector<std::string> names;
    // The default comes first in the list. The file's own names are added unfiltered, so a default
    // that is also listed as a controller appears twice; only names from other files pass through
    // AppendNewNames.
    const XmlNode* defaultController = root->first_node("defaultcontroller");
    if (defaultController != nullptr)
        names.push_back(ControllerNameOf(defaultController));
    else if (requireDefault)
        CheckRequiredNode(defaultController, __FILE__, __LINE__, "defaultcontroller");

    for (const XmlNode* controller = root->first_node("controller"); controller != nullptr;
         controller = controller->next_sibling("controller"))
        names.push_back(ControllerNameOf(controller));

    for (const XmlNode* include = root->first_node("include"); include != nullptr;
         include = include->next_sibling("include"))
    {
        const XmlAttribute* controllers = include->first_attribute("controllers");
        XMLUtils::RequireAttribute(controllers, __FILE__, __LINE__, "controllers");
        // Included files need no default controller, hence false. That also keeps them from
        // reading the product file, which is left to the outermost call.
        AppendNewNames(names, ParseControllerNames(IncludedMapPath(path, std::string(ValueOf(controllers))),
                                                   false, visited));
    }

    // Read last, so its names follow those of the map and its includes. A missing file is skipped
    // silently, and `visited` prevents a second read if an include already led to it.
    if (requireDefault && !mProductFilePath.empty() && std::filesystem::exists(mProductFilePath, error))
        AppendNewNames(names, ParseControllerNames(mProductFilePath, false, visited));
    return names;
}

// Returns false when the ring is full, and the packet is then not queued. It doesn't wake the send
// thread; the packet waits for the next WakeSendThread.
bool OutputMidiManager::AddParameterPacketOnAudioMidiOutputQueue(uint32_t paramId, int32_t offset,
                                                                 float value, int32_t channelOrNote)
{
    return mEngineParamQueue.Push(ParamPacket{paramId, offset, value, channelOrNote});
}

bool OutputMidiManager::AddMidiMessageOnAudioMidiOutputQueue(uint32_t message)
{
    return mMidiOutputQueue.Push(message);
}

bool OutputMidiManager::SendNoteToController(int32_t note, int32_t velocity, bool on, uint32_t /*slot*/,
                                             int32_t channel)
{
    // Channels count from 0 and only the low four bits are kept, so 16 wraps to 0. Note 60 at
    // velocity 100 on channel 0 packs to 0x643C90; its release carries velocity 0 and packs to
    // 0x3C80.
    const uint32_t status = (on ? 0x90u : 0x80u) | (static_cast<uint32_t>(channel) & 0x0Fu);
    const uint32_t message = status | ((static_cast<uint32_t>(note) & 0x7Fu) << 8) |
                             ((static_cast<uint32_t>(on ? velocity : 0) & 0x7Fu) << 16);
    if (AddMidiMessageOnAudioMidiOutputQueue(message))
        return true;
    // Audio thread: the line is queued, not written.
    BRENVIK_RT_LOG_AT("parameters", kLogError, "No more space available in the midi notes outputqueue");
    return false;
}

bool OutputMidiManager::SendAllNotesOffOnAudioMidiOutputQueue()
{
    // Controller 123 is MIDI's All Notes Off. With the channel added, the two messages are 0x7BB0
    // and 0x7BB1.
    constexpr uint32_t kAllNotesOff = 0xB0u | (123u << 8);
    bool queued = true;
    for (const uint32_t channel : {0u, 1u})
    {
        // Uses the message thread's ring, not the audio thread's, as a single-producer ring can't
        // take pushes from both. If one push fails the other channel is still tried, and the
        // result is true only if both were queued.
        if (!mUiMidiOutputQueue.Push(kAllNotesOff | channel))
        {
            BRENVIK_LOG_AT("parameters", kLogError, "No more space available in the midi notes outputqueue");
            queued = false;
        }
    }
    WakeSendThread();
    return queued;
}

void OutputMidiManager::WakeSendThread()
{
    // The flag must change before the notify, because a waiter that still reads false goes back to
    // sleep. Several wakes before a pass merge into one, which is enough since a pass empties the
    // queues.
    mWakeThread.exchange(true, std::memory_order_acq_rel);
    mWakeThread.notify_one();
}

} // namespace Brenvik::WrapperLib
