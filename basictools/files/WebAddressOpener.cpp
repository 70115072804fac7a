#include "basictools/files/WebAddressOpener.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "basictools/log/CLog.h"

extern char** environ;

namespace Brenvik
{
namespace
{

// Longer texts are no address a page links to.
constexpr size_t kMaxAddressLength = 8192;

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t k = 0; k < prefix.size(); ++k)
    {
        const char c = text[k] >= 'A' && text[k] <= 'Z' ? static_cast<char>(text[k] - 'A' + 'a') : text[k];
        if (c != prefix[k])
            return false;
    }
    return true;
}

// The characters of an address (unreserved, reserved and "%"), less the
// quotes: the opener and the browsers it starts are scripts on many
// desktops, and a quote in an address can always be written %27.
bool IsAddressCharacter(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("-._~:/?#[]@!$&()*+,;=%").find(c) != std::string_view::npos;
}

std::string FindOnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "";
    while (!folders.empty())
    {
        const size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
        // An empty entry means the current folder, where anyone may have put
        // a program of that name.
        if (folder.empty() || folder.front() != '/')
            continue;
        std::string candidate = std::string(folder) + "/" + program;
        struct stat info = {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

} // namespace

bool IsOpenableWebAddress(const std::string& address)
{
    if (address.size() > kMaxAddressLength)
        return false;
    size_t authority = 0;
    if (StartsWithNoCase(address, "https://"))
        authority = 8;
    else if (StartsWithNoCase(address, "http://"))
        authority = 7;
    else
        return false;
    const size_t end = address.find_first_of("/?#", authority);
    if ((end == std::string::npos ? address.size() : end) == authority)
        return false;
    for (const char c : address)
        if (!IsAddressCharacter(c))
            return false;
    return true;
}

bool OpenWebAddress(const std::string& address)
{
    if (!IsOpenableWebAddress(address))
    {
        BRENVIK_LOG("gui", kLogWarning, "Refused to open the address \"", address,
                    "\": only http and https addresses of plain characters are opened");
        return false;
    }
    const std::string opener = FindOnPath("xdg-open");
    if (opener.empty())
    {
        BRENVIK_LOG("gui", kLogWarning, "No xdg-open on PATH to open ", address);
        return false;
    }
    // Everything the children need is made before the fork: between fork and
    // exec only async-signal-safe calls are allowed.
    std::vector<char*> arguments = {const_cast<char*>(opener.c_str()), const_cast<char*>(address.c_str()),
                                    nullptr};
    const pid_t child = ::fork();
    if (child < 0)
    {
        BRENVIK_LOG("gui", kLogWarning, "Could not start xdg-open for ", address, ": errno ", errno);
        return false;
    }
    if (child == 0)
    {
        // The grandchild runs the opener, which may wait for the browser;
        // this child returns at once, so nothing is left for us to reap.
        const pid_t grandchild = ::fork();
        if (grandchild == 0)
        {
            ::setsid();
            ::close_range(3, ~0u, 0);
            ::execve(arguments[0], arguments.data(), environ);
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
    {
        if (errno != EINTR)
            return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        BRENVIK_LOG("gui", kLogWarning, "Could not start xdg-open for ", address);
        return false;
    }
    return true;
}

} // namespace Brenvik
