/*
 * Chooses a transport once, in the constructor, and relays the server operations to it through a
 * null check. The queries fold that check into their result, so a server without a transport looks
 * stopped, empty and without an endpoint. Stopping comes before destruction, which matters because
 * a handler may still be running on the transport's thread.
 */
#include "ipc/IPCServer.h"

#include "basictools/log/CLog.h"
#include "ipc/SocketServer.h"

namespace Brenvik::IPC
{

IPCServer::IPCServer(const std::string& name, int type) : IMessageServer(name)
{
    if (type == kIPCTypeSocket)
        transport = std::make_unique<SocketServer>(name);
    else if (type == kIPCTypeXPC)
        BRENVIK_LOG("common", kLogWarning, "IPC server ", name,
                    ": the XPC transport does not exist on this platform");
    else
        BRENVIK_LOG("common", kLogWarning, "IPC server ", name, ": unknown transport type ", type);
}

IPCServer::~IPCServer()
{
    // Stopping first ends the run while the transport object is still whole. The answer is
    // ignored, as false is expected when nothing was running.
    if (transport)
        transport->StopServer();
    transport.reset();
}

void IPCServer::SetThreadName(const std::string& threadName)
{
    if (transport)
        transport->SetThreadName(threadName);
}

void IPCServer::RunServer(const MessageHandler& handler)
{
    if (transport)
        transport->RunServer(handler);
}

bool IPCServer::IsRunning() const
{
    return transport && transport->IsRunning();
}

bool IPCServer::StopServer()
{
    return transport && transport->StopServer();
}

void IPCServer::SendNotification(std::weak_ptr<Session> session, const std::string& text)
{
    // The weak pointer is moved on, so this call does not keep the session alive by itself.
    if (transport)
        transport->SendNotification(std::move(session), text);
}

bool IPCServer::HasPendingNotifications() const
{
    return transport && transport->HasPendingNotifications();
}

bool IPCServer::IsListening() const
{
    return transport && transport->IsListening();
}

std::string IPCServer::GetEndpointPath() const
{
    return transport ? transport->GetEndpointPath() : std::string();
}

std::string IPCServer::GetListenError() const
{
    return transport ? transport->GetListenError() : std::string();
}

uint32_t IPCServer::GetSessionCount() const
{
    return transport ? transport->GetSessionCount() : 0;
}

void IPCServer::PostMessage(const std::string& source, const std::string& text)
{
    if (transport)
        transport->PostMessage(source, text);
}

} // namespace Brenvik::IPC
