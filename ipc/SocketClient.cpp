/*
 * Carries frames over a Unix stream socket, with one background thread doing the frame reading and
 * writing. A caller puts a request into a single slot, wakes the thread through a pipe and gets
 * the outcome from a future; the slot stays taken until Send or GetReply collects that future.
 * requestMutex keeps the connection from being replaced while a request is served, socketMutex
 * keeps the descriptor open during the idle poll, and queueMutex guards the slot. pendingResult is
 * tested without a lock, so Send, SendRequest and GetReply belong to one calling thread at a time.
 */
#include "ipc/SocketClient.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "basictools/files/PrivateFolder.h"
#include "basictools/perf/ThreadName.h"

namespace Brenvik::IPC
{

namespace
{
constexpr int kIdleWaitMs = 50;
constexpr auto kRetryDelay = std::chrono::milliseconds(10);
} // namespace

SocketClient::SocketClient(const std::string& name, const std::string& serverName,
                           NotificationCallback callback, int timeoutMs, bool connectNow)
    : IMessageClient(name, serverName), timeoutMs(static_cast<uint32_t>(std::max(timeoutMs, 0))),
      callback(std::move(callback))
{
    // The pipe exists before the thread that waits on it.
    int ends[2];
    // Both ends are nonblocking: Wake must not stall on a full pipe, and draining must stop once
    // the pipe is empty. If the pipe cannot be made, both ends stay -1 and the thread merely
    // notices work later, when its poll of at most 50 ms runs out.
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0)
    {
        wakeReadFd = ends[0];
        wakeWriteFd = ends[1];
    }
    try
    {
        // Started in the body, when all members are initialised; the loop uses mutexes that are
        // declared after ioThread.
        ioThread = std::thread(&SocketClient::ClientIoLoop, this);
    }
    catch (const std::system_error& error)
    {
        // The destructor does not run for an object whose constructor throws, so the pipe is
        // closed by hand.
        if (wakeReadFd >= 0)
            ::close(wakeReadFd);
        if (wakeWriteFd >= 0)
            ::close(wakeWriteFd);
        throw std::system_error(error.code(), "thread constructor failed");
    }
    if (connectNow)
        Connect();
}

SocketClient::~SocketClient()
{
    // The order matters. The loop answers a request still in the slot before it ends, so the wait
    // below returns; the socket and pipe go only after the join, because the thread polls them.
    stopRequested = true;
    Wake();
    if (pendingResult.valid())
        pendingResult.wait();
    if (ioThread.joinable())
        ioThread.join();
    CloseSocket();
    if (wakeReadFd >= 0)
        ::close(wakeReadFd);
    if (wakeWriteFd >= 0)
        ::close(wakeWriteFd);
}

void SocketClient::Wake()
{
    if (wakeWriteFd < 0)
        return;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeWriteFd, &byte, 1);
}

bool SocketClient::TimedOut(std::chrono::steady_clock::time_point since) const
{
    return std::chrono::steady_clock::now() - since >= std::chrono::milliseconds(timeoutMs);
}

bool SocketClient::IsAlive() const
{
    const int current = fd.load();
    if (current < 0)
        return false;
    char byte = 0;
    // Peeking leaves the byte for the frame reader. A count of 0 means the peer has closed, while
    // EAGAIN means an open connection with nothing to read.
    const ssize_t count = recv(current, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return count > 0 || (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

IMessageClient::ConnectResult SocketClient::Connect()
{
    // The I/O thread holds this mutex while it serves a request, so connecting can wait for a
    // reply in progress. newConnection tells that an attempt was made, also when it failed.
    std::lock_guard<std::mutex> lock(requestMutex);
    if (IsAlive())
        return {IPCErrorCode::Success(), false};
    return {ConnectSocket(), true};
}

IPCErrorCode SocketClient::Reconnect()
{
    std::lock_guard<std::mutex> lock(requestMutex);
    return ConnectSocket();
}

IPCErrorCode SocketClient::ConnectSocket()
{
    if (fd.load() >= 0)
        CloseSocket();
    // A folder another user may write may hold that user's server.
    if (!CheckPrivateFolder(false).empty())
        return IPCErrorCode(IPCErrorCode::ConnectionFailed);
    const int socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0)
        return IPCErrorCode(IPCErrorCode::ConnectionFailed);
    fcntl(socketFd, F_SETFL, fcntl(socketFd, F_GETFL) | O_NONBLOCK);

    const std::string path = SocketFrame::GetSocketPath(serverName);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t pathLength = std::min(path.size(), sizeof(address.sun_path) - 1);
    std::memcpy(address.sun_path, path.data(), pathLength);
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + pathLength);
    // The second line: talk only to a server of our own.
    if (connect(socketFd, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        !SocketFrame::IsPeerSameUser(socketFd))
    {
        ::close(socketFd);
        return IPCErrorCode(IPCErrorCode::ConnectionFailed);
    }
    // Published only after the peer check, so the I/O thread never uses a connection to another
    // user's server.
    fd = socketFd;
    Wake();
    return IPCErrorCode::Success();
}

void SocketClient::CloseSocket()
{
    // Cuts the I/O thread's idle wait short before the descriptor goes.
    closing = true;
    Wake();
    // While closing is set, the loop sleeps instead of taking its locks again, which lets this
    // call win socketMutex.
    std::lock_guard<std::mutex> lock(socketMutex);
    const int current = fd.exchange(-1);
    if (current >= 0)
        ::close(current);
    closing = false;
}

IPCErrorCode SocketClient::Send(const std::string& text, bool autoConnect)
{
    if (pendingResult.valid())
        return IPCErrorCode(IPCErrorCode::RequestPending);
    if (IPCErrorCode connected = ConnectIfAsked(autoConnect); !connected.IsOk())
        return connected;
    QueueRequest(name, text, false);
    // Moving the future out frees the slot. For a message without a reply, the result says only
    // that the whole frame was handed to the socket, not that the server handled it.
    std::future<IPCErrorCode> result = std::move(pendingResult);
    return result.get();
}

IPCErrorCode SocketClient::SendRequest(const std::string& text, bool autoConnect)
{
    if (pendingResult.valid())
        return IPCErrorCode(IPCErrorCode::RequestPending);
    if (IPCErrorCode connected = ConnectIfAsked(autoConnect); !connected.IsOk())
        return connected;
    QueueRequest(name, text, true);
    return IPCErrorCode::Success();
}

IPCErrorCode SocketClient::GetReply(std::string& out)
{
    if (!pendingResult.valid())
        return IPCErrorCode(IPCErrorCode::NoRequest);
    std::future<IPCErrorCode> result = std::move(pendingResult);
    IPCErrorCode code = result.get();
    // The thread stores reply before it fulfils the promise, so after get() this read needs no
    // lock. NoRequest leaves out untouched; any other answer overwrites it.
    out = reply;
    return code;
}

void SocketClient::QueueRequest(const std::string& source, const std::string& text, bool expectReply)
{
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        queued.result = std::promise<IPCErrorCode>();
        pendingResult = queued.result.get_future();
        queued.source = source;
        queued.text = text;
        queued.expectReply = expectReply;
        queuedAt = std::chrono::steady_clock::now();
        requestPending = true;
    }
    Wake();
}

bool SocketClient::TakeRequest(Request& request)
{
    std::lock_guard<std::mutex> lock(queueMutex);
    if (!requestPending.exchange(false))
        return false;
    request.source = std::move(queued.source);
    request.text = std::move(queued.text);
    request.expectReply = queued.expectReply;
    request.result = std::move(queued.result);
    return true;
}

void SocketClient::ClientIoLoop()
{
    SetCurrentThreadName("SocketClient", 12);
    while (!stopRequested)
    {
        if (closing)
        {
            std::this_thread::sleep_for(kRetryDelay);
            continue;
        }
        // Held through serving and reading, so Connect and Reconnect cannot swap the socket in the
        // middle of a frame.
        std::unique_lock<std::mutex> requestLock(requestMutex);
        if (fd.load() < 0)
        {
            // A request never waits longer than the time-out for a connection.
            bool stale = false;
            {
                std::lock_guard<std::mutex> lock(queueMutex);
                // With a time-out of 200, a request queued at 0 ms stays in the slot for a
                // connection made meanwhile; the first pass at or after 200 ms answers it
                // ConnectionFailed.
                stale = requestPending && TimedOut(queuedAt);
            }
            Request request;
            if (stale && TakeRequest(request))
                request.result.set_value(IPCErrorCode(IPCErrorCode::ConnectionFailed));
            requestLock.unlock();
            std::this_thread::sleep_for(kRetryDelay);
            continue;
        }
        Request request;
        if (TakeRequest(request))
            request.result.set_value(ServeRequest(request));
        ReadIncoming();
        requestLock.unlock();
        if (requestPending)
            continue;

        std::lock_guard<std::mutex> socketLock(socketMutex);
        WaitReadable(fd.load(), wakeReadFd, kIdleWaitMs);
        if (wakeReadFd >= 0)
        {
            char drain[8];
            // A full read of 8 bytes may have left more, so it reads again: 9 wake bytes take two
            // reads, 8 and then 1.
            while (::read(wakeReadFd, drain, sizeof(drain)) == static_cast<ssize_t>(sizeof(drain)))
            {
            }
        }
    }
    // A request that the loop did not get to must still be answered, or the destructor would wait
    // on its future forever.
    Request request;
    if (TakeRequest(request))
        request.result.set_value(IPCErrorCode(IPCErrorCode::RequestPending));
}

IPCErrorCode SocketClient::ServeRequest(const Request& request)
{
    if (!request.expectReply)
        return WriteFrame(request.source, request.text, false);

    reply.clear();
    IPCErrorCode written = WriteFrame(request.source, request.text, true);
    if (!written.IsOk())
        return written;
    const auto sent = std::chrono::steady_clock::now();
    while (true)
    {
        std::string body;
        SocketFrame::Header header;
        bool gotFrame = false;
        IPCErrorCode read = ReadFrame(body, header, gotFrame);
        if (!read.IsOk())
            return read;
        if (gotFrame && !header.isNotification)
        {
            reply = SocketFrame::ReadFrameText(body, header.textOffset);
            return IPCErrorCode::Success();
        }
        // Runs on the I/O thread with requestMutex held, so a callback must not connect through
        // this client or wait for its own request on it.
        if (gotFrame && callback)
            callback(SocketFrame::ReadFrameText(body, header.textOffset));
        // No reply in time counts as an empty one.
        if (TimedOut(sent))
            return IPCErrorCode::Success();
        // With nothing arriving, the clock is looked at about every 50 ms, so a time-out of 200 is
        // noticed by about 250 ms.
        if (!gotFrame)
            WaitReadable(fd.load(), -1, kIdleWaitMs);
    }
}

void SocketClient::ReadIncoming()
{
    while (fd.load() >= 0)
    {
        std::string body;
        SocketFrame::Header header;
        bool gotFrame = false;
        // An empty frame also ends this pass. Frames behind it are not lost, because the socket
        // stays readable and the next poll returns at once.
        if (!ReadFrame(body, header, gotFrame).IsOk() || !gotFrame)
            return;
        // A reply that arrives outside a request is dropped.
        if (header.isNotification && callback)
            callback(SocketFrame::ReadFrameText(body, header.textOffset));
    }
}

IPCErrorCode SocketClient::WriteFrame(const std::string& source, const std::string& text, bool expectReply)
{
    const std::string frame =
        SocketFrame::BuildFrame(source, expectReply ? '1' : '0', SocketFrame::kMessageKind, text);
    // The server refuses bodies over the bound; do not send what it would cut.
    if (frame.size() - SocketFrame::kPrefixSize > SocketFrame::kMaxBodySize)
        return IPCErrorCode(IPCErrorCode::BadFrame);
    const auto start = std::chrono::steady_clock::now();
    size_t written = 0;
    while (written < frame.size())
    {
        const int current = fd.load();
        // With no descriptor the count is -1 and errno is stale, which is why the checks below
        // also test current. MSG_NOSIGNAL turns a closed peer into an error instead of a signal.
        const ssize_t count = current < 0 ? -1
                                          : ::send(current, frame.data() + written, frame.size() - written,
                                                   MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count > 0)
        {
            written += static_cast<size_t>(count);
            continue;
        }
        if (count < 0 && current >= 0 && errno == EINTR)
            continue;
        if (count < 0 && current >= 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            if (TimedOut(start))
            {
                // A frame that was cut off in the middle would leave the server reading the next
                // one at the wrong place, so the connection is given up.
                CloseSocket();
                return IPCErrorCode(IPCErrorCode::Timeout);
            }
            pollfd writable{current, POLLOUT, 0};
            poll(&writable, 1, kIdleWaitMs);
            continue;
        }
        CloseSocket();
        return IPCErrorCode(IPCErrorCode::ConnectionFailed);
    }
    return IPCErrorCode::Success();
}

IPCErrorCode SocketClient::ReadBytes(unsigned char* data, size_t size, bool mayReturnEmpty, bool& empty,
                                     std::chrono::steady_clock::time_point start)
{
    empty = false;
    size_t got = 0;
    while (got < size)
    {
        const int current = fd.load();
        if (current < 0)
            return IPCErrorCode(IPCErrorCode::ConnectionFailed);
        const size_t wanted = std::min(size - got, SocketFrame::kReadChunkSize);
        const ssize_t count = recv(current, data + got, wanted, MSG_DONTWAIT);
        if (count > 0)
        {
            got += static_cast<size_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            // Only a wait at a frame boundary may come back empty. Once one byte is in, the rest
            // must arrive before the time-out.
            if (got == 0 && mayReturnEmpty)
            {
                empty = true;
                return IPCErrorCode::Success();
            }
            if (TimedOut(start))
            {
                CloseSocket();
                return IPCErrorCode(IPCErrorCode::Timeout);
            }
            WaitReadable(current, -1, kIdleWaitMs);
            continue;
        }
        CloseSocket();
        return IPCErrorCode(IPCErrorCode::ConnectionFailed);
    }
    return IPCErrorCode::Success();
}

IPCErrorCode SocketClient::ReadFrame(std::string& body, SocketFrame::Header& header, bool& gotFrame)
{
    gotFrame = false;
    // One start time covers prefix and body together, so the limit holds for the whole frame.
    const auto start = std::chrono::steady_clock::now();
    unsigned char prefix[SocketFrame::kPrefixSize];
    bool empty = false;
    IPCErrorCode code = ReadBytes(prefix, sizeof(prefix), true, empty, start);
    if (!code.IsOk() || empty)
        return code;
    const uint32_t length = SocketFrame::ReadLengthPrefix(prefix);
    if (length == 0)
        return IPCErrorCode::Success();
    if (length > SocketFrame::kMaxBodySize)
    {
        // The stream cannot be followed past a frame we will not read.
        CloseSocket();
        return IPCErrorCode(IPCErrorCode::BadFrame);
    }
    body.resize(length);
    code = ReadBytes(reinterpret_cast<unsigned char*>(body.data()), length, false, empty, start);
    if (!code.IsOk())
        return code;
    header = SocketFrame::ParseFrameHeader(body);
    // The body has been read in full, so the stream stands at the next frame and the connection
    // can stay open, unlike after an oversize length.
    if (!header.accepted)
        return IPCErrorCode(IPCErrorCode::BadFrame);
    gotFrame = true;
    return IPCErrorCode::Success();
}

bool SocketClient::WaitReadable(int first, int second, int waitMs)
{
    pollfd descriptors[2];
    nfds_t count = 0;
    if (first >= 0)
        descriptors[count++] = {first, POLLIN, 0};
    if (second >= 0)
        descriptors[count++] = {second, POLLIN, 0};
    if (count == 0)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        return false;
    }
    if (poll(descriptors, count, waitMs) <= 0)
        return false;
    if (first >= 0 && descriptors[0].revents != 0)
        return true;
    // second sits at index 1 when first is present and at 0 when it is not, hence count - 1. A
    // hang-up or error also sets revents, so the following read gets to see it.
    return second >= 0 && descriptors[count - 1].revents != 0;
}

} // namespace Brenvik::IPC
