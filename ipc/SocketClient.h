#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "ipc/IMessageClient.h"
#include "ipc/SocketFrame.h"

namespace Brenvik::IPC
{

// Client of a SocketServer. All frame traffic runs on one thread of its own,
// "SocketClient"; callers queue a request, wake that thread through a pipe
// and wait on a promise. timeoutMs bounds writing a frame, reading a frame,
// waiting for a reply, and waiting for a connection that is not there.
class SocketClient : public IMessageClient
{
public:
    SocketClient(const std::string& name, const std::string& serverName, NotificationCallback callback,
                 int timeoutMs, bool connectNow);
    ~SocketClient() override;

    IPCErrorCode Send(const std::string& text, bool autoConnect) override;
    IPCErrorCode SendRequest(const std::string& text, bool autoConnect) override;
    IPCErrorCode GetReply(std::string& reply) override;
    ConnectResult Connect() override;
    IPCErrorCode Reconnect() override;

private:
    struct Request
    {
        std::string source;
        std::string text;
        bool expectReply = false;
        std::promise<IPCErrorCode> result;
    };

    IPCErrorCode ConnectSocket(); // requestMutex held
    void CloseSocket();
    void Wake();
    void QueueRequest(const std::string& source, const std::string& text, bool expectReply);
    bool TakeRequest(Request& request);
    void ClientIoLoop();
    IPCErrorCode ServeRequest(const Request& request);
    void ReadIncoming();
    IPCErrorCode WriteFrame(const std::string& source, const std::string& text, bool expectReply);
    // Ok without a frame when nothing (or an empty frame) has arrived.
    IPCErrorCode ReadFrame(std::string& body, SocketFrame::Header& header, bool& gotFrame);
    IPCErrorCode ReadBytes(unsigned char* data, size_t size, bool mayReturnEmpty, bool& empty,
                           std::chrono::steady_clock::time_point start);
    bool WaitReadable(int first, int second, int waitMs);
    bool IsAlive() const;
    bool TimedOut(std::chrono::steady_clock::time_point since) const;

    std::atomic<int> fd{-1};
    int wakeWriteFd = -1;
    int wakeReadFd = -1;
    const uint32_t timeoutMs;
    const NotificationCallback callback;

    // The queued request, handed to the I/O thread.
    std::mutex queueMutex;
    Request queued;
    std::chrono::steady_clock::time_point queuedAt;
    std::atomic<bool> requestPending{false};

    std::string reply;
    std::atomic<bool> stopRequested{false};
    std::future<IPCErrorCode> pendingResult;
    std::thread ioThread;
    std::mutex requestMutex;
    std::mutex socketMutex;
    std::atomic<bool> closing{false};
};

} // namespace Brenvik::IPC
