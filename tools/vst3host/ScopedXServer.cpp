/*
 * Provides an X display, either the one DISPLAY names or an Xvfb child process that lives as long
 * as the object. The child reports its display number through a pipe, and mServer tells the
 * destructor whether there is a child to end.
 */
#include "ScopedXServer.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "basictools/CException.h"

extern char** environ;

namespace Brenvik::vst3host
{
namespace
{

// Limit for each wait on the pipe, in milliseconds.
constexpr int kXServerStartMs = 10000;

} // namespace

ScopedXServer::ScopedXServer()
{
    if (const char* display = std::getenv("DISPLAY"); display != nullptr && *display != '\0')
    {
        mDisplay = display;
        return;
    }
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        BRENVIK_THROW("cannot start Xvfb: no pipe");
    // Xvfb writes the display number it chose to this descriptor.
    const std::string writeEnd = std::to_string(pipeEnds[1]);
    std::vector<std::string> args = {"Xvfb",         "-displayfd", writeEnd, "-screen",    "0",
                                     "1920x1200x24", "-nolisten",  "tcp",    "+extension", "GLX"};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child needs the write end only; that one is inherited under the same number the
    // arguments name.
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    const int spawned = posix_spawnp(&mServer, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy closed, the child holds the write end, and its early death ends the read
    // below at once instead of after the full wait.
    close(pipeEnds[1]);
    if (spawned != 0)
    {
        close(pipeEnds[0]);
        mServer = -1;
        BRENVIK_THROW("cannot start Xvfb (is the xvfb package installed?)");
    }
    std::string number;
    pollfd wait{pipeEnds[0], POLLIN, 0};
    while (poll(&wait, 1, kXServerStartMs) > 0)
    {
        char c = 0;
        if (read(pipeEnds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(pipeEnds[0]);
    if (number.empty())
    {
        kill(mServer, SIGTERM);
        // Reaps the child, which would otherwise stay behind as a zombie.
        waitpid(mServer, nullptr, 0);
        mServer = -1;
        BRENVIK_THROW("Xvfb did not start");
    }
    mDisplay = ":" + number;
    setenv("DISPLAY", mDisplay.c_str(), 1);
}

ScopedXServer::~ScopedXServer()
{
    // Without a child the environment was never changed, so it is left as it is.
    if (mServer <= 0)
        return;
    unsetenv("DISPLAY");
    kill(mServer, SIGTERM);
    waitpid(mServer, nullptr, 0);
}

} // namespace Brenvik::vst3host
