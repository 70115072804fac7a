#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Brenvik::IPC
{

// The frame on a local message socket, both directions: a 4-byte
// little-endian body length, then the body: "source:<name>\n", an optional
// "reply:<0|1>\n" (requests only), then "message:" or "notif:" and the text.
namespace SocketFrame
{

inline constexpr const char* kSocketFilePrefix = "Brenvik.";
inline constexpr const char* kLockFileSuffix = ".lock";
inline constexpr const char* kSourceKey = "source";
inline constexpr const char* kReplyKey = "reply";
inline constexpr const char* kMessageKind = "message";
inline constexpr const char* kNotificationKind = "notif";
inline constexpr size_t kPrefixSize = 4;
inline constexpr size_t kReadChunkSize = 1024;
// Socket paths are cut to fit every platform's socket address.
inline constexpr size_t kMaxSocketPathBytes = 103;
// Bodies above this are refused: outside input never sizes a buffer unbounded.
inline constexpr uint32_t kMaxBodySize = 1u << 20;

// "<private folder>/Brenvik.<name>", cut to kMaxSocketPathBytes bytes: in a
// folder only our user may write (basictools/files/PrivateFolder.h).
std::string GetSocketPath(const std::string& serverName);
std::string GetLockPath(const std::string& serverName);

struct Header
{
    bool accepted = false;
    std::string source;
    bool replyExpected = false;
    bool isNotification = false;
    size_t textOffset = 0; // where the text starts in the body
};

// Checks the body's grammar and reads its source, reply flag and kind.
Header ParseFrameHeader(std::string_view body);

// The text after the header, its lines joined by single line feeds: empty
// lines before the first text line and the body's final line feed are dropped.
std::string ReadFrameText(std::string_view body, size_t offset);

// A whole frame: prefix and body. replyValue is '0', '1', or 0 for no reply line.
std::string BuildFrame(const std::string& source, char replyValue, const char* kind, const std::string& text);

uint32_t ReadLengthPrefix(const unsigned char* bytes);

// True when the peer of a connected local socket runs as our own user.
bool IsPeerSameUser(int fd);

} // namespace SocketFrame
} // namespace Brenvik::IPC
