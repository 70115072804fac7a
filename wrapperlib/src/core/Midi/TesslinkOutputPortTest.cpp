/*
 * Tests the ports of the run-time MIDI library and the way OutputMidiManager uses ports, all
 * without the real library. Free functions stand in for the library's exports and record their
 * calls in the global gLibrary, which the fixture resets around each of its tests. Lookup hands
 * those functions to the factory and can hide one of them to force a binding error. The loading
 * test works on a temporary resources folder instead, and the manager tests cover the fallback to
 * platform ports, locking, and notifications that arrive on another thread.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

#include "basictools/files/Resources.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/Midi/TesslinkOutputPort.h"
#include "wrapperlib/src/core/Midi/fixtures/FakeMidiPorts.h"
#include "wrapperlib/src/core/VST3/fixtures/ControllerRig.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"

namespace Brenvik::WrapperLib
{
namespace
{

using Calls = std::vector<std::string>;

// A stand-in for the maker's library: its nine functions record their calls
// in one process-wide log, as the library's would be process-wide.
struct FakeLibrary
{
    Calls calls;
    // The handle OpenPort gives: the port number plus this, or -1 when
    // refuseOpen is set.
    int handleBase = 40;
    // Makes the fake behave like a library that turns the port down, by returning a negative
    // handle.
    bool refuseOpen = false;
    // How many sends succeed before they fail (-1: all succeed).
    int sendsBeforeFailure = -1;
    int lockState = 1;
    // The last callback and context handed to FakeOpenPort, kept so that a test can play the
    // library and send a notification itself.
    TesslinkOutputPortFactory::PortCallbackFunction callback = nullptr;
    void* context = nullptr;
};
// Global because the exports are plain function pointers, which cannot carry any state of their
// own.
FakeLibrary gLibrary;

std::string Call(const char* name, int handle, int port)
{
    return std::string(name) + " " + std::to_string(handle) + " " + std::to_string(port);
}

int FakeOpenPort(int port, TesslinkOutputPortFactory::PortCallbackFunction callback, void* context)
{
    gLibrary.calls.push_back("open " + std::to_string(port));
    gLibrary.callback = callback;
    gLibrary.context = context;
    // Handle and port number differ on purpose, port 3 getting handle 43, so a mix-up of the two
    // arguments shows in the recorded calls.
    return gLibrary.refuseOpen ? -1 : port + gLibrary.handleBase;
}
bool FakeIsPortOpened(int port)
{
    gLibrary.calls.push_back("opened " + std::to_string(port));
    return true;
}
bool FakeClosePort(int handle, int port)
{
    gLibrary.calls.push_back(Call("close", handle, port));
    return true;
}
bool FakeSend(int handle, int port, const unsigned char* data, int size)
{
    std::string bytes;
    // The bytes are promoted to int and written in decimal, so a note-on for channel 1 begins with
    // 144.
    for (int k = 0; k < size; ++k)
        bytes += " " + std::to_string(data[k]);
    gLibrary.calls.push_back(Call("send", handle, port) + ":" + bytes);
    // The call is recorded before this check, so a failed send appears in the log too. With a
    // count of 1 the first send succeeds and lowers it to 0, and sends after that fail; -1 is
    // never lowered.
    if (gLibrary.sendsBeforeFailure == 0)
        return false;
    if (gLibrary.sendsBeforeFailure > 0)
        --gLibrary.sendsBeforeFailure;
    return true;
}
bool FakeSoftDisconnect(int handle, int port)
{
    gLibrary.calls.push_back(Call("soft disconnect", handle, port));
    return true;
}
bool FakeCanSpeak(int handle, int port)
{
    gLibrary.calls.push_back(Call("can speak", handle, port));
    // Answers false, as FakeUnlock does, while the other yes-or-no functions answer true. The test
    // can thus see that a port passes on the library's own answer.
    return false;
}
int FakeGetLockState(int handle, int port)
{
    gLibrary.calls.push_back(Call("lock state", handle, port));
    return gLibrary.lockState;
}
bool FakeLock(int handle, int port)
{
    gLibrary.calls.push_back(Call("lock", handle, port));
    return true;
}
bool FakeUnlock(int handle, int port)
{
    gLibrary.calls.push_back(Call("unlock", handle, port));
    return false;
}

const std::map<std::string, void*>& FakeExports()
{
    // The keys must match the names that the factory binds, letter for letter, or the lookup gives
    // null.
    static const std::map<std::string, void*> exports = {
        {"TesslinkOutput_OpenPort", reinterpret_cast<void*>(&FakeOpenPort)},
        {"TesslinkOutput_IsPortOpened", reinterpret_cast<void*>(&FakeIsPortOpened)},
        {"TesslinkOutput_ClosePort", reinterpret_cast<void*>(&FakeClosePort)},
        {"TesslinkOutput_SendDataNowToPort", reinterpret_cast<void*>(&FakeSend)},
        {"TesslinkOutput_SendSoftDisconnect", reinterpret_cast<void*>(&FakeSoftDisconnect)},
        {"TesslinkOutput_CanSpeak", reinterpret_cast<void*>(&FakeCanSpeak)},
        {"TesslinkOutput_GetLockState", reinterpret_cast<void*>(&FakeGetLockState)},
        {"TesslinkOutput_LockPort", reinterpret_cast<void*>(&FakeLock)},
        {"TesslinkOutput_UnlockPort", reinterpret_cast<void*>(&FakeUnlock)},
    };
    return exports;
}

// The fake's exports without missing; lookups are recorded in order.
TesslinkOutputPortFactory::FunctionLookup Lookup(Calls& looked, const std::string& missing = {})
{
    // The list is captured by reference and must outlive the returned function. The missing name
    // is copied, since the default argument is a temporary.
    return [&looked, missing](const char* name) -> void*
    {
        // Recorded before the result is known, so a name that cannot be found is the last entry of
        // the list.
        looked.emplace_back(name);
        const auto found = FakeExports().find(name);
        return name == missing || found == FakeExports().end() ? nullptr : found->second;
    };
}

class TesslinkOutputPortTest : public ::testing::Test
{
protected:
    // The members, mFactory included, are built before this reset runs. That does no harm, because
    // binding only looks functions up and calls none of them.
    TesslinkOutputPortTest() { gLibrary = FakeLibrary(); }
    ~TesslinkOutputPortTest() override { gLibrary = FakeLibrary(); }

    // Must stay declared before mFactory, whose construction already writes the looked-up names
    // into it.
    Calls mLooked;
    std::vector<bool> mFlags;
    TesslinkOutputPortFactory mFactory{[this](bool flag) { mFlags.push_back(flag); }, Lookup(mLooked)};
};

TEST_F(TesslinkOutputPortTest, PortsCallTheLibraryWithTheirHandleAndNumber)
{
    // Fixes the order of the lookups as well as their names, so reordering the binding breaks this
    // test.
    EXPECT_EQ(mLooked,
              (Calls{"TesslinkOutput_OpenPort", "TesslinkOutput_IsPortOpened", "TesslinkOutput_ClosePort",
                     "TesslinkOutput_SendDataNowToPort", "TesslinkOutput_SendSoftDisconnect",
                     "TesslinkOutput_CanSpeak", "TesslinkOutput_GetLockState", "TesslinkOutput_LockPort",
                     "TesslinkOutput_UnlockPort"}));
    {
        // The inner scope destroys the port before the calls are compared; that is where the
        // closing entry comes from.
        std::unique_ptr<IMidiOutputPort> port = mFactory.OpenPort(3);
        ASSERT_NE(port, nullptr);
        EXPECT_TRUE(port->LockPort());
        EXPECT_FALSE(port->UnlockPort());
        EXPECT_FALSE(port->CanSpeak());
        EXPECT_TRUE(port->SendSoftDisconnect());
        EXPECT_EQ(port->GetLockState(), 1);
        EXPECT_TRUE(port->SendMessageNow(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100))));
    }
    // The handle 43 is port 3 plus the base of 40. No "opened" entry appears, since the port binds
    // that function without calling it.
    EXPECT_EQ(gLibrary.calls,
              (Calls{"open 3", "lock 43 3", "unlock 43 3", "can speak 43 3", "soft disconnect 43 3",
                     "lock state 43 3", "send 43 3: 144 60 100", "close 43 3"}));

    EXPECT_EQ(mFactory.OpenPortByIdentifier("Keys"), nullptr);
    EXPECT_EQ(
        mFactory.GetOpenPortErrorMessage("Dorvel mk3 DAW"),
        "To enjoy full controller integration with feedback, please disable the MIDI Port called Dorvel mk3 "
        "DAW in the DAW's MIDI Out preferences, then click Retry.");
}

TEST_F(TesslinkOutputPortTest, ARefusedPortIsLoggedAndNeverClosed)
{
    gLibrary.refuseOpen = true;
    Brenvik::testing::LogCapture log({"midi"}, kLogInfo);
    EXPECT_EQ(mFactory.OpenPort(3), nullptr);
    ASSERT_EQ(log.Matching("Can't open output midi port 3").size(), 1U);
    // The single entry shows that dropping the refused port led to no close call.
    EXPECT_EQ(gLibrary.calls, (Calls{"open 3"}));

    // A negative port number sends nothing and closes nothing.
    gLibrary.refuseOpen = false;
    {
        // The fake accepts this one with handle 39, so a port object does exist. It is the
        // negative number, not a refusal, that keeps it from sending and closing.
        std::unique_ptr<IMidiOutputPort> port = mFactory.OpenPort(-1);
        ASSERT_NE(port, nullptr);
        EXPECT_FALSE(port->SendMessageNow(juce::MidiMessage::noteOff(1, 60)));
    }
    EXPECT_EQ(gLibrary.calls, (Calls{"open 3", "open -1"}));
}

TEST_F(TesslinkOutputPortTest, ABufferStopsAtTheFirstFailedSend)
{
    std::unique_ptr<IMidiOutputPort> port = mFactory.OpenPort(0);
    ASSERT_NE(port, nullptr);
    // An empty buffer counts as a success, although the library is not called.
    EXPECT_TRUE(port->SendBlockOfMessagesNow(juce::MidiBuffer()));
    juce::MidiBuffer buffer;
    buffer.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(1)), 0);
    buffer.addEvent(juce::MidiMessage::noteOn(1, 61, static_cast<juce::uint8>(2)), 1);
    buffer.addEvent(juce::MidiMessage::noteOn(1, 62, static_cast<juce::uint8>(3)), 2);
    // Removes the entry for opening the port, so that only the sends are compared.
    gLibrary.calls.clear();
    // One send succeeds and the second fails. The third note, 62, must not show up in the calls.
    gLibrary.sendsBeforeFailure = 1;
    EXPECT_FALSE(port->SendBlockOfMessagesNow(buffer));
    EXPECT_EQ(gLibrary.calls, (Calls{"send 40 0: 144 60 1", "send 40 0: 144 61 2"}));
}

TEST_F(TesslinkOutputPortTest, TheLibrarysNotificationsReachThePortCallback)
{
    std::unique_ptr<IMidiOutputPort> port = mFactory.OpenPort(2);
    ASSERT_NE(port, nullptr);
    ASSERT_NE(gLibrary.callback, nullptr);
    // The context is the port itself, from which the factory's callback finds its way back to
    // mFlags.
    EXPECT_EQ(gLibrary.context, port.get());
    gLibrary.callback(gLibrary.context, true);
    gLibrary.callback(gLibrary.context, false);
    // A null context must be ignored, so this call adds no third flag.
    gLibrary.callback(nullptr, true);
    EXPECT_EQ(mFlags, (std::vector<bool>{true, false}));
}

TEST_F(TesslinkOutputPortTest, AMissingFunctionEndsTheBindingWithItsName)
{
    // Hides each export in turn, which covers a failure at the first, at the last and at the
    // functions in between.
    for (const auto& entry : FakeExports())
    {
        const std::string& name = entry.first;
        Calls looked;
        try
        {
            TesslinkOutputPortFactory factory([](bool) {}, Lookup(looked, name));
            ADD_FAILURE() << "bound without " << name;
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what()), "Could not locate the function " + name + "\n");
            // The missing name being the last one looked up shows that binding stopped there.
            EXPECT_EQ(looked.back(), name) << "the binding went on after the missing function";
        }
    }
}

TEST(TesslinkOutputPortLoading, TheLibraryIsLookedForInTheSharedFoldersOnly)
{
    Resources& resources = *Resources::GetInstance();
    // The resources folder belongs to a process-wide object, so the old value is kept to be put
    // back for the tests that follow.
    const std::string saved = resources.GetResourcesFolder();
    Brenvik::testing::TempFolder folder;
    std::filesystem::create_directories(folder / "Resources");
    resources.SetResourcesFolder(folder / "Resources/");
    // Puts the folder back on each way out of the test, including a failed assertion. Being
    // declared after saved and the temporary folder, it is destroyed before them.
    struct Restore
    {
        Resources& resources;
        const std::string& saved;
        ~Restore() { resources.SetResourcesFolder(saved); }
    } restore{resources, saved};

    try
    {
        // The temporary folder has no Shared folder yet, so the search fails before any loading is
        // tried.
        TesslinkOutputPortFactory factory([](bool) {});
        ADD_FAILURE() << "a library was found";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(std::string(error.what()), "ERROR : unable to find libtesslinkout folder");
    }

    // A file that is no library.
    folder.Write("Shared/libtesslinkout.so", "not a library");
    // Now a file with the right name exists, so the search succeeds and the loading fails. The
    // different error text tells the two stages apart.
    try
    {
        TesslinkOutputPortFactory factory([](bool) {});
        ADD_FAILURE() << "a text file was loaded";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(std::string(error.what()), "Cannot locate the TesslinkOut shared lib");
    }
}

TEST(TesslinkOutputPortManager, WithoutTheLibraryTheToolkitPortsServeAndNoNoticeIsQueued)
{
    const fixture::MessageLoopKeeper keeper;
    Steinberg::IPtr<fixture::TestController> controller(new fixture::TestController, false);
    // Taken before the manager exists, so that a task queued by its constructor would show up as a
    // difference.
    const size_t tasks = controller->GetTasks().GetMidiTaskCount();
    Brenvik::testing::LogCapture log({"midi"}, kLogInfo);
    std::unique_ptr<OutputMidiManager> manager;
    MessageThread::CallSync(
        [&] {
            // The null port factory leaves the choice of ports to the manager. It is built on the
            // message thread, and destroyed there at the end of the test.
            manager =
                std::make_unique<OutputMidiManager>(controller.get(), MidiRPN::kUnsigned, nullptr, false);
        });
    // The library is not made for this platform: nothing is wrong.
    const std::vector<std::string> missing = log.Matching("libtesslinkout.so not found");
    ASSERT_EQ(missing.size(), 1U);
    EXPECT_EQ(missing.front().find("| warning"), std::string::npos) << missing.front();
    EXPECT_EQ(missing.front().find("| error"), std::string::npos) << missing.front();
    // The library is no file of this product: no missing-files notice.
    EXPECT_EQ(controller->GetTasks().GetMidiTaskCount(), tasks);
    // An index far beyond the device list, so the open fails on a machine with MIDI devices as
    // well.
    EXPECT_FALSE(manager->OpenOutputPort(4096, "Keys"));
    // This is the wording of the platform factory; the library's factory would ask to disable the
    // port in the DAW's preferences.
    EXPECT_EQ(manager->GetOpenPortErrorMessage(), "Couldn't open port Keys.");
    MessageThread::CallSync([&] { manager.reset(); });
}

TEST(TesslinkOutputPortManager, LockingSetsTheBrowserModeFromThePortsAnswers)
{
    auto ports = std::make_shared<testing::FakePortLog>();
    OutputMidiManager manager(nullptr, MidiRPN::kUnsigned,
                              std::make_unique<testing::FakeMidiOutputPortFactory>(ports), false);
    std::vector<int> modes;
    manager.SetBrowserModeHandler([&modes](int mode) { modes.push_back(mode); });

    // Without a port, locking reports mode 0 while relocking reports nothing, hence a single
    // entry.
    manager.LockPortForBrowsing();
    manager.RelockPortForBrowsing();
    EXPECT_EQ(modes, (std::vector<int>{0})) << "no port: mode 0, and no relock";

    ASSERT_TRUE(manager.OpenOutputPort(0, "Keys"));
    // With a port open, a lock that succeeds gives mode 2 and one that fails gives mode 0.
    manager.LockPortForBrowsing();
    ports->lockResult = false;
    manager.LockPortForBrowsing();
    ports->lockResult = true;
    ports->lockState = 0;
    // With a lock state of 0 the relock does nothing: it neither asks the port for a lock nor
    // reports a mode.
    manager.RelockPortForBrowsing();
    ports->lockState = 1;
    manager.RelockPortForBrowsing();
    EXPECT_EQ(modes, (std::vector<int>{0, 2, 0, 2}));
    // Two locks and one relock make three lock calls. The relock at state 0 left no entry.
    EXPECT_EQ(ports->Calls(), (Calls{"open 0", "lock 0", "lock 0", "lock 0"}));
}

TEST(TesslinkOutputPortManager, TheLibrarysNotificationReachesTheBrowserModeOnTheMessageThread)
{
    MessageThread::ScopedUser messageThread;
    auto ports = std::make_shared<testing::FakePortLog>();
    // Declared outside the inner scope so that it can be called after the manager is gone. The
    // variables used by the handler also lie out here and outlive the manager.
    std::function<void(bool)> callback;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> modes;
    bool onMessageThread = true;
    {
        OutputMidiManager manager(nullptr, MidiRPN::kUnsigned,
                                  std::make_unique<testing::FakeMidiOutputPortFactory>(ports), false);
        manager.SetBrowserModeHandler(
            [&](int mode)
            {
                std::lock_guard<std::mutex> lock(mutex);
                modes.push_back(mode);
                // Combined with its earlier value, so one call on a wrong thread is enough to
                // leave it false.
                onMessageThread = onMessageThread && MessageThread::IsMessageThread();
                changed.notify_all();
            });
        callback = manager.GetLibraryPortCallback();
        // A separate thread plays the library's own thread, so the handler can only pass the check
        // if the manager moves the call to the message thread.
        std::thread library([&] { callback(true); });
        library.join();
        std::unique_lock<std::mutex> lock(mutex);
        // The condition is tested before waiting, so a notification handled earlier is not missed.
        // The five seconds only bound a failing run.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return !modes.empty(); }));
        // A true flag from the library arrives as mode 1, which differs from the 2 given by a
        // successful lock.
        EXPECT_EQ(modes, (std::vector<int>{1}));
        EXPECT_TRUE(onMessageThread);
    }
    // After the manager went, a late notification reaches nothing.
    callback(false);
    // An empty synchronous call gives the message thread the chance to run what the late
    // notification might have posted before the modes are compared.
    MessageThread::CallSync([] {});
    EXPECT_EQ(modes, (std::vector<int>{1}));
}

} // namespace
} // namespace Brenvik::WrapperLib
