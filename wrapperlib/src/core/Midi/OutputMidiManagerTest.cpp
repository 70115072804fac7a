/*
 * Checks how OutputMidiManager opens ports, queues packed messages, sends them from its own thread
 * and reads controller names from XML files. The fake port factory writes into a FakePortLog
 * shared with the test, so what was sent can still be read after the manager is gone. A message
 * goes from a push on the queue through a wake-up to a pass of the send thread, which hands it to
 * the port. The cases about the queues build the manager without that thread, so that nothing
 * empties the ring meanwhile. CountingManager hooks into the passes and reports them through a
 * mutex-guarded PassRecord.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <tuple>

#include "basictools/CException.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/log/RealtimeLog.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/WaitFor.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/Midi/fixtures/FakeMidiPorts.h"

namespace Brenvik::WrapperLib
{
namespace
{

using Names = std::vector<std::string>;
using MidiBytes = std::vector<uint8_t>;
using Brenvik::testing::LogCapture;
using testing::FakeMidiOutputPortFactory;
using testing::FakePortLog;

// Matches a part of a line, so the expected text needs neither the line's prefix nor its end.
bool Logged(const LogCapture& log, const std::string& text)
{
    const auto& lines = log.Lines();
    return std::count_if(lines.begin(), lines.end(),
                         [&text](const std::string& line)
                         { return line.find(text) != std::string::npos; }) > 0;
}

// Linux only: each thread of the process has a directory here, with its name in comm. The kernel
// keeps 15 characters of a name, so a longer one would never match; "OutputMidiMgr" has 13.
int ThreadsNamed(const std::string& name)
{
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        // A thread may end between the listing and the read; its file then gives no line and it is
        // not counted.
        if (std::getline(comm, line) && line == name)
            ++count;
    }
    return count;
}

// The last argument starts the send thread. The caller keeps its own share of the log, which
// therefore outlives the manager.
std::unique_ptr<OutputMidiManager> MakeFakeManager(const std::shared_ptr<FakePortLog>& log)
{
    return std::make_unique<OutputMidiManager>(nullptr, MidiRPN::kUnsigned,
                                               std::make_unique<FakeMidiOutputPortFactory>(log), true);
}

TEST(OutputMidiManagerPorts, WithoutTheMakersLibraryThePlatformPortsServe)
{
    LogCapture log({"midi"}, kLogInfo);
    OutputMidiManager manager;
    EXPECT_TRUE(Logged(log, "libtesslinkout.so not found: MIDI output through the system's ports"));
    EXPECT_EQ(manager.GetRpnFormat(), MidiRPN::kUnsigned);
    // No sequencer or no device on these machines: nothing at any index.
    EXPECT_FALSE(manager.OpenOutputPort(4096, "Keys Out "));
    // A failed open leaves the manager without a port but with an error text. The name goes into
    // that text unchanged, hence the blank before the full stop.
    EXPECT_FALSE(manager.HasOutputPort());
    EXPECT_TRUE(Logged(log, "Couldn't open port"));
    EXPECT_EQ(manager.GetOpenPortErrorMessage(), "Couldn't open port Keys Out .");
    // Sending without a port drops the message with a line of its own.
    manager.AddMidiMessageOnAudioMidiOutputQueue(0x007BB0u);
    manager.ProcessMidiOutputQueue();
    EXPECT_TRUE(Logged(log, "Cannot send midi message. Output port seems closed."));
}

// Two ports exist, so index 2 is out of range. The old port is given up before the new one is
// tried: the failed third call has already closed port 1, and no port is left.
TEST(OutputMidiManagerPorts, ReplacingAPortUnlocksAndClosesTheOldOne)
{
    auto log = std::make_shared<FakePortLog>();
    log->portCount = 2;
    auto manager = MakeFakeManager(log);
    EXPECT_TRUE(manager->OpenOutputPort(0, "A"));
    EXPECT_TRUE(manager->OpenOutputPort(1, "B"));
    EXPECT_FALSE(manager->OpenOutputPort(2, "C"));
    EXPECT_FALSE(manager->HasOutputPort());
    // The name is that of the last request, even though it failed; HasOutputPort tells whether a
    // port is open.
    EXPECT_EQ(manager->GetOpenedPortName(), "C");
    // The manager is still alive here, so "close 1" comes from the failed replacement and not from
    // the destructor.
    EXPECT_EQ(log->Calls(), (Names{"open 0", "unlock 0", "close 0", "open 1", "unlock 1", "close 1"}));
}

TEST(OutputMidiManagerSendThread, NamedAndEndedByTheDestructorAfterOneLastPass)
{
    auto log = std::make_shared<FakePortLog>();
    // A baseline, so that threads of the same name left in the process do not upset the counts
    // below.
    const int before = ThreadsNamed("OutputMidiMgr");
    auto manager = MakeFakeManager(log);
    ASSERT_TRUE(manager->OpenOutputPort(0, "Keys"));
    // Packed with the status in the lowest byte: 0x007BB0 is status 0xB0, then data 0x7B and 0x00.
    EXPECT_TRUE(manager->AddMidiMessageOnAudioMidiOutputQueue(0x007BB0u));
    manager->WakeSendThread();
    // The thread named itself before its first wait.
    ASSERT_TRUE(log->WaitForMessages(1)) << "the send thread sent nothing";
    EXPECT_EQ(ThreadsNamed("OutputMidiMgr"), before + 1);
    // Data bytes are cut to seven bits; the status byte is kept whole.
    EXPECT_TRUE(manager->AddMidiMessageOnAudioMidiOutputQueue(0xFFFF91u));
    // No wake-up followed the second push. If the thread is already back in its wait, the last
    // pass during destruction has to deliver the message.
    manager.reset();
    // 0xFFFF91 gives status 0x91 and twice 0xFF & 0x7F = 0x7F. The order also shows that the queue
    // is first in, first out.
    EXPECT_EQ(log->Messages(), (std::vector<MidiBytes>{{0xB0, 0x7B, 0x00}, {0x91, 0x7F, 0x7F}}));
    EXPECT_EQ(ThreadsNamed("OutputMidiMgr"), before);
}

// The audio thread's wake-up takes no lock, and may come while the thread
// starts or goes back to its wait: none is lost.
TEST(OutputMidiManagerSendThread, AWakeThatMeetsTheWaitIsTaken)
{
    // The race is a matter of timing, so it is tried 600 times: 200 fresh managers with three
    // wake-ups each. The first wake-up may meet the starting thread, the next two its way back to
    // the wait.
    for (int k = 0; k < 200; ++k)
    {
        auto log = std::make_shared<FakePortLog>();
        auto manager = MakeFakeManager(log);
        ASSERT_TRUE(manager->OpenOutputPort(0, "Keys"));
        for (size_t sent = 1; sent <= 3; ++sent)
        {
            EXPECT_TRUE(manager->AddMidiMessageOnAudioMidiOutputQueue(0x007BB0u));
            manager->WakeSendThread();
            // Returns once the message has arrived, so the next push can come while the thread is
            // still finishing its pass. Waiting for each message alone keeps a later wake-up from
            // hiding a lost one.
            ASSERT_TRUE(log->WaitForMessages(sent)) << "wake-up " << sent << " of manager " << k << " lost";
        }
    }
}

TEST(OutputMidiManagerSendThread, ADestroyedIdleManagerSendsNothing)
{
    auto log = std::make_shared<FakePortLog>();
    auto manager = MakeFakeManager(log);
    ASSERT_TRUE(manager->OpenOutputPort(0, "Keys"));
    manager.reset();
    EXPECT_TRUE(log->Messages().empty());
    // Unlike the replacement of a port, destruction closes it without an unlock before.
    EXPECT_EQ(log->Calls(), (Names{"open 0", "close 0"}));
}

using Change = std::tuple<uint32_t, float, ParamSource>;

// What the send thread did, kept apart so that it outlives the manager.
struct PassRecord
{
    // Guards passes and changes, which the send thread writes while the test waits.
    std::mutex mutex;
    std::condition_variable passed;
    int passes = 0;
    std::vector<Change> changes;

    // Wakes the thread once and waits for its pass.
    bool WakeForPass(OutputMidiManager& manager, int count)
    {
        manager.WakeSendThread();
        // The count is the total since the start, not the number of further passes, so the caller
        // passes 1, then 2. Since the predicate looks at the total, a pass that ends before this
        // lock is taken still counts. False means that the time ran out.
        std::unique_lock<std::mutex> lock(mutex);
        return passed.wait_for(lock, ::Brenvik::testing::kEventWait, [&] { return passes >= count; });
    }
};

// Counts the send thread's passes and the changes they hand on.
class CountingManager : public OutputMidiManager
{
public:
    CountingManager(std::shared_ptr<PassRecord> record, bool throwOnFirstPass)
        : OutputMidiManager(nullptr, MidiRPN::kUnsigned,
                            std::make_unique<FakeMidiOutputPortFactory>(std::make_shared<FakePortLog>()),
                            true),
          mRecord(std::move(record)), mThrowOnFirstPass(throwOnFirstPass)
    {
    }
    // The thread calls the overrides below, which use mRecord. It has to stop here, while this
    // class's members still exist; the base destructor runs after they are gone.
    ~CountingManager() override { StopSendThread(); }
    CountingManager(const CountingManager&) = delete;
    CountingManager& operator=(const CountingManager&) = delete;

    void ProcessEngineParamChanges() override
    {
        // The base does its work first, so whoever sees the pass counted also finds its changes
        // recorded.
        OutputMidiManager::ProcessEngineParamChanges();
        bool first = false;
        {
            std::lock_guard<std::mutex> lock(mRecord->mutex);
            first = ++mRecord->passes == 1;
        }
        mRecord->passed.notify_all();
        // Thrown after the count and the notification, with the mutex released: the test learns of
        // the pass even though it fails.
        if (first && mThrowOnFirstPass)
            throw std::runtime_error("broken pass");
    }
    void OnParamChanged(uint32_t id, const ParamValue& value, ParamSource origin) override
    {
        {
            // Runs within the base's pass, before that pass is counted. The lock is released again
            // before the base is called.
            std::lock_guard<std::mutex> lock(mRecord->mutex);
            mRecord->changes.emplace_back(id, value.GetFloat(), origin);
        }
        OutputMidiManager::OnParamChanged(id, value, origin);
    }

private:
    std::shared_ptr<PassRecord> mRecord;
    const bool mThrowOnFirstPass;
};

TEST(OutputMidiManagerSendThread, AFailedPassIsLoggedAndTheThreadGoesOn)
{
    LogCapture log({"message"}, kLogError);
    auto record = std::make_shared<PassRecord>();
    auto manager = std::make_unique<CountingManager>(record, true);
    ASSERT_TRUE(record->WakeForPass(*manager, 1)) << "no pass";
    // The first pass threw; a second one can be counted only if the thread caught that and went
    // back to its wait.
    ASSERT_TRUE(record->WakeForPass(*manager, 2)) << "the thread ended after a failed pass";
    manager.reset();
    EXPECT_TRUE(Logged(log, "OutputMidiManager::WaitAndSendQueueDataToOutput working quit unexpectedly"));
}

TEST(OutputMidiManagerSendThread, TheEnginesValuesReachTheManagerAsItsOwnReports)
{
    auto record = std::make_shared<PassRecord>();
    auto manager = std::make_unique<CountingManager>(record, false);
    ASSERT_TRUE(manager->AddParameterPacketOnAudioMidiOutputQueue(7, 0, 0.25f, 1));
    ASSERT_TRUE(record->WakeForPass(*manager, 1)) << "no pass";
    // Ends the thread, so changes can be read below without the mutex.
    manager.reset();
    // Origin 6, which is never sent back to the controller.
    EXPECT_EQ(record->changes, (std::vector<Change>{{7, 0.25f, ParamSource::kDisplayOnly}}));
}

TEST(OutputMidiManagerQueues, ARingHolds512EntriesAndRefusesTheNext)
{
    OutputMidiManager manager(nullptr, MidiRPN::kUnsigned,
                              std::make_unique<FakeMidiOutputPortFactory>(std::make_shared<FakePortLog>()),
                              false);
    // Without a send thread nothing is taken out meanwhile. The loop index in the data byte makes
    // the entries differ: the first is 0x90, the second 0x190.
    for (uint32_t k = 0; k < OutputMidiManager::kQueueCapacity; ++k)
        ASSERT_TRUE(manager.AddMidiMessageOnAudioMidiOutputQueue(0x90u | (k << 8))) << k;
    EXPECT_FALSE(manager.AddMidiMessageOnAudioMidiOutputQueue(0x80u));
    uint32_t first = 0;
    // Taking out the oldest entry frees one place, and the next push succeeds.
    ASSERT_TRUE(manager.GetMidiOutputQueue().Pop(first));
    EXPECT_EQ(first, 0x90u);
    EXPECT_TRUE(manager.AddMidiMessageOnAudioMidiOutputQueue(0x80u));
    // The refused entry left nothing behind: the last one is the later push.
    uint32_t last = 0;
    for (uint32_t entry = 0; manager.GetMidiOutputQueue().Pop(entry);)
        last = entry;
    EXPECT_EQ(last, 0x80u);
}

TEST(OutputMidiManagerQueues, ANoteForTheControllerIsPackedAndAFullRingIsLogged)
{
    LogCapture log({"parameters"}, kLogError);
    OutputMidiManager manager(nullptr, MidiRPN::kUnsigned,
                              std::make_unique<FakeMidiOutputPortFactory>(std::make_shared<FakePortLog>()),
                              /*startSendThread=*/false);
    ASSERT_TRUE(manager.SendNoteToController(60, 100, true, 0, 2));
    // Both numbers are out of range on purpose: 188 & 0x7F is 60, and 17 & 0x0F is channel 1,
    // which gives status 0x81.
    ASSERT_TRUE(manager.SendNoteToController(188, 100, false, 0, 17));
    uint32_t packed = 0;
    ASSERT_TRUE(manager.GetMidiOutputQueue().Pop(packed));
    EXPECT_EQ(packed, 0x92u | (60u << 8) | (100u << 16));
    // Note and channel masked; a note-off carries velocity 0.
    ASSERT_TRUE(manager.GetMidiOutputQueue().Pop(packed));
    EXPECT_EQ(packed, 0x81u | (60u << 8));

    // Both notes above were popped, so the ring is empty and takes its full capacity again.
    for (uint32_t k = 0; k < OutputMidiManager::kQueueCapacity; ++k)
        ASSERT_TRUE(manager.SendNoteToController(60, 1, true, 0, 0)) << k;
    EXPECT_FALSE(manager.SendNoteToController(61, 1, true, 0, 0));
    // The refusal is reported through the realtime log, which is drained before the captured lines
    // are counted. One line is expected, for the single refused note.
    DrainRealtimeLog();
    EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                            [](const std::string& line) {
                                return line.find("No more space available in the midi notes outputqueue") !=
                                       std::string::npos;
                            }),
              1);
}

TEST(OutputMidiManagerNames, DefaultControllersAndIncludesInOrder)
{
    Brenvik::testing::TempFolder folder;
    folder.Write("main.xml", R"(<rootnode>
  <defaultcontroller name="Generic MIDI Controller"/>
  <controller name="Sabrel mkII"/><controller name="Sabrel mkII"/>
  <include controllers="more.xml"/>
</rootnode>)");
    // An included file's default and its own include count; repeats do not.
    folder.Write("more.xml", R"(<rootnode><defaultcontroller name="Sabrel mkII"/>
  <controller name="Dorvel Keys"/><include controllers="deep.xml"/></rootnode>)");
    folder.Write("deep.xml", R"(<rootnode><controller name="Deep Pad"/></rootnode>)");
    folder.Write("product.xml",
                 R"(<rootnode><controller name="Dorvel Keys"/><controller name="Own"/></rootnode>)");

    OutputMidiManager manager;
    // With a default required, the names of the product file come last, after those of the
    // included files. Dorvel Keys, already known from more.xml, is not added again from there.
    manager.SetProductFilePath(folder / "product.xml");
    EXPECT_EQ(
        manager.ParseControllerNames(folder / "main.xml", true),
        (Names{"Generic MIDI Controller", "Sabrel mkII", "Sabrel mkII", "Dorvel Keys", "Deep Pad", "Own"}));
    // Without the default requirement the product file is not read.
    EXPECT_EQ(manager.ParseControllerNames(folder / "more.xml", false),
              (Names{"Sabrel mkII", "Dorvel Keys", "Deep Pad"}));
}

TEST(OutputMidiManagerNames, FilesWithoutNamesAndBadFiles)
{
    Brenvik::testing::TempFolder folder;
    folder.Write("empty.xml", "");
    folder.Write("none.xml", "<rootnode><defaultcontroller name=\"A\"/></rootnode>");
    folder.Write("nodefault.xml", "<rootnode><controller name=\"A\"/></rootnode>");
    folder.Write("noname.xml", "<rootnode><controller/></rootnode>");
    folder.Write("broken.xml", "<rootnode><controller name=\"A\"></rootnode>");
    folder.Write("loop.xml",
                 "<rootnode><controller name=\"L\"/><include controllers=\"loop.xml\"/></rootnode>");

    // A missing or empty file is no error, even where a default is required, and neither is a
    // default without controllers: the list is just empty. The exceptions below need a controller
    // element that lacks a default beside it, lacks its name, or is malformed.
    OutputMidiManager manager;
    EXPECT_TRUE(manager.ParseControllerNames(folder / "missing.xml", true).empty());
    EXPECT_TRUE(manager.ParseControllerNames(folder / "empty.xml", true).empty());
    EXPECT_TRUE(manager.ParseControllerNames(folder / "none.xml", true).empty());
    EXPECT_EQ(manager.ParseControllerNames(folder / "nodefault.xml", false), Names{"A"});
    EXPECT_THROW(manager.ParseControllerNames(folder / "nodefault.xml", true), CException);
    EXPECT_THROW(manager.ParseControllerNames(folder / "noname.xml", false), CException);
    // Malformed XML has to throw, but the type of the exception is left open.
    EXPECT_ANY_THROW(manager.ParseControllerNames(folder / "broken.xml", false));
    // A file that includes itself ends instead of recursing for ever.
    EXPECT_EQ(manager.ParseControllerNames(folder / "loop.xml", false), Names{"L"});
}

} // namespace
} // namespace Brenvik::WrapperLib
