#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "ipc/IMessageServer.h"

namespace Brenvik::IPC
{

// One accepted connection of a SocketServer. Everything but GetState and the
// read-only getters runs on the server thread.
class SocketSession : public IMessageServer::Session
{
public:
    enum State : int
    {
        Idle = 0,
        ReadingBody = 1,
        ReadingHeader = 2,
        Writing = 3,
        Closed = 4,
    };

    // Accepts a pending connection on listenFd; a failed accept, or a peer
    // that runs as another user, leaves the session Closed.
    SocketSession(uint64_t id, int listenFd, const std::string& serverName, const MessageHandler& handler);
    ~SocketSession() override;

    bool Reply(const std::string& text) override;
    bool IsConnected() const override { return true; }
    std::string GetSource() const override { return source; }
    uint64_t GetId() const override { return id; }

    // Reads what has arrived and runs the handler for each complete frame.
    void OnReadable();
    // Writes more of a pending frame.
    void ContinueWriting();
    // Sends a frame of the given kind. Blocking sends retry a full socket
    // until deadline, then close the session. False when nothing was sent.
    bool SendFrame(const char* kind, const std::string& text, bool blocking,
                   std::chrono::steady_clock::time_point deadline = {});
    void Close();

    int GetFd() const { return fd; }
    // The errno of a failed accept, else 0.
    int GetAcceptError() const { return acceptError; }
    State GetState() const { return state.load(std::memory_order_acquire); }

private:
    void SetState(State next) { state.store(next, std::memory_order_release); }
    void FlushOutput(bool blocking, std::chrono::steady_clock::time_point deadline);
    void HandleBody();

    const uint64_t id;
    int fd = -1;
    int acceptError = 0;
    std::atomic<State> state{Closed};
    const std::string serverName;
    std::string source;
    MessageHandler handler;
    bool replyExpected = false;
    uint32_t remaining = 0;
    std::string body;
    std::string output;
    size_t written = 0;
    std::array<unsigned char, 4> prefix{};
};

} // namespace Brenvik::IPC
