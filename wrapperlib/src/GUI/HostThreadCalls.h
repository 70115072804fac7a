#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include <pluginterfaces/gui/iplugview.h>

namespace Brenvik::WrapperLib
{

// Calls into the host (its component handler, its plug frame) made on the
// host's UI thread, whichever of the plug-in's threads asks for them. A Linux
// host serves its windows and keeps its automation on that thread and
// expects every such call there; the plug-in's message thread and workers
// queue theirs instead, and the host's thread runs them in the order asked:
// woken through a run loop the host offers (IRunLoop, from its context or
// from the editor's frame), and around each of its own calls into the
// plug-in that waits for the message thread.
//
// The host's thread is the one that called initialize or created the view.
// Until one is known, calls run at once on the caller.
class HostThreadCalls final : public Steinberg::Linux::ITimerHandler, public Steinberg::Linux::IEventHandler
{
public:
    // A loop that takes no descriptor is asked for a timer of this period.
    static constexpr Steinberg::Linux::TimerInterval kPollMs = 10;
    // Work of this key is never replaced by later work.
    static constexpr int32_t kInOrder = 0;

    // Registered, so that the host's calls into the plug-in run what waits.
    static std::shared_ptr<HostThreadCalls> Create();
    ~HostThreadCalls();
    HostThreadCalls(const HostThreadCalls&) = delete;
    HostThreadCalls& operator=(const HostThreadCalls&) = delete;

    // The calling thread is the host's UI thread from now on.
    void TakeCallingThreadAsHostThread();
    bool IsHostThread() const;

    // Host thread. A loop from the host's context (the factory's host
    // context first, else the one initialize took) serves for the
    // instance's life; one from the editor's frame while that frame lasts,
    // unless a context's loop serves. Null lets go of it.
    void SetContextRunLoop(Steinberg::FUnknown* context);
    void SetFrameRunLoop(Steinberg::IPlugFrame* frame);
    bool HasRunLoop() const;
    // Whether the serving loop watches the descriptor (else it runs the timer).
    bool IsWokenByDescriptor() const;

    // Any thread. On the host's thread, with nothing waiting, the work runs
    // at once; otherwise it waits for the host's thread. Waiting work of the
    // same key (other than kInOrder) is replaced in its place, so that only
    // the last size asked reaches the host.
    void Call(int32_t key, std::function<void()> work);
    // Drops waiting work of key, or all of it.
    void Cancel(int32_t key);
    void Clear();
    bool HasPending() const;

    // Host thread: runs what waits, in order; work queued meanwhile runs in
    // the same turn. A call from inside a run adds to that run.
    void RunPending();
    // What waits for the calling thread in every instance (the host's calls
    // into the plug-in end with it).
    static void RunPendingOfThisThread();

    // The host context the host handed the plug-in's factory, the host's way
    // to offer a run loop while no editor is open; the factory sets it.
    static void SetFactoryHostContext(Steinberg::FUnknown* context);

    // ITimerHandler, IEventHandler (host thread).
    void PLUGIN_API onTimer() override { RunPending(); }
    void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor descriptor) override;
    // Owned by the plug-in: the host's references do not count.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    HostThreadCalls() = default;

    struct Attachment
    {
        Steinberg::Linux::IRunLoop* loop = nullptr;
        bool byDescriptor = false;
    };

    // The loop that wakes the host's thread: the context's, else the frame's.
    Steinberg::Linux::IRunLoop* ServingLoop() const;
    void SetLoop(Steinberg::Linux::IRunLoop*& slot, Steinberg::Linux::IRunLoop* loop);
    // Moves the wake-up to the loop that serves now.
    void Reattach();
    void Wake();

    std::atomic<std::thread::id> mHostThread{};
    Steinberg::Linux::IRunLoop* mContextLoop = nullptr;
    Steinberg::Linux::IRunLoop* mFrameLoop = nullptr;
    Attachment mAttached;
    // An eventfd the serving loop watches; -1 without one.
    int mWakeDescriptor = -1;
    bool mRunning = false;

    mutable std::mutex mMutex;
    std::deque<std::pair<int32_t, std::function<void()>>> mPending;
    std::atomic<bool> mHasPending{false};
};

} // namespace Brenvik::WrapperLib
