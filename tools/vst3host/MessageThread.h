#pragma once

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "Watchdog.h"

namespace Brenvik::vst3host
{

// JUCE's message loop on a thread of its own, as a host's UI thread: JUCE's
// VST 3 hosting makes its set-up, parameter and state calls there. One per
// process while anyone holds it; JUCE starts with it and shuts down with it,
// which also unloads the plug-in modules JUCE opened. The process's JUCE is
// the host's: nothing else in it may start a message manager.
class MessageThread
{
public:
    static std::shared_ptr<MessageThread> Acquire();

    ~MessageThread();
    MessageThread(const MessageThread&) = delete;
    MessageThread& operator=(const MessageThread&) = delete;

    // Runs work on the message thread and returns when it is done, passing
    // on what it throws. Past kCallTimeLimit the process ends (ExitOnHang).
    void Run(const char* what, const std::function<void()>& work);
    // Runs work in a later turn of the loop than the one running now: a turn
    // calls every descriptor that was ready when it began, even one let go
    // earlier in it, and JUCE's hosting run loop then reaches into itself,
    // so the last instance holding that run loop goes in a turn of its own.
    // Off the message thread it returns when the work is done, as Run does;
    // on it, at once (the work runs before the loop ends).
    void RunInLaterTurn(const char* what, std::function<void()> work);

private:
    MessageThread();
    void Loop();
    // Message thread.
    void RunLater(int descriptor);

    // The work waiting for a later turn, by the descriptor that starts it.
    std::map<int, std::function<void()>> mLater;

    std::promise<void> mStarted;
    std::promise<void> mFinished;
    // Set once the stop's post has returned.
    std::promise<void> mStopPosted;
    std::thread mThread;
};

} // namespace Brenvik::vst3host
