#pragma once

#include <atomic>
#include <map>
#include <memory>

#include <juce_events/juce_events.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

namespace Brenvik::vst3host
{

// The context the host hands the plug-in's factory (IPluginFactory3::
// setHostContext), offering the host's run loop (Linux::IRunLoop) as a Linux
// host does, so that the plug-in reaches the host's UI thread while no
// editor is open. The loop is JUCE's message loop of the host: descriptors
// are watched and timers fire there. Reference counted; the plug-in's
// factory keeps one.
class HostRunLoopContext final : public Steinberg::Linux::IRunLoop
{
public:
    HostRunLoopContext() = default;

    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor descriptor) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

private:
    ~HostRunLoopContext();

    class HandlerTimer : public juce::Timer
    {
    public:
        explicit HandlerTimer(Steinberg::Linux::ITimerHandler* handler) : mHandler(handler) {}
        void timerCallback() override { mHandler->onTimer(); }

    private:
        Steinberg::Linux::ITimerHandler* mHandler;
    };

    std::atomic<Steinberg::uint32> mReferences{1};
    // The handler of a watched descriptor, emptied when it is unregistered:
    // one turn of JUCE's loop calls every descriptor that was ready when it
    // began, and one call may let another's handler go.
    using HandlerCell = std::shared_ptr<Steinberg::Linux::IEventHandler*>;
    // Message thread only, as the plug-in registers on the host's thread.
    std::map<int, HandlerCell> mWatched;
    std::map<Steinberg::Linux::ITimerHandler*, std::unique_ptr<HandlerTimer>> mTimers;
};

} // namespace Brenvik::vst3host
