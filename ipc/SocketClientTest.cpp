/*
 * Runs the socket client against a real SocketServer, against a listener that the test drives byte
 * by byte, and against a server in a child process under another user. What the client's callback
 * receives and what the test records go into one list under a mutex, so their order can be
 * compared. Several calls that might hang are run through helpers with a limit, so a fault ends in
 * a failed test instead of a stuck run.
 */
#include "ipc/SocketClient.h"

#include <sys/wait.h>

#include <future>
#include <mutex>
#include <vector>

#include "ipc/SocketServer.h"
#include "ipc/SocketTestSupport.h"

namespace Brenvik::IPC
{
namespace
{

using namespace Testing;
using Clock = std::chrono::steady_clock;

class SocketClientTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        mServerName = UniqueName("clientserver");
    }

    std::unique_ptr<SocketClient> MakeClient(int timeoutMs = 1000, bool connectNow = false)
    {
        return std::make_unique<SocketClient>(
            "cli", mServerName,
            [this](const std::string& text)
            {
                std::lock_guard<std::mutex> lock(mMutex);
                mEvents.push_back("notif:" + text);
            },
            timeoutMs, connectNow);
    }

    void Record(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mEvents.push_back(event);
    }

    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mEvents;
    }

    std::string mServerName;
    std::mutex mMutex;
    std::vector<std::string> mEvents;
};

TEST_F(SocketClientTest, WithoutAServerEverythingFailsAtOnceOrWithinTheTimeOut)
{
    // A refused connection fails at once: with a time-out far beyond the
    // test's bound, a call that waited for it would be caught.
    auto patient = MakeClient(1000 * 3600);
    ReturnsInTime(
        [&]
        {
            EXPECT_EQ(patient->Send("x", true).code, IPCErrorCode::ConnectionFailed);
            EXPECT_EQ(patient->SendRequest("x", true).code, IPCErrorCode::ConnectionFailed);
            const IMessageClient::ConnectResult connected = patient->Connect();
            EXPECT_EQ(connected.error.code, IPCErrorCode::ConnectionFailed);
            // newConnection means that Connect tried, not that it succeeded.
            EXPECT_TRUE(connected.newConnection);
        },
        "a refused connection");

    // Nobody will connect: the wait for a connection lasts the time-out.
    auto client = MakeClient(200);
    const auto before = Clock::now();
    // autoConnect is false, so the request goes into the slot and the I/O thread gives it up once
    // 200 ms have passed.
    EXPECT_EQ(ReturnsInTime([&] { return client->Send("x", false).code; }, "waiting for a connection"),
              IPCErrorCode::ConnectionFailed);
    EXPECT_GE(Clock::now() - before, std::chrono::milliseconds(200));
    std::string reply = "untouched";
    // Send has collected its own result, so nothing is pending and the string is left alone.
    EXPECT_EQ(client->GetReply(reply).code, IPCErrorCode::NoRequest);
    EXPECT_EQ(reply, "untouched");
}

TEST_F(SocketClientTest, RequestsGetRepliesAndNotificationsComeFirst)
{
    SocketServer server(mServerName);
    std::promise<std::weak_ptr<IMessageServer::Session>> subscribed;
    server.RunServer(
        [&](std::shared_ptr<IMessageServer::Session> session, const std::string& text, bool)
        {
            if (text == "subscribe")
                subscribed.set_value(session);
            else if (text == "hello")
                session->Reply("world\nfrom " + session->GetSource());
        });
    auto client = MakeClient();
    EXPECT_EQ(client->Send("subscribe", true).code, IPCErrorCode::Ok);
    auto subscriber = subscribed.get_future();
    ASSERT_EQ(subscriber.wait_for(kHangBound), std::future_status::ready);
    server.SendNotification(subscriber.get(), "n1");
    // Waits until the server has nothing left to send, so that n1 goes out ahead of the reply and
    // the order checked below is fixed.
    ASSERT_TRUE(WaitFor([&] { return !server.HasPendingNotifications(); }));

    EXPECT_EQ(client->SendRequest("hello", true).code, IPCErrorCode::Ok);
    EXPECT_EQ(client->SendRequest("again", true).code, IPCErrorCode::RequestPending);
    // The slot is checked before the connection, so Send is refused as well, whatever autoConnect
    // says.
    EXPECT_EQ(client->Send("again", false).code, IPCErrorCode::RequestPending);
    std::string reply;
    EXPECT_EQ(client->GetReply(reply).code, IPCErrorCode::Ok);
    Record("reply:" + reply);
    EXPECT_EQ(Events(), (std::vector<std::string>{"notif:n1", "reply:world\nfrom cli"}));

    const IMessageClient::ConnectResult connected = client->Connect();
    EXPECT_TRUE(connected.error.IsOk());
    EXPECT_FALSE(connected.newConnection);
    EXPECT_EQ(CountThreadsNamed("SocketClient"), 1);
    // The destructor joins the I/O thread, so the count drops to 0 with no wait.
    client.reset();
    EXPECT_EQ(CountThreadsNamed("SocketClient"), 0);
}

// A time-out of 0 does not wait at all; any other lasts its full length.
TEST_F(SocketClientTest, ASilentServerGivesAnEmptyReplyAfterTheTimeOut)
{
    SocketServer server(mServerName);
    server.RunServer([](std::shared_ptr<IMessageServer::Session>, const std::string&, bool) {});
    for (const int timeoutMs : {200, 0})
    {
        auto client = MakeClient(timeoutMs);
        ASSERT_TRUE(client->Connect().error.IsOk());
        const auto before = Clock::now();
        ASSERT_TRUE(client->SendRequest("anyone?", false).IsOk());
        std::string reply = "x";
        // With 0, the thread reads once, finds the time used up and answers; with 200 it polls
        // until the limit.
        EXPECT_EQ(ReturnsInTime([&] { return client->GetReply(reply).code; }, "a reply that never comes"),
                  IPCErrorCode::Ok);
        EXPECT_EQ(reply, "");
        EXPECT_GE(Clock::now() - before, std::chrono::milliseconds(timeoutMs));
    }
}

// The test plays the server with raw frames.
TEST_F(SocketClientTest, EmptyMalformedAndOversizeFramesFromTheServer)
{
    const int listener = RawListen(SocketFrame::GetSocketPath(mServerName));
    ASSERT_GE(listener, 0);
    auto client = MakeClient(500);
    ASSERT_TRUE(client->Connect().error.IsOk());
    // Connect can finish before this accept, because the kernel completes a connection from the
    // listener's backlog.
    const int peer = accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);

    ASSERT_TRUE(client->SendRequest("a", false).IsOk());
    EXPECT_EQ(RawReadFrame(peer), "source:cli\nreply:1\nmessage:a");
    // The empty frame is skipped and the client reads on; the unknown header line in the second
    // one ends the request with BadFrame. That body was read in full, so the connection stays in
    // step.
    ASSERT_TRUE(RawSendAll(peer, Frame("") + Frame("source:s\nbogus:x")));
    std::string reply;
    EXPECT_EQ(client->GetReply(reply).code, IPCErrorCode::BadFrame);
    EXPECT_FALSE(client->Connect().newConnection); // still open

    ASSERT_TRUE(client->SendRequest("b", false).IsOk());
    EXPECT_EQ(RawReadFrame(peer), "source:cli\nreply:1\nmessage:b");
    // Both frames arrive during one request: the notification goes to the callback and the loop
    // reads on until the message frame becomes the reply.
    ASSERT_TRUE(RawSendAll(peer, Frame("source:s\nnotif:first") + Frame("source:s\nmessage:answer")));
    EXPECT_EQ(client->GetReply(reply).code, IPCErrorCode::Ok);
    EXPECT_EQ(reply, "answer");
    EXPECT_EQ(Events(), (std::vector<std::string>{"notif:first"}));

    ASSERT_TRUE(client->SendRequest("c", false).IsOk());
    EXPECT_EQ(RawReadFrame(peer), "source:cli\nreply:1\nmessage:c");
    // Only a length, and one past the bound. The client cannot find the next frame without reading
    // the body, so this time it closes the connection.
    ASSERT_TRUE(RawSendAll(peer, std::string("\xFF\xFF\xFF\x7F", 4)));
    EXPECT_EQ(client->GetReply(reply).code, IPCErrorCode::BadFrame);
    EXPECT_TRUE(PeerClosed(peer));
    close(peer);

    // A closed connection is made again.
    const IMessageClient::ConnectResult again = client->Connect();
    EXPECT_TRUE(again.error.IsOk());
    EXPECT_TRUE(again.newConnection);
    const int second = accept(listener, nullptr, nullptr);
    ASSERT_GE(second, 0);
    close(second);
    // The end of the stream may be noticed by Connect or first by the I/O thread; both lead to a
    // new connection.
    ASSERT_TRUE(WaitFor([&] { return client->Connect().newConnection; }));
    close(listener);
}

TEST_F(SocketClientTest, OversizeTextIsRefusedBeforeSending)
{
    SocketServer server(mServerName);
    server.RunServer([](std::shared_ptr<IMessageServer::Session>, const std::string&, bool) {});
    auto client = MakeClient();
    // The text alone fills the largest body, so the header lines push it over. No byte is written,
    // which leaves the connection fit for the small message.
    EXPECT_EQ(client->Send(std::string(SocketFrame::kMaxBodySize, 'x'), true).code, IPCErrorCode::BadFrame);
    EXPECT_EQ(client->Send("small", true).code, IPCErrorCode::Ok);
}

// Only meaningful with the right to act as another user.
TEST_F(SocketClientTest, AServerOfAnotherUserIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    std::filesystem::permissions(mFolder, std::filesystem::perms(0777));
    const std::string path = SocketFrame::GetSocketPath(mServerName);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        close(ready[0]);
        // The group goes first: after setuid the child no longer has the right to change it. The
        // exit codes 3, 4 and 5 tell the parent which step failed.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(3);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        socklen_t length = 0;
        const sockaddr_un address = AddressOf(path, length);
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || listen(fd, 2) != 0)
            _exit(4);
        chmod(path.c_str(), 0666);
        const char byte = 1;
        // Written only after listen, so the parent does not try to connect too early.
        if (write(ready[1], &byte, 1) != 1)
            _exit(5);
        sleep(2);
        _exit(0);
    }
    // Only the child writes: if it ends without listening, the read ends too.
    close(ready[1]);
    char byte;
    const ssize_t got = read(ready[0], &byte, 1);
    close(ready[0]);
    if (got != 1)
    {
        int status = 0;
        waitpid(child, &status, 0);
        FAIL() << "the other user's server did not start (exit "
               << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << "): the folder " << mFolder
               << " must be reachable by another user";
    }
    auto client = MakeClient();
    // ConnectSocket checks the folder and then the peer's user; a refusal by either one gives this
    // code.
    EXPECT_EQ(client->Connect().error.code, IPCErrorCode::ConnectionFailed);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

} // namespace
} // namespace Brenvik::IPC
