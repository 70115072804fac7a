#include "ipc/SocketServer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "ipc/IPCClient.h"
#include "ipc/SocketTestSupport.h"
#include "ipc/fixtures/FullFileTable.h"

namespace Brenvik::IPC
{
namespace
{

using namespace Testing;

struct Received
{
    std::string source;
    std::string text;
    bool replyExpected;
    uint64_t id;
};

// A server whose handler records every message and answers "echo:<text>"
// when asked.
class SocketServerTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        mName = UniqueName("server");
        mServer = std::make_unique<SocketServer>(mName);
    }
    void TearDown() override
    {
        mServer.reset();
        TempFolderTest::TearDown();
    }

    MessageHandler
    Recorder(std::function<void(const std::shared_ptr<IMessageServer::Session>&, const std::string&)> extra =
                 nullptr)
    {
        return [this, extra](std::shared_ptr<IMessageServer::Session> session, const std::string& text,
                             bool reply)
        {
            {
                std::lock_guard<std::mutex> lock(mMutex);
                mReceived.push_back({session->GetSource(), text, reply, session->GetId()});
            }
            if (extra)
                extra(session, text);
            else if (reply)
                session->Reply("echo:" + text);
        };
    }

    std::vector<Received> ReceivedSoFar()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mReceived;
    }

    // Waits until server has handled a posted message twice over, so that at
    // least one whole cycle (with its retry of the socket) ran in between.
    // The server must run a Recorder.
    void PassCycles(SocketServer& server)
    {
        for (int pass = 0; pass < 2; ++pass)
        {
            const size_t before = ReceivedSoFar().size();
            server.PostMessage("cycle", "tick");
            ASSERT_TRUE(WaitFor([&] { return ReceivedSoFar().size() > before; }));
        }
    }

    std::string Path() const { return mServer->GetSocketPath(); }
    std::string ReplyFrame(const std::string& text) const { return "source:" + mName + "\nmessage:" + text; }

    std::string mName;
    std::unique_ptr<SocketServer> mServer;
    std::mutex mMutex;
    std::vector<Received> mReceived;
};

TEST_F(SocketServerTest, AnswersFramedRequestsOnAPrivateSocket)
{
    mServer->RunServer(Recorder());
    ASSERT_TRUE(mServer->IsListening());
    EXPECT_EQ(Path(), (mFolder / ("Brenvik." + mName)).string());
    struct stat info
    {
    };
    ASSERT_EQ(stat(Path().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const int peer = RawConnect(Path());
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(RawSendAll(peer, std::string("\x22\0\0\0", 4) + "source:tester\nreply:1\nmessage:help"));
    EXPECT_EQ(RawReadFrame(peer), ReplyFrame("echo:help"));
    EXPECT_EQ(mServer->GetSessionCount(), 1u);
    const auto received = ReceivedSoFar();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].source, "tester");
    EXPECT_TRUE(received[0].replyExpected);
    EXPECT_EQ(received[0].id, 1u);
    close(peer);
    EXPECT_TRUE(WaitFor([this] { return mServer->GetSessionCount() == 0; }));
}

TEST_F(SocketServerTest, SplitAndJoinedFramesAreHandledInOrder)
{
    mServer->RunServer(Recorder());
    const int peer = RawConnect(Path());
    ASSERT_GE(peer, 0);

    // Paced so that the bytes tend to arrive apart; joined they pass too.
    const std::string split = Frame("source:slow\nreply:1\nmessage:one");
    for (char byte : split)
    {
        ASSERT_TRUE(RawSendAll(peer, std::string(1, byte)));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(RawReadFrame(peer), ReplyFrame("echo:one"));

    ASSERT_TRUE(RawSendAll(peer, Frame("source:a\nreply:1\nmessage:two") + Frame("source:b\nmessage:quiet") +
                                     Frame("source:c\nreply:1\nmessage:three\n")));
    EXPECT_EQ(RawReadFrame(peer), ReplyFrame("echo:two"));
    EXPECT_EQ(RawReadFrame(peer), ReplyFrame("echo:three"));
    const auto received = ReceivedSoFar();
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[2].text, "quiet");
    EXPECT_FALSE(received[2].replyExpected);
    EXPECT_EQ(received[3].source, "c");
    close(peer);
}

TEST_F(SocketServerTest, MalformedFramesCloseOnlyTheirSession)
{
    mServer->RunServer(Recorder());
    const int good = RawConnect(Path());
    ASSERT_GE(good, 0);
    const std::string oversize("\x01\x00\x10\x00", 4); // one byte over the bound
    const std::string bad[] = {
        Frame("source:c\nreply:2\nmessage:x"),
        Frame("source:c\nreply:10\nmessage:x"),
        Frame("sourc:c\nmessage:x"),
        Frame(""),
        Frame("source:c\nkind:x"),
        oversize,
    };
    for (const std::string& bytes : bad)
    {
        const int peer = RawConnect(Path());
        ASSERT_GE(peer, 0);
        ASSERT_TRUE(RawSendAll(peer, bytes));
        EXPECT_TRUE(PeerClosed(peer)) << bytes.substr(4);
        close(peer);
    }
    ASSERT_TRUE(RawSendAll(good, Frame("source:g\nreply:1\nmessage:still here")));
    EXPECT_EQ(RawReadFrame(good), ReplyFrame("echo:still here"));
    EXPECT_EQ(ReceivedSoFar().size(), 1u);
    close(good);
}

// The stream keeps its order: the first frame back answers the first request
// that was answered at all.
TEST_F(SocketServerTest, ReplyIsSentOnceAndOnlyWhenGiven)
{
    std::vector<bool> replies;
    mServer->RunServer(Recorder(
        [this, &replies](const std::shared_ptr<IMessageServer::Session>& session, const std::string& text)
        {
            if (text == "twice")
            {
                const bool first = session->Reply("first");
                const bool second = session->Reply("second");
                std::lock_guard<std::mutex> lock(mMutex);
                replies = {first, second};
            }
            else if (text == "ping")
                session->Reply("pong");
        }));
    const int peer = RawConnect(Path());
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(RawSendAll(peer, Frame("source:c\nreply:1\nmessage:silent")));
    ASSERT_TRUE(RawSendAll(peer, Frame("source:c\nreply:1\nmessage:twice")));
    EXPECT_EQ(RawReadFrame(peer), ReplyFrame("first"));
    ASSERT_TRUE(RawSendAll(peer, Frame("source:c\nreply:1\nmessage:ping")));
    EXPECT_EQ(RawReadFrame(peer), ReplyFrame("pong"));
    std::lock_guard<std::mutex> lock(mMutex);
    EXPECT_EQ(replies, (std::vector<bool>{true, false}));
    close(peer);
}

// A reply too large for a frame must not leave the peer waiting for ever;
// the error counts the message as the bound does, with its header. One byte
// over the bound is refused, a reply that fills it exactly is sent.
TEST_F(SocketServerTest, AReplyTooLargeForAFrameIsAnsweredWithAnError)
{
    const size_t header = ReplyFrame("").size();
    std::atomic<size_t> size{0};
    mServer->RunServer(
        Recorder([&size](const std::shared_ptr<IMessageServer::Session>& session, const std::string&)
                 { session->Reply(std::string(size.load(), 'x')); }));
    for (const size_t body : {size_t{SocketFrame::kMaxBodySize} + 1, size_t{SocketFrame::kMaxBodySize}})
    {
        size = body - header;
        const int peer = RawConnect(Path());
        ASSERT_GE(peer, 0);
        ASSERT_TRUE(RawSendAll(peer, Frame("source:c\nreply:1\nmessage:get all")));
        if (body > SocketFrame::kMaxBodySize)
            EXPECT_EQ(RawReadFrame(peer),
                      ReplyFrame("Error: the reply of " + std::to_string(body) +
                                 " bytes is larger than the 1048576 bytes a message may hold."));
        else
            EXPECT_EQ(RawReadFrame(peer).value_or("").size(), body);
        close(peer);
    }
}

// What another user leaves in the shared temporary folder (a socket bound
// first, a lock held) no longer keeps the server from listening, nor can a
// script reach that user's socket: ours is in a folder of our own.
TEST_F(SocketServerTest, NamesTakenInTheSharedTemporaryFolderDoNotMatter)
{
    const std::filesystem::path shared = mFolder / "shared";
    std::filesystem::create_directory(shared);
    std::filesystem::permissions(shared, std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    const std::string sharedSocket = (shared / ("Brenvik." + mName)).string();
    const int planted = RawListen(sharedSocket);
    ASSERT_GE(planted, 0);
    const int lock = open((sharedSocket + ".lock").c_str(), O_CREAT | O_RDONLY | O_CLOEXEC, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", shared.c_str(), 1);

    mServer->RunServer(Recorder());
    EXPECT_TRUE(mServer->IsListening()) << mServer->GetListenError();
    const std::filesystem::path own = shared / ("Brenvik-" + std::to_string(geteuid()));
    EXPECT_EQ(Path(), (own / ("Brenvik." + mName)).string());
    struct stat info
    {
    };
    ASSERT_EQ(lstat(own.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    const int peer = RawConnect(Path());
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(RawSendAll(peer, Frame("source:c\nreply:1\nmessage:help")));
    EXPECT_EQ(RawReadFrame(peer), ReplyFrame("echo:help"));
    close(peer);
    mServer->StopServer();
    unsetenv("TMPDIR");
    close(lock);
    close(planted);
}

// Another local user may take our folder's name in the shared temporary
// folder first, with a folder, a file, a FIFO or a link: the server then
// serves in a folder of its own made beside it, says so, and says where;
// what holds the name is left alone, and a client of this process finds the
// server there.
TEST_F(SocketServerTest, AFolderNameHeldByAnotherGivesWayToAFolderOfOurOwn)
{
    const std::string folderName = "Brenvik-" + std::to_string(geteuid());
    const struct
    {
        const char* label;
        std::function<bool(const std::filesystem::path&)> plant;
    } cases[] = {
        {"a file",
         [](const std::filesystem::path& at) { return static_cast<bool>(std::ofstream(at) << "taken"); }},
        {"a FIFO", [](const std::filesystem::path& at) { return mkfifo(at.c_str(), 0666) == 0; }},
        {"a link to a folder of ours",
         [](const std::filesystem::path& at)
         {
             const std::filesystem::path target = at.string() + ".target";
             return mkdir(target.c_str(), 0700) == 0 && symlink(target.c_str(), at.c_str()) == 0;
         }},
        {"a folder others may write", [](const std::filesystem::path& at)
         { return mkdir(at.c_str(), 0700) == 0 && chmod(at.c_str(), 0777) == 0; }},
        {"another user's folder",
         [](const std::filesystem::path& at) {
             return geteuid() != 0 || (mkdir(at.c_str(), 0700) == 0 && chown(at.c_str(), 65534, 65534) == 0);
         }},
    };
    unsetenv("XDG_RUNTIME_DIR");
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A shared temporary folder of its own per case: each name is held once.
        const std::filesystem::path shared = mFolder / ("shared" + std::to_string(index++));
        std::filesystem::create_directory(shared);
        std::filesystem::permissions(shared,
                                     std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
        const std::filesystem::path held = shared / folderName;
        ASSERT_TRUE(c.plant(held));
        if (!std::filesystem::exists(std::filesystem::symlink_status(held)))
            continue; // another user's folder needs root
        setenv("TMPDIR", shared.c_str(), 1);
        SocketServer server(mName);
        ::Brenvik::testing::LogCapture capture({"common"}, kLogNotice);
        server.RunServer(Recorder());
        ASSERT_TRUE(server.IsListening()) << server.GetListenError();
        const std::filesystem::path socket = server.GetSocketPath();
        const std::filesystem::path own = socket.parent_path();
        EXPECT_EQ(own.parent_path(), shared);
        EXPECT_EQ(own.filename().string().rfind(folderName + "-", 0), 0u) << own;
        struct stat info
        {
        };
        ASSERT_EQ(lstat(own.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_uid, geteuid());
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(capture.Matching("using " + own.string() + " in its place").size(), 1u);
        EXPECT_EQ(capture.Matching("listening on " + socket.string()).size(), 1u);

        IPCClient client("script", mName, kIPCTypeSocket, nullptr, 20000, false, false);
        ASSERT_TRUE(client.SendRequest("help", true).IsOk());
        std::string reply;
        ASSERT_TRUE(client.GetReply(reply).IsOk());
        EXPECT_EQ(reply, "echo:help");
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(held)));
        server.StopServer();
        // Made for this run alone: nothing of it is left once it ends.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(own)));
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(held)));
    }
    unsetenv("TMPDIR");
}

// Scripts connect many at once, while a command may hold the server
// thread: each connection waits its turn and is answered, none is refused
// (a client with a time-out connects without blocking, and a full queue
// refuses it with EAGAIN).
TEST_F(SocketServerTest, SixteenClientsConnectingAtOnceAreAllAnswered)
{
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    mServer->RunServer(Recorder(
        [released](const std::shared_ptr<IMessageServer::Session>& session, const std::string& text)
        {
            if (text == "hold")
                released.wait();
            session->Reply("echo:" + text);
        }));
    ASSERT_TRUE(mServer->IsListening()) << mServer->GetListenError();
    const int holder = RawConnect(Path());
    ASSERT_GE(holder, 0);
    ASSERT_TRUE(RawSendAll(holder, Frame("source:c\nreply:1\nmessage:hold")));
    ASSERT_TRUE(WaitFor([&] { return ReceivedSoFar().size() == 1; }));

    constexpr int kClients = 16;
    std::vector<int> peers;
    socklen_t length = 0;
    const sockaddr_un address = AddressOf(Path(), length);
    for (int k = 0; k < kClients; ++k)
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ASSERT_GE(fd, 0);
        peers.push_back(fd);
        EXPECT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), length), 0)
            << "client " << k << ": " << std::strerror(errno);
    }
    release.set_value();
    EXPECT_EQ(RawReadFrame(holder), ReplyFrame("echo:hold"));
    for (int k = 0; k < kClients; ++k)
    {
        const std::string text = "client " + std::to_string(k);
        EXPECT_TRUE(RawSendAll(peers[k], Frame("source:c\nreply:1\nmessage:" + text)));
        EXPECT_EQ(RawReadFrame(peers[k]), ReplyFrame("echo:" + text));
    }
    for (const int fd : peers)
        close(fd);
    close(holder);
}

// A folder others may write is refused: the server does not listen and says
// why, rather than serve where another user may be first.
TEST_F(SocketServerTest, ASocketFolderOthersMayWriteIsRefused)
{
    std::filesystem::permissions(mFolder, std::filesystem::perms(0777));
    ::Brenvik::testing::LogCapture capture({"common"});
    mServer->RunServer(Recorder());
    PassCycles(*mServer);
    EXPECT_FALSE(mServer->IsListening());
    EXPECT_NE(mServer->GetListenError().find("may be written or read by other users"), std::string::npos)
        << mServer->GetListenError();
    EXPECT_FALSE(std::filesystem::exists(Path()));
    mServer->StopServer();
    EXPECT_EQ(capture.Matching("cannot listen on " + Path()).size(), 1u);
}

// With the process's file table full a pending connection cannot be taken
// and the listener stays readable: after each refusal the server rests a
// whole cycle (polling the listener again at once spins a core), and it
// serves the connection once there is room.
TEST_F(SocketServerTest, AFullFileTableLeavesTheServerAtRestUntilThereIsRoom)
{
    mServer->RunServer(Recorder());
    ASSERT_TRUE(mServer->IsListening());
    // A session served first: the sanitizers' first check of a session's
    // type needs a descriptor of its own.
    int peer = RawConnect(Path());
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(RawSendAll(peer, Frame("source:c\nreply:1\nmessage:first")));
    EXPECT_EQ(RawReadFrame(peer), ReplyFrame("echo:first"));
    close(peer);
    // Its descriptor closed, so that no room opens while the table is full.
    ASSERT_TRUE(WaitFor([this] { return mServer->GetSessionCount() == 0; }));
    SocketServer::AcceptCounts first;
    SocketServer::AcceptCounts last;
    {
        FullFileTable full;
        ASSERT_TRUE(full.FreeOne());
        peer = RawConnect(Path());
        ASSERT_GE(peer, 0);
        ASSERT_TRUE(RawSendAll(peer, Frame("source:c\nreply:1\nmessage:waited")));
        ASSERT_TRUE(WaitFor(
            [&]
            {
                first = mServer->GetAcceptCounts();
                return first.refusedForRoom >= 1;
            }));
        ASSERT_TRUE(WaitFor(
            [&]
            {
                last = mServer->GetAcceptCounts();
                return last.refusedForRoom >= first.refusedForRoom + 3;
            }));
    }
    // A rest follows every refusal; the last one's may still be under way.
    EXPECT_GE(last.cyclesAtRest - first.cyclesAtRest, last.refusedForRoom - first.refusedForRoom - 1);
    EXPECT_EQ(RawReadFrame(peer), ReplyFrame("echo:waited"));
    close(peer);
}

namespace
{
// The system call the thread named name is in, from
// /proc/self/task/<id>/syscall: its number and arguments ("running" or
// empty when it is in none).
std::vector<std::string> SystemCallOfThreadNamed(const std::string& name)
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream comm(task.path() / "comm");
        std::string text;
        std::getline(comm, text);
        if (text != name)
            continue;
        std::ifstream call(task.path() / "syscall");
        std::vector<std::string> fields;
        for (std::string field; call >> field;)
            fields.push_back(field);
        return fields;
    }
    return {};
}
} // namespace

// An idle server sleeps in its wait for the descriptors with no time-out
// (every wake of an idle plug-in costs the host), and a posted message, a
// notification or the stop still reach it at once.
TEST_F(SocketServerTest, AnIdleServerWaitsWithNoTimeOut)
{
#if defined(__x86_64__)
    mServer->RunServer(Recorder());
    ASSERT_TRUE(mServer->IsListening());
    int peer = RawConnect(Path());
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(RawSendAll(peer, Frame("source:c\nreply:1\nmessage:first")));
    EXPECT_EQ(RawReadFrame(peer), ReplyFrame("echo:first"));
    // poll (7) with its time-out, or ppoll (271) with its time pointer.
    std::vector<std::string> call;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            call = SystemCallOfThreadNamed("SocketServer");
            return call.size() > 3 && (call[0] == "7" || call[0] == "271");
        }));
    // The int -1, or a null time.
    const uint64_t timeOut = std::stoull(call[3], nullptr, 16);
    const bool untimed = call[0] == "7" ? static_cast<int32_t>(timeOut) == -1 : timeOut == 0;
    EXPECT_TRUE(untimed) << "system call " << call[0] << " time-out " << call[3];
    PassCycles(*mServer);
    close(peer);
#else
    GTEST_SKIP() << "reads x86-64 system call numbers";
#endif
}

TEST_F(SocketServerTest, SecondServerOfTheSameNameWaitsForTheFirst)
{
    mServer->RunServer(Recorder());
    ASSERT_TRUE(mServer->IsListening());
    SocketServer second(mName);
    second.RunServer(Recorder());
    EXPECT_TRUE(second.IsRunning());
    EXPECT_FALSE(second.IsListening());
    PassCycles(second);
    EXPECT_FALSE(second.IsListening());
    EXPECT_EQ(second.GetListenError(), "the name is held by another server");

    const int peer = RawConnect(Path());
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(RawSendAll(peer, Frame("source:c\nreply:1\nmessage:first")));
    EXPECT_EQ(RawReadFrame(peer), ReplyFrame("echo:first"));
    close(peer);

    EXPECT_TRUE(mServer->StopServer());
    EXPECT_FALSE(mServer->IsRunning());
    EXPECT_TRUE(WaitFor([&second] { return second.IsListening(); }));
    EXPECT_EQ(second.GetListenError(), "");
    EXPECT_TRUE(second.StopServer());
    EXPECT_FALSE(std::filesystem::exists(Path()));
    EXPECT_TRUE(std::filesystem::exists(mServer->GetLockPath()));
}

TEST_F(SocketServerTest, StaleSocketIsReplacedButALinkedLockIsRefused)
{
    const int stale = RawListen(Path());
    ASSERT_GE(stale, 0);
    close(stale); // the file stays without an owner
    mServer->RunServer(Recorder());
    EXPECT_TRUE(mServer->IsListening());
    mServer->StopServer();

    const std::string otherName = UniqueName("linked");
    SocketServer linked(otherName);
    const std::filesystem::path target = mFolder / "target";
    std::filesystem::create_symlink(target, linked.GetLockPath());
    linked.RunServer(Recorder());
    PassCycles(linked);
    EXPECT_FALSE(linked.IsListening());
    EXPECT_FALSE(std::filesystem::exists(target));
}

// The failure is retried, since the obstacle may go away, but said once.
TEST_F(SocketServerTest, AListenFailureIsLoggedOnceAndReported)
{
    const std::filesystem::path target = mFolder / "target";
    std::filesystem::create_symlink(target, mServer->GetLockPath());
    {
        ::Brenvik::testing::LogCapture capture({"common"});
        mServer->RunServer(Recorder());
        EXPECT_FALSE(mServer->IsListening());
        EXPECT_NE(mServer->GetListenError().find("lock file"), std::string::npos)
            << mServer->GetListenError();
        PassCycles(*mServer);
        EXPECT_FALSE(mServer->IsListening());

        std::filesystem::remove(mServer->GetLockPath());
        EXPECT_TRUE(WaitFor([this] { return mServer->IsListening(); }));
        EXPECT_EQ(mServer->GetListenError(), "");
        mServer->StopServer(); // the log is read once its writer is done
        const auto failures = capture.Matching("cannot listen on " + Path());
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_NE(failures[0].find("| error "), std::string::npos) << failures[0];
        EXPECT_EQ(capture.Matching("listening on " + Path()).size(), 1u);
    }
}

// The handler runs on the server thread and may ask the server about itself.
TEST_F(SocketServerTest, AHandlerThatAsksForTheSessionCountIsAnswered)
{
    mServer->RunServer(
        Recorder([this](const std::shared_ptr<IMessageServer::Session>& session, const std::string&)
                 { session->Reply("sessions:" + std::to_string(mServer->GetSessionCount())); }));
    const int first = RawConnect(Path());
    ASSERT_GE(first, 0);
    ASSERT_TRUE(RawSendAll(first, Frame("source:c\nreply:1\nmessage:count")));
    EXPECT_EQ(RawReadFrame(first), ReplyFrame("sessions:1"));
    const int second = RawConnect(Path());
    ASSERT_GE(second, 0);
    ASSERT_TRUE(RawSendAll(second, Frame("source:c\nreply:1\nmessage:count")));
    EXPECT_EQ(RawReadFrame(second), ReplyFrame("sessions:2"));
    close(first);
    close(second);
}

TEST_F(SocketServerTest, PostedMessagesUseAPlaceholderSession)
{
    std::promise<void> handled;
    std::vector<bool> replyResults;
    std::vector<bool> connected;
    std::weak_ptr<IMessageServer::Session> dummy;
    mServer->PostMessage("early", "dropped"); // not running: ignored
    mServer->RunServer(Recorder(
        [&](const std::shared_ptr<IMessageServer::Session>& session, const std::string&)
        {
            replyResults.push_back(session->Reply("nobody"));
            connected.push_back(session->IsConnected());
            dummy = session;
            if (replyResults.size() == 1)
                mServer->PostMessage("again", "later"); // from the handler: next cycle
            else if (replyResults.size() == 2)
                handled.set_value();
        }));
    mServer->PostMessage("console", "status");
    ASSERT_EQ(handled.get_future().wait_for(std::chrono::seconds(2)), std::future_status::ready);
    const auto received = ReceivedSoFar();
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[0].source, "console");
    EXPECT_EQ(received[0].text, "status");
    EXPECT_FALSE(received[0].replyExpected);
    EXPECT_EQ(received[0].id, UINT64_MAX);
    EXPECT_EQ(received[1].source, "again");
    EXPECT_EQ(replyResults[0], false);
    EXPECT_EQ(connected[0], false);
    mServer->StopServer();
    mServer->PostMessage("late", "dropped");
}

TEST_F(SocketServerTest, NotificationsReachIdleSessionsAfterTheReply)
{
    std::promise<std::weak_ptr<IMessageServer::Session>> subscribed;
    mServer->RunServer(Recorder(
        [&](const std::shared_ptr<IMessageServer::Session>& session, const std::string& text)
        {
            if (text == "subscribe")
            {
                subscribed.set_value(session);
                // Queued while the session reads: it follows the reply.
                mServer->SendNotification(session, "welcome");
                session->Reply("ok");
            }
        }));
    const int peer = RawConnect(Path());
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(RawSendAll(peer, Frame("source:c\nreply:1\nmessage:subscribe")));
    EXPECT_EQ(RawReadFrame(peer), ReplyFrame("ok"));
    EXPECT_EQ(RawReadFrame(peer), "source:" + mName + "\nnotif:welcome");
    auto subscriber = subscribed.get_future();
    ASSERT_EQ(subscriber.wait_for(kHangBound), std::future_status::ready);
    mServer->SendNotification(subscriber.get(), "line one\nline two");
    EXPECT_EQ(RawReadFrame(peer), "source:" + mName + "\nnotif:line one\nline two");
    EXPECT_TRUE(WaitFor([this] { return !mServer->HasPendingNotifications(); }));

    auto placeholder = std::make_shared<IMessageServer::DummySession>("x");
    mServer->SendNotification(placeholder, "dropped");
    EXPECT_TRUE(WaitFor([this] { return !mServer->HasPendingNotifications(); }));
    close(peer);
}

// A handler that waits on the thread that stops the server (the remote
// control waits on the message thread, which destroys it) must not hang the
// stop: the wait is bounded and the run finishes once the handler returns.
TEST_F(SocketServerTest, StopServerIsBoundedWhenTheHandlerWaitsOnTheStoppingThread)
{
    std::promise<void> messageThread;
    std::shared_future<void> messageThreadDone = messageThread.get_future().share();
    std::atomic<bool> inHandler{false};
    mServer->RunServer(
        [&](std::shared_ptr<IMessageServer::Session>, const std::string&, bool)
        {
            inHandler = true;
            messageThreadDone.wait();
        });
    const int peer = RawConnect(Path());
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(RawSendAll(peer, Frame("source:c\nreply:1\nmessage:run")));
    ASSERT_TRUE(WaitFor([&] { return inHandler.load(); }));

    ReturnsInTime([this] { return mServer->StopServer(); }, "StopServer with a handler waiting on it");
    EXPECT_FALSE(mServer->IsRunning());

    messageThread.set_value();
    EXPECT_TRUE(WaitFor([this] { return !std::filesystem::exists(Path()); }));
    EXPECT_TRUE(PeerClosed(peer));
    close(peer);
    mServer.reset();
    // The detached thread lets go of its run right after closing the socket.
    EXPECT_TRUE(WaitFor([] { return CountThreadsNamed("SocketServer") == 0; }));
}

TEST_F(SocketServerTest, AHandlerThatWatchesIsRunningLetsTheStopThroughAtOnce)
{
    std::atomic<bool> inHandler{false};
    std::atomic<bool> handlerReturned{false};
    mServer->RunServer(
        [&](std::shared_ptr<IMessageServer::Session>, const std::string&, bool)
        {
            inHandler = true;
            while (mServer->IsRunning())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            handlerReturned = true;
        });
    const int peer = RawConnect(Path());
    ASSERT_TRUE(RawSendAll(peer, Frame("source:c\nmessage:run")));
    ASSERT_TRUE(WaitFor([&] { return inHandler.load(); }));
    mServer->StopServer();
    // Joined, not left behind after the stop's bounded wait: the run is over.
    EXPECT_TRUE(handlerReturned);
    EXPECT_EQ(CountThreadsNamed("SocketServer"), 0);
    EXPECT_FALSE(std::filesystem::exists(Path()));
    close(peer);
}

// Only meaningful with the right to act as another user.
TEST_F(SocketServerTest, PeersOfAnotherUserAreRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    mServer->RunServer(Recorder());
    // Open the way as far as the socket, so that only the peer check stands.
    std::filesystem::permissions(mFolder, std::filesystem::perms(0711));
    chmod(Path().c_str(), 0666);
    const std::string path = Path();
    const std::string request = Frame("source:intruder\nreply:1\nmessage:help");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(3);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        socklen_t length = 0;
        const sockaddr_un address = AddressOf(path, length);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0)
            _exit(4);
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
            _exit(0); // refused while writing
        char byte;
        const ssize_t count = recv(fd, &byte, 1, 0);
        _exit(count == 0 || (count < 0 && errno == ECONNRESET) ? 0 : count > 0 ? 5 : 6);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(ReceivedSoFar().empty());
}

} // namespace
} // namespace Brenvik::IPC
