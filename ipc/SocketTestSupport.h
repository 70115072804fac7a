/*
 * Gives socket tests their own runtime folder and hand-made peers on either end of a Unix socket.
 * RawConnect or RawListen yields a descriptor that the test must close, Frame and RawSendAll write
 * to it, and RawReadFrame and PeerClosed observe the answer. Waits for input are bounded by a
 * time-out, so a silent server gives a failed check and not a hanging test.
 */
#pragma once

// Helpers of the socket tests: a temporary TMPDIR per test, and raw peers
// that speak the frame format by hand.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/WaitFor.h"
#include "ipc/SocketFrame.h"

namespace Brenvik::IPC::Testing
{

inline std::string UniqueName(const std::string& stem)
{
    // The process id separates test processes running side by side, the counter the calls within
    // one: "echo" gives "echo.4242.0", then "echo.4242.1".
    static std::atomic<int> counter{0};
    return stem + "." + std::to_string(getpid()) + "." + std::to_string(counter++);
}

using ::Brenvik::testing::kHangBound;
using ::Brenvik::testing::ReturnsInTime;
using ::Brenvik::testing::WaitFor;
constexpr int kEventWaitMs = static_cast<int>(::Brenvik::testing::kEventWait.count());

inline int CountThreadsNamed(const std::string& name)
{
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        // Linux keeps 15 characters of a thread name, so a longer name finds no match. A thread
        // that ends during the walk leaves text empty.
        std::ifstream comm(task.path() / "comm");
        std::string text;
        std::getline(comm, text);
        count += text == name ? 1 : 0;
    }
    return count;
}

inline sockaddr_un AddressOf(const std::string& path, socklen_t& length)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), std::min(path.size(), sizeof(address.sun_path) - 1));
    // Counts the bytes before sun_path plus the path, without its terminating zero. The path is
    // clipped to leave room for that zero, which address{} has already put there.
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) +
                                    std::min(path.size(), sizeof(address.sun_path) - 1));
    return address;
}

// A blocking connection to the socket at path, or -1.
inline int RawConnect(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t length = 0;
    const sockaddr_un address = AddressOf(path, length);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0)
    {
        close(fd);
        return -1;
    }
    return fd;
}

// A listening socket of our own at path (the test plays the server), or -1.
inline int RawListen(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t length = 0;
    const sockaddr_un address = AddressOf(path, length);
    // bind fails when the path already exists, so a socket file left over from an earlier listener
    // has to go first.
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || listen(fd, 4) != 0)
    {
        close(fd);
        return -1;
    }
    return fd;
}

inline bool RawSendAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size())
    {
        // send may take part of the bytes, hence the loop. MSG_NOSIGNAL makes a closed peer a
        // false result instead of a signal that ends the test process.
        const ssize_t count = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0)
            return false;
        sent += static_cast<size_t>(count);
    }
    return true;
}

inline std::string Frame(const std::string& body)
{
    std::string frame(4, '\0');
    const uint32_t length = static_cast<uint32_t>(body.size());
    // Lowest byte first: a body of 300 bytes (0x012C) gets the prefix 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        frame[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return frame + body;
}

// Reads exactly size bytes within timeoutMs; false on time-out or close.
inline bool RawReadExactly(int fd, char* data, size_t size, int timeoutMs)
{
    // One deadline covers all the reads, so a peer that trickles single bytes can't extend the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t got = 0;
    while (got < size)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Also keeps a negative time-out from poll, which would wait without limit.
        if (left.count() <= 0)
            return false;
        pollfd readable{fd, POLLIN, 0};
        if (poll(&readable, 1, static_cast<int>(left.count())) <= 0)
            return false;
        const ssize_t count = recv(fd, data + got, size - got, 0);
        if (count <= 0)
            return false;
        got += static_cast<size_t>(count);
    }
    return true;
}

// The body of the next frame, or nothing within timeoutMs.
inline std::optional<std::string> RawReadFrame(int fd, int timeoutMs = kEventWaitMs)
{
    char prefix[4];
    if (!RawReadExactly(fd, prefix, 4, timeoutMs))
        return std::nullopt;
    const uint32_t length = SocketFrame::ReadLengthPrefix(reinterpret_cast<unsigned char*>(prefix));
    std::string body(length, '\0');
    // Prefix and body each get timeoutMs, so a slow frame may take up to twice that. An empty body
    // returns an empty string, distinct from nullopt.
    if (length > 0 && !RawReadExactly(fd, body.data(), length, timeoutMs))
        return std::nullopt;
    return body;
}

// True when the peer closes the connection within timeoutMs.
inline bool PeerClosed(int fd, int timeoutMs = kEventWaitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline)
    {
        pollfd readable{fd, POLLIN, 0};
        if (poll(&readable, 1, 20) <= 0)
            continue;
        char byte;
        // Data sent before the close is read and dropped byte by byte, as end of stream shows up
        // only behind it. ECONNRESET counts as a close too.
        const ssize_t count = recv(fd, &byte, 1, 0);
        if (count == 0 || (count < 0 && errno == ECONNRESET))
            return true;
    }
    return false;
}

// Points the socket folder at a folder of the test's own (mode 0700, as the
// user's runtime folder is), removed afterwards.
class TempFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* saved = getenv("XDG_RUNTIME_DIR"))
            mSavedRuntime = saved;
        mTemp.emplace();
        mFolder = mTemp->Path();
        setenv("XDG_RUNTIME_DIR", mFolder.c_str(), 1);
    }
    void TearDown() override
    {
        if (mSavedRuntime)
            setenv("XDG_RUNTIME_DIR", mSavedRuntime->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        mTemp.reset();
    }

    std::optional<::Brenvik::testing::TempFolder> mTemp;
    std::filesystem::path mFolder;
    // Empty when the variable was not set, so TearDown removes it again and doesn't leave it set
    // to an empty value.
    std::optional<std::string> mSavedRuntime;
};

} // namespace Brenvik::IPC::Testing
