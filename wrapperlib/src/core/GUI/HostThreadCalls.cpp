/*
 * Queues calls into the host and runs them later on its UI thread. Call stores work under the
 * mutex and Wake writes to an eventfd; the serving loop answers through onFDIsSet, or through a
 * periodic timer if it took no descriptor, and both end in RunPending. Offered loops sit in three
 * slots, and SetLoop and Reattach move the registration to the one that ranks first. The slots and
 * the attachment have no lock and belong to the host's thread; the mutex guards the queue, the
 * descriptor and the running flag.
 */
#include "wrapperlib/src/core/GUI/HostThreadCalls.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <exception>
#include <vector>

#include "basictools/KeptStatic.h"
#include "basictools/log/CLog.h"

namespace Brenvik::WrapperLib
{
namespace
{

// Process-wide list for the idle calls. The weak pointers keep no instance alive, and the mutex
// guards both fields.
struct HostThreadCallsRegistry
{
    std::mutex mutex;
    std::vector<std::weak_ptr<HostThreadCalls>> instances;
    // Held for the factory, which owns a reference.
    Steinberg::FUnknown* factoryContext = nullptr;
};

std::atomic<bool> gServedByHostIdle{false};

// Built when the library loads, so that it goes after everything built later.
// A host that exits with instances alive may still make a view on its own
// thread meanwhile: the registry then stays for the process's end.
KeptStatic<HostThreadCallsRegistry> gHostThreadCallsRegistry([] { return HostThreadCallsRegistry{}; });

HostThreadCallsRegistry& TheHostThreadCallsRegistry()
{
    return gHostThreadCallsRegistry.Get();
}

// A loop returned here carries the reference queryInterface added; the slot that takes it owns
// that reference until SetLoop releases it.
Steinberg::Linux::IRunLoop* QueryHostRunLoop(Steinberg::FUnknown* source)
{
    Steinberg::Linux::IRunLoop* loop = nullptr;
    if (source == nullptr || source->queryInterface(Steinberg::Linux::IRunLoop::iid,
                                                    reinterpret_cast<void**>(&loop)) != Steinberg::kResultOk)
        return nullptr;
    return loop;
}

// Stops exceptions here: one that escaped would unwind into the host's loop and leave mRunning
// set, after which RunPending would return at once for good.
void RunHostCallLogged(int32_t key, const std::function<void()>& work)
{
    try
    {
        work();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("gui", kLogError, "host-thread call ", key, " failed: ", error.what());
    }
    catch (...)
    {
        BRENVIK_LOG("gui", kLogError, "host-thread call ", key, " failed");
    }
}

} // namespace

std::shared_ptr<HostThreadCalls> HostThreadCalls::Create()
{
    std::shared_ptr<HostThreadCalls> calls(new HostThreadCalls);
    HostThreadCallsRegistry& registry = TheHostThreadCallsRegistry();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    // Expired entries are dropped only here, so the list stays bounded by the instances alive at
    // the last Create.
    std::erase_if(registry.instances,
                  [](const std::weak_ptr<HostThreadCalls>& entry) { return entry.expired(); });
    registry.instances.push_back(calls);
    return calls;
}

HostThreadCalls::~HostThreadCalls()
{
    // Emptied first, because letting go of one loop can attach the next slot's loop for a moment,
    // and pending work would wake it. The last SetLoop leaves nothing registered and the
    // descriptor closed.
    Clear();
    SetLoop(mContextLoop, nullptr);
    SetLoop(mFrameLoop, nullptr);
    SetLoop(mHandlerLoop, nullptr);
}

void HostThreadCalls::TakeCallingThreadAsHostThread()
{
    mHostThread.store(std::this_thread::get_id());
}

bool HostThreadCalls::IsHostThread() const
{
    return mHostThread.load() == std::this_thread::get_id();
}

void HostThreadCalls::SetContextRunLoop(Steinberg::FUnknown* context)
{
    Steinberg::Linux::IRunLoop* loop = nullptr;
    // Null skips the factory's context too; otherwise its loop would be taken again when the
    // caller wants to let go.
    if (context != nullptr)
    {
        HostThreadCallsRegistry& registry = TheHostThreadCallsRegistry();
        const std::lock_guard<std::mutex> lock(registry.mutex);
        loop = QueryHostRunLoop(registry.factoryContext);
    }
    SetLoop(mContextLoop, loop != nullptr ? loop : QueryHostRunLoop(context));
}

void HostThreadCalls::SetFrameRunLoop(Steinberg::IPlugFrame* frame)
{
    SetLoop(mFrameLoop, QueryHostRunLoop(frame));
}

void HostThreadCalls::SetHandlerRunLoop(Steinberg::FUnknown* handler)
{
    SetLoop(mHandlerLoop, QueryHostRunLoop(handler));
}

// Takes over the caller's reference to loop. Offering the same loop twice is harmless: Reattach
// sees no change and the older reference is released.
void HostThreadCalls::SetLoop(Steinberg::Linux::IRunLoop*& slot, Steinberg::Linux::IRunLoop* loop)
{
    Steinberg::Linux::IRunLoop* old = std::exchange(slot, loop);
    // Off the old loop while it is still the host's to call.
    Reattach();
    if (old != nullptr)
        old->release();
}

Steinberg::Linux::IRunLoop* HostThreadCalls::ServingLoop() const
{
    if (mContextLoop != nullptr)
        return mContextLoop;
    return mFrameLoop != nullptr ? mFrameLoop : mHandlerLoop;
}

// True only once a loop has accepted a descriptor or timer, not when one was merely offered.
bool HostThreadCalls::HasRunLoop() const
{
    return mAttached.loop != nullptr;
}

bool HostThreadCalls::IsWokenByDescriptor() const
{
    return mAttached.loop != nullptr && mAttached.byDescriptor;
}

// A default thread id means no host thread is known yet, in which case Call runs the work
// directly.
bool HostThreadCalls::CanReachHost() const
{
    return mHostThread.load() == std::thread::id() || HasRunLoop() || gServedByHostIdle.load();
}

void HostThreadCalls::SetServedByHostIdle(bool served)
{
    gServedByHostIdle.store(served);
}

void HostThreadCalls::Reattach()
{
    Steinberg::Linux::IRunLoop* serving = ServingLoop();
    if (serving == mAttached.loop)
        return;
    if (mAttached.loop != nullptr)
    {
        if (mAttached.byDescriptor)
        {
            mAttached.loop->unregisterEventHandler(this);
            int descriptor = -1;
            {
                const std::lock_guard<std::mutex> lock(mMutex);
                // Withdrawn under the mutex before the close, so that a Wake on another thread
                // cannot write to a closed number that the system may have given out again.
                descriptor = std::exchange(mWakeDescriptor, -1);
            }
            if (descriptor >= 0)
                close(descriptor);
        }
        else
            mAttached.loop->unregisterTimer(this);
        mAttached = {};
    }
    if (serving == nullptr)
        return;
    // Non-blocking, so neither a read of an empty counter nor a write to a full one can stall a
    // thread.
    const int descriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (descriptor >= 0 && serving->registerEventHandler(this, descriptor) == Steinberg::kResultOk)
    {
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mWakeDescriptor = descriptor;
        }
        mAttached = {serving, true};
        // Work queued while no loop served.
        if (HasPending())
            Wake();
        return;
    }
    if (descriptor >= 0)
        close(descriptor);
    // Fallback when the eventfd could not be made or was refused. If the timer is refused as well,
    // mAttached stays empty and the next slot change tries again.
    if (serving->registerTimer(this, kPollMs) == Steinberg::kResultOk)
    {
        mAttached = {serving, false};
        return;
    }
    BRENVIK_LOG(
        "gui", kLogWarning,
        "The host's run loop refused a timer: host calls wait for the host's next call into the plug-in.");
}

void HostThreadCalls::Wake()
{
    const std::lock_guard<std::mutex> lock(mMutex);
    if (mWakeDescriptor < 0)
        return;
    const uint64_t one = 1;
    // Adds one to the counter, so three wakes before a turn read back as 3 and cost one callback.
    // A write fails on a full counter only when the descriptor is readable anyway.
    [[maybe_unused]] const ssize_t written = write(mWakeDescriptor, &one, sizeof(one));
}

void PLUGIN_API HostThreadCalls::onFDIsSet(Steinberg::Linux::FileDescriptor descriptor)
{
    {
        // The counter is reset before the work runs: a wake that arrives during the run then
        // leaves the descriptor readable and brings another turn instead of being lost.
        const std::lock_guard<std::mutex> lock(mMutex);
        uint64_t count = 0;
        if (descriptor == mWakeDescriptor) [[maybe_unused]]
            const ssize_t got = read(descriptor, &count, sizeof(count));
    }
    RunPending();
}

void HostThreadCalls::Call(int32_t key, std::function<void()> work)
{
    if (mHostThread.load() == std::thread::id())
    {
        RunHostCallLogged(key, work);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        // With b (key 0), s (key 7) and p (key 0) waiting, a new S of key 7 takes the place of s,
        // giving b, S, p. Key 0 skips the search and is appended.
        const auto same = key == kInOrder
                              ? mPending.end()
                              : std::find_if(mPending.begin(), mPending.end(),
                                             [key](const auto& entry) { return entry.first == key; });
        if (same != mPending.end())
            same->second = std::move(work);
        else
            mPending.emplace_back(key, std::move(work));
        mHasPending.store(true, std::memory_order_release);
    }
    // Even on the host's thread: it is inside one of its calls into the
    // plug-in, and the loop calls back once that has returned.
    Wake();
}

// Work that RunPending has already taken off the queue is not stopped. Cancelling kInOrder drops
// all waiting work of that key.
void HostThreadCalls::Cancel(int32_t key)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    std::erase_if(mPending, [key](const auto& entry) { return entry.first == key; });
    mHasPending.store(!mPending.empty(), std::memory_order_release);
}

void HostThreadCalls::Clear()
{
    // Declared outside the lock so that the dropped work is destroyed after the mutex is released;
    // a captured object's destructor may then call back into this instance.
    std::deque<std::pair<int32_t, std::function<void()>>> dropped;
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        dropped.swap(mPending);
        mHasPending.store(false, std::memory_order_release);
    }
}

bool HostThreadCalls::HasPending() const
{
    return mHasPending.load(std::memory_order_acquire);
}

void HostThreadCalls::RunPending()
{
    // The host takes these calls on its UI thread only, from its loop.
    assert(mHostThread.load() == std::thread::id() || IsHostThread());
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        // The run further down the stack takes what is added now.
        if (mRunning)
            return;
        mRunning = true;
    }
    for (;;)
    {
        std::pair<int32_t, std::function<void()>> next;
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            if (mPending.empty())
            {
                // Cleared together with mRunning under the same lock that saw the queue empty, so
                // work added afterwards finds no run in progress and its own wake brings the next
                // one.
                mHasPending.store(false, std::memory_order_release);
                mRunning = false;
                return;
            }
            // Moved out so that the work runs without the mutex, and can itself use Call or
            // Cancel.
            next = std::move(mPending.front());
            mPending.pop_front();
        }
        RunHostCallLogged(next.first, next.second);
    }
}

void HostThreadCalls::RunPendingOfThisThread()
{
    // Strong references keep the instances alive while they run, and running after the registry
    // lock is released lets the work call Create or SetContextRunLoop without a deadlock.
    // Instances whose host thread is unknown match no thread and are skipped.
    std::vector<std::shared_ptr<HostThreadCalls>> waiting;
    {
        HostThreadCallsRegistry& registry = TheHostThreadCallsRegistry();
        const std::lock_guard<std::mutex> lock(registry.mutex);
        for (const std::weak_ptr<HostThreadCalls>& entry : registry.instances)
            if (std::shared_ptr<HostThreadCalls> calls = entry.lock();
                calls != nullptr && calls->HasPending() && calls->IsHostThread())
                waiting.push_back(std::move(calls));
    }
    for (const std::shared_ptr<HostThreadCalls>& calls : waiting)
        calls->RunPending();
}

void HostThreadCalls::SetFactoryHostContext(Steinberg::FUnknown* context)
{
    HostThreadCallsRegistry& registry = TheHostThreadCallsRegistry();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    // Stored without a reference of its own, so the factory must pass null before it lets go of
    // the context.
    registry.factoryContext = context;
}

Steinberg::tresult PLUGIN_API HostThreadCalls::queryInterface(const Steinberg::TUID iid, void** object)
{
    if (object == nullptr)
        return Steinberg::kInvalidArgument;
    // FUnknown is answered through ITimerHandler because the class inherits it twice and a direct
    // cast would be ambiguous. No reference is added, as lifetime rests with the shared pointers.
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Linux::ITimerHandler::iid) ||
        Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid))
    {
        *object = static_cast<Steinberg::Linux::ITimerHandler*>(this);
        return Steinberg::kResultOk;
    }
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Linux::IEventHandler::iid))
    {
        *object = static_cast<Steinberg::Linux::IEventHandler*>(this);
        return Steinberg::kResultOk;
    }
    *object = nullptr;
    return Steinberg::kNoInterface;
}

} // namespace Brenvik::WrapperLib
