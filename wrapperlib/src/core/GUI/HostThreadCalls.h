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
// host's UI thread, whichever of the plug-in's threads asks for them, and
// never from inside one of the host's own calls into the plug-in (setState,
// setParamNormalized, setActive, a program change ...): a host may hold a
// lock there that its handler waits for (Ardour 7.3 does in setState). So
// every call waits in order until the host's run loop calls back (IRunLoop,
// from its context, the editor's frame or its component handler), once the
// host's own call has returned. A host without a run loop is reached only
// through its idle calls where it makes them (a VST 2 host's editor idle).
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
    // unless a context's loop serves; last, one its component handler
    // offers (some hosts answer there once they have shown an editor, and
    // keep it). Null lets go of it.
    void SetContextRunLoop(Steinberg::FUnknown* context);
    void SetFrameRunLoop(Steinberg::IPlugFrame* frame);
    void SetHandlerRunLoop(Steinberg::FUnknown* handler);
    bool HasRunLoop() const;
    // Whether the serving loop watches the descriptor (else it runs the timer).
    bool IsWokenByDescriptor() const;
    // Whether a call asked now reaches the host at all: a run loop serves,
    // or the host's idle calls do; before the host's thread is known the
    // caller makes it.
    bool CanReachHost() const;
    // A host that makes idle calls on its UI thread (VST 2's editor idle)
    // serves every instance of the process through them.
    static void SetServedByHostIdle(bool served);

    // Any thread. Waits for the host's run loop on its thread; waiting work
    // of the same key (other than kInOrder) is replaced in its place, so
    // that only the last size asked reaches the host.
    void Call(int32_t key, std::function<void()> work);
    // Drops waiting work of key, or all of it.
    void Cancel(int32_t key);
    void Clear();
    bool HasPending() const;

    // Host thread, from its run loop or idle call: runs what waits, in
    // order; work queued meanwhile runs in the same turn. A call from inside
    // a run adds to that run.
    void RunPending();
    // What waits for the calling thread in every instance: the host's idle
    // calls make it.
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

    // The loop that wakes the host's thread: the context's, else the
    // frame's, else the handler's.
    Steinberg::Linux::IRunLoop* ServingLoop() const;
    void SetLoop(Steinberg::Linux::IRunLoop*& slot, Steinberg::Linux::IRunLoop* loop);
    // Moves the wake-up to the loop that serves now.
    void Reattach();
    void Wake();

    std::atomic<std::thread::id> mHostThread{};
    Steinberg::Linux::IRunLoop* mContextLoop = nullptr;
    Steinberg::Linux::IRunLoop* mFrameLoop = nullptr;
    Steinberg::Linux::IRunLoop* mHandlerLoop = nullptr;
    Attachment mAttached;
    // An eventfd the serving loop watches; -1 without one.
    int mWakeDescriptor = -1;
    bool mRunning = false;

    mutable std::mutex mMutex;
    std::deque<std::pair<int32_t, std::function<void()>>> mPending;
    std::atomic<bool> mHasPending{false};
};

} // namespace Brenvik::WrapperLib
