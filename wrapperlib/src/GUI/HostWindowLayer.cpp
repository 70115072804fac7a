/*
 * Places the editor's component in the host's X11 window and hands calls meant for the host over
 * to the host's own thread. Attaching and detaching mirror each other: text boxes are woken or put
 * to rest, the desktop window comes or goes, and the pointer poll is slowed again. For the calls,
 * SetFrame picks a wake-up (eventfd first, timer second), Call queues work under a key, and the
 * loop's callback drains the queue through RunPending. The mutex guards the queue and the
 * hand-over of the descriptor between the threads that queue and the host's thread.
 */
#include "wrapperlib/src/GUI/HostWindowLayer.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <exception>
#include <utility>

#include "X11EventPump.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/widgets/TextBox.h"

namespace Brenvik::WrapperLib
{

namespace
{

// JUCE polls the pointer for its global mouse listeners, and every
// juce::TextEditor is one (the text boxes let go of theirs while the editor
// is closed): every 100 ms at rest, but every 20 ms from the first time the
// pointer is found elsewhere (outside the plug-in's windows, say) until a
// mouse event on one of them. Opening and closing the editor put it back to
// its resting pace: the removal of a listener, even of one never added,
// restarts the poll at 100 ms from where the pointer is now.
void RestPointerPoll()
{
    juce::MouseListener none;
    juce::Desktop::getInstance().removeGlobalMouseListener(&none);
}

} // namespace

void* AttachComponentToHostView(juce::Component& component, void* parent)
{
    JuceBrenvikLib::SetTextBoxesResting(component, false);
    // This creates the peer that the later steps rely on; getPeer() gives null for a component
    // that has no desktop window above it.
    component.addToDesktop(0, parent);
    RestPointerPoll();
    X11EventPump::Start();
    component.setVisible(true);
    component.toFront(false);
    if (juce::ComponentPeer* peer = component.getPeer())
        peer->performAnyPendingRepaintsNow();
    return parent;
}

void DetachComponentFromHostView(juce::Component& component)
{
    if (component.isOnDesktop())
        component.removeFromDesktop();
    JuceBrenvikLib::SetTextBoxesResting(component, true);
    RestPointerPoll();
}

bool IsShowingOnScreen(const juce::Component& component)
{
    return component.isShowing();
}

bool IsInKeyWindow(const juce::Component& component)
{
    if (const juce::ComponentPeer* peer = component.getPeer(); peer != nullptr && peer->isFocused())
        return true;
    // The peer may lack the focus while a component inside the editor holds it. isParentOf is
    // false for the component itself, hence the separate comparison.
    const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused != nullptr && (focused == &component || component.isParentOf(focused));
}

HostRunLoopCalls::~HostRunLoopCalls()
{
    // The loop's references do not keep this object alive, so it must be unregistered here, or the
    // loop would call into a destroyed handler.
    SetFrame(nullptr);
}

void HostRunLoopCalls::LeaveRunLoop()
{
    if (mRunLoop == nullptr)
        return;
    int descriptor = -1;
    {
        // Calls for the old frame are void.
        std::lock_guard<std::mutex> lock(mMutex);
        // Call writes to the descriptor under this same mutex, so once it is swapped for -1 no
        // other thread can write to the number that is closed below.
        descriptor = std::exchange(mWakeDescriptor, -1);
        mPending.clear();
    }
    if (descriptor >= 0)
    {
        // Unregistered before the close, so that the loop never watches a closed number, which the
        // system may give to another file.
        mRunLoop->unregisterEventHandler(this);
        close(descriptor);
    }
    else
        mRunLoop->unregisterTimer(this);
    mRunLoop->release();
    mRunLoop = nullptr;
}

void HostRunLoopCalls::SetFrame(Steinberg::IPlugFrame* frame)
{
    // The old loop goes first, even when the same frame is set again, so there is at most one
    // registration at a time.
    LeaveRunLoop();
    if (frame == nullptr)
        return;
    Steinberg::Linux::IRunLoop* loop = nullptr;
    // A successful query hands over a reference. It is kept in mRunLoop until LeaveRunLoop
    // releases it, or released below when the loop takes neither handler.
    if (frame->queryInterface(Steinberg::Linux::IRunLoop::iid, reinterpret_cast<void**>(&loop)) !=
            Steinberg::kResultOk ||
        loop == nullptr)
        return;
    // Non-blocking, so that a read with nothing signalled returns at once and cannot stall the
    // host's thread.
    const int descriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (descriptor >= 0 && loop->registerEventHandler(this, descriptor) == Steinberg::kResultOk)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mWakeDescriptor = descriptor;
        mRunLoop = loop;
        return;
    }
    if (descriptor >= 0)
        close(descriptor);
    // mWakeDescriptor is still -1 here, which later tells LeaveRunLoop to unregister a timer and
    // Call to write no wake-up.
    if (loop->registerTimer(this, kPollMs) != Steinberg::kResultOk)
    {
        BRENVIK_LOG("gui", kLogWarning, "The host's run loop refused a timer: frame calls run on the UI thread.");
        loop->release();
        return;
    }
    mRunLoop = loop;
}

void PLUGIN_API HostRunLoopCalls::onFDIsSet(Steinberg::Linux::FileDescriptor descriptor)
{
    uint64_t count = 0;
    // One read returns the whole count and resets it: after three wake-ups it yields 3 and the
    // descriptor is quiet. It must come before RunPending; read afterwards, it could swallow the
    // wake-up of work queued after the swap.
    if (descriptor == mWakeDescriptor) [[maybe_unused]]
        const ssize_t got = read(descriptor, &count, sizeof(count));
    RunPending();
}

void HostRunLoopCalls::Call(int32_t key, std::function<void()> work)
{
    if (mRunLoop == nullptr)
    {
        work();
        return;
    }
    std::lock_guard<std::mutex> lock(mMutex);
    for (auto& [pendingKey, pendingWork] : mPending)
        if (pendingKey == key)
        {
            // The new work takes the old one's place in the order: size 400 under key 1, work
            // under key 2, then size 500 under key 1 runs as 500, then key 2. No write is needed,
            // since the replaced entry has already signalled.
            pendingWork = std::move(work);
            return;
        }
    mPending.emplace_back(key, std::move(work));
    if (mWakeDescriptor >= 0)
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(mWakeDescriptor, &one, sizeof(one));
    }
}

void HostRunLoopCalls::RunPending()
{
    std::vector<std::pair<int32_t, std::function<void()>>> pending;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // The work runs outside the lock, so it may use Call itself without a deadlock; what it
        // queues waits for the next run.
        pending.swap(mPending);
    }
    for (auto& [key, work] : pending)
    {
        // Caught for each entry, so that one failure neither drops the entries after it nor
        // unwinds into the host's loop.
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
}

Steinberg::tresult PLUGIN_API HostRunLoopCalls::queryInterface(const Steinberg::TUID iid, void** object)
{
    if (object == nullptr)
        return Steinberg::kInvalidArgument;
    // Both bases derive from FUnknown, so one of them has to stand for it; the timer side does so
    // each time, which keeps the object's identity stable.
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
