#pragma once

// Another instance of the plug-in on the same library, in a process of its
// own as a second project's: the test host's program with remote control,
// its socket in a runtime folder of its own, asked as a script asks.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "basictools/testing/WaitFor.h"

extern char** environ;

namespace Brenvik::Morv::testing
{

// Starts a program with its arguments and environment (NAME=value texts),
// reading nothing, its output and errors in one file; its process, -1 when
// it could not start.
inline pid_t SpawnWithOutput(std::vector<std::string> args, std::vector<std::string> environment,
                             const std::string& output)
{
    const auto pointers = [](std::vector<std::string>& texts)
    {
        std::vector<char*> list;
        for (std::string& text : texts)
            list.push_back(text.data());
        list.push_back(nullptr);
        return list;
    };
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t child = -1;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

class OtherInstance
{
public:
    // The test's own environment (its home and folders) but for the runtime
    // folder, which is folder.
    OtherInstance(const std::string& host, const std::string& bundle, const std::string& folder)
        : mPrinted(folder + "/printed.txt")
    {
        std::filesystem::create_directories(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        std::vector<std::string> variables{"XDG_RUNTIME_DIR=" + folder};
        for (char** entry = environ; *entry != nullptr; ++entry)
            if (std::string_view(*entry).substr(0, 16) != "XDG_RUNTIME_DIR=")
                variables.emplace_back(*entry);
        mChild = SpawnWithOutput({host, "--plugin", bundle, "--remote-control", "--seconds", "900"},
                                 variables, mPrinted);
    }

    ~OtherInstance()
    {
        if (mChild <= 0)
            return;
        kill(mChild, SIGTERM);
        int status = 0;
        waitpid(mChild, &status, 0);
    }
    OtherInstance(const OtherInstance&) = delete;
    OtherInstance& operator=(const OtherInstance&) = delete;

    // Its answer to one command line; while it starts, it is waited for.
    // "no answer" when it never answered.
    std::string Ask(const std::string& line) const
    {
        int socket = -1;
        Brenvik::testing::WaitFor([&] { return (socket = Connect()) >= 0; }, std::chrono::seconds(60));
        if (socket < 0)
            return "no answer";
        const std::string body = "source:script\nreply:1\nmessage:" + line;
        std::string framed = LittleEndian(static_cast<uint32_t>(body.size())) + body;
        std::string reply;
        char size[4];
        if (write(socket, framed.data(), framed.size()) == static_cast<ssize_t>(framed.size()) &&
            ReadAll(socket, size, sizeof(size)))
        {
            uint32_t length = 0;
            for (int k = 3; k >= 0; --k)
                length = (length << 8) | static_cast<unsigned char>(size[k]);
            reply.resize(length);
            if (!ReadAll(socket, reply.data(), length))
                reply.clear();
        }
        close(socket);
        const size_t message = reply.find("message:");
        return message == std::string::npos ? "no answer" : reply.substr(message + 8);
    }

private:
    static std::string LittleEndian(uint32_t value)
    {
        std::string bytes(4, '\0');
        for (size_t k = 0; k < 4; ++k)
            bytes[k] = static_cast<char>((value >> (8 * k)) & 0xFF);
        return bytes;
    }

    static bool ReadAll(int socket, char* into, size_t length)
    {
        for (size_t done = 0; done < length;)
        {
            const ssize_t got = read(socket, into + done, length - done);
            if (got <= 0)
                return false;
            done += static_cast<size_t>(got);
        }
        return true;
    }

    // The socket the host says the instance serves, once it says so.
    std::string SocketPath() const
    {
        std::ifstream printed(mPrinted);
        for (std::string line; std::getline(printed, line);)
            if (line.rfind("remote-control\t", 0) == 0)
                return line.substr(15);
        return {};
    }

    int Connect() const
    {
        const std::string path = SocketPath();
        if (path.empty())
            return -1;
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        if (socket >= 0 && connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
            return socket;
        if (socket >= 0)
            close(socket);
        return -1;
    }

    std::string mPrinted;
    pid_t mChild = -1;
};

} // namespace Brenvik::Morv::testing
