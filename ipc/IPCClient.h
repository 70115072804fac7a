#pragma once

#include <memory>
#include <string>

#include "ipc/IMessageClient.h"
#include "ipc/IPCType.h"

namespace Brenvik::IPC
{

// The client facade: builds the transport of the given type and forwards to
// it. Without a transport (XPC here, or an unknown type) connecting and
// sending answer ConnectionFailed and GetReply answers NoRequest.
class IPCClient : public IMessageClient
{
public:
    // privileged only matters to the XPC transport.
    IPCClient(const std::string& name, const std::string& serverName, int type, NotificationCallback callback,
              int timeoutMs, bool privileged, bool connectNow);
    ~IPCClient() override;

    // With autoConnect, connects first and answers the connect error if any.
    IPCErrorCode Send(const std::string& text, bool autoConnect) override;
    IPCErrorCode SendRequest(const std::string& text, bool autoConnect) override;
    IPCErrorCode GetReply(std::string& reply) override;
    ConnectResult Connect() override;
    IPCErrorCode Reconnect() override;

    bool HasTransport() const { return transport != nullptr; }

private:
    std::unique_ptr<IMessageClient> transport;
};

} // namespace Brenvik::IPC
