/*
 * Takes one accepted connection through a cycle of prefix, body, handler and reply. OnReadable
 * drives the reading side and keeps partial progress in members, so a frame may arrive over
 * several calls. Reply goes through SendFrame to FlushOutput, which leaves an unfinished frame in
 * output for ContinueWriting. While the state is Writing, OnReadable takes nothing from the
 * socket, so further messages wait there until the reply is out.
 */
#include "ipc/SocketSession.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "ipc/SocketFrame.h"

namespace Brenvik::IPC
{

SocketSession::SocketSession(uint64_t id, int listenFd, const std::string& serverName,
                             const MessageHandler& handler)
    : id(id), serverName(serverName), handler(handler)
{
    // The read loops need a non-blocking socket, as EAGAIN is what ends them once the input is
    // drained. SOCK_CLOEXEC keeps the descriptor out of programs started by exec.
    fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
    {
        // Tells a failed accept from a refused peer: both leave the session Closed, but the
        // refusal below keeps acceptError at 0.
        acceptError = errno;
        fd = -1;
        return;
    }
    // The socket file's mode already keeps other users out; this is the
    // second line for a file whose mode was changed.
    if (!SocketFrame::IsPeerSameUser(fd))
    {
        Close();
        return;
    }
    SetState(Idle);
}

SocketSession::~SocketSession()
{
    Close();
}

void SocketSession::Close()
{
    // A repeated call, such as the destructor's, finds fd at -1 and closes nothing; the old number
    // may belong to another open file by then.
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    SetState(Closed);
}

bool SocketSession::Reply(const std::string& text)
{
    if (!replyExpected)
        return false;
    // Cleared before the send, so a message gets at most one answer, even if sending it fails.
    replyExpected = false;
    // The peer waits for an answer: one too large for a frame becomes an
    // error it can read, which counts the message as the bound does, its
    // header included.
    const size_t body = SocketFrame::BuildFrame(serverName, 0, SocketFrame::kMessageKind, {}).size() -
                        SocketFrame::kPrefixSize + text.size();
    if (body > SocketFrame::kMaxBodySize)
        return SendFrame(SocketFrame::kMessageKind,
                         "Error: the reply of " + std::to_string(body) + " bytes is larger than the " +
                             std::to_string(SocketFrame::kMaxBodySize) + " bytes a message may hold.",
                         false);
    return SendFrame(SocketFrame::kMessageKind, text, false);
}

void SocketSession::OnReadable()
{
    // Frames that arrived together are handled in order, until the socket
    // has nothing more or a reply is still being written.
    while (fd >= 0)
    {
        State current = GetState();
        if (current == Idle)
        {
            SetState(ReadingHeader);
            // Counts the bytes still missing, first of the prefix and later of the body.
            remaining = SocketFrame::kPrefixSize;
            body.clear();
            current = ReadingHeader;
        }
        if (current == ReadingHeader)
        {
            while (remaining > 0)
            {
                // Resumes a split prefix: if 1 of its 4 bytes came earlier, remaining is 3 and the
                // next read starts at prefix[1].
                const size_t offset = SocketFrame::kPrefixSize - remaining;
                const ssize_t count = ::read(fd, prefix.data() + offset, remaining);
                if (count > 0)
                {
                    remaining -= static_cast<uint32_t>(count);
                    continue;
                }
                if (count < 0 && errno == EINTR)
                    continue;
                if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                {
                    // Without a byte of the prefix, no frame has begun. After a partial one the
                    // state stays ReadingHeader, and the next call goes on from remaining.
                    if (remaining == SocketFrame::kPrefixSize)
                        SetState(Idle);
                    return;
                }
                // Reached on end of stream (count is 0) and on real errors; a half-read frame is
                // dropped with the connection.
                Close();
                return;
            }
            remaining = SocketFrame::ReadLengthPrefix(prefix.data());
            // Checked before reserve, so a length announced by the peer can't claim more memory
            // than the bound.
            if (remaining > SocketFrame::kMaxBodySize)
            {
                Close();
                return;
            }
            body.reserve(remaining);
            SetState(ReadingBody);
            current = ReadingBody;
        }
        if (current == ReadingBody)
        {
            while (remaining > 0)
            {
                char chunk[SocketFrame::kReadChunkSize];
                // Limited to what this body still lacks, so the start of a following frame stays
                // in the socket. A length of 0 skips the loop and hands HandleBody an empty body.
                const size_t wanted = std::min<size_t>(remaining, sizeof(chunk));
                const ssize_t count = ::read(fd, chunk, wanted);
                if (count > 0)
                {
                    body.append(chunk, static_cast<size_t>(count));
                    remaining -= static_cast<uint32_t>(count);
                    continue;
                }
                if (count < 0 && errno == EINTR)
                    continue;
                if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    return;
                Close();
                return;
            }
            HandleBody();
            // A reply written in full has already set Idle, and without a reply the state is still
            // ReadingBody; in both cases the next frame can follow.
            const State after = GetState();
            if (after == Writing || after == Closed)
                return; // the rest waits until the reply is written
            SetState(Idle);
            continue;
        }
        return; // Writing or Closed
    }
}

void SocketSession::HandleBody()
{
    const SocketFrame::Header header = SocketFrame::ParseFrameHeader(body);
    if (!header.accepted)
    {
        Close();
        return;
    }
    // Set before the handler runs, so GetSource and Reply inside it refer to this message.
    source = header.source;
    replyExpected = header.replyExpected;
    if (handler)
    {
        const std::string text = SocketFrame::ReadFrameText(body, header.textOffset);
        // shared_from_this needs the session to be owned by a shared_ptr; the handler can keep
        // that pointer to reply later.
        handler(shared_from_this(), text, replyExpected);
    }
}

bool SocketSession::SendFrame(const char* kind, const std::string& text, bool blocking,
                              std::chrono::steady_clock::time_point deadline)
{
    if (fd < 0)
        return false;
    // Peers refuse bodies over the bound; sending one would only cut the
    // connection.
    if (text.size() > SocketFrame::kMaxBodySize)
        return false;
    std::string frame = SocketFrame::BuildFrame(serverName, 0, kind, text);
    // A text within the bound can still exceed it here, once the frame's header is added.
    if (frame.size() - SocketFrame::kPrefixSize > SocketFrame::kMaxBodySize)
        return false;
    output = std::move(frame);
    written = 0;
    FlushOutput(blocking, deadline);
    return true;
}

void SocketSession::ContinueWriting()
{
    FlushOutput(false, {});
}

void SocketSession::FlushOutput(bool blocking, std::chrono::steady_clock::time_point deadline)
{
    SetState(Writing);
    while (written < output.size())
    {
        // MSG_NOSIGNAL turns a vanished peer into an error return, where SIGPIPE would by default
        // end the process.
        const ssize_t count =
            ::send(fd, output.data() + written, output.size() - written, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (count > 0)
        {
            written += static_cast<size_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            // State, output and written stay as they are: with 6000 of 10000 bytes sent,
            // ContinueWriting starts at offset 6000.
            if (!blocking)
                return;
            // A peer that stopped reading must not hold the shutdown.
            if (std::chrono::steady_clock::now() >= deadline)
            {
                Close();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        Close();
        return;
    }
    output.clear();
    written = 0;
    SetState(Idle);
}

} // namespace Brenvik::IPC
