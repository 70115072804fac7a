/*
 * Picks one transport when it is constructed and passes connecting, sending and reply reading on
 * to it. Each forwarding method tests the transport pointer first, so an object that got none
 * answers with an error code instead of dereferencing null. Sending runs the connect step here and
 * then tells the transport not to connect again.
 */
#include "ipc/IPCClient.h"

#include "basictools/log/CLog.h"
#include "ipc/SocketClient.h"

namespace Brenvik::IPC
{

IPCClient::IPCClient(const std::string& name, const std::string& serverName, int type,
                     NotificationCallback callback, int timeoutMs, bool /*privileged*/, bool connectNow)
    : IMessageClient(name, serverName)
{
    if (type == kIPCTypeSocket)
        transport =
            std::make_unique<SocketClient>(name, serverName, std::move(callback), timeoutMs, connectNow);
    else if (type == kIPCTypeXPC)
        BRENVIK_LOG("common", kLogWarning, "IPC client ", name,
                    ": the XPC transport does not exist on this platform");
    else
        BRENVIK_LOG("common", kLogWarning, "IPC client ", name, ": unknown transport type ", type);
    // The socket transport has already tried in its own constructor. This call keeps a live
    // connection as it is, and gives a failed first attempt one more try.
    if (transport && connectNow)
        transport->Connect();
}

IPCClient::~IPCClient() = default;

IPCErrorCode IPCClient::Send(const std::string& text, bool autoConnect)
{
    if (!transport)
        return IPCErrorCode(IPCErrorCode::ConnectionFailed);
    if (IPCErrorCode connected = ConnectIfAsked(autoConnect); !connected.IsOk())
        return connected;
    return transport->Send(text, false);
}

IPCErrorCode IPCClient::SendRequest(const std::string& text, bool autoConnect)
{
    if (!transport)
        return IPCErrorCode(IPCErrorCode::ConnectionFailed);
    if (IPCErrorCode connected = ConnectIfAsked(autoConnect); !connected.IsOk())
        return connected;
    return transport->SendRequest(text, false);
}

IPCErrorCode IPCClient::GetReply(std::string& reply)
{
    // NoRequest matches the socket transport's answer when nothing was sent, since without a
    // transport no request can have been queued.
    if (!transport)
        return IPCErrorCode(IPCErrorCode::NoRequest);
    return transport->GetReply(reply);
}

IMessageClient::ConnectResult IPCClient::Connect()
{
    if (!transport)
        return {IPCErrorCode(IPCErrorCode::ConnectionFailed), true};
    return transport->Connect();
}

IPCErrorCode IPCClient::Reconnect()
{
    if (!transport)
        return IPCErrorCode(IPCErrorCode::ConnectionFailed);
    return transport->Reconnect();
}

} // namespace Brenvik::IPC
