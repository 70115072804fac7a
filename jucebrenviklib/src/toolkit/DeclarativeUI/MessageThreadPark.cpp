/*
 * Stops the message thread by posting it a callback that blocks on a shared Stop until released.
 * Enter posts the stop and waits a bounded time for it to arrive, Leave releases it, and Abort
 * ends the wait for one that has not arrived. mMutex guards only which Stop is current; each
 * Stop's own mutex guards its flags.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/MessageThreadPark.h"

#include <juce_events/juce_events.h>

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

// One Enter's stop, shared with the message posted for it: the message may
// arrive after the wait gave up, or after the park is gone.
struct MessageThreadPark::Stop
{
    std::mutex mutex;
    std::condition_variable changed;
    bool arrived = false;
    bool calledOff = false;
    bool released = false;
};

MessageThreadPark::~MessageThreadPark()
{
    Abort();
}

bool MessageThreadPark::Enter(std::chrono::milliseconds wait)
{
    // Nothing is stored in mStop here, so the matching Leave finds no stop and returns.
    if (juce::MessageManager::existsAndIsCurrentThread())
        return true;
    auto stop = std::make_shared<Stop>();
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mStop = stop;
    }
    const bool posted = juce::MessageManager::callAsync(
        [stop]
        {
            std::unique_lock<std::mutex> lock(stop->mutex);
            if (stop->calledOff)
                return;
            stop->arrived = true;
            stop->changed.notify_all();
            stop->changed.wait(lock, [&stop] { return stop->released; });
        });
    std::unique_lock<std::mutex> lock(stop->mutex);
    const bool arrived =
        posted && stop->changed.wait_for(lock, wait, [&stop] { return stop->arrived || stop->calledOff; }) &&
        stop->arrived;
    if (!arrived)
    {
        // The message, when it comes, passes straight through.
        stop->calledOff = true;
        // Released first, so that the two mutexes are never held together.
        lock.unlock();
        const std::lock_guard<std::mutex> parkLock(mMutex);
        // Another Enter may have stored its own stop meanwhile; only this one is cleared.
        if (mStop == stop)
            mStop.reset();
    }
    return arrived;
}

void MessageThreadPark::Leave()
{
    std::shared_ptr<Stop> stop;
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        stop = std::move(mStop);
    }
    if (stop == nullptr)
        return;
    const std::lock_guard<std::mutex> lock(stop->mutex);
    stop->released = true;
    stop->changed.notify_all();
}

void MessageThreadPark::Abort()
{
    std::shared_ptr<Stop> stop;
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        stop = mStop;
    }
    if (stop == nullptr)
        return;
    const std::lock_guard<std::mutex> lock(stop->mutex);
    // An arrived stop is left alone: its Enter answers true, and Leave must release it.
    if (!stop->arrived)
    {
        stop->calledOff = true;
        stop->changed.notify_all();
    }
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
