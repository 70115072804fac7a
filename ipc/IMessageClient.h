#pragma once

#include <functional>
#include <string>

#include "ipc/IPCErrorCode.h"

namespace Brenvik::IPC
{

// Receives the text of every notification a client gets.
using NotificationCallback = std::function<void(const std::string&)>;

// A client of a named local message server. At most one request is
// outstanding: Send and SendRequest answer RequestPending while one is.
class IMessageClient
{
public:
    struct ConnectResult
    {
        IPCErrorCode error;
        bool newConnection = false; // false when a live connection already existed
    };

    IMessageClient(std::string name, std::string serverName)
        : name(std::move(name)), serverName(std::move(serverName))
    {
    }
    virtual ~IMessageClient() = default;
    IMessageClient(const IMessageClient&) = delete;
    IMessageClient& operator=(const IMessageClient&) = delete;

    // Replaces the name of this object only.
    virtual void SetName(const std::string& newName);
    // A message that asks for no reply.
    virtual IPCErrorCode Send(const std::string& text, bool autoConnect) = 0;
    // A message that asks for a reply; returns at once, GetReply waits.
    virtual IPCErrorCode SendRequest(const std::string& text, bool autoConnect) = 0;
    virtual IPCErrorCode GetReply(std::string& reply) = 0;
    virtual ConnectResult Connect() = 0;
    virtual IPCErrorCode Reconnect() = 0;

    const std::string& GetName() const { return name; }
    const std::string& GetServerName() const { return serverName; }

protected:
    // Connects first when asked to: the connection's error, else success.
    IPCErrorCode ConnectIfAsked(bool autoConnect);

    std::string name; // sent as the source of every message
    std::string serverName;
};

} // namespace Brenvik::IPC
