#pragma once

#include <memory>
#include <string>

#include "ipc/IMessageServer.h"
#include "ipc/IPCType.h"

namespace Brenvik::IPC
{

// The server facade: builds the transport of the given type and forwards
// every operation to it. Without a transport (XPC here, or an unknown type)
// it does nothing and answers false or 0.
class IPCServer : public IMessageServer
{
public:
    IPCServer(const std::string& name, int type);
    // Stops the run (waiting for the server thread), then drops the transport.
    ~IPCServer() override;

    void SetThreadName(const std::string& threadName) override;
    void RunServer(const MessageHandler& handler) override;
    bool IsRunning() const override;
    bool StopServer() override;
    void SendNotification(std::weak_ptr<Session> session, const std::string& text) override;
    bool HasPendingNotifications() const override;
    bool IsListening() const override;
    uint32_t GetSessionCount() const override;
    void PostMessage(const std::string& source, const std::string& text) override;
    std::string GetEndpointPath() const override;
    std::string GetListenError() const override;

    bool HasTransport() const { return transport != nullptr; }

private:
    std::unique_ptr<IMessageServer> transport;
};

} // namespace Brenvik::IPC
