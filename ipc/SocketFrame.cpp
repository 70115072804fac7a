#include "ipc/SocketFrame.h"

#include <sys/socket.h>
#include <unistd.h>

#include "basictools/files/PrivateFolder.h"

namespace Brenvik::IPC::SocketFrame
{

std::string GetSocketPath(const std::string& serverName)
{
    std::string path = GetPrivateFolder() + "/";
    path += kSocketFilePrefix;
    path += serverName;
    if (path.size() > kMaxSocketPathBytes)
        path.resize(kMaxSocketPathBytes);
    return path;
}

std::string GetLockPath(const std::string& serverName)
{
    return GetSocketPath(serverName) + kLockFileSuffix;
}

Header ParseFrameHeader(std::string_view body)
{
    Header header;
    size_t position = 0;
    auto readUntil = [&body, &position](char delimiter)
    {
        const size_t end = body.find(delimiter, position);
        const std::string_view piece =
            body.substr(position, end == std::string_view::npos ? std::string_view::npos : end - position);
        position = end == std::string_view::npos ? body.size() : end + 1;
        return piece;
    };

    const std::string_view firstLine = readUntil('\n');
    // The byte after "source" is skipped whatever it holds.
    if (firstLine.size() < 7 || firstLine.substr(0, 6) != kSourceKey)
        return header;
    header.source = std::string(firstLine.substr(7));

    std::string_view key = readUntil(':');
    if (key == kReplyKey)
    {
        const std::string_view value = readUntil('\n');
        if (value == "1")
            header.replyExpected = true;
        else if (value != "0")
            return header;
        key = readUntil(':');
    }
    if (key == kNotificationKind)
        header.isNotification = true;
    else if (key != kMessageKind)
        return header;
    header.accepted = true;
    header.textOffset = position;
    return header;
}

std::string ReadFrameText(std::string_view body, size_t offset)
{
    std::string text;
    size_t position = offset;
    while (position < body.size())
    {
        const size_t end = body.find('\n', position);
        const std::string_view line =
            body.substr(position, end == std::string_view::npos ? std::string_view::npos : end - position);
        position = end == std::string_view::npos ? body.size() : end + 1;
        if (!text.empty())
            text += '\n';
        text += line;
    }
    return text;
}

std::string BuildFrame(const std::string& source, char replyValue, const char* kind, const std::string& text)
{
    std::string frame(kPrefixSize, '\0');
    frame.reserve(kPrefixSize + source.size() + text.size() + 32);
    frame += kSourceKey;
    frame += ':';
    frame += source;
    frame += '\n';
    if (replyValue != 0)
    {
        frame += kReplyKey;
        frame += ':';
        frame += replyValue;
        frame += '\n';
    }
    frame += kind;
    frame += ':';
    frame += text;
    const uint64_t length = frame.size() - kPrefixSize;
    for (size_t i = 0; i < kPrefixSize; ++i)
        frame[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return frame;
}

uint32_t ReadLengthPrefix(const unsigned char* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

bool IsPeerSameUser(int fd)
{
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof(credentials))
        return false;
    return credentials.uid == geteuid();
}

} // namespace Brenvik::IPC::SocketFrame
