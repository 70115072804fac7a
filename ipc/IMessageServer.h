#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Brenvik::IPC
{

// Why a server does not listen while another one serves its name: it takes
// the endpoint once that one lets go.
inline constexpr const char* kEndpointHeld = "the name is held by another server";

// A named local message server. Peers connect as clients; each connection is
// a session. The handler runs on the transport's own server thread.
class IMessageServer
{
public:
    // One connection (or the placeholder of a posted message). Shareable from
    // itself, so that it can hand a shared pointer of itself to the handler.
    class Session : public std::enable_shared_from_this<Session>
    {
    public:
        virtual ~Session() = default;
        // Answers the current message, once, when it asked for a reply. Only
        // from inside the handler call. True when a reply was sent (started).
        virtual bool Reply(const std::string& text) = 0;
        virtual bool IsConnected() const = 0;
        // The source named by the peer's most recent message.
        virtual std::string GetSource() const = 0;
        virtual uint64_t GetId() const = 0;
    };

    // Stands in for a peer when a message is posted locally.
    class DummySession : public Session
    {
    public:
        explicit DummySession(std::string source) : source(std::move(source)) {}
        bool Reply(const std::string& text) override;
        bool IsConnected() const override;
        std::string GetSource() const override;
        uint64_t GetId() const override;

        std::string source;
    };

    // Session, message text, reply expected.
    using MessageHandler = std::function<void(std::shared_ptr<Session>, const std::string&, bool)>;

    explicit IMessageServer(std::string name) : name(std::move(name)) {}
    virtual ~IMessageServer() = default;
    IMessageServer(const IMessageServer&) = delete;
    IMessageServer& operator=(const IMessageServer&) = delete;

    // Names the server thread of later runs; ignored while running.
    virtual void SetThreadName(const std::string& threadName);
    // Starts a run; returns once the server thread has tried to open its
    // endpoint. Does nothing while running.
    virtual void RunServer(const MessageHandler& handler) = 0;
    virtual bool IsRunning() const = 0;
    // Ends the run and waits for the server thread; never call it from a
    // thread that a running handler waits on. Answers whether a run had started.
    virtual bool StopServer() = 0;
    // Queues text for the session; delivered when the session is between
    // frames. Any thread, while running.
    virtual void SendNotification(std::weak_ptr<Session> session, const std::string& text) = 0;
    virtual bool HasPendingNotifications() const = 0;
    virtual bool IsListening() const = 0;
    virtual uint32_t GetSessionCount() const = 0;
    // Hands text to the handler on the server thread as if a peer named
    // source had sent it, without reply. Any thread, while running.
    virtual void PostMessage(const std::string& source, const std::string& text) = 0;
    // Where peers reach the endpoint ("" when the transport has no path), and
    // why the run's last attempt to open it failed ("" while listening or
    // before a run; kEndpointHeld while another server holds the name).
    virtual std::string GetEndpointPath() const { return {}; }
    virtual std::string GetListenError() const { return {}; }

    const std::string& GetName() const { return name; }

protected:
    std::string name;
};

using MessageHandler = IMessageServer::MessageHandler;

} // namespace Brenvik::IPC
