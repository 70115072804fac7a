#include "ipc/SocketFrame.h"

#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"

namespace Brenvik::IPC
{
namespace
{

TEST(SocketFrameTest, ParseFrameHeaderGrammar)
{
    struct Case
    {
        std::string body;
        bool accepted;
        const char* source;
        bool reply;
        bool notification;
        const char* text;
    };
    const Case cases[] = {
        {"source:tester\nreply:1\nmessage:help", true, "tester", true, false, "help"},
        {"source:tester\nmessage:a\nb", true, "tester", false, false, "a\nb"},
        {"source:srv\nnotif:changed", true, "srv", false, true, "changed"},
        {"source:c\nreply:0\nnotif:x", true, "c", false, true, "x"},
        {"source#name\nmessage:t", true, "name", false, false, "t"},
        {"source:\nmessage:", true, "", false, false, ""},
        {"source:c\nreply:2\nmessage:x", false, "", false, false, ""},
        {"source:c\nreply:10\nmessage:x", false, "", false, false, ""},
        {"sourc:c\nmessage:x", false, "", false, false, ""},
        {"source\nmessage:x", false, "", false, false, ""},
        {"source:c\nbogus:x", false, "", false, false, ""},
        {"source:c", false, "", false, false, ""},
        {"", false, "", false, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.body);
        const SocketFrame::Header header = SocketFrame::ParseFrameHeader(c.body);
        EXPECT_EQ(header.accepted, c.accepted);
        if (!c.accepted)
            continue;
        EXPECT_EQ(header.source, c.source);
        EXPECT_EQ(header.replyExpected, c.reply);
        EXPECT_EQ(header.isNotification, c.notification);
        EXPECT_EQ(SocketFrame::ReadFrameText(c.body, header.textOffset), c.text);
    }
}

TEST(SocketFrameTest, ReadFrameTextJoinsLines)
{
    const std::pair<std::string, std::string> cases[] = {
        {"help", "help"}, {"a\n\nb", "a\n\nb"},       {"\n\nabc", "abc"},
        {"abc\n", "abc"}, {"abc\n\n", "abc\n"},       {"", ""},
        {"\n", ""},       {"a\n\n\nb\n", "a\n\n\nb"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(SocketFrame::ReadFrameText("source:s\nmessage:" + text, 17), expected) << text;
}

TEST(SocketFrameTest, BuildFrameWritesTheLittleEndianLength)
{
    const std::string frame = SocketFrame::BuildFrame("tester", '1', SocketFrame::kMessageKind, "help");
    EXPECT_EQ(frame, std::string("\x22\0\0\0", 4) + "source:tester\nreply:1\nmessage:help");
    const std::string reply =
        SocketFrame::BuildFrame("srv", 0, SocketFrame::kNotificationKind, std::string(300, 'x'));
    EXPECT_EQ(SocketFrame::ReadLengthPrefix(reinterpret_cast<const unsigned char*>(reply.data())),
              11u + 6u + 300u);
    EXPECT_EQ(reply.substr(4, 11), "source:srv\n");
}

TEST(SocketFrameTest, SocketPathIsInThePrivateFolderAndIsCut)
{
    const std::string own = "/Brenvik-" + std::to_string(geteuid());
    const struct
    {
        const char* runtime;
        const char* tmpdir;
        std::string folder;
    } cases[] = {
        {nullptr, nullptr, "/tmp" + own},
        {"", "", "/tmp" + own},
        {"relative/run", "/var/tmp/run/", "/var/tmp/run" + own},
        {nullptr, "/", own},
        {"/run/user/7/", "/var/tmp", "/run/user/7"},
    };
    for (const auto& c : cases)
    {
        const ::Brenvik::testing::ScopedEnvironment runtime("XDG_RUNTIME_DIR", c.runtime);
        const ::Brenvik::testing::ScopedEnvironment tmpdir("TMPDIR", c.tmpdir);
        EXPECT_EQ(SocketFrame::GetSocketPath("Morv V.control"), c.folder + "/Brenvik.Morv V.control");
        EXPECT_EQ(SocketFrame::GetLockPath("Morv V.control"), c.folder + "/Brenvik.Morv V.control.lock");
    }
    const ::Brenvik::testing::ScopedEnvironment runtime("XDG_RUNTIME_DIR", "/var/tmp/run");
    const std::string longPath = SocketFrame::GetSocketPath(std::string(200, 'n'));
    EXPECT_EQ(longPath.size(), SocketFrame::kMaxSocketPathBytes);
    EXPECT_EQ(longPath.rfind("/var/tmp/run/Brenvik.nnn", 0), 0u);
}

} // namespace
} // namespace Brenvik::IPC
