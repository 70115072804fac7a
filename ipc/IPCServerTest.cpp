/*
 * Exercises the server and client facades together over real sockets in a temporary folder, and
 * then with types that yield no transport. Handlers run away from the test thread, so their
 * results come back through a promise whose future is waited for with a limit. Thread counts by
 * name and the endpoint file show from outside whether a server is running.
 */
#include "ipc/IPCServer.h"

#include <future>
#include <tuple>

#include "ipc/IPCClient.h"
#include "ipc/SocketTestSupport.h"

namespace Brenvik::IPC
{
namespace
{

using namespace Testing;

using IPCServerTest = TempFolderTest;

TEST_F(IPCServerTest, SocketTypeServesTheRemoteControlEndpoint)
{
    IPCServer server("Morv V.control", kIPCTypeSocket);
    EXPECT_EQ(server.GetName(), "Morv V.control");
    // Counted first and compared as a difference, so threads of the same name that exist already
    // do not upset the check.
    const int before = CountThreadsNamed("SocketServer");
    server.RunServer(
        [](std::shared_ptr<IMessageServer::Session> session, const std::string& text, bool reply)
        {
            if (reply)
                session->Reply("done " + text);
        });
    // A second run is ignored while the first is active: the thread count rises by one only, and
    // the reply below is "done help" from the first handler.
    server.RunServer([](std::shared_ptr<IMessageServer::Session>, const std::string&, bool) {});
    EXPECT_TRUE(server.IsRunning());
    EXPECT_TRUE(server.IsListening());
    EXPECT_TRUE(std::filesystem::exists(mFolder / "Brenvik.Morv V.control"));
    EXPECT_EQ(CountThreadsNamed("SocketServer"), before + 1);

    IPCClient client("remote", "Morv V.control", kIPCTypeSocket, nullptr, 1000, false, true);
    EXPECT_TRUE(client.SendRequest("help", true).IsOk());
    // The first request holds the client's only slot until GetReply collects it, even if the reply
    // is already in.
    EXPECT_EQ(client.SendRequest("help", true).code, IPCErrorCode::RequestPending);
    std::string reply;
    EXPECT_TRUE(client.GetReply(reply).IsOk());
    EXPECT_EQ(reply, "done help");
    EXPECT_EQ(client.GetReply(reply).code, IPCErrorCode::NoRequest);
    EXPECT_EQ(server.GetSessionCount(), 1u);
}

TEST_F(IPCServerTest, ThreadNameIsStoredOnlyWhileStopped)
{
    IPCServer server(UniqueName("named"), kIPCTypeSocket);
    server.SetThreadName("RemoteCtl");
    server.RunServer([](std::shared_ptr<IMessageServer::Session>, const std::string&, bool) {});
    EXPECT_EQ(CountThreadsNamed("RemoteCtl"), 1);
    server.SetThreadName("Ignored");
    EXPECT_TRUE(server.StopServer());
    // The first stop reports that it ended a run; the second finds none and answers false.
    EXPECT_FALSE(server.StopServer());
    // The new run takes the stored name again, which shows that the name given during the first
    // run was dropped rather than saved for later.
    server.RunServer([](std::shared_ptr<IMessageServer::Session>, const std::string&, bool) {});
    EXPECT_EQ(CountThreadsNamed("RemoteCtl"), 1);
    EXPECT_EQ(CountThreadsNamed("Ignored"), 0);
}

TEST_F(IPCServerTest, PostedMessagesReachTheHandler)
{
    IPCServer server(UniqueName("posted"), kIPCTypeSocket);
    std::promise<std::tuple<std::string, uint64_t, bool, bool>> seen;
    server.RunServer(
        [&seen](std::shared_ptr<IMessageServer::Session> session, const std::string& text, bool reply) {
            // A posted message has no client behind it. The handler sees the poster's name as
            // source, UINT64_MAX as session id and no wish for a reply, and Reply answers false.
            seen.set_value({session->GetSource() + "/" + text, session->GetId(), reply, session->Reply("r")});
        });
    server.PostMessage("ui", "refresh");
    auto future = seen.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_EQ(future.get(), std::make_tuple(std::string("ui/refresh"), UINT64_MAX, false, false));
}

TEST_F(IPCServerTest, ClientFacadeConnectsFirstAndKeepsItsOwnNameCopy)
{
    IPCClient nobody("c", UniqueName("missing"), kIPCTypeSocket, nullptr, 200, false, false);
    EXPECT_EQ(nobody.Send("x", true).code, IPCErrorCode::ConnectionFailed);
    EXPECT_EQ(nobody.SendRequest("x", true).code, IPCErrorCode::ConnectionFailed);

    const std::string name = UniqueName("renamed");
    IPCServer server(name, kIPCTypeSocket);
    std::promise<std::string> source;
    server.RunServer([&source](std::shared_ptr<IMessageServer::Session> session, const std::string&, bool)
                     { source.set_value(session->GetSource()); });
    // The transport copies the name when it is built, so SetName changes what GetName answers but
    // not the source that the server sees.
    IPCClient client("original", name, kIPCTypeSocket, nullptr, 500, false, false);
    client.SetName("renamed");
    EXPECT_EQ(client.GetName(), "renamed");
    EXPECT_TRUE(client.Send("hi", true).IsOk());
    auto future = source.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_EQ(future.get(), "original");
}

// There is no XPC on this platform: such facades have no transport and do
// nothing.
TEST_F(IPCServerTest, FacadesWithoutTransportDoNothing)
{
    // 7 is no value of IPCType, so it takes the constructors' last branch.
    for (int type : {static_cast<int>(kIPCTypeXPC), 7})
    {
        IPCServer server("Morv V.control", type);
        EXPECT_FALSE(server.HasTransport());
        server.SetThreadName("x");
        server.RunServer([](std::shared_ptr<IMessageServer::Session>, const std::string&, bool) {});
        server.PostMessage("a", "b");
        server.SendNotification(std::make_shared<IMessageServer::DummySession>("d"), "n");
        EXPECT_FALSE(server.IsRunning());
        EXPECT_FALSE(server.IsListening());
        EXPECT_FALSE(server.HasPendingNotifications());
        EXPECT_EQ(server.GetSessionCount(), 0u);
        EXPECT_FALSE(server.StopServer());
        EXPECT_FALSE(std::filesystem::exists(mFolder / "Brenvik.Morv V.control"));

        IPCClient client("c", "Morv V.control", type, nullptr, 100, true, true);
        EXPECT_FALSE(client.HasTransport());
        EXPECT_EQ(client.Send("x", true).code, IPCErrorCode::ConnectionFailed);
        // autoConnect is false here, yet the code is the same: the missing transport is noticed
        // before the connect step.
        EXPECT_EQ(client.SendRequest("x", false).code, IPCErrorCode::ConnectionFailed);
        EXPECT_EQ(client.Connect().error.code, IPCErrorCode::ConnectionFailed);
        EXPECT_EQ(client.Reconnect().code, IPCErrorCode::ConnectionFailed);
        std::string reply;
        EXPECT_EQ(client.GetReply(reply).code, IPCErrorCode::NoRequest);
    }
}

} // namespace
} // namespace Brenvik::IPC
