#include "MessageThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <poll.h>

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "JuceMessageLoop.h"
#include "X11Threading.h"
#include "basictools/CException.h"
#include "basictools/CSingleton.h"
#include "basictools/files/ModulePaths.h"
#include "basictools/log/CLog.h"

namespace juce
{
// The toolkit's own step of its loop: waits for the next event and
// dispatches it.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace Brenvik::WrapperLib
{
namespace
{

// How long a stop waits for the loop's thread to finish: a thread that does
// not is left behind (and logged) rather than hanging the host.
constexpr std::chrono::seconds kMessageThreadStopLimit{10};

// A loop's thread and the sign that it is done with the toolkit.
struct MessageLoopThread
{
    std::thread thread;
    std::future<void> done;

    bool IsRunning() const { return thread.joinable(); }
    void Join()
    {
        if (!thread.joinable())
            return;
        if (done.valid() && done.wait_for(kMessageThreadStopLimit) != std::future_status::ready)
        {
            BRENVIK_LOG("gui", kLogError, "The message thread did not end within ",
                        kMessageThreadStopLimit.count(), " s: left running");
            thread.detach();
            return;
        }
        thread.join();
    }
};

// Everything about the one message thread of this library.
struct State
{
    // Serialises starts and stops (the host may create and free instances
    // on several threads).
    std::timed_mutex lifeMutex;
    int32_t users = 0;
    MessageLoopThread current;
    // A thread whose loop was stopped from the message thread itself: joined
    // before the next start or when the library unloads.
    MessageLoopThread retired;
    // The process exits under live instances: the loop ends, and the
    // toolkit's objects stay for the process's own exit to take, as the
    // host's exiting thread is already destroying the library's others.
    std::atomic<bool> toolkitStays{false};
    // What then stays of the toolkit, for the process's end.
    juce::ScopedJuceInitialiser_GUI* stayingToolkit = nullptr;

    // Guards accepting against a post racing with the stop.
    std::mutex postMutex;
    bool accepting = false;

    std::atomic<std::thread::id> messageThreadId{};
    // The process exits (or the library unloads) under live instances: the
    // loop is left to the process's end, and queued work no longer runs.
    std::atomic<bool> abandoned{false};

    void StartLoop();
    void StopLoop();
    void LeaveToTheProcessEnd();
};

// At the library's unload with no instance left, a thread stopped from
// itself is joined and the state goes; an abandoned loop is not waited for,
// and its state stays for it.
struct Unloading
{
    ~Unloading();
};

State& TheState()
{
    // Not a static object: an abandoned message thread may still reach it
    // while the library's statics go.
    static State* const state = new State;
    static Unloading unloading;
    return *state;
}

Unloading::~Unloading()
{
    State& state = TheState();
    {
        std::unique_lock<std::timed_mutex> lock(state.lifeMutex, kMessageThreadStopLimit);
        if (!lock.owns_lock() || state.abandoned || state.current.IsRunning())
            return;
        state.retired.Join();
    }
    delete &state;
}

// Runs before the library's statics go (registered after them). A process
// that exits under live instances (the host never released them, or its
// display broke and the toolkit called exit) must not wait for the message
// thread: a host thread of its own may call exit meanwhile, and two exits
// at once crash the process. So the loop is told to stop and left running,
// its queued work dropped and the toolkit's objects left to the process's
// end; nothing here waits or touches the display. With no user left (a
// clean unload) it does nothing.
void OnProcessExit()
{
    State& state = TheState();
    std::unique_lock<std::timed_mutex> lock(state.lifeMutex, std::try_to_lock);
    // A start or a stop under way on another thread: not waited for either.
    if (!lock.owns_lock() || state.users > 0)
        state.LeaveToTheProcessEnd();
}

void State::LeaveToTheProcessEnd()
{
    abandoned = true;
    toolkitStays = true;
    // The toolkit's own threads run on too: a host that releases its
    // instances later in its exit and closes the library must not unmap
    // their code, nor free what they read.
    KeepObjectsToTheProcessEnd();
    KeepThisModuleToTheProcessEnd();
    std::unique_lock<std::mutex> lock(postMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    accepting = false;
    StopJuceMessageLoop();
}

std::atomic<void (*)()> gAfterEachWake{nullptr};

// As the toolkit's own wait: a descriptor added meanwhile is watched from
// the next turn on.
constexpr int kWaitForNewsLimitMs = 2000;

// Waits until one of the toolkit's descriptors (its queue, the X
// connection) has news.
void WaitForNews()
{
    std::vector<pollfd> watched;
    for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        watched.push_back({fd, POLLIN, 0});
    static_cast<void>(poll(watched.data(), watched.size(), kWaitForNewsLimitMs));
}

// JUCE's loop, with a look after each wake at what work on this thread may
// have left behind (a window put up, events read during a round trip), so
// that no timer has to look for them. It waits for news itself and looks at
// the stop after every turn: JUCE's own step waits on until a turn it counts
// as a dispatch, and a pump of the queue inside work on this thread (work
// waiting for its own posts) leaves the turn counting none, so a stop run
// by that pump would never end the loop. Once the stop was posted, JUCE's
// own loop runs up to its quit, as it always did.
void RunDispatchLoop()
{
    juce::MessageManager* manager = juce::MessageManager::getInstance();
    while (!manager->hasStopMessageBeenSent())
    {
        JUCE_TRY
        {
            if (juce::dispatchNextMessageOnSystemQueue(true))
            {
                if (void (*look)() = gAfterEachWake.load(std::memory_order_acquire))
                    look();
            }
            else if (!manager->hasStopMessageBeenSent())
            {
                WaitForNews();
            }
        }
        JUCE_CATCH_EXCEPTION
    }
    manager->runDispatchLoop();
}

void Loop(State& state, std::promise<void>& started, std::promise<void> done)
{
    state.messageThreadId.store(std::this_thread::get_id());
    // Created here, JUCE takes this thread as its message thread.
    auto juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    {
        std::lock_guard<std::mutex> lock(state.postMutex);
        state.accepting = true;
    }
    started.set_value();
    RunDispatchLoop();
    {
        // The stop's post wakes this loop before it returns: JUCE still
        // takes its queue's lock after the write, so the queue is deleted
        // only once the stopping thread (which posts under this lock) is out.
        const std::lock_guard<std::mutex> lock(state.postMutex);
    }
    if (state.toolkitStays)
        state.stayingToolkit = juce.release();
    juce.reset();
    state.messageThreadId.store(std::thread::id());
    done.set_value();
}

void State::StartLoop()
{
    static std::once_flag exitHandler;
    std::call_once(exitHandler, [] { std::atexit(&OnProcessExit); });
    retired.Join();
    InstallX11ErrorHandler();
    toolkitStays = false;
    std::promise<void> started;
    std::future<void> ready = started.get_future();
    std::promise<void> done;
    current.done = done.get_future();
    current.thread = std::thread([this, &started, done = std::move(done)]() mutable
                                 { Loop(*this, started, std::move(done)); });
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
    if (std::this_thread::get_id() == current.thread.get_id())
    {
        retired = std::move(current);
        BRENVIK_LOG("gui", kLogInfo, "Message thread stopped from itself; joined later");
    }
    else
    {
        current.Join();
        current = {};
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
    bool started = false;
    // The caller stopped waiting: the work must not run.
    bool abandoned = false;
    bool finished = false;
    bool ran = false;
    std::exception_ptr error;

    bool Start()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (abandoned)
            return false;
        started = true;
        done.notify_all();
        return true;
    }

    void Finish(bool hasRun, std::exception_ptr thrown)
    {
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
        ran = hasRun;
        error = std::move(thrown);
        done.notify_all();
    }
};

struct SyncCallNotifier
{
    std::shared_ptr<SyncCall> call;
    bool ran = false;
    std::exception_ptr error;
    // Handed over, not copied: the caller takes it from the call.
    ~SyncCallNotifier() { call->Finish(ran, std::move(error)); }
};

} // namespace

void MessageThread::Acquire()
{
    State& state = TheState();
    std::lock_guard<std::timed_mutex> lock(state.lifeMutex);
    ++gSingletonUsers;
    if (state.users++ == 0)
        state.StartLoop();
}

void MessageThread::Release()
{
    State& state = TheState();
    std::lock_guard<std::timed_mutex> lock(state.lifeMutex);
    if (state.users == 0)
    {
        BRENVIK_LOG("gui", kLogError, "Message thread released more often than acquired");
        return;
    }
    --gSingletonUsers;
    if (--state.users == 0)
        state.StopLoop();
}

int32_t MessageThread::UserCount()
{
    State& state = TheState();
    std::lock_guard<std::timed_mutex> lock(state.lifeMutex);
    return state.users;
}

bool MessageThread::IsRunning()
{
    State& state = TheState();
    std::lock_guard<std::mutex> lock(state.postMutex);
    return state.accepting;
}

bool MessageThread::IsMessageThread()
{
    return TheState().messageThreadId.load() == std::this_thread::get_id();
}

void MessageThread::SetAfterEachWake(void (*look)())
{
    gAfterEachWake.store(look, std::memory_order_release);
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
            if (TheState().abandoned)
                return;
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
        // or was dropped, or has it never run, so it never outlives the
        // caller's frame.
        auto notifier = std::make_shared<SyncCallNotifier>();
        notifier->call = call;
        const bool posted = Post(
            [notifier, &work]
            {
                if (!notifier->call->Start())
                    return;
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
    if (!call->done.wait_for(lock, std::chrono::seconds(kCallStartLimitSeconds),
                             [&] { return call->started || call->finished; }))
    {
        call->abandoned = true;
        lock.unlock();
        BRENVIK_LOG("gui", kLogError, "The message thread took no call for ", kCallStartLimitSeconds, " s");
        BRENVIK_THROW("The message thread is not answering");
    }
    call->done.wait(lock, [&] { return call->finished; });
    if (!call->ran)
        BRENVIK_THROW("The message thread stopped before the call could run");
    // Taken out under the lock: the exception is then released on this
    // thread only, whichever thread lets the call go last.
    std::exception_ptr error = std::move(call->error);
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
}

} // namespace Brenvik::WrapperLib
