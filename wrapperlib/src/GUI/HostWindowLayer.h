#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>
#include <pluginterfaces/gui/iplugview.h>

namespace Brenvik::WrapperLib
{

// How the editor view touches the host's window on Linux: the host hands an
// X11 window id ("X11EmbedWindowID") that the editor's component becomes a
// child window of. Message thread (the plug-in's JUCE) unless said
// otherwise.

// The only platform type the editor takes here (the SDK's
// kPlatformTypeX11EmbedWindowID).
inline constexpr const char kHostViewPlatformType[] = "X11EmbedWindowID";

// Puts the component into the host's window as a child window, shows it
// without taking the keyboard and paints it at once. Returns parent.
void* AttachComponentToHostView(juce::Component& component, void* parent);
// Takes the component out of the host's window again; the host destroys its
// window once the view is removed.
void DetachComponentFromHostView(juce::Component& component);
// The host sizes its own window through IPlugFrame::resizeView; the child
// window follows the component's bounds, so nothing is left to do here.
inline void SetHostViewFrame(void* /*nativeView*/, juce::Component& /*component*/, int /*width*/, int /*height*/) {}
// Whether the editor shows: the component and its window are visible and
// not minimised.
bool IsShowingOnScreen(const juce::Component& component);
// Whether the editor has the keyboard: its window is focused, or the focused
// component lies inside it.
bool IsInKeyWindow(const juce::Component& component);

// Work for the host's own UI thread. A Linux host offers its run loop
// (IRunLoop) through the plug frame; calls into the frame (resizeView) must
// come on that thread, where the host serves its windows, never on the
// plug-in's message thread. Without a run loop the work runs at once on the
// caller.
//
// The loop is woken through a descriptor it watches when it takes one, so
// that nothing polls while no call waits; a loop that refuses descriptors
// gets a timer instead.
class HostRunLoopCalls : public Steinberg::Linux::ITimerHandler, public Steinberg::Linux::IEventHandler
{
public:
    static constexpr Steinberg::Linux::TimerInterval kPollMs = 10;

    HostRunLoopCalls() = default;
    ~HostRunLoopCalls();
    HostRunLoopCalls(const HostRunLoopCalls&) = delete;
    HostRunLoopCalls& operator=(const HostRunLoopCalls&) = delete;

    // Host thread (IPlugView::setFrame): takes the frame's run loop, or lets
    // go of it for a null frame.
    void SetFrame(Steinberg::IPlugFrame* frame);
    bool HasRunLoop() const { return mRunLoop != nullptr; }
    // Whether the loop watches the descriptor (else it runs the timer).
    bool IsWokenByDescriptor() const { return mWakeDescriptor >= 0; }
    // Any thread: queued for the host's thread, or run now without a loop.
    // Pending work of the same key is replaced, so that only the last size
    // asked reaches the host.
    void Call(int32_t key, std::function<void()> work);
    // Runs what is queued (the host's timer, or a test).
    void RunPending();

    // ITimerHandler (host thread).
    void PLUGIN_API onTimer() override { RunPending(); }
    // IEventHandler (host thread): the descriptor says that calls wait.
    void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor descriptor) override;
    // Owned by the view: the host's references do not count.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    // Lets go of the loop's timer or descriptor and of the loop.
    void LeaveRunLoop();

    Steinberg::Linux::IRunLoop* mRunLoop = nullptr;
    // An eventfd the loop watches; -1 when the timer serves instead.
    int mWakeDescriptor = -1;
    std::mutex mMutex;
    std::vector<std::pair<int32_t, std::function<void()>>> mPending;
};

} // namespace Brenvik::WrapperLib
