#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>

namespace Brenvik::WrapperLib
{

// The plug-in's own JUCE message loop. A Linux host pumps no event loop for
// the plug-in's copy of JUCE, so the loop runs on a thread of its own: the
// first user (plug-in instance) starts it together with JUCE, the last one
// shuts JUCE down and joins it. Editor work, timers (juce::Timer fires here)
// and hops from worker or audio threads all land on this thread; calls the
// host makes on its own thread use CallSync so that they are complete when
// they return to the host.
class MessageThread
{
public:
    // Counts one user; the first starts the thread and JUCE and returns once
    // JUCE's message manager lives there.
    static void Acquire();
    // Uncounts one user; the last stops the loop and joins the thread. Queued
    // posts run before the loop ends; posts after that are refused. Called on
    // the message thread itself, the join is left to the next start or to
    // the library's unload.
    static void Release();

    // Holds one user for a scope.
    class ScopedUser
    {
    public:
        ScopedUser() { Acquire(); }
        ~ScopedUser() { Release(); }
        ScopedUser(const ScopedUser&) = delete;
        ScopedUser& operator=(const ScopedUser&) = delete;
    };

    static int32_t UserCount();
    // True while posts are accepted.
    static bool IsRunning();
    static bool IsMessageThread();

    // A message thread that takes no call for this long is taken for hung:
    // the caller gets an error instead of waiting for ever.
    static constexpr int kCallStartLimitSeconds = 30;

    // Runs work on the message thread and waits for it; on the message
    // thread itself it runs at once. What work throws is passed on. Throws
    // CException when the thread is not running, when it stopped before the
    // work could run, or when the work did not start within the limit (it
    // then never runs). What the work asks of the host waits for the host's
    // run loop: nothing calls into the host from inside its call.
    static void CallSync(const std::function<void()>& work);

    // Work of a call from another thread (the host's): on the message thread
    // when it runs, complete when this returns, with work's result. Without a
    // running thread (tests, shut-down) work runs at once on the caller.
    template <typename Work> static auto RunForHostCall(Work&& work) -> decltype(work())
    {
        if (!IsRunning() || IsMessageThread())
            return work();
        if constexpr (std::is_void_v<decltype(work())>)
        {
            CallSync(work);
        }
        else
        {
            decltype(work()) result{};
            CallSync([&] { result = work(); });
            return result;
        }
    }

    // Queues work for the message thread; false (and work dropped) when the
    // thread is not running. Exceptions from work are logged, never passed
    // to the toolkit.
    static bool Post(std::function<void()> work);

    // Runs after each wake of the loop, on the message thread, to look at
    // what the work may have left behind (the editor's X event pump sets
    // it); null for none.
    static void SetAfterEachWake(void (*look)());

private:
    MessageThread() = delete;
};

} // namespace Brenvik::WrapperLib
