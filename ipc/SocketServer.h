#pragma once

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ipc/IMessageServer.h"

namespace Brenvik::IPC
{

// A local message server on the Unix-domain stream socket
// "<folder>/Brenvik.<name>" in a folder only our user may write
// (basictools/files/PrivateFolder.h), with the lock file "<socket>.lock" so that
// one server at a time owns a name. One server thread
// accepts, reads and writes every session, calls the handler and delivers
// notifications and posted messages. The socket is only open to our own user
// (mode 0600, peer uid checked).
class SocketServer : public IMessageServer
{
public:
    // How long StopServer waits for a server thread whose handler does not
    // return (one that waits on the very thread that stops the server); the
    // run then ends on its own once the handler returns.
    static constexpr int kStopWaitMs = 1000;
    // Bound on the last delivery of queued notifications at the end of a run.
    static constexpr int kFinalFlushMs = 1000;

    explicit SocketServer(const std::string& name);
    ~SocketServer() override;

    void SetThreadName(const std::string& threadName) override;
    void RunServer(const MessageHandler& handler) override;
    bool IsRunning() const override;
    bool StopServer() override;
    void SendNotification(std::weak_ptr<Session> session, const std::string& text) override;
    bool HasPendingNotifications() const override;
    bool IsListening() const override;
    uint32_t GetSessionCount() const override;
    void PostMessage(const std::string& source, const std::string& text) override;

    // The socket's path; the run's last attempt to open it is retried every
    // cycle and each reason it failed for is logged once.
    std::string GetEndpointPath() const override { return GetSocketPath(); }
    std::string GetListenError() const override;
    // What the server thread did with connections it could not take: the
    // accepts refused for lack of room (the process's file table full), and
    // the cycles that waited their whole time with nothing ready.
    struct AcceptCounts
    {
        uint64_t refusedForRoom = 0;
        uint64_t cyclesAtRest = 0;
    };
    AcceptCounts GetAcceptCounts() const;
    std::string GetSocketPath() const;
    std::string GetLockPath() const;
    const std::string& GetThreadName() const { return threadName; }

private:
    // The state one server thread works on. Shared with that thread, so a
    // thread that outlives StopServer's wait never touches a freed server.
    class Run;

    std::shared_ptr<Run> CurrentRun() const;

    std::string threadName;
    mutable std::mutex runMutex;
    std::shared_ptr<Run> run;
    std::thread thread;
    std::future<void> finished;
};

} // namespace Brenvik::IPC
