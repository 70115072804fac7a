#include "basictools/files/WebAddressOpener.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"

namespace Brenvik
{
namespace
{

// Addresses from view files, presets or a downloaded list that must never
// reach a program: other schemes, and texts a shell or script would read.
const char* const kHostile[] = {
    "file:///etc/passwd",
    "FILE:///home",
    "javascript:alert(1)",
    "ftp://example.org/x",
    "mailto:support@example.org",
    "data:text/html,<script>",
    "/usr/bin/xterm",
    "example.org",
    "https:example.org",
    "https://",
    "http:///path",
    "",
    "https://example.org/\"; touch morv-owned; \"",
    "https://example.org/'$(id)'",
    "https://example.org/`id`",
    "https://example.org/\nxterm",
    "https://example.org/\rx",
    "https://exa mple.org",
    "https://example.org/a\\b",
    "https://example.org/<b>",
    "https://example.org/\xc3\xa9",
    " https://example.org",
};

TEST(WebAddressOpenerTest, OnlyPlainWebAddressesAreOpenable)
{
    for (const char* address : kHostile)
        EXPECT_FALSE(IsOpenableWebAddress(address)) << address;
    for (const char* address :
         {"https://example.org", "http://example.org/", "HTTPS://Example.org/a/b?q=1&r=2#top",
          "https://user@example.org:8443/x", "https://example.org/a;b$(x)!*+,=~%20"})
        EXPECT_TRUE(IsOpenableWebAddress(address)) << address;
    EXPECT_FALSE(IsOpenableWebAddress("https://example.org/" + std::string(9000, 'a')));
}

// A stand-in "xdg-open" first on PATH that writes how many arguments it got
// and the first one to a pipe the test reads.
class FakeOpener
{
public:
    FakeOpener()
    {
        mPipe = mFolder.Path() + "/calls";
        EXPECT_EQ(::mkfifo(mPipe.c_str(), 0600), 0);
        // Read end first, and a writer of our own, so that the pipe never
        // reads as ended between two calls.
        mRead = ::open(mPipe.c_str(), O_RDONLY | O_NONBLOCK);
        mKeepOpen = ::open(mPipe.c_str(), O_WRONLY | O_NONBLOCK);
        const std::string script = mFolder.Path() + "/xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > '" << mPipe << "'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        mSavedPath = path != nullptr ? path : "";
        ::setenv("PATH", (mFolder.Path() + ":" + mSavedPath).c_str(), 1);
    }
    ~FakeOpener()
    {
        ::setenv("PATH", mSavedPath.c_str(), 1);
        ::close(mRead);
        ::close(mKeepOpen);
    }

    // The next call's line ("count|first argument"); empty when none comes.
    std::string NextCall()
    {
        while (mBuffer.find('\n') == std::string::npos)
        {
            pollfd ready{mRead, POLLIN, 0};
            // A bound for a broken opener, not a pause: the line comes
            // as soon as the opener runs.
            if (::poll(&ready, 1, 30000) <= 0)
                return {};
            char bytes[512];
            const ssize_t count = ::read(mRead, bytes, sizeof bytes);
            if (count > 0)
                mBuffer.append(bytes, static_cast<size_t>(count));
        }
        const size_t end = mBuffer.find('\n');
        std::string line = mBuffer.substr(0, end);
        mBuffer.erase(0, end + 1);
        return line;
    }

    const std::string& Folder() const { return mFolder.Path(); }

private:
    testing::TempFolder mFolder;
    std::string mPipe;
    std::string mSavedPath;
    std::string mBuffer;
    int mRead = -1;
    int mKeepOpen = -1;
};

TEST(WebAddressOpenerTest, HostileAddressesAreRefusedAndLoggedAndNothingStarts)
{
    FakeOpener opener;
    testing::LogCapture log({"gui"}, kLogWarning);
    for (const char* address : kHostile)
        EXPECT_FALSE(OpenWebAddress(address)) << address;
    EXPECT_EQ(log.Matching("Refused to open the address").size(), std::size(kHostile));

    // Had any of them started the opener, its line would come before this one.
    ASSERT_TRUE(OpenWebAddress("https://example.org/ok"));
    EXPECT_EQ(opener.NextCall(), "1|https://example.org/ok");
    EXPECT_FALSE(std::filesystem::exists("morv-owned"));
}

TEST(WebAddressOpenerTest, AnAddressReachesTheOpenerAsOneArgumentThatNoShellReads)
{
    FakeOpener opener;
    const std::string marker = opener.Folder() + "/ran";
    const std::string address = "https://example.org/?q=$(touch%20" + marker + ");touch&x=$(id)";
    ASSERT_TRUE(OpenWebAddress(address));
    EXPECT_EQ(opener.NextCall(), "1|" + address);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(WebAddressOpenerTest, WithoutAnOpenerOnPathNothingStartsAndItIsLogged)
{
    const char* path = std::getenv("PATH");
    const std::string saved = path != nullptr ? path : "";
    testing::TempFolder empty;
    // A relative entry is never searched: a program in the host's folder
    // must not stand in for the opener.
    ::setenv("PATH", (empty.Path() + "::.").c_str(), 1);
    testing::LogCapture log({"gui"}, kLogWarning);
    EXPECT_FALSE(OpenWebAddress("https://example.org"));
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(log.Matching("No xdg-open on PATH").size(), 1u);
}

} // namespace
} // namespace Brenvik
