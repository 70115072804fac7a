#include "MessageThread.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "JuceMessageLoop.h"
#include "X11Threading.h"
#include "basictools/CException.h"
#include "basictools/log/CLog.h"

namespace Brenvik::WrapperLib
{
namespace
{

// Everything about the one message thread of this library.
struct State
{
    // Serialises starts and stops (the host may create and free instances
    // on several threads).
    std::mutex lifeMutex;
    int32_t users = 0;
    std::thread thread;
    // A thread whose loop was stopped from the message thread itself: joined
    // before the next start or when the library unloads.
    std::thread retired;

    // Guards accepting against a post racing with the stop.
    std::mutex postMutex;
    bool accepting = false;

    std::atomic<std::thread::id> messageThreadId{};

    ~State()
    {
        // A host that never released its instances: stop JUCE rather than
        // leave a running thread to std::thread's terminate.
        std::lock_guard<std::mutex> lock(lifeMutex);
        if (thread.joinable())
            StopLoop();
        JoinRetired();
    }

    void StartLoop();
    void StopLoop();
    void JoinRetired()
    {
        if (retired.joinable())
            retired.join();
    }
};

State& TheState()
{
    static State state;
    return state;
}

void Loop(State& state, std::promise<void>& started)
{
    state.messageThreadId.store(std::this_thread::get_id());
    {
        // Created here, JUCE takes this thread as its message thread.
        juce::ScopedJuceInitialiser_GUI juce;
        {
            std::lock_guard<std::mutex> lock(state.postMutex);
            state.accepting = true;
        }
        started.set_value();
        juce::MessageManager::getInstance()->runDispatchLoop();
    }
    state.messageThreadId.store(std::thread::id());
}

void State::StartLoop()
{
    JoinRetired();
    InstallX11ErrorHandler();
    std::promise<void> started;
    std::future<void> ready = started.get_future();
    thread = std::thread([this, &started] { Loop(*this, started); });
    ready.wait();
    BRENVIK_LOG("gui", kLogInfo, "Message thread started");
}

void State::StopLoop()
{
    {
        std::lock_guard<std::mutex> lock(postMutex);
        accepting = false;
        // Posted after everything already queued, so those still run.
        StopJuceMessageLoop();
    }
    if (std::this_thread::get_id() == thread.get_id())
    {
        retired = std::move(thread);
        BRENVIK_LOG("gui", kLogInfo, "Message thread stopped from itself; joined later");
    }
    else
    {
        thread.join();
        BRENVIK_LOG("gui", kLogInfo, "Message thread stopped");
    }
    RemoveX11ErrorHandler();
}

// Wakes a CallSync waiter when its work ran or was dropped unrun (the loop
// stopped first and JUCE deleted the queued message).
struct SyncCall
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool ran = false;
    std::exception_ptr error;

    void Finish(bool hasRun, std::exception_ptr thrown)
    {
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
        ran = hasRun;
        error = thrown;
        done.notify_all();
    }
};

struct SyncCallNotifier
{
    std::shared_ptr<SyncCall> call;
    bool ran = false;
    std::exception_ptr error;
    ~SyncCallNotifier() { call->Finish(ran, error); }
};

} // namespace

void MessageThread::Acquire()
{
    State& state = TheState();
    std::lock_guard<std::mutex> lock(state.lifeMutex);
    if (state.users++ == 0)
        state.StartLoop();
}

void MessageThread::Release()
{
    State& state = TheState();
    std::lock_guard<std::mutex> lock(state.lifeMutex);
    if (state.users == 0)
    {
        BRENVIK_LOG("gui", kLogError, "Message thread released more often than acquired");
        return;
    }
    if (--state.users == 0)
        state.StopLoop();
}

int32_t MessageThread::UserCount()
{
    State& state = TheState();
    std::lock_guard<std::mutex> lock(state.lifeMutex);
    return state.users;
}

bool MessageThread::IsRunning()
{
    State& state = TheState();
    std::lock_guard<std::mutex> lock(state.postMutex);
    return state.accepting;
}

void MessageThread::EndAfterDisplayLoss()
{
    State& state = TheState();
    {
        std::lock_guard<std::mutex> lock(state.postMutex);
        if (!state.accepting)
            return;
        state.accepting = false;
    }
    BRENVIK_LOG("gui", kLogError, "The X display went away: the plug-in's message thread ends");
    // Out of the Xlib call that noticed: the windows are taken down first, so
    // that the toolkit's shutdown finds none, then the loop ends.
    juce::MessageManager::callAsync(
        []
        {
            while (juce::ComponentPeer::getNumPeers() > 0)
                juce::ComponentPeer::getPeer(0)->getComponent().removeFromDesktop();
            if (auto* manager = juce::MessageManager::getInstanceWithoutCreating())
                manager->stopDispatchLoop();
        });
}

bool MessageThread::IsMessageThread()
{
    return TheState().messageThreadId.load() == std::this_thread::get_id();
}

bool MessageThread::Post(std::function<void()> work)
{
    State& state = TheState();
    std::lock_guard<std::mutex> lock(state.postMutex);
    if (!state.accepting)
        return false;
    return juce::MessageManager::callAsync(
        [work = std::move(work)]
        {
            try
            {
                work();
            }
            catch (const std::exception& error)
            {
                BRENVIK_LOG("gui", kLogError, "Message thread task failed: ", error.what());
            }
            catch (...)
            {
                BRENVIK_LOG("gui", kLogError, "Message thread task failed");
            }
        });
}

void MessageThread::CallSync(const std::function<void()>& work)
{
    if (IsMessageThread())
    {
        work();
        return;
    }

    auto call = std::make_shared<SyncCall>();
    {
        // The work is referenced, not copied: this call waits until it ran
        // or was dropped, so it never outlives the caller's frame.
        auto notifier = std::make_shared<SyncCallNotifier>();
        notifier->call = call;
        const bool posted = Post(
            [notifier, &work]
            {
                try
                {
                    work();
                }
                catch (...)
                {
                    notifier->error = std::current_exception();
                }
                notifier->ran = true;
            });
        if (!posted)
            BRENVIK_THROW("The message thread is not running");
    }

    std::unique_lock<std::mutex> lock(call->mutex);
    call->done.wait(lock, [&] { return call->finished; });
    if (!call->ran)
        BRENVIK_THROW("The message thread stopped before the call could run");
    if (call->error)
        std::rethrow_exception(call->error);
}

} // namespace Brenvik::WrapperLib
