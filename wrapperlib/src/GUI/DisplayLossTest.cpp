// Compiled on its own, without the shared precompiled header: it needs
// JUCE's X11 declarations. Runs in a process of its own: the toolkit does
// not start again on a display that went away.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/CException.h"
#include "basictools/testing/WaitFor.h"
#include "wrapperlib/src/GUI/MessageThread.h"
#include "wrapperlib/src/GUI/X11EventPump.h"

extern char** environ;

namespace Brenvik::WrapperLib
{
namespace
{

// An X server of the test's own, so that it can go away; empty display
// when Xvfb cannot start.
struct OwnXServer
{
    OwnXServer()
    {
        int ends[2];
        if (pipe(ends) != 0)
            return;
        std::vector<std::string> args = {
            "Xvfb", "-displayfd", std::to_string(ends[1]), "-screen", "0", "640x480x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        const bool spawned = posix_spawnp(&server, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        pollfd wait{ends[0], POLLIN, 0};
        std::string number;
        while (spawned && poll(&wait, 1, 10000) > 0)
        {
            char c = 0;
            if (read(ends[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(ends[0]);
        if (!number.empty())
            display = ":" + number;
    }
    ~OwnXServer() { Stop(); }
    void Stop()
    {
        if (server <= 0)
            return;
        kill(server, SIGKILL);
        waitpid(server, nullptr, 0);
        server = -1;
    }

    pid_t server = -1;
    std::string display;
};

// The display dies under an open window: the plug-in's message thread takes
// its windows down and ends, and the process (the host) goes on.
TEST(DisplayLossTest, LosingTheDisplayEndsTheMessageThreadNotTheProcess)
{
    OwnXServer server;
    if (server.display.empty())
        GTEST_SKIP() << "Xvfb cannot start";
    setenv("DISPLAY", server.display.c_str(), 1);
    MessageThread::Acquire();
    auto window = std::make_unique<juce::Component>();
    MessageThread::CallSync(
        [&]
        {
            window->setSize(200, 100);
            window->addToDesktop(0);
            window->setVisible(true);
            X11EventPump::Start();
        });
    ASSERT_TRUE(MessageThread::IsRunning());

    server.Stop();
    // The next request to the server finds the connection gone.
    MessageThread::Post([] { juce::Desktop::getInstance().getMousePosition(); });
    EXPECT_TRUE(Brenvik::testing::WaitFor([] { return !MessageThread::IsRunning(); }));
    EXPECT_THROW(MessageThread::CallSync([] {}), CException);
    // The window left the display before the toolkit shut down.
    EXPECT_FALSE(window->isOnDesktop());
    window.reset();
    MessageThread::Release();
    EXPECT_EQ(MessageThread::UserCount(), 0);
}

} // namespace
} // namespace Brenvik::WrapperLib
