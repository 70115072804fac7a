#include "wrapperlib/src/core/Remote/RemoteController.h"
#include "basictools/stlutils/Utf8Text.h"
#include "ipc/SocketFrame.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "basictools/CSingleton.h"
#include "basictools/files/Resources.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/NoFileGrowth.h"
#include "basictools/testing/SmallDisk.h"
#include "basictools/testing/WaitFor.h"
#include "ipc/IPCClient.h"
#include "ipc/IPCType.h"
#include "ipc/SocketTestSupport.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/PresetBrowser/TagsController.h"
#include "jucebrenviklib/src/model/Preset/BankArchiveTasks.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetFileProcessing.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"
#include "jucebrenviklib/src/model/debug/IPerformanceManager.h"
#include "jucebrenviklib/src/model/debug/PerformanceManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/core/GUI/ControllerConstants.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/fixtures/ValueRig.h"
#include "wrapperlib/src/core/actions/EngineCache.h"
#include "wrapperlib/src/model/Params/Preferences.h"
#include "ziptool/src/ZipFile.h"

namespace Brenvik::WrapperLib
{
namespace
{

using namespace IPC::Testing;
namespace Standard = fixture::Standard;

// Keeps every message of number 3 the shell would play.
class RecordingShell : public JuceBrenvikLib::StandaloneHostSink
{
public:
    void OnNotification(int32_t number, const void* data, size_t) override
    {
        if (number != 3)
            return;
        struct Record
        {
            uint64_t length;
            const uint8_t* bytes;
        };
        const auto* record = static_cast<const Record*>(data);
        messages.emplace_back(record->bytes, record->bytes + record->length);
    }
    std::vector<std::vector<uint8_t>> messages;
};

// A second instrument for the name and value rules: a mapped range, a
// one-item list and two names that differ only in case.
constexpr int32_t kRangeInstrument = 8128;

void EnsureRangeInstrument()
{
    ParameterDescriptors& tables = InstrumentParamDescArray::GetInstance()->GetOrCreate(kRangeInstrument);
    if (!tables.GetVstParamDescriptors().empty())
        return;
    fixture::InstrumentBuilder builder(kRangeInstrument);
    builder.AddVst("Cutoff", 0.0f);
    builder.AddVst("CUTOFF", 0.0f);
    builder.AddVst("Single", 0.0f);
    auto& vst = const_cast<std::vector<ParamDescriptor>&>(tables.GetVstParamDescriptors());
    vst[0].mMapping.min = 20.0f;
    vst[0].mMapping.max = 20000.0f;
    ItemList* one = tables.AddItemList();
    one->mNames = {"Only"};
    vst[2].mItemList = one;
}

// The controller with its engine host open to the tests.
class RemoteTestController : public fixture::TestController
{
public:
    using BaseController::mPerformanceManager;
    using BaseController::mPlugInsManager;
};

// Slots 0 and 1 hold the values instrument, slot 2 the range instrument; the
// remote controller serves a socket in a folder of the test's own.
class RemoteControllerTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        fixture::EnsureStandardInstrument();
        EnsureRangeInstrument();
        controller->Load(0, Standard::kInstrument);
        controller->Load(1, Standard::kInstrument);
        controller->Load(2, kRangeInstrument);
        controller->mInitialised = true;
        serverName = UniqueName("remote");
        MessageThread::CallSync(
            [&] { remote = std::make_unique<RemoteController>(controller.get(), serverName); });
    }
    void TearDown() override
    {
        MessageThread::CallSync([&] { remote.reset(); });
        controller->GetShellLink().GetStandaloneHostNotifier().DetachListener();
        TempFolderTest::TearDown();
    }

    std::string Run(const std::string& line)
    {
        std::string reply;
        MessageThread::CallSync([&] { reply = remote->ExecuteAndWait(line); });
        return reply;
    }
    // Through the socket, as a client would.
    std::string Ask(IPC::IPCClient& client, const std::string& line)
    {
        EXPECT_TRUE(client.SendRequest(line, true).IsOk()) << line;
        std::string reply;
        EXPECT_TRUE(client.GetReply(reply).IsOk()) << line;
        return reply;
    }
    float Value(uint32_t id)
    {
        float value = 0.0f;
        MessageThread::CallSync([&] { value = controller->GetParameters().GetParamFloatValue(id); });
        return value;
    }

    Steinberg::IPtr<RemoteTestController> controller{new RemoteTestController, false};
    std::string serverName;
    std::unique_ptr<RemoteController> remote;
    RecordingShell shell;
};

TEST_F(RemoteControllerTest, ClientsGetOneReplyFrameAndCommandsWithoutReplyStillRun)
{
    const int fd = RawConnect((mFolder / ("Brenvik." + serverName)).string());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(RawSendAll(fd, Frame("source:t\nreply:1\nmessage:help")));
    const auto reply = RawReadFrame(fd);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->rfind("source:", 0), 0u);
    EXPECT_NE(reply->find("\nmessage:Available commands:"), std::string::npos);

    // No reply asked: the command runs, nothing comes back before the next reply.
    ASSERT_TRUE(RawSendAll(fd, Frame("source:t\nmessage:set Cutoff 0.75n")));
    ASSERT_TRUE(RawSendAll(fd, Frame("source:t\nreply:1\nmessage:get Cutoff")));
    const auto second = RawReadFrame(fd);
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(second->find("message:Cutoff: 0.750000(0.750000)\n"), std::string::npos) << *second;
    close(fd);
}

TEST_F(RemoteControllerTest, MessagesAreLoggedAndRepliesOnlyAtDebugLevel)
{
    IPC::IPCClient client("t", serverName, IPC::kIPCTypeSocket, nullptr, 5000, false, true);
    {
        ::Brenvik::testing::LogCapture capture({"rmq"}, kLogInfo);
        EXPECT_EQ(Ask(client, "get Level"), "Level: 0.500000(0.500000)");
        EXPECT_EQ(capture.Matching("Received:\nget Level").size(), 1u);
        EXPECT_TRUE(capture.Matching("Replied:").empty());
    }
    ::Brenvik::testing::LogCapture capture({"rmq"}, kLogDebug);
    EXPECT_EQ(Ask(client, "get Level"), "Level: 0.500000(0.500000)");
    EXPECT_EQ(capture.Matching("Replied:\nLevel: 0.500000(0.500000)").size(), 1u);
}

TEST_F(RemoteControllerTest, PerfRecordsAndDumpsTheReportIntoTheUserFolder)
{
    const ::Brenvik::testing::ScopedEnvironment config("XDG_CONFIG_HOME", (mFolder / "config").c_str());
    JuceBrenvikLib::Performance::IPerformanceManager* manager = controller->GetPerformanceManager();
    ASSERT_NE(manager, nullptr) << "every controller holds a performance manager";
    IPC::IPCClient client("t", serverName, IPC::kIPCTypeSocket, nullptr, 5000, false, true);
    EXPECT_EQ(Ask(client, "perf start \"take one\""), "Started recording performance statistics.");
    JuceBrenvikLib::Performance::AudioStatistics block;
    block.numSamples = 512;
    block.sampleRate = 48000.0f;
    for (const float total : {0.5f, 0.75f})
    {
        block.totalMs = total;
        ASSERT_TRUE(manager->PushAudioStatistics(block));
    }
    ASSERT_TRUE(::Brenvik::testing::WaitFor([&] { return manager->CopyAudioHistory(nullptr, 0) >= 2; }))
        << "the blocks were never drained";
    EXPECT_EQ(Ask(client, "perf stop"), "Stopped recording performance statistics.");
    manager->SetNamedDataPoint("probe", "ms", 1.25f);
    EXPECT_EQ(Ask(client, "perf get_named_dp_value probe"), "1.250000");
    EXPECT_EQ(Ask(client, "perf get_named_dp_value absent"), "null");
    // Without a name the empty name is looked up.
    EXPECT_EQ(Ask(client, "perf get_named_dp_value"), "null");
    manager->SetNamedDataPoint("", "ms", 2.5f);
    EXPECT_EQ(Ask(client, "perf get_named_dp_value"), "2.500000");

    // A bare file name or a plain absolute path: the name comes from outside.
    const std::string nowhere = (mFolder / "no such folder" / "x.json").string();
    for (const std::string& bad : {std::string("../escape.json"), std::string(".."), nowhere,
                                   (mFolder / "a" / ".." / "x.json").string()})
        EXPECT_EQ(Ask(client, "perf dump \"" + bad + "\""),
                  "Error: bad file name '" + bad + "' in command 'perf dump'");
    const std::string path =
        Preferences::GetUserFolder(CSingleton<Resources>::GetInstance()->GetProductName()) + "report.json";
    EXPECT_EQ(Ask(client, "perf dump report.json no_named_dps"),
              "Dumped performance statistics to file '" + path + "'.");
    std::ifstream file(path);
    const std::string report((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(report.find("\"name\": \"take one\""), std::string::npos) << report;
    EXPECT_NE(report.find("\"values\":[0.5,0.75]"), std::string::npos) << report;
    EXPECT_EQ(report.find("probe"), std::string::npos);
    // An empty name is the default file's.
    const std::string defaultPath =
        Preferences::GetUserFolder(CSingleton<Resources>::GetInstance()->GetProductName()) + "perflog.json";
    EXPECT_EQ(Ask(client, "perf dump \"\""), "Dumped performance statistics to file '" + defaultPath + "'.");
    EXPECT_TRUE(std::filesystem::is_regular_file(defaultPath));
    const std::string told = (mFolder / "told.json").string();
    EXPECT_EQ(Ask(client, "perf dump \"" + told + "\""),
              "Dumped performance statistics to file '" + told + "'.");
    EXPECT_TRUE(std::filesystem::is_regular_file(told));

    EXPECT_EQ(Ask(client, "perf clean_named_dps"), "");
    EXPECT_EQ(Ask(client, "perf get_named_dp_value probe"), "null");
    EXPECT_EQ(Ask(client, "perf rewind"), "Error: unknown perf command 'rewind'");
    // A recording without a name, or with an empty one, is named after the remote control.
    auto* impl = dynamic_cast<JuceBrenvikLib::Performance::PerformanceManagerImpl*>(manager);
    ASSERT_NE(impl, nullptr);
    for (const char* start : {"perf start", "perf start \"\""})
    {
        EXPECT_EQ(Ask(client, start), "Started recording performance statistics.");
        EXPECT_EQ(Ask(client, "perf stop"), "Stopped recording performance statistics.");
        EXPECT_EQ(impl->GetLastRecordingName(), "FromRmq") << start;
    }
    controller->mPerformanceManager = nullptr;
    EXPECT_EQ(Ask(client, "perf start"), "Error: no access to perf manager.");
    controller->mPerformanceManager = manager;
}

TEST_F(RemoteControllerTest, GarbageHugeFramesAndDroppedClientsLeaveTheServerServing)
{
    const std::string path = (mFolder / ("Brenvik." + serverName)).string();
    {
        const int huge = RawConnect(path);
        ASSERT_GE(huge, 0);
        ASSERT_TRUE(RawSendAll(huge, std::string("\xff\xff\xff\x7f", 4) + "xxxx"));
        EXPECT_TRUE(PeerClosed(huge));
        close(huge);
    }
    {
        const int garbage = RawConnect(path);
        ASSERT_GE(garbage, 0);
        ASSERT_TRUE(RawSendAll(garbage, Frame("no header at all\n\x01\x02")));
        close(garbage);
    }
    {
        const int empty = RawConnect(path);
        ASSERT_GE(empty, 0);
        ASSERT_TRUE(RawSendAll(empty, Frame("source:t\nreply:1\nmessage:")));
        const auto reply = RawReadFrame(empty);
        ASSERT_TRUE(reply.has_value());
        EXPECT_NE(reply->find("message:Error: empty command"), std::string::npos);
        close(empty);
    }
    {
        // Gone before its reply.
        const int dropped = RawConnect(path);
        ASSERT_GE(dropped, 0);
        ASSERT_TRUE(RawSendAll(dropped, Frame("source:t\nreply:1\nmessage:help")));
        close(dropped);
    }
    IPC::IPCClient client("t", serverName, IPC::kIPCTypeSocket, nullptr, 5000, false, true);
    // The client hands the reply over without its final line feed.
    EXPECT_EQ(Ask(client, "get Level"), "Level: 0.500000(0.500000)");
}

TEST_F(RemoteControllerTest, ParserTrimsTokenizesAndReportsItsErrors)
{
    const std::pair<std::string, std::string> cases[] = {
        {"   ", "Error: empty command"},
        {"\"\"", "Error: command '' not found. Type 'help' for a list of commands."},
        {"x \\q", "Error: can't parse command: unknown escape sequence"},
        {"x \\x4", "Error: can't parse command: unknown escape sequence"},
        {"x \\xg0", "Error: can't parse command: unknown escape sequence"},
        {"x \\   ", "Error: can't parse command: cannot end with escape"},
        {"Help", "Error: command 'Help' not found. Type 'help' for a list of commands."},
        {"hel --complete 0", "help"},
        {"--complete 1", ""},
        {"set Cut --complete", "Error: internal autocompletion error."},
        {"--complete x", "Error: internal autocompletion error."},
        {"--complete -1", "Error: internal autocompletion error."},
        {"set --complete 9", "Error: internal autocompletion error."},
        {"midi --complete 1", ""},
        {"nothing --complete 1", ""},
        {"help s --complete 1",
         "save\nsaveas\nsaveto\nset\nset1\nset2\nshow_macro\nsignal\nsmooth_preset_transition"},
        {"help s --complete 2", ""},
        {"cc 1 --complete 1", "1\n10\n11\n12\n13\n14\n15"},
        {"note o --complete 1", "on\noff"},
        {"debug_repaint 7 --complete 1", "0\n1"},
        {"get2 cUt --complete 1", "Cutoff\nCUTOFF"},
        {"get2 zzzz --complete 1", ""},
        {"set2 --complete 1 Cut", "Cutoff\nCUTOFF"},
        {"set2 Cutoff --complete 2", "Range:20.000000...20000.000000\nCurrent:20.000000"},
        {"set Level --complete 3", "Error: internal autocompletion error"},
        {"set \"Le\"\"vel\" 0.25n", "\"Level\" -> 0.250000n\n"},
        {"get  Level", "Error: empty argument.\nLevel: 0.250000(0.250000)\n"},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(Run(line), expected) << line;
    const std::string all = Run("--complete 0");
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 35);
    EXPECT_EQ(all.substr(0, 9), "cc\nclick\n");
}

TEST_F(RemoteControllerTest, HelpListsTheTableAndDetailsOneCommand)
{
    const std::string list = Run("help");
    const std::string header = "Available commands: (type 'help <command>' for more info)\n    ";
    ASSERT_EQ(list.rfind(header, 0), 0u);
    EXPECT_EQ(list.substr(header.size(), 3), "cc ");
    EXPECT_EQ(remote->GetCommands().size(), 36u);
    EXPECT_NE(list.back(), '\n');
    const std::string last =
        "smooth_preset_transition on|off:\n        Enabled or disables smooth preset transitions.";
    EXPECT_EQ(list.substr(list.size() - last.size()), last);
    EXPECT_EQ(Run("help \"\""), list);
    EXPECT_EQ(
        Run("help help"),
        "help [command] :\n    this help. Type 'help <command>' for more info on a specific commmand.\n");
    EXPECT_EQ(Run("help cc and more"), Run("help cc"));
    EXPECT_EQ(Run("help Set"), "Error: command 'Set' not found. Type 'help' for a list of commands.");
}

TEST_F(RemoteControllerTest, SupportRoutinesSendCheckedMidiAndBoundNumbers)
{
    controller->GetShellLink().GetStandaloneHostNotifier().AttachListener(&shell);
    using Bytes = std::vector<uint8_t>;
    struct Case
    {
        Bytes bytes;
        std::string reply;
        std::vector<Bytes> sent;
    };
    const Case cases[] = {
        {{0x90, 0x3C, 0x40, 0xB0, 0x07, 0x7F}, "", {{0x90, 0x3C, 0x40}, {0xB0, 0x07, 0x7F}}},
        {{0x3C, 0x40}, "Error: bad midi message : should start with a status byte", {}},
        {{0x90, 0x3C}, "Error: bad midi message: length does not match status byte.", {}},
        {{0xF0, 0x7E, 0x7F}, "Error: Unfinished SysEx: missing F7.", {}},
        {{0xF0, 0x7E, 0xF7, 0x90, 0x3C, 0x40}, "", {{0xF0, 0x7E, 0xF7}, {0x90, 0x3C, 0x40}}},
        {{0xC0, 0x05, 0xF8, 0x90},
         "Error: bad midi message: length does not match status byte.",
         {{0xC0, 0x05}, {0xF8}}},
    };
    for (const Case& item : cases)
    {
        shell.messages.clear();
        std::string reply;
        MessageThread::CallSync([&] { reply = remote->SendMidiBytes(item.bytes); });
        EXPECT_EQ(reply, item.reply);
        EXPECT_EQ(shell.messages, item.sent) << item.reply;
    }
    EXPECT_EQ(RemoteController::ParseMidiNumber("15", 15), 15);
    EXPECT_EQ(RemoteController::ParseMidiNumber("127", 200), 127);
    for (const std::string text : {"16", "-1"})
    {
        try
        {
            RemoteController::ParseMidiNumber(text, 15);
            ADD_FAILURE() << text;
        }
        catch (const std::out_of_range& error)
        {
            EXPECT_STREQ(error.what(), "must be between 0 and 15.");
        }
    }
    EXPECT_THROW(RemoteController::ParseMidiNumber("x", 15), std::invalid_argument);
    EXPECT_EQ(&remote->GetCommand("set1", 4), &remote->GetCommands().at("set1"));
    try
    {
        remote->GetCommand("Set", 3);
        ADD_FAILURE();
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_STREQ(error.what(), "Command Set not found.");
    }
}

TEST_F(RemoteControllerTest, MidiCommandsPlayThroughTheShellOnly)
{
    for (const std::string line : {"cc", "note on 0 C3 100", "midi 90 3c 40"})
        EXPECT_EQ(Run(line), "Error: midi commands only available in standalone.") << line;
    controller->GetShellLink().GetStandaloneHostNotifier().AttachListener(&shell);
    using Bytes = std::vector<uint8_t>;
    const std::string range15 = "must be between 0 and 15.";
    const std::string range127 = "must be between 0 and 127.";
    const std::tuple<std::string, std::string, std::vector<Bytes>> cases[] = {
        {"cc 0 64 127", "", {{0xB0, 0x40, 0x7F}}},
        {"cc 1 74 64 71 0", "", {{0xB1, 0x4A, 0x40}, {0xB1, 0x47, 0x00}}},
        {"cc 16 1 1", "Error: bad channel: " + range15, {}},
        {"cc 0 128 1", "Error: bad cc/value: " + range127, {}},
        {"cc 0 1",
         "Error: incorrect number of arguments in command 'cc'.\nusage:\ncc channel number value [number "
         "value ...] :",
         {}},
        {"note on 0 C3 100", "", {{0x90, 0x3C, 0x64}}},
        {"note on 0 60 100 G8 1", "", {{0x90, 0x3C, 0x64}, {0x90, 0x7F, 0x01}}},
        {"note off 2 C-2 0", "", {{0x82, 0x00, 0x00}}},
        {"note on 0 c3 100", "Error: bad note/velo : must be between 0 and 127.", {}},
        {"note off 0 all", "", {{0xB0, 0x7B, 0x00}}},
        {"note on 0 all", "Error: can't use 'all' for note on. Only note off.", {}},
        {"note up 0 C3 1", "Error: expected 'on' or 'off' after 'note'", {}},
        {"midi 90 3C 40", "", {{0x90, 0x3C, 0x40}}},
        {"midi b0007f", "", {{0xB0, 0x00, 0x7F}}},
        {"midi 9", "Error: bad midi message size (should be even): 9", {}},
        {"midi 3c 40", "Error: bad midi message : should start with a status byte", {}},
        {"midi 9G", "Error: bad midi message: 9g", {}},
        {"midi", "Error: empty midi message.", {}},
    };
    for (const auto& [line, reply, sent] : cases)
    {
        shell.messages.clear();
        EXPECT_EQ(Run(line), reply) << line;
        EXPECT_EQ(shell.messages, sent) << line;
    }
    // A note without its velocity, or a trailing note, is a usage error, never a silent success.
    for (const std::string line : {"note off 0 all 5", "note on 0 C3", "note on 0 C3 100 E3"})
    {
        shell.messages.clear();
        EXPECT_EQ(Run(line).rfind("Error: incorrect number of arguments in command 'note'.\nusage:\n", 0), 0u)
            << line;
        EXPECT_TRUE(shell.messages.empty()) << line;
    }
}

TEST_F(RemoteControllerTest, NotePlayedListsTheEngineNotes)
{
    EXPECT_EQ(Run("noteplayed"), "[]");
    MessageThread::CallSync([&] { remote->notesPlayed.set(60).set(127); });
    EXPECT_EQ(Run("noteplayed"), "[60,127]");
    // The engine's feedback on the keyboard's note parameters reaches the
    // controller's own remote controller.
    std::string played;
    MessageThread::CallSync(
        [&]
        {
            controller->GetShellLink().OnStandaloneHostNotification(2, nullptr, 0);
            controller->SetParamValueFromSource(ParamSource::kEngine, Standard::kKeyboardNote,
                                                ParamValue(1.0f));
            played = controller->GetShellLink().GetRemoteController()->Execute("noteplayed");
            controller->SetParamValueFromSource(ParamSource::kEngine, Standard::kKeyboardNote,
                                                ParamValue(0.0f));
            played += controller->GetShellLink().GetRemoteController()->Execute("noteplayed");
            // A note the editor's keyboard or the host sends is not yet one
            // the engine plays.
            for (const ParamSource source : {ParamSource::kController, ParamSource::kHost})
            {
                controller->SetParamValueFromSource(source, Standard::kKeyboardNote, ParamValue(1.0f));
                played += controller->GetShellLink().GetRemoteController()->Execute("noteplayed");
            }
        });
    EXPECT_EQ(played, "[0][][][]");
    EXPECT_EQ(Run("noteplayed x"), "Error: incorrect number of arguments in command 'note played'\n");
}

TEST_F(RemoteControllerTest, SetAndGetFollowEachParameterKind)
{
    const uint32_t part2 = 2 * kParamIdsPerSlot;
    const std::pair<std::string, std::string> cases[] = {
        {"set Cutoff 0.5n", "\"Cutoff\" -> 0.500000n\n"},
        {"set Cutoff 1.5n", "Error: bad normalized value for param Cutoff: 1.5n\n"},
        {"set Cutoff nan", "Error: bad normalized value for param Cutoff: nan\n"},
        {"set Cutoff inf",
         "Error: bad mapped value for param Cutoff: inf.\nShould be between 0.000000 and 1.000000.\n"},
        {"set Cutoff abc", "Error: incorrect value for param Cutoff: abc\n"},
        {"set List 3.7", "\"List\" -> 3.700000 (1.000000n)\n"},
        {"set List 4", "Error: bad discrete value for param List: 4.\nParam has 4 values.\n"},
        {"get List", "List: 3.000000(1.000000)\n"},
        {"set2 Single 0", "\"Single\" -> 0.000000 (0.000000n)\n"},
        {"set2 Cutoff 10",
         "Error: bad mapped value for param Cutoff: 10.\nShould be between 20.000000 and 20000.000000.\n"},
        {"set2 Cutoff 20000", "\"Cutoff\" -> 20000.000000 (1.000000n)\n"},
        {"set Data abc", "\"Data\" -> \"abc\"\n"},
        {"set Data 123456789", "Error: data is too big for this parameter. Expected Data Size: 8\n"},
        {"set VariableData 123456789", "\"VariableData\" -> \"123456789\"\n"},
        {"get VariableData", "VariableData: 123456789\n"},
        {"set Level 0.25n Nope 1", "\"Level\" -> 0.250000n\nError: invalid parameter name: Nope\n"},
        {"set A 1 B", "Error: incorrect number of arguments in command 'set'.\nusage: set param value [param "
                      "value ...] :"},
        {"get", "Error: incorrect number of arguments in command 'get'.\nusage: get param [param ...] :"},
        {"set1 Level 1n", "\"Level\" -> 1.000000n\n"},
        {"set _Slot1_Cutoff 0.125n", "\"_Slot1_Cutoff\" -> 0.125000n\n"},
        {"get1 Cutoff Level", "Cutoff: 0.125000(0.125000)\nLevel: 1.000000(1.000000)\n"},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(Run(line), expected) << line;
    EXPECT_FLOAT_EQ(Value(Standard::kCutoff), 0.5f);
    EXPECT_FLOAT_EQ(Value(Standard::kLevel), 0.25f);
    EXPECT_FLOAT_EQ(Value(kParamIdsPerSlot + Standard::kLevel), 1.0f);
    EXPECT_FLOAT_EQ(Value(part2), 1.0f);
    std::string data;
    MessageThread::CallSync(
        [&]
        {
            const ParamValue& value =
                controller->GetParameters().GetParamInterface(Standard::kData).GetValue();
            data.assign(reinterpret_cast<const char*>(value.GetData()), value.GetDataSize());
        });
    EXPECT_EQ(data, std::string("abc") + std::string(5, '\0'));
}

TEST_F(RemoteControllerTest, LogsAndToolsAnswerWithoutAnEditor)
{
    const char* const levels = " (debug, info, notice, warning, error, except or assert)\n";
    EXPECT_EQ(Run("logs rmqtest debug"), "[LOG] Category rmqtest updated to debug\n");
    EXPECT_EQ(Logger().GetConfig().categories.find("rmqtest")->second, kLogDebug);
    // A level that does not exist is refused and changes nothing.
    EXPECT_EQ(Run("logs rmqtest verbose"),
              "Error: no log level 'verbose' in command 'logs'" + std::string(levels));
    EXPECT_EQ(Run("logs Foo bar"), "Error: no log level 'bar' in command 'logs'" + std::string(levels));
    EXPECT_EQ(Logger().GetConfig().categories.find("rmqtest")->second, kLogDebug);
    EXPECT_EQ(Logger().GetConfig().categories.count("Foo"), 0u);
    EXPECT_EQ(Run("logs rmqtest"), "Error: incorrect number of arguments in command 'logs'\n");
    EXPECT_EQ(Run("perf"), "Error: incorrect number of arguements in command 'perf'");
    EXPECT_EQ(Run("show_macro"), "");
    EXPECT_EQ(Run("show_macro _Slot3_X"), "");
    EXPECT_EQ(Run("show_macro Nothing"), "Nothing [param not found]\n");
    EXPECT_EQ(Run("show_macro Nothing x"),
              "Error: bad 'depth' argument in command 'show_macro'. Integer expected.");
    EXPECT_EQ(Run("click Play"), "Error: UIBuilder not ready yet");
    EXPECT_EQ(Run("mouse down x Knob"), "Error: Component doesn't exist Knob");
    EXPECT_EQ(Run("mouse down Knob"), "Error: incorrect number of arguments in command 'mouse'.\n");
    EXPECT_EQ(Run("signal Show Panel"), "Error: BaseController or UIBuilder not ready yet");
    EXPECT_EQ(Run("debug_repaint 1"), "");
    EXPECT_EQ(Run("smooth_preset_transition ON"), "Error: invalid parameter, please use 'on' or 'off'");
    EXPECT_EQ(Run("smooth_preset_transition on"), "Successfully enabled smooth preset transition");
    // With an engine host and no settings of the actions file: the
    // automatic transition, then none.
    controller->mPlugInsManager = std::make_unique<PlugInsManager>();
    EXPECT_EQ(Run("smooth_preset_transition on"), "Successfully enabled smooth preset transition");
    EXPECT_EQ(controller->mPlugInsManager->GetTransitionKind(), EngineCache::kAutoTransition);
    EXPECT_EQ(Run("smooth_preset_transition off"), "Successfully disabled smooth preset transition");
    EXPECT_EQ(controller->mPlugInsManager->GetTransitionKind(), EngineCache::kNoTransition);
}

// A controller with a real preset manager and browser over a presets root
// of the test's own.
class RemotePresetTest : public RemoteControllerTest
{
protected:
    void SetUp() override
    {
        RemoteControllerTest::SetUp();
        root = (mFolder / "presets").string();
    }
    void TearDown() override
    {
        MessageThread::CallSync([&] { controller->mPresetManager.reset(); });
        RemoteControllerTest::TearDown();
    }
    // A user preset of the product; its file.
    std::string Write(const std::string& bank, const std::string& name) const
    {
        const std::string folder = root + "/Morv V/User/" + bank;
        std::filesystem::create_directories(folder);
        JuceBrenvikLib::PresetData preset;
        preset.id.name = name;
        preset.id.pack = bank;
        preset.id.instrumentId = JuceBrenvikLib::PresetBrowserController::kProductInstrumentKey;
        EXPECT_TRUE(JuceBrenvikLib::PresetData::WritePresetFile(folder + "/" + name, preset));
        return folder + "/" + name;
    }
    // The manager and its browser, which lists what Write wrote; start, when
    // given, starts the browser its own way instead.
    void StartBrowser(const std::function<void(JuceBrenvikLib::PresetBrowserController&)>& start = {})
    {
        MessageThread::CallSync(
            [&]
            {
                controller->mPresetManager =
                    makeManager ? makeManager() : std::make_unique<PresetManager>(controller.get());
                auto browser = std::make_unique<JuceBrenvikLib::PresetBrowserController>(
                    root + "/db.db3", controller->mPresetManager.get(), std::vector<std::string>{"Morv V"},
                    ::Brenvik::testing::SystemSqliteLibrary());
                if (start)
                    start(*browser);
                else
                {
                    browser->Initialize(/*checkDatabase=*/true, /*asynchronous=*/false,
                                        /*migrateFavorites=*/false);
                    browser->FilterPresetList();
                }
                controller->mPresetManager->SetBrowserController(std::move(browser));
            });
    }
    size_t Listed()
    {
        const std::string listed = Run("list");
        return static_cast<size_t>(std::count(listed.begin(), listed.end(), '\n'));
    }
    // A library at place whose bank "Mine" holds three presets, listed once
    // and closed again: what the user had before the disk filled.
    void ListThreeAndClose(const std::string& place)
    {
        root = place + "/presets";
        for (const char* name : {"One", "Two", "Three"})
            Write("Mine", name);
        StartBrowser();
        ASSERT_EQ(Listed(), 3u);
        MessageThread::CallSync([&] { controller->mPresetManager.reset(); });
    }
    std::string File(const std::string& name) const { return (mFolder / "files" / name).string(); }

    std::string root;
    // The preset manager StartBrowser makes; none: the product's.
    std::function<std::unique_ptr<PresetManager>()> makeManager;
};

// A standard exception out of a handler is the reply, in its own words, and
// the next command is served.
TEST_F(RemotePresetTest, AHandlersExceptionIsTheReply)
{
    class RefusingManager : public PresetManager
    {
    public:
        using PresetManager::PresetManager;
        bool SavePreset(const JuceBrenvikLib::PresetData&, uint32_t, bool) override
        {
            throw std::invalid_argument("no room for the preset");
        }
    };
    makeManager = [this] { return std::make_unique<RefusingManager>(controller.get()); };
    Write("A", "Pad");
    StartBrowser();
    IPC::IPCClient client("t", serverName, IPC::kIPCTypeSocket, nullptr, 5000, /*privileged=*/false,
                          /*connectNow=*/true);
    EXPECT_EQ(Ask(client, "saveas Mine Lead"), "Error: no room for the preset");
    EXPECT_EQ(Ask(client, "is_loading_preset"), "false");
}

// A load the loader holds, queued or waiting for its second step, is a load
// in progress until the preset is applied.
TEST_F(RemotePresetTest, AQueuedLoadIsALoadInProgress)
{
    const std::string pad = Write("A", "Pad");
    StartBrowser();
    MessageThread::CallSync(
        [&]
        {
            JuceBrenvikLib::PresetToLoad request;
            request.path = pad;
            request.asynchronous = true;
            ASSERT_TRUE(controller->mPresetManager->RequestPresetLoad(request));
            // The second step needs this thread, which the check holds.
            EXPECT_EQ(remote->Execute("is_loading_preset"), "true");
        });
    EXPECT_TRUE(::Brenvik::testing::WaitFor([&] { return Run("is_loading_preset") == "false"; }));
    EXPECT_EQ(Run("get_preset"), "Pad\nA");
}

TEST_F(RemotePresetTest, PresetCommandsFindListAndRefuseWhatTheyMustNot)
{
    const std::string sawA = Write("A", "Saw");
    const std::string sawB = Write("B", "Saw");
    Write("A", "Pad");
    StartBrowser();
    const std::string listed = Run("list");
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 3) << listed;
    EXPECT_NE(listed.find("\"Pad\" \"A\" \""), std::string::npos) << listed;
    EXPECT_EQ(Run("list_presets factory"), "");
    const size_t bankB = listed.find("\"Saw\" \"B\"");
    EXPECT_EQ(Run("list_presets user B"), listed.substr(bankB, listed.find('\n', bankB) - bankB + 1));
    EXPECT_EQ(Run("list_presets all \"\" \"morv v\""), "Could not find instrument morv v");
    const std::string ambiguous = Run("load Saw");
    EXPECT_EQ(ambiguous.rfind("Error: ambiguous preset. Could be:\n", 0), 0u) << ambiguous;
    EXPECT_NE(ambiguous.find(sawA), std::string::npos);
    EXPECT_NE(ambiguous.find(sawB), std::string::npos);
    const std::pair<std::string, std::string> cases[] = {
        {"load Nope", "Error: preset not found."},
        {"load Saw Zbank", "Error: unknown bank Zbank"},
        {"load Saw B x y",
         "Error: incorrect number of arguments in command 'load'.\nusage: load preset [bank] [instrument]"},
        {"load1",
         "Error: incorrect number of arguments in command 'load1'.\nusage: load1 preset [bank] [instrument]"},
        {"load Saw B Nowhere", "Error: unknown instrument Nowhere"},
        {"load P --complete 1", "Pad"},
        {"get_preset x", "Error: You don't need to provide arguments to this command.\n"},
        {"get_preset2", ""},
        {"deletebank ../A",
         "Error: could not delete bank ../A: the bank name \"../A\" holds a \"/\", which separates folders"},
        {"deletebank Nobank", "Error: could not delete bank Nobank: there is no bank of that name"},
        {"deletebank Factory",
         "Error: could not delete bank Factory: it is a factory bank, which cannot be deleted"},
        {"deletebank", "Error: incorrect number of arguments in command 'deletebank'.\n"},
        {"export A relative.qmrz", "Error : Something went wrong during the export of bank A : bad path "
                                   "relative.qmrz: the path must be absolute, without \".\" or \"..\" steps"},
        {"export A /no/such/folder/x.qmrz",
         "Error : Something went wrong during the export of bank A : bad path /no/such/folder/x.qmrz: the "
         "folder /no/such/folder does not exist"},
        {"saveto ../out",
         "Error: can't write ../out: the path must be absolute, without \".\" or \"..\" steps"},
        {"saveto /", "Error: can't write /: it is a folder"},
        {"saveto /no/such/folder/x",
         "Error: can't write /no/such/folder/x: the folder /no/such/folder does not "
         "exist"},
        {"saveto /" + std::string(4000, 'x') + "/y",
         "Error: can't write /" + std::string(4000, 'x') + "/y: File name too long"},
        {"saveto", "Error: missing argument for command 'saveto'.\nusage: saveto filepath"},
        {"import relative.qmrz", "Error: An error occured while importing relative.qmrz: the path must be "
                                 "absolute, without \".\" or \"..\" steps"},
        {"import /a/../etc/x.qmrz", "Error: An error occured while importing /a/../etc/x.qmrz: the path must "
                                    "be absolute, without \".\" or \"..\" steps"},
        {"import /a/b/Bank.SYX", "Error: The Sysex file could not be converted: there is no such file"},
        {"is_loading_preset", "false"},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(Run(line), expected) << line;
    EXPECT_EQ(Run("deletebank B"), "Deleted bank B");
    EXPECT_FALSE(std::filesystem::exists(sawB));
    EXPECT_TRUE(std::filesystem::exists(sawA));
    EXPECT_EQ(Run("load Saw"), "");
}

// A script splits each line of list back into its three words as the
// command parser reads them, whatever quotes, backslashes, control bytes,
// line breaks of any kind or bytes that are no UTF-8 the names hold, and
// loads the preset by the words it read. The answer is plain UTF-8 whose
// only line breaks are its own line feeds.
TEST_F(RemotePresetTest, ListedLinesSplitBackIntoTheirWords)
{
    const std::set<std::pair<std::string, std::string>> presets = {
        {"Say \"Hi\"", "A"},
        {"back\\slash", "A"},
        {"\\\"both\\\"", "A"},
        {"ends with \\", "The \"Q\" Bank"},
        {"\"", "The \"Q\" Bank"},
        {"carriage\rreturn", "A"},
        {"tab\tand\x01"
         "bell\x07",
         "A"},
        {"\x1b[31mred\x1b[0m", "A"},
        {"not \xff\xfe UTF-8", "A"},
        {"cut \xc3", "Bank \xe9"},
        {"next\xc2\x85line", "A"},
        {"line\xe2\x80\xa8sep", "A"},
        {"caf\xc3\xa9 \xe2\x99\xab", "A"},
    };
    for (const auto& [name, bank] : presets)
    {
        if (IsUtf8Text(name) && IsUtf8Text(bank))
        {
            Write(bank, name);
            continue;
        }
        // A preset file keeps its texts UTF-8; the file system's names need
        // not be.
        const std::filesystem::path written = Write("Plain", "plain");
        const std::filesystem::path folder = written.parent_path().parent_path() / bank;
        std::filesystem::create_directories(folder);
        std::filesystem::rename(written, folder / name);
    }
    StartBrowser();
    const std::string answer = Run("list");
    EXPECT_TRUE(IsUtf8Text(answer));
    for (const unsigned char c : answer)
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c != 0x7F)) << static_cast<int>(c);
    for (const char* breaks : {"\xc2\x85", "\xe2\x80\xa8", "\xe2\x80\xa9"})
        EXPECT_EQ(answer.find(breaks), std::string::npos);
    EXPECT_EQ(std::count(answer.begin(), answer.end(), '\n'), static_cast<std::ptrdiff_t>(presets.size()));
    EXPECT_NE(answer.find("\"caf\xc3\xa9 \xe2\x99\xab\""), std::string::npos);
    std::map<std::filesystem::path, std::string> bytes;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root + "/Morv V/User"))
    {
        if (entry.is_regular_file())
            bytes[entry.path()] = ::Brenvik::testing::ReadWhole(entry.path().string());
    }
    // Loaded in two sessions: a load leaves each file as it was, and its
    // names answer escaped as the list's.
    for (int session = 0; session < 2; ++session)
    {
        if (session == 1)
            StartBrowser();
        std::istringstream listed(Run("list"));
        std::set<std::pair<std::string, std::string>> read;
        for (std::string line; std::getline(listed, line);)
        {
            const RemoteController::Tokens words = RemoteController::Tokenize(line);
            ASSERT_EQ(words.size(), 3u) << line;
            EXPECT_EQ(words[2].rfind("Morv V", 0), 0u) << line;
            read.emplace(words[0], words[1]);
            EXPECT_EQ(
                Run("load " + RemoteController::Quote(words[0]) + " " + RemoteController::Quote(words[1])),
                "")
                << line << " session " << session;
            EXPECT_EQ(Run("get_preset"),
                      RemoteController::Escape(words[0]) + "\n" + RemoteController::Escape(words[1]))
                << line;
        }
        EXPECT_EQ(read, presets) << "session " << session;
    }
    for (const auto& [path, content] : bytes)
        EXPECT_EQ(::Brenvik::testing::ReadWhole(path.string()), content) << path;
}

// A User or bank folder that is a link to a folder elsewhere (a library
// kept on another disk) is the library's own: listed once, loaded, saved
// into, and its presets keep their ratings from one start to the next.
TEST_F(RemotePresetTest, LinkedUserAndBankFoldersAreTheLibrarysOwn)
{
    struct Case
    {
        const char* what;
        const char* linked; // below "Morv V", the folder that is a link
        const char* bank;   // the bank its presets list under
    };
    const Case cases[] = {
        {"linked bank folder", "User/Far Bank", "Far Bank"},
        {"linked User folder", "User", "Mine"},
    };
    int k = 0;
    for (const Case& c : cases)
    {
        root = (mFolder / ("presets" + std::to_string(k))).string();
        const std::filesystem::path elsewhere = mFolder / ("disk" + std::to_string(k++));
        Write("Near", "Kept");
        const std::filesystem::path product = std::filesystem::path(root) / "Morv V";
        // The folder's presets are made and listed in place, then moved to
        // the other disk with a link left in their place.
        Write(c.bank, "Far");
        StartBrowser();
        ASSERT_EQ(Listed(), 2u) << c.what;
        const auto database = [&]
        { return controller->mPresetManager->GetPresetBrowserController().GetModel()->GetDatabase(); };
        database()->execute("UPDATE Preset_Id SET rating = 4, favorite = 1 WHERE file_path LIKE '%/Far'");
        // The rating and the like of each row of Far.
        const auto ratingsAndLikes = [&database]
        {
            std::vector<int64_t> kept;
            database()->executeRows(
                "SELECT rating, favorite FROM Preset_Id WHERE file_path LIKE '%/Far'", {},
                [](void* context, const JuceBrenvikLib::StatementRow& row)
                {
                    static_cast<std::vector<int64_t>*>(context)->push_back(row.Number(0));
                    static_cast<std::vector<int64_t>*>(context)->push_back(row.Number(1));
                },
                &kept);
            return kept;
        };
        std::filesystem::create_directories(elsewhere);
        std::filesystem::rename(product / c.linked, elsewhere / "moved");
        std::filesystem::create_directory_symlink(elsewhere / "moved", product / c.linked);
        // A link back into the library lists nothing twice.
        std::filesystem::create_directory_symlink(product / "User", elsewhere / "loop");
        std::filesystem::create_directory_symlink(elsewhere / "loop", product / "User" / "Loop");

        StartBrowser();
        const std::string farLine = "\"Far\" \"" + std::string(c.bank) + "\"";
        std::string listed = Run("list");
        EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 2) << c.what << listed;
        EXPECT_NE(listed.find(farLine), std::string::npos) << c.what << listed;
        EXPECT_EQ(Run("load Far"), "") << c.what;
        EXPECT_EQ(Run("get_preset"), "Far\n" + std::string(c.bank)) << c.what;
        EXPECT_EQ(Run("saveas \"" + std::string(c.bank) + "\" New"), "saved") << c.what;
        EXPECT_NE(Run("list").find("\"New\" \"" + std::string(c.bank) + "\""), std::string::npos) << c.what;

        for (int start = 0; start < 2; ++start)
        {
            StartBrowser();
            listed = Run("list");
            EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 3) << c.what << listed;
            EXPECT_NE(listed.find(farLine), std::string::npos) << c.what << listed;
            EXPECT_EQ(Run("load New " + RemoteController::Quote(c.bank)), "") << c.what;
            // One row, which kept its rating and like.
            EXPECT_EQ(ratingsAndLikes(), (std::vector<int64_t>{4, 1})) << c.what << " start " << start;
        }
        // The library restored under another home, its link as it was:
        // the same list, the same rating. Then the linked folder moved with
        // it, the link set to its new place: the same again.
        for (const bool linkMoved : {false, true})
        {
            MessageThread::CallSync([&] { controller->mPresetManager.reset(); });
            const std::filesystem::path home =
                mFolder / ("home" + std::to_string(k) + (linkMoved ? "b" : ""));
            const std::filesystem::path restored = home / "presets";
            std::filesystem::create_directories(home);
            std::filesystem::rename(root, restored);
            root = restored.string();
            if (linkMoved)
            {
                std::filesystem::rename(elsewhere, home / "disk");
                std::filesystem::remove(restored / "Morv V" / c.linked);
                std::filesystem::create_directory_symlink(home / "disk" / "moved",
                                                          restored / "Morv V" / c.linked);
            }
            StartBrowser();
            listed = Run("list");
            EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 3) << c.what << listed;
            EXPECT_NE(listed.find(farLine), std::string::npos) << c.what << listed;
            EXPECT_EQ(Run("load Far " + RemoteController::Quote(c.bank)), "") << c.what;
            EXPECT_EQ(ratingsAndLikes(), (std::vector<int64_t>{4, 1}))
                << c.what << (linkMoved ? " and its link moved" : "");
        }
    }
}

// Presets saved by the remote control, one tagged in the browser and its
// bank renamed there: the tag follows it, and giving it to another preset
// and a restart take it off neither.
TEST_F(RemotePresetTest, ATagFollowsItsPresetsBankRenameThroughTaggingAndARestart)
{
    StartBrowser();
    ASSERT_EQ(Run("saveas \"AKeep\" \"Ctl One\""), "saved");
    ASSERT_EQ(Run("saveas \"BRen\" \"Ren One\""), "saved");
    const std::string user = root + "/Morv V/User/";
    const auto browser = [&]() -> JuceBrenvikLib::PresetBrowserController&
    { return controller->mPresetManager->GetPresetBrowserController(); };
    const auto tag = [&](const std::string& path)
    { MessageThread::CallSync([&] { browser().GetTagsController().AddPresetsToTag({path}, "Red"); }); };
    tag(user + "BRen/Ren One");
    bool renamed = false;
    MessageThread::CallSync([&] { renamed = browser().RenameBank("BRen", "BRen2"); });
    ASSERT_TRUE(renamed);
    tag(user + "AKeep/Ctl One");
    const std::string database = root + "/db.db3";
    const std::string tagged = "SELECT pi.name FROM Preset_Tags_V2 pt JOIN Preset_Id pi ON pi.key_id = "
                               "pt.preset_key ORDER BY pi.name";
    EXPECT_EQ(::Brenvik::testing::RunSqliteShell(database, tagged), "Ctl One\nRen One\n");
    StartBrowser();
    EXPECT_EQ(::Brenvik::testing::RunSqliteShell(database, tagged), "Ctl One\nRen One\n")
        << "after a restart";
    std::ifstream file(root + "/Shared/Tags/Red.json");
    const std::string red{std::istreambuf_iterator<char>(file), {}};
    EXPECT_NE(red.find("\"/Morv V/User/BRen2/Ren One\""), std::string::npos) << red;
    EXPECT_NE(red.find("\"/Morv V/User/AKeep/Ctl One\""), std::string::npos) << red;
}

// A library whose list is larger than one reply (here names of the longest
// a preset may have, in a bank of the longest name) is refused whole with
// how to ask for it, and listed whole in parts of whole lines, each of which
// a client receives as one reply.
TEST_F(RemotePresetTest, AListTooLargeForOneReplyIsListedInParts)
{
    const std::string bank(200, 'b');
    const std::string first = Write(bank, std::string(200, 'n'));
    const std::string bytes = ::Brenvik::testing::ReadWhole(first);
    constexpr int kPresets = 2700;
    for (int k = 1; k < kPresets; ++k)
    {
        const std::string number = std::to_string(k);
        std::ofstream(root + "/Morv V/User/" + bank + "/" + number + std::string(200 - number.size(), 'n'),
                      std::ios::binary)
            << bytes;
    }
    StartBrowser();
    const std::string whole = Run("list");
    const std::string refusal = "Error: the list of " + std::to_string(kPresets) + " presets takes ";
    ASSERT_EQ(whole.rfind(refusal, 0), 0u) << whole.substr(0, 200);
    const size_t parts = std::stoul(whole.substr(whole.find(" or in ") + 7));
    // What a reply's text may hold: the message bound less its header.
    const size_t room = IPC::SocketFrame::kMaxBodySize - ("source:" + serverName + "\nmessage:").size();
    EXPECT_EQ(whole.substr(whole.find(" bytes, more than the ")),
              " bytes, more than the " + std::to_string(room) +
                  " one reply may hold: list it by bank (list_presets all BANK) or in " +
                  std::to_string(parts) + " parts (the same command followed by part 1 to part " +
                  std::to_string(parts) + ")");
    ASSERT_GE(parts, 2u);
    std::string joined;
    for (size_t part = 1; part <= parts; ++part)
    {
        const std::string text = Run("list part " + std::to_string(part));
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        EXPECT_LE(text.size(), room);
        joined += text;
    }
    EXPECT_EQ(std::count(joined.begin(), joined.end(), '\n'), kPresets);
    EXPECT_EQ(joined.size(), std::stoul(whole.substr(refusal.size())));
    EXPECT_TRUE(Run("list_presets user " + bank + " part 2") == Run("list part 2"));
    EXPECT_EQ(Run("list part " + std::to_string(parts + 1)), "Error: no part " + std::to_string(parts + 1) +
                                                                 ": the list has " + std::to_string(parts) +
                                                                 " parts");
    for (const char* bad : {"list part 0", "list part x", "list part -1"})
        EXPECT_EQ(Run(bad), "Error: a part is a number from 1, as in 'list part 2'") << bad;
    // A client takes the largest part as one reply (its last line feed is
    // the client's to drop).
    IPC::IPCClient client("t", serverName, IPC::kIPCTypeSocket, nullptr, 5000, /*privileged=*/false,
                          /*connectNow=*/true);
    const std::string asked = Ask(client, "list part 1");
    const std::string run = Run("list part 1");
    EXPECT_TRUE(asked == run || asked + "\n" == run) << asked.size() << " of " << run.size() << " bytes";
}

// A zip of count empty members, its end record's count wrapped as a writer
// without ZIP64 leaves it.
std::string ZipOfMembers(uint32_t count)
{
    const auto put = [](std::string& out, uint32_t value, int bytes)
    {
        for (int k = 0; k < bytes; ++k)
            out += static_cast<char>(k < 4 ? (value >> (8 * k)) & 0xFF : 0);
    };
    std::string local;
    std::string central;
    for (uint32_t k = 0; k < count; ++k)
    {
        const std::string name = "m" + std::to_string(k);
        const auto offset = static_cast<uint32_t>(local.size());
        put(local, 0x04034B50, 4);
        put(local, 20, 2);
        put(local, 0, 2 + 2 + 2 + 2 + 4 + 4 + 4);
        put(local, static_cast<uint32_t>(name.size()), 2);
        put(local, 0, 2);
        local += name;
        put(central, 0x02014B50, 4);
        put(central, 20, 2);
        put(central, 20, 2);
        put(central, 0, 2 + 2 + 2 + 2 + 4 + 4 + 4);
        put(central, static_cast<uint32_t>(name.size()), 2);
        put(central, 0, 2 + 2 + 2 + 2 + 4);
        put(central, offset, 4);
        central += name;
    }
    std::string end;
    put(end, 0x06054B50, 4);
    put(end, 0, 4);
    put(end, count & 0xFFFF, 2);
    put(end, count & 0xFFFF, 2);
    put(end, static_cast<uint32_t>(central.size()), 4);
    put(end, static_cast<uint32_t>(local.size()), 4);
    put(end, 0, 2);
    return local + central + end;
}

// Every refusal says why, in words a script's writer reads: what the path
// names, the bound an archive or a name went past, and why a preset file
// on disk is not listed (its scan says so in the log too).
TEST_F(RemotePresetTest, RefusalsSayWhyAndGiveTheBound)
{
    Write("A", "Pad");
    const std::string huge = root + "/Morv V/User/A/Huge";
    {
        std::ofstream file(huge, std::ios::binary);
        file << "22 serialization::archive 10 0 7 0 7 4 Huge 1 A 51 ";
        file << std::string(JuceBrenvikLib::PresetData::kMaxPresetFileBytes, ' ');
    }
    const std::string tooLarge = "\"Huge\" is too large to be a preset (" +
                                 std::to_string(std::filesystem::file_size(huge)) +
                                 " bytes; a preset file is at most 2097152 bytes)";
    ::Brenvik::testing::LogCapture log({"preset"}, kLogError);
    StartBrowser();
    EXPECT_EQ(log.Matching(tooLarge).size(), 1u);
    std::filesystem::create_directories(mFolder / "files" / "folder.qmrz");
    std::ofstream(File("crowded.qmrz"), std::ios::binary) << ZipOfMembers(65536);
    const std::string failure = "Error: An error occured while importing ";
    const std::string name245(245, 'n');
    const std::string name300(300, 'n');
    const std::string bank201(201, 'b');
    const std::pair<std::string, std::string> cases[] = {
        {"import " + File("folder.qmrz"), failure + File("folder.qmrz") + ": it is a folder, not a file"},
        {"import " + File("Nothing"), failure + File("Nothing") + ": there is no such file"},
        {"import " + File("crowded.qmrz"),
         failure + File("crowded.qmrz") +
             ": the archive holds 65536 members; an archive holds at most 65535"},
        {"saveas A " + name245, "Error: the preset cannot be saved: the preset name is too long (245 bytes): "
                                "a preset name has at most 200 bytes"},
        {"saveas A " + name300, "Error: the preset cannot be saved: the preset name is too long (300 bytes): "
                                "a preset name has at most 200 bytes"},
        {"saveas " + bank201 + " Pad", "Error: the preset cannot be saved: the bank name is too long (201 "
                                       "bytes): a bank name has at most 200 bytes"},
        {"saveas A " + std::string(200, 'n'), "saved"},
        {"load Huge", "Error: preset not found: " + tooLarge},
        {"load Huge A", "Error: preset not found: " + tooLarge},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(Run(line), expected) << line.substr(0, 80);
    EXPECT_TRUE(std::filesystem::is_regular_file(root + "/Morv V/User/A/" + std::string(200, 'n')));
}

// The bytes of an archive of one member, written as export writes it.
std::string ArchiveOf(const std::string& member, const std::string& content)
{
    ZipFile archive;
    std::istringstream input(content);
    EXPECT_TRUE(archive.AddFile(member, input));
    std::ostringstream output;
    ZipFile::Write(output, archive);
    return output.str();
}

// Every refusal names its cause: a name that is no file name, a file in a
// preset's place that is no regular file (or a link to one), a preset whose
// values do not read, an archive member that is compressed or would land
// outside its folder. What stood in the way is left as it was.
TEST_F(RemotePresetTest, RefusalsNameTheirCause)
{
    const std::string bank = root + "/Morv V/User/A/";
    Write("A", "Pad");
    std::filesystem::create_directories(mFolder / "files" / "folder");
    std::ofstream(File("folder/inside")) << "kept";
    ASSERT_EQ(::mkfifo(File("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((bank + "Fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink(File("fifo"), bank + "To Fifo");
    std::filesystem::create_symlink(File("folder"), bank + "To Folder");
    // Bank folders that are links to nothing or to themselves.
    const std::string user = root + "/Morv V/User/";
    std::filesystem::create_directory_symlink(mFolder / "unmounted", user + "Gone");
    std::filesystem::create_directory_symlink(user + "Loop", user + "Loop");
    // Presets whose values do not read: listed by their heads, refused when
    // loaded, with the reader's reason.
    JuceBrenvikLib::PresetData valued;
    valued.id.pack = "A";
    valued.id.instrumentId = JuceBrenvikLib::PresetBrowserController::kProductInstrumentKey;
    valued.paramValues["Cutoff"] = 0.25f;
    const std::pair<std::string, std::string> damages[] = {
        {"NaN", "6 Cutoff nan"}, {"Inf", "6 Cutoff inf"}, {"Text", "6 Cutoff warm"}, {"Missing", "6 Cutoff"}};
    for (const auto& [name, value] : damages)
    {
        valued.id.name = name;
        ASSERT_TRUE(JuceBrenvikLib::PresetData::WritePresetFile(bank + name, valued));
        std::string text = ::Brenvik::testing::ReadWhole(bank + name);
        const size_t at = text.find("6 Cutoff 0.25");
        ASSERT_NE(at, std::string::npos);
        text = text.substr(0, at) + value + (name == "Missing" ? "" : text.substr(at + 13));
        std::ofstream(bank + name, std::ios::binary) << text;
    }
    valued.id.name = "Cut";
    ASSERT_TRUE(JuceBrenvikLib::PresetData::WritePresetFile(bank + "Cut", valued));
    const std::string whole = ::Brenvik::testing::ReadWhole(bank + "Cut");
    std::ofstream(bank + "Cut", std::ios::binary) << whole.substr(0, whole.find("6 Cutoff") + 3);
    std::ofstream(bank + "Empty", std::ios::binary).flush();
    const std::string pad = ::Brenvik::testing::ReadWhole(bank + "Pad");
    std::ofstream(File("deflated.qmrz"), std::ios::binary) << [&]
    {
        // The member's method as a zip tool's deflate marks it.
        std::string bytes = ArchiveOf("Morv V/User/A/Pad", pad);
        bytes[8] = 8;
        bytes[bytes.rfind(std::string("PK\x01\x02", 4)) + 10] = 8;
        return bytes;
    }();
    std::ofstream(File("up.qmrz"), std::ios::binary) << ArchiveOf("../up", pad);
    std::ofstream(File("absolute.qmrz"), std::ios::binary) << ArchiveOf("/etc/x", pad);
    StartBrowser();

    const std::string failed = "Error: failed to save preset: ";
    const std::string unreadable = "Error: failed to load preset: the file " + bank;
    const std::string failure = "Error: An error occured while importing ";
    const std::pair<std::string, std::string> cases[] = {
        {"saveas \"\" Lead", failed + "the bank name is empty"},
        {"saveas A \"\"", failed + "the preset name is empty"},
        {"saveas a/b Lead", failed + "the bank name \"a/b\" holds a \"/\", which separates folders"},
        {"saveas A \"x\\\\y\"",
         failed + "the preset name \"x\\y\" holds a backslash, which separates folders on other systems"},
        {"saveas . Lead", failed + "the bank name \".\" is no file name"},
        {"saveas A ..", failed + "the preset name \"..\" is no file name"},
        {"saveas A Fifo",
         failed + "the file " + bank + "Fifo could not be written: it is a FIFO, not a regular file"},
        {"load Fifo A", "Error: preset not found: the file " + bank + "Fifo is a FIFO, not a regular file"},
        {"load \"To Fifo\"",
         "Error: preset not found: the file " + bank + "To Fifo is a link to a FIFO, not a regular file"},
        {"saveas A \"To Fifo\"",
         failed + "the file " + bank +
             "To Fifo could not be written: it is a link to a FIFO, not a regular file"},
        {"saveas A \"To Folder\"",
         failed + "the file " + bank +
             "To Folder could not be written: it is a link to a folder, not a regular file"},
        {"saveas Gone Lead", "Error: the preset cannot be saved: the folder " + user +
                                 "Gone cannot be made (" + user + "Gone is a link to nothing (" +
                                 (mFolder / "unmounted").string() + "))"},
        {"saveas Loop Lead", "Error: the preset cannot be saved: the folder " + user +
                                 "Loop cannot be made (" + user + "Loop is a link in a loop of links)"},
        {"load NaN A", unreadable + "NaN does not read as a preset: input stream error: "
                                    "PresetData.paramValues: \"nan\" is not a finite number"},
        {"load Inf A", unreadable + "Inf does not read as a preset: input stream error: "
                                    "PresetData.paramValues: \"inf\" is not a finite number"},
        {"load Text A", unreadable + "Text does not read as a preset: input stream error: "
                                     "PresetData.paramValues: \"warm\" is not a finite number"},
        {"load Missing A", unreadable + "Missing does not read as a preset: input stream error: "
                                        "PresetData.paramValues: unexpected end of the archive"},
        {"load Empty A",
         "Error: preset not found: the file " + bank +
             "Empty does not read as a preset: input stream error: signature: unexpected end of the "
             "archive, at byte 0"},
        {"load Cut A",
         unreadable +
             "Cut does not read as a preset: input stream error: PresetData.paramValues: length 6 is beyond"},
        {"import " + File("deflated.qmrz"), failure + File("deflated.qmrz") +
                                                ": the archive's member \"Morv V/User/A/Pad\" is compressed "
                                                "(method 8); preset archives hold their "
                                                "members stored, without compression"},
        {"import " + File("up.qmrz"),
         failure + File("up.qmrz") +
             ": the archive's member \"../up\" names a place outside the folder it is unpacked in"},
        {"import " + File("absolute.qmrz"),
         failure + File("absolute.qmrz") + ": the archive's member \"/etc/x\" has an absolute path"},
    };
    for (const auto& [line, expected] : cases)
    {
        const std::string reply = Run(line);
        // A reader's reason ends with where it stopped: the byte it names
        // depends on the file's layout.
        EXPECT_EQ(reply.substr(0, expected.size()), expected) << line;
        EXPECT_LE(reply.size(), expected.size() + 32) << reply;
    }
    EXPECT_EQ(std::filesystem::symlink_status(bank + "Fifo").type(), std::filesystem::file_type::fifo);
    EXPECT_EQ(std::filesystem::status(File("fifo")).type(), std::filesystem::file_type::fifo);
    EXPECT_EQ(std::filesystem::read_symlink(bank + "To Fifo"), File("fifo"));
    EXPECT_EQ(std::filesystem::read_symlink(bank + "To Folder"), File("folder"));
    EXPECT_EQ(::Brenvik::testing::ReadWhole(File("folder/inside")), "kept");
    EXPECT_FALSE(std::filesystem::exists(root + "/Morv V/User/a"));
    EXPECT_EQ(std::filesystem::read_symlink(user + "Gone"), mFolder / "unmounted");
    EXPECT_FALSE(std::filesystem::exists(mFolder / "unmounted"));
}

// A library whose folder lies as deep as paths go: a save past the longest
// path names the system's reason, and lists nothing it did not write.
TEST_F(RemotePresetTest, ASavePastTheLongestPathSaysWhy)
{
    std::filesystem::path deep = mFolder;
    while (deep.string().size() < 3880)
        deep /= std::string(std::min<size_t>(200, 3880 - deep.string().size()), 'd');
    root = deep.string();
    Write("A", "Pad");
    StartBrowser();
    ASSERT_EQ(Run("load Pad"), "");
    const std::string name(200, 'n');
    EXPECT_EQ(Run("saveas A " + name), "Error: failed to save preset: the file " + root + "/Morv V/User/A/" +
                                           name + " could not be written: " + std::strerror(ENAMETOOLONG));
    EXPECT_EQ(Listed(), 1u);
}

// A preset whose name is of the file system's longest, made by hand, lists,
// loads and saves in place like any other.
TEST_F(RemotePresetTest, ANameOfTheLongestAFileTakesSavesInPlace)
{
    const std::string pad = Write("A", "Pad");
    const std::string name(255, 'n');
    std::filesystem::copy_file(pad, root + "/Morv V/User/A/" + name);
    StartBrowser();
    ASSERT_EQ(Listed(), 2u);
    ASSERT_EQ(Run("load " + name + " A"), "");
    EXPECT_EQ(Run("get_preset"), name + "\nA");
    EXPECT_EQ(Run("save"), "");
    EXPECT_EQ(Listed(), 2u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root + "/Morv V/User/A"),
                            std::filesystem::directory_iterator()),
              2);
    // A new name is held to the bound a save keeps for its side files.
    EXPECT_EQ(Run("saveas A " + std::string(201, 'm')),
              "Error: the preset cannot be saved: the preset name is too long (201 bytes): a preset name has "
              "at most 200 bytes");
}

// A load writes nothing: with no write of the process getting a byte
// further (what a full disk does to every file that would grow; the writes
// fail with EFBIG where a full disk says ENOSPC), a user preset loads.
TEST_F(RemotePresetTest, AUserPresetLoadsWithTheDiskFull)
{
    Write("A", "Pad");
    Write("A", "Lead");
    StartBrowser();
    ASSERT_EQ(Run("load Lead"), "");
    std::string loaded;
    std::string current;
    {
        const ::Brenvik::testing::NoFileGrowth full;
        ASSERT_TRUE(full.IsLimited());
        loaded = Run("load Pad");
        current = Run("get_preset");
    }
    EXPECT_EQ(loaded, "");
    EXPECT_EQ(current, "Pad\nA");
}

// A library on a disk of its own that is nearly full at a start: a start
// that cannot record what it finds still lists the user's presets or says
// why one is not listed, never dies, and the next start with room lists
// every file on disk. The disks are real: a tmpfs, or an ext4 of 1 KB
// blocks on a loop device, where SQLite's shared memory file gets holes.
TEST_F(RemotePresetTest, ANearlyFullDiskListsEveryPresetAtTheLatestAtTheNextStartWithRoom)
{
    using Disk = ::Brenvik::testing::SmallDisk;
    const struct Case
    {
        const char* what;
        Disk::Kind kind;
        uint64_t freeKilobytes;
        bool withoutDatabase; // restored without its db.db3
    } cases[] = {
        {"a preset copied in while closed, tmpfs", Disk::Kind::kTmpfs, 48, false},
        {"a preset copied in while closed, ext4", Disk::Kind::kExt4, 48, false},
        {"no db.db3, tmpfs", Disk::Kind::kTmpfs, 480, true},
        {"no db.db3, ext4", Disk::Kind::kExt4, 480, true},
        {"ext4, 24 KB free", Disk::Kind::kExt4, 24, false},
        {"ext4, 32 KB free", Disk::Kind::kExt4, 32, false},
        {"ext4, 40 KB free", Disk::Kind::kExt4, 40, false},
    };
    int k = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string place = (mFolder / ("disk" + std::to_string(k))).string();
        Disk disk(place, c.kind, 4096, 1024, (mFolder / ("disk" + std::to_string(k++) + ".img")).string());
        if (!disk.IsMounted())
            GTEST_SKIP() << disk.WhyNot();
        ASSERT_NO_FATAL_FAILURE(ListThreeAndClose(place));
        // What a restore, a sync or a friend's file does while the
        // plug-in is closed.
        const std::string friendFile = root + "/Morv V/User/Mine/Friend";
        std::filesystem::copy_file(root + "/Morv V/User/Mine/One", friendFile);
        if (c.withoutDatabase)
        {
            for (const char* suffix : {"", "-wal", "-shm"})
                std::filesystem::remove(root + "/db.db3" + suffix);
        }
        disk.FillTo(c.freeKilobytes);

        ::Brenvik::testing::LogCapture log({"database"}, kLogError);
        StartBrowser();
        // Listed now, or not listed with why.
        const std::string loaded = Run("load Friend");
        EXPECT_TRUE(loaded.empty() || loaded.rfind("Error: preset not found: the file " + friendFile +
                                                       " is not listed yet: the preset database could not "
                                                       "record what this start found (",
                                                   0) == 0)
            << loaded;
        if (c.withoutDatabase || c.freeKilobytes < 48)
        {
            EXPECT_EQ(loaded, "");
            EXPECT_EQ(Listed(), 4u);
            EXPECT_FALSE(log.Matching("this session lists the preset files on disk from its own").empty());
        }
        MessageThread::CallSync([&] { controller->mPresetManager.reset(); });

        disk.Unfill();
        StartBrowser();
        EXPECT_EQ(Listed(), 4u);
        EXPECT_EQ(Run("load Friend"), "");
        EXPECT_EQ(Run("get_preset"), "Friend\nMine");
        MessageThread::CallSync([&] { controller->mPresetManager.reset(); });
    }
}

// Where neither the library's disk nor the private folder's has room for a
// database (the first cannot back SQLite's shared memory, the second is
// full), nothing is listed, and a load by name or by bank says why.
TEST_F(RemotePresetTest, ALoadWithoutAnyDatabaseSaysWhy)
{
    using Disk = ::Brenvik::testing::SmallDisk;
    const std::string place = (mFolder / "disk").string();
    Disk disk(place, Disk::Kind::kExt4, 4096, 1024, (mFolder / "disk.img").string());
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.WhyNot();
    const std::string privatePlace = (mFolder / "private").string();
    Disk privateDisk(privatePlace, Disk::Kind::kTmpfs, 64);
    if (!privateDisk.IsMounted())
        GTEST_SKIP() << privateDisk.WhyNot();
    std::filesystem::permissions(privatePlace, std::filesystem::perms::owner_all);
    ASSERT_NO_FATAL_FAILURE(ListThreeAndClose(place));
    for (const char* suffix : {"-wal", "-shm"})
        std::filesystem::remove(root + "/db.db3" + suffix);
    disk.FillTo(24);
    privateDisk.FillTo(0);

    const ::Brenvik::testing::ScopedEnvironment runtime("XDG_RUNTIME_DIR", privatePlace.c_str());
    StartBrowser();
    ASSERT_EQ(Listed(), 0u);
    const std::string why = "Error: preset not found: the file " + root +
                            "/Morv V/User/Mine/Two is not listed: the preset database " + root +
                            "/db.db3 cannot be used (";
    for (const char* command : {"load Two", "load Two Mine"})
    {
        const std::string answer = Run(command);
        EXPECT_EQ(answer.rfind(why, 0), 0u) << command << ": " << answer;
        EXPECT_NE(answer.find("nor can the session's own database " + privatePlace + "/"), std::string::npos)
            << command << ": " << answer;
    }
    EXPECT_EQ(Run("load Nothing Mine"), "Error: unknown bank Mine");
    MessageThread::CallSync([&] { controller->mPresetManager.reset(); });
}

// A bank's deletion that the full disk keeps from happening is answered as
// an error with why, and leaves the bank listed and its files; with room it
// happens.
TEST_F(RemotePresetTest, ADeletionThatDidNotHappenIsAnError)
{
    ::Brenvik::testing::SmallDisk disk((mFolder / "disk").string(),
                                       ::Brenvik::testing::SmallDisk::Kind::kTmpfs, 8192);
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.WhyNot();
    root = disk.Path() + "/presets";
    constexpr size_t kPresets = 200;
    const std::string first = Write("Other", "P0");
    for (size_t k = 1; k < kPresets; ++k)
        std::filesystem::copy_file(first, root + "/Morv V/User/Other/P" + std::to_string(k));
    StartBrowser();
    ASSERT_EQ(Listed(), kPresets);
    // The journal's room given back, as after a start with nothing to write:
    // the deletion's rows need room the disk no longer has.
    controller->mPresetManager->GetPresetBrowserController().GetModel()->GetDatabase()->execute(
        "PRAGMA wal_checkpoint(TRUNCATE)");
    disk.FillTo(0);
    const std::string answer = Run("deletebank Other");
    EXPECT_EQ(answer, "Error: could not delete bank Other: the preset database could not be written (SQLite "
                      "code 13 (database or disk is full))");
    EXPECT_EQ(Listed(), kPresets);
    EXPECT_TRUE(std::filesystem::exists(first));
    disk.Unfill();
    EXPECT_EQ(Run("deletebank Other"), "Deleted bank Other");
    EXPECT_EQ(Listed(), 0u);
    EXPECT_FALSE(std::filesystem::exists(first));
}

// Another instance saving into a bank while this one deletes it: a save
// after the deletion read the bank makes the bank again. The deletion is
// answered as done, with what made the bank again (also a save whose row
// is still to come), and none of the presets it read is left. The other
// instance is another connection to the file writing what its save
// writes, after the deletion's rows and files went and before this
// instance looks at the bank again.
TEST_F(RemotePresetTest, ABankSavedIntoByAnotherInstanceWhileDeletedIsDeleted)
{
    std::vector<std::string> earlier;
    for (int k = 0; k < 10; ++k)
        earlier.push_back(Write("R00", "N" + std::to_string(k)));
    StartBrowser();
    ASSERT_EQ(Listed(), earlier.size());
    JuceBrenvikLib::PresetBrowserModel other(root + "/db.db3", ::Brenvik::testing::SystemSqliteLibrary());
    ASSERT_NE(other.GetDatabase(), nullptr);
    // Held, the deletion waits before it reads the bank.
    ::Brenvik::testing::SqliteShellSession holder(root + "/db.db3");
    holder.Run("BEGIN IMMEDIATE;");

    ::Brenvik::testing::LogCapture log({"preset"}, kLogWarning);
    std::string answer;
    std::thread script(
        [&]
        {
            IPC::IPCClient client("t", serverName, IPC::kIPCTypeSocket, nullptr, 60000, /*privileged=*/false,
                                  /*connectNow=*/true);
            answer = Ask(client, "deletebank R00");
        });
    std::shared_ptr<JuceBrenvikLib::BankArchiveTask> deletion;
    EXPECT_TRUE(::Brenvik::testing::WaitFor(
        [&]
        {
            MessageThread::CallSync(
                [&]
                { deletion = controller->mPresetManager->GetPresetBrowserController().GetBankDeletion(); });
            return deletion != nullptr;
        }));
    const std::string later = root + "/Morv V/User/R00/Later";
    const std::string unlisted = root + "/Morv V/User/R00/Unlisted";
    // This instance looks at the bank on the message thread, once that
    // has done this.
    MessageThread::CallSync(
        [&]
        {
            holder.Run("ROLLBACK;");
            ASSERT_TRUE(deletion != nullptr && deletion->WaitFor(std::chrono::seconds(60)));
            JuceBrenvikLib::PresetData preset;
            preset.id.name = "Later";
            preset.id.pack = "R00";
            preset.id.instrumentId = JuceBrenvikLib::PresetBrowserController::kProductInstrumentKey;
            ASSERT_TRUE(JuceBrenvikLib::PresetData::WritePresetFile(later, preset));
            EXPECT_TRUE(JuceBrenvikLib::AddSavedPresetRow(other, preset.id, later));
            // Another save whose row waits: the database is held elsewhere
            // (its instance's catch-up writes the row later).
            holder.Run("BEGIN IMMEDIATE;");
            preset.id.name = "Unlisted";
            ASSERT_TRUE(JuceBrenvikLib::PresetData::WritePresetFile(unlisted, preset));
            EXPECT_TRUE(JuceBrenvikLib::AddSavedPresetRow(other, preset.id, unlisted));
            holder.Run("ROLLBACK;");
        });
    script.join();
    EXPECT_EQ(answer, "Deleted bank R00; 2 presets saved into it since the deletion read it make it again "
                      "(Later, Unlisted)");
    for (const std::string& file : earlier)
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
    EXPECT_TRUE(std::filesystem::exists(later));
    EXPECT_TRUE(std::filesystem::exists(unlisted));
    EXPECT_EQ(Run("list"), "\"Later\" \"R00\" \"Morv V\"\n");
    EXPECT_EQ(log.Matching("The folder " + root +
                           "/Morv V/User/R00 of the deleted bank R00 stays: it holds 2 "
                           "files the deletion did not remove (Later, Unlisted)")
                  .size(),
              1u);
}

// A load of a preset on disk during the start's first scan of the library
// (held here before it reads a file) says that the library is still being
// read, by name or by bank; once the scan has read it, it loads.
TEST_F(RemotePresetTest, ALoadWhileTheLibraryIsStillReadSaysSo)
{
    const std::string pad = Write("A", "Pad");
    std::mutex mutex;
    std::condition_variable told;
    bool scanning = false;
    bool released = false;
    const auto release = [&]
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        told.notify_all();
    };
    // Whatever fails, the scan goes on and ends with the test.
    const std::shared_ptr<void> releaseAtEnd(nullptr, [&](void*) { release(); });
    StartBrowser(
        [&](JuceBrenvikLib::PresetBrowserController& browser)
        {
            browser.Initialize(/*checkDatabase=*/false, /*asynchronous=*/false, /*migrateFavorites=*/false);
            JuceBrenvikLib::PopulationSettings settings = browser.MakePopulationSettings();
            settings.beforeScan = [&, first = settings.beforeScan]
            {
                std::unique_lock<std::mutex> lock(mutex);
                scanning = true;
                told.notify_all();
                told.wait(lock, [&] { return released; });
                lock.unlock();
                if (first)
                    first();
            };
            browser.Population().Populate(std::move(settings), /*asynchronous=*/true);
        });
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(told.wait_for(lock, std::chrono::seconds(60), [&] { return scanning; }));
    }
    const std::string reading =
        "Error: preset not found: the file " + pad +
        " is not listed yet: the library is still being read (0 of the 0 preset files "
        "found so far are read); ask again once it is";
    EXPECT_EQ(Run("load Pad"), reading);
    EXPECT_EQ(Run("load Pad A"), reading);
    release();
    EXPECT_TRUE(::Brenvik::testing::WaitFor([&] { return Run("load Pad").empty(); }));
    EXPECT_EQ(Run("get_preset"), "Pad\nA");
}

// What saveto and export write, import takes back, with or without an
// extension; presets whose names would leave their bank's folder are
// refused and named in the answer.
TEST_F(RemotePresetTest, ImportTakesWhatSavetoAndExportWrite)
{
    Write("A", "Pad");
    Write("A", "Lead");
    StartBrowser();
    std::filesystem::create_directories(mFolder / "files");
    ASSERT_EQ(Run("load Pad"), "");
    const size_t before = Listed();
    for (const char* name : {"saved", "saved.preset"})
    {
        ASSERT_EQ(Run("saveto \"" + File(name) + "\""), "") << name;
        EXPECT_EQ(Run("import \"" + File(name) + "\""), "") << name;
    }
    EXPECT_EQ(Listed(), before + 2);
    // The editor's exports carry no extension either. A client's bank
    // export and import are answered once their tasks have ended.
    IPC::IPCClient client("t", serverName, IPC::kIPCTypeSocket, nullptr, 20000, /*privileged=*/false,
                          /*connectNow=*/true);
    for (const char* name : {"Morv V_Bank_A_20240101_10h00", "bank.qmrz"})
    {
        ASSERT_EQ(Ask(client, "export A \"" + File(name) + "\""), "Export ok !") << name;
        const size_t listed = Listed();
        EXPECT_EQ(Ask(client, "import \"" + File(name) + "\""), "") << name;
        EXPECT_GT(Listed(), listed) << name;
    }

    // A preset damaged since it was listed is left out, and the answer
    // says which and why.
    const std::string lead = root + "/Morv V/User/A/Lead";
    std::ofstream(lead, std::ios::binary | std::ios::trunc) << "22 serialization::archive 10 damaged";
    const std::string partial = Ask(client, "export A \"" + File("partial.qmrz") + "\"");
    EXPECT_EQ(partial.rfind("Exported ", 0), 0u) << partial;
    EXPECT_NE(partial.find("presets: 'Lead' could not be read ("), std::string::npos) << partial;
    EXPECT_TRUE(std::filesystem::is_regular_file(File("partial.qmrz")));

    ZipFile archive;
    for (const char* name : {"Fine", "../../Escape", "a/b"})
    {
        JuceBrenvikLib::PresetData preset;
        preset.id.name = name;
        preset.id.pack = "Climb";
        preset.id.instrumentId = JuceBrenvikLib::PresetBrowserController::kProductInstrumentKey;
        std::ostringstream content;
        JuceBrenvikLib::WritePresetDataToStream(content, preset);
        std::istringstream entry(content.str());
        ASSERT_TRUE(archive.AddFile(std::string("entry ") + std::to_string(archive.GetData().size()), entry));
    }
    std::ostringstream bytes;
    ZipFile::Write(bytes, archive);
    std::ofstream(File("climbing"), std::ios::binary) << bytes.str();
    const std::string climbing = Run("import \"" + File("climbing") + "\"");
    EXPECT_EQ(climbing, "Error: An error occured while importing " + File("climbing") +
                            ": 2 of 3 presets not imported (../../Escape, a/b); 1 imported into bank Climb");
    EXPECT_NE(Run("list").find("\"Fine\""), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(mFolder / "Escape"));
}

// An import that leaves members out (one larger than a preset, a second
// member of a name, a link a zip tool stored) says which, why, and what it
// took. A preset saved by a newer version keeps its version: the answer
// says so, and its load names both versions and leaves its file as it was.
TEST_F(RemotePresetTest, AnImportSaysWhatItLeftOutAndWhy)
{
    StartBrowser();
    const auto presetBytes = [](const std::string& name, const std::string& version)
    {
        JuceBrenvikLib::PresetData preset;
        preset.id.name = name;
        preset.id.pack = "Imp";
        preset.id.instrumentId = JuceBrenvikLib::PresetBrowserController::kProductInstrumentKey;
        preset.id.instrumentVersion = version;
        std::ostringstream content;
        JuceBrenvikLib::WritePresetDataToStream(content, preset);
        return content.str();
    };
    const std::string member = "Morv V/User/Imp/";
    const std::string big =
        presetBytes("Big", "") + std::string(JuceBrenvikLib::PresetData::kMaxPresetFileBytes, ' ');
    std::string bytes;
    {
        ZipWriter archive(
            [&bytes](std::string_view piece)
            {
                bytes.append(piece);
                return true;
            });
        ASSERT_TRUE(archive.Add(member + "Big", big));
        ASSERT_TRUE(archive.Add(member + "Fine", presetBytes("Fine", "")));
        ASSERT_TRUE(archive.Add(member + "Finf", presetBytes("Other", "")));
        ASSERT_TRUE(archive.Add(member + "Future", presetBytes("Future", "9.0.0")));
        ASSERT_TRUE(archive.Add(member + "Link", "Fine"));
        ASSERT_TRUE(archive.Finish());
    }
    // "Finf" becomes a second "Fine"; "Link" is marked a link made on Unix.
    for (size_t at = bytes.find("Imp/Finf"); at != std::string::npos; at = bytes.find("Imp/Finf", at))
        bytes[at + 7] = 'e';
    const size_t link = bytes.rfind(member + "Link") - 46;
    ASSERT_EQ(bytes.compare(link, 4, std::string("PK\x01\x02", 4)), 0);
    bytes[link + 5] = 3;
    bytes.replace(link + 38, 4, std::string("\x00\x00\xff\xa1", 4));
    std::filesystem::create_directories(mFolder / "files");
    std::ofstream(File("mixed.qmrz"), std::ios::binary) << bytes;

    const std::string future =
        "'Future' was saved by version 9.0.0 of its instrument; the installed version is " +
        std::string(kPluginVersion);
    EXPECT_EQ(Run("import " + File("mixed.qmrz")),
              "Error: An error occured while importing " + File("mixed.qmrz") +
                  ": 3 of 5 presets not imported; '" + member +
                  "Fine' is a second member of that name (the first was read); '" + member +
                  "Big' is too large to be a preset (" + std::to_string(big.size()) +
                  " bytes; a preset file is at most 2097152 bytes); '" + member +
                  "Link' is a symbolic link, not a preset; 2 imported into bank Imp; " + future +
                  ": kept as it is, it loads once that version is installed");
    const std::string listed = Run("list");
    EXPECT_NE(listed.find("\"Fine\" \"Imp\""), std::string::npos) << listed;
    EXPECT_EQ(listed.find("Other"), std::string::npos) << listed;
    const std::string saved = root + "/Morv V/User/Imp/Future";
    const std::string before = ::Brenvik::testing::ReadWhole(saved);
    EXPECT_NE(before.find("9.0.0"), std::string::npos);
    EXPECT_EQ(Run("load Future Imp"), "Error: failed to load preset: " + future);
    EXPECT_EQ(::Brenvik::testing::ReadWhole(saved), before);
    // A preset file of its own is kept at its version too.
    std::ofstream(File("future"), std::ios::binary) << presetBytes("Later", "9.0.0");
    EXPECT_EQ(Run("import " + File("future")),
              "Imported 1 presets into bank Imp: 'Later' was saved by version 9.0.0 of its instrument; the "
              "installed version is " +
                  std::string(kPluginVersion) + ": kept as it is, it loads once that version is installed");

    // An answer naming every member left out would not fit in a reply: it
    // still says how many went in and how many did not, through the socket.
    constexpr int kMembers = 10000;
    const std::string crowded = member + std::string(150, 'c');
    bytes.clear();
    {
        ZipWriter archive(
            [&bytes](std::string_view piece)
            {
                bytes.append(piece);
                return true;
            });
        const std::string same = presetBytes("Same", "");
        for (int k = 0; k < kMembers; ++k)
        {
            const std::string number = std::to_string(k);
            ASSERT_TRUE(archive.Add(crowded + std::string(5 - number.size(), '0') + number, same));
        }
        ASSERT_TRUE(archive.Finish());
    }
    // Every member named as the first.
    for (size_t at = bytes.find(crowded); at != std::string::npos; at = bytes.find(crowded, at + 1))
        bytes.replace(at + crowded.size(), 5, "00000");
    std::ofstream(File("crowded.qmrz"), std::ios::binary) << bytes;
    IPC::IPCClient client("t", serverName, IPC::kIPCTypeSocket, nullptr, 60000, /*privileged=*/false,
                          /*connectNow=*/true);
    const std::string answer = Ask(client, "import " + File("crowded.qmrz"));
    const std::string head = "Error: An error occured while importing " + File("crowded.qmrz") + ": " +
                             std::to_string(kMembers - 1) + " of " + std::to_string(kMembers) +
                             " presets not imported; '" + crowded + "00000' is a second member of that name";
    EXPECT_EQ(answer.substr(0, head.size()), head) << answer.substr(0, 300);
    EXPECT_NE(answer.find(" more left out, each named in the log"), std::string::npos);
    const std::string tail = "; 1 imported into bank Imp";
    ASSERT_GE(answer.size(), tail.size());
    EXPECT_EQ(answer.substr(answer.size() - tail.size()), tail);
}

// An archive larger than the room left on the library's disk: the import
// saves what fits and says how many did not go in and the system's reason,
// once with their count, in the answer and in the log.
TEST_F(RemotePresetTest, AnImportOntoAFillingDiskSaysWhy)
{
    ::Brenvik::testing::SmallDisk disk((mFolder / "disk").string(),
                                       ::Brenvik::testing::SmallDisk::Kind::kTmpfs, 6144);
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.WhyNot();
    root = disk.Path() + "/presets";
    Write("A", "Pad");
    StartBrowser();
    constexpr int kMembers = 300;
    std::string bytes;
    {
        ZipWriter archive(
            [&bytes](std::string_view piece)
            {
                bytes.append(piece);
                return true;
            });
        for (int k = 0; k < kMembers; ++k)
        {
            JuceBrenvikLib::PresetData preset;
            preset.id.name = "N" + std::to_string(10000 + k);
            preset.id.pack = "R00";
            preset.id.instrumentId = JuceBrenvikLib::PresetBrowserController::kProductInstrumentKey;
            // About what a preset of the product takes: the disk holds a
            // fraction of them.
            preset.id.comment = std::string(40000, 'x');
            std::ostringstream content;
            JuceBrenvikLib::WritePresetDataToStream(content, preset);
            ASSERT_TRUE(archive.Add("Morv V/User/R00/" + preset.id.name, content.str()));
        }
        ASSERT_TRUE(archive.Finish());
    }
    std::filesystem::create_directories(mFolder / "files");
    std::ofstream(File("bank.qmrz"), std::ios::binary) << bytes;

    ::Brenvik::testing::LogCapture log({"preset"}, kLogError);
    const std::string answer = Run("import " + File("bank.qmrz"));
    std::smatch counts;
    ASSERT_TRUE(std::regex_search(answer, counts,
                                  std::regex(": ([0-9]+) of 300 presets not imported; ([0-9]+) could not be "
                                             "saved: No space left on device \\(N1[0-9]{4}, .*\\); ([0-9]+) "
                                             "imported into bank R00$")))
        << answer.substr(0, 400);
    EXPECT_EQ(counts[1], counts[2]);
    const int imported = std::stoi(counts[3]);
    EXPECT_GT(imported, 0);
    EXPECT_EQ(std::stoi(counts[1]) + imported, kMembers);
    EXPECT_EQ(log.Matching("Import of " + File("bank.qmrz") + ": " + counts[1].str() +
                           " of 300 presets could not be saved: No space left on device")
                  .size(),
              1u);
    // A preset file of its own on the disk now full says so too.
    JuceBrenvikLib::PresetData single;
    single.id.name = "Single";
    single.id.pack = "R00";
    single.id.instrumentId = JuceBrenvikLib::PresetBrowserController::kProductInstrumentKey;
    single.id.comment = std::string(40000, 'x');
    ASSERT_TRUE(JuceBrenvikLib::PresetData::WritePresetFile(File("single"), single));
    EXPECT_EQ(Run("import " + File("single")),
              "Error: An error occured while importing " + File("single") +
                  ": 1 of 1 presets not imported (Single): the file " + root +
                  "/Morv V/User/R00/Single could not be written: No space left on device");
}

// Bad input gets an answer in the commands' own words: never the text of
// an exception from inside (a conversion's, a container's, a path's).
TEST_F(RemotePresetTest, BadInputIsAnsweredWithoutAnExceptionsText)
{
    Write("A", "Pad");
    StartBrowser();
    controller->GetShellLink().GetStandaloneHostNotifier().AttachListener(&shell);
    std::filesystem::create_directories(mFolder / "files" / "folder");
    std::ofstream(File("garbage"), std::ios::binary) << std::string("\x01\x02 not a preset", 16);
    std::ofstream(File("noise.syx"), std::ios::binary) << "F0 junk";
    std::ofstream(File("noise.bplst"), std::ios::binary) << "{ nope";
    {
        // A playlist archive renamed without its extension, damaged inside.
        juce::ZipFile::Builder playlist;
        playlist.addEntry(new juce::MemoryInputStream("{ nope", 6, false), 0, "Gig/Gig.json",
                          juce::Time::getCurrentTime());
        juce::FileOutputStream out{juce::File(File("Gig one"))};
        ASSERT_TRUE(playlist.writeToStream(out, nullptr));
    }
    std::ofstream(File("truncated"), std::ios::binary) << "22 serialization::archive 10 0 7 0 7 4 In";
    {
        std::ofstream huge(File("huge"), std::ios::binary);
        huge << "22 serialization::archive 10 0 7 0 7 4 Huge 7 Factory 51 ";
        huge << std::string(JuceBrenvikLib::PresetData::kMaxPresetFileBytes, ' ');
    }
    const std::string failure = "Error: An error occured while importing ";
    const std::pair<std::string, std::string> cases[] = {
        {"import \"" + File("garbage") + "\"",
         failure + File("garbage") + ": neither a preset nor an archive of presets"},
        {"import \"" + File("truncated") + "\"",
         failure + File("truncated") + ": the preset could not be read"},
        {"import \"" + File("huge") + "\"", failure + File("huge") +
                                                ": \"huge\" is too large to be a preset (" +
                                                std::to_string(std::filesystem::file_size(File("huge"))) +
                                                " bytes; a preset file is at most 2097152 bytes)"},
        {"import \"" + File("missing") + "\"", failure + File("missing") + ": there is no such file"},
        {"import \"" + File("folder") + "\"", failure + File("folder") + ": it is a folder, not a file"},
        {"import " + File("noise.syx"), "Error: The Sysex file could not be converted."},
        {"import " + File("noise.bplst"), "Error: Couldn't import playlist"},
        {"import \"" + File("Gig one") + "\"", "Error: Couldn't import playlist"},
        {"import", "Error: incorrect number of arguments in command 'import'.\nusage:\n"},
        {"cc x 1 2", "Error: bad channel: must be between 0 and 15."},
        {"cc 1 300 2", "Error: bad cc/value: must be between 0 and 127."},
        {"note on 0 C3 loud", "Error: bad note/velo : must be between 0 and 127."},
        {"note on 99999999999999999999 C3 1", "Error: bad channel: must be between 0 and 15."},
        {"perf dump /no/such/folder/x.json",
         "Error: bad file name '/no/such/folder/x.json' in command 'perf dump'"},
        {"saveto /no/such/folder/x", "Error: can't write /no/such/folder/x"},
        {"load \"\" \"\" \"\" \"\"",
         "Error: incorrect number of arguments in command 'load'.\nusage: load preset [bank] [instrument]"},
    };
    IPC::IPCClient client("t", serverName, IPC::kIPCTypeSocket, nullptr, 5000, false, true);
    for (const auto& [line, expected] : cases)
    {
        const std::string reply = Ask(client, line);
        EXPECT_EQ(reply.substr(0, expected.size()), expected) << line;
    }
    // Anything else a client may send: whatever it answers, it is no
    // exception's text.
    const char* const others[] = {
        "set Level x",
        "set Level",
        "get",
        "get \"\"",
        "show_macro \"\" x",
        "show_macro x 99999999999999999999",
        "click",
        "click playlist x",
        "click smartfilled x y",
        "mouse down x y",
        "signal a b",
        "logs a",
        "list_presets x y z",
        "smooth_preset_transition",
        "export",
        "deletebank ../x",
        "midi zz",
        "midi 9",
        "next",
        "prev",
        "get_preset1 x",
        "saveas",
        "saveas ../a b",
        "import /",
        "import .",
        "perf",
        "perf dump \"\"",
        "perf get_named_dp_value",
        "debug_repaint 2",
        "help nothing",
    };
    for (const char* line : others)
    {
        const std::string reply = Ask(client, line);
        for (const char* inside : {"stoi", "stof", "stoul", "substr", "basic_string", "vector", "map::at",
                                   "filesystem", "bad_", "std::", "unknown exception", "out_of_range"})
            EXPECT_EQ(reply.find(inside), std::string::npos) << line << " -> " << reply;
    }
    controller->GetShellLink().GetStandaloneHostNotifier().DetachListener();
}

TEST_F(RemoteControllerTest, StoppingWhileACommandWaitsForTheMessageThreadNeverHangs)
{
    IPC::IPCClient client("t", serverName, IPC::kIPCTypeSocket, nullptr, 5000, false, true);
    ASSERT_TRUE(client.Connect().error.IsOk());
    ReturnsInTime(
        [&]
        {
            // The message thread is busy here while the request arrives, then
            // drops the remote controller that waits for it.
            MessageThread::CallSync(
                [&]
                {
                    EXPECT_TRUE(client.SendRequest("help", true).IsOk());
                    EXPECT_TRUE(WaitFor([&] { return remote->GetServer().GetSessionCount() == 1; }));
                    remote.reset();
                });
            return 0;
        },
        "dropping the remote controller");
    std::string reply;
    EXPECT_FALSE(client.GetReply(reply).IsOk());
}

TEST_F(RemoteControllerTest, NotificationTwoLeavesOneServerOnTheEndpoint)
{
    const int before = CountThreadsNamed("SocketServer");
    MessageThread::CallSync(
        [&]
        {
            controller->GetShellLink().OnStandaloneHostNotification(2, nullptr, 0);
            controller->GetShellLink().OnStandaloneHostNotification(2, nullptr, 0);
        });
    ASSERT_NE(controller->GetShellLink().GetRemoteController(), nullptr);
    EXPECT_TRUE(
        WaitFor([&] { return controller->GetShellLink().GetRemoteController()->GetServer().IsListening(); }));
    IPC::IPCClient client("t", RemoteController::kServerName, IPC::kIPCTypeSocket, nullptr, 5000, false,
                          true);
    EXPECT_EQ(Ask(client, "set Level 0.5n"), "\"Level\" -> 0.500000n");
    // Standard exceptions of a handler become the reply.
    EXPECT_EQ(Ask(client, "list"), "Error: The preset Browser Controller hasn't been created yet");
    EXPECT_EQ(Ask(client, "import /a/b/README"), "Error: no preset manager");
    EXPECT_EQ(Ask(client, "get Level"), "Level: 0.500000(0.500000)");
    EXPECT_EQ(CountThreadsNamed("SocketServer"), before + 1);
}

} // namespace
} // namespace Brenvik::WrapperLib
