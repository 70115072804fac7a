#include "MessageThread.h"

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <exception>
#include <mutex>
#include <sys/eventfd.h>
#include <unistd.h>

#include <juce_events/juce_events.h>

#include "HostCallCounts.h"
#include "basictools/CException.h"
#include "wrapperlib/src/core/GUI/JuceMessageLoop.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::vst3host
{
namespace
{

// The host's call into the plug-in that runs on this thread.
thread_local const char* tHostCall = nullptr;

// Marks work of the host's as its call into the plug-in, nested calls
// keeping the outermost.
template <typename Work> void RunAsHostCall(const char* what, Work&& work)
{
    const char* const outer = tHostCall;
    if (outer == nullptr)
        tHostCall = what;
    struct Restore
    {
        const char* outer;
        ~Restore() { tHostCall = outer; }
    } restore{outer};
    work();
}

} // namespace

const char* CurrentHostCall()
{
    return tHostCall;
}

std::shared_ptr<MessageThread> MessageThread::Acquire()
{
    static std::mutex mutex;
    static std::weak_ptr<MessageThread> current;
    std::lock_guard<std::mutex> lock(mutex);
    std::shared_ptr<MessageThread> thread = current.lock();
    if (!thread)
    {
        thread.reset(new MessageThread);
        current = thread;
    }
    return thread;
}

MessageThread::MessageThread()
{
    std::future<void> started = mStarted.get_future();
    mThread = std::thread([this] { Loop(); });
    if (started.wait_for(kCallTimeLimit) != std::future_status::ready)
        ExitOnHang("starting JUCE's message thread");
}

MessageThread::~MessageThread()
{
    std::future<void> finished = mFinished.get_future();
    WrapperLib::StopJuceMessageLoop();
    mStopPosted.set_value();
    // JUCE's shutdown calls the plug-in modules' exit functions.
    if (finished.wait_for(kCallTimeLimit) != std::future_status::ready)
        ExitOnHang("shutting down JUCE");
    mThread.join();
}

void MessageThread::Loop()
{
    {
        // Before JUCE opens its X connection: Xlib thread safety, and an X
        // error must not end the host.
        WrapperLib::InstallX11ErrorHandler();
        // Created here, JUCE takes this thread as its message thread.
        juce::ScopedJuceInitialiser_GUI juce;
        // JUCE turns an interrupt into a quit of this loop, which would leave
        // calls waiting on it; an interrupt ends the host instead.
        std::signal(SIGINT, SIG_DFL);
        mStarted.set_value();
        juce::MessageManager::getInstance()->runDispatchLoop();
        // The stop's post wakes this loop before it returns: JUCE's queue,
        // which it still locks, is deleted only once the post is out.
        static_cast<void>(mStopPosted.get_future().wait_for(kCallTimeLimit));
        while (!mLater.empty())
            RunLater(mLater.begin()->first);
    }
    mFinished.set_value();
}

void MessageThread::Run(const char* what, const std::function<void()>& work)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        RunAsHostCall(what, work);
        return;
    }

    struct Call
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::exception_ptr error;
    };
    auto call = std::make_shared<Call>();
    // The work is only referenced: this call either sees it finish or ends
    // the process, so it never outlives the caller's frame.
    const bool posted = juce::MessageManager::callAsync(
        [call, &work, what]
        {
            std::exception_ptr error;
            try
            {
                RunAsHostCall(what, work);
            }
            catch (...)
            {
                error = std::current_exception();
            }
            std::lock_guard<std::mutex> lock(call->mutex);
            call->error = error;
            call->finished = true;
            call->done.notify_one();
        });
    if (!posted)
        BRENVIK_THROW(std::string("JUCE's message thread has stopped: cannot run ") + what);

    std::unique_lock<std::mutex> lock(call->mutex);
    if (!call->done.wait_for(lock, kCallTimeLimit, [&] { return call->finished; }))
        ExitOnHang(what);
    if (call->error)
        std::rethrow_exception(call->error);
}

void MessageThread::RunInLaterTurn(const char* what, std::function<void()> work)
{
    const bool onLoop = juce::MessageManager::existsAndIsCurrentThread();
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::function<void()> job = [onLoop, what, work = std::move(work), done]
    {
        if (!onLoop)
        {
            try
            {
                RunAsHostCall(what, work);
                done->set_value();
            }
            catch (...)
            {
                done->set_exception(std::current_exception());
            }
            return;
        }
        try
        {
            RunAsHostCall(what, work);
        }
        catch (const std::exception& error)
        {
            std::fprintf(stderr, "morv-vst3host: %s: %s\n", what, error.what());
        }
    };
    Run("asking for a later turn",
        [&]
        {
            // Ready at once, but not among the descriptors this turn calls.
            const int descriptor = eventfd(1, EFD_CLOEXEC | EFD_NONBLOCK);
            if (descriptor < 0)
                BRENVIK_THROW(std::string("no descriptor to wait for a later turn: cannot run ") + what);
            mLater.emplace(descriptor, std::move(job));
            juce::LinuxEventLoop::registerFdCallback(descriptor, [this](int ready) { RunLater(ready); });
        });
    if (onLoop)
        return;
    if (finished.wait_for(kCallTimeLimit) != std::future_status::ready)
        ExitOnHang(what);
    finished.get();
}

void MessageThread::RunLater(int descriptor)
{
    const auto entry = mLater.find(descriptor);
    if (entry == mLater.end())
        return;
    const std::function<void()> job = std::move(entry->second);
    mLater.erase(entry);
    juce::LinuxEventLoop::unregisterFdCallback(descriptor);
    close(descriptor);
    job();
}

} // namespace Brenvik::vst3host
