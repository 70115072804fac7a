// Compiled on its own, without the shared precompiled header: it needs
// JUCE's X11 declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/testing/WaitFor.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/editor/GUI/X11EventPump.h"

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

// Ends the process with the failure when ok is false: the checks below run
// in a child process, whose exit status is what the test sees.
void Require(bool ok, const char* failure)
{
    if (ok)
        return;
    std::fprintf(stderr, "%s\n", failure);
    std::_Exit(1);
}

// The display dies under an open window: the plug-in takes its windows down
// and puts up no new one, its message thread serves on, the last release
// shuts the toolkit down, and the process goes on.
[[noreturn]] void LoseTheDisplayUnderAWindow()
{
    {
        OwnXServer server;
        Require(!server.display.empty(), "Xvfb cannot start");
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

        server.Stop();
        // The next request to the server finds the connection gone.
        MessageThread::Post([] { juce::Desktop::getInstance().getMousePosition(); });
        const auto windowGone = [&]
        {
            bool gone = false;
            MessageThread::CallSync([&] { gone = X11EventPump::IsDisplayLost() && !window->isOnDesktop(); });
            return gone;
        };
        Require(Brenvik::testing::WaitFor(windowGone), "the window stays on the lost display");
        Require(MessageThread::IsRunning(), "the message thread ended with its display");
        int answered = 0;
        MessageThread::CallSync([&] { answered = 1; });
        Require(answered == 1, "the message thread takes no calls after the loss");
        MessageThread::CallSync([&]
                                { Require(!X11EventPump::LookOnce(), "the pump looks at a lost display"); });
        MessageThread::Release();
        Require(MessageThread::UserCount() == 0, "the message thread still has users");
        Require(!MessageThread::IsRunning(), "the message thread outlived its last user");
        window.reset();
    }
    std::fprintf(stderr, "the process goes on\n");
    std::exit(0);
}

// The toolkit holds a connection but no window (a view the host built and
// never showed): its loss does not end the process either.
[[noreturn]] void LoseTheDisplayWithoutAWindow()
{
    {
        OwnXServer server;
        Require(!server.display.empty(), "Xvfb cannot start");
        setenv("DISPLAY", server.display.c_str(), 1);
        MessageThread::Acquire();
        MessageThread::CallSync(
            []
            {
                juce::Desktop::getInstance().getMousePosition();
                X11EventPump::WatchDisplay();
            });
        server.Stop();
        MessageThread::Post([] { juce::Desktop::getInstance().getMousePosition(); });
        const auto lost = []
        {
            bool gone = false;
            MessageThread::CallSync([&] { gone = X11EventPump::IsDisplayLost(); });
            return gone;
        };
        Require(Brenvik::testing::WaitFor(lost), "the loss went unnoticed");
        MessageThread::Release();
        Require(!MessageThread::IsRunning(), "the message thread outlived its last user");
    }
    std::fprintf(stderr, "the process goes on\n");
    std::exit(0);
}

// In a child process: the display goes away for good, and the program's other
// tests keep the display they run on.
TEST(DisplayLossTest, LosingTheDisplayClosesTheWindowsAndTheMessageThreadServesOn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(LoseTheDisplayUnderAWindow(), ::testing::ExitedWithCode(0), "the process goes on");
    EXPECT_EXIT(LoseTheDisplayWithoutAWindow(), ::testing::ExitedWithCode(0), "the process goes on");
}

} // namespace
} // namespace Brenvik::WrapperLib
